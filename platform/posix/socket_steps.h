// The descriptor-level steps of a conversation: handshake, write, what the
// controller's side shows, and the confirmed close. Each step waits at most
// until its deadline and answers in the TCP layer's codes.
#pragma once

#include "platform/posix/tcpsupport.h"
#include "platform/posix/unique_fd.h"

#include <chrono>
#include <cstddef>
#include <sys/socket.h>

using LinkDeadline = std::chrono::steady_clock::time_point;

LinkDeadline deadlineAfter(std::chrono::milliseconds limit);

// One handshake with one address; no second attempt. On success the
// connected, non-blocking descriptor is moved into `connected`.
int connectWithin(const sockaddr_storage &address, unsigned short port, LinkDeadline deadline,
                  UniqueFd &connected);

// What the descriptor shows of the controller's side. Whatever it sent is
// read and dropped on the way: this system never reads a reply.
enum class PeerSide {
    Open,   // nothing more to see
    Ended,  // end of stream: the controller ended its sending side
    Failed, // reset, or another error (in `error`)
};
struct PeerProbe {
    PeerSide side = PeerSide::Open;
    int error = 0; // errno when Failed
    bool dataDropped = false;
};
PeerProbe probePeer(int fd);

// Hands every byte to the kernel; `sent` counts what went. 0 or a code.
int sendWithin(int fd, const void *data, std::size_t size, LinkDeadline deadline,
               std::size_t &sent);

// Waits until the controller's TCP stack has acknowledged every byte written
// so far: 0, a reset's code, or kTCP_TimeOutErr at the deadline.
int awaitAcknowledged(int fd, LinkDeadline deadline);

// What the close of a conversation holds for a delivery.
struct DeliveryRule {
    TcpEnding ending = TcpEnding::Acknowledged;
    std::size_t written = 0;           // bytes handed to the kernel
    std::chrono::milliseconds grace{}; // TcpEnding::Acknowledged: no reset within it
};

// The close's confirmation. Ends our sending side once every byte has left
// our buffers, then waits for the first of: the controller's end of stream
// with every byte acknowledged (0); a reset (its code, or 0 for a controller
// that ends with a reset once every byte was acknowledged); every byte
// acknowledged, with no reset within the grace after our end of stream left
// where the controller may keep the conversation open, or at once where it
// ends with a reset (0); the deadline (time-out, kept for a controller that
// must close, `way` then Acknowledged when every byte was). `way` tells how
// it ended; `peerEnded`: the controller had already ended its sending side.
int confirmDelivery(int fd, bool peerEnded, LinkDeadline deadline, const DeliveryRule &rule,
                    TcpCloseWay &way);

// Drops the connection with a reset, so that no byte still queued reaches
// the controller after we gave up on it.
void resetConnection(UniqueFd &fd);
