// Noting the first failure of a thread's conversation, for tcpFirstFailure(),
// and how its last close ended, for tcpLastClose().
#pragma once

#include "platform/posix/tcp_conversations.h"
#include "platform/posix/tcpsupport.h"

#include <chrono>

// A failed connect: `code` and the errno behind it (0 when none).
void noteConnectFailure(int code, int osError, std::chrono::milliseconds limit);
// A failed write or close of an open conversation; its socket, still open,
// tells how many bytes the controller acknowledged.
void noteConversationFailure(int code, int osError, std::chrono::milliseconds limit,
                             const Conversation &conversation);

// A controller that must close acknowledged every byte but did not close
// within `limit`.
void noteCloseNotSeen(std::chrono::milliseconds limit, const Conversation &conversation);
// How a close of this thread ended, for tcpLastClose().
void noteClose(TcpLastClose close);

// Bytes of ours that the peer's TCP acknowledged on a connected socket, the
// handshake and our end of stream not counted; -1 when the system will not say.
long long acknowledgedBytes(int fd, std::size_t written);
