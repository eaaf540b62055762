// The preview's refusals on the real panel: each value the RAM load would
// refuse, named with what would pass and marked on its control; the fields'
// tooltips; and the RAM load's state left as it was.
#include "app/core/frequency_plan.h"
#include "app/panel.h"
#include "app/preview.h"
#include "devicelib/commands.h"
#include "devicelib/liberrors.h"
#include "tests/preview/preview_panel.h"

#include <algorithm>

using previewtest::PreviewPanel;
using previewtest::ShownLine;

namespace {

// One row is a full set of typed fields, not just the bad value, so that a row never depends on
// what the row before it left in the fields.
struct RefusalCase {
    const char *name;
    int modeButton;
    const char *freq;
    const char *endFreq;
    const char *scanTime;
    int control; // the one control marked
    const char *line;
};

// Apart from the value under test, each row holds values that raise no mark in its mode, since the
// test accepts exactly one marked control. A new row has to keep to that.
const RefusalCase kRefusals[] = {
    {"lock frequency below every band", PANEL_CONST_FREQ, "100", "3500", "100", PANEL_FREQ,
     "Lock frequency: FREQ Set to low or high ERROR \u2014 passes 200 to 6400 MHz, either sign"},
    {"scan time 0", PANEL_DDS_SCAN, "3000", "3500", "0", PANEL_SCAN_TIME,
     "Scan time: Bad Scan Setting \u2014 passes from 0.15625 to below 35184372.088832 ms"},
    {"end frequency above every band", PANEL_DDS_SCAN, "3000", "7000", "200", PANEL_END_FREQ,
     "End frequency: FREQ Set to low or high ERROR \u2014 passes 0 to 6400 MHz, other than 3000"},
    {"DAC scan", PANEL_DAC_SCAN, "3000", "3500", "100", PANEL_DAC_SCAN,
     "Mode: DAC Scanning not yet complete \u2014 passes Constant Frequency or DDS Scan"},
};

} // namespace

// The rows run on one panel with one loaded laser. The mode is pressed before the typing, and a
// mark or refusal left over from the previous row would fail the next one.
TEST_F(PreviewPanel, EachRefusalNamesItsValueWhatPassesAndMarksItsControl) {
    loadDemoLaser();
    for (const RefusalCase &c : kRefusals) {
        SCOPED_TRACE(c.name);
        pressMode(c.modeButton);
        typeInto(PANEL_FREQ, c.freq);
        typeInto(PANEL_END_FREQ, c.endFreq);
        typeInto(PANEL_SCAN_TIME, c.scanTime);
        const std::vector<ShownLine> shown = lines();
        // The summary and the refusal make at least two lines; stopping here also keeps front()
        // off an empty vector.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.front().text, "Cooler 780 (laser 0) at 127.0.0.1:50101, DDS clock 1000 "
                                      "MHz: the RAM load would send nothing");
        EXPECT_EQ(shown.front().colour, previewRefusalColour());
        // The refusal is looked up by its whole text because its place is not fixed: a scan across
        // zero, for one, puts a line about the missing lock between the summary and the refusal.
        const auto refusal = std::find_if(shown.begin(), shown.end(),
                                          [&](const ShownLine &l) { return l.text == c.line; });
        ASSERT_NE(refusal, shown.end());
        EXPECT_EQ(refusal->colour, previewRefusalColour());
        // Equality with a one-element vector checks both that the right control is marked and that
        // no other markable one is.
        EXPECT_EQ(markedControls(), std::vector<int>{c.control});
        EXPECT_TRUE(plot()->points().isEmpty());
        EXPECT_EQ(plot()->note(), "Nothing would be sent");
    }
}

TEST_F(PreviewPanel, AMendedValueLosesItsMarkAndItsRefusal) {
    loadDemoLaser();
    typeInto(PANEL_FREQ, "100");
    // Without this check the test could pass on a preview that never marks anything.
    ASSERT_TRUE(marked(PANEL_FREQ));
    typeInto(PANEL_FREQ, "3000");
    EXPECT_TRUE(markedControls().empty());
    for (const ShownLine &line : lines())
        EXPECT_NE(line.colour, previewRefusalColour()) << line.text;
    // Two points are the flat line of a constant frequency, the mode the fixture starts in, so the
    // plot is back as well.
    EXPECT_EQ(plot()->points().size(), 2);
}

TEST_F(PreviewPanel, TooltipsGiveUnitAndWhatPassesForTheSelectedLaser) {
    EXPECT_EQ(toolTip(PANEL_FREQ),
              "Lock frequency in MHz; the sign picks the charge-pump reference.\n"
              "Passes 200 to 6400 MHz, either sign, as far as the laser's DDS clock allows.");

    // Below half of a 200 MHz clock at the DDS: |f| < 8 x d x 200 for divider d.
    loadLaserWithClock(200.0);
    // The limits are 1600, 3200 and 6400 MHz for dividers 1, 2 and 4. The gaps remain because the
    // divider follows from the frequency alone: 2000 MHz takes divider 1, which needs 125 MHz at
    // the DDS, more than the 100 MHz this clock allows.
    EXPECT_EQ(toolTip(PANEL_FREQ), "Lock frequency in MHz; the sign picks the charge-pump "
                                   "reference.\nPasses 200 to below 1600, above 2400 to below "
                                   "3200 and above 4000 to below 6400 MHz, either sign.");

    loadDemoLaser();
    pressMode(PANEL_DDS_SCAN);
    typeInto(PANEL_FREQ, "3000");
    typeInto(PANEL_END_FREQ, "3500");
    // The excluded 3000 is the start just typed and not yet committed, so the tooltip follows the
    // typing as the preview does.
    EXPECT_EQ(toolTip(PANEL_END_FREQ),
              "End frequency of a DDS scan in MHz.\nPasses 0 to 6400 MHz, other than 3000.");
    EXPECT_EQ(toolTip(PANEL_SCAN_TIME),
              "Scan time of a DDS scan in ms.\nPasses from 0.15625 to below 35184372.088832 ms.");
}

// The values set here are ones a real build would overwrite: it empties LibErrors, sets ddsClock
// to the laser's 1000 and searches dividerIndex afresh. A preview that left such traces would show
// up in the checks below.
TEST_F(PreviewPanel, LeavesTheRamLoadStateTheFieldsAndThePopupsAlone) {
    loadDemoLaser();
    static const char kEarlier[] = "an earlier message";
    LibErrors.count = 1;
    LibErrors.messages[0] = kEarlier;
    ddsClock = 123.0;
    dividerIndex = 2;
    pressMode(PANEL_DDS_SCAN);
    // Below, inside and above the passing range, so both the refusing and the accepting path run;
    // 7000 stays in the field.
    for (const char *freq : {"100", "3000", "7000"})
        typeInto(PANEL_FREQ, freq);
    typeInto(PANEL_SCAN_TIME, "0");
    // Proves that the preview did judge the typed text before its side effects are checked. Marks
    // come in the order of kMarkable.
    ASSERT_EQ(markedControls(), (std::vector<int>{PANEL_FREQ, PANEL_SCAN_TIME}));

    EXPECT_EQ(LibErrors.count, 1);
    EXPECT_EQ(LibErrors.messages[0], kEarlier);
    EXPECT_EQ(ddsClock, 123.0);
    EXPECT_EQ(dividerIndex, 2);
    EXPECT_EQ(controllerState, STATE_READY);
    EXPECT_EQ(scanMode, MODE_DDS_SCAN);
    // The fields still hold the values from the laser file, because typing without Enter commits
    // nothing.
    EXPECT_EQ(value(PANEL_FREQ), 3000.0);
    EXPECT_EQ(value(PANEL_SCAN_TIME), 100.0);
    EXPECT_TRUE(popups.events.empty());
}
