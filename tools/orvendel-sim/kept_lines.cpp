#include "tools/orvendel-sim/kept_lines.h"

#include "tools/orvendel-sim/hash_mix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sim {

namespace {

// Order counts, and lists of different length are unequal, since both ends are given.
bool sameFields(const Fields &a, const Fields &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Field &x, const Field &y) {
        return x.key == y.key && x.value == y.value;
    });
}

bool sameNote(const ModelNote &a, const ModelNote &b) {
    return a.change == b.change && a.text == b.text && sameFields(a.fields, b.fields);
}

} // namespace

// Inlined into the search: it runs for every entry, and mostly ends at its
// first differing word.
[[gnu::always_inline]] inline bool StateLineCache::matches(const Entry &e, const ListenerLabel &l,
                                                           int conn,
                                                           const ControllerModel &model) const {
    // Cheapest and likeliest to differ first: varied RAM loads set a new
    // frequency word in almost every load.
    const DeviceSettings &settings = model.device();
    return e.set && e.conn == conn && e.settings.profileWords == settings.profileWords &&
           e.started == model.started() && e.clockMHz == model.clockMHz() && e.label == l &&
           e.settings == settings;
}

const StateLine *StateLineCache::find(const ListenerLabel &l, int conn,
                                      const ControllerModel &model) {
    for (std::size_t k = 0; k < ENTRIES; ++k) {
        const std::size_t i = (after_ + k) % ENTRIES;
        if (matches(entries_[i], l, conn, model)) {
            after_ = (i + 1) % ENTRIES;
            missesInRow_ = 0;
            return &entries_[i].line;
        }
    }
    if (++missesInRow_ == MISSES_BEFORE_REST) {
        missesInRow_ = 0;
        restLeft_ = REST_LINES;
    }
    return nullptr;
}

StateLine &StateLineCache::take(const ListenerLabel &l, int conn, const ControllerModel &model) {
    Entry &e = entries_[next_];
    next_ = (next_ + 1) % ENTRIES;
    // Assigned member by member: the strings keep their room from line to line.
    e.set = true;
    e.label = l;
    e.conn = conn;
    e.clockMHz = model.clockMHz();
    e.started = model.started();
    e.settings = static_cast<const DeviceSettings &>(model.device());
    e.line.text.clear();
    return e.line;
}

namespace {

// A text by its size and its first and last eight bytes: model texts differ
// in a count or a name, near one end or the other, and a found entry is
// compared in full anyway.
std::uint64_t textHash(std::uint64_t h, std::string_view text) {
    constexpr std::size_t WORD = sizeof(std::uint64_t);
    constexpr std::size_t HALF = WORD / 2;
    if (text.size() < HALF) {
        std::uint64_t bytes = text.size();
        for (const char c : text)
            bytes = (bytes << 8) | static_cast<unsigned char>(c);
        return mixed(h, bytes);
    }
    if (text.size() < WORD) { // two halves that overlap, as the words below
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, text.data(), HALF);
        std::memcpy(&last, text.data() + text.size() - HALF, HALF);
        return mixed(h, (std::uint64_t{first} << 32 | last) ^ text.size());
    }
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::memcpy(&first, text.data(), WORD);
    std::memcpy(&last, text.data() + text.size() - WORD, WORD);
    return mixed(mixed(mixed(h, text.size()), first), last);
}

} // namespace

std::size_t NoteLineCache::slotOf(const ListenerLabel &l, int conn, const ModelNote &note) {
    std::uint64_t h = mixed(static_cast<std::uint64_t>(conn), static_cast<std::uint64_t>(l.index));
    h = textHash(h, note.change);
    h = textHash(h, note.text);
    for (const Field &f : note.fields) {
        h = mixed(h, f.key.size());
        if (const std::int64_t *i = std::get_if<std::int64_t>(&f.value))
            h = mixed(h, static_cast<std::uint64_t>(*i));
    }
    return static_cast<std::size_t>(h ^ (h >> 31)) & (ENTRIES - 1);
}

NoteLineCache::Found NoteLineCache::find(const ListenerLabel &l, int conn, const ModelNote &note) {
    const std::size_t slot = slotOf(l, conn, note);
    const Entry &e = entries_[slot];
    if (e.set && e.conn == conn && sameNote(e.note, note) && e.label == l)
        return {&e.line, slot};
    return {nullptr, slot};
}

const std::string &NoteLineCache::keep(std::size_t slot, const ListenerLabel &l, int conn,
                                       const ModelNote &note, std::string_view line) {
    Entry &e = entries_[slot];
    e.set = true;
    e.label = l;
    e.conn = conn;
    e.note.change.assign(note.change);
    e.note.text.assign(note.text);
    e.note.fields = note.fields;
    e.line.assign(line);
    return e.line;
}

} // namespace sim
