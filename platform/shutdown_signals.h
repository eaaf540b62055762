// SIGTERM, SIGINT and SIGHUP handled through the event loop: the handler
// only writes a byte to a pipe, and a socket notifier on its other end calls
// back on the loop's thread, where ending the program in order is safe.
#pragma once

#include <functional>
#include <iterator>
#include <memory>
#include <signal.h>

class QSocketNotifier;

class ShutdownSignals {
  public:
    // The signals that end the program as its Exit button does.
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    // Installs the handlers; onSignal runs from the event loop once per
    // batch of signals that arrived.
    explicit ShutdownSignals(std::function<void()> onSignal);
    // Restores the dispositions found at construction.
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals &) = delete;
    ShutdownSignals &operator=(const ShutdownSignals &) = delete;

    // False when the pipe could not be made; the signals then keep their
    // default effect.
    bool watching() const { return notifier_ != nullptr; }

  private:
    void drain();

    std::function<void()> onSignal_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[std::size(kSignals)] = {};
};
