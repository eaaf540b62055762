// The simulator's TCP side: one listener per configured address, each with
// its own controller model, serving any number of connections one after
// another or at the same time, with the fault modes tests ask for.
#pragma once

#include "tools/orvendel-sim/acceptor.h"
#include "tools/orvendel-sim/listener_plan.h"
#include "tools/orvendel-sim/sim_connection.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class SimServer {
  public:
    SimServer(std::vector<ListenerConfig> configs, FaultOptions faults, ConnectionLimits limits,
              std::optional<int> exitAfterConnections, OutputPipeline &output);
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // Binds every listener and prints its line, then the ready line. False,
    // with the reason, when one cannot bind.
    bool start(std::string &error);

    // Called once when --exit-after-connections is reached.
    void setFinishedHandler(std::function<void()> handler) { onFinished_ = std::move(handler); }

    // Closes every open connection, telling the reason.
    void closeAll(const std::string &reason);

    // Port actually bound by listener `index` (after start).
    std::uint16_t port(std::size_t index) const { return listeners_.at(index)->port; }

    // Connections each listener keeps open at most.
    int connectionCap() const { return cap_; }

    // The model of listener `index`.
    const ControllerModel &model(std::size_t index) const {
        return listeners_.at(index)->context.model;
    }

  private:
    struct Listener {
        ListenerConfig config;
        std::unique_ptr<Acceptor> acceptor;
        ListenerContext context;
        std::uint16_t port = 0;
    };

    bool bind(Listener &listener, std::string &error);
    void serve(Listener &listener, std::unique_ptr<QTcpSocket> socket);
    void connectionDone(Listener &listener, int id);

    FaultOptions faults_;
    ConnectionLimits limits_;
    int cap_ = 1;
    std::optional<int> exitAfter_;
    OutputPipeline &output_;
    std::function<void()> onFinished_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::map<int, std::unique_ptr<SimConnection>> connections_; // destroyed before the listeners
    int nextId_ = 1;
    int served_ = 0;
    bool finished_ = false;
    QObject context_; // receiver of timers and queued calls; destroyed first, so none run late
};

} // namespace sim
