#include "tools/orvendel-sim/command_lines.h"

#include "app/core/decode/protocol.h"

namespace sim {

namespace {

// Distinct commands a connection keeps lines of; a RAM load has a dozen.
// When a connection passes it, it starts afresh.
constexpr std::size_t LINES_PER_CONNECTION = 256;

constexpr std::size_t KEY_BYTES = 15; // two 64-bit words less the count byte
static_assert(MAX_FRAME_SIZE <= KEY_BYTES, "a command must fit its cache key");

} // namespace

std::size_t CommandLineCache::KeyHash::operator()(const Key &k) const noexcept {
    constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ull; // 2^64 / golden ratio
    const std::uint64_t h = (k.low * MIX) ^ (k.high + (k.high >> 29)) * MIX;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

CommandLineCache::Key CommandLineCache::keyOf(std::span<const std::uint8_t> bytes) {
    Key key;
    for (std::size_t i = 0; i < bytes.size() && i < KEY_BYTES; ++i) {
        std::uint64_t &word = i < 8 ? key.low : key.high;
        word |= std::uint64_t{bytes[i]} << (8 * (i % 8));
    }
    key.high |= std::uint64_t{bytes.size()} << 56;
    return key;
}

CommandLineCache::Lines &CommandLineCache::linesOf(int conn) {
    if (!last_ || lastConn_ != conn) {
        last_ = &byConnection_[conn];
        lastConn_ = conn;
    }
    return *last_;
}

const CommandLine *CommandLineCache::find(int conn, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > KEY_BYTES)
        return nullptr;
    const Lines &lines = linesOf(conn);
    const auto found = lines.find(keyOf(bytes));
    return found == lines.end() ? nullptr : &found->second;
}

void CommandLineCache::keep(int conn, std::span<const std::uint8_t> bytes, CommandLine line) {
    if (bytes.size() > KEY_BYTES)
        return;
    Lines &lines = linesOf(conn);
    if (lines.size() >= LINES_PER_CONNECTION)
        lines.clear();
    lines.insert_or_assign(keyOf(bytes), std::move(line));
}

void CommandLineCache::forget(int conn) {
    byConnection_.erase(conn);
    last_ = nullptr;
}

} // namespace sim
