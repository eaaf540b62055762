// Shared pieces of the panel layer's tests: recording callbacks registered
// under the panel file's names, and a fixture holding the real panel.
#pragma once

#include "platform/userint.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace paneltest {

struct Call {
    std::string name; // the name the callback was registered under
    int panel = 0;
    int control = 0; // control number; the item number for menu callbacks
    int event = 0;   // 0 for menu callbacks
    int menuBar = -1;
    int valueRc = 0; // GetCtrlVal(int) of the control as the callback ran
    int value = 0;
};

std::vector<Call> &calls();

// Registers a recorder under every control and menu callback name of the panel.
void registerRecorders();

QString sourcePanelPath(); // panels/Orvendel.uir of the source tree
QString binDir();

// Runs fn with stderr captured and returns what was written.
template <typename Fn> std::string stderrOf(Fn fn) {
    ::testing::internal::CaptureStderr();
    fn();
    return ::testing::internal::GetCapturedStderr();
}

// The real panel, loaded with recorders bound and discarded afterwards.
class RealPanel : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    int panel = -1;
};

} // namespace paneltest
