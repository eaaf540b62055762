// orvendel-sim: stands in for the laser offset-lock controllers. See --help.
#include "tools/orvendel-sim/listener_plan.h"
#include "tools/orvendel-sim/messages.h"
#include "tools/orvendel-sim/signal_watcher.h"
#include "tools/orvendel-sim/sim_options.h"
#include "tools/orvendel-sim/sim_server.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Shared by each way of failing before the event loop runs, so a caller sees one status for them
// all; asking for help is not a failure and gives 0.
constexpr int EXIT_CANNOT_START = 2; // bad arguments, bad laser file, port in use

// Hands the status back, so a failing step in main reports and leaves in one return statement.
int cannotStart(const std::string &reason) {
    std::fprintf(stderr, "orvendel-sim: %s\n", reason.c_str());
    return EXIT_CANNOT_START;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const sim::ParseResult parsed = sim::parseArguments(QCoreApplication::arguments());
    if (parsed.status == sim::ParseResult::Status::Help) {
        std::fputs(parsed.text.c_str(), stdout);
        return 0;
    }
    if (parsed.status == sim::ParseResult::Status::Error)
        return cannotStart(parsed.text + " (see --help)");

    const sim::SimOptions &options = parsed.options;
    const sim::ListenerPlan plan = sim::planListeners(options);
    if (!plan.error.empty())
        return cannotStart(plan.error);

    // Declared before the server and the signal watcher, so it is destroyed after both; the server
    // is given it, and the signal handler refers to it.
    sim::OutputPipeline output(options.jsonl ? sim::OutputMode::JsonLines : sim::OutputMode::Human);
    for (const std::string &note : plan.notes)
        output.note(note);
    sim::SimServer server(plan.listeners, options.faults, options.limits,
                          options.exitAfterConnections, output);
    std::string error;
    if (!server.start(error))
        return cannotStart(error);

    server.setFinishedHandler([] { QCoreApplication::exit(0); });
    // Connections are closed with the shutdown reason before the stop is reported. exit() only
    // ends the event loop: exec() then returns 0 and main's locals are destroyed in reverse order.
    sim::SignalWatcher signalWatcher([&](int signal) {
        server.closeAll(msg::sim::kShutdown);
        output.stopped(msg::sim::stoppedBySignal(signal));
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}
