// Takes a listener's new connections off the kernel's queue, at most `cap`
// open at once, and rests for a moment when the system has no descriptor for
// one. QTcpServer binds and listens; the accepting is done here, because
// QTcpServer treats running out of descriptors as a passing error and tries
// again at once, which spins the event loop while the connections wait.
#pragma once

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sim {

class Acceptor {
  public:
    using AcceptHandler = std::function<void(std::unique_ptr<QTcpSocket>)>;
    // Told once when accepting starts to fail, with the system's reason and
    // how long the listener rests; not again until an accept succeeds.
    using BackOffHandler = std::function<void(const std::string &why, int restMs)>;

    Acceptor(int cap, AcceptHandler onAccepted, BackOffHandler onBackOff);
    Acceptor(const Acceptor &) = delete;
    Acceptor &operator=(const Acceptor &) = delete;

    // Binds and starts accepting. False, with the reason, when it cannot bind.
    bool listen(const QHostAddress &address, std::uint16_t port, std::string &why);
    std::uint16_t port() const { return port_; }
    // Closes the listening socket: the port stays known, connects are refused.
    void close();
    // One of the connections it handed out has ended: there is room again.
    void connectionEnded();

  private:
    void acceptReady();
    bool acceptOne(); // false when nothing more can be taken now
    void rest(int error);
    void updateNotifier();

    int cap_;
    AcceptHandler onAccepted_;
    BackOffHandler onBackOff_;
    QTcpServer server_;
    std::unique_ptr<QSocketNotifier> readable_;
    QTimer restTimer_;
    std::uint16_t port_ = 0;
    int open_ = 0;
    bool resting_ = false;
    bool toldRest_ = false;
};

} // namespace sim
