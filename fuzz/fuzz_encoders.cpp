// The command encoders under arbitrary arguments, NaN, infinities and absurd
// DDS clocks included. Input: 8 bytes of ddsClock, 1 byte giving how full the
// message list starts (0..10), then calls: one byte picks the encoder, its
// arguments follow as raw 4-byte ints and 8-byte doubles.
#include "devicelib/commands.h"
#include "devicelib/opcodes.h"
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sanitizer/asan_interface.h>

namespace {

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

struct Encoder {
    unsigned char opcode;
    int size; // full size of an accepted command; 0 for a command with no encoding
    CmdBuffer (*call)(Input &in, int *length);
};

// Arguments are read into locals first: their order within a call is unspecified.
constexpr Encoder ENCODERS[] = {
    {op::kPowerDDS, 2, [](Input &in, int *n) { return cmd_powerDDS(in.integer(), n); }},
    {op::kDdsReset, 1, [](Input &, int *n) { return cmd_ddsReset(n); }},
    {op::kFUD, 1, [](Input &, int *n) { return cmd_FUD(n); }},
    {op::kSetProfile, 2, [](Input &in, int *n) { return cmd_setProfile(in.integer(), n); }},
    {op::kWaitForTrigger, 1, [](Input &, int *n) { return cmd_waitForTrigger(n); }},
    {op::kSwitchStates, 2,
     [](Input &in, int *n) {
         const int a = in.integer(), b = in.integer();
         return cmd_setSwitchStates(a, b, n);
     }},
    {op::kClearEvents, 1, [](Input &, int *n) { return cmd_clearEvents(n); }},
    {op::kSetAutoConfig, 2, [](Input &in, int *n) { return cmd_setAutoConfig(in.integer(), n); }},
    {op::kExctAutoConfig, 2, [](Input &in, int *n) { return cmd_exctAutoConfig(in.integer(), n); }},
    {op::kStartSeq, 2, [](Input &in, int *n) { return cmd_startSeq(in.integer(), n); }},
    {op::kTcpTrig, 2, [](Input &in, int *n) { return cmd_tcpTrig(in.integer(), n); }},
    {op::kForceMonCon, 1, [](Input &, int *n) { return cmd_forceMonCon(n); }},
    {op::kSetFreq, 6,
     [](Input &in, int *n) {
         const int profile = in.integer();
         const double f = in.real();
         return cmd_setFreq(profile, f, n);
     }},
    {op::kBeginDDSRamp, 7,
     [](Input &in, int *n) {
         const double width = in.real(), time = in.real();
         return cmd_beginDDSRamp(width, time, n);
     }},
    {op::kScanDDS, 12,
     [](Input &in, int *n) {
         const double width = in.real(), time = in.real();
         return cmd_ScanDDS(width, time, n);
     }},
    {op::kStopDDSRamp, 1, [](Input &, int *n) { return cmd_StopDDSRamp(n); }},
    {0, 0, [](Input &, int *n) { return cmd_StopDDSScan(n); }},
    {op::kSetPFDDiv, 2, [](Input &in, int *n) { return cmd_setPFD_Div(in.integer(), n); }},
    {op::kPowerPFD, 2,
     [](Input &in, int *n) {
         const int a = in.integer(), b = in.integer(), c = in.integer();
         return cmd_powerPFD(a, b, c, n);
     }},
    {op::kSetCPRef, 2, [](Input &in, int *n) { return cmd_setCPRef(in.integer(), n); }},
    {op::kSetCPCurent, 3,
     [](Input &in, int *n) {
         const int a = in.integer(), b = in.integer(), c = in.integer();
         return cmd_setCPCurent(a, b, c, n);
     }},
    {op::kSetDac, 3, [](Input &in, int *n) { return cmd_setDac(in.real(), n); }},
    {op::kDacScan, 9,
     [](Input &in, int *n) {
         const double divisor = in.real(), low = in.real(), high = in.real();
         return cmd_dacScan(divisor, low, high, n);
     }},
};
constexpr std::size_t ENCODER_COUNT = std::size(ENCODERS);

// One call and every promise the encoders make about it.
void callAndCheck(const Encoder &e, Input &in) {
    const LibErrorList before = LibErrors;
    int length = -7; // an encoder must always set it
    const CmdBuffer buf = e.call(in, &length);
    const int grown = LibErrors.count - before.count;

    fuzzRequire(LibErrors.count >= 0 && LibErrors.count <= LIB_ERRORS_MAX, "count within 0..10");
    fuzzRequire(grown == 0 || grown == 1, "count grows by at most one per call");
    fuzzRequire(std::equal(before.messages, before.messages + before.count, LibErrors.messages),
                "recorded messages are never changed");
    fuzzRequire(length == 0 || length == e.size, "length is 0 or the command's full size");

    if (e.size == 0) { // no encoding exists: nothing returned, nothing recorded
        fuzzRequire(!buf && grown == 0, "StopDDSScan returns nothing and records nothing");
    } else if (length == e.size) {
        fuzzRequire(buf != nullptr, "an accepted command has a buffer");
        fuzzRequire(buf[0] == e.opcode, "byte 0 of an accepted command is its opcode");
        fuzzRequire(grown == 0, "an accepted command records no message");
        fuzzRequire(__asan_region_is_poisoned(buf.get(), static_cast<std::size_t>(length)) ==
                        nullptr,
                    "the buffer holds all the command's bytes");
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
    Input in(data, size);
    ddsClock = in.real();
    // The list is global: start each input from a known, partly filled state.
    LibErrors = {};
    const int prefilled = in.byte() % (LIB_ERRORS_MAX + 1);
    for (int i = 0; i < prefilled; ++i)
        ZephelLibErr("earlier message");
    while (!in.empty())
        callAndCheck(ENCODERS[in.byte() % ENCODER_COUNT], in);
    return 0;
}
