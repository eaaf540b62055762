// The decimal text of a stream offset, kept from one command to the next.
// Offsets grow by a few bytes from line to line, so the text is mostly
// updated by adding those few to its last digits, which costs far less than
// writing the whole number anew for each of tens of millions of lines.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace sim {

class OffsetDigits {
  public:
    // The digits lie in READ_ROOM bytes, to be copied out in whole blocks.
    static constexpr std::size_t READ_ROOM = 32;

    std::string_view text(std::uint64_t value) {
        if (size_ == 0 || value < value_ || value - value_ > MAX_STEP || !add(value - value_))
            write(value);
        value_ = value;
        return {digits_, size_};
    }

  private:
    static constexpr std::uint64_t MAX_STEP = 1000; // beyond this, written anew
    static constexpr std::size_t ROOM = 20;         // the digits of the largest 64-bit number

    // Adds `step` to the digits; false when the number grows a digit.
    bool add(std::uint64_t step) {
        // Most steps are a command's few bytes and change the last two digits
        // alone, as a number below 100.
        if (size_ >= 2) {
            char *const lastTwo = digits_ + size_ - 2;
            const std::uint64_t sum =
                static_cast<std::uint64_t>((lastTwo[0] - '0') * 10 + (lastTwo[1] - '0')) + step;
            if (sum < 100) {
                lastTwo[0] = static_cast<char>('0' + sum / 10);
                lastTwo[1] = static_cast<char>('0' + sum % 10);
                return true;
            }
        }
        for (std::size_t i = size_; step != 0; --i) {
            if (i == 0)
                return false;
            const std::uint64_t sum = static_cast<std::uint64_t>(digits_[i - 1] - '0') + step;
            digits_[i - 1] = static_cast<char>('0' + sum % 10);
            step = sum / 10;
        }
        return true;
    }

    void write(std::uint64_t value) {
        size_ =
            static_cast<std::size_t>(std::to_chars(digits_, digits_ + ROOM, value).ptr - digits_);
    }

    static_assert(READ_ROOM >= ROOM);
    char digits_[READ_ROOM] = {};
    std::size_t size_ = 0;
    std::uint64_t value_ = 0;
};

} // namespace sim
