// The open conversations of the TCP client, by handle, and the listener that
// an event loop registers to watch them. Plain data of the calling thread:
// no display and no event loop needed, and no lock.
#pragma once

#include "platform/posix/tcpsupport.h"
#include "platform/posix/unique_fd.h"

#include <cstddef>
#include <map>

struct Conversation {
    UniqueFd socket;
    tcpFuncPtr callback = nullptr;
    void *callbackData = nullptr;
    // The controller ended its sending side (end of stream seen).
    bool peerEnded = false;
    // After that end, a write was acknowledged: the controller still reads.
    bool stillReads = false;
    // A write already failed the conversation (reset, or cut short by us);
    // the close then only lets it go.
    bool failureReported = false;
    // A reset that the event loop saw before any write failed; the close
    // reports it.
    int unreportedFailure = 0;
    // An event loop is told about this conversation.
    bool watched = true;
    // Bytes handed to the kernel so far.
    std::size_t written = 0;
    // The errno of unreportedFailure, when the descriptor gave one.
    int unreportedErrno = 0;
    // How the controller ends its conversations: what the close confirms.
    TcpEnding ending = TcpEnding::Acknowledged;
};

using ConversationTable = std::map<unsigned int, Conversation>;

ConversationTable &conversations();
Conversation *findConversation(unsigned int handle);
// Adds a conversation under a new handle: never 0, never one in use.
unsigned int openConversation(Conversation conversation);

// Tells the registered listener that the watched set changed. Every change
// goes through here, before any watched descriptor is closed.
void watchedSetChanged();
// Stops watching the conversation (if it was watched) and tells the listener.
void unwatch(Conversation &conversation);
