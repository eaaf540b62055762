// Encoding cost: the command set of a typical RAM load, the sweep encoders,
// and every encoder of the table with its example arguments.
#include "devicelib/commands.h"
#include "devicelib/encoder_table.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr double kClockMHz = 1000.0; // a typical DDS clock

// The commands of a DDS-scan RAM load with a negative lock frequency: the
// largest set a sequence build encodes.
int encodeRamLoadSet() {
    std::array<CmdBuffer, 13> buffers;
    std::array<int, 13> lengths{};
    int i = 0;
    buffers[i] = cmd_clearEvents(&lengths[i]), ++i;
    buffers[i] = cmd_ddsReset(&lengths[i]), ++i;
    buffers[i] = cmd_powerDDS(1, &lengths[i]), ++i;
    buffers[i] = cmd_setCPCurent(20, 6, 6, &lengths[i]), ++i;
    buffers[i] = cmd_powerPFD(1, 1, 0, &lengths[i]), ++i;
    buffers[i] = cmd_setSwitchStates(0, 1, &lengths[i]), ++i;
    buffers[i] = cmd_setFreq(0, 93.75, &lengths[i]), ++i;
    buffers[i] = cmd_setPFD_Div(2, &lengths[i]), ++i;
    buffers[i] = cmd_FUD(&lengths[i]), ++i;
    buffers[i] = cmd_setCPRef(1, &lengths[i]), ++i;
    buffers[i] = cmd_FUD(&lengths[i]), ++i;
    buffers[i] = cmd_ScanDDS(31.25, 100.0, &lengths[i]), ++i;
    buffers[i] = cmd_startSeq(1, &lengths[i]), ++i;
    int total = 0;
    for (int n : lengths)
        total += n;
    benchmark::DoNotOptimize(buffers.data());
    return total;
}

void BM_RamLoadCommandSet(benchmark::State &state) {
    ddsClock = kClockMHz;
    int bytes = 0;
    for (auto _ : state) {
        LibErrors.count = 0;
        bytes = encodeRamLoadSet();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * 13);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bytes_per_set"] = bytes;
}
BENCHMARK(BM_RamLoadCommandSet);

// Arguments: width in kHz at the DDS, time in ms. Fast sweeps take the
// step path (|delta| > 1), slow ones the interval path.
template <CmdBuffer (*Encode)(double, double, int *)> void BM_Sweep(benchmark::State &state) {
    ddsClock = kClockMHz;
    const double width = static_cast<double>(state.range(0)) / 1000.0;
    const double time = static_cast<double>(state.range(1));
    int length = 0;
    for (auto _ : state) {
        LibErrors.count = 0;
        CmdBuffer buf = Encode(width, time, &length);
        benchmark::DoNotOptimize(buf.get());
    }
    if (length == 0)
        state.SkipWithError("sweep rejected");
}
BENCHMARK_TEMPLATE(BM_Sweep, cmd_ScanDDS)->Args({31250, 100})->Args({1000, 1000});
BENCHMARK_TEMPLATE(BM_Sweep, cmd_beginDDSRamp)->Args({1000, 1})->Args({1000, 1000});

// One encoder of the table, called with its example arguments.
void BM_Encode(benchmark::State &state, const encoders::Entry *entry) {
    ddsClock = encoders::kExampleClockMHz;
    int length = 0;
    for (auto _ : state) {
        LibErrors.count = 0;
        CmdBuffer buf = encoders::callExample(*entry, &length);
        benchmark::DoNotOptimize(buf.get());
    }
    if (length != entry->length)
        state.SkipWithError("example rejected");
}

// Registered by name ("BM_Encode/setFreq") so that a filter can pick one.
[[maybe_unused]] const int kEveryEncoderRegistered = [] {
    for (const encoders::Entry &entry : encoders::table())
        benchmark::RegisterBenchmark(("BM_Encode/" + std::string(entry.name)).c_str(), BM_Encode,
                                     &entry);
    return 0;
}();

} // namespace
