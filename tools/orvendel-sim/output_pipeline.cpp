/*
 * Turns what one thread tells about connections into output lines, either on the spot through
 * made_ or, with two lanes, through a ring of batches that a worker thread empties. The telling
 * methods append entries to the batch gathering_ points to, and handOver() passes it on by raising
 * handedOver_. run() replays each batch's entries in order into a SimOutput of its own and then
 * raises written_. These two counters decide who may touch a batch, so no batch is locked while it
 * is filled or read. The telling methods, flush() and drain() must all be called from one thread,
 * since they change gathering_ without a lock.
 */
#include "tools/orvendel-sim/output_pipeline.h"

#include <sched.h>

namespace sim {

namespace {

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Some tens of microseconds of looking before falling asleep.
constexpr int SPINS = 2000;

SimOutput madeOutput(OutputMode mode, OutputPipeline::Lanes lanes) {
    // With a worker, this output only collects its text, which handOver() moves into the batch;
    // the worker's own SimOutput does the writing.
    if (lanes == OutputPipeline::Lanes::Two)
        return SimOutput(mode, SimOutput::Gathering{});
    return SimOutput(mode);
}

} // namespace

OutputPipeline::Lanes OutputPipeline::lanesHere() {
    cpu_set_t cpus;
    // The mask holds the CPUs the calling thread may use, not those the machine has: pinned to one
    // CPU of eight, it gets One. A failed call also falls back to One.
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return Lanes::One;
    return CPU_COUNT(&cpus) >= 2 ? Lanes::Two : Lanes::One;
}

OutputPipeline::OutputPipeline(OutputMode mode, Lanes lanes, std::size_t handOverBytes)
    : mode_(mode), threaded_(lanes == Lanes::Two), handOverBytes_(handOverBytes),
      made_(madeOutput(mode, lanes)) {
    // Started in the body, when every member run() uses has been initialised.
    if (threaded_)
        worker_ = std::thread([this] { run(); });
}

OutputPipeline::~OutputPipeline() {
    if (!threaded_)
        return;
    // Must come before stopping_ is set and the worker joined, so that the last batch is handed
    // over and written.
    drain();
    stopping_.store(true);
    {
        const std::lock_guard lock(mutex_);
        handed_.notify_all();
    }
    worker_.join();
}

void OutputPipeline::listening(const ListenerLabel &l, const std::string &host, std::uint16_t port,
                               std::optional<double> clockMHz, bool refusing) {
    other([=](SimOutput &o) { o.listening(l, host, port, clockMHz, refusing); }, true);
}

void OutputPipeline::ready(std::size_t listeners) {
    other([=](SimOutput &o) { o.ready(listeners); }, true);
}

void OutputPipeline::note(const std::string &text) {
    other([=](SimOutput &o) { o.note(text); }, true);
}

void OutputPipeline::opened(const ListenerLabel &l, int conn, const std::string &peer) {
    other([=](SimOutput &o) { o.opened(l, conn, peer); }, true);
}

void OutputPipeline::streamError(const ListenerLabel &l, int conn, const StreamError &error) {
    other([=](SimOutput &o) { o.streamError(l, conn, error); }, false);
}

void OutputPipeline::closed(const ListenerLabel &l, int conn, const CloseInfo &info) {
    other(
        [=, this](SimOutput &o) {
            o.closed(l, conn, info);
            // Erased on the worker, in entry order, after the connection's last commands are
            // written. A later connection with the same number then starts with a fresh splitter.
            decodings_.erase(conn);
            decoding_ = nullptr;
        },
        true);
}

void OutputPipeline::stopped(const std::string &reason) {
    other([=](SimOutput &o) { o.stopped(reason); }, true);
}

void OutputPipeline::chunk(const ListenerLabel &l, int conn, std::optional<double> clockMHz,
                           std::span<const std::uint8_t> bytes) {
    if (!threaded_)
        return;
    PipelineBatch &b = *gathering_;
    b.bytes.insert(b.bytes.end(), bytes.begin(), bytes.end());
    b.clocks.push_back(clockMHz);
    // The entry keeps the end offset only: chunks of 4096 and 100 bytes give 4096 and 4196, and
    // write() takes each start from the end before it.
    b.entries.push_back({PipelineEntry::Kind::Chunk, b.bytes.size(), conn, &l});
}

void OutputPipeline::modelNote(const ListenerLabel &l, int conn, const ModelNote &note) {
    if (!threaded_)
        return made_.modelNote(l, conn, note);
    PipelineBatch &b = *gathering_;
    b.addNote(note);
    b.entries.push_back({PipelineEntry::Kind::Note, b.notes.size() - 1, conn, &l});
}

// Made here: the state line is the costliest of the model's, and the
// worker has the command lines to make meanwhile.
void OutputPipeline::state(const ListenerLabel &l, int conn, const ControllerModel &model) {
    // The text is made before this returns, so the next command may change the model while the
    // worker is still busy.
    made_.state(l, conn, model);
    if (!threaded_)
        return;
    std::vector<PipelineEntry> &entries = gathering_->entries;
    const std::size_t end = made_.gathered();
    // State lines in a row share one entry. Moving its end is enough, as its start is the end of
    // the entry before.
    if (!entries.empty() && entries.back().kind == PipelineEntry::Kind::Lines)
        entries.back().value = end;
    else
        entries.push_back({PipelineEntry::Kind::Lines, end});
}

void OutputPipeline::other(std::function<void(SimOutput &)> write, bool step) {
    if (!threaded_)
        return write(made_);
    PipelineBatch &b = *gathering_;
    b.others.push_back(std::move(write)); // labels and texts as copies
    b.entries.push_back({PipelineEntry::Kind::Other, b.others.size() - 1});
    if (step)
        handOver(false);
}

void OutputPipeline::flush() {
    if (!threaded_)
        return made_.flush();
    // An empty batch still goes out if an earlier one went without a flush, because only a batch
    // can carry the flush to the worker.
    if (gathering_->empty() && !unflushed_)
        return;
    handOver(true);
}

void OutputPipeline::drain() {
    flush();
    if (!threaded_)
        return;
    const std::size_t handed = handedOver_.load();
    await([this, handed] { return written_.load() == handed; }, tellerSleeps_, wrote_);
}

void OutputPipeline::handOver(bool flush) {
    PipelineBatch &b = *gathering_;
    made_.takeLines(b.lines);
    b.flush = flush;
    unflushed_ = !flush;
    const std::size_t handed = handedOver_.load(std::memory_order_relaxed) + 1;
    // Publishes the batch: everything in it must be set before this store, as the worker may read
    // it straight after.
    handedOver_.store(handed);
    wake(workerSleeps_, handed_);
    // The worker writes to standard output and nothing else holds it up:
    // this waits no longer than the single-threaded output waited there.
    await([this, handed] { return handed - written_.load() < BATCHES; }, tellerSleeps_, wrote_);
    // With 64 batches, handed = 64 leads back to batch 0, which is free only once written_ is at
    // least 1. Clearing it before the wait would pull it from under the worker.
    gathering_ = &batches_[handed % BATCHES];
    gathering_->clear();
}

// Sequentially consistent throughout: either the waker sees `sleeps` set, or
// the sleeper's last look under the lock sees what the waker stored.
template <class Ready>
void OutputPipeline::await(Ready ready, std::atomic<bool> &sleeps, std::condition_variable &woken) {
    for (int i = 0; i < SPINS; ++i) {
        if (ready())
            return;
        pause();
    }
    std::unique_lock lock(mutex_);
    sleeps.store(true);
    woken.wait(lock, ready);
    sleeps.store(false);
}

void OutputPipeline::wake(const std::atomic<bool> &sleeps, std::condition_variable &woken) {
    if (!sleeps.load())
        return;
    // Without the lock, the notification could fall between the sleeper's last look and its going
    // to sleep, and be lost.
    const std::lock_guard lock(mutex_);
    woken.notify_all();
}

void OutputPipeline::run() {
    // Made here, so that its memory comes from the worker's own heap and lies
    // apart from what the connections' thread writes.
    SimOutput out(mode_);
    for (std::size_t written = 0;; ++written) {
        await([this, written] { return written < handedOver_.load() || stopping_.load(); },
              workerSleeps_, handed_);
        // Stopping alone does not end the loop: batches still outstanding are written first.
        if (written == handedOver_.load())
            return; // stopping, and every batch written
        write(out, batches_[written % BATCHES]);
        // Gives the batch back; the worker must not read it after this.
        written_.store(written + 1);
        wake(tellerSleeps_, wrote_);
    }
}

void OutputPipeline::write(SimOutput &out, const PipelineBatch &batch) {
    std::size_t chunkBegin = 0;
    std::size_t chunks = 0;
    std::size_t linesBegin = 0;
    for (const PipelineEntry &e : batch.entries) {
        switch (e.kind) {
        case PipelineEntry::Kind::Chunk:
            decode(batch, e, chunkBegin, chunks++);
            chunkBegin = e.value;
            break;
        case PipelineEntry::Kind::Commands:
            // A chunk's commands may be split by notes or state lines: runs of 3 and 2 take next
            // from 0 to 3, then to 5.
            for (std::size_t i = 0; i < e.value; ++i)
                out.command(*decoding_->label, decoding_->conn,
                            decoding_->commands[decoding_->next++]);
            break;
        case PipelineEntry::Kind::Lines:
            out.madeLines(batch.lines.view().substr(linesBegin, e.value - linesBegin));
            linesBegin = e.value;
            break;
        case PipelineEntry::Kind::Note:
            batch.noteOf(batch.notes[e.value], note_);
            out.modelNote(own(e.label), e.conn, note_);
            break;
        case PipelineEntry::Kind::Other:
            batch.others[e.value](out);
            break;
        }
    }
    if (batch.flush)
        out.flush();
}

// The commands of a chunk, decoded as the connection decoded them: the same
// splitter fed the same bytes.
void OutputPipeline::decode(const PipelineBatch &batch, const PipelineEntry &chunk,
                            std::size_t begin, std::size_t clock) {
    // The splitter lives from chunk to chunk, so a command cut by a chunk's end is completed by
    // the next. The clock counts only when the connection is first seen.
    auto it = decodings_.find(chunk.conn);
    if (it == decodings_.end())
        it = decodings_.try_emplace(chunk.conn, batch.clocks[clock]).first;
    decoding_ = &it->second;
    decoding_->label = &own(chunk.label);
    decoding_->conn = chunk.conn;
    decoding_->commands.clear();
    decoding_->next = 0;
    decoding_->splitter.feed(std::span(batch.bytes).subspan(begin, chunk.value - begin),
                             decoding_->commands);
}

const ListenerLabel &OutputPipeline::own(const ListenerLabel *label) {
    if (label != lastLabel_) {
        lastLabel_ = label;
        // Copied at first sight and found by address from then on. Map nodes stay put, so lastOwn_
        // survives later insertions.
        lastOwn_ = &labels_.try_emplace(label, *label).first->second;
    }
    return *lastOwn_;
}

} // namespace sim
