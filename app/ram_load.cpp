/*
 * Carries out the RAM load: the panel's values are read once, built into a command list, and then
 * either refused with a report and pop-ups or delivered to the controller. RAM_LOAD_CALLBACK holds
 * the load back until the state has reached STATE_READY; sendEventList does not test the state
 * itself.
 */
#include "app/ram_load.h"

#include "app/core/controller_actions.h"
#include "app/core/event_list.h"
#include "app/core/sequence_messages.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "app/panel_journal.h"
#include "app/panel_looks.h"
#include "app/preview.h"
#include "app/ram_record.h"
#include "devicelib/liberrors.h"
#include "platform/userint.h"

#include <string>

namespace {

// Asks whether to view the collected messages; on yes shows each in its own
// pop-up, titled by its position from 0.
void reviewMessages(const LaserProperty &laser) {
    const std::string title = laserDisplayName(laser);
    const std::string question = msg::sequence::reviewQuestion(LibErrors.count);
    if (!ConfirmPopup(title.c_str(), question.c_str()))
        return;
    for (int i = 0; i < LibErrors.count; ++i)
        MessagePopup(msg::sequence::reviewTitle(i).c_str(), LibErrors.messages[i]);
}

} // namespace

void sendEventList() {
    int laser = 0;
    double freq = 0.0;
    double endFreq = 0.0;
    double scanTime = 0.0;
    GetCtrlVal(panelHandle, PANEL_LASER, &laser);
    GetCtrlVal(panelHandle, PANEL_FREQ, &freq);
    GetCtrlVal(panelHandle, PANEL_END_FREQ, &endFreq);
    GetCtrlVal(panelHandle, PANEL_SCAN_TIME, &scanTime);
    // The laser list only offers 0..3; anything else must not index the table.
    if (laser < 0 || laser >= LASER_COUNT)
        return;

    const LaserProperty &record = LaserProperties[laser];
    EventListBuild build = buildEventList(record, scanMode, freq, endFreq, scanTime);
    JournalEntry entry = ramLoadEntry(laser, scanMode, freq, endFreq, scanTime);
    // Tested before LibErrors, so a DAC scan gives its one fixed message and no review of
    // collected ones.
    if (build.dacScanRequested) {
        reportRefusal(entry, {msg::sequence::kDacScanText});
        MessagePopup(msg::sequence::kDacScanTitle, msg::sequence::kDacScanText);
        return;
    }
    if (LibErrors.count > 0) {
        reportRefusal(entry, {LibErrors.messages, LibErrors.messages + LibErrors.count});
        reviewMessages(record);
        return;
    }
    DeliveryOutcome delivery;
    bool loaded = false;
    {
        // lead is built from entry, and the inner block ends its life before entry is moved from
        // below.
        const StdioGroupLead lead(entry);
        loaded = deliverCommandList(laser, build.list, &delivery) == 0;
    }
    // A failed delivery leaves both the state and the remembered load as they were.
    if (loaded)
        controllerState = STATE_RAM_LOADED;
    const std::string clock = reportDelivery(std::move(entry), delivery, build.list.count - 1);
    if (loaded) {
        // Record first, then refresh: the preview marks a panel that differs from the last load,
        // and would otherwise compare with the one before.
        rememberRamLoad(laser, {clock, scanMode, freq, endFreq, scanTime});
        refreshPreview();
    }
    showActionLooks();
}

int RAM_LOAD_CALLBACK(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT && controllerState >= STATE_READY)
        sendEventList();
    return 0;
}
