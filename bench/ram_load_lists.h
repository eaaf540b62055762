// RAM-load lists as they go on the wire, for the benchmarks that feed a
// decoder or copy a list: built by the core exactly as a RAM load builds them.
#pragma once

#include "app/tables.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// A laser with a 1000 MHz DDS clock and charge-pump settings 20/6/6.
LaserProperty benchLaser();

// The bytes of the 3000 MHz constant-frequency load of that laser.
std::vector<std::uint8_t> constantFrequencyLoad();

// The bytes of the longest list the build makes: a DDS scan from -3000 to
// -2000 MHz in 100 ms (negative lock, divider, scan), same laser.
std::vector<std::uint8_t> ddsScanLoad();

// Both loads one after the other, repeated until at least `size` bytes.
std::vector<std::uint8_t> loadStream(std::size_t size);

// `count` actions as a lab sends them, each the bytes of one conversation,
// the same for the same seed: four in five a RAM load of random settings
// that the build accepts (constant frequency or DDS scan, either sign, any
// divider; the DAC scan sends nothing), the others a reset, flash save or
// flash run of a random slot.
std::vector<std::vector<std::uint8_t>> variedActions(std::size_t count, unsigned seed);

} // namespace bench
