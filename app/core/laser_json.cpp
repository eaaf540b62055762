// Writing the JSON form of a laser file, one field a line.
#include "app/core/laser_json.h"

#include "app/core/cp1252.h"
#include "app/core/hex_text.h"
#include "devicelib/byteorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace {

using ordered = nlohmann::ordered_json;

constexpr std::size_t DOUBLE_BYTES = 8;

// Writes the text up to its zero byte under `key` and, where later bytes are not all zero, those
// bytes under `key` + "Tail". For a 10-character name in the 20-byte field the tail begins at
// offset 11 and is 9 bytes long.
void putText(ordered &o, const std::string &key, const char (&field)[LASER_TEXT_FIELD]) {
    const std::string text = laserText(field);
    // The text has to be UTF-8 by the time it is written out: dump() throws on an invalid
    // sequence, and a lone Windows-1252 byte such as 0xE9 is one.
    o[key] = cp1252ToUtf8(text);
    if (text.size() + 1 >= LASER_TEXT_FIELD)
        return; // no tail: the text fills the field or leaves only its zero byte
    const auto *tail = reinterpret_cast<const unsigned char *>(field) + text.size() + 1;
    const std::size_t size = LASER_TEXT_FIELD - text.size() - 1;
    if (std::any_of(tail, tail + size, [](unsigned char b) { return b != 0; }))
        o[key + "Tail"] = hexPairs(tail, size);
}

ordered doubleJson(double v) {
    // JSON has no NaN or infinity and the library would write them as null, so their bits would be
    // lost; the raw bytes keep them.
    if (std::isfinite(v))
        return v;
    unsigned char bytes[DOUBLE_BYTES];
    putLEDouble(bytes, v);
    return ordered{{"hex", hexPairs(bytes, sizeof bytes)}};
}

std::string reservedHex(const LaserProperty &r) {
    const LaserReserved bytes = laserReservedBytes(r);
    return hexPairs(bytes.data(), bytes.size());
}

ordered recordJson(const LaserProperty &r) {
    ordered o = ordered::object();
    putText(o, "name", r.name);
    putText(o, "host", r.host);
    o["port"] = r.port;
    o["ddsClockMHz"] = doubleJson(r.ddsClock);
    o["spare"] = doubleJson(r.spare);
    o["cp"] = ordered::array({r.cpSetting1, r.cpSetting2, r.cpSetting3});
    o["reserved"] = reservedHex(r);
    return o;
}

// A value on one line, a space after each comma and colon.
std::string inlineJson(const ordered &v) {
    if (!v.is_structured())
        return v.dump();
    std::string out = v.is_array() ? "[" : "{";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        out += first ? "" : ", ";
        first = false;
        // Wrapping the key in a JSON value lets dump() add the quotes and escapes.
        if (v.is_object())
            out += ordered(it.key()).dump() + ": ";
        out += inlineJson(*it);
    }
    return out + (v.is_array() ? "]" : "}");
}

} // namespace

// Joins the reserved pieces, 4 + 8 + 4 bytes, at offsets 0, 4 and 12. setLaserReservedBytes splits
// at the same offsets, so the two must change together.
LaserReserved laserReservedBytes(const LaserProperty &r) {
    LaserReserved bytes{};
    std::memcpy(bytes.data(), r.reserved0, sizeof r.reserved0);
    std::memcpy(bytes.data() + 4, r.reserved1, sizeof r.reserved1);
    std::memcpy(bytes.data() + 12, r.reserved2, sizeof r.reserved2);
    return bytes;
}

// `bytes` must point to at least 16 readable bytes, as no length is passed.
void setLaserReservedBytes(LaserProperty &r, const unsigned char *bytes) {
    std::memcpy(r.reserved0, bytes, sizeof r.reserved0);
    std::memcpy(r.reserved1, bytes + 4, sizeof r.reserved1);
    std::memcpy(r.reserved2, bytes + 12, sizeof r.reserved2);
}

std::string laserTableToJson(const LaserProperty (&table)[LASER_COUNT]) {
    std::string out = "{\n  \"lasers\": [\n";
    for (int i = 0; i < LASER_COUNT; ++i) {
        const ordered record = recordJson(table[i]);
        out += "    {\n";
        bool first = true;
        // ordered_json iterates in insertion order, so the fields come out in the order recordJson
        // adds them.
        for (auto it = record.begin(); it != record.end(); ++it) {
            out += first ? "" : ",\n";
            first = false;
            out += "      " + ordered(it.key()).dump() + ": " + inlineJson(*it);
        }
        // JSON allows no comma after the last record.
        out += i + 1 < LASER_COUNT ? "\n    },\n" : "\n    }\n";
    }
    return out + "  ]\n}\n";
}
