/*
 * Stores and drops the lines that the header's inline lookup reads. A key must first turn up in
 * the table of commands seen; on a repeat, its two text pieces join the connection's string and a
 * slot records where they lie.
 */
#include "tools/orvendel-sim/command_lines.h"

namespace sim {

void CommandLineCache::Lines::clear() {
    // Slots are freed all together: emptying a single one could cut a probe run and hide the keys
    // beyond it.
    for (const std::uint32_t i : usedSlots)
        table[i] = Slot{};
    usedSlots.clear();
    text.clear(); // keeps its room
}

CommandLineCache::Lines &CommandLineCache::linesOf(int conn) {
    if (!last_ || lastConn_ != conn) {
        const auto [at, made] = byConnection_.try_emplace(conn);
        if (made && !spare_.empty()) {
            at->second = std::move(spare_.back());
            spare_.pop_back();
        }
        // Map nodes stay put when the map grows, so this pointer holds until forget erases an
        // entry.
        last_ = &at->second;
        lastConn_ = conn;
        if (last_->table.empty())
            last_->table.resize(SLOTS);
    }
    return *last_;
}

bool CommandLineCache::seenBefore(const Key &key) {
    // In a pair of places, the second holding what the first held before:
    // two commands that every load sends and that hash alike would otherwise
    // drive each other out, and neither would ever be kept.
    const auto at = static_cast<std::size_t>(hashOf(key) >> (64 - SEEN_BITS)) & ~std::size_t{1};
    Key &first = seen_[at];
    Key &second = seen_[at + 1];
    if (first == key || second == key)
        return true;
    second = first;
    first = key;
    return false;
}

void CommandLineCache::keep(int conn, const CommandBytes &bytes, std::string_view head,
                            std::string_view tail) {
    const Key key = keyOf(bytes);
    if (!seenBefore(key))
        return;
    Lines &lines = linesOf(conn);
    // Emptying at 256 used slots leaves free ones, without which a probe for an absent key would
    // never end.
    if (lines.usedSlots.size() >= LINES_PER_CONNECTION)
        lines.clear();
    std::size_t i = slotOf(key);
    while (lines.table[i].key.high != 0 && !(lines.table[i].key == key))
        i = (i + 1) & (SLOTS - 1);
    if (lines.table[i].key.high == 0)
        lines.usedSlots.push_back(static_cast<std::uint32_t>(i));
    Slot &slot = lines.table[i];
    slot.key = key;
    // After a first line with a 10-byte head and 5-byte tail the text is 31 bytes; trimmed to 15,
    // it takes the next head there.
    if (!lines.text.empty())
        lines.text.resize(lines.text.size() - CommandLine::READ_BLOCK); // the padding moves on
    slot.headAt = static_cast<std::uint32_t>(lines.text.size());
    lines.text += head;
    slot.tailAt = static_cast<std::uint32_t>(lines.text.size());
    lines.text += tail;
    slot.endAt = static_cast<std::uint32_t>(lines.text.size());
    lines.text.append(CommandLine::READ_BLOCK, ' ');
}

void CommandLineCache::forget(int conn) {
    last_ = nullptr;
    const auto at = byConnection_.find(conn);
    if (at == byConnection_.end())
        return;
    if (spare_.size() < SPARE_ROOMS) {
        at->second.clear();
        spare_.push_back(std::move(at->second));
    }
    byConnection_.erase(at);
}

} // namespace sim
