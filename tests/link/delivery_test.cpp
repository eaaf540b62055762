// Whether a controller really took what an action sent: the RAM load, the DDS
// reset and the flash save against controllers that read everything, hang up
// early, reset, end only their sending side, or never close, with the exact
// lines the operator sees and the error sum the action goes by; and against
// firmware that ends every conversation with a reset and a controller that
// takes the connection late and hangs up, under each ending its operator may
// set for it.
#include "app/core/controller_actions.h"
#include "app/core/controller_settings.h"
#include "app/core/event_list.h"
#include "app/panel.h"
#include "app/tables.h"
#include "platform/posix/stdio_window.h"
#include "platform/posix/tcpsupport.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using testsupport::LoopbackPeer;
using testsupport::PeerConnection;

namespace {

using Lines = std::vector<std::string>;
using Mode = LoopbackPeer::Mode;

constexpr int kLaser = 1;
constexpr int kSlot = 2;
// Timing decides some of these outcomes: every case runs this often, so that
// a race shows.
constexpr int kRounds = 20;
// What a controller that hangs up early reads first (fewer if the action
// carries fewer bytes: it always leaves at least one unread).
constexpr std::size_t kEarlyHangUpBytes = 5;

const Lines kResetLines = {"Error Closing Socket\n", "Connection Closed\n"};
const Lines kWriteFailedLines = {"Error sending Data\n"};
const Lines kHandshakeResetLines = {"TCP Connection Error: -14\n", "Connection Closed\n",
                                    "Error sending Data\n", "Error Closing Socket\n",
                                    "No Connection Established\n"};

// An action's error sum and the lines it printed.
struct Outcome {
    int sum;
    Lines lines;
    bool operator==(const Outcome &) const = default;
};

QByteArray wireOf(const CommandList &list) {
    QByteArray out;
    for (int i = 1; i < list.count; ++i)
        out.append(reinterpret_cast<const char *>(list.buffers[static_cast<std::size_t>(i)].get()),
                   list.lengths[static_cast<std::size_t>(i)]);
    return out;
}

QByteArray wireOf(CmdBuffer buffer, int length) {
    return QByteArray(reinterpret_cast<const char *>(buffer.get()), length);
}

struct Action {
    std::string name;
    std::function<int()> run; // returns the error sum
    QByteArray wire;          // what the conversation carries
    Lines ownLines;           // the action's line after the link's, on failure
};

// The three actions, each as the core runs it for the panel and the
// command-line tool.
std::vector<Action> actions() {
    auto build = std::make_shared<EventListBuild>(
        buildEventList(LaserProperties[kLaser], MODE_CONST_FREQ, 3000.0, 0.0, 0.0));
    int resetLength = 0;
    CmdBuffer reset = cmd_ddsReset(&resetLength);
    int saveLength = 0;
    CmdBuffer save = cmd_setAutoConfig(kSlot, &saveLength);
    return {
        {"RAM load",
         [build] { return deliverCommandList(kLaser, build->list); },
         wireOf(build->list),
         {}},
        {"reset",
         [] { return resetDDS(kLaser); },
         wireOf(std::move(reset), resetLength),
         {"Error Resetting DDS.\n"}},
        {"flash save",
         [] { return saveConfigToFlash(kLaser, kSlot); },
         wireOf(std::move(save), saveLength),
         {"Error saving config to flash.\n"}},
    };
}

Lines operator+(Lines a, const Lines &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::size_t earlyHangUpBytes(const Action &action) {
    return std::min<std::size_t>(kEarlyHangUpBytes,
                                 static_cast<std::size_t>(action.wire.size()) - 1);
}

class Delivery : public ::testing::Test {
  public:
    void SetUp() override {
        saved_ = LaserProperties[kLaser];
        LaserProperty &laser = LaserProperties[kLaser];
        laser = LaserProperty{};
        setLaserText(laser.name, "Delivery");
        setLaserText(laser.host, "127.0.0.1");
        laser.ddsClock = 1000.0; // MHz
        setStdioSink([this](std::string_view text) { lines_.emplace_back(text); });
    }
    void TearDown() override {
        resetStdioSink();
        LaserProperties[kLaser] = saved_;
    }

    // Runs the action once against a new peer; the peer is handed back for
    // checks of what it saw.
    int runAgainst(LoopbackPeer &peer, const Action &action) {
        LaserProperties[kLaser].port = peer.port();
        lines_.clear();
        return action.run();
    }

    // The ending the operator set for the peer's host:port, in the settings
    // file every program reads.
    void setEnding(const LoopbackPeer &peer, TcpEnding ending) {
        ASSERT_EQ(saveDeliveryEnding("127.0.0.1", peer.port(), ending), "");
    }

    Lines lines_;

  private:
    LaserProperty saved_{};
    testsupport::TempFolder config_;
    testsupport::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.path()};
};

// Waits until the peer has seen the conversation end (it may keep it open).
PeerConnection seenBy(const LoopbackPeer &peer) {
    const bool ended = peer.waitUntil([](const std::vector<PeerConnection> &all) {
        return all.size() == 1 && (all[0].endOfStream || !all[0].open);
    });
    EXPECT_TRUE(ended);
    const std::vector<PeerConnection> all = peer.connections();
    return all.empty() ? PeerConnection{} : all.front();
}

} // namespace

TEST_F(Delivery, ControllersThatTakeEveryByteConfirmTheAction) {
    struct Case {
        const char *peer;
        Mode mode;
    };
    const Case cases[] = {
        {"reads all and closes", Mode::Record},
        {"ends its sending side at once, then reads all", Mode::HalfClose},
        {"reads all and never closes", Mode::KeepOpen},
    };
    for (const Case &c : cases)
        for (const Action &action : actions())
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(std::string(c.peer) + ", " + action.name + ", round " +
                             std::to_string(round));
                LoopbackPeer peer({c.mode, 0, {}, 0, 0});
                EXPECT_EQ(runAgainst(peer, action), 0);
                EXPECT_EQ(lines_, Lines{});
                const PeerConnection seen = seenBy(peer);
                EXPECT_EQ(seen.received, action.wire);
                EXPECT_TRUE(seen.endOfStream); // the tool ended the conversation
                EXPECT_FALSE(seen.closedByPeer);
                if (HasFailure())
                    return;
            }
}

// The controller acts once the whole conversation waits in its buffer, so
// every write has succeeded and only the close can tell.
TEST_F(Delivery, ControllersThatDropBytesFailTheCloseWithConnectionClosed) {
    struct Case {
        const char *peer;
        Mode mode;
        bool readsSome;
    };
    const Case cases[] = {
        {"reads a few bytes and closes", Mode::CloseAfter, true},
        {"resets without reading", Mode::Reset, false},
    };
    for (const Case &c : cases)
        for (const Action &action : actions())
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(std::string(c.peer) + ", " + action.name + ", round " +
                             std::to_string(round));
                const std::size_t reads = c.readsSome ? earlyHangUpBytes(action) : 0;
                LoopbackPeer peer(
                    {c.mode, reads, {}, 0, static_cast<std::size_t>(action.wire.size())});
                EXPECT_EQ(runAgainst(peer, action), kTCP_ConnectionClosed);
                EXPECT_EQ(lines_, kResetLines + action.ownLines);
                const PeerConnection seen = seenBy(peer);
                EXPECT_EQ(seen.received, action.wire.left(static_cast<qsizetype>(reads)));
                EXPECT_TRUE(seen.closedByPeer);
                if (HasFailure())
                    return;
            }
}

// The controller hangs up while the tool is still connecting, writing or
// closing: which report the operator sees depends on timing, but the action
// always fails, and never counts as delivered.
TEST_F(Delivery, ControllersThatHangUpEarlyNeverCountAsDelivered) {
    struct Case {
        const char *peer;
        Mode mode;
        bool readsSome;
    };
    const Case cases[] = {
        {"resets on accepting", Mode::Reset, false},
        {"closes on accepting", Mode::CloseAfter, false},
        {"reads a few bytes as they come and closes", Mode::CloseAfter, true},
    };
    for (const Case &c : cases)
        for (const Action &action : actions())
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(std::string(c.peer) + ", " + action.name + ", round " +
                             std::to_string(round));
                const std::size_t reads = c.readsSome ? earlyHangUpBytes(action) : 0;
                LoopbackPeer peer({c.mode, reads, {}, 0, 0});
                const Outcome outcome{runAgainst(peer, action), lines_};
                const Outcome possible[] = {
                    {kTCP_ConnectionClosed, kWriteFailedLines + action.ownLines},
                    {kTCP_ConnectionClosed, kResetLines + action.ownLines},
                    // The reset came before the handshake was seen through.
                    {2 * kTCP_NoConnectionEstablished, kHandshakeResetLines + action.ownLines},
                };
                EXPECT_NE(std::find(std::begin(possible), std::end(possible), outcome),
                          std::end(possible))
                    << outcome.sum << " " << ::testing::PrintToString(outcome.lines);
                const PeerConnection seen = seenBy(peer);
                EXPECT_EQ(seen.received, action.wire.left(static_cast<qsizetype>(reads)));
                if (HasFailure())
                    return;
            }
}

// How long the late controller lets a connection wait before it reads:
// beyond the 100 ms in which the default ending still looks for a reset.
constexpr int kLateMs = 150;

struct EndingCase {
    const char *peer;
    TcpEnding ending;
    // Every possible outcome; the first is the one expected on an idle machine.
    std::vector<std::function<Outcome(const Action &)>> outcomes;
    bool readsAll; // the controller read every byte (else one byte, or none)
};

const auto kDelivered = [](const Action &) { return Outcome{0, {}}; };
const auto kResetAtClose = [](const Action &a) {
    return Outcome{kTCP_ConnectionClosed, kResetLines + a.ownLines};
};

LoopbackPeer::Options peerFor(const EndingCase &c, const Action &action) {
    LoopbackPeer::Options options;
    if (c.readsAll) {
        options.mode = Mode::ResetAfterRead;
        return options;
    }
    options.mode = Mode::CloseAfter;
    options.closeAfterBytes = std::min<std::size_t>(1, action.wire.size() - 1);
    options.holdUntilQueued = static_cast<std::size_t>(action.wire.size());
    options.lateMs = kLateMs;
    return options;
}

// Runs every action kRounds times against the case's peer under its ending.
void runEndingCases(Delivery &test, const std::vector<EndingCase> &cases) {
    for (const EndingCase &c : cases)
        for (const Action &action : actions())
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(std::string(c.peer) + ", ending \"" + endingName(c.ending) + "\", " +
                             action.name + ", round " + std::to_string(round));
                const LoopbackPeer::Options options = peerFor(c, action);
                LoopbackPeer peer(options);
                test.setEnding(peer, c.ending);
                const Outcome outcome{test.runAgainst(peer, action), test.lines_};
                bool possible = false;
                for (const auto &expected : c.outcomes)
                    possible |= outcome == expected(action);
                EXPECT_TRUE(possible)
                    << outcome.sum << " " << ::testing::PrintToString(outcome.lines);
                EXPECT_TRUE(peer.waitForClosed(0));
                const std::size_t reads = c.readsAll ? static_cast<std::size_t>(action.wire.size())
                                                     : options.closeAfterBytes;
                const PeerConnection seen = seenBy(peer);
                EXPECT_EQ(seen.received, action.wire.left(static_cast<qsizetype>(reads)));
                EXPECT_TRUE(seen.closedByPeer);
                if (::testing::Test::HasFailure())
                    return;
            }
}

// Firmware that resets every conversation once it has read it: a failure
// unless its operator set the "reset" ending.
TEST_F(Delivery, FirmwareThatEndsWithAResetDeliversUnderTheResetEnding) {
    runEndingCases(*this,
                   {
                       {"reads all, then resets", TcpEnding::Acknowledged, {kResetAtClose}, true},
                       {"reads all, then resets", TcpEnding::Close, {kResetAtClose}, true},
                       {"reads all, then resets", TcpEnding::Reset, {kDelivered}, true},
                   });
}

// A controller that takes the connection late and hangs up after one byte,
// the rest unread. Its TCP stack acknowledged every byte at once, so the
// default ending counts it as delivered once its grace has passed, and so
// does "reset"; only "close", which waits for the controller's own close,
// sees the hang-up for what it is.
TEST_F(Delivery, ALateHangUpFailsOnlyUnderTheCloseEnding) {
    const char *peer = "takes the connection late, reads a byte, hangs up";
    runEndingCases(*this, {
                              {peer, TcpEnding::Acknowledged, {kDelivered, kResetAtClose}, false},
                              {peer, TcpEnding::Close, {kResetAtClose}, false},
                              {peer, TcpEnding::Reset, {kDelivered}, false},
                          });
}

// A controller that keeps the conversation open after reading it all fails
// the "close" ending once the close limit passes: it never said it was done.
TEST_F(Delivery, TheCloseEndingWaitsForTheControllersClose) {
    for (const Action &action : actions()) {
        SCOPED_TRACE(action.name);
        LoopbackPeer peer({Mode::KeepOpen, 0, {}, 0, 0, 0});
        setEnding(peer, TcpEnding::Close);
        EXPECT_EQ(runAgainst(peer, action), kTCP_TimeOutErr);
        EXPECT_EQ(lines_, Lines({"Error Closing Socket\n", "Time Out Err\n"}) + action.ownLines);
        EXPECT_EQ(seenBy(peer).received, action.wire);
        if (HasFailure())
            return;
    }
}

// The failure's cause says what the controller did, and the default ending's
// note names the setting once per controller.
TEST_F(Delivery, OutcomesNameWhatTheControllerDid) {
    auto build = std::make_shared<EventListBuild>(
        buildEventList(LaserProperties[kLaser], MODE_CONST_FREQ, 3000.0, 0.0, 0.0));
    const auto deliver = [&](LoopbackPeer &peer) {
        LaserProperties[kLaser].port = peer.port();
        DeliveryOutcome outcome;
        deliverCommandList(kLaser, build->list, &outcome);
        return outcome;
    };
    LoopbackPeer keepsOpen({Mode::KeepOpen, 0, {}, 0, 0, 0});
    setEnding(keepsOpen, TcpEnding::Close);
    EXPECT_EQ(deliver(keepsOpen).cause,
              "every byte acknowledged, but not closed by the controller within 1000 ms");

    LoopbackPeer resets({Mode::ResetAfterRead, 0, {}, 0, 0, 0});
    const std::string key = "127.0.0.1:" + std::to_string(resets.port());
    const DeliveryOutcome first = deliver(resets);
    EXPECT_EQ(first.cause, "reset by the controller after 30 of 30 bytes");
    EXPECT_NE(
        first.note.find("set \"ending\": \"reset\" for " + key + " in " + controllerSettingsPath()),
        std::string::npos)
        << first.note;
    EXPECT_EQ(deliver(resets).note, ""); // said once
    setEnding(resets, TcpEnding::Reset);
    const DeliveryOutcome set = deliver(resets);
    EXPECT_FALSE(set.failed()) << set.cause;
    EXPECT_EQ(set.note, "");

    LoopbackPeer neverCloses({Mode::KeepOpen, 0, {}, 0, 0, 0});
    const DeliveryOutcome grace = deliver(neverCloses);
    EXPECT_FALSE(grace.failed());
    EXPECT_NE(grace.note.find("set \"ending\": \"close\""), std::string::npos) << grace.note;
}
