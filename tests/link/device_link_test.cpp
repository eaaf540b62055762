// The device link: connect, write a command list, close, and the texts that
// the operator sees, against real loopback peers.
#include "app/core/command_list.h"
#include "app/core/device_link.h"
#include "app/tables.h"
#include "platform/posix/stdio_window.h"
#include "platform/posix/tcpsupport.h"
#include "platform/tcp_events.h"
#include "tests/support/loopback_peer.h"

#include <QElapsedTimer>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::LoopbackPeer;

namespace {

using Lines = std::vector<std::string>;

// One command of a test list: its bytes and the length stored beside them.
struct Command {
    // The bytes and the length are kept apart so that a test can make them disagree: {{0xEE,
    // 0xEE}, 0} has two bytes but claims none, {{}, 3} claims three and has none.
    std::vector<unsigned char> bytes;
    int length;
};

// Builds the consistent case, where the length is the number of bytes given. A command whose two
// halves must disagree is written as a plain aggregate instead.
Command cmd(std::initializer_list<unsigned char> bytes) {
    return {bytes, static_cast<int>(bytes.size())};
}

// Copies the real bytes into a fresh buffer but passes the stored length on unchanged. A command
// without bytes gets a null buffer, so {{}, 3} reaches the sender as a null pointer with length 3.
CommandList makeList(const std::vector<Command> &commands) {
    CommandList list(RAM_LOAD_LIST_ENTRIES);
    for (const Command &command : commands) {
        CmdBuffer buffer;
        if (!command.bytes.empty()) {
            buffer = std::make_unique<unsigned char[]>(command.bytes.size());
            std::memcpy(buffer.get(), command.bytes.data(), command.bytes.size());
        }
        // The list takes ownership of the buffer here, so the pointers read from list.buffers are
        // good only while the list lives.
        list.append(std::move(buffer), command.length);
    }
    return list;
}

// Joins the commands into the stream the peer should see, counting by the stored length and not by
// bytes.size(). A zero or negative length adds nothing. A length beyond the bytes would index past
// their end, so {{}, 3} must not be passed in.
QByteArray wire(const std::vector<Command> &commands) {
    QByteArray out;
    for (const Command &command : commands)
        for (int i = 0; i < command.length; ++i)
            out.append(static_cast<char>(command.bytes[static_cast<std::size_t>(i)]));
    return out;
}

class DeviceLinkTest : public ::testing::Test {
  protected:
    // LaserProperties is a global table that the tests overwrite, so its contents are saved before
    // each test and put back after it. The sink turns each printed text into one entry of lines_,
    // which lets the tests compare both wording and order.
    void SetUp() override {
        std::memcpy(saved_, LaserProperties, sizeof saved_);
        setStdioSink([this](std::string_view text) { lines_.emplace_back(text); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        resetStdioSink();
        std::memcpy(LaserProperties, saved_, sizeof saved_);
    }

    // The host field carries junk after its zero, which must not be read.
    static void setLaser(int laser, const char *host, int port) {
        LaserProperty &record = LaserProperties[laser];
        std::memset(record.host, 'x', sizeof record.host);
        // Copies the terminating zero as well. The field must have room for strlen(host) + 1
        // bytes, because nothing here bounds the copy.
        std::memcpy(record.host, host, std::strlen(host) + 1);
        // Stored as a plain int without a range check, so that a test can put -1 or a port above
        // 65535 in the record.
        record.port = port;
    }

    // What every caller does: connect, send, close, and add up the results.
    static int runAction(int laser, const CommandList &list) {
        // The handle is not tested after the connect. When that fails it is 0, and the send and
        // the close still run and report their own failures.
        const unsigned int handle = tcpConnect(laser);
        int error = tcpSendCmdList(handle, list.buffers.data(), list.lengths.data(), list.count);
        // The error codes are negative, so two failures add up and cannot cancel each other; 0
        // means that both steps succeeded.
        error += tcpDisconnect(handle);
        return error;
    }

    Lines lines_;

  private:
    LaserProperty saved_[LASER_COUNT];
};

} // namespace

// Codes outside the known range, positive ones and both ends of int must fall back to "Unknown
// Error" instead of indexing past a table. The newline belongs to each text.
TEST(TcpErrorLookup, GivesTheTextOfEveryCode) {
    const std::pair<int, const char *> table[] = {
        {0, "No Error\n"},
        {-1, "Unable To Register Service\n"},
        {-2, "Unable To Establish Connection\n"},
        {-3, "Existing Server\n"},
        {-4, "Failed To Connect\n"},
        {-5, "Server Not Registered\n"},
        {-6, "Too Many Connections\n"},
        {-7, "Read Failed\n"},
        {-8, "Write Failed\n"},
        {-9, "Invalid Parameter\n"},
        {-10, "Out Of Memory\n"},
        {-11, "Time Out Err\n"},
        {-12, "No Connection Established\n"},
        {-13, "General IO Err\n"},
        {-14, "Connection Closed\n"},
        {-15, "Unable To Load WinsockDLL\n"},
        {-16, "Incorrect WinsockDLL Version\n"},
        {-17, "Network Subsystem Not Ready\n"},
        {-18, "Connections Still Open\n"},
        {-19, "Disconnect Pending\n"},
        {-20, "Info Not Available\n"},
        {-21, "Host Address Not Found\n"},
        {-22, "Unknown Error\n"},
        {1, "Unknown Error\n"},
        {INT_MIN, "Unknown Error\n"},
        {INT_MAX, "Unknown Error\n"},
    };
    for (const auto &[code, text] : table)
        EXPECT_STREQ(tcp_errorlookup(code), text) << code;
}

// Five lines come from three calls: the connect prints the code and its text, the send prints one
// line, and the close prints its own line followed by the text for handle 0.
TEST_F(DeviceLinkTest, RefusedControllerPrintsTheFailureLinesInOrder) {
    const testsupport::RefusingLoopbackPort refusing;
    setLaser(1, "127.0.0.1", refusing.port());
    const CommandList list = makeList({cmd({0xA1})});
    EXPECT_LT(runAction(1, list), 0);
    EXPECT_EQ(lines_, (Lines{"TCP Connection Error: -2\n", "Unable To Establish Connection\n",
                             "Error sending Data\n", "Error Closing Socket\n",
                             "No Connection Established\n"}));
}

TEST_F(DeviceLinkTest, SilentControllerIsGivenUpAfterOneSecond) {
    testsupport::UnansweredListener silent;
    ASSERT_TRUE(silent.ready());
    setLaser(2, "127.0.0.1", silent.port());

    QElapsedTimer clock;
    clock.start();
    const unsigned int handle = tcpConnect(2);
    const qint64 elapsed = clock.elapsed();
    // The lower bound sits a little under one second to allow for timer slack, and the upper one
    // leaves room for a busy machine while still catching a fall back to the much longer system
    // timeout.
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 3000);
    EXPECT_EQ(handle, 0u);

    const CommandList list = makeList({cmd({0xA1})});
    int error = tcpSendCmdList(handle, list.buffers.data(), list.lengths.data(), list.count);
    error += tcpDisconnect(handle);
    EXPECT_LT(error, 0);
    EXPECT_EQ(lines_,
              (Lines{"TCP Connection Error: -11\n", "Time Out Err\n", "Error sending Data\n",
                     "Error Closing Socket\n", "No Connection Established\n"}));
}

TEST_F(DeviceLinkTest, UnknownHostPrintsHostAddressNotFound) {
    // The .invalid top-level domain is reserved and never resolves, so the lookup fails whatever
    // network the test runs on.
    setLaser(0, "orvendel-rig.invalid", 5000);
    EXPECT_EQ(tcpConnect(0), 0u);
    EXPECT_EQ(lines_, (Lines{"TCP Connection Error: -21\n", "Host Address Not Found\n"}));
}

// Commands travel without any framing between them, so the peer must see plain concatenation. In
// the third case C0, an empty command and C1 A1 arrive as C0 C1 A1; an EE in the stream would mean
// that the zero length was ignored.
TEST_F(DeviceLinkTest, ListsGoOutBackToBackAndTheToolCloses) {
    struct Case {
        const char *what;
        std::vector<Command> commands;
    };
    const std::vector<Case> cases = {
        {"count 1: no commands", {}},
        {"one two-byte command", {cmd({0xC4, 0x01})}},
        {"zero-length command: the next follows directly",
         {cmd({0xC0}), {{0xEE, 0xEE}, 0}, cmd({0xC1, 0xA1})}},
        {"RAM load of 3000 MHz",
         {cmd({0xC0}), cmd({0xC1, 0xA1}), cmd({0xC1, 0xA0, 0x01}), cmd({0xC1, 0xA9, 0x00, 0x00}),
          cmd({0xC1, 0xA6, 0x03}), cmd({0xC1, 0xAF, 0x01}),
          cmd({0xC1, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x18}), cmd({0xC1, 0xA8, 0x02}),
          cmd({0xC1, 0xA2}), cmd({0xC4, 0x01})}},
    };
    for (const Case &c : cases) {
        LoopbackPeer peer;
        setLaser(3, "127.0.0.1", peer.port());
        // The sink keeps adding to lines_ for the whole test, so each case starts by emptying it.
        lines_.clear();
        EXPECT_EQ(runAction(3, makeList(c.commands)), 0) << c.what;
        EXPECT_TRUE(lines_.empty()) << c.what;
        // The peer's record is complete only once its connection has closed; reading it earlier
        // would race with bytes still on their way.
        ASSERT_TRUE(peer.waitForClosed(0)) << c.what;
        const testsupport::PeerConnection seen = peer.connections().at(0);
        EXPECT_EQ(seen.received, wire(c.commands)) << c.what;
        // Together these two tell who ended the conversation: the peer saw our end of stream and
        // did not hang up by itself.
        EXPECT_TRUE(seen.endOfStream) << c.what;
        EXPECT_FALSE(seen.closedByPeer) << c.what;
    }
}

// A command that cannot be written makes the result negative but does not stop the list. C0 and C1
// A1 on either side of it still arrive, and one line is printed.
TEST_F(DeviceLinkTest, FailedWriteMidListStillWritesTheRest) {
    struct Case {
        const char *what;
        Command broken;
    };
    const Case cases[] = {
        {"no buffer behind a length", {{}, 3}},
        {"negative length", {{0xEE}, -1}},
    };
    for (const Case &c : cases) {
        LoopbackPeer peer;
        setLaser(0, "127.0.0.1", peer.port());
        lines_.clear();
        const std::vector<Command> commands = {cmd({0xC0}), c.broken, cmd({0xC1, 0xA1})};
        const CommandList list = makeList(commands);

        const unsigned int handle = tcpConnect(0);
        EXPECT_LT(tcpSendCmdList(handle, list.buffers.data(), list.lengths.data(), list.count), 0)
            << c.what;
        // The refused command has not damaged the conversation, so the close succeeds and adds no
        // further line.
        EXPECT_EQ(tcpDisconnect(handle), 0) << c.what;
        EXPECT_EQ(lines_, Lines{"Error sending Data\n"}) << c.what;
        ASSERT_TRUE(peer.waitForClosed(0)) << c.what;
        EXPECT_EQ(peer.connections().at(0).received, wire({cmd({0xC0}), cmd({0xC1, 0xA1})}))
            << c.what;
    }
}

TEST_F(DeviceLinkTest, ControllerHangingUpMidListFailsTheList) {
    // The peer takes the first two commands and hangs up inside the third,
    // which is too large to vanish into socket buffers.
    LoopbackPeer peer({LoopbackPeer::Mode::CloseAfter, 3, {}, 4096});
    setLaser(1, "127.0.0.1", peer.port());
    std::vector<Command> commands = {cmd({0xC0}), cmd({0xC1, 0xA1}), {}, cmd({0xC4, 0x01})};
    commands[2].bytes.assign(32 * 1024 * 1024, 0xC1);
    commands[2].length = static_cast<int>(commands[2].bytes.size());
    const CommandList list = makeList(commands);

    const unsigned int handle = tcpConnect(1);
    EXPECT_LT(tcpSendCmdList(handle, list.buffers.data(), list.lengths.data(), list.count), 0);
    // One line is expected for the whole list, although a fourth command follows the one that
    // fails.
    EXPECT_EQ(lines_, Lines{"Error sending Data\n"});
    ASSERT_TRUE(peer.waitForClosed(0));
    EXPECT_EQ(peer.connections().at(0).received, wire({commands[0], commands[1]}));
    EXPECT_TRUE(peer.connections().at(0).closedByPeer);
    // Only gives the handle back. Its result and anything it prints are left unchecked, which is
    // why lines_ is compared before this call.
    tcpDisconnect(handle);
}

TEST_F(DeviceLinkTest, CommCallbackIgnoresDataReadyAndClosesOnDisconnect) {
    LoopbackPeer peer;
    setLaser(2, "127.0.0.1", peer.port());
    const unsigned int handle = tcpConnect(2);
    ASSERT_NE(handle, 0u);

    EXPECT_EQ(TCP_Comm_Callback(handle, TCP_DATAREADY, 0, nullptr), 0);
    const CommandList list = makeList({cmd({0xC6})});
    // Sending after the data event proves that the callback left the conversation open.
    EXPECT_EQ(tcpSendCmdList(handle, list.buffers.data(), list.lengths.data(), list.count), 0);
    EXPECT_TRUE(lines_.empty());

    EXPECT_EQ(TCP_Comm_Callback(handle, TCP_DISCONNECT, 0, nullptr), 0);
    EXPECT_TRUE(lines_.empty());
    ASSERT_TRUE(peer.waitForClosed(0));
    EXPECT_TRUE(peer.connections().at(0).endOfStream);
    EXPECT_EQ(peer.connections().at(0).received, QByteArray("\xC6", 1));

    // Closed already: the caller's own close now fails.
    EXPECT_EQ(tcpDisconnect(handle), kTCP_NoConnectionEstablished);
}

// The test never calls the callback itself. The event loop has to notice the hang-up and deliver
// it, after which the handle no longer exists.
TEST_F(DeviceLinkTest, ControllerHangUpIsClosedByTheCommCallback) {
    const TcpEventPump events;
    LoopbackPeer peer({LoopbackPeer::Mode::CloseAfter, 0, {}, 0});
    setLaser(3, "127.0.0.1", peer.port());
    const unsigned int handle = tcpConnect(3);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(peer.waitForClosed(0));

    // A write of zero bytes names the handle without touching the socket.
    EXPECT_TRUE(testsupport::processEventsUntil([handle] {
        // On a live handle this write returns 0, so the wait ends only when the handle has been
        // closed.
        return ClientTCPWrite(handle, nullptr, 0, 0) == kTCP_NoConnectionEstablished;
    }));
    EXPECT_TRUE(lines_.empty());
}

TEST_F(DeviceLinkTest, LaserIndexOutsideTheTableIsRefused) {
    // Valid indexes run from 0 to LASER_COUNT - 1; these are the nearest values on either side.
    for (const int laser : {-1, LASER_COUNT}) {
        lines_.clear();
        EXPECT_EQ(tcpConnect(laser), 0u);
        EXPECT_EQ(lines_, (Lines{"TCP Connection Error: -9\n", "Invalid Parameter\n"})) << laser;
    }
}

TEST_F(DeviceLinkTest, PortOutsideTheTcpRangeIsRefusedNotTruncated) {
    LoopbackPeer peer;
    // Cut to 16 bits, the first port would become the peer's own: 5000 + 65536 = 70536, whose low
    // 16 bits are 5000 again.
    for (const int port : {peer.port() + 65536, -1, 0}) {
        lines_.clear();
        setLaser(0, "127.0.0.1", port);
        EXPECT_EQ(tcpConnect(0), 0u);
        EXPECT_EQ(lines_, (Lines{"TCP Connection Error: -9\n", "Invalid Parameter\n"})) << port;
    }
    // Connects are synchronous: a truncated port would have reached the peer
    // before this one.
    setLaser(0, "127.0.0.1", peer.port());
    // A failed connect would pass 0 on to the close, which then fails, so a result of 0 covers
    // both calls.
    EXPECT_EQ(tcpDisconnect(tcpConnect(0)), 0);
    ASSERT_TRUE(peer.waitForClosed(0));
    EXPECT_EQ(peer.connections().size(), 1u);
}
