// A command's line is the same each time the command comes on a connection,
// but for its offset: the cache keeps, per connection, the text before and
// after the offset of each distinct command, so that a RAM load sent again
// and again is written without being described again.
#pragma once

#include "app/core/decode/decoded_command.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sim {

struct CommandLine {
    std::string head; // up to the offset
    std::string tail; // after it
};

class CommandLineCache {
  public:
    // The line of the command `bytes` (marker included) on `conn`, or null.
    const CommandLine *find(int conn, const CommandBytes &bytes);
    void keep(int conn, const CommandBytes &bytes, CommandLine line);
    // The connection has closed.
    void forget(int conn);

  private:
    // A command's bytes and their count, packed: no command is longer than 15
    // bytes. The count is never 0, so a key with `high` 0 marks a free slot.
    struct Key {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool operator==(const Key &) const = default;
    };
    struct Slot {
        Key key;
        CommandLine line;
    };
    // Open addressing with linear probing, kept at most half full: a lookup
    // is a hash and a compare or two, with no node to chase.
    struct Lines {
        std::vector<Slot> table;
        std::size_t used = 0;
    };

    static Key keyOf(const CommandBytes &bytes);
    static std::size_t slotOf(const Key &key);
    Lines &linesOf(int conn);

    std::unordered_map<int, Lines> byConnection_;
    int lastConn_ = 0;
    Lines *last_ = nullptr; // the lines of lastConn_: connections send in runs
};

} // namespace sim
