#include "app/core/controller_actions.h"

#include "app/core/device_link.h"
#include "app/core/sequence_messages.h"
#include "platform/posix/stdio_window.h"

namespace {

// Sends the encoded command; on failure prints the action's line.
template <typename Encoder, typename... Args>
int runAction(int laser, const char *failure, Encoder encoder, Args... args) {
    int length = 0;
    CmdBuffer buffer = encoder(args..., &length);
    const int sum = sendOneCommand(laser, std::move(buffer), length);
    if (sum != 0)
        StdioPrintf("%s", failure);
    return sum;
}

} // namespace

int deliverCommandList(int laser, const CommandList &list) {
    const unsigned int handle = tcpConnect(laser);
    int sum = tcpSendCmdList(handle, list.buffers.data(), list.lengths.data(), list.count);
    sum += tcpDisconnect(handle);
    return sum;
}

int sendOneCommand(int laser, CmdBuffer buffer, int length) {
    CommandList list(ONE_COMMAND_LIST_ENTRIES);
    list.append(std::move(buffer), length);
    return deliverCommandList(laser, list);
}

int resetDDS(int laser) {
    return runAction(laser, msg::sequence::kResetFailed, cmd_ddsReset);
}

int saveConfigToFlash(int laser, int slot) {
    return runAction(laser, msg::sequence::kFlashSaveFailed, cmd_setAutoConfig, slot);
}

int runFlashConfig(int laser, int slot) {
    return runAction(laser, msg::sequence::kFlashRunFailed, cmd_exctAutoConfig, slot);
}
