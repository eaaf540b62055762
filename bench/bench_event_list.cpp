// Building the RAM-load list: the work between the operator's press and the
// first byte on the wire, against a bare copy of the same finished list.
#include "app/core/event_list.h"
#include "app/panel.h"
#include "bench/ram_load_lists.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The 3000 MHz constant-frequency load: divider command, ten commands.
void BM_BuildEventListConstFreq(benchmark::State &state) {
    const LaserProperty laser = bench::benchLaser();
    for (auto _ : state) {
        EventListBuild build = buildEventList(laser, MODE_CONST_FREQ, 3000.0, 0.0, 0.0);
        benchmark::DoNotOptimize(build.list.count);
    }
}
BENCHMARK(BM_BuildEventListConstFreq);

// The same ten commands made the barest way: one heap buffer per command,
// filled by copying the finished bytes, in a list of just those entries.
void BM_BareEventListConstFreq(benchmark::State &state) {
    const EventListBuild model =
        buildEventList(bench::benchLaser(), MODE_CONST_FREQ, 3000.0, 0.0, 0.0);
    const std::size_t count = static_cast<std::size_t>(model.list.count);
    for (auto _ : state) {
        std::vector<std::unique_ptr<unsigned char[]>> buffers(count);
        std::vector<int> lengths(count, 0);
        for (std::size_t i = 1; i < count; ++i) {
            const int n = model.list.lengths[i];
            buffers[i] =
                std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(n));
            std::memcpy(buffers[i].get(), model.list.buffers[i].get(), static_cast<std::size_t>(n));
            lengths[i] = n;
        }
        benchmark::DoNotOptimize(buffers.data());
        benchmark::DoNotOptimize(lengths.data());
    }
}
BENCHMARK(BM_BareEventListConstFreq);

// The longest list the builder makes: negative lock, divider, scan (13 commands).
void BM_BuildEventListDdsScan(benchmark::State &state) {
    const LaserProperty laser = bench::benchLaser();
    for (auto _ : state) {
        EventListBuild build = buildEventList(laser, MODE_DDS_SCAN, -3000.0, -2000.0, 100.0);
        benchmark::DoNotOptimize(build.list.count);
    }
}
BENCHMARK(BM_BuildEventListDdsScan);

} // namespace
