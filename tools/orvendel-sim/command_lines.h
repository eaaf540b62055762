// A command's line is the same each time the command comes on a connection,
// but for its offset: the cache keeps, per connection, the text before and
// after the offset of each distinct command, so that a RAM load sent again
// and again is written without being described again.
#pragma once

#include "app/core/decode/decoded_command.h"
#include "tools/orvendel-sim/hash_mix.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sim {

// Views into the cache's own text, valid until the next keep or forget. The
// text reaches READ_BLOCK bytes beyond each view's end, so that a line is
// copied out in whole blocks.
struct CommandLine {
    static constexpr std::size_t READ_BLOCK = 16;
    std::string_view head; // up to the offset
    std::string_view tail; // after it
};

class CommandLineCache {
  public:
    // The line of the command `bytes` (marker included) on `conn`, or null.
    // Inline: it runs once per command received.
    std::optional<CommandLine> find(int conn, const CommandBytes &bytes) {
        const Lines &lines = last_ && lastConn_ == conn ? *last_ : linesOf(conn);
        const Key key = keyOf(bytes);
        for (std::size_t i = slotOf(key);; i = (i + 1) & (SLOTS - 1)) {
            const Slot &slot = lines.table[i];
            if (slot.key == key)
                return CommandLine{
                    std::string_view(lines.text.data() + slot.headAt, slot.tailAt - slot.headAt),
                    std::string_view(lines.text.data() + slot.tailAt, slot.endAt - slot.tailAt)};
            if (slot.key.high == 0)
                return std::nullopt;
        }
    }
    // Keeps the line `head` + offset + `tail` of the command, from the second
    // time it is given on: most commands of varied RAM loads come once, and
    // their lines would push out those of the commands every load sends.
    void keep(int conn, const CommandBytes &bytes, std::string_view head, std::string_view tail);
    // The connection has closed: its room goes to the next connection.
    void forget(int conn);

  private:
    // A command's bytes and their count, packed: no command is longer than 15
    // bytes. The count is never 0, so a key with `high` 0 marks a free slot.
    struct Key {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool operator==(const Key &) const = default;
    };
    // The line's pieces lie in the connection's text, one after the other.
    struct Slot {
        Key key;
        std::uint32_t headAt = 0;
        std::uint32_t tailAt = 0;
        std::uint32_t endAt = 0;
    };
    // Open addressing with linear probing, kept at most half full: a lookup
    // is a hash and a compare or two, with no node to chase. The texts of all
    // lines share one string, so that keeping a line takes no room of its own.
    struct Lines {
        std::vector<Slot> table;
        std::vector<std::uint32_t> usedSlots; // to empty the table without going over it all
        std::string text; // ends in READ_BLOCK bytes of padding once a line is kept
        void clear();
    };

    // Distinct commands a connection keeps lines of; a RAM load has a dozen.
    // When a connection passes it, it starts afresh.
    static constexpr std::size_t LINES_PER_CONNECTION = 256;
    static constexpr std::size_t SLOTS = 2 * LINES_PER_CONNECTION; // a power of two
    static_assert((SLOTS & (SLOTS - 1)) == 0, "slot numbers are masked");

    static constexpr std::size_t WORD_BYTES = 8;
    static_assert(MAX_FRAME_SIZE <= 2 * WORD_BYTES - 1, "a command must fit its cache key");

    // The low `n` bytes of `word` (n <= 8).
    static std::uint64_t lowBytes(std::uint64_t word, std::size_t n) {
        return n >= WORD_BYTES ? word : word & ((std::uint64_t{1} << (8 * n)) - 1);
    }

    // Two fixed loads straight from the command's frame-sized store, the
    // second ending at its last byte, then masked to the command: no loop
    // over the bytes, and no copy through the stack, whose overlapping
    // stores and loads stall the processor.
    static Key keyOf(const CommandBytes &bytes) {
        static_assert(std::endian::native == std::endian::little, "the masks keep the first bytes");
        static_assert(MAX_FRAME_SIZE > WORD_BYTES, "the second load starts within the store");
        constexpr std::size_t HIGH_AT = MAX_FRAME_SIZE - WORD_BYTES;
        constexpr std::size_t OVERLAP_BITS = 8 * (2 * WORD_BYTES - MAX_FRAME_SIZE);
        Key key;
        std::memcpy(&key.low, bytes.data(), WORD_BYTES);
        std::memcpy(&key.high, bytes.data() + HIGH_AT, WORD_BYTES);
        key.high >>= OVERLAP_BITS; // bytes WORD_BYTES on, from the bottom up
        const std::size_t n = bytes.size();
        key.low = lowBytes(key.low, n);
        key.high = n > WORD_BYTES ? lowBytes(key.high, n - WORD_BYTES) : 0;
        key.high |= std::uint64_t{n} << 56;
        return key;
    }

    static std::uint64_t hashOf(const Key &k) {
        const std::uint64_t h = (k.low * HASH_MIX) ^ (k.high + (k.high >> 29)) * HASH_MIX;
        return h ^ (h >> 32);
    }
    static std::size_t slotOf(const Key &k) {
        return static_cast<std::size_t>(hashOf(k)) & (SLOTS - 1);
    }
    Lines &linesOf(int conn);
    // Whether the command was given to keep before, as far as the table of
    // commands seen tells (it forgets some); notes it as given.
    bool seenBefore(const Key &key);

    std::unordered_map<int, Lines> byConnection_;
    // Rooms of closed connections, emptied: a connection per action would
    // otherwise make and free a table for each.
    std::vector<Lines> spare_;
    static constexpr std::size_t SPARE_ROOMS = 8; // beyond the few connections open at once
    int lastConn_ = 0;
    Lines *last_ = nullptr; // the lines of lastConn_: connections send in runs
    // Commands given to keep once, by a hash of their bytes alone: a command
    // that comes again comes within a load or two, a few dozen commands on.
    static constexpr int SEEN_BITS = 10; // 1024 commands
    std::vector<Key> seen_ = std::vector<Key>(std::size_t{1} << SEEN_BITS);
};

} // namespace sim
