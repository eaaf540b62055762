/*
 * Runs a conversation with a laser's controller as connect, write, close, and turns the step
 * results into an error sum and an optional DeliveryOutcome. The public functions are thin forms
 * over two templates: runAction encodes a command and goes through sendOne to deliver, while the
 * list calls enter deliver directly. The templates take a table index or a record, and the
 * noteTarget overloads settle the difference. The outcome is filled after the close, because its
 * cause and note come from what the link recorded during the steps.
 */
#include "app/core/controller_actions.h"

#include "app/core/controller_settings.h"
#include "app/core/cp1252.h"
#include "app/core/device_link.h"
#include "app/core/journal.h"
#include "app/core/link_cause.h"
#include "app/core/link_messages.h"
#include "app/core/sequence_messages.h"
#include "app/tables.h"
#include "platform/posix/stdio_window.h"
#include "platform/posix/tcpsupport.h"

#include <mutex>
#include <set>
#include <string>

namespace {

// The link's text of an error code, or a printed text, without its line break.
std::string failureText(std::string text) {
    // Strips a trailing run of either character, so "\r\n" goes whole; a text of line breaks alone
    // becomes empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

int listBytes(const CommandList &list) {
    int bytes = 0;
    // Entry 0 is not counted: with count 3 and lengths 0, 2, 5 the sum is 7, and a count of 1
    // gives 0.
    for (int i = 1; i < list.count; ++i)
        bytes += list.lengths[static_cast<std::size_t>(i)];
    return bytes;
}

void noteTarget(DeliveryOutcome &outcome, const LaserProperty &record) {
    outcome.name = cp1252ToUtf8(laserText(record.name));
    outcome.host = cp1252ToUtf8(laserText(record.host));
    outcome.port = record.port;
}

// A record of the panel's table; an index outside it names no target.
void noteTarget(DeliveryOutcome &outcome, int laser) {
    // An index out of range leaves name and host empty and port 0, as deliver has just reset the
    // outcome.
    if (laser >= 0 && laser < LASER_COUNT)
        noteTarget(outcome, LaserProperties[laser]);
}

// Needs an outcome with no earlier failures, since an empty list is what marks success here. On
// failure bytes stays 0, even if part of the list was written.
void noteSteps(DeliveryOutcome &outcome, const CommandList &list, int connected, int written,
               int closed) {
    outcome.hex = commandListHex(list);
    for (int code : {connected, written, closed})
        if (code < 0)
            outcome.failures.push_back(failureText(tcp_errorlookup(code)));
    if (outcome.failures.empty()) {
        outcome.bytes = listBytes(list);
        return;
    }
    TcpFailure failure = tcpFirstFailure();
    // A step that failed before reaching the system (a command of negative
    // length) leaves no note: its code is the cause.
    if (failure.kind == TcpFailureKind::None) {
        failure.kind = TcpFailureKind::Other;
        // The earliest failing step wins: connected 0, written -3, closed -1 gives code -3.
        failure.code = connected < 0 ? connected : written < 0 ? written : closed;
    }
    outcome.cause = linkCauseText(failure, listBytes(list));
}

// True the first time a controller is named in this process.
bool firstNoteFor(const std::string &key) {
    // Conversations may run on several threads, so looking up and recording the key happen under
    // one lock; insert reports true just for a new key.
    static std::mutex lock;
    static std::set<std::string> noted;
    const std::lock_guard<std::mutex> held(lock);
    return noted.insert(key).second;
}

// The note for a close that the default ending judged by the controller's TCP
// stack alone; empty for every other close.
std::string endingNote(const DeliveryOutcome &outcome, bool closed) {
    const TcpLastClose last = tcpLastClose();
    const bool telling =
        closed ? last.way == TcpCloseWay::Acknowledged : last.way == TcpCloseWay::ResetAfterAll;
    if (!telling || last.ending != TcpEnding::Acknowledged)
        return {};
    const std::string key = controllerKey(outcome.host, outcome.port);
    // Asked last, because asking records the key: a close that earns no note must not use up the
    // controller's single one.
    if (!firstNoteFor(key))
        return {};
    return closed ? msg::link::noteAcknowledgedOnly(key, controllerSettingsPath())
                  : msg::link::noteResetAfterAll(key, controllerSettingsPath());
}

// One conversation with the controller of laser (an index or a record).
template <typename Laser>
int deliver(const Laser &laser, const CommandList &list, DeliveryOutcome *outcome) {
    // Clears the link's record first, so that tcpFirstFailure in noteSteps cannot return a failure
    // of an earlier conversation.
    tcpForgetFailure();
    const StdioCopy printed;
    int connected = 0;
    const unsigned int handle = tcpConnect(laser, &connected);
    const int written =
        tcpSendCmdList(handle, list.buffers.data(), list.lengths.data(), list.count);
    // The close is attempted whatever the connect and write returned.
    const int closed = tcpDisconnect(handle);
    if (outcome != nullptr) {
        *outcome = {};
        // The target comes first, as endingNote builds its key from the host and port set here.
        noteTarget(*outcome, laser);
        noteSteps(*outcome, list, connected, written, closed);
        outcome->lines = printed.lines();
        outcome->note = endingNote(*outcome, closed == 0);
    }
    // The connect result is not part of the sum; it reaches the caller through the outcome's
    // failures.
    return written + closed;
}

template <typename Laser>
int sendOne(const Laser &laser, CmdBuffer buffer, int length, DeliveryOutcome *outcome) {
    CommandList list(ONE_COMMAND_LIST_ENTRIES);
    list.append(std::move(buffer), length);
    return deliver(laser, list, outcome);
}

// Sends the encoded command; on failure prints the action's line, which the
// outcome's printed lines then end with.
template <typename Laser, typename Encoder, typename... Args>
int runAction(const Laser &laser, DeliveryOutcome *outcome, const char *failure, Encoder encoder,
              Args... args) {
    int length = 0;
    // A statement of its own: the encoder must have stored the length before sendOne is given it.
    CmdBuffer buffer = encoder(args..., &length);
    const int sum = sendOne(laser, std::move(buffer), length, outcome);
    if (sum != 0) {
        StdioPrintf("%s", failure);
        // The copy of printed lines ended with deliver, so this later line is added by hand.
        if (outcome != nullptr)
            outcome->lines.push_back(failureText(failure));
    }
    return sum;
}

} // namespace

std::string DeliveryOutcome::leadLine() const {
    const std::string address = host + ":" + std::to_string(port);
    return msg::link::leadLine(name.empty() ? address : name + " " + address, cause);
}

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

// With no outcome, the caller learns of a failure from the sum and the printed lines.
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

// The slot is passed to the encoder ahead of the length pointer.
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
