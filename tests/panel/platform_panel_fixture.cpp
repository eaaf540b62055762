/*
 * Gives each callback name of the panel its own recording function, made from a template, which
 * appends a Call to the one list behind calls(). RealPanel registers the recorders and empties the
 * list before it loads the panel, so a test finds there only what happened since. TearDown
 * discards the panel and empties the list again.
 */
#include "tests/panel/platform_panel_fixture.h"

#include "platform/popup_responder.h"

#include <QDir>
#include <array>
#include <cstdlib>
#include <utility>

namespace paneltest {
namespace {

// A callback is not told its own name, so the index into this array is compiled into each
// recorder. A new name needs the array's size raised too.
constexpr std::array<const char *, 11> kCtrlNames = {
    "LASERSELECT_CALLBACK", "CONFIG_NUM_CALLBACK", "ConstFreqCallback", "DDSScanCallback",
    "DACScanCallback",      "EXIT_CALLBACK",       "RAM_LOAD_CALLBACK", "FLASH_LOAD_CALLBACK",
    "FLASH_TEST_CALLBACK",  "RESET_CALLBACK",      "TIMER_CALLBACK"};
constexpr std::array<const char *, 3> kMenuNames = {"LSET_LOAD_CALLBACK", "LSET_SAVE_CALLBACK",
                                                    "LSET_EDIT_CALLBACK"};

template <std::size_t I> int recordCtrl(int panel, int control, int event, void *, int, int) {
    Call c{kCtrlNames[I], panel, control, event};
    // Read while the callback runs, since the value may have changed by the time a test looks.
    c.valueRc = GetCtrlVal(panel, control, &c.value);
    calls().push_back(c);
    return 0;
}

template <std::size_t I> void recordMenu(int menuBar, int item, void *, int panel) {
    Call c{kMenuNames[I], panel, item, 0};
    c.menuBar = menuBar;
    calls().push_back(c);
}

template <std::size_t... I> void registerCtrl(std::index_sequence<I...>) {
    (RegisterCtrlCallback(kCtrlNames[I], recordCtrl<I>), ...);
}

template <std::size_t... I> void registerMenu(std::index_sequence<I...>) {
    (RegisterMenuCallback(kMenuNames[I], recordMenu<I>), ...);
}

QString fromEnv(const char *name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

} // namespace

std::vector<Call> &calls() {
    static std::vector<Call> c;
    return c;
}

void registerRecorders() {
    registerCtrl(std::make_index_sequence<kCtrlNames.size()>());
    registerMenu(std::make_index_sequence<kMenuNames.size()>());
}

QString sourcePanelPath() {
    return QDir(fromEnv("ORVENDEL_SOURCE_DIR")).filePath("panels/Orvendel.uir");
}

QString binDir() {
    return fromEnv("ORVENDEL_BIN_DIR");
}

void RealPanel::SetUp() {
    registerRecorders();
    calls().clear();
    panel = LoadPanel(0, sourcePanelPath().toLocal8Bit().constData(), 1);
    ASSERT_GE(panel, 0) << "cannot load " << sourcePanelPath().toStdString();
}

void RealPanel::TearDown() {
    // TearDown also runs after a failed SetUp, when there is no panel to discard.
    if (panel >= 0)
        DiscardPanel(panel);
    clearPopupResponder();
    calls().clear();
}

} // namespace paneltest
