// The command encoders under arbitrary arguments, NaN, infinities and absurd
// DDS clocks included. Input: 8 bytes of ddsClock, 1 byte giving how full the
// message list starts (0..10), then calls: one byte picks an encoder of the
// table, its arguments follow as raw 4-byte ints and 8-byte doubles.
//
// Every accepted command goes through the stream decoder, which reads the
// protocol on its own: it must find one command of the same opcode and
// length whose fields say what the arguments asked for.
#include "app/core/decode/decoder.h"
#include "devicelib/encoder_table.h"
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sanitizer/asan_interface.h>
#include <span>
#include <variant>
#include <vector>

namespace {

using encoders::ArgKind;
using encoders::ArgValue;
using encoders::Entry;

// Reads fields off the input; past its end every field reads as zero.
class Input {
  public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), left_(size) {}
    bool empty() const { return left_ == 0; }
    std::uint8_t byte() { return take<std::uint8_t>(); }
    int integer() { return take<std::int32_t>(); }
    double real() { return take<double>(); } // every bit pattern: NaN, inf, denormals

  private:
    template <typename T> T take() {
        unsigned char raw[sizeof(T)] = {};
        const std::size_t n = std::min(sizeof(T), left_);
        std::memcpy(raw, data_, n);
        data_ += n;
        left_ -= n;
        T value;
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }
    const std::uint8_t *data_;
    std::size_t left_;
};

// ---- What the decoder must read back from an accepted command ----

// The arguments of one call, by position.
struct Call {
    const Entry &entry;
    ArgValue values[encoders::kMaxArgs];
    int i(int n) const { return values[n].i; }
    double d(int n) const { return values[n].d; }
};

// The decoded step and interval move at the asked rate, within what the
// encoder's truncation allows: from half to twice the rate asked for.
void requireSweepRate(std::int32_t step, std::uint16_t interval, double width, double time) {
    fuzzRequire(interval >= 1, "a sweep's interval is at least 1");
    fuzzRequire((step > 0) == (width > 0) && step != 0, "a sweep's step has the width's sign");
    const std::optional<double> rate = sim::sweepRateMHzPerMs(step, interval, ddsClock);
    const double asked = std::fabs(width / time);
    // Extreme clocks leave no precision in the decoder's physical values.
    if (!rate || !std::isnormal(*rate) || !std::isnormal(asked) ||
        !std::isnormal(ddsClock * ddsClock))
        return;
    const double got = std::fabs(*rate);
    fuzzRequire(got > asked / 2 * (1 - 1e-9) && got <= asked * 2 * (1 + 1e-9),
                "a sweep moves at the rate asked for");
}

// The decoded DAC code is the voltage in mV, truncated.
void requireDacCode(std::uint16_t code, double volts) {
    fuzzRequire(code <= 4095, "a DAC code has 12 bits");
    const double millivolts = volts * 1000.0;
    fuzzRequire(code <= millivolts * (1 + 1e-12) && millivolts < code + 1 + 1e-9,
                "a DAC code is the voltage truncated to whole mV");
}

struct FieldsMatch {
    const Call &call;

    void operator()(const sim::NoData &) const {}
    void operator()(const sim::ByteValue &v) const {
        fuzzRequire(v.value == call.i(0), "a one-byte value is the argument");
    }
    void operator()(const sim::FrequencyWord &v) const {
        fuzzRequire(v.profile == call.i(0), "setFreq's profile is the argument");
        const double asked = call.d(1);
        const double got = sim::ddsFrequencyMHz(v.word, ddsClock);
        const double step = sim::ddsFrequencyMHz(1, ddsClock);
        fuzzRequire(v.word >= 1, "a frequency above 0 never gives tuning word 0");
        // Subnormal values leave no precision to compare.
        if (!std::isnormal(step) || !std::isnormal(asked))
            return;
        fuzzRequire(got <= asked * (1 + 1e-12) && asked < got + step * (1 + 1e-9),
                    "setFreq's word gives the frequency asked for, truncated");
    }
    void operator()(const sim::PfdFlags &v) const {
        fuzzRequire(v.first == call.i(0) && v.second == call.i(1) && v.third == call.i(2),
                    "powerPFD's flags are the arguments");
    }
    void operator()(const sim::CpCurrent &v) const {
        fuzzRequire(v.setting1 == call.i(0) && v.setting2 == call.i(1) && v.setting3 == call.i(2),
                    "setCPCurent's settings are the arguments");
    }
    void operator()(const sim::Ramp &v) const {
        requireSweepRate(v.step, v.interval, call.d(0), call.d(1));
    }
    void operator()(const sim::Scan &v) const {
        fuzzRequire(v.constant == 1, "a scan's constant is 1");
        fuzzRequire(v.timeMs == static_cast<std::uint32_t>(call.d(1)),
                    "a scan's time is the whole milliseconds asked for");
        requireSweepRate(v.step, v.interval, call.d(0), call.d(1));
    }
    void operator()(const sim::DacCode &v) const { requireDacCode(v.code, call.d(0)); }
    void operator()(const sim::DacScan &v) const {
        fuzzRequire(v.constant == 1, "a DAC scan's constant is 1");
        requireDacCode(v.lowCode, call.d(1));
        requireDacCode(v.highCode, call.d(2));
        // The interval is the span of the codes as stored, over the divisor.
        const double quotient = (v.highCode - v.lowCode) / call.d(0);
        fuzzRequire(v.interval == static_cast<std::int16_t>(std::trunc(quotient)),
                    "a DAC scan's interval is the span of its codes over the divisor");
    }
    void operator()(const sim::Switches &v) const {
        fuzzRequire(v.first == call.i(0) && v.second == call.i(1),
                    "setSwitchStates' switches are the arguments");
    }
};

// The decoder is the oracle: the bytes, alone and as an event, are one whole
// command of the entry's opcode, name and length, free of problems, whose
// fields are the arguments'.
void requireDecodesToCall(const Call &call, std::span<const std::uint8_t> bytes) {
    const sim::SplitResult alone = sim::splitStream(bytes, ddsClock);
    fuzzRequire(!alone.error && alone.commands.size() == 1, "decodes to exactly one command");
    const sim::DecodedCommand &command = alone.commands.front();
    fuzzRequire(command.opcode == call.entry.opcode, "decodes to the entry's opcode");
    fuzzRequire(command.name == call.entry.name, "decodes to the entry's name");
    fuzzRequire(command.bytes.size() == bytes.size(), "decodes to the entry's length");
    fuzzRequire(command.problems.empty(), "an accepted command has nothing the decoder flags");
    std::visit(FieldsMatch{call}, command.data);

    std::vector<std::uint8_t> event{sim::EVENT_MARKER};
    event.insert(event.end(), bytes.begin(), bytes.end());
    const sim::SplitResult wrapped = sim::splitStream(event, ddsClock);
    fuzzRequire(!wrapped.error && wrapped.commands.size() == 1 && wrapped.commands.front().event &&
                    wrapped.commands.front().opcode == call.entry.opcode,
                "decodes as one event of the same command behind the marker");
}

// ---- The promises every call keeps ----

Call readCall(const Entry &entry, Input &in) {
    Call call{entry, {}};
    for (int n = 0; n < entry.argCount; ++n) {
        if (entry.args[n].kind == ArgKind::Int)
            call.values[n].i = in.integer();
        else
            call.values[n].d = in.real();
    }
    return call;
}

void callAndCheck(const Entry &entry, Input &in) {
    const Call call = readCall(entry, in);
    const LibErrorList before = LibErrors;
    int length = -7; // an encoder must always set it
    const CmdBuffer buf = entry.call(call.values, &length);
    const int grown = LibErrors.count - before.count;

    fuzzRequire(LibErrors.count >= 0 && LibErrors.count <= LIB_ERRORS_MAX, "count within 0..10");
    fuzzRequire(grown == 0 || grown == 1, "count grows by at most one per call");
    fuzzRequire(std::equal(before.messages, before.messages + before.count, LibErrors.messages),
                "recorded messages are never changed");
    fuzzRequire(length == 0 || length == entry.length, "length is 0 or the command's full size");

    if (entry.length == 0) { // no encoding exists: nothing returned, nothing recorded
        fuzzRequire(!buf && grown == 0, "StopDDSScan returns nothing and records nothing");
    } else if (length == entry.length) {
        fuzzRequire(buf != nullptr, "an accepted command has a buffer");
        fuzzRequire(grown == 0, "an accepted command records no message");
        const auto size = static_cast<std::size_t>(length);
        fuzzRequire(__asan_region_is_poisoned(buf.get(), size) == nullptr,
                    "the buffer holds all the command's bytes");
        requireDecodesToCall(call, std::span<const std::uint8_t>(buf.get(), size));
    } else {
        fuzzRequire(buf != nullptr, "a rejected command still returns its buffer");
        const bool room = before.count < LIB_ERRORS_MAX;
        fuzzRequire(grown == (room ? 1 : 0), "a rejection records one message while there is room");
        if (room) {
            const char *text = LibErrors.messages[before.count];
            fuzzRequire(text != nullptr && text[0] != '\0', "the recorded message has text");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::span<const Entry> table = encoders::table();
    Input in(data, size);
    ddsClock = in.real();
    // The list is global: start each input from a known, partly filled state.
    LibErrors = {};
    const int prefilled = in.byte() % (LIB_ERRORS_MAX + 1);
    for (int i = 0; i < prefilled; ++i)
        ZephelLibErr("earlier message");
    while (!in.empty())
        callAndCheck(table[in.byte() % table.size()], in);
    return 0;
}
