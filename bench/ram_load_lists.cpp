/*
 * Runs the core's list builder for a fixed laser and joins the buffers of each finished list into
 * one flat byte vector. A refused setting comes back as an empty vector: the fixed loads treat
 * that as an error, while the random loads draw another setting. The random helpers share one
 * generator by reference, so adding, removing or reordering a draw changes every action after it.
 */
#include "bench/ram_load_lists.h"

#include "app/core/event_list.h"
#include "app/panel.h"
#include "devicelib/commands.h"

#include <random>
#include <stdexcept>

namespace bench {

LaserProperty benchLaser() {
    LaserProperty laser{};
    laser.ddsClock = 1000.0; // MHz
    laser.cpSetting1 = 20;
    laser.cpSetting2 = 6;
    laser.cpSetting3 = 6;
    return laser;
}

namespace {

constexpr int kMaxTries = 1000; // random settings until the build takes one

// The list's bytes; empty when the build refused the setting.
std::vector<std::uint8_t> builtBytes(int mode, double freq, double endFreq, double scanTime) {
    // The outcome is read from the global LibErrors straight after the build. The retries in
    // randomRamLoad can only succeed if a new build brings this count back to zero.
    const EventListBuild build = buildEventList(benchLaser(), mode, freq, endFreq, scanTime);
    if (LibErrors.count != 0)
        return {};
    std::vector<std::uint8_t> bytes;
    // Entry 0 carries no bytes to send, so a count of 11 joins entries 1 to 10.
    for (int i = 1; i < build.list.count; ++i) {
        const auto n = static_cast<std::size_t>(build.list.lengths[static_cast<std::size_t>(i)]);
        const unsigned char *b = build.list.buffers[static_cast<std::size_t>(i)].get();
        bytes.insert(bytes.end(), b, b + n);
    }
    return bytes;
}

std::vector<std::uint8_t> wireBytes(int mode, double freq, double endFreq, double scanTime) {
    std::vector<std::uint8_t> bytes = builtBytes(mode, freq, endFreq, scanTime);
    if (bytes.empty())
        throw std::logic_error("the bench's RAM load was refused");
    return bytes;
}

std::vector<std::uint8_t> randomRamLoad(std::mt19937 &random) {
    std::uniform_real_distribution<double> magnitude(200.0, 6400.0), sweep(-1000.0, 1000.0),
        scanTime(0.1, 1000.0);
    std::bernoulli_distribution scan(0.5), negative(0.5);
    for (int i = 0; i < kMaxTries; ++i) {
        const double freq = (negative(random) ? -1 : 1) * magnitude(random);
        std::vector<std::uint8_t> bytes =
            scan(random) ? builtBytes(MODE_DDS_SCAN, freq, freq + sweep(random), scanTime(random))
                         : builtBytes(MODE_CONST_FREQ, freq, 0.0, 0.0);
        // An empty vector means the build refused the setting, so the next try draws a new sign,
        // magnitude and mode.
        if (!bytes.empty())
            return bytes;
    }
    throw std::logic_error("no random RAM-load setting was taken");
}

std::vector<std::uint8_t> randomOneCommand(std::mt19937 &random) {
    std::uniform_int_distribution<int> kind(0, 2), slot(0, 4);
    int length = 0;
    const int which = kind(random);
    const CmdBuffer buffer = which == 0   ? cmd_ddsReset(&length)
                             : which == 1 ? cmd_setAutoConfig(slot(random), &length)
                                          : cmd_exctAutoConfig(slot(random), &length);
    // The command call has written the length through the pointer by now. The bytes are copied
    // because the buffer ends with this function.
    return std::vector<std::uint8_t>(buffer.get(), buffer.get() + length);
}

} // namespace

std::vector<std::uint8_t> constantFrequencyLoad() {
    return wireBytes(MODE_CONST_FREQ, 3000.0, 0.0, 0.0);
}

std::vector<std::uint8_t> ddsScanLoad() {
    return wireBytes(MODE_DDS_SCAN, -3000.0, -2000.0, 100.0);
}

std::vector<std::uint8_t> loadStream(std::size_t size) {
    const std::vector<std::uint8_t> constant = constantFrequencyLoad();
    const std::vector<std::uint8_t> scan = ddsScanLoad();
    std::vector<std::uint8_t> stream;
    // The stream grows by whole pairs of loads and so overshoots by less than one pair. With pairs
    // of 300 bytes, a size of 1000 gives 1200, still within the reserve.
    stream.reserve(size + constant.size() + scan.size());
    while (stream.size() < size) {
        stream.insert(stream.end(), constant.begin(), constant.end());
        stream.insert(stream.end(), scan.begin(), scan.end());
    }
    return stream;
}

std::vector<std::vector<std::uint8_t>> variedActions(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::bernoulli_distribution ramLoad(0.8);
    std::vector<std::vector<std::uint8_t>> actions;
    actions.reserve(count);
    while (actions.size() < count)
        actions.push_back(ramLoad(random) ? randomRamLoad(random) : randomOneCommand(random));
    return actions;
}

} // namespace bench
