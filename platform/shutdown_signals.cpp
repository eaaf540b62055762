#include "platform/shutdown_signals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The one thing a signal handler may reach: the pipe's write end, or -1.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void noteSignal(int) {
    const int savedErrno = errno;
    const int fd = signalPipe.load();
    const char byte = 1;
    // A full pipe already holds a byte that wakes the loop; nothing is lost.
    if (fd >= 0 && write(fd, &byte, 1) < 0) {
    }
    errno = savedErrno;
}

// Reading stops here: the handler's bytes are only a wake-up.
constexpr int kMaxDrainReads = 64;

} // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { drain(); });
    signalPipe.store(writeEnd_);
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &previous_[i]);
}

ShutdownSignals::~ShutdownSignals() {
    if (notifier_ == nullptr)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
    signalPipe.store(-1);
    notifier_.reset();
    close(readEnd_);
    close(writeEnd_);
}

void ShutdownSignals::drain() {
    char bytes[16];
    for (int i = 0; i < kMaxDrainReads && read(readEnd_, bytes, sizeof bytes) > 0; ++i) {
    }
    onSignal_();
}
