#include "app/core/controller_actions.h"

#include "app/core/device_link.h"
#include "app/core/journal.h"
#include "app/core/sequence_messages.h"
#include "platform/posix/stdio_window.h"

#include <string>

namespace {

// The link's text of an error code without its line break.
std::string failureText(int code) {
    std::string text = tcp_errorlookup(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

int listBytes(const CommandList &list) {
    int bytes = 0;
    for (int i = 1; i < list.count; ++i)
        bytes += list.lengths[static_cast<std::size_t>(i)];
    return bytes;
}

void noteSteps(DeliveryOutcome &outcome, const CommandList &list, int connected, int written,
               int closed) {
    outcome = {};
    outcome.hex = commandListHex(list);
    for (int code : {connected, written, closed})
        if (code < 0)
            outcome.failures.push_back(failureText(code));
    if (outcome.failures.empty())
        outcome.bytes = listBytes(list);
}

// One conversation with the controller of laser (an index or a record).
template <typename Laser>
int deliver(const Laser &laser, const CommandList &list, DeliveryOutcome *outcome) {
    int connected = 0;
    const unsigned int handle = tcpConnect(laser, &connected);
    const int written =
        tcpSendCmdList(handle, list.buffers.data(), list.lengths.data(), list.count);
    const int closed = tcpDisconnect(handle);
    if (outcome != nullptr)
        noteSteps(*outcome, list, connected, written, closed);
    return written + closed;
}

template <typename Laser>
int sendOne(const Laser &laser, CmdBuffer buffer, int length, DeliveryOutcome *outcome) {
    CommandList list(ONE_COMMAND_LIST_ENTRIES);
    list.append(std::move(buffer), length);
    return deliver(laser, list, outcome);
}

// Sends the encoded command; on failure prints the action's line.
template <typename Laser, typename Encoder, typename... Args>
int runAction(const Laser &laser, DeliveryOutcome *outcome, const char *failure, Encoder encoder,
              Args... args) {
    int length = 0;
    CmdBuffer buffer = encoder(args..., &length);
    const int sum = sendOne(laser, std::move(buffer), length, outcome);
    if (sum != 0)
        StdioPrintf("%s", failure);
    return sum;
}

} // namespace

int deliverCommandList(int laser, const CommandList &list, DeliveryOutcome *outcome) {
    return deliver(laser, list, outcome);
}

int deliverCommandList(const LaserProperty &laser, const CommandList &list,
                       DeliveryOutcome *outcome) {
    return deliver(laser, list, outcome);
}

int sendOneCommand(int laser, CmdBuffer buffer, int length, DeliveryOutcome *outcome) {
    return sendOne(laser, std::move(buffer), length, outcome);
}

int sendOneCommand(const LaserProperty &laser, CmdBuffer buffer, int length,
                   DeliveryOutcome *outcome) {
    return sendOne(laser, std::move(buffer), length, outcome);
}

int resetDDS(int laser) {
    return resetDDS(laser, nullptr);
}

int saveConfigToFlash(int laser, int slot) {
    return saveConfigToFlash(laser, slot, nullptr);
}

int runFlashConfig(int laser, int slot) {
    return runFlashConfig(laser, slot, nullptr);
}

int resetDDS(int laser, DeliveryOutcome *outcome) {
    return runAction(laser, outcome, msg::sequence::kResetFailed, cmd_ddsReset);
}

int saveConfigToFlash(int laser, int slot, DeliveryOutcome *outcome) {
    return runAction(laser, outcome, msg::sequence::kFlashSaveFailed, cmd_setAutoConfig, slot);
}

int runFlashConfig(int laser, int slot, DeliveryOutcome *outcome) {
    return runAction(laser, outcome, msg::sequence::kFlashRunFailed, cmd_exctAutoConfig, slot);
}

int resetDDS(const LaserProperty &laser, DeliveryOutcome *outcome) {
    return runAction(laser, outcome, msg::sequence::kResetFailed, cmd_ddsReset);
}

int saveConfigToFlash(const LaserProperty &laser, int slot, DeliveryOutcome *outcome) {
    return runAction(laser, outcome, msg::sequence::kFlashSaveFailed, cmd_setAutoConfig, slot);
}

int runFlashConfig(const LaserProperty &laser, int slot, DeliveryOutcome *outcome) {
    return runAction(laser, outcome, msg::sequence::kFlashRunFailed, cmd_exctAutoConfig, slot);
}
