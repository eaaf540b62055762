#include "platform/posix/tcp_conversations.h"

namespace {

struct WatchListener {
    TcpWatchListener listener = nullptr;
    void *context = nullptr;
};

// Trivially destructible, so that a listener removed during the program's
// exit never touches a destroyed object. Per thread, as the table is: the
// event loop that registers it watches its own thread's conversations.
constinit thread_local WatchListener currentListener;

} // namespace

// Each thread holds its own conversations: a handle names a conversation of
// the thread that opened it, and threads talking to different controllers at
// once never share a table.
ConversationTable &conversations() {
    thread_local ConversationTable table;
    return table;
}

Conversation *findConversation(unsigned int handle) {
    const auto found = conversations().find(handle);
    return found == conversations().end() ? nullptr : &found->second;
}

unsigned int openConversation(Conversation conversation) {
    thread_local unsigned int next = 1;
    while (next == 0 || conversations().count(next) != 0)
        ++next;
    const unsigned int handle = next++;
    conversations().emplace(handle, std::move(conversation));
    watchedSetChanged();
    return handle;
}

void watchedSetChanged() {
    if (currentListener.listener)
        currentListener.listener(currentListener.context);
}

void unwatch(Conversation &conversation) {
    if (!conversation.watched)
        return;
    conversation.watched = false;
    watchedSetChanged();
}

void setTcpWatchListener(TcpWatchListener listener, void *context) {
    currentListener = {listener, context};
}

std::vector<TcpWatch> tcpWatchedConversations() {
    std::vector<TcpWatch> watched;
    for (const auto &[handle, conversation] : conversations())
        if (conversation.watched && conversation.socket.valid())
            watched.push_back({handle, conversation.socket.get()});
    return watched;
}
