#include "app/actions.h"

#include "app/panel.h"
#include "app/panel_journal.h"
#include "app/slot_file.h"
#include "app/tables.h"
#include "platform/userint.h"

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
    DeliveryOutcome delivery;
    if (resetDDS(laser, &delivery) == 0)
        controllerState = STATE_READY;
    reportDelivery(panelEntry(JournalAction::Reset, laser), delivery);
    return 0;
}

int FLASH_LOAD_CALLBACK(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || controllerState != STATE_RAM_LOADED)
        return 0;
    const int laser = readInt(PANEL_LASER);
    const int slot = readInt(PANEL_CONFIG_NUM);
    DeliveryOutcome delivery;
    const int sum = saveConfigToFlash(laser, slot, &delivery);
    reportDelivery(flashEntry(JournalAction::FlashSave, laser, slot), delivery);
    if (sum != 0)
        return 0;
    recordSavedSlot(laser, slot);
    controllerState = STATE_FLASH_SAVED;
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
    DeliveryOutcome delivery;
    if (runFlashConfig(laser, slot, &delivery) == 0)
        controllerState = STATE_READY;
    reportDelivery(flashEntry(JournalAction::FlashRun, laser, slot), delivery);
    return 0;
}
