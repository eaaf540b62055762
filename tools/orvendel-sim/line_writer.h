// Writes the pieces of one output line into a std::string or an output
// buffer through a plain pointer. The room is made once per line, so a piece is one copy, with no
// check of the string's room and no call into the library for each piece:
// a RAM load sent over and over makes tens of millions of lines.
#pragma once

#include "tools/orvendel-sim/output_buffer.h"

#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace sim {

template <class Out> class BasicLineWriter {
  public:
    // The most an integer or a double takes, in to_chars' shortest form.
    static constexpr std::size_t NUMBER_ROOM = 32;

    // `room` bounds what this writer is given; `out` grows by it until the
    // writer ends and gives back what it did not use.
    BasicLineWriter(Out &out, std::size_t room) : out_(out), start_(out.size()) {
        out_.resize(start_ + room);
        at_ = out_.data() + start_;
    }
    ~BasicLineWriter() { out_.resize(written()); }
    BasicLineWriter(const BasicLineWriter &) = delete;
    BasicLineWriter &operator=(const BasicLineWriter &) = delete;

    void text(std::string_view s) {
        std::memcpy(at_, s.data(), s.size());
        at_ += s.size();
    }
    // `n` bytes copied in whole blocks of Block: a few fixed copies instead
    // of a call for a run of a dozen bytes. Both `from` and the room must
    // reach a block beyond the `n` bytes.
    template <std::size_t Block> void blocks(const char *from, std::size_t n) {
        // Through a local: a byte written through the member's pointer might
        // be the member, so the compiler would read it again for each block.
        char *const to = at_;
        for (std::size_t i = 0; i < n; i += Block)
            std::memcpy(to + i, from + i, Block);
        at_ = to + n;
    }
    void ch(char c) { *at_++ = c; }
    // The next `n` bytes, for the caller to fill through a pointer of its own.
    char *place(std::size_t n) {
        char *const at = at_;
        at_ += n;
        return at;
    }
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
    Out &out_;
    std::size_t start_;
    char *at_ = nullptr;
};

using LineWriter = BasicLineWriter<std::string>;
using BufferWriter = BasicLineWriter<OutputBuffer>;

namespace detail {
template <std::size_t N> constexpr std::size_t partRoom(const char (&)[N]) {
    return N - 1;
}
constexpr std::size_t partRoom(std::integral auto) {
    return LineWriter::NUMBER_ROOM;
}
inline std::size_t partRoom(std::string_view text) {
    return text.size();
}
template <std::size_t N> void writePart(LineWriter &w, const char (&text)[N]) {
    w.text(std::string_view(text, N - 1));
}
void writePart(LineWriter &w, std::integral auto value) {
    w.integer(static_cast<std::int64_t>(value));
}
inline void writePart(LineWriter &w, std::string_view text) {
    w.text(text);
}
} // namespace detail

// `out` made anew of texts and integers in turn, in one writer: the
// model's notes and sweep texts are written over strings they keep, as often
// as a sequence runs.
template <class... Parts> void writeParts(std::string &out, const Parts &...parts) {
    out.clear();
    LineWriter w(out, (detail::partRoom(parts) + ...));
    (detail::writePart(w, parts), ...);
}

} // namespace sim
