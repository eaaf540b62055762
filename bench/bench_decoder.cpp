// The stream decoder's throughput on what the controller mostly receives:
// RAM-load lists back to back, fed in the simulator's read-sized chunks.
// Compared in the same run with a bare pass over the same buffer (a sum of
// its bytes), the least any reader of the stream costs.
#include "app/core/decode/decoder.h"
#include "bench/ram_load_lists.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <numeric>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::size_t kStreamBytes = 1 << 20; // about 1 MiB of lists
constexpr std::size_t kChunkBytes = 4096;     // what the simulator takes per read

// Constant-frequency and scan lists in turn, until the stream is full.
const std::vector<std::uint8_t> &ramLoadStream() {
    static const std::vector<std::uint8_t> stream = bench::loadStream(kStreamBytes);
    return stream;
}

void BM_StreamBaselineSum(benchmark::State &state) {
    const std::vector<std::uint8_t> &stream = ramLoadStream();
    for (auto _ : state) {
        const std::span<const std::uint8_t> all(stream);
        for (std::size_t at = 0; at < all.size(); at += kChunkBytes) {
            const auto chunk = all.subspan(at, std::min(kChunkBytes, all.size() - at));
            benchmark::DoNotOptimize(std::accumulate(chunk.begin(), chunk.end(), 0u));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_StreamBaselineSum);

void BM_StreamSplitter(benchmark::State &state) {
    const std::vector<std::uint8_t> &stream = ramLoadStream();
    std::vector<sim::DecodedCommand> batch;
    std::size_t commands = 0;
    for (auto _ : state) {
        sim::StreamSplitter splitter(1000.0);
        const std::span<const std::uint8_t> all(stream);
        for (std::size_t at = 0; at < all.size(); at += kChunkBytes) {
            batch.clear();
            if (!splitter.feed(all.subspan(at, std::min(kChunkBytes, all.size() - at)), batch))
                throw std::logic_error("bench stream broke");
            commands += batch.size();
        }
        benchmark::DoNotOptimize(commands);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_StreamSplitter);

} // namespace
