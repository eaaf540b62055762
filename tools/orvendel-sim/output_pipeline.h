// The simulator's lines, made on two threads and written on one.
//
// Making a stream's lines costs about twice what splitting it and running
// the model cost. So with two CPUs or more, the connections' thread hands the
// command lines and model notes to a worker, and makes the state lines
// itself, while the worker makes the lines of the chunks before. What the
// connections tell is gathered into a batch in the order they tell it: the
// chunks they read, which the worker splits again with splitters of its own
// (the bytes are a few times smaller than what they decode into), the notes,
// the state lines as text, and the rare lines of other kinds. The worker
// writes the batches in the order they were handed over, so the lines read
// to the byte as if they were made and written on the spot. With one CPU,
// they are.
//
// A batch is handed over when its chunks reach a few kilobytes, at every
// flush, and at once for the lines that mark a step (listening, ready, note,
// open, close, stopped), which the output writes as soon as it makes them. At
// most BATCHES are under way: a connection whose lines are not yet written
// waits, as it waited for standard output when it wrote them itself.
#pragma once

#include "app/core/decode/decoded_command.h"
#include "app/core/decode/decoder.h"
#include "tools/orvendel-sim/controller_model.h"
#include "tools/orvendel-sim/listener_label.h"
#include "tools/orvendel-sim/pipeline_batch.h"
#include "tools/orvendel-sim/sim_output.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class OutputPipeline {
  public:
    enum class Lanes { One, Two }; // lines made on the spot, or on a worker beside
    // Two when this process may run on two CPUs or more.
    static Lanes lanesHere();

    // Read bytes a batch gathers before it is handed over, unless told otherwise.
    static constexpr std::size_t HAND_OVER_BYTES = 8192; // two chunks of a busy connection

    explicit OutputPipeline(OutputMode mode, Lanes lanes = lanesHere(),
                            std::size_t handOverBytes = HAND_OVER_BYTES);
    ~OutputPipeline(); // every line told is written first
    OutputPipeline(const OutputPipeline &) = delete;
    OutputPipeline &operator=(const OutputPipeline &) = delete;

    void listening(const ListenerLabel &l, const std::string &host, std::uint16_t port,
                   std::optional<double> clockMHz, bool refusing);
    void ready(std::size_t listeners);
    void note(const std::string &text);
    void opened(const ListenerLabel &l, int conn, const std::string &peer);
    void streamError(const ListenerLabel &l, int conn, const StreamError &error);
    void closed(const ListenerLabel &l, int conn, const CloseInfo &info);
    void stopped(const std::string &reason);

    // A chunk of connection `conn`'s stream, told before its commands,
    // with the DDS clock its splitter decodes by. Labels must stay until
    // drain() returns.
    void chunk(const ListenerLabel &l, int conn, std::optional<double> clockMHz,
               std::span<const std::uint8_t> bytes);
    // The next command of the last chunk, before what the model tells of it.
    void command(const ListenerLabel &l, int conn, const DecodedCommand &cmd) {
        if (!threaded_)
            return made_.command(l, conn, cmd);
        std::vector<PipelineEntry> &entries = gathering_->entries;
        if (!entries.empty() && entries.back().kind == PipelineEntry::Kind::Commands)
            ++entries.back().value;
        else
            entries.push_back({PipelineEntry::Kind::Commands, 1});
    }
    void modelNote(const ListenerLabel &l, int conn, const ModelNote &note);
    void state(const ListenerLabel &l, int conn, const ControllerModel &model);

    // A chunk of a connection is done: its batch is handed over once it is big enough.
    void chunkDone() {
        if (threaded_ && gathering_->bytes.size() >= handOverBytes_)
            handOver(false);
    }
    // The lines told so far are to be written.
    void flush();
    // Returns once every line told so far is written.
    void drain();

  private:
    // Many small batches: one is filled again only long after the worker
    // read it (64 batches of 8 KiB read, and the lines they bring: a few
    // megabytes), when its memory has left the worker's own cache. Where
    // the two cores lie apart, writing a line the other core still holds
    // costs several times a line from the cache all cores share; eight
    // batches of 16 KiB measured a third slower on such a machine.
    static constexpr std::size_t BATCHES = 64;

    // What the worker keeps of a connection: its stream's splitter, and the
    // commands of its last chunk, written as the connection tells them.
    struct Decoding {
        explicit Decoding(std::optional<double> clockMHz) : splitter(clockMHz) {}
        StreamSplitter splitter;
        const ListenerLabel *label = nullptr;
        int conn = 0;
        std::vector<DecodedCommand> commands;
        std::size_t next = 0;
    };

    // A line of another kind; a step is written at once.
    void other(std::function<void(SimOutput &)> write, bool step);
    void handOver(bool flush);
    // Returns once `ready()`; `sleeps` tells the other side to wake this one through `woken`.
    template <class Ready>
    void await(Ready ready, std::atomic<bool> &sleeps, std::condition_variable &woken);
    void wake(const std::atomic<bool> &sleeps, std::condition_variable &woken);

    // The worker's.
    void run();
    void write(SimOutput &out, const PipelineBatch &batch);
    void decode(const PipelineBatch &batch, const PipelineEntry &chunk, std::size_t begin,
                std::size_t clock);
    const ListenerLabel &own(const ListenerLabel *label);

    OutputMode mode_;
    bool threaded_;
    std::size_t handOverBytes_;
    // The connections' thread's own: the lines it makes (all of them when not
    // threaded), and the batch being gathered, batches_[handedOver_ % BATCHES].
    SimOutput made_;
    std::array<PipelineBatch, BATCHES> batches_;
    PipelineBatch *gathering_ = batches_.data();
    bool unflushed_ = false; // a batch went without a flush since the last

    // Batches handed over and written so far; the one being gathered is free
    // once handedOver_ - written_ < BATCHES. Each side waits for the other
    // by looking for a while, then asleep: a batch takes some tens of
    // microseconds, and waking a thread costs about as much.
    alignas(CACHE_SPAN) std::atomic<std::size_t> handedOver_{0}; // by the connections' thread
    alignas(CACHE_SPAN) std::atomic<std::size_t> written_{0};    // by the worker
    alignas(CACHE_SPAN) std::atomic<bool> workerSleeps_{false};
    std::atomic<bool> tellerSleeps_{false}; // the connections' thread, waiting for the worker
    std::atomic<bool> stopping_{false};
    std::mutex mutex_; // held to fall asleep and to wake the other
    std::condition_variable handed_;
    std::condition_variable wrote_;

    // The worker's own, by connection; a connection's goes with its close line.
    alignas(CACHE_SPAN) std::map<int, Decoding> decodings_;
    Decoding *decoding_ = nullptr; // of the last chunk written
    ModelNote note_;               // the note being written, made from its record
    // Copies of the listeners' labels, read for every line: a label lies
    // beside its listener's model, which the connections' thread keeps writing.
    std::map<const ListenerLabel *, ListenerLabel> labels_;
    const ListenerLabel *lastLabel_ = nullptr;
    const ListenerLabel *lastOwn_ = nullptr;
    std::thread worker_;
};

} // namespace sim
