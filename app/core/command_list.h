// A list of encoded commands, as the device link writes them.
//
// Entry 0 is never used; commands are stored from index 1 and count is one
// past the last filled index. The list owns its buffers and releases them
// when it goes away, whatever happened to them.
#pragma once

#include "devicelib/commands.h"

#include <vector>

// Entries of the RAM load's list and of a one-command action's list.
constexpr int RAM_LOAD_LIST_ENTRIES = 400;
constexpr int ONE_COMMAND_LIST_ENTRIES = 5;

struct CommandList {
    explicit CommandList(int entries)
        : buffers(static_cast<std::size_t>(entries)),
          lengths(static_cast<std::size_t>(entries), 0) {}

    // Stores a command at index count and advances count. Returns false (and
    // releases the buffer) when the list has no entry left.
    bool append(CmdBuffer buffer, int length) {
        if (count >= static_cast<int>(buffers.size()))
            return false;
        buffers[static_cast<std::size_t>(count)] = std::move(buffer);
        lengths[static_cast<std::size_t>(count)] = length;
        ++count;
        return true;
    }

    std::vector<CmdBuffer> buffers;
    std::vector<int> lengths;
    int count = 1;
};
