// The texts of the last few doubles written. A state line repeats the same
// frequency line after line, a frequency command's line shows the frequency
// its state line shows next, and writing a double's shortest text costs more
// than the rest of the line.
#pragma once

#include "tools/orvendel-sim/json_text.h"
#include "tools/orvendel-sim/shortest_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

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
            if (e.set && e.bits == bits && e.form == form) {
                e.askedAt = asked_;
                return e.view();
            }
            if (e.askedAt < oldest->askedAt)
                oldest = &e;
        }
        // The least recently asked for goes: a command's double found again
        // by its state line must not make room for that line's next one.
        Entry &e = *oldest;
        e.set = true;
        e.bits = bits;
        e.form = form;
        e.askedAt = asked_;
        char *end = form == Form::Json ? writeJsonNumber(e.text.data(), value)
                                       : writeShortest(e.text.data(), value);
        e.size = static_cast<std::uint8_t>(end - e.text.data());
        return e.view();
    }

  private:
    struct Entry {
        bool set = false;
        std::uint64_t bits = 0; // -0 and 0 apart, like their texts
        Form form = Form::Plain;
        std::uint64_t askedAt = 0; // when last asked for
        std::array<char, std::max(JSON_NUMBER_ROOM, SHORTEST_ROOM)> text;
        std::uint8_t size = 0;
        std::string_view view() const { return {text.data(), size}; }
    };
    static constexpr std::size_t ENTRIES = 4; // a line holds at most two doubles
    std::array<Entry, ENTRIES> entries_;
    std::uint64_t asked_ = 0; // texts asked for so far
};

} // namespace sim
