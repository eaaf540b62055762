// The simulator's output lines, gathered before they are written. Unlike a
// std::string it makes room without filling it first: a line writer asks for
// the most a line can take and gives back what it did not use, tens of
// millions of times in a long run.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace sim {

class OutputBuffer {
  public:
    explicit OutputBuffer(std::size_t capacity = 0) { reserve(capacity); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char *data() { return bytes_.get(); }
    std::string_view view() const { return {bytes_.get(), size_}; }
    void clear() { size_ = 0; }
    void swap(OutputBuffer &other) noexcept {
        std::swap(bytes_, other.bytes_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    // Bytes beyond the old size are left as they are, to be written over.
    void resize(std::size_t size) {
        if (size > capacity_) [[unlikely]]
            grow(size);
        size_ = size;
    }
    void append(std::string_view text) {
        const std::size_t at = size_;
        resize(at + text.size());
        std::memcpy(bytes_.get() + at, text.data(), text.size());
    }
    void push(char c) {
        resize(size_ + 1);
        bytes_[size_ - 1] = c;
    }

  private:
    // Out of line: the buffer grows a few times a run, and the writers that
    // resize it for every line stay small enough to be inlined.
    [[gnu::noinline]] void grow(std::size_t size) { reserve(std::max(size, 2 * capacity_)); }
    void reserve(std::size_t capacity) {
        if (capacity <= capacity_)
            return;
        std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0)
            std::memcpy(grown.get(), bytes_.get(), size_);
        bytes_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace sim
