/*
 * Adds lines to a per-connection hash table and drops a closed connection's table, with the last
 * used table remembered to save a map lookup.
 */
#include "tools/orvendel-sim/command_lines.h"

namespace sim {

CommandLineCache::Lines &CommandLineCache::linesOf(int conn) {
    if (!last_ || lastConn_ != conn) {
        last_ = &byConnection_[conn];
        lastConn_ = conn;
        if (last_->table.empty())
            last_->table.resize(SLOTS);
    }
    return *last_;
}

void CommandLineCache::keep(int conn, const CommandBytes &bytes, CommandLine line) {
    Lines &lines = linesOf(conn);
    // Emptying at 256 entries keeps half the slots free, so probing always meets an end.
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
    // The remembered pointer may lead into the erased table, so it goes too.
    byConnection_.erase(conn);
    last_ = nullptr;
}

} // namespace sim
