/*
 * Listens on the configured addresses and runs one connection object per accepted socket, applying
 * the refusal and accept-delay faults on the way. start() binds each listener, new sockets go
 * through acceptPending to serve, and a connection reports its end to connectionDone, which
 * removes it and counts it towards the exit limit. Connections on the same listener share its
 * context, including the controller model.
 */
#include "tools/orvendel-sim/sim_server.h"

#include "tools/orvendel-sim/messages.h"

#include <QTimer>

namespace sim {

SimServer::SimServer(std::vector<ListenerConfig> configs, FaultOptions faults,
                     std::optional<int> exitAfterConnections, SimOutput &output)
    : faults_(faults), exitAfter_(exitAfterConnections), output_(output) {
    for (ListenerConfig &config : configs) {
        auto listener = std::make_unique<Listener>();
        listener->context =
            ListenerContext{config.label, config.clockMHz, ControllerModel(config.clockMHz)};
        listener->config = std::move(config);
        listeners_.push_back(std::move(listener));
    }
}

SimServer::~SimServer() = default;

bool SimServer::start(std::string &error) {
    // The first failure ends the start: "ready" is not written, and listeners bound earlier stay
    // open until the server is destroyed.
    for (auto &listener : listeners_)
        if (!bind(*listener, error))
            return false;
    output_.ready(listeners_.size());
    return true;
}

bool SimServer::bind(Listener &l, std::string &error) {
    l.server = std::make_unique<QTcpServer>();
    if (!l.server->listen(l.config.address, l.config.port)) {
        const QString where = l.config.address.toString() + ":" + QString::number(l.config.port);
        error = msg::sim::cannotListen(where.toStdString(), l.server->errorString().toStdString());
        return false;
    }
    l.port = l.server->serverPort();
    output_.listening(l.context.label, l.config.address.toString().toStdString(), l.port,
                      l.config.clockMHz, faults_.refuse);
    if (faults_.refuse) {
        l.server->close(); // the port is known and closed: connects are refused
        return true;
    }
    // Capturing l by reference works because each Listener has its own heap allocation, so its
    // address holds when the vector grows.
    QObject::connect(l.server.get(), &QTcpServer::newConnection, &context_,
                     [this, &l] { acceptPending(l); });
    return true;
}

void SimServer::acceptPending(Listener &l) {
    while (l.server->hasPendingConnections()) {
        QTcpSocket *socket = l.server->nextPendingConnection();
        socket->setParent(nullptr); // owned by its connection from here on
        serve(l, std::unique_ptr<QTcpSocket>(socket));
    }
}

void SimServer::serve(Listener &l, std::unique_ptr<QTcpSocket> socket) {
    const int id = nextId_++;
    auto connection =
        std::make_unique<SimConnection>(id, std::move(socket), l.context, output_, faults_,
                                        [this](int done) { connectionDone(done); });
    SimConnection *raw = connection.get();
    connections_.emplace(id, std::move(connection));
    if (faults_.acceptDelayMs <= 0) {
        raw->start();
        return;
    }
    // Captures the id, not the pointer: the connection may be erased before the delay is over, and
    // the lookup then finds nothing.
    QTimer::singleShot(faults_.acceptDelayMs, &context_, [this, id] {
        if (auto it = connections_.find(id); it != connections_.end())
            it->second->start();
    });
}

void SimServer::connectionDone(int id) {
    ++served_;
    // The connection may be inside one of its socket's signals: delete it later.
    QMetaObject::invokeMethod(
        &context_, [this, id] { connections_.erase(id); }, Qt::QueuedConnection);
    // With a limit of 2, the second finished connection passes this check; finished_ keeps later
    // ones from announcing the end again.
    if (!exitAfter_ || served_ < *exitAfter_ || finished_)
        return;
    finished_ = true;
    output_.stopped(msg::sim::stoppedAfter(served_));
    if (onFinished_)
        onFinished_();
}

void SimServer::closeAll(const std::string &reason) {
    finished_ = true; // closing on the way out is no reason to announce an end
    // If a close reports back through connectionDone at once, the erase is still only queued, so
    // the map does not change under this loop.
    for (auto &[id, connection] : connections_)
        connection->close(reason);
}

} // namespace sim
