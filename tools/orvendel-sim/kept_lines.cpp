/*
 * Answers a repeated output line from small fixed tables, so that its text need not be built
 * again. A caller asks find first and hands a freshly made line to keep after a miss; keep does
 * not look for an equal entry itself. What both return points into the table and holds only until
 * that entry is written over.
 */
#include "tools/orvendel-sim/kept_lines.h"

#include <algorithm>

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

// An unused entry could otherwise equal a fresh model on connection 0, hence the test of `set`.
// The cast leaves frequencyUpdates out of the comparison.
bool StateLineCache::matches(const Entry &e, const ListenerLabel &l, int conn,
                             const ControllerModel &model) const {
    // Cheapest and likeliest to differ first.
    return e.set && e.conn == conn && e.started == model.started() &&
           e.clockMHz == model.clockMHz() && e.label == l &&
           e.settings == static_cast<const DeviceSettings &>(model.device());
}

const StateLine *StateLineCache::find(const ListenerLabel &l, int conn,
                                      const ControllerModel &model) {
    for (std::size_t k = 0; k < ENTRIES; ++k) {
        // With after_ at 3 the entries are tried as 3, 0, 1, 2.
        const std::size_t i = (after_ + k) % ENTRIES;
        if (matches(entries_[i], l, conn, model)) {
            after_ = (i + 1) % ENTRIES;
            return &entries_[i].line;
        }
    }
    return nullptr;
}

const StateLine &StateLineCache::keep(const ListenerLabel &l, int conn,
                                      const ControllerModel &model, StateLine line) {
    Entry &e = entries_[next_];
    // Hits do not move next_, so the entry kept longest ago goes first, even if just used.
    next_ = (next_ + 1) % ENTRIES;
    e = Entry{true,
              l,
              conn,
              model.clockMHz(),
              model.started(),
              static_cast<const DeviceSettings &>(model.device()),
              std::move(line)};
    return e.line;
}

const std::string *NoteLineCache::find(const ListenerLabel &l, int conn, const ModelNote &note) {
    for (std::size_t k = 0; k < ENTRIES; ++k) {
        const std::size_t i = (after_ + k) % ENTRIES;
        const Entry &e = entries_[i];
        if (e.set && e.conn == conn && sameNote(e.note, note) && e.label == l) {
            after_ = (i + 1) % ENTRIES;
            return &e.line;
        }
    }
    return nullptr;
}

const std::string &NoteLineCache::keep(const ListenerLabel &l, int conn, const ModelNote &note,
                                       std::string line) {
    Entry &e = entries_[next_];
    next_ = (next_ + 1) % ENTRIES;
    e = Entry{true, l, conn, note, std::move(line)};
    return e.line;
}

} // namespace sim
