// JSON command and state lines by shape. Commands of one opcode on one
// listener give lines that differ only in their values: the key texts, the
// name, the opcode and the label stay, in the same order; so do state lines
// that show one set of settings. A shape keeps that constant text with the
// places of the values, found once by writing the line with every value left
// out; a line seen for the first time then costs a copy of the runs between
// its values and the values themselves, not a sorted object written member by
// member. Varied RAM loads bring a new frequency word, scan or divider in most
// loads, and so many such lines.
#pragma once

#include "tools/orvendel-sim/hash_mix.h"
#include "tools/orvendel-sim/listener_label.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// The places of the values in a command shape's text, by what they hold.
enum CommandHole : std::uint8_t {
    OFFSET_HOLE = 0, // the command's offset: left out, for the line cache
    HEX_HOLE = 1,    // the command's bytes
    CONN_HOLE = 2,   // the connection's number
    FIELD_HOLE = 3,  // the first of the command's fields, in their order
};
constexpr std::size_t COMMAND_SHAPE_FIELDS = 12; // the most fields a command line shows
constexpr std::size_t COMMAND_SHAPE_HOLES = FIELD_HOLE + COMMAND_SHAPE_FIELDS;

// The places of a state line's values in a shape's text, by what they hold.
enum StateHole : std::uint8_t {
    STATE_CONN_HOLE = 0,  // the connection's number
    STATE_VALUE_HOLE = 1, // the first of the model's values, in their order
};
constexpr std::size_t STATE_SHAPE_VALUES = 24; // the most values a state line shows
constexpr std::size_t MOST_SHAPE_HOLES =
    std::max(COMMAND_SHAPE_HOLES, std::size_t{STATE_VALUE_HOLE} + STATE_SHAPE_VALUES);

// What a command shape is made from but its values.
struct CommandShapeKey {
    std::uint8_t opcode = 0;
    bool event = false;
    bool withConn = false;
    const char *name = nullptr; // the decoder's own name text
    std::uint8_t fieldCount = 0;
    std::array<const char *, COMMAND_SHAPE_FIELDS> fieldKeys{}; // texts of static storage
    ListenerLabel label;

    bool operator==(const CommandShapeKey &) const = default;
};

struct StateShapeKey {
    bool withConn = false;
    std::uint8_t valueCount = 0;
    // Texts of static storage; only the first valueCount are set: a key is
    // made for every new state line, and most show about half of the most.
    std::array<const char *, STATE_SHAPE_VALUES> valueKeys;
    ListenerLabel label;

    bool operator==(const StateShapeKey &other) const {
        return withConn == other.withConn && valueCount == other.valueCount &&
               std::equal(valueKeys.begin(), valueKeys.begin() + valueCount,
                          other.valueKeys.begin()) &&
               label == other.label;
    }
};

inline std::uint64_t shapeHash(const CommandShapeKey &key) {
    const std::uint64_t h = (std::uint64_t{key.opcode} << 16) | (std::uint64_t{key.event} << 8) |
                            std::uint64_t{key.fieldCount};
    const std::uintptr_t first =
        key.fieldCount > 0 ? reinterpret_cast<std::uintptr_t>(key.fieldKeys[0]) : 0;
    return mixed(h, first);
}

// The keys summed, then mixed once: a chain of multiplies, one a key, took
// longer than the rest of finding the shape.
inline std::uint64_t shapeHash(const StateShapeKey &key) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < key.valueCount; ++i)
        sum += reinterpret_cast<std::uintptr_t>(key.valueKeys[i]);
    return mixed(key.valueCount, sum);
}

// The places of a model line's values in a shape's text, by what they hold.
enum NoteHole : std::uint8_t {
    NOTE_CONN_HOLE = 0,  // the connection's number
    NOTE_TEXT_HOLE = 1,  // the line for people
    NOTE_FIELD_HOLE = 2, // the first of the note's fields, in their order
};
constexpr std::size_t NOTE_SHAPE_FIELDS = 4; // the model's notes carry one or two

// What a model line's shape is made from but its values: the change, the
// fields' keys (texts of static storage) and the label.
struct NoteShapeKey {
    std::string change;
    bool withConn = false;
    std::uint8_t fieldCount = 0;
    std::array<const char *, NOTE_SHAPE_FIELDS> fieldKeys{};
    ListenerLabel label;
};

// The runs of a shape's text between its values are copied in blocks of this
// size: they are a key or two long.
constexpr std::size_t RUN_BLOCK = 16;

// Where writing a shape's text found no place for a hole.
constexpr std::size_t NO_HOLE = ~std::size_t{0};

template <typename Key> struct LineShape {
    bool set = false;
    std::uint64_t usedAt = 0; // when last found or made, to choose which of two goes
    Key key;
    std::string text;                  // the line without its values, then RUN_BLOCK of padding
    std::size_t length = 0;            // of the line without its values
    std::vector<std::uint32_t> holeAt; // of each value in `text`, in the line's order
    std::vector<std::uint8_t> holeId;  // what each of those holds

    // Takes the places that writing `text` found for holes 0 to count - 1
    // (NO_HOLE where one did not come), in the line's order, leaving out the
    // hole `unused` the key has none of, and marks the shape set. False when
    // a hole's place cannot be told (a key that comes twice keeps only its
    // later value).
    bool placeHoles(const std::size_t *found, std::size_t count,
                    std::optional<std::size_t> unused) {
        std::vector<std::pair<std::size_t, std::uint8_t>> places;
        for (std::size_t id = 0; id < count; ++id) {
            if (id == unused)
                continue;
            if (found[id] == NO_HOLE)
                return false;
            places.emplace_back(found[id], static_cast<std::uint8_t>(id));
        }
        std::sort(places.begin(), places.end());
        holeAt.clear();
        holeId.clear();
        for (const auto &[at, id] : places) {
            holeAt.push_back(static_cast<std::uint32_t>(at));
            holeId.push_back(id);
        }
        length = text.size();
        text.append(RUN_BLOCK, ' ');
        set = true;
        return true;
    }

    // Writes the line into `w`, which has RUN_BLOCK of room to spare beyond
    // it: the runs of text, and between them each hole by `writeHole(id)`.
    template <class W, class WriteHole> void write(W &w, WriteHole &&writeHole) const {
        std::size_t from = 0;
        for (std::size_t i = 0; i < holeAt.size(); ++i) {
            writeRun(w, from, holeAt[i]);
            from = holeAt[i];
            writeHole(holeId[i]);
        }
        writeRun(w, from, length);
    }

  private:
    // The text from `from` to `to` (at most `length`).
    template <class W> void writeRun(W &w, std::size_t from, std::size_t to) const {
        w.template blocks<RUN_BLOCK>(text.data() + from, to - from);
    }
};

// Kept shapes, found by a hash of their key in one of two slots. Varied RAM
// loads bring about as many sets of keys as there are slots; with one place
// per key, two sets that hash alike would keep driving each other out, and
// which sets do depends on where the key texts happen to lie.
template <typename Key, std::size_t Slots> class LineShapes {
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");

  public:
    struct Found {
        LineShape<Key> &shape;
        bool kept; // the shape of `key`; else the slot to make it in
    };
    // The kept shape of `key`, or the slot to make it in: of the two, the
    // one found or made longer ago.
    Found find(const Key &key) {
        return findBy(shapeHash(key), [&key](const Key &kept) { return kept == key; });
    }
    // The same by the key's hash and a test of a kept key, for a key that
    // would cost more to make than to test.
    template <class Matches> Found findBy(std::uint64_t h, const Matches &matches) {
        const std::uint64_t mixedH = h ^ (h >> 29);
        LineShape<Key> &a = slots_[static_cast<std::size_t>(mixedH) & (Slots - 1)];
        LineShape<Key> &b = slots_[static_cast<std::size_t>(mixedH >> 32) & (Slots - 1)];
        const bool inA = a.set && matches(a.key);
        const bool inB = !inA && b.set && matches(b.key);
        LineShape<Key> &found = inA ? a : inB ? b : a.usedAt <= b.usedAt ? a : b;
        found.usedAt = ++uses_;
        return {found, inA || inB};
    }

  private:
    std::vector<LineShape<Key>> slots_ = std::vector<LineShape<Key>>(Slots);
    std::uint64_t uses_ = 0;
};

using CommandShape = LineShape<CommandShapeKey>;
using CommandShapes = LineShapes<CommandShapeKey, 64>; // opcodes by event and field set
using StateShape = LineShape<StateShapeKey>;
using StateShapes = LineShapes<StateShapeKey, 16>; // sets of settings made
using NoteShape = LineShape<NoteShapeKey>;
using NoteShapes = LineShapes<NoteShapeKey, 32>; // changes by field set

} // namespace sim
