#include "tools/orvendel-sim/acceptor.h"

#include "platform/posix/system_error_text.h"
#include "platform/posix/unique_fd.h"

#include <cerrno>
#include <sys/socket.h>

namespace sim {

namespace {

constexpr int REST_MS = 100;         // a listener's pause when no descriptor is to be had
constexpr int ACCEPTS_PER_WAKE = 64; // then the event loop serves the open connections

} // namespace

Acceptor::Acceptor(int cap, AcceptHandler onAccepted, BackOffHandler onBackOff)
    : cap_(cap), onAccepted_(std::move(onAccepted)), onBackOff_(std::move(onBackOff)) {
    restTimer_.setSingleShot(true);
    QObject::connect(&restTimer_, &QTimer::timeout, &restTimer_, [this] {
        resting_ = false;
        updateNotifier();
    });
}

bool Acceptor::listen(const QHostAddress &address, std::uint16_t port, std::string &why) {
    if (!server_.listen(address, port)) {
        why = server_.errorString().toStdString();
        return false;
    }
    port_ = server_.serverPort();
    server_.pauseAccepting(); // its own accepting would spin when descriptors run out
    readable_ =
        std::make_unique<QSocketNotifier>(server_.socketDescriptor(), QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, readable_.get(),
                     [this] { acceptReady(); });
    return true;
}

void Acceptor::close() {
    readable_.reset();
    restTimer_.stop();
    server_.close();
}

void Acceptor::connectionEnded() {
    if (open_ > 0)
        --open_;
    updateNotifier();
}

void Acceptor::acceptReady() {
    for (int i = 0; i < ACCEPTS_PER_WAKE && open_ < cap_ && !resting_; ++i)
        if (!acceptOne())
            break;
    updateNotifier();
}

bool Acceptor::acceptOne() {
    UniqueFd fd(::accept4(static_cast<int>(server_.socketDescriptor()), nullptr, nullptr,
                          SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return false;
        if (error == EINTR || error == ECONNABORTED || error == EPROTO)
            return true; // that one connection is gone; the next may be fine
        rest(error);
        return false;
    }
    toldRest_ = false;
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->setSocketDescriptor(fd.get()))
        return true; // closed by `fd`
    fd.release();    // the socket's own now
    ++open_;
    onAccepted_(std::move(socket));
    return true;
}

// Out of descriptors (EMFILE, ENFILE) or kernel memory, or an error no retry
// at once would cure: the connections wait in the backlog meanwhile.
void Acceptor::rest(int error) {
    resting_ = true;
    restTimer_.start(REST_MS);
    if (!toldRest_ && onBackOff_)
        onBackOff_(systemErrorText(error), REST_MS);
    toldRest_ = true;
}

void Acceptor::updateNotifier() {
    if (readable_)
        readable_->setEnabled(open_ < cap_ && !resting_);
}

} // namespace sim
