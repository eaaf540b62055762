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
    retired_.clear();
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
        watches_[w.handle] = Watch{w.descriptor, std::move(notifier)};
    }
}

void TcpEventPump::activated(unsigned int handle) {
    ++activations_;
    tcpServiceConversation(handle);
    // The callback may have closed conversations, this one included: their
    // notifiers go once no notifier's signal is running any more.
    if (--activations_ == 0)
        retired_.clear();
}

// A notifier stops at once. While a notifier's signal runs (it may be this
// one) a dropped notifier is kept until that signal has returned.
void TcpEventPump::drop(std::map<unsigned int, Watch>::iterator watch) {
    std::unique_ptr<QSocketNotifier> &notifier = watch->second.notifier;
    notifier->setEnabled(false);
    if (activations_ > 0)
        retired_.push_back(std::move(notifier));
    watches_.erase(watch);
}
