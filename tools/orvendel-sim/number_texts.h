// The texts of the doubles written. A state line repeats the same frequency
// line after line, a frequency command's line shows the frequency its state
// line shows next, a load's scan step, interval and rate come back load after
// load, and writing a double's shortest text costs more than the rest of the
// line.
#pragma once

#include "tools/orvendel-sim/hash_mix.h"
#include "tools/orvendel-sim/json_text.h"
#include "tools/orvendel-sim/shortest_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

class NumberTexts {
  public:
    enum class Form { Plain, Json }; // to_chars' shortest form, or as a JSON number

    // The text of `value`; it stays valid while fewer than ENTRIES other
    // values are asked for (the least recently asked for makes room).
    std::string_view text(double value, Form form) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
        ++asked_;
        Entry *oldest = &entries_[0];
        for (Entry &e : entries_) {
            if (e.set() && e.text.bits == bits && e.text.form == form) {
                e.askedAt = asked_;
                return e.view();
            }
            if (e.askedAt < oldest->askedAt)
                oldest = &e;
        }
        // The least recently asked for goes: a command's double found again
        // by its state line must not make room for that line's next one.
        Entry &e = *oldest;
        e.askedAt = asked_;
        e.text = made(value, bits, form);
        return e.view();
    }

  private:
    static constexpr std::size_t ROOM = std::max(JSON_NUMBER_ROOM, SHORTEST_ROOM);
    struct Text {
        bool set = false;
        std::uint64_t bits = 0; // -0 and 0 apart, like their texts
        Form form = Form::Plain;
        std::uint8_t size = 0;
        std::array<char, ROOM> bytes;
    };
    struct Entry {
        std::uint64_t askedAt = 0; // when last asked for
        Text text;
        bool set() const { return text.set; }
        std::string_view view() const { return {text.bytes.data(), text.size}; }
    };

    // The text of `value` as made before, found by a hash of its bits, or
    // made now in the place of the one that hashed alike.
    const Text &made(double value, std::uint64_t bits, Form form) {
        const std::uint64_t h = mixed(bits, static_cast<std::uint64_t>(form));
        Text &t = made_[static_cast<std::size_t>(h >> (64 - MADE_BITS))];
        if (t.set && t.bits == bits && t.form == form)
            return t;
        t.set = true;
        t.bits = bits;
        t.form = form;
        char *end = form == Form::Json ? writeJsonNumber(t.bytes.data(), value)
                                       : writeShortest(t.bytes.data(), value);
        t.size = static_cast<std::uint8_t>(end - t.bytes.data());
        return t;
    }

    static constexpr std::size_t ENTRIES = 4; // a line holds at most two doubles
    std::array<Entry, ENTRIES> entries_;
    std::uint64_t asked_ = 0; // texts asked for so far
    // Texts made, a few hundred: the distinct scan settings of a run, and
    // room for the frequencies between them.
    static constexpr int MADE_BITS = 8;
    std::vector<Text> made_ = std::vector<Text>(std::size_t{1} << MADE_BITS);
};

} // namespace sim
