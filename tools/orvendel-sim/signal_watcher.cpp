/*
 * Carries a signal out of its handler into the event loop through a socket pair. forwardSignal()
 * writes the signal number to one end, a notifier on the other end wakes the loop, and its slot
 * reads the number and runs the callback. The write end sits in a file-level variable, so one
 * watcher at a time is served.
 */
#include "tools/orvendel-sim/signal_watcher.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

// The handler may only write one byte; the event loop does the rest.
volatile std::sig_atomic_t signalWriteFd = -1;

extern "C" void forwardSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(signalWriteFd, &byte, 1);
}

void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

// A connected pair of sockets, closed on destruction.
class SignalWatcher::Pipe {
  public:
    Pipe() {
        // With both ends at -1, ok() is false and the watcher installs no handlers, so the signals
        // keep the action they had.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0)
            fds_[0] = fds_[1] = -1;
        else
            ::fcntl(fds_[1], F_SETFL, O_NONBLOCK); // a burst of signals never blocks the handler
    }
    ~Pipe() {
        for (int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    bool ok() const { return fds_[0] >= 0; }
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }

  private:
    int fds_[2] = {-1, -1};
};

SignalWatcher::SignalWatcher(std::function<void(int)> onSignal)
    : pipe_(std::make_unique<Pipe>()), onSignal_(std::move(onSignal)) {
    if (!pipe_->ok())
        return;
    // Set before the handlers go in, so the first signal already finds a descriptor to write to.
    signalWriteFd = pipe_->writeEnd();
    notifier_ = std::make_unique<QSocketNotifier>(pipe_->readEnd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        unsigned char byte = 0;
        // One byte is taken per activation; bytes still waiting make the notifier fire again.
        if (::read(pipe_->readEnd(), &byte, 1) == 1)
            onSignal_(byte);
    });
    setHandler(SIGINT, forwardSignal);
    setHandler(SIGTERM, forwardSignal);
}

SignalWatcher::~SignalWatcher() {
    if (!notifier_)
        return;
    // The handlers go back first, so no later signal writes to the descriptor that is reset here
    // and then closed with the pipe.
    setHandler(SIGINT, SIG_DFL);
    setHandler(SIGTERM, SIG_DFL);
    signalWriteFd = -1;
}

} // namespace sim
