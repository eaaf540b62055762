// The panel program: start-up, the event loop, and shut-down.
#include "app/orvendel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include "app/callbacks.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "app/preview.h"
#include "app/slot_file.h"
#include "platform/memory_popup.h"
#include "platform/userint.h"

namespace {

// "orvendel [FILE.laser|FILE.json]": a laser file named on the command line is
// loaded at start, as the menu item would load it (open the file you
// double-clicked); a ".json" one is read in the JSON form.
// The arguments are main's own: a host that made the QApplication itself has
// arguments of its own there.
QString laserFileArgument(int argc, char *argv[]) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Operator panel for laser offset-lock controllers."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("laser-file"),
                                 QStringLiteral("Laser properties file to load at start "
                                                "(.laser, or .json for the JSON form)."),
                                 QStringLiteral("[FILE.laser|FILE.json]"));
    QStringList arguments;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
        arguments << QFile::decodeName(argv[i]);
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

int EXIT_CALLBACK(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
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
    if (InitCVIRTE(0, argv, 0) == 0)
        return -1;
    installOutOfMemoryPopup();
    const QString laserFile = laserFileArgument(argc, argv);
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
    attachPreview();
    LoadScanData();
    DisplayPanel(panelHandle);
    if (!laserFile.isEmpty())
        LoadLaserData(QFile::encodeName(laserFile).constData());
    RunUserInterface();
    DiscardPanel(panelHandle);
    SaveScanData();
    CloseCVIRTE();
    return 0;
}
