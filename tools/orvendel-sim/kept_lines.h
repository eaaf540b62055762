// State lines and JSON model lines kept from one command to the next. A RAM
// load sent over and over gives the same few of them again and again: a
// state line differs from the last of its listener only by the list's size
// and the count of frequency updates, and a model line repeats exactly.
// Each kept line carries everything it was made from but those two counts,
// and is used again only while all of that is still the same.
#pragma once

#include "tools/orvendel-sim/controller_model.h"
#include "tools/orvendel-sim/listener_label.h"
#include "tools/orvendel-sim/output_buffer.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A state line's text around its two counts.
struct StateLine {
    OutputBuffer text;       // the line without its counts; its room is not filled first
    std::size_t firstAt = 0; // where the first count goes
    std::size_t secondAt = 0;
    bool eventsFirst = true; // the list's size is the first count

    // Marks where the list's size and the count of frequency updates go.
    void cut(std::size_t eventsAt, std::size_t updatesAt) {
        firstAt = eventsAt <= updatesAt ? eventsAt : updatesAt;
        secondAt = eventsAt <= updatesAt ? updatesAt : eventsAt;
        eventsFirst = eventsAt <= updatesAt;
    }
    std::string_view head() const { return text.view().substr(0, firstAt); }
    std::string_view middle() const { return text.view().substr(firstAt, secondAt - firstAt); }
    std::string_view tail() const { return text.view().substr(secondAt); }
};

class StateLineCache {
  public:
    // Whether the next state line is to be made without the cache. Varied RAM
    // loads bring a new state line nearly every time, and looking for it and
    // keeping it then cost more than making it: after MISSES_BEFORE_REST
    // lines in a row not found, the cache rests for REST_LINES lines, then
    // looks again.
    bool rests() {
        if (restLeft_ == 0)
            return false;
        --restLeft_;
        return true;
    }
    const StateLine *find(const ListenerLabel &l, int conn, const ControllerModel &model);
    // The room for the line of this model, taken from the oldest entry: the
    // caller writes the line straight into it and cuts it at its counts.
    // Varied RAM loads bring a new state line almost every time, so it is
    // written where it is kept rather than kept as a copy.
    StateLine &take(const ListenerLabel &l, int conn, const ControllerModel &model);

  private:
    struct Entry {
        bool set = false;
        ListenerLabel label;
        int conn = 0;
        std::optional<double> clockMHz;
        bool started = false;
        DeviceSettings settings;
        StateLine line;
    };
    bool matches(const Entry &e, const ListenerLabel &l, int conn,
                 const ControllerModel &model) const;

    static constexpr std::size_t ENTRIES = 4; // listeners sending at once, mostly one
    std::array<Entry, ENTRIES> entries_;
    std::size_t next_ = 0;  // the entry to be written over next
    std::size_t after_ = 0; // the entry after the last found: lines come round in turn
    // A list sent again and again finds its lines from its second round on;
    // a rest is short against a run of tens of thousands of lines.
    static constexpr int MISSES_BEFORE_REST = 64;
    static constexpr int REST_LINES = 1024;
    int missesInRow_ = 0;
    int restLeft_ = 0;
};

// Whole JSON model lines, by what they tell. A model line tells a count (of
// events cleared, run or saved) or a command's name, so a run brings a few
// hundred distinct lines at most, whatever its length: they are found by a
// hash of what they tell, in a table of fixed size where a line seen anew
// takes the place of the one that hashed alike.
class NoteLineCache {
  public:
    NoteLineCache() : entries_(ENTRIES) {}
    struct Found {
        const std::string *line; // null when not kept
        std::size_t slot;        // where the note's line is kept, or goes
    };
    Found find(const ListenerLabel &l, int conn, const ModelNote &note);
    // Keeps `line` in the slot that find gave for the same note.
    const std::string &keep(std::size_t slot, const ListenerLabel &l, int conn,
                            const ModelNote &note, std::string_view line);

  private:
    struct Entry {
        bool set = false;
        ListenerLabel label;
        int conn = 0;
        ModelNote note;
        std::string line;
    };
    static std::size_t slotOf(const ListenerLabel &l, int conn, const ModelNote &note);

    static constexpr std::size_t ENTRIES = 512; // a power of two
    std::vector<Entry> entries_;
};

} // namespace sim
