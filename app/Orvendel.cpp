// The panel program: start-up, the event loop, and shut-down.
#include "app/orvendel.h"

#include "app/callbacks.h"
#include "app/command_line.h"
#include "app/laser_file.h"
#include "app/leave_prompt.h"
#include "app/mode_fields.h"
#include "app/panel.h"
#include "app/panel_looks.h"
#include "app/preview.h"
#include "app/slot_file.h"
#include "platform/first_frame_probe.h"
#include "platform/memory_popup.h"
#include "platform/userint.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Exit status of an unknown option (1 is left to exhausted memory).
constexpr int kBadUsageStatus = 2;

// Help, version and a bad option are answered before the run-time starts,
// so they need no display. A laser file named on the command line is loaded
// at start, as the menu item would load it (open the file you double-clicked);
// a ".json" one is read in the JSON form.
int answerCommandLine(const CommandLine &line) {
    switch (line.kind) {
    case CommandLine::Kind::Help:
        std::fputs(msg::args::kUsage, stdout);
        return 0;
    case CommandLine::Kind::Version:
        std::fputs(msg::args::version(programVersion()).c_str(), stdout);
        return 0;
    case CommandLine::Kind::Bad:
        std::fputs(line.error.c_str(), stderr);
        std::fputs(msg::args::kUsage, stderr);
        return kBadUsageStatus;
    case CommandLine::Kind::Run:
        break;
    }
    return -1;
}

} // namespace

int EXIT_CALLBACK(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT && mayLeave())
        QuitUserInterface(0);
    return 0;
}

void registerPanelCallbacks() {
    RegisterCtrlCallback("LASERSELECT_CALLBACK", LASERSELECT_CALLBACK);
    RegisterCtrlCallback("CONFIG_NUM_CALLBACK", CONFIG_NUM_CALLBACK);
    RegisterCtrlCallback("ConstFreqCallback", ConstFreqCallback);
    RegisterCtrlCallback("DDSScanCallback", DDSScanCallback);
    RegisterCtrlCallback("DACScanCallback", DACScanCallback);
    RegisterCtrlCallback("EXIT_CALLBACK", EXIT_CALLBACK);
    RegisterCtrlCallback("RAM_LOAD_CALLBACK", RAM_LOAD_CALLBACK);
    RegisterCtrlCallback("FLASH_LOAD_CALLBACK", FLASH_LOAD_CALLBACK);
    RegisterCtrlCallback("FLASH_TEST_CALLBACK", FLASH_TEST_CALLBACK);
    RegisterCtrlCallback("RESET_CALLBACK", RESET_CALLBACK);
    RegisterCtrlCallback("TIMER_CALLBACK", TIMER_CALLBACK);
    RegisterMenuCallback("LSET_LOAD_CALLBACK", LSET_LOAD_CALLBACK);
    RegisterMenuCallback("LSET_SAVE_CALLBACK", LSET_SAVE_CALLBACK);
    RegisterMenuCallback("LSET_EDIT_CALLBACK", LSET_EDIT_CALLBACK);
}

int orvendelMain(int argc, char *argv[]) {
    const CommandLine line = readCommandLine(argc, argv);
    if (line.kind != CommandLine::Kind::Run)
        return answerCommandLine(line);
    // Qt's -platform and -display stand in for what the environment names,
    // in every form the command line takes ("-display=:1" too, which Qt
    // itself would not read).
    if (!line.qtPlatform.empty())
        ::setenv("QT_QPA_PLATFORM", line.qtPlatform.c_str(), 1);
    if (!line.qtDisplay.empty())
        ::setenv("DISPLAY", line.qtDisplay.c_str(), 1);
    if (InitCVIRTE(0, argv, 0) == 0)
        return -1;
    armFirstFrameProbe();
    installOutOfMemoryPopup();
    registerPanelCallbacks();
    panelHandle = LoadPanel(0, "Orvendel.uir", PANEL);
    if (panelHandle < 0) {
        CloseCVIRTE();
        return -1;
    }
    controllerState = STATE_UNLOADED;
    SetCtrlAttribute(panelHandle, PANEL_READY_LED, ATTR_ON_COLOR, VAL_GREEN);
    SetCtrlVal(panelHandle, PANEL_CONST_FREQ, 1);
    scanMode = MODE_CONST_FREQ;
    showModeFields(panelHandle, scanMode);
    attachPreview();
    askBeforeClosingPanel();
    showActionLooks();
    LoadScanData();
    DisplayPanel(panelHandle);
    if (!line.laserFile.empty())
        LoadLaserData(line.laserFile.c_str());
    RunUserInterface();
    DiscardPanel(panelHandle);
    SaveScanData();
    CloseCVIRTE();
    return 0;
}
