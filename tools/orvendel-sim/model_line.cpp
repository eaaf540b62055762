/*
 * Writes one model note as a JSON object by merging two sorted lists, the line's fixed keys and
 * the note's few fields, straight into the output. A note it cannot handle is refused before a
 * writer exists, since making the writer already resizes the output. The remaining fields are
 * sorted, the largest possible line is reserved, and the keys are then written in one pass, a
 * note's field taking the place of a fixed key of the same name. The string and buffer entry
 * points share this one template.
 */
#include "tools/orvendel-sim/model_line.h"

#include "tools/orvendel-sim/json_text.h"
#include "tools/orvendel-sim/line_writer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <variant>

namespace sim {

namespace {

constexpr std::size_t MOST_FIELDS = 4; // the model's notes carry one or two

// The line's own members, in key order.
enum class Own { Change, Conn, Event, Kind, Laser, LaserName, Listener, Text, End };
// Must stay sorted by bytes, as the merge walks it once from front to back, and in the order of
// Own, whose values index it.
constexpr std::array<std::string_view, 8> OWN_KEYS = {"change", "conn",      "event",    "kind",
                                                      "laser",  "laserName", "listener", "text"};

// Worked out at compile time, so that most comparisons with a field's key are of two integers.
constexpr std::array<std::uint64_t, OWN_KEYS.size()> OWN_PREFIXES = [] {
    std::array<std::uint64_t, OWN_KEYS.size()> prefixes{};
    for (std::size_t i = 0; i < OWN_KEYS.size(); ++i)
        prefixes[i] = keySortPrefix(OWN_KEYS[i]);
    return prefixes;
}();

// How a note's field sorts against the own key `own`: below 0 before it.
int compareToOwn(std::string_view key, std::uint64_t prefix, std::size_t own) {
    // Differing prefixes settle the order; equal ones prove nothing about the rest of the keys, so
    // the full texts are compared.
    if (prefix != OWN_PREFIXES[own])
        return prefix < OWN_PREFIXES[own] ? -1 : 1;
    return key.compare(OWN_KEYS[own]);
}

// Holds references only and lives within one appendModelLine call. The writer checks no room, so
// everything written here must be covered by roomOf.
template <class W> struct Line {
    W &w;
    const ListenerLabel &l;
    int conn;
    const ModelNote &note;
    bool first = true;

    void key(std::string_view k) {
        // The first key opens the object. Event and kind, or fields replacing them, are written in
        // every line, so the closing brace has its partner.
        w.ch(first ? '{' : ',');
        first = false;
        w.ch('"');
        w.text(k);
        w.text("\":");
    }
    // Whether an own key appears at all: conn needs a number above 0, and both laser keys need a
    // laser set, which is what lets own() dereference it.
    bool has(Own own) const {
        if (own == Own::Conn)
            return conn > 0;
        if (own == Own::Laser || own == Own::LaserName)
            return l.laser.has_value();
        return true;
    }
    void own(Own own) {
        key(OWN_KEYS[static_cast<std::size_t>(own)]);
        switch (own) {
        case Own::Change:
            writeJsonStringText(w, note.change);
            break;
        case Own::Conn:
            w.integer(conn);
            break;
        case Own::Event:
        case Own::Kind:
            w.text("\"model\"");
            break;
        case Own::Laser:
            w.integer(*l.laser);
            break;
        case Own::LaserName:
            writeJsonStringText(w, l.laserName);
            break;
        case Own::Listener:
            w.integer(l.index);
            break;
        case Own::Text:
            writeJsonStringText(w, note.text);
            break;
        case Own::End:
            break;
        }
    }
    void field(const Field &f) {
        key(f.key);
        // What is neither bool nor integer is taken as a string; doubles must have been turned
        // away before this.
        if (const bool *b = std::get_if<bool>(&f.value))
            w.text(*b ? "true" : "false");
        else if (const std::int64_t *i = std::get_if<std::int64_t>(&f.value))
            w.integer(*i);
        else
            writeJsonStringText(w, std::get<std::string>(f.value));
    }
};

// The fields by key, stable; of a key that comes twice only the later.
std::size_t sortedFields(const Fields &fields, std::array<const Field *, MOST_FIELDS> &sorted) {
    // An insertion sort over pointers into the note's fields, which must outlive the result. The
    // array has room because the caller has checked the field count.
    std::size_t count = 0;
    for (const Field &f : fields) {
        std::size_t j = count;
        for (; j > 0 && std::string_view(f.key) < std::string_view(sorted[j - 1]->key); --j)
            sorted[j] = sorted[j - 1];
        // The shift above has already opened a gap at j, so a repeated key closes it again. With a
        // and c sorted and another a coming, c moves to place 2, the new a takes place 0, and c
        // returns to place 1.
        if (j > 0 && sorted[j - 1]->key == f.key) {
            sorted[j - 1] = &f; // the later value replaces the earlier
            for (std::size_t k = j; k < count; ++k)
                sorted[k] = sorted[k + 1];
            continue;
        }
        sorted[j] = &f;
        ++count;
    }
    return count;
}

// An upper bound, not the exact size: the writer gives back the rest. A field "dropped" of 12
// reserves 7 + 4 + 32 = 43 bytes and uses 13. A new own key or a longer fixed text must still fit
// the 128.
std::size_t roomOf(const ListenerLabel &l, const ModelNote &note) {
    constexpr std::size_t ESCAPED = 6; // the most a text's byte takes written
    std::size_t room = 128 + 3 * LineWriter::NUMBER_ROOM +
                       ESCAPED * (note.change.size() + note.text.size() + l.laserName.size());
    for (const Field &f : note.fields) {
        // The 4 covers the comma or brace, the two quotes and the colon; a text value's own quotes
        // are the 2 added below.
        room += f.key.size() + 4 + LineWriter::NUMBER_ROOM;
        if (const std::string *t = std::get_if<std::string>(&f.value))
            room += ESCAPED * t->size() + 2;
    }
    return room;
}

template <class Out>
bool appendModelLine(Out &out, const ListenerLabel &l, int conn, const ModelNote &note) {
    if (note.fields.size() > MOST_FIELDS)
        return false;
    for (const Field &f : note.fields)
        if (std::holds_alternative<double>(f.value))
            return false;
    std::array<const Field *, MOST_FIELDS> fields{};
    const std::size_t fieldCount = sortedFields(note.fields, fields);
    std::array<std::uint64_t, MOST_FIELDS> prefixes{};
    for (std::size_t i = 0; i < fieldCount; ++i)
        prefixes[i] = keySortPrefix(fields[i]->key);
    BasicLineWriter<Out> w(out, roomOf(l, note));
    Line<BasicLineWriter<Out>> line{w, l, conn, note};
    std::size_t next = 0; // the next field
    for (std::size_t i = 0; i < OWN_KEYS.size(); ++i) {
        const auto own = static_cast<Own>(i);
        int order = 1;
        // Writes the fields that sort before this own key. A field "dropped" waits through change
        // and conn, and goes out just before event.
        for (; next < fieldCount; ++next) {
            order = compareToOwn(fields[next]->key, prefixes[next], i);
            if (order >= 0)
                break;
            line.field(*fields[next]);
        }
        // Tested before has(), so a note's field "conn" is written even where the line itself
        // would leave conn out.
        if (next < fieldCount && order == 0) {
            line.field(*fields[next++]); // the note's field came later: it replaces the own
            continue;
        }
        if (line.has(own))
            line.own(own);
    }
    // Fields sorting after "text", the last own key, are still to be written.
    for (; next < fieldCount; ++next)
        line.field(*fields[next]);
    w.ch('}');
    return true;
}

} // namespace

bool appendJsonModelLine(std::string &out, const ListenerLabel &l, int conn,
                         const ModelNote &note) {
    return appendModelLine(out, l, conn, note);
}

bool appendJsonModelLine(OutputBuffer &out, const ListenerLabel &l, int conn,
                         const ModelNote &note) {
    return appendModelLine(out, l, conn, note);
}

} // namespace sim
