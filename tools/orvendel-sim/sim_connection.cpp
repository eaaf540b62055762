#include "tools/orvendel-sim/sim_connection.h"

#include "tools/orvendel-sim/messages.h"

#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <fcntl.h>
#include <sys/socket.h>

namespace sim {

namespace {

constexpr qint64 READ_CHUNK = 4096;         // bytes taken from the socket per read
constexpr qint64 READ_BUFFER_LIMIT = 65536; // bytes Qt may hold for one connection
constexpr qint64 STALL_BUFFER_LIMIT = 1;    // a stalled connection holds next to nothing

std::string peerText(const QTcpSocket &socket) {
    const QString host = socket.peerAddress().toString();
    const bool v6 = host.contains(':');
    return ((v6 ? "[" + host + "]" : host) + ":" + QString::number(socket.peerPort()))
        .toStdString();
}

// What Qt may take from the kernel for one connection. With --close-after,
// never more than the connection has left to read: the bytes beyond it stay
// unread, so the close resets the connection as a controller's stack would.
qint64 readBufferLimit(const FaultOptions &faults, std::uint64_t received) {
    if (faults.stall)
        return STALL_BUFFER_LIMIT;
    if (!faults.closeAfter || *faults.closeAfter <= received)
        return READ_BUFFER_LIMIT;
    return static_cast<qint64>(
        std::min<std::uint64_t>(*faults.closeAfter - received, READ_BUFFER_LIMIT));
}

// A close that sends a reset (RST) instead of an end of stream (FIN).
void resetOnClose(int fd) {
    const linger abortive{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}

} // namespace

bool holdsSecondDescriptor(const FaultOptions &faults) {
    return faults.closeDelayMs > 0 || faults.resetAfterRead;
}

SimConnection::SimConnection(int id, std::unique_ptr<QTcpSocket> socket, ListenerContext &listener,
                             OutputPipeline &output, const FaultOptions &faults, int idleTimeoutMs,
                             DoneHandler onDone)
    : id_(id), socket_(std::move(socket)), listener_(listener), output_(output), faults_(faults),
      onDone_(std::move(onDone)), splitter_(listener.clockMHz) {
    // Until start() nothing is read by us; Qt's own buffering stays bounded.
    socket_->setReadBufferSize(readBufferLimit(faults_, 0));
    if (holdsSecondDescriptor(faults_))
        heldOpen_.reset(::fcntl(static_cast<int>(socket_->socketDescriptor()), F_DUPFD_CLOEXEC, 0));
    idle_.setSingleShot(true);
    idle_.setInterval(idleTimeoutMs);
    QObject::connect(&idle_, &QTimer::timeout, &idle_, [this] { finish(msg::sim::kIdleTimeout); });
}

SimConnection::~SimConnection() {
    // The socket's own teardown must not call back into this half-destroyed object.
    QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
    socket_->abort();
}

void SimConnection::start() {
    started_ = true;
    output_.opened(listener_.label, id_, peerText(*socket_));
    if (faults_.stall)
        return; // never read: the peer's writes pile up and finally block
    if (faults_.closeAfter && *faults_.closeAfter == 0)
        return close(msg::sim::kCloseAfter);
    if (idle_.interval() > 0)
        idle_.start();
    QTcpSocket *s = socket_.get();
    QObject::connect(s, &QTcpSocket::readyRead, s, [this] { readAvailable(); });
    QObject::connect(s, &QTcpSocket::disconnected, s, [this] { peerClosed(); });
    // Queued: by then the socket's state tells whether the error ended the connection.
    QObject::connect(
        s, &QTcpSocket::errorOccurred, s,
        [this] {
            if (socket_->state() == QAbstractSocket::UnconnectedState)
                peerClosed();
        },
        Qt::QueuedConnection);
    readAvailable();
    if (!done_ && s->state() == QAbstractSocket::UnconnectedState)
        peerClosed();
}

void SimConnection::close(const std::string &reason) {
    finish(reason);
}

void SimConnection::readAvailable() {
    std::array<char, READ_CHUNK> buffer;
    if (idle_.isActive() && socket_->bytesAvailable() > 0)
        idle_.start(); // anything received counts as activity
    while (!done_ && socket_->bytesAvailable() > 0) {
        qint64 limit = READ_CHUNK;
        if (faults_.closeAfter)
            limit = std::min<qint64>(limit, static_cast<qint64>(*faults_.closeAfter - received_));
        const qint64 n = socket_->read(buffer.data(), limit);
        if (n <= 0)
            break;
        received_ += static_cast<std::uint64_t>(n);
        socket_->setReadBufferSize(readBufferLimit(faults_, received_));
        process(std::span(reinterpret_cast<const std::uint8_t *>(buffer.data()),
                          static_cast<std::size_t>(n)));
        if (!done_ && faults_.closeAfter && received_ >= *faults_.closeAfter) {
            if (!splitter_.finish())
                output_.streamError(listener_.label, id_, *splitter_.error());
            finish(msg::sim::kCloseAfter);
        }
    }
    output_.flush();
}

void SimConnection::process(std::span<const std::uint8_t> bytes) {
    output_.chunk(listener_.label, id_, listener_.clockMHz, bytes);
    batch_.clear();
    const bool intact = splitter_.feed(bytes, batch_);
    for (const DecodedCommand &cmd : batch_) {
        ++commands_;
        output_.command(listener_.label, id_, cmd);
        const ApplyResult result = listener_.model.apply(cmd);
        for (const ModelNote &note : result.notes)
            output_.modelNote(listener_.label, id_, note);
        if (result.deviceChanged)
            output_.state(listener_.label, id_, listener_.model);
        if (result.listFull)
            return finish(msg::sim::kListFull);
    }
    if (!intact)
        return streamBroken();
    output_.chunkDone();
}

void SimConnection::streamBroken() {
    output_.streamError(listener_.label, id_, *splitter_.error());
    finish(msg::sim::kStreamError);
}

void SimConnection::peerClosed() {
    if (done_ || closing_)
        return;
    readAvailable(); // what arrived just before the close
    if (done_)
        return;
    if (!splitter_.finish())
        output_.streamError(listener_.label, id_, *splitter_.error());
    if (faults_.closeDelayMs <= 0)
        return endOfStream();
    closing_ = true;
    idle_.stop(); // the conversation is over; only the delay is left
    // Precise: a coarse timer may fire a little early, and the close must not.
    QTimer::singleShot(std::chrono::milliseconds(faults_.closeDelayMs), Qt::PreciseTimer,
                       socket_.get(), [this] { endOfStream(); });
}

// Our side's answer to the peer's end of stream: an end of ours, or a reset.
void SimConnection::endOfStream() {
    if (!faults_.resetAfterRead)
        return finish(msg::sim::kPeerClosed);
    if (heldOpen_.valid())
        resetOnClose(heldOpen_.get());
    finish(msg::sim::kResetAfterRead);
}

void SimConnection::finish(const std::string &reason) {
    if (done_)
        return;
    done_ = true;
    idle_.stop();
    if (started_)
        output_.closed(listener_.label, id_, CloseInfo{received_, commands_, reason});
    socket_->abort();
    heldOpen_.reset();
    onDone_(id_);
}

} // namespace sim
