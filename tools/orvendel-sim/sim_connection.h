// One accepted connection: reads the stream in bounded chunks, splits and
// decodes it, tells the output each command and hands it to the listener's
// model. The lines of what was read at once are written when it is done.
#pragma once

#include "app/core/decode/decoder.h"
#include "platform/posix/unique_fd.h"
#include "tools/orvendel-sim/controller_model.h"
#include "tools/orvendel-sim/output_pipeline.h"
#include "tools/orvendel-sim/sim_options.h"

#include <QTcpSocket>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

namespace sim {

// What a connection shares with the other connections of its listener.
struct ListenerContext {
    ListenerLabel label;
    std::optional<double> clockMHz;
    ControllerModel model;
};

// Whether a connection keeps a second descriptor of its socket: to close
// after --close-delay, or to reset with --reset-after-read, past Qt's own
// close at the peer's end of stream.
bool holdsSecondDescriptor(const FaultOptions &faults);

class SimConnection {
  public:
    using DoneHandler = std::function<void(int id)>;

    SimConnection(int id, std::unique_ptr<QTcpSocket> socket, ListenerContext &listener,
                  OutputPipeline &output, const FaultOptions &faults, int idleTimeoutMs,
                  DoneHandler onDone);
    ~SimConnection();

    // Starts serving: prints the open line and reads what has arrived.
    void start();
    // Closes the connection with the given reason unless it is already done.
    void close(const std::string &reason);

  private:
    void readAvailable();
    void process(std::span<const std::uint8_t> bytes);
    void streamBroken();
    void peerClosed();
    void endOfStream();
    void finish(const std::string &reason);

    int id_;
    std::unique_ptr<QTcpSocket> socket_;
    ListenerContext &listener_;
    OutputPipeline &output_;
    FaultOptions faults_;
    DoneHandler onDone_;
    // With --close-delay or --reset-after-read, a second descriptor of the
    // connection: Qt closes its own as soon as it reads the peer's end, and
    // this one keeps our side open until the delay is over, or until the reset.
    UniqueFd heldOpen_;
    QTimer idle_; // restarted by every byte received; closes the connection when it runs out
    StreamSplitter splitter_;
    std::vector<DecodedCommand> batch_; // the commands of one chunk; kept to reuse its room
    std::uint64_t received_ = 0;
    std::uint64_t commands_ = 0;
    bool started_ = false;
    bool closing_ = false; // read to its end, the close waiting for --close-delay
    bool done_ = false;
};

} // namespace sim
