// The preview under the values, on the real panel: what it says before a
// laser file, while the operator types a scan, for the selected slot and mode,
// and the plot it draws.
#include "app/panel.h"
#include "app/preview.h"
#include "app/tables.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/preview/preview_panel.h"
#include "tests/support/key_press.h"

#include <QAbstractSpinBox>
#include <QLocale>
#include <QSpinBox>
#include <algorithm>

using previewtest::PreviewPanel;
using previewtest::ShownLine;

namespace {

// Matches whole lines, so a line that merely contains the text does not count.
bool shows(const std::vector<std::string> &texts, const std::string &line) {
    return std::find(texts.begin(), texts.end(), line) != texts.end();
}

// 3000 -> 3500 MHz over 200 ms with a 1000 MHz clock: divider 2, step word 2
// every update period, 25 000 000 periods: 2 x 25e6 x 1000 / 2^32 x 32 MHz.
constexpr double kRealSpan = 2.0 * 25e6 * 1000.0 / 4294967296.0 * 32.0;

} // namespace

// A lock frequency of 100 MHz would be refused with the demo laser loaded. That the text stays the
// same shows that no check runs without a laser.
TEST_F(PreviewPanel, BeforeALaserFileItAsksForOne) {
    const std::vector<std::string> shown = texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(
        shown.front(),
        "Load a laser file (Laser Settings \u203A Load...) to see what the controller will do.");
    typeInto(PANEL_FREQ, "100");
    EXPECT_EQ(texts(), shown) << "no laser: nothing to check the value against";
    EXPECT_TRUE(markedControls().empty());
    EXPECT_TRUE(plot()->points().isEmpty());
    EXPECT_EQ(plot()->note(), "No laser file loaded");
}

// 3000 MHz at divider 2 is 3000 / 32 = 93.75 MHz, and 0.09375 x 2^32 is exactly 402653184, hence
// the error of 0. The 10 commands and 30 bytes agree with the worked example in the event list
// tests.
TEST_F(PreviewPanel, ConstantFrequencyShowsDividerDdsAndTheRealLock) {
    loadDemoLaser();
    const std::vector<std::string> expected = {
        "Cooler 780 (laser 0) at 127.0.0.1:50101, DDS clock 1000 MHz: the RAM load would send 10 "
        "commands (30 bytes)",
        "Divider 2, DDS 93.75 MHz, tuning word 402653184",
        "Locks to 3000 MHz, error 0 Hz",
    };
    EXPECT_EQ(texts(), expected);
    typeInto(PANEL_FREQ, "2000.1");
    // 2000.1 / 16 = 125.00625 MHz at the DDS; the word truncates to
    // 536897755, which gives 536897755 x 1000 / 2^32 x 16 = 2000.0999979... MHz.
    const std::vector<std::string> shown = texts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], "Divider 1, DDS 125.00625 MHz, tuning word 536897755");
    // Truncating the word can only lower the frequency, by less than one step: 1000 MHz / 2^32 x
    // 16 is about 3.73 Hz at divider 1, and here 2.03 Hz of it is lost.
    EXPECT_EQ(shown[2], "Locks to 2000.099998 MHz, error -2.032518 Hz");
}

// A scan from -3000 to 3500 MHz is refused for its end, across zero; -3000
// alone locks at divider 2, so neither the DDS nor the lock frequency is
// blamed.
TEST_F(PreviewPanel, ScanAcrossZeroBlamesTheEndFrequency) {
    loadDemoLaser();
    pressMode(PANEL_DDS_SCAN);
    typeInto(PANEL_FREQ, "-3000");
    typeInto(PANEL_END_FREQ, "3500");
    typeInto(PANEL_SCAN_TIME, "100");
    const std::vector<std::string> expected = {
        "Cooler 780 (laser 0) at 127.0.0.1:50101, DDS clock 1000 MHz: the RAM load would send "
        "nothing",
        "No lock and no scan are built: the End frequency lies across zero from the lock "
        "frequency",
        "End frequency: Fatal Error cannot ramp across zero \u2014 passes -6400 to 0 MHz, other "
        "than -3000",
    };
    EXPECT_EQ(texts(), expected);
    // The start is negative and valid by itself, so only the end is marked, and the range offered
    // for it lies on the start's side of zero.
    EXPECT_EQ(markedControls(), std::vector<int>{PANEL_END_FREQ});

    typeInto(PANEL_END_FREQ, "-3500"); // the same start, mended end: locks at divider 2
    ASSERT_GE(texts().size(), 3u);
    EXPECT_EQ(texts()[1], "Divider 2, DDS 93.75 MHz, tuning word 402653184");
    EXPECT_EQ(texts()[2], "Locks to -3000 MHz, error 0 Hz");
}

TEST_F(PreviewPanel, TypedScanShowsTheRealSpanAndItsWarningBeforeAnyCommit) {
    loadDemoLaser();
    pressMode(PANEL_DDS_SCAN);
    typeInto(PANEL_FREQ, "3000");
    typeInto(PANEL_END_FREQ, "3500");
    typeInto(PANEL_SCAN_TIME, "200");
    // The 100 comes from the laser file; the lines below must nevertheless be worked out from the
    // typed 200.
    EXPECT_EQ(value(PANEL_SCAN_TIME), 100.0) << "typing alone commits nothing";

    const std::vector<ShownLine> shown = lines();
    ASSERT_EQ(shown.size(), 7u);
    const char *const expected[] = {
        "Cooler 780 (laser 0) at 127.0.0.1:50101, DDS clock 1000 MHz: the RAM load would send 11 "
        "commands (43 bytes)",
        "Divider 2, DDS 93.75 MHz, tuning word 402653184",
        "Locks to 3000 MHz, error 0 Hz",
        "Span 372.53 MHz (requested 500 MHz)",
        "End 3372.53 MHz (requested 3500 MHz)",
        "Rate 1.86 MHz/ms (requested 2.5 MHz/ms)",
        "Warning: real span 372.52903 MHz is -25.49 % off the requested 500 MHz",
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i]);
        // The warning is the seventh and last line, and it alone may have the warning colour.
        const bool warning = i == 6;
        EXPECT_EQ(shown[i].colour == previewWarningColour(), warning) << shown[i].text;
        EXPECT_NE(shown[i].colour, previewRefusalColour()) << shown[i].text;
    }
    EXPECT_TRUE(markedControls().empty());

    const QList<QPointF> points = plot()->points();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0], QPointF(0.0, 3000.0));
    EXPECT_DOUBLE_EQ(points[1].x(), 200.0);
    // The plot ends at the real span, not at the requested 3500; the tolerance allows for rounding
    // in the last digits.
    EXPECT_NEAR(points[1].y(), 3000.0 + kRealSpan, 1e-9);
    ASSERT_TRUE(plot()->requestedEndLine().has_value());
    // The requested end is a level line over the whole scan time, so the gap to the real end at
    // 3372.53 MHz can be seen.
    EXPECT_EQ(*plot()->requestedEndLine(), QLineF(0.0, 3500.0, 200.0, 3500.0));
    ASSERT_TRUE(plot()->bandRect().has_value());
    // QRectF takes x, y, width and height: the band runs from 400 to 400 + 3600 = 4000 MHz over
    // the 200 ms.
    EXPECT_EQ(*plot()->bandRect(), QRectF(0.0, 400.0, 200.0, 3600.0));
}

TEST_F(PreviewPanel, ScanTimesOfTheSameScanGiveTheirOwnRealSpans) {
    loadDemoLaser();
    pressMode(PANEL_DDS_SCAN);
    typeInto(PANEL_END_FREQ, "3500");
    const struct {
        const char *time;
        const char *span;
        const char *warning;
    } cases[] = {
        {"100", "Span 465.66 MHz (requested 500 MHz)",
         "Warning: real span 465.661287 MHz is -6.87 % off the requested 500 MHz"},
        {"1000", "Span 931.32 MHz (requested 500 MHz)",
         "Warning: real span 931.322575 MHz is +86.26 % off the requested 500 MHz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        typeInto(PANEL_SCAN_TIME, c.time);
        const std::vector<std::string> shown = texts();
        EXPECT_TRUE(shows(shown, c.span));
        EXPECT_TRUE(shows(shown, c.warning));
    }
}

TEST_F(PreviewPanel, FollowsTheShownSlotTheChosenLaserAndTheChosenMode) {
    loadDemoLaser();
    // The table is indexed by laser, then slot. Slot 1 gets the same frequencies for both lasers
    // but different modes, so the later change of laser can be told from the mode alone. The slots
    // are filled before the key press that shows them.
    LaserScans[0][1] = ScanSlot{2000.0, 2100.0, 50.0, MODE_DDS_SCAN, {}};
    LaserScans[1][1] = ScanSlot{2000.0, 2100.0, 50.0, MODE_CONST_FREQ, {}};
    auto *slot = qobject_cast<QSpinBox *>(panelControl(panelHandle, PANEL_CONFIG_NUM));
    ASSERT_NE(slot, nullptr);
    testsupport::pressKey(slot, Qt::Key_Up);
    // 100 MHz at divider 1 over 50 ms: 6.25 MHz at the DDS, delta 4.29, so
    // step word 4 in each of 6 250 000 periods: 4 x 6.25e6 x 1000 / 2^32 x 16.
    const std::string span = "Span 93.13 MHz (requested 100 MHz)";
    EXPECT_TRUE(shows(texts(), span));
    ASSERT_EQ(plot()->points().size(), 2);
    EXPECT_EQ(plot()->points()[1].x(), 50.0);

    pressMode(PANEL_CONST_FREQ);
    EXPECT_FALSE(shows(texts(), span));
    EXPECT_TRUE(shows(texts(), "Locks to 2000 MHz, error 0 Hz"));
    // A constant frequency has no duration, so its level line is drawn from 0 to 1.
    EXPECT_EQ(plot()->points(), (QList<QPointF>{{0.0, 2000.0}, {1.0, 2000.0}}));

    // Going back brings the same span, so the end frequency and scan time survived the change of
    // mode.
    pressMode(PANEL_DDS_SCAN);
    EXPECT_TRUE(shows(texts(), span));

    auto *ring = panelControl(panelHandle, PANEL_LASER);
    ASSERT_NE(ring, nullptr);
    // The laser changes while slot 1 stays selected, so the preview must now read
    // LaserScans[1][1].
    testsupport::pressKey(ring, Qt::Key_Down);
    // The 25 bytes are 13 for the fixed head, 3 and 7 for the two lock commands and 2 for the
    // start command.
    const std::vector<std::string> shown = texts();
    ASSERT_FALSE(shown.empty());
    // 2000 MHz keeps divider 1: no divider command, eight in all.
    EXPECT_EQ(shown.front(), "Repumper (laser 1) at 127.0.0.1:50102, DDS clock 1000 MHz: the RAM "
                             "load would send 8 commands (25 bytes)");
    EXPECT_FALSE(shows(shown, span)) << "laser 1 holds a constant frequency in slot 1";
}

// A lab PC in a comma-decimal locale: the panel is built afresh while Qt's
// locale is German, so its fields would take a decimal comma and a point as a
// group separator ("300.5" read as 3005 MHz) unless they keep their own form.
class CommaLocalePanel : public PreviewPanel {
  protected:
    // The locale has to be set before the base SetUp, because widgets take the default locale when
    // they are created.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Without a decimal comma in force, the tests on this fixture would pass without testing
        // anything.
        ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
        PreviewPanel::SetUp();
    }
    void TearDown() override {
        // The panel goes first, while its locale is still the default; the system locale is then
        // put back for the tests that follow.
        PreviewPanel::TearDown();
        QLocale::setDefault(QLocale::system());
    }
    // The text as displayed, which can hold more than the number, unlike value(), which reads the
    // number itself.
    QString fieldText(int control) const {
        const auto *field = qobject_cast<QAbstractSpinBox *>(panelControl(panelHandle, control));
        return field == nullptr ? QString() : field->text();
    }
};

TEST_F(CommaLocalePanel, ReadsAndShowsAPointAsTheDecimalMark) {
    loadDemoLaser();
    typeInto(PANEL_FREQ, "300.5");
    const std::vector<std::string> shown = texts();
    ASSERT_GE(shown.size(), 3u);
    // 300.5 MHz keeps divider 1: DDS 300.5 / 16 = 18.78125 MHz. Read as
    // 3005 MHz it would take divider 4 and DDS 46.953125 MHz.
    EXPECT_EQ(shown[1].rfind("Divider 1, DDS 18.78125 MHz, tuning word ", 0), 0u) << shown[1];
    // rfind with position 0 tests for a prefix. The digits are left open because the truncated
    // word locks about 2 Hz low, at roughly 300.499998 MHz.
    EXPECT_EQ(shown[2].rfind("Locks to 300.", 0), 0u) << shown[2];
    // Return commits the text, so that value() can read it.
    testsupport::pressKey(panelControl(panelHandle, PANEL_FREQ), Qt::Key_Return);
    EXPECT_EQ(value(PANEL_FREQ), 300.5);
    EXPECT_EQ(fieldText(PANEL_FREQ).toStdString().find(','), std::string::npos)
        << fieldText(PANEL_FREQ).toStdString();
}

TEST_F(CommaLocalePanel, ACommaIsTheDecimalMarkNeverAGroupSeparator) {
    loadDemoLaser();
    const struct {
        const char *typed;
        double read;
    } cases[] = {{"300,5", 300.5}, {"3000,25", 3000.25}, {"3,000", 3.0}};
    // "3,000" is the telling case: it must give 3, not 3000. The field accepts 3 although the
    // preview would refuse it as a lock frequency, since the preview only reports.
    for (const auto &c : cases) {
        typeInto(PANEL_FREQ, c.typed);
        testsupport::pressKey(panelControl(panelHandle, PANEL_FREQ), Qt::Key_Return);
        EXPECT_EQ(value(PANEL_FREQ), c.read) << c.typed;
    }
}

TEST_F(CommaLocalePanel, ShowsThousandsWithoutASeparator) {
    loadDemoLaser();
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_FREQ, 3000.25), 0);
    // Seven characters cover "3000.25"; a group separator would shift the digits and fail the
    // comparison, while anything after the number is ignored.
    EXPECT_EQ(fieldText(PANEL_FREQ).left(7), QStringLiteral("3000.25"));
}

// Mode 7 is neither refused nor marked. The 15 bytes are the head's 13 and the start command's 2,
// the same list that the event list tests expect for an unknown mode.
TEST_F(PreviewPanel, AStoredModeOutsideTheThreeSendsOnlyTheHead) {
    loadLaserWithClock(1000.0);
    LaserScans[0][2] = ScanSlot{3000.0, 3500.0, 100.0, 7, {}};
    auto *slot = qobject_cast<QSpinBox *>(panelControl(panelHandle, PANEL_CONFIG_NUM));
    ASSERT_NE(slot, nullptr);
    // The slot is put on 1 so that a single key press, as from an operator, brings up slot 2 with
    // the stored mode.
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_CONFIG_NUM, 1), 0);
    testsupport::pressKey(slot, Qt::Key_Up);
    const std::vector<std::string> expected = {
        "Laser A (laser 0) at 127.0.0.1:0, DDS clock 1000 MHz: the RAM load would send 6 commands "
        "(15 bytes)",
        "This mode adds no commands: only the fixed head would be sent",
    };
    EXPECT_EQ(texts(), expected);
    EXPECT_TRUE(plot()->points().isEmpty());
    EXPECT_EQ(plot()->note(), "No lock frequency in this mode");
}
