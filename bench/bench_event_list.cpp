// Building the RAM-load list: the work between the operator's press and the
// first byte on the wire.
#include "app/core/event_list.h"
#include "app/panel.h"

#include <benchmark/benchmark.h>

namespace {

LaserProperty benchLaser() {
    LaserProperty laser{};
    laser.ddsClock = 1000.0; // MHz
    laser.cpSetting1 = 20;
    laser.cpSetting2 = 6;
    laser.cpSetting3 = 6;
    return laser;
}

// The worked example's shape: divider command, ten commands.
void BM_BuildEventListConstFreq(benchmark::State &state) {
    const LaserProperty laser = benchLaser();
    for (auto _ : state) {
        EventListBuild build = buildEventList(laser, MODE_CONST_FREQ, 3000.0, 0.0, 0.0);
        benchmark::DoNotOptimize(build.list.count);
    }
}
BENCHMARK(BM_BuildEventListConstFreq);

// The longest list the builder makes: negative lock, divider, scan (13 commands).
void BM_BuildEventListDdsScan(benchmark::State &state) {
    const LaserProperty laser = benchLaser();
    for (auto _ : state) {
        EventListBuild build = buildEventList(laser, MODE_DDS_SCAN, -3000.0, -2000.0, 100.0);
        benchmark::DoNotOptimize(build.list.count);
    }
}
BENCHMARK(BM_BuildEventListDdsScan);

} // namespace
