#include "bench/ram_load_lists.h"

#include "app/core/event_list.h"
#include "app/panel.h"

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

std::vector<std::uint8_t> wireBytes(int mode, double freq, double endFreq, double scanTime) {
    const EventListBuild build = buildEventList(benchLaser(), mode, freq, endFreq, scanTime);
    if (LibErrors.count != 0)
        throw std::logic_error("the bench's RAM load was refused");
    std::vector<std::uint8_t> bytes;
    for (int i = 1; i < build.list.count; ++i) {
        const auto n = static_cast<std::size_t>(build.list.lengths[static_cast<std::size_t>(i)]);
        const unsigned char *b = build.list.buffers[static_cast<std::size_t>(i)].get();
        bytes.insert(bytes.end(), b, b + n);
    }
    return bytes;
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
    stream.reserve(size + constant.size() + scan.size());
    while (stream.size() < size) {
        stream.insert(stream.end(), constant.begin(), constant.end());
        stream.insert(stream.end(), scan.begin(), scan.end());
    }
    return stream;
}

} // namespace bench
