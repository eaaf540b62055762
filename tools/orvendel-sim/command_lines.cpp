#include "tools/orvendel-sim/command_lines.h"

#include "app/core/decode/protocol.h"

#include <cstring>

namespace sim {

namespace {

// Distinct commands a connection keeps lines of; a RAM load has a dozen.
// When a connection passes it, it starts afresh.
constexpr std::size_t LINES_PER_CONNECTION = 256;
constexpr std::size_t SLOTS = 2 * LINES_PER_CONNECTION; // a power of two, never more than half used

constexpr std::size_t WORD_BYTES = 8;
static_assert(MAX_FRAME_SIZE <= 2 * WORD_BYTES - 1, "a command must fit its cache key");
static_assert((SLOTS & (SLOTS - 1)) == 0, "slot numbers are masked");

// The low `n` bytes of `word` (n <= 8).
std::uint64_t lowBytes(std::uint64_t word, std::size_t n) {
    return n >= WORD_BYTES ? word : word & ((std::uint64_t{1} << (8 * n)) - 1);
}

} // namespace

// Reads the whole frame-sized store and masks off what lies beyond the
// command: two fixed loads instead of a loop over the bytes.
CommandLineCache::Key CommandLineCache::keyOf(const CommandBytes &bytes) {
    std::uint8_t store[2 * WORD_BYTES] = {};
    std::memcpy(store, bytes.data(), MAX_FRAME_SIZE);
    Key key;
    std::memcpy(&key.low, store, WORD_BYTES);
    std::memcpy(&key.high, store + WORD_BYTES, WORD_BYTES);
    const std::size_t n = bytes.size();
    key.low = lowBytes(key.low, n);
    key.high = n > WORD_BYTES ? lowBytes(key.high, n - WORD_BYTES) : 0;
    key.high |= std::uint64_t{n} << 56;
    return key;
}

std::size_t CommandLineCache::slotOf(const Key &k) {
    constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ull; // 2^64 / golden ratio
    const std::uint64_t h = (k.low * MIX) ^ (k.high + (k.high >> 29)) * MIX;
    return static_cast<std::size_t>(h ^ (h >> 32)) & (SLOTS - 1);
}

CommandLineCache::Lines &CommandLineCache::linesOf(int conn) {
    if (!last_ || lastConn_ != conn) {
        last_ = &byConnection_[conn];
        lastConn_ = conn;
        if (last_->table.empty())
            last_->table.resize(SLOTS);
    }
    return *last_;
}

const CommandLine *CommandLineCache::find(int conn, const CommandBytes &bytes) {
    const Lines &lines = linesOf(conn);
    const Key key = keyOf(bytes);
    for (std::size_t i = slotOf(key);; i = (i + 1) & (SLOTS - 1)) {
        const Slot &slot = lines.table[i];
        if (slot.key == key)
            return &slot.line;
        if (slot.key.high == 0)
            return nullptr;
    }
}

void CommandLineCache::keep(int conn, const CommandBytes &bytes, CommandLine line) {
    Lines &lines = linesOf(conn);
    if (lines.used >= LINES_PER_CONNECTION) {
        for (Slot &slot : lines.table)
            slot = Slot{};
        lines.used = 0;
    }
    const Key key = keyOf(bytes);
    std::size_t i = slotOf(key);
    while (lines.table[i].key.high != 0 && !(lines.table[i].key == key))
        i = (i + 1) & (SLOTS - 1);
    if (lines.table[i].key.high == 0)
        ++lines.used;
    lines.table[i] = Slot{key, std::move(line)};
}

void CommandLineCache::forget(int conn) {
    byConnection_.erase(conn);
    last_ = nullptr;
}

} // namespace sim
