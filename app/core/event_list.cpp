#include "app/core/event_list.h"

#include "app/core/frequency_plan.h"
#include "app/core/sequence_messages.h"
#include "app/panel.h"
#include "devicelib/commands.h"

#include <cmath>
#include <cstring>

namespace {

// Encodes one command and stores it at the list's next index, rejected or not.
template <typename Encoder, typename... Args>
void add(CommandList &list, Encoder encoder, Args... args) {
    int length = 0;
    CmdBuffer buffer = encoder(args..., &length);
    list.append(std::move(buffer), length);
}

void appendHead(CommandList &list, const LaserProperty &laser) {
    add(list, cmd_clearEvents);
    add(list, cmd_ddsReset);
    add(list, cmd_powerDDS, 1);
    add(list, cmd_setCPCurent, laser.cpSetting1, laser.cpSetting2, laser.cpSetting3);
    add(list, cmd_powerPFD, 1, 1, 0);
}

// The part shared by both frequency modes: switches, the DDS frequency in
// profile 0, the divider when the plan asks for one, and the negative-lock
// charge-pump reference.
void appendLock(CommandList &list, double freq, int divider) {
    add(list, cmd_setFreq, 0, calcFreq(freq));
    if (divider > 0) {
        add(list, cmd_setPFD_Div, divider);
        add(list, cmd_FUD);
    }
    if (freq < 0) {
        add(list, cmd_setCPRef, 1);
        add(list, cmd_FUD);
    }
}

void appendConstFreq(CommandList &list, double freq) {
    add(list, cmd_setSwitchStates, 0, 1);
    const int divider = checkDividerSetting(std::fabs(freq));
    appendLock(list, freq, divider);
}

// A scan toward zero must sweep down: the width carries the sign of
// |end| - |start|, since calcFreq alone always yields a magnitude.
double scanWidth(double freq, double endFreq) {
    const double span = std::fabs(endFreq) - std::fabs(freq);
    return std::copysign(calcFreq(span), span);
}

void appendDdsScan(CommandList &list, double freq, double endFreq, double scanTime) {
    if (freq * endFreq < 0) {
        ZephelLibErr(msg::sequence::kRampAcrossZero);
        return;
    }
    add(list, cmd_setSwitchStates, 0, 1);
    const double start = std::fabs(freq);
    const double end = std::fabs(endFreq);
    const int divider = checkDividerSetting(start < end ? end : start);
    appendLock(list, freq, divider);
    add(list, cmd_ScanDDS, scanWidth(freq, endFreq), scanTime);
}

// Replaces the command at index with a copy one byte longer that starts with
// the event marker. A rejected command (length 0) becomes the marker alone.
void wrapEntry(CommandList &list, std::size_t index) {
    const int length = list.lengths[index];
    CmdBuffer grown = std::make_unique<unsigned char[]>(static_cast<std::size_t>(length) + 1);
    grown[0] = EVENT_MARKER;
    if (length > 0)
        std::memcpy(grown.get() + 1, list.buffers[index].get(), static_cast<std::size_t>(length));
    list.buffers[index] = std::move(grown);
    list.lengths[index] = length + 1;
}

} // namespace

void finishEventList(CommandList &list) {
    for (int i = 2; i < list.count; ++i)
        wrapEntry(list, static_cast<std::size_t>(i));
    add(list, cmd_startSeq, 1);
    if (list.count >= EVENT_LIST_COUNT_LIMIT)
        ZephelLibErr(msg::sequence::kMaxCmd);
}

EventListBuild buildEventList(const LaserProperty &laser, int mode, double freq, double endFreq,
                              double scanTime) {
    EventListBuild build;
    LibErrors.count = 0;
    ddsClock = laser.ddsClock;
    appendHead(build.list, laser);
    dividerIndex = 0;
    switch (mode) {
    case MODE_CONST_FREQ:
        appendConstFreq(build.list, freq);
        break;
    case MODE_DDS_SCAN:
        appendDdsScan(build.list, freq, endFreq, scanTime);
        break;
    case MODE_DAC_SCAN:
        build.list = CommandList(RAM_LOAD_LIST_ENTRIES); // the head is released here
        build.dacScanRequested = true;
        return build;
    default:
        break; // a stored mode outside 0..2 adds no mode commands
    }
    finishEventList(build.list);
    return build;
}
