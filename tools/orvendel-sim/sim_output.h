// The simulator's lines on standard output: human-readable by default, or one
// JSON object per line. Every line is flushed at once so that a parent
// process can follow along.
//
// JSON lines all carry "kind": listening, ready, note, open, command, error,
// close, model, state or stopped. On every line but a command's, "event"
// repeats the kind; on a command line "event" is a bool: the command came
// behind the event marker 0xC1.
#pragma once

#include "app/core/decode/decoder.h"
#include "app/core/decode/fields.h"
#include "tools/orvendel-sim/controller_model.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sim {

enum class OutputMode { Human, JsonLines };

// Which listener a line is about.
struct ListenerLabel {
    int index = 0;
    std::optional<int> laser; // set for the listeners of a laser file
    std::string laserName;    // UTF-8
};

struct CloseInfo {
    std::uint64_t bytes = 0;
    std::uint64_t commands = 0;
    std::string reason;
};

class SimOutput {
  public:
    using Writer = std::function<void(const std::string &line)>; // one line, no line break

    explicit SimOutput(OutputMode mode, Writer writer = stdoutWriter());

    void listening(const ListenerLabel &l, const std::string &host, std::uint16_t port,
                   std::optional<double> clockMHz, bool refusing);
    void ready(std::size_t listeners);
    void note(const std::string &text);
    void opened(const ListenerLabel &l, int conn, const std::string &peer);
    void command(const ListenerLabel &l, int conn, const DecodedCommand &cmd);
    void streamError(const ListenerLabel &l, int conn, const StreamError &error);
    void closed(const ListenerLabel &l, int conn, const CloseInfo &info);
    void modelNote(const ListenerLabel &l, int conn, const ModelNote &note);
    void state(const ListenerLabel &l, int conn, const Fields &snapshot);
    void stopped(const std::string &reason);

    // Writes to standard output and flushes.
    static Writer stdoutWriter();

  private:
    void writeLine(const std::string &kind, const Fields &fields, const std::string &human);

    OutputMode mode_;
    Writer writer_;
};

// Rendering helpers, shared with the tests.
std::string jsonLine(const Fields &fields);
std::string humanFields(const Fields &fields); // "k=v k=v"
std::string formatNumber(double value);        // shortest text that reads back the same

} // namespace sim
