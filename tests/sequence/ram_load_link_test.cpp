// The RAM load's list over a real loopback conversation with the simulator:
// what arrives is what the build made, byte for byte, and the controller
// model takes it as a started sequence.
#include "app/core/controller_actions.h"
#include "app/core/event_list.h"
#include "app/panel.h"
#include "list_text.h"
#include "tests/support/sim_process.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QStringList toQStringList(const std::vector<std::string> &lines) {
    QStringList out;
    for (const std::string &line : lines)
        out << QString::fromStdString(line);
    return out;
}

class RamLoadOverLink : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim_.start()) << sim_.diagnostics().toStdString();
        LaserProperties[2] = exampleLaser("Link", "127.0.0.1", sim_.port(0));
    }
    void TearDown() override { LaserProperties[2] = LaserProperty{}; }

    testsupport::SimProcess sim_{{"--dds-clock", "1000"}};
};

TEST_F(RamLoadOverLink, WorkedExampleArrivesByteForByte) {
    const EventListBuild build =
        buildEventList(LaserProperties[2], MODE_CONST_FREQ, 3000.0, 0.0, 0.0);
    ASSERT_EQ(LibErrors.count, 0);
    EXPECT_EQ(deliverCommandList(2, build.list), 0);

    ASSERT_TRUE(sim_.waitForConnectionClosed()) << sim_.diagnostics().toStdString();
    EXPECT_EQ(sim_.commandHex(), toQStringList(workedExampleLines()));
    EXPECT_TRUE(sim_.errors().isEmpty()) << sim_.diagnostics().toStdString();
    // Everything but the first and the last command came as an event.
    const QList<QJsonObject> commands = sim_.commands();
    ASSERT_EQ(commands.size(), 10);
    EXPECT_FALSE(commands.front()["event"].toBool());
    EXPECT_TRUE(commands[1]["event"].toBool());
    EXPECT_FALSE(commands.back()["event"].toBool());
    EXPECT_EQ(commands[6]["name"].toString(), QStringLiteral("setFreq"));
}

TEST_F(RamLoadOverLink, DownwardScanArrivesWithNegativeStep) {
    const EventListBuild build =
        buildEventList(LaserProperties[2], MODE_DDS_SCAN, -3000.0, -2000.0, 100.0);
    ASSERT_EQ(LibErrors.count, 0);
    EXPECT_EQ(deliverCommandList(2, build.list), 0);

    ASSERT_TRUE(sim_.waitForConnectionClosed()) << sim_.diagnostics().toStdString();
    const QList<QJsonObject> commands = sim_.commands();
    ASSERT_EQ(commands.size(), 13);
    EXPECT_EQ(commands[11]["hex"].toString(),
              QStringLiteral("C1 AA 01 F6 FF FF FF 01 00 64 00 00 00"));
    EXPECT_EQ(commands[11]["step"].toInt(), -10);
}

} // namespace
