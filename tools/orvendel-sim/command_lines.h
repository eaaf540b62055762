// A command's line is the same each time the command comes on a connection,
// but for its offset: the cache keeps, per connection, the text before and
// after the offset of each distinct command, so that a RAM load sent again
// and again is written without being described again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

namespace sim {

struct CommandLine {
    std::string head; // up to the offset
    std::string tail; // after it
};

class CommandLineCache {
  public:
    // The line of the command `bytes` (marker included) on `conn`, or null.
    const CommandLine *find(int conn, std::span<const std::uint8_t> bytes);
    void keep(int conn, std::span<const std::uint8_t> bytes, CommandLine line);
    // The connection has closed.
    void forget(int conn);

  private:
    // A command's bytes and their count, packed: no command is longer than 15 bytes.
    struct Key {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &k) const noexcept;
    };
    using Lines = std::unordered_map<Key, CommandLine, KeyHash>;

    static Key keyOf(std::span<const std::uint8_t> bytes);
    Lines &linesOf(int conn);

    std::unordered_map<int, Lines> byConnection_;
    int lastConn_ = 0;
    Lines *last_ = nullptr; // the lines of lastConn_: connections send in runs
};

} // namespace sim
