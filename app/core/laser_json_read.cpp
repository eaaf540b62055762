// Reading the JSON form of a laser file: every field's shape, then the
// checks of the records, all faults told at once.
#include "app/core/bounded_json.h"
#include "app/core/cp1252.h"
#include "app/core/hex_text.h"
#include "app/core/laser_checks.h"
#include "app/core/laser_json.h"
#include "app/core/laser_messages.h"
#include "devicelib/byteorder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

using nlohmann::json;

constexpr std::size_t DOUBLE_BYTES = 8;

// Both tails are listed although they are optional: a key not in this list is reported as unknown,
// which refuses the whole document.
constexpr const char *kRecordKeys[] = {"name",        "nameTail", "host", "hostTail", "port",
                                       "ddsClockMHz", "spare",    "cp",   "reserved"};

bool knownKey(const std::string &key) {
    return std::any_of(std::begin(kRecordKeys), std::end(kRecordKeys),
                       [&](const char *k) { return key == k; });
}

// The value of a JSON integer, or none for anything else. A number written with a fraction or
// exponent is a float to the library, so 20.0 is refused just as "20" is.
std::optional<std::int64_t> wholeNumber(const json &v) {
    // The unsigned case comes first because is_number_integer() is true for unsigned values too,
    // and converting 9223372036854775808 straight to int64 would turn it negative. It is held at
    // the int64 maximum instead, which fitsInt32 then rejects.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::numeric_limits<std::int64_t>::max(); // outside every range we accept
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    return std::nullopt;
}

bool fitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
}

// Reads one record's object; problems of shape go straight to `problems`,
// and the fields they spoiled to `broken`, so the value checks leave them.
class RecordReader {
  public:
    // Keeps references to the object and the problem list, so both must outlive the reader.
    RecordReader(int laser, const json &o, std::vector<std::string> &problems)
        : laser_(laser), o_(o), problems_(problems) {}

    // Reads on after a fault, so one pass reports as much as it can. The record comes back even
    // when fields are broken; the caller must look at `problems` before using it.
    LaserProperty read() {
        for (auto it = o_.begin(); it != o_.end(); ++it)
            if (!knownKey(it.key()))
                fault(msg::laser::unknownField(laser_, it.key()));
        readText("name", LaserField::Name, r_.name);
        readText("host", LaserField::Host, r_.host);
        readPort();
        readDouble("ddsClockMHz", LaserField::DdsClock, r_.ddsClock);
        readDouble("spare", LaserField::Spare, r_.spare);
        readCp();
        readReserved();
        // This has to follow the field readers: `broken_` is complete only now, and without it a
        // field that kept its zero start value could be reported a second time.
        std::vector<std::string> more = laserRecordProblems(laser_, r_, broken_);
        problems_.insert(problems_.end(), more.begin(), more.end());
        return r_;
    }

  private:
    void fault(std::string text) { problems_.push_back(std::move(text)); }

    // Points at the field's value inside `o_`, or gives null once the absence is reported and `f`
    // is marked broken. Callers need not report it again.
    const json *required(const char *key, LaserField f) {
        const auto it = o_.find(key);
        if (it != o_.end())
            return &*it;
        fault(msg::laser::fieldMissing(laser_, key));
        broken_.add(f);
        return nullptr;
    }

    // The text's bytes, or none after telling why.
    std::optional<std::string> encodedText(const char *key, const json &v) {
        namespace m = msg::laser;
        if (!v.is_string()) {
            fault(m::notText(laser_, key));
            return std::nullopt;
        }
        const auto &s = v.get_ref<const std::string &>();
        const Cp1252Text enc = utf8ToCp1252(s);
        // The order matters: the bytes and the character count are looked at only after the
        // conversion succeeded. A failed one with `refused` empty means bad UTF-8; otherwise
        // `refused` is the character to show.
        if (!enc.ok)
            fault(enc.refused.empty() ? m::textNotUtf8(laser_, key)
                                      : m::textNotEncodable(laser_, key, s, enc.refused));
        else if (enc.bytes.find('\0') != std::string::npos)
            fault(m::textHoldsZero(laser_, key));
        else if (enc.characters > LASER_TEXT_MAX)
            fault(m::textTooLong(laser_, key, s, enc.characters));
        else
            return enc.bytes;
        return std::nullopt;
    }

    // Stores the text first, then its tail. When the text is refused the tail is not read at all,
    // since its place depends on the text's length.
    void readText(const char *key, LaserField f, char (&field)[LASER_TEXT_FIELD]) {
        const json *v = required(key, f);
        const std::optional<std::string> text = v ? encodedText(key, *v) : std::nullopt;
        if (!text) {
            broken_.add(f);
            return;
        }
        setLaserText(field, *text);
        readTail(std::string(key) + "Tail", f, field, text->size());
    }

    // Copies the tail in behind the text's zero byte. After a 10-byte text there is room for 20 -
    // 10 - 1 = 9 bytes; a tail of 10 is refused, and a shorter one is copied from the front of
    // that room.
    void readTail(const std::string &key, LaserField f, char (&field)[LASER_TEXT_FIELD],
                  std::size_t textSize) {
        const auto it = o_.find(key);
        if (it == o_.end())
            return;
        const std::optional<std::vector<unsigned char>> tail =
            it->is_string() ? parseHexPairs(it->get_ref<const std::string &>()) : std::nullopt;
        const std::size_t room = LASER_TEXT_FIELD - textSize - 1;
        if (!tail)
            fault(msg::laser::tailNotHex(laser_, key,
                                         it->is_string() ? it->get<std::string>() : it->dump()));
        else if (tail->size() > room)
            fault(msg::laser::tailTooLong(laser_, key, tail->size(), room));
        else {
            std::memcpy(field + textSize + 1, tail->data(), tail->size());
            return;
        }
        broken_.add(f);
    }

    // Only the shape and the 32-bit limit are settled here. A port of 70000 fits, so it is stored
    // and left to the record checks; 3000000000 does not fit and is refused at once, shown as it
    // was written.
    void readPort() {
        const json *v = required("port", LaserField::Port);
        if (!v)
            return;
        const std::optional<std::int64_t> port = wholeNumber(*v);
        if (!port)
            fault(msg::laser::notWholeNumber(laser_, "port", "1..65535"));
        else if (!fitsInt32(*port))
            fault(msg::laser::portOutside(laser_, v->dump()));
        else {
            r_.port = static_cast<std::int32_t>(*port);
            return;
        }
        broken_.add(LaserField::Port);
    }

    // On a fault `out` keeps its zero and the field is marked broken, so that zero is not taken
    // for a clock the file gave.
    void readDouble(const char *key, LaserField f, double &out) {
        const json *v = required(key, f);
        if (!v)
            return;
        const std::optional<double> d = doubleValue(key, *v);
        if (d)
            out = *d;
        else
            broken_.add(f);
    }

    // A number, or a double that is no number written as its 8 bytes.
    std::optional<double> doubleValue(const char *key, const json &v) {
        // Integers count as well, so 1000 reads the same as 1000.0.
        if (v.is_number())
            return v.get<double>();
        // An object with a second key beside "hex" is refused rather than read in part.
        if (!(v.is_object() && v.size() == 1 && v.contains("hex"))) {
            fault(msg::laser::notNumber(laser_, key));
            return std::nullopt;
        }
        const json &hex = v.at("hex");
        const std::optional<std::vector<unsigned char>> bytes =
            hex.is_string() ? parseHexPairs(hex.get_ref<const std::string &>()) : std::nullopt;
        // The exact length is needed before getLEDouble, which receives a bare pointer. The bytes
        // are not tested for being NaN or infinite, so a finite value in hex is accepted too.
        if (!bytes || bytes->size() != DOUBLE_BYTES) {
            fault(msg::laser::hexDoubleBad(laser_, key));
            return std::nullopt;
        }
        return getLEDouble(bytes->data());
    }

    // required() marks only Cp1 when the array is absent, so the other two settings are marked
    // here.
    void readCp() {
        const json *v = required("cp", LaserField::Cp1);
        if (!v) {
            broken_.add(LaserField::Cp2);
            broken_.add(LaserField::Cp3);
            return;
        }
        // These stay empty unless "cp" is an array of exactly three, so one test below catches a
        // wrong type, a wrong length and an element that is no integer.
        std::optional<std::int64_t> s[3];
        if (v->is_array() && v->size() == 3)
            for (std::size_t i = 0; i < 3; ++i)
                s[i] = wholeNumber((*v)[i]);
        if (!s[0] || !s[1] || !s[2]) {
            fault(msg::laser::cpNotThree(laser_));
            for (LaserField f : {LaserField::Cp1, LaserField::Cp2, LaserField::Cp3})
                broken_.add(f);
            return;
        }
        // The JSON element goes along with the value because wholeNumber may have capped it, and
        // the message should show the number as written.
        cpSetting(*s[0], (*v)[0], LaserField::Cp1, r_.cpSetting1, msg::laser::cp1Refused);
        cpSetting(*s[1], (*v)[1], LaserField::Cp2, r_.cpSetting2, msg::laser::cp2Refused);
        cpSetting(*s[2], (*v)[2], LaserField::Cp3, r_.cpSetting3, msg::laser::cp3Refused);
    }

    // A setting past what the record can hold is refused here, with the
    // number as written; the others are stored and checked with the record.
    void cpSetting(std::int64_t value, const json &written, LaserField f, std::int32_t &out,
                   std::string (*refused)(int, std::string_view)) {
        if (fitsInt32(value)) {
            out = static_cast<std::int32_t>(value);
            return;
        }
        fault(refused(laser_, written.dump()));
        broken_.add(f);
    }

    // A fault here marks nothing in `broken_`; its entry in `problems` is what gets the table
    // refused.
    void readReserved() {
        const auto it = o_.find("reserved");
        if (it == o_.end())
            return; // zero bytes
        const std::optional<std::vector<unsigned char>> bytes =
            it->is_string() ? parseHexPairs(it->get_ref<const std::string &>()) : std::nullopt;
        // setLaserReservedBytes takes no length, so anything but 16 bytes has to stop here.
        if (!bytes || bytes->size() != LASER_RESERVED_BYTES) {
            fault(msg::laser::reservedNotHex(laser_, it->is_string() ? it->get<std::string>()
                                                                     : it->dump()));
            return;
        }
        setLaserReservedBytes(r_, bytes->data());
    }

    int laser_;
    const json &o_;
    std::vector<std::string> &problems_;
    // Starts as zeros, which is what an absent "reserved" field leaves in the record.
    LaserProperty r_{};
    LaserFieldSet broken_;
};

// The "lasers" array of a document, or none after telling why.
const json *lasersOf(const json &doc, std::vector<std::string> &problems) {
    namespace m = msg::laser;
    if (!doc.is_object()) {
        problems.emplace_back(m::kNotAnObject);
        return nullptr;
    }
    // Unknown top fields are reported without stopping, so the records are still read and their
    // faults told in the same pass.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "lasers")
            problems.push_back(m::unknownTopField(it.key()));
    const auto it = doc.find("lasers");
    if (it == doc.end())
        problems.emplace_back(m::kLasersMissing);
    else if (!it->is_array())
        problems.emplace_back(m::kLasersNotArray);
    else if (it->size() != static_cast<std::size_t>(LASER_COUNT))
        problems.push_back(m::lasersCount(it->size()));
    else
        return &*it;
    return nullptr;
}

} // namespace

bool laserTableFromJson(std::string_view text, LaserProperty (&table)[LASER_COUNT],
                        std::vector<std::string> &problems) {
    // An empty list is the sign of success further down, so messages left from an earlier call
    // would refuse a good document.
    problems.clear();
    std::string fault;
    const std::optional<json> doc = parseBoundedJson(text, fault);
    if (!doc) {
        problems.push_back(msg::laser::notJson(fault));
        return false;
    }
    // Points into `doc`, which must stay alive until the records are read.
    const json *lasers = lasersOf(*doc, problems);
    if (!lasers)
        return false;
    // Records are gathered here so that `table` stays untouched when a later one is faulty.
    // lasersOf has already made sure that the array holds LASER_COUNT elements, which keeps the
    // index below in range.
    LaserProperty scratch[LASER_COUNT] = {};
    for (int i = 0; i < LASER_COUNT; ++i) {
        const json &o = (*lasers)[static_cast<std::size_t>(i)];
        if (!o.is_object())
            problems.push_back(msg::laser::laserNotObject(i));
        else
            scratch[i] = RecordReader(i, o, problems).read();
    }
    // Covers faults from the top fields, the field shapes and the record checks alike.
    if (!problems.empty())
        return false;
    std::copy(std::begin(scratch), std::end(scratch), std::begin(table));
    return true;
}
