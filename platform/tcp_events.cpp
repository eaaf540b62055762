#include "platform/tcp_events.h"

#include "platform/posix/tcpsupport.h"

#include <QSocketNotifier>
#include <iterator>
#include <vector>

TcpEventPump::TcpEventPump() {
    setTcpWatchListener(&TcpEventPump::watchedSetChanged, this);
    follow();
}

TcpEventPump::~TcpEventPump() {
    setTcpWatchListener(nullptr, nullptr);
    while (!watches_.empty())
        drop(watches_.begin());
}

void TcpEventPump::watchedSetChanged(void *pump) {
    static_cast<TcpEventPump *>(pump)->follow();
}

// Makes the notifiers match the watched conversations. Runs before a watched
// descriptor is closed, so no notifier ever polls a closed (or reused) one.
void TcpEventPump::follow() {
    const std::vector<TcpWatch> watched = tcpWatchedConversations();
    for (auto it = watches_.begin(); it != watches_.end();) {
        const auto next = std::next(it);
        bool stillWatched = false;
        for (const TcpWatch &w : watched)
            stillWatched |= w.handle == it->first && w.descriptor == it->second.descriptor;
        if (!stillWatched)
            drop(it);
        it = next;
    }
    for (const TcpWatch &w : watched) {
        if (watches_.count(w.handle) != 0)
            continue;
        auto notifier = std::make_unique<QSocketNotifier>(w.descriptor, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this, handle = w.handle] { activated(handle); });
        watches_[w.handle] = Watch{w.descriptor, std::move(notifier), false};
    }
}

void TcpEventPump::activated(unsigned int handle) {
    const auto found = watches_.find(handle);
    if (found == watches_.end())
        return;
    // The callback may close the conversation, which drops this notifier
    // while its own signal runs.
    found->second.inActivation = true;
    const QSocketNotifier *const notifier = found->second.notifier.get();
    tcpServiceConversation(handle);
    const auto again = watches_.find(handle);
    if (again != watches_.end() && again->second.notifier.get() == notifier)
        again->second.inActivation = false;
}

// A notifier stops at once; it is deleted now, or by the event loop when it
// is the one whose signal is running.
void TcpEventPump::drop(std::map<unsigned int, Watch>::iterator watch) {
    std::unique_ptr<QSocketNotifier> &notifier = watch->second.notifier;
    notifier->setEnabled(false);
    if (watch->second.inActivation)
        notifier.release()->deleteLater();
    watches_.erase(watch);
}
