// The TCP client of the run-time layer against real loopback peers.
#include "platform/posix/tcpsupport.h"
#include "platform/tcp_events.h"
#include "tests/support/loopback_peer.h"

#include <QElapsedTimer>
#include <climits>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using testsupport::LoopbackPeer;
using testsupport::processEventsUntil;

namespace {

// A numeric address, so tests that are not about name lookup do not depend on a resolver.
constexpr char kLoopback[] = "127.0.0.1";
constexpr unsigned int kConnectLimitMs = 1000;
// Larger than any socket buffers on loopback, so a write of it cannot finish
// unless the peer reads it.
constexpr unsigned int kOversizedCommand = 32 * 1024 * 1024;

// Collects what the client reports through its callback. Its address is handed over as the
// callback data, so a log must outlive the event processing of its conversation.
struct EventLog {
    std::vector<std::pair<unsigned int, int>> events; // (handle, event)
    // Looks at the event only and ignores the handle, which is enough as long as a log serves a
    // single conversation.
    bool has(int event) const {
        for (const auto &entry : events)
            if (entry.second == event)
                return true;
        return false;
    }
};

// Has the shape of the client's callback. The void pointer must be the EventLog given at connect
// time, since the cast cannot check it.
int recordEvent(unsigned int handle, int event, int, void *log) {
    static_cast<EventLog *>(log)->events.emplace_back(handle, event);
    return 0;
}

// Without a log both the callback and its data are null, so the conversation runs with no one
// listening for events.
unsigned int connectTo(unsigned short port, EventLog *log = nullptr) {
    unsigned int handle = 0;
    const int result = ConnectToTCPServer(&handle, port, kLoopback, log ? recordEvent : nullptr,
                                          log, kConnectLimitMs);
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns one. After a failed connect the test therefore goes on with handle
    // 0.
    EXPECT_EQ(result, 0);
    EXPECT_NE(handle, 0u);
    return handle;
}

QByteArray bytes(std::initializer_list<unsigned char> values) {
    QByteArray out;
    for (unsigned char value : values)
        out.append(static_cast<char>(value));
    return out;
}

// Lets the event loop run for a while, for checks that something does NOT happen.
void runEventLoopFor(int ms) {
    // The condition is never true, so this always uses up the full time; the result carries no
    // information and is dropped.
    processEventsUntil([] { return false; }, ms);
}

} // namespace

TEST(TcpClient, RefusedConnectionGivesUnableToEstablishAndLeavesTheHandle) {
    // An arbitrary value other than 0, so that a failed connect which cleared or replaced the
    // handle would show up.
    unsigned int handle = 77;
    const testsupport::RefusingLoopbackPort refusing;
    EXPECT_EQ(
        ConnectToTCPServer(&handle, refusing.port(), kLoopback, nullptr, nullptr, kConnectLimitMs),
        kTCP_UnableToEstablishConnection);
    EXPECT_EQ(handle, 77u);
}

// Each bad argument must be turned down before a socket reaches the peer. The peer's connection
// count at the end checks this, since a return code alone could not.
TEST(TcpClient, BadArgumentsAreRefusedWithoutConnecting) {
    LoopbackPeer peer;
    const unsigned int port = peer.port();
    struct Case {
        const char *what;
        const char *host;
        unsigned int port;
    };
    // The wrapping case adds 65536, which leaves the low 16 bits as they were and would hit the
    // peer if the port were merely narrowed. The last case is -1 read as unsigned, 4294967295.
    const Case cases[] = {
        {"empty host", "", port},
        {"null host", nullptr, port},
        {"port 0", kLoopback, 0},
        {"port wrapping onto the peer's", kLoopback, port + 65536},
        {"negative port from a record", kLoopback, static_cast<unsigned int>(-1)},
    };
    for (const Case &c : cases) {
        unsigned int handle = 0;
        EXPECT_EQ(ConnectToTCPServer(&handle, c.port, c.host, nullptr, nullptr, kConnectLimitMs),
                  kTCP_InvalidParameter)
            << c.what;
        EXPECT_EQ(handle, 0u) << c.what;
    }
    // Without a place to store the handle the caller could never close the conversation, so this
    // is refused too.
    EXPECT_EQ(ConnectToTCPServer(nullptr, port, kLoopback, nullptr, nullptr, kConnectLimitMs),
              kTCP_InvalidParameter);

    // Connects are synchronous: had any of the above reached the peer, it
    // would have been accepted before this one.
    const unsigned int handle = connectTo(peer.port());
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
    ASSERT_TRUE(peer.waitForClosed(0));
    // Only the good connect may have arrived.
    EXPECT_EQ(peer.connections().size(), 1u);
}

// Uses 300 ms and not the usual limit, which shows that the caller's argument decides how long the
// wait lasts.
TEST(TcpClient, UnansweredHandshakeTimesOutAtTheLimit) {
    testsupport::UnansweredListener silent;
    ASSERT_TRUE(silent.ready());
    unsigned int handle = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ConnectToTCPServer(&handle, silent.port(), kLoopback, nullptr, nullptr, 300),
              kTCP_TimeOutErr);
    // Allows 50 ms of slack below the limit for timer granularity.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(handle, 0u);
}

TEST(TcpClient, UnknownHostNameGivesHostAddressNotFound) {
    unsigned int handle = 0;
    EXPECT_EQ(ConnectToTCPServer(&handle, 5000, "no-such-controller.invalid", nullptr, nullptr,
                                 kConnectLimitMs),
              kTCP_HostAddressNotFound);
}

TEST(TcpClient, HostNameIsLookedUpAndItsAddressesTried) {
    LoopbackPeer peer;
    unsigned int handle = 0;
    ASSERT_EQ(
        ConnectToTCPServer(&handle, peer.port(), "localhost", nullptr, nullptr, kConnectLimitMs),
        0);
    const unsigned char command[] = {0xC3, 0x02};
    // A successful write returns the number of bytes taken, not 0.
    EXPECT_EQ(ClientTCPWrite(handle, command, 2, 0), 2);
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
    ASSERT_TRUE(peer.waitForClosed(0));
    EXPECT_EQ(peer.connections().at(0).received, bytes({0xC3, 0x02}));
    EXPECT_EQ(peer.connections().size(), 1u); // one handshake, one conversation
}

TEST(TcpClient, HandlesAreNeverZeroAndNeverShared) {
    LoopbackPeer peer;
    const unsigned int first = connectTo(peer.port());
    const unsigned int second = connectTo(peer.port());
    EXPECT_NE(first, second);

    // 0 is what a failed connect leaves behind: it never names a conversation.
    const unsigned char byte = 0xC0;
    EXPECT_EQ(ClientTCPWrite(0, &byte, 1, 0), kTCP_NoConnectionEstablished);
    // Even an empty write fails on handle 0, so the handle is checked before the length.
    EXPECT_EQ(ClientTCPWrite(0, &byte, 0, 0), kTCP_NoConnectionEstablished);
    EXPECT_EQ(DisconnectFromTCPServer(0), kTCP_NoConnectionEstablished);

    EXPECT_EQ(DisconnectFromTCPServer(first), 0);
    // Closing removes the handle at once: a second close and a later write both find nothing,
    // while the other conversation stays usable.
    EXPECT_EQ(DisconnectFromTCPServer(first), kTCP_NoConnectionEstablished);
    EXPECT_EQ(ClientTCPWrite(first, &byte, 1, 0), kTCP_NoConnectionEstablished);
    EXPECT_EQ(DisconnectFromTCPServer(second), 0);
}

// Mixes real, empty and refused writes on one conversation. Only C0 and C1 A1 may reach the peer,
// in that order and with nothing between them.
TEST(TcpClient, WritesArriveInOrderAndEmptyWritesSendNothing) {
    LoopbackPeer peer;
    const unsigned int handle = connectTo(peer.port());
    const unsigned char clear[] = {0xC0};
    const unsigned char reset[] = {0xC1, 0xA1};
    const unsigned char unsent[] = {0xEE};

    EXPECT_EQ(ClientTCPWrite(handle, clear, 1, 0), 1);
    EXPECT_EQ(ClientTCPWrite(handle, unsent, 0, 0), 0);
    // A null pointer is acceptable with length 0, because no byte is read through it.
    EXPECT_EQ(ClientTCPWrite(handle, nullptr, 0, 0), 0);
    // With a length above 0 the null pointer is an error, but one that leaves the conversation
    // intact: the next write still succeeds.
    EXPECT_EQ(ClientTCPWrite(handle, nullptr, 3, 0), kTCP_InvalidParameter);
    EXPECT_EQ(ClientTCPWrite(handle, reset, 2, 0), 2);
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);

    ASSERT_TRUE(peer.waitForClosed(0));
    const testsupport::PeerConnection seen = peer.connections().at(0);
    EXPECT_EQ(seen.received, bytes({0xC0, 0xC1, 0xA1}));
    EXPECT_TRUE(seen.endOfStream);
    EXPECT_FALSE(seen.closedByPeer);
}

// A hang-up by the peer does not remove the handle. Writes fail with kTCP_ConnectionClosed and not
// kTCP_NoConnectionEstablished, and the owner still has to close it.
TEST(TcpClient, PeerHangUpRaisesDisconnectAndFailsTheNextWrite) {
    const TcpEventPump events;
    LoopbackPeer peer({LoopbackPeer::Mode::CloseAfter, 0, {}, 0});
    EventLog log;
    const unsigned int handle = connectTo(peer.port(), &log);
    ASSERT_TRUE(peer.waitForClosed(0));

    ASSERT_TRUE(processEventsUntil([&] { return !log.events.empty(); }));
    // Comparing the whole log also rules out a data event and a repeated disconnect.
    EXPECT_EQ(log.events, (std::vector<std::pair<unsigned int, int>>{{handle, TCP_DISCONNECT}}));

    const unsigned char command[] = {0xC4, 0x01};
    EXPECT_EQ(ClientTCPWrite(handle, command, 2, 0), kTCP_ConnectionClosed);
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0); // our side closes without fault
    // Gives a late or duplicate event time to arrive before the count is checked again.
    runEventLoopFor(100);
    EXPECT_EQ(log.events.size(), 1u);
}

TEST(TcpClient, PeerResetDuringAWriteFailsItAndRaisesDisconnect) {
    const TcpEventPump events;
    LoopbackPeer peer({LoopbackPeer::Mode::CloseAfter, 1000, {}, 4096});
    EventLog log;
    const unsigned int handle = connectTo(peer.port(), &log);
    std::vector<unsigned char> command(kOversizedCommand);
    // The cast keeps the low eight bits, so the pattern repeats every 256 bytes; index 999 holds
    // 231. Lost or shifted bytes would show in the comparison below, which a constant fill would
    // hide.
    for (std::size_t i = 0; i < command.size(); ++i)
        command[i] = static_cast<unsigned char>(i);

    EXPECT_EQ(ClientTCPWrite(handle, command.data(), kOversizedCommand, 0), kTCP_ConnectionClosed);
    ASSERT_TRUE(peer.waitForClosed(0));
    const testsupport::PeerConnection seen = peer.connections().at(0);
    EXPECT_TRUE(seen.closedByPeer);
    // The peer stops at its limit of 1000 bytes, so its record is exactly the start of the
    // command.
    EXPECT_EQ(seen.received, QByteArray(reinterpret_cast<const char *>(command.data()), 1000));

    // The failure sticks: even two bytes, which would fit in the socket buffer, are refused
    // afterwards.
    EXPECT_EQ(ClientTCPWrite(handle, command.data(), 2, 0), kTCP_ConnectionClosed);
    ASSERT_TRUE(processEventsUntil([&] { return log.has(TCP_DISCONNECT); }));
    EXPECT_EQ(log.events.front(), std::make_pair(handle, TCP_DISCONNECT));
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
}

TEST(TcpClient, WriteToAStalledPeerGivesUpAtItsLimitAndCutsTheConversation) {
    const TcpEventPump events;
    LoopbackPeer peer({LoopbackPeer::Mode::Stall, 0, {}, 4096});
    EventLog log;
    const unsigned int handle = connectTo(peer.port(), &log);
    const std::vector<unsigned char> command(kOversizedCommand, 0xA5);

    QElapsedTimer clock;
    clock.start();
    // The last argument is the time limit in milliseconds. The peer reads nothing, so the buffers
    // fill and the write cannot complete.
    EXPECT_EQ(ClientTCPWrite(handle, command.data(), kOversizedCommand, 300), kTCP_TimeOutErr);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);

    // The command was cut: nothing more may follow it on this conversation.
    EXPECT_EQ(ClientTCPWrite(handle, command.data(), 2, 0), kTCP_ConnectionClosed);
    runEventLoopFor(200);
    EXPECT_FALSE(log.has(TCP_DISCONNECT)); // our own abort is not the controller hanging up
    // After the abort there is nothing left to deliver, so the close reports success instead of
    // waiting.
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
}

// The peer's bytes are announced but never read by this test, and they must not disturb writing or
// closing.
TEST(TcpClient, DataFromThePeerIsAnnouncedAndOwnCloseRaisesNoEvent) {
    const TcpEventPump events;
    LoopbackPeer peer({LoopbackPeer::Mode::Record, 0, QByteArray("status"), 0});
    EventLog log;
    const unsigned int handle = connectTo(peer.port(), &log);
    ASSERT_TRUE(processEventsUntil([&] { return log.has(TCP_DATAREADY); }));

    const unsigned char command[] = {0xC4, 0x01};
    EXPECT_EQ(ClientTCPWrite(handle, command, 2, 0), 2);
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
    ASSERT_TRUE(peer.waitForClosed(0));
    EXPECT_EQ(peer.connections().at(0).received, bytes({0xC4, 0x01}));
    // Closing a socket with unread input can make TCP send a reset, so an orderly end of stream is
    // worth checking here.
    EXPECT_TRUE(peer.connections().at(0).endOfStream);

    runEventLoopFor(100);
    EXPECT_FALSE(log.has(TCP_DISCONNECT));
}

// The two directions of a TCP connection end separately. TCP_DISCONNECT therefore says that the
// peer will send no more, not that it has stopped reading, and it must not by itself block later
// writes.
TEST(TcpClient, PeerEndingOnlyItsSendingSideStillTakesEveryWrite) {
    const TcpEventPump events;
    LoopbackPeer peer({LoopbackPeer::Mode::HalfClose, 0, {}, 0, 0});
    EventLog log;
    const unsigned int handle = connectTo(peer.port(), &log);
    // Its end of stream has reached us before the first write.
    ASSERT_TRUE(processEventsUntil([&] { return log.has(TCP_DISCONNECT); }));

    const unsigned char clear[] = {0xC0};
    const unsigned char start[] = {0xC4, 0x01};
    EXPECT_EQ(ClientTCPWrite(handle, clear, 1, 0), 1);
    EXPECT_EQ(ClientTCPWrite(handle, start, 2, 0), 2);
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
    ASSERT_TRUE(peer.waitForClosed(0));
    EXPECT_EQ(peer.connections().at(0).received, bytes({0xC0, 0xC4, 0x01}));
    EXPECT_TRUE(peer.connections().at(0).endOfStream);
}

TEST(TcpClient, CloseWaitsForAPeerThatKeepsTheConversationOpen) {
    LoopbackPeer peer({LoopbackPeer::Mode::KeepOpen, 0, {}, 0, 0});
    const unsigned int handle = connectTo(peer.port());
    const unsigned char command[] = {0xC3, 0x01};
    EXPECT_EQ(ClientTCPWrite(handle, command, 2, 0), 2);
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
    // The peer never closes its side, so waitForClosed would not fit here; the wait is for our end
    // of stream to arrive instead.
    ASSERT_TRUE(peer.waitUntil([](const std::vector<testsupport::PeerConnection> &all) {
        return all.size() == 1 && all[0].endOfStream;
    }));
    EXPECT_EQ(peer.connections().at(0).received, bytes({0xC3, 0x01}));
    EXPECT_TRUE(peer.connections().at(0).open);
}

TEST(TcpClient, CloseFailsWithTimeOutWhenThePeerTakesNothingMore) {
    // A small receive window that nobody reads: most of the command stays
    // with us, unacknowledged.
    LoopbackPeer peer({LoopbackPeer::Mode::Stall, 0, {}, 4096, 0});
    const unsigned int handle = connectTo(peer.port());
    // Small enough for our own send buffer to take what the peer does not, unlike the oversized
    // command. The write can thus report all 262144 bytes although most of them are undelivered.
    const std::vector<unsigned char> command(256 * 1024, 0xC1);
    ASSERT_EQ(ClientTCPWrite(handle, command.data(), static_cast<unsigned int>(command.size()), 0),
              static_cast<int>(command.size()));

    QElapsedTimer clock;
    clock.start();
    // Only the close finds out that the data was not taken. It waits about a second for the peer
    // and then gives up.
    EXPECT_EQ(DisconnectFromTCPServer(handle), kTCP_TimeOutErr);
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 3000);
    // A close that fails has still released the handle, so it must not be retried.
    EXPECT_EQ(DisconnectFromTCPServer(handle), kTCP_NoConnectionEstablished);
}

// The list covers the whole process, so the exact sizes hold only if no other conversation is open
// when this test starts.
TEST(TcpClient, OpenConversationsAreListedForAnEventLoopUntilClosed) {
    LoopbackPeer peer;
    const unsigned int first = connectTo(peer.port());
    const unsigned int second = connectTo(peer.port());
    std::vector<TcpWatch> watched = tcpWatchedConversations();
    ASSERT_EQ(watched.size(), 2u);
    // Conversations are listed in the order in which they were opened.
    EXPECT_EQ(watched[0].handle, first);
    EXPECT_EQ(watched[1].handle, second);
    EXPECT_GE(watched[0].descriptor, 0);
    EXPECT_NE(watched[0].descriptor, watched[1].descriptor);

    EXPECT_EQ(DisconnectFromTCPServer(first), 0);
    // The list is returned as a snapshot, so it has to be fetched again after a close.
    watched = tcpWatchedConversations();
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].handle, second);
    EXPECT_EQ(DisconnectFromTCPServer(second), 0);
    EXPECT_TRUE(tcpWatchedConversations().empty());
}
