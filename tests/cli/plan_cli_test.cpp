// `orvendelctl plan` as a real process: the JSON object parsed, the text
// against the core's own plan of the same setting, exit statuses, and the
// laser picked by index or by name.
#include "app/core/plan.h"
#include "app/core/plan_text.h"
#include "tests/cli/ctl_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using cli_test::Outcome;
using cli_test::runCtl;
using nlohmann::json;

// "Kühler 780 µW" in Windows-1252, as the earlier Windows program wrote it.
const std::string kCp1252Name = "K\xFChler 780 \xB5W";
const char kUtf8Name[] = "Kühler 780 µW";

class PlanCli : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        lasers_[0] = testsupport::laserRecord("Cooler 780", "127.0.0.1", 50101);
        lasers_[1] = testsupport::laserRecord(kCp1252Name, "127.0.0.1", 50102);
        lasers_[2] = testsupport::laserRecord("Slow clock", "127.0.0.1", 50103, 200.0);
        lasers_[3] = testsupport::laserRecord("Twin", "127.0.0.1", 50104);
        cli_test::writeLaserFile(file(), lasers_);
    }

    QString file() const { return dir_.filePath(QStringLiteral("lab.laser")); }

    Outcome plan(const QString &laser, const QStringList &values, bool asJson = true) const {
        QStringList args{"plan", "--laser-file", file(), "--laser", laser};
        return runCtl(args + values + (asJson ? QStringList{"--json"} : QStringList{}));
    }

    static json parsed(const Outcome &o) {
        const json value = json::parse(o.out, nullptr, false);
        EXPECT_TRUE(value.is_object()) << o.out;
        return value;
    }

    QTemporaryDir dir_;
    LaserProperty lasers_[LASER_COUNT] = {};
};

// The scan of 3000 to 3500 MHz with a 1000 MHz clock: the step and interval
// words truncate, so the real span depends on the time.
TEST_F(PlanCli, ScanJsonGivesTheRealSpan) {
    const struct {
        const char *time;
        double realSpan;
    } rows[] = {{"100", 465.66}, {"200", 372.53}, {"1000", 931.32}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.time);
        const Outcome o = plan("0", {"--mode", "dds-scan", "--freq", "3000", "--end-freq", "3500",
                                     "--scan-time", row.time});
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err, "");
        const json p = parsed(o);
        EXPECT_EQ(p["laser"], 0);
        EXPECT_EQ(p["name"], "Cooler 780");
        EXPECT_EQ(p["mode"], "dds-scan");
        EXPECT_EQ(p["accepted"], true);
        EXPECT_EQ(p["divider"], 2);
        EXPECT_EQ(p["lock"]["tuningWord"], 402653184u); // 93.75 MHz of 1000
        EXPECT_NEAR(p["scan"]["actualSpanMHz"].get<double>(), row.realSpan, 0.005);
        EXPECT_NEAR(p["scan"]["requestedSpanMHz"].get<double>(), 500.0, 1e-9);
        EXPECT_FALSE(p["warnings"].empty()); // every one of these is more than 1 % off
    }
}

TEST_F(PlanCli, HexIsTheListThatLoadWouldSend) {
    const QStringList values{"--mode",     "dds-scan", "--freq",      "-3000",
                             "--end-freq", "-2000",    "--scan-time", "50"};
    const Outcome p = plan("0", values);
    const Outcome dry =
        runCtl(QStringList{"load", "--laser-file", file(), "--laser", "0", "--dry-run"} + values);
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const json planned = parsed(p);
    std::string lines;
    for (const json &command : planned["hex"])
        lines += command.get<std::string>() + "\n";
    EXPECT_EQ(lines, dry.out);
}

TEST_F(PlanCli, RefusalNamesTheFieldAndWhatWouldPass) {
    const Outcome o = plan("0", {"--mode", "const", "--freq", "150"});
    EXPECT_EQ(o.exitCode, 1);
    const json p = parsed(o);
    EXPECT_EQ(p["accepted"], false);
    // One form of every message in JSON: no line break at its end.
    EXPECT_EQ(p["messages"], json::array({"FREQ Set to low or high ERROR"}));
    EXPECT_EQ(p["fields"][0]["message"], "FREQ Set to low or high ERROR");
    // Nothing of a refused list is shown as a command.
    EXPECT_EQ(p["hex"], json::array());
    ASSERT_EQ(p["fields"].size(), 1u);
    EXPECT_EQ(p["fields"][0]["field"], "freq");
    EXPECT_EQ(p["fields"][0]["range"], "200 to 6400 MHz, either sign");

    // With a 200 MHz clock the DDS must stay below 100 MHz: gaps in the range.
    const Outcome slow = plan("2", {"--mode", "const", "--freq", "2000"});
    EXPECT_EQ(slow.exitCode, 1);
    EXPECT_EQ(parsed(slow)["fields"][0]["range"],
              "200 to below 1600, above 2400 to below 3200 and above 4000 to below 6400 MHz, "
              "either sign");

    const Outcome dac = plan("0", {"--mode", "dac-scan", "--freq", "3000"});
    EXPECT_EQ(dac.exitCode, 1);
    EXPECT_EQ(parsed(dac)["fields"][0]["field"], "mode");
}

TEST_F(PlanCli, TextIsTheCoresPlanOfTheSameSetting) {
    const Outcome o = plan(
        "Cooler 780",
        {"--mode", "dds-scan", "--freq", "300", "--end-freq", "3000", "--scan-time", "100"}, false);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    const PlanSetting setting{0, 1, 300.0, 3000.0, 100.0};
    EXPECT_EQ(o.out, planText(planSetting(lasers_[0], setting)));
}

TEST_F(PlanCli, LaserIsPickedByItsWindows1252NameInUtf8) {
    const Outcome o = plan(QString::fromUtf8(kUtf8Name), {"--mode", "const", "--freq", "3000"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const json p = parsed(o);
    EXPECT_EQ(p["laser"], 1);
    EXPECT_EQ(p["name"], kUtf8Name);
}

TEST_F(PlanCli, BadUsageExitsTwo) {
    const QStringList rows[] = {
        {"plan", "--laser-file", file(), "--laser", "0", "--mode", "const"},
        {"plan", "--laser-file", file(), "--laser", "0", "--mode", "ramp", "--freq", "3000"},
        {"plan", "--laser-file", file(), "--laser", "0", "--freq", "3000", "--mode", "const",
         "--bogus"},
        {"plan", "--laser-file", dir_.filePath("missing.laser"), "--laser", "0", "--mode", "const",
         "--freq", "3000"},
    };
    for (const QStringList &row : rows) {
        SCOPED_TRACE(row.join(' ').toStdString());
        const Outcome o = runCtl(row);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("orvendelctl plan: ", 0), 0u) << o.err;
    }
}

} // namespace
