#include "devicelib/alloc.h"

#include "devicelib/messages.h"
#include "devicelib/test_seam.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

OutOfMemoryHook outOfMemoryHook = nullptr;
// Armed only by the test seam, for the next allocation of the arming thread;
// read by every allocation, so it is per thread like the rest of an action's
// state.
thread_local bool failNext = false;

[[noreturn]] void exitOutOfMemory() {
    if (outOfMemoryHook != nullptr) {
        outOfMemoryHook(msg::kMemoryTitle, msg::kMemoryText);
    } else {
        std::fprintf(stderr, "%s\n%s\n", msg::kMemoryTitle, msg::kMemoryText);
    }
    // Whatever the hook did, control never returns to the caller.
    std::exit(1);
}

} // namespace

void setOutOfMemoryHook(OutOfMemoryHook hook) {
    outOfMemoryHook = hook;
}

CmdBuffer allocCommandBuffer(int size) {
    try {
        if (failNext && std::exchange(failNext, false))
            throw std::bad_alloc();
        return std::make_unique<unsigned char[]>(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc &) {
        exitOutOfMemory();
    }
}

CmdBuffer opcodeAndByte(unsigned char opcode, int value, bool accepted, const char *message,
                        int *length) {
    constexpr int kSize = 2;
    CmdBuffer buf = allocCommandBuffer(kSize);
    if (!accepted) {
        ZephelLibErr(message);
        *length = 0;
        return buf;
    }
    buf[0] = opcode;
    buf[1] = static_cast<unsigned char>(value);
    *length = kSize;
    return buf;
}

void devicelib_test_seam::failNextAllocation() {
    failNext = true;
}
