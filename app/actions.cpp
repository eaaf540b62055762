#include "app/actions.h"

#include "app/device_link.h"
#include "app/panel.h"
#include "app/sequence_messages.h"
#include "app/tables.h"
#include "platform/stdio_window.h"
#include "platform/userint.h"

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
    return runAction(laser, MSG_RESET_FAILED, cmd_ddsReset);
}

int saveConfigToFlash(int laser, int slot) {
    return runAction(laser, MSG_FLASH_SAVE_FAILED, cmd_setAutoConfig, slot);
}

int runFlashConfig(int laser, int slot) {
    return runAction(laser, MSG_FLASH_RUN_FAILED, cmd_exctAutoConfig, slot);
}

int RESET_CALLBACK(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || controllerState < STATE_READY)
        return 0;
    const int laser = readInt(PANEL_LASER);
    if (resetDDS(laser) == 0)
        controllerState = STATE_READY;
    return 0;
}

int FLASH_LOAD_CALLBACK(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || controllerState != STATE_RAM_LOADED)
        return 0;
    const int laser = readInt(PANEL_LASER);
    const int slot = readInt(PANEL_CONFIG_NUM);
    if (saveConfigToFlash(laser, slot) != 0)
        return 0;
    recordSavedSlot(laser, slot);
    controllerState = STATE_FLASH_SAVED;
    return 0;
}

int FLASH_TEST_CALLBACK(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || controllerState < STATE_READY)
        return 0;
    const int laser = readInt(PANEL_LASER);
    const int slot = readInt(PANEL_CONFIG_NUM);
    if (runFlashConfig(laser, slot) == 0)
        controllerState = STATE_READY;
    return 0;
}
