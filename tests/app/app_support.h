// Shared pieces of the application tests: the program's globals put back to
// their start values, the real panel loaded as the program loads it, the
// operator's hands on its widgets, and the byte images of the two data files.
#pragma once

#include "app/tables.h"
#include "tests/support/file_images.h"
#include "tests/support/popup_recorder.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace apptest {

// Tables zeroed, controllerState STATE_UNLOADED, scanMode 0, no panel.
void resetProgramGlobals();

using testsupport::PopupRecorder;
using testsupport::RecordedPopup;

// What the operator sees on the panel, read through the run-time, with the
// two state variables beside it.
struct PanelView {
    bool taken = false;
    int state = 0;
    int scanMode = 0;
    int constFreq = -1;
    int ddsScan = -1;
    int dacScan = -1;
    double freq = 0;
    double endFreq = 0;
    double scanTime = 0;
    int readyValue = -1;
    int readyColour = -1;
    int runValue = -1;
    int runColour = -1;
    std::vector<std::string> laserLabels;
};
PanelView viewPanel(int panel);

// The operator's hands. Each choice is made with one key press, so it commits
// exactly once, as choosing with the mouse would.
void chooseLaser(int panel, int laser);
void chooseSlot(int panel, int slot);
void press(int panel, const char *callbackName);
void pressMode(int panel, int modeButton);

// A recognisable slot table: every field and reserved byte of every record
// differs, and the modes run through 2, 1, 7 and 0.
ScanSlot patternSlot(int laser, int slot);
QByteArray slotImage(const ScanSlot (&table)[LASER_COUNT][SLOT_COUNT]);
QByteArray patternSlotImage();

// A laser file naming the four lasers (shared with the other suites).
using testsupport::laserImage;

// The environment of the built program run offscreen from `folder`; under the
// leak checker, fontconfig's caches (kept until exit) are not reported.
QProcessEnvironment offscreenEnvironment(const QString &folder);

void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// The real panel file, loaded beside the program with every callback of the
// program registered, as the program's start-up loads it.
class ProgramPanel : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace apptest
