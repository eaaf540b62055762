// The real panel with the preview attached as the program attaches it, the
// operator's typing and choices on its widgets, and what the preview shows.
#pragma once

#include "platform/plan_plot.h"
#include "tests/support/popup_recorder.h"

#include <QColor>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace previewtest {

struct ShownLine {
    std::string text;
    QColor colour;
};

class PreviewPanel : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // examples/demo.laser: four lasers with a 1000 MHz DDS clock; laser 0 is
    // "Cooler 780".
    void loadDemoLaser();
    // A laser file of four lasers named "Laser A".."Laser D" with this clock,
    // written to the test's folder and loaded.
    void loadLaserWithClock(double ddsClockMHz);

    // Selects the field's number and types text key by key, without Enter:
    // the field's value stays as it was until the text is committed.
    void typeInto(int control, const QString &text);
    void pressMode(int modeButton);

    std::vector<ShownLine> lines() const;
    std::vector<std::string> texts() const;
    PlanPlot *plot() const;
    bool marked(int control) const;
    std::vector<int> markedControls() const;
    QString toolTip(int control) const;
    double value(int control) const;

    testsupport::PopupRecorder popups;
    QTemporaryDir folder;
};

} // namespace previewtest
