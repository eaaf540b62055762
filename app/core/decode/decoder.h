// The stream decoder, plain C++: bytes in, decoded commands out. The splitter
// takes a connection's stream in chunks of any size and cuts it by the
// command formats alone. The simulator and the encoder fuzzer read the
// controller's side of the protocol through it. Its names stay in namespace
// sim, where the simulator's code reaches them.
#pragma once

#include "app/core/decode/decoded_command.h"
#include "app/core/decode/protocol.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

// Decodes one complete command. `bytes` begins with the event marker when the
// command came as an event; its length must be exactly the command's length
// (plus the marker), otherwise std::invalid_argument is thrown.
DecodedCommand decodeCommand(std::span<const std::uint8_t> bytes,
                             std::optional<double> clockMHz = std::nullopt,
                             std::uint64_t offset = 0);

struct StreamError {
    enum class Kind { UnknownOpcode, MarkerAfterMarker, CutOff };
    Kind kind = Kind::UnknownOpcode;
    std::uint64_t offset = 0;        // of the offending byte, or of the cut-off command's start
    std::vector<std::uint8_t> bytes; // the bytes of the broken command received so far
    std::string message;
};

class StreamSplitter {
  public:
    explicit StreamSplitter(std::optional<double> clockMHz = std::nullopt) : clock_(clockMHz) {}

    // Appends every command completed by `chunk` to `out`. Returns false once
    // the stream is broken (see error()); from then on nothing more is read.
    bool feed(std::span<const std::uint8_t> chunk, std::vector<DecodedCommand> &out);

    // The stream has ended: a command still incomplete is reported as cut
    // off. Returns false when the stream is (now) broken.
    bool finish();

    const std::optional<StreamError> &error() const { return error_; }
    std::uint64_t bytesSeen() const { return offset_; }
    std::size_t pendingSize() const { return pendingLen_; }

  private:
    // Decodes the whole commands at the start of `bytes`; returns the bytes taken.
    std::size_t takeWhole(std::span<const std::uint8_t> bytes, std::vector<DecodedCommand> &out);
    void take(std::uint8_t byte, std::vector<DecodedCommand> &out);
    void fail(StreamError::Kind kind, std::uint64_t offset, std::string message);

    std::optional<double> clock_;
    std::array<std::uint8_t, MAX_FRAME_SIZE> pending_{};
    std::size_t pendingLen_ = 0;
    std::size_t needed_ = 0; // frame length once the opcode is known, else 0
    std::uint64_t offset_ = 0;
    std::optional<StreamError> error_;
};

// Splits a whole stream at once: the commands, and the error if it broke or
// ended inside a command.
struct SplitResult {
    std::vector<DecodedCommand> commands;
    std::optional<StreamError> error;
};
SplitResult splitStream(std::span<const std::uint8_t> bytes,
                        std::optional<double> clockMHz = std::nullopt);

// Physical meaning of the DDS and DAC words; clocks in MHz. Inline: every
// command line and state line that shows one computes it, and a call each
// cost more than the arithmetic.
namespace detail {
constexpr double TWO_POW_32 = 4294967296.0;
constexpr double CLOCKS_PER_UPDATE = 8.0; // one sweep update period is 8 DDS clock cycles
} // namespace detail

inline double ddsFrequencyMHz(std::uint32_t word, double clockMHz) {
    return word * clockMHz / detail::TWO_POW_32;
}
inline double sweepStepMHz(std::int32_t step, double clockMHz) {
    return step * clockMHz / detail::TWO_POW_32;
}
inline double sweepIntervalUs(std::uint16_t interval, double clockMHz) {
    return interval * detail::CLOCKS_PER_UPDATE / clockMHz;
}
inline std::optional<double> sweepRateMHzPerMs(std::int32_t step, std::uint16_t interval,
                                               double clockMHz) {
    if (interval == 0)
        return std::nullopt;
    return sweepStepMHz(step, clockMHz) / (sweepIntervalUs(interval, clockMHz) / 1000.0);
}
inline double dacVolts(std::uint16_t code) {
    return code / 1000.0;
}

// "C1 A5 00 00 00 00 18": upper-case pairs separated by spaces.
std::string hexBytes(std::span<const std::uint8_t> bytes);

} // namespace sim
