#include "app/actions.h"

#include "app/panel.h"
#include "app/panel_journal.h"
#include "app/panel_looks.h"
#include "app/preview.h"
#include "app/ram_record.h"
#include "app/slot_file.h"
#include "app/tables.h"
#include "app/window_messages.h"
#include "platform/userint.h"

#include <optional>
#include <string>

namespace {

int readInt(int control) {
    int value = 0;
    GetCtrlVal(panelHandle, control, &value);
    return value;
}

// Records the panel's values in the slot the controller just saved. Only the
// four fields of that one record change; an index outside the table (which
// the panel's controls do not produce) writes nothing.
void recordSavedSlot(int laser, int slot) {
    if (laser < 0 || laser >= LASER_COUNT || slot < 0 || slot >= SLOT_COUNT)
        return;
    ScanSlot &record = LaserScans[laser][slot];
    GetCtrlVal(panelHandle, PANEL_FREQ, &record.lockFreq);
    GetCtrlVal(panelHandle, PANEL_END_FREQ, &record.endFreq);
    GetCtrlVal(panelHandle, PANEL_SCAN_TIME, &record.scanTime);
    record.mode = scanMode;
}

// What a flash save adds to its status line when the slot records other
// values than the last RAM load of this laser put into the controller.
std::string flashRecordRemark(int laser) {
    const std::optional<RamLoadRecord> stored = lastRamLoad(laser);
    if (!stored)
        return {};
    RamLoadRecord panel;
    GetCtrlVal(panelHandle, PANEL_FREQ, &panel.freq);
    GetCtrlVal(panelHandle, PANEL_END_FREQ, &panel.endFreq);
    GetCtrlVal(panelHandle, PANEL_SCAN_TIME, &panel.scanTime);
    panel.mode = scanMode;
    const std::string differences = ramLoadDifferences(*stored, panel);
    return differences.empty() ? std::string()
                               : msg::window::flashRecordRemark(stored->clock, differences);
}

JournalEntry flashEntry(JournalAction action, int laser, int slot) {
    JournalEntry entry = panelEntry(action, laser);
    entry.slot = slot;
    return entry;
}

} // namespace

int RESET_CALLBACK(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || controllerState < STATE_READY)
        return 0;
    const int laser = readInt(PANEL_LASER);
    const JournalEntry entry = panelEntry(JournalAction::Reset, laser);
    DeliveryOutcome delivery;
    {
        const StdioGroupLead lead(entry);
        if (resetDDS(laser, &delivery) == 0)
            controllerState = STATE_READY;
    }
    reportDelivery(entry, delivery);
    showActionLooks();
    return 0;
}

int FLASH_LOAD_CALLBACK(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || controllerState != STATE_RAM_LOADED)
        return 0;
    const int laser = readInt(PANEL_LASER);
    const int slot = readInt(PANEL_CONFIG_NUM);
    const JournalEntry entry = flashEntry(JournalAction::FlashSave, laser, slot);
    DeliveryOutcome delivery;
    int sum = 0;
    {
        const StdioGroupLead lead(entry);
        sum = saveConfigToFlash(laser, slot, &delivery);
    }
    reportDelivery(entry, delivery, 1, sum == 0 ? flashRecordRemark(laser) : std::string());
    if (sum != 0)
        return 0;
    recordSavedSlot(laser, slot);
    controllerState = STATE_FLASH_SAVED;
    showActionLooks();
    // What the flash now holds reaches the slot file at once, so that a crash
    // or power loss before exit cannot lose it; a failure is shown, and the
    // flash save stands.
    SaveScanData();
    return 0;
}

int FLASH_TEST_CALLBACK(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || controllerState < STATE_READY)
        return 0;
    const int laser = readInt(PANEL_LASER);
    const int slot = readInt(PANEL_CONFIG_NUM);
    const JournalEntry entry = flashEntry(JournalAction::FlashRun, laser, slot);
    DeliveryOutcome delivery;
    int sum = 0;
    {
        const StdioGroupLead lead(entry);
        sum = runFlashConfig(laser, slot, &delivery);
    }
    if (sum == 0) {
        controllerState = STATE_READY;
        // The controller now runs the flash slot, not the last RAM load.
        forgetRamLoad(laser);
        refreshPreview();
    }
    reportDelivery(entry, delivery);
    showActionLooks();
    return 0;
}
