// Turns SIGINT and SIGTERM into a call on the Qt event loop, so the
// simulator can end cleanly instead of dying inside a handler.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace sim {

class SignalWatcher {
  public:
    // Installs the handlers; `onSignal` runs on the event loop with the signal number.
    explicit SignalWatcher(std::function<void(int)> onSignal);
    // Restores the default handlers.
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher &) = delete;
    SignalWatcher &operator=(const SignalWatcher &) = delete;

    bool ok() const { return notifier_ != nullptr; }

  private:
    class Pipe;
    std::unique_ptr<Pipe> pipe_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(int)> onSignal_;
};

} // namespace sim
