// A list of encoded commands, as the device link writes them.
//
// Entry 0 is never used; commands are stored from index 1 and count is one
// past the last filled index. The list owns its buffers and releases them
// when it goes away, whatever happened to them.
#pragma once

#include "devicelib/commands.h"

#include <algorithm>
#include <vector>

// Entries of the RAM load's list and of a one-command action's list.
constexpr int RAM_LOAD_LIST_ENTRIES = 400;
constexpr int ONE_COMMAND_LIST_ENTRIES = 5;

struct CommandList {
    // Room for the usual list is made at once; a longer one grows up to
    // `entries` without a list's worth of empty entries made for every build.
    explicit CommandList(int entries) : entries_(entries) {
        const std::size_t room = static_cast<std::size_t>(std::clamp(entries, 1, kFirstRoom));
        buffers.reserve(room);
        lengths.reserve(room);
        buffers.emplace_back(); // entry 0, never used
        lengths.push_back(0);
    }

    // Stores a command at index count and advances count. Returns false (and
    // releases the buffer) when the list has no entry left.
    bool append(CmdBuffer buffer, int length) {
        if (count >= entries_)
            return false;
        buffers.push_back(std::move(buffer));
        lengths.push_back(length);
        ++count;
        return true;
    }

    // Entries 0 to count - 1.
    std::vector<CmdBuffer> buffers;
    std::vector<int> lengths;
    int count = 1;

  private:
    static constexpr int kFirstRoom = 16; // every list the RAM load builds fits
    int entries_;
};
