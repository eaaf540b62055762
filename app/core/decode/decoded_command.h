// One command as the controller received it: where it lay in the stream, its
// raw bytes and its fields in their typed form.
#pragma once

#include "app/core/decode/protocol.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sim {

// A command without data: ddsReset, FUD, waitForTrigger, StopDDSRamp,
// clearEvents, forceMonCon.
struct NoData {};

// A command with one small integer: powerDDS (state), setProfile (profile),
// setCPRef (reference), setPFD_Div (divider), setAutoConfig and
// exctAutoConfig (slot), startSeq and tcpTrig (flag).
struct ByteValue {
    std::uint8_t value = 0;
};

struct FrequencyWord {
    std::uint8_t profile = 0;
    std::uint32_t word = 0; // tuning word; frequency = word x clock / 2^32
};

struct PfdFlags {
    std::uint8_t byte = 0;
    int first = 0;  // bit 3 clear
    int second = 0; // bit 1
    int third = 0;  // bit 0 clear
};

struct CpCurrent {
    std::uint8_t currentByte = 0;
    std::uint8_t rangeByte = 0;
    int setting1 = 0;            // from bits 7-6
    int setting2 = 0;            // from bits 2-0
    std::optional<int> setting3; // from bits 5-3 and the range byte; none if no setting gives them
};

struct Ramp {
    std::int32_t step = 0;      // tuning-word change per step
    std::uint16_t interval = 0; // update periods (8 clock cycles) between steps
};

struct Scan {
    std::uint8_t constant = 0; // always 1 from the encoder
    std::int32_t step = 0;
    std::uint16_t interval = 0;
    std::uint32_t timeMs = 0;
};

struct DacCode {
    std::uint16_t code = 0; // 1 mV per code
};

struct DacScan {
    std::int16_t interval = 0;
    std::uint16_t constant = 0; // always 1 from the encoder
    std::uint16_t lowCode = 0;
    std::uint16_t highCode = 0;
};

struct Switches {
    std::uint8_t byte = 0;
    int first = 0;  // bit 1
    int second = 0; // bit 0
};

using CommandData = std::variant<NoData, ByteValue, FrequencyWord, PfdFlags, CpCurrent, Ramp, Scan,
                                 DacCode, DacScan, Switches>;

// A command's bytes as received, held inline: a frame is at most
// MAX_FRAME_SIZE bytes, so decoding a command never allocates for them.
class CommandBytes {
  public:
    using value_type = std::uint8_t;
    using const_iterator = const std::uint8_t *;

    CommandBytes() = default;
    explicit CommandBytes(std::span<const std::uint8_t> bytes) { assign(bytes); }

    void assign(std::span<const std::uint8_t> bytes) {
        if (bytes.size() > MAX_FRAME_SIZE)
            throw std::length_error("CommandBytes: longer than a frame");
        std::copy(bytes.begin(), bytes.end(), bytes_.begin());
        size_ = static_cast<std::uint8_t>(bytes.size());
    }

    // `size` bytes from `from`, which may be read for a whole MAX_FRAME_SIZE:
    // one fixed-size copy instead of a call for a few bytes.
    void assignFromLonger(const std::uint8_t *from, std::size_t size) {
        if (size > MAX_FRAME_SIZE)
            throw std::length_error("CommandBytes: longer than a frame");
        std::memcpy(bytes_.data(), from, MAX_FRAME_SIZE);
        size_ = static_cast<std::uint8_t>(size);
    }

    const std::uint8_t *data() const { return bytes_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t *begin() const { return bytes_.data(); }
    const std::uint8_t *end() const { return bytes_.data() + size_; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

    friend bool operator==(const CommandBytes &a, const CommandBytes &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    std::array<std::uint8_t, MAX_FRAME_SIZE> bytes_{};
    std::uint8_t size_ = 0;
};

struct DecodedCommand {
    // Provided, not defaulted: a defaulted one would have emplace_back() zero
    // the whole object before the members are set, which costs the splitter
    // more than decoding a command.
    DecodedCommand() {}

    // The members that tell where a command lay, given at once: the splitter
    // makes one per command and then writes only its bytes and data.
    DecodedCommand(std::uint64_t offset, bool event, std::uint8_t opcode, std::string_view name,
                   const std::optional<double> &clockMHz)
        : offset(offset), name(name), clockMHz(clockMHz), event(event), opcode(opcode) {}

    // In an order that leaves no padding between the members: the splitter
    // writes one such object per command of a few bytes.
    std::uint64_t offset = 0;       // of the first byte in the connection's stream, marker included
    std::string_view name;          // encoder name without cmd_, e.g. "setFreq"
    std::optional<double> clockMHz; // DDS clock of the listener, when known
    std::vector<std::string> problems; // values that no encoder produces
    CommandData data;
    CommandBytes bytes; // as received, marker included
    bool event = false; // came behind the event marker
    std::uint8_t opcode = 0;
};

} // namespace sim
