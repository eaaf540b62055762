// The simulator's lines on standard output: human-readable by default, or one
// JSON object per line.
//
// Lines gather in a buffer that is written after each chunk a connection has
// read, and at once after the lines that mark a step (listening, ready, note,
// open, close, stopped), so that a parent process can follow along without a
// write per line. On a terminal every line is written at once.
//
// JSON lines all carry "kind": listening, ready, note, open, command, error,
// close, model, state or stopped. On every line but a command's, "event"
// repeats the kind; on a command line "event" is a bool: the command came
// behind the event marker 0xC1. Keys are in sorted order.
#pragma once

#include "app/core/decode/decoder.h"
#include "app/core/decode/fields.h"
#include "tools/orvendel-sim/command_lines.h"
#include "tools/orvendel-sim/controller_model.h"
#include "tools/orvendel-sim/json_text.h"
#include "tools/orvendel-sim/kept_lines.h"
#include "tools/orvendel-sim/line_shapes.h"
#include "tools/orvendel-sim/listener_label.h"
#include "tools/orvendel-sim/number_texts.h"
#include "tools/orvendel-sim/offset_digits.h"
#include "tools/orvendel-sim/output_buffer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class OutputMode { Human, JsonLines };

struct CloseInfo {
    std::uint64_t bytes = 0;
    std::uint64_t commands = 0;
    std::string reason;
};

class SimOutput {
  public:
    using Writer = std::function<void(const std::string &line)>; // one line, no line break

    // Lines go to standard output through the buffer.
    explicit SimOutput(OutputMode mode);
    // Every line goes to `writer` as soon as it is complete.
    SimOutput(OutputMode mode, Writer writer);
    // Lines gather in the buffer, each with its line break, until they are
    // taken: made on one thread, written by an output on another.
    struct Gathering {};
    SimOutput(OutputMode mode, Gathering);
    ~SimOutput(); // writes what is still buffered
    SimOutput(const SimOutput &) = delete;
    SimOutput &operator=(const SimOutput &) = delete;

    void listening(const ListenerLabel &l, const std::string &host, std::uint16_t port,
                   std::optional<double> clockMHz, bool refusing);
    void ready(std::size_t listeners);
    void note(const std::string &text);
    void opened(const ListenerLabel &l, int conn, const std::string &peer);
    void command(const ListenerLabel &l, int conn, const DecodedCommand &cmd);
    void streamError(const ListenerLabel &l, int conn, const StreamError &error);
    void closed(const ListenerLabel &l, int conn, const CloseInfo &info);
    void modelNote(const ListenerLabel &l, int conn, const ModelNote &note);
    void state(const ListenerLabel &l, int conn, const ControllerModel &model);
    void stopped(const std::string &reason);

    // Writes the buffered lines to standard output.
    void flush();

    // Of an output that gathers: the size of the lines gathered, and the lines
    // themselves, handed over in `into`, whose room the output keeps in turn.
    std::size_t gathered() const { return buffer_.size(); }
    void takeLines(OutputBuffer &into) {
        into.swap(buffer_);
        buffer_.clear();
    }
    // Whole lines, with their line breaks, that a gathering output made.
    void madeLines(std::string_view lines) {
        buffer_.append(lines);
        lineWritten();
    }

  private:
    // Buffered lines are written once they pass this, whatever the chunk: the
    // buffer stays small however much one chunk brings.
    static constexpr std::size_t FLUSH_THRESHOLD = 64 * 1024;

    enum class Urgency { Chunk, Step }; // Step: written at once

    void writeKeptCommand(const CommandLine &line, std::string_view digits);
    void writeNewCommand(const ListenerLabel &l, int conn, const DecodedCommand &cmd,
                         std::string_view digits);
    std::optional<std::size_t> renderCommand(const ListenerLabel &l, int conn,
                                             const DecodedCommand &cmd, std::string_view digits);
    // The JSON line through its shape; nothing when the command has no usable shape.
    std::optional<std::size_t> renderJsonCommand(const ListenerLabel &l, int conn,
                                                 const DecodedCommand &cmd,
                                                 std::string_view digits);
    std::size_t renderJsonMembers(const ListenerLabel &l, int conn, const DecodedCommand &cmd);
    bool makeShape(CommandShape &shape, const CommandShapeKey &key, const ListenerLabel &l,
                   const DecodedCommand &cmd);
    void renderState(const ListenerLabel &l, int conn, const ControllerModel &model,
                     std::size_t (&holeAt)[2], OutputBuffer &out);
    // The two counts a state line shows, when they are written in their
    // places rather than left out.
    struct StateCounts {
        std::int64_t events;
        std::int64_t updates;
    };
    void renderHumanState(const ListenerLabel &l, const ControllerModel &model,
                          std::size_t (&holeAt)[2], OutputBuffer &out,
                          const StateCounts *counts = nullptr);
    // The JSON state line through its shape; false when it has no usable shape.
    bool renderJsonState(const ListenerLabel &l, int conn, const ControllerModel &model,
                         std::size_t (&holeAt)[2], OutputBuffer &out,
                         const StateCounts *counts = nullptr);
    bool renderStateWithCounts(const ListenerLabel &l, int conn, const ControllerModel &model,
                               const StateCounts &counts);
    bool makeShape(StateShape &shape, const StateShapeKey &key, const ListenerLabel &l,
                   const ControllerModel &model);

    void beginJson(std::string_view kind);
    void add(std::string_view key, JsonMember::Value value) { members_.push_back({key, value}); }
    void addLabel(const ListenerLabel &l, int conn);
    // A shape's label, its connection's number left out as the hole `connHole`.
    void addShapeLabel(const ListenerLabel &l, bool withConn, std::size_t connHole);
    // Writes the members gathered for a shape into it, with every value left
    // out, and places its `holes` holes; false when a value's place cannot be told.
    template <class Key>
    bool writeShape(LineShape<Key> &shape, const Key &key, std::size_t holes, std::size_t connHole);
    // A model note's fields; whether all their keys are texts that stay
    // where they lie (the model's own).
    bool addNoteFields(const Fields &fields);
    // Keys of the simulator's own literals, unless told otherwise.
    void writeJsonMembers(JsonKeys keys = JsonKeys::Lasting);
    void writeNewJsonNote(const ListenerLabel &l, int conn, const ModelNote &note);
    bool renderJsonNote(const ListenerLabel &l, int conn, const ModelNote &note);
    bool makeShape(NoteShape &shape, const ListenerLabel &l, int conn, const ModelNote &note,
                   const std::array<const char *, NOTE_SHAPE_FIELDS> &fieldKeys);
    void endLine(Urgency urgency);
    // Ends a line written straight into the buffer, its line break included
    // unless lines go to a writer: the commonest lines need no more.
    void lineWritten() {
        if (writer_)
            return endLine(Urgency::Chunk);
        if (lineByLine_ || buffer_.size() >= FLUSH_THRESHOLD) [[unlikely]]
            flush();
    }

    OutputMode mode_;
    Writer writer_;
    bool lineByLine_ = false;         // standard output is a terminal
    bool gathering_ = false;          // lines are taken, never written
    OutputBuffer buffer_;             // lines made, waiting to be written
    std::string line_;                // a line made afresh, before it joins the buffer
    std::vector<JsonMember> members_; // the JSON line being made; kept to reuse its room
    std::string problems_;            // joined problem texts of the command being written
    CommandLineCache commandLines_;
    CommandShapes commandShapes_; // JSON command lines made afresh
    JsonKeyOrders keyOrders_;
    OffsetDigits offsetDigits_; // of the last command line written
    NumberTexts numberTexts_;   // of the doubles of command and state lines
    StateLineCache stateLines_;
    StateLine unkeptState_;   // a state line made while the cache rests
    StateShapes stateShapes_; // JSON state lines made afresh
    NoteShapes noteShapes_;   // JSON model lines made afresh
    NoteLineCache noteLines_; // JSON model lines
};

// Rendering helpers, shared with the tests.
std::string jsonLine(const Fields &fields);    // one JSON object, keys sorted
std::string humanFields(const Fields &fields); // "k=v k=v"
std::string formatNumber(double value);        // shortest text that reads back the same

} // namespace sim
