// Writes the pieces of one output line into a std::string through a plain
// pointer. The room is made once per line, so a piece is one copy, with no
// check of the string's room and no call into the library for each piece:
// a RAM load sent over and over makes tens of millions of lines.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace sim {

class LineWriter {
  public:
    // The most an integer or a double takes, in to_chars' shortest form.
    static constexpr std::size_t NUMBER_ROOM = 32;

    // `room` bounds what this writer is given; `out` grows by it until the
    // writer ends and gives back what it did not use.
    LineWriter(std::string &out, std::size_t room) : out_(out), start_(out.size()) {
        out_.resize(start_ + room);
        at_ = out_.data() + start_;
    }
    ~LineWriter() { out_.resize(written()); }
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    void text(std::string_view s) {
        std::memcpy(at_, s.data(), s.size());
        at_ += s.size();
    }
    void ch(char c) { *at_++ = c; }
    void integer(std::int64_t value) {
        if (value >= 0 && value < 10) { // flags, indexes, counts: most numbers have one digit
            *at_++ = static_cast<char>('0' + value);
            return;
        }
        at_ = std::to_chars(at_, at_ + NUMBER_ROOM, value).ptr;
    }

    // Where the next piece goes, as an index into `out`.
    std::size_t written() const { return static_cast<std::size_t>(at_ - out_.data()); }

  private:
    std::string &out_;
    std::size_t start_;
    char *at_ = nullptr;
};

} // namespace sim
