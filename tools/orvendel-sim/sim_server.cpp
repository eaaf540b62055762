#include "tools/orvendel-sim/sim_server.h"

#include "tools/orvendel-sim/connection_budget.h"
#include "tools/orvendel-sim/messages.h"

#include <QTimer>

namespace sim {

SimServer::SimServer(std::vector<ListenerConfig> configs, FaultOptions faults,
                     ConnectionLimits limits, std::optional<int> exitAfterConnections,
                     OutputPipeline &output)
    : faults_(faults), limits_(limits), exitAfter_(exitAfterConnections), output_(output) {
    cap_ = limits_.maxConnections.value_or(
        sim::connectionCap(descriptorLimit(), configs.size(),
                           descriptorsPerConnection(holdsSecondDescriptor(faults_))));
    for (ListenerConfig &config : configs) {
        auto listener = std::make_unique<Listener>();
        listener->context =
            ListenerContext{config.label, config.clockMHz, ControllerModel(config.clockMHz)};
        listener->config = std::move(config);
        listeners_.push_back(std::move(listener));
    }
}

// The output's lines still to be made point at the listeners' labels.
SimServer::~SimServer() {
    output_.drain();
}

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
    l.acceptor = std::make_unique<Acceptor>(
        cap_, [this, &l](std::unique_ptr<QTcpSocket> socket) { serve(l, std::move(socket)); },
        [this, &l](const std::string &why, int restMs) {
            output_.note(msg::sim::acceptBackOff(l.context.label.index, why, restMs));
        });
    std::string why;
    if (!l.acceptor->listen(l.config.address, l.config.port, why)) {
        const QString where = l.config.address.toString() + ":" + QString::number(l.config.port);
        error = msg::sim::cannotListen(where.toStdString(), why);
        return false;
    }
    l.port = l.acceptor->port();
    output_.listening(l.context.label, l.config.address.toString().toStdString(), l.port,
                      l.config.clockMHz, faults_.refuse);
    if (faults_.refuse)
        l.acceptor->close(); // the port is known and closed: connects are refused
    return true;
}

void SimServer::serve(Listener &l, std::unique_ptr<QTcpSocket> socket) {
    const int id = nextId_++;
    auto connection = std::make_unique<SimConnection>(
        id, std::move(socket), l.context, output_, faults_, limits_.idleTimeoutMs,
        [this, &l](int done) { connectionDone(l, done); });
    SimConnection *raw = connection.get();
    connections_.emplace(id, std::move(connection));
    if (faults_.acceptDelayMs <= 0) {
        raw->start();
        return;
    }
    QTimer::singleShot(faults_.acceptDelayMs, &context_, [this, id] {
        if (auto it = connections_.find(id); it != connections_.end())
            it->second->start();
    });
}

void SimServer::connectionDone(Listener &l, int id) {
    ++served_;
    l.acceptor->connectionEnded(); // its descriptors are closed already
    // The connection may be inside one of its socket's signals: delete it later.
    QMetaObject::invokeMethod(
        &context_, [this, id] { connections_.erase(id); }, Qt::QueuedConnection);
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
