// One command as the controller received it: where it lay in the stream, its
// raw bytes and its fields in their typed form.
#pragma once

#include <cstdint>
#include <optional>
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

struct DecodedCommand {
    std::uint64_t offset = 0; // of the first byte in the connection's stream, marker included
    bool event = false;       // came behind the event marker
    std::uint8_t opcode = 0;
    std::string_view name;           // encoder name without cmd_, e.g. "setFreq"
    std::vector<std::uint8_t> bytes; // as received, marker included
    CommandData data;
    std::optional<double> clockMHz;    // DDS clock of the listener, when known
    std::vector<std::string> problems; // values that no encoder produces
};

} // namespace sim
