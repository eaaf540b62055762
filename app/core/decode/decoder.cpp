#include "app/core/decode/decoder.h"

#include "app/core/decode/messages.h"
#include "devicelib/byteorder.h"

#include <array>
#include <stdexcept>

namespace sim {

namespace {

namespace text = ::msg::decode;

// The length counts the opcode and its data but not an event marker: setFreq has 6, for opcode,
// profile and a four-byte word. It must cover all that decodeData reads for the opcode, since the
// frame checks rest on it.
constexpr CommandFormat FORMATS[] = {
    {OP_POWER_DDS, "powerDDS", 2},
    {OP_DDS_RESET, "ddsReset", 1},
    {OP_FUD, "FUD", 1},
    {OP_SET_PROFILE, "setProfile", 2},
    {OP_WAIT_TRIGGER, "waitForTrigger", 1},
    {OP_SET_FREQ, "setFreq", 6},
    {OP_POWER_PFD, "powerPFD", 2},
    {OP_SET_CP_REF, "setCPRef", 2},
    {OP_SET_PFD_DIV, "setPFD_Div", 2},
    {OP_SET_CP_CURRENT, "setCPCurent", 3},
    {OP_SCAN_DDS, "ScanDDS", 12},
    {OP_STOP_DDS_RAMP, "StopDDSRamp", 1},
    {OP_BEGIN_DDS_RAMP, "beginDDSRamp", 7},
    {OP_SET_DAC, "setDac", 3},
    {OP_DAC_SCAN, "dacScan", 9},
    {OP_SET_SWITCHES, "setSwitchStates", 2},
    {OP_CLEAR_EVENTS, "clearEvents", 1},
    {OP_SET_AUTO_CONFIG, "setAutoConfig", 2},
    {OP_EXCT_AUTO_CONFIG, "exctAutoConfig", 2},
    {OP_START_SEQ, "startSeq", 2},
    {OP_TCP_TRIG, "tcpTrig", 2},
    {OP_FORCE_MON_CON, "forceMonCon", 1},
};

constexpr std::uint16_t DAC_MAX_CODE = 4095; // 12-bit DAC, 1 mV per code
constexpr int CP_SETTING1_STEP = 20;         // setting 1 is 0, 20, 40 or 60
constexpr int CP_SETTING2_STEP = 2;          // setting 2 is an even number 0 to 14

using Problems = std::vector<std::string>;

// Problems are rare: their texts are made out of line, so that the checks
// around them stay small enough to go inline into the splitter's loop.
template <typename MakeText>
[[gnu::cold, gnu::noinline]] void addProblem(Problems &problems, MakeText makeText) {
    // The text is built only here, so a command without problems pays nothing for it.
    problems.emplace_back(makeText());
}

void checkFlag(const char *field, unsigned value, Problems &problems) {
    if (value > 1)
        addProblem(problems, [&] { return text::notZeroOrOne(field, value); });
}

void checkSlot(unsigned slot, Problems &problems) {
    if (slot >= FLASH_SLOT_COUNT)
        addProblem(problems,
                   [&] { return text::outOfRange("slot", slot, 0, FLASH_SLOT_COUNT - 1); });
}

// The byte-value commands each check their own byte, from the splitter's one
// switch on the opcode: a second switch inside would cost a jump of its own.
void checkProfile(std::uint8_t value, Problems &problems) {
    if (value > 3)
        addProblem(problems, [&] { return text::outOfRange("profile", value, 0, 3); });
}

void checkDivider(std::uint8_t value, Problems &problems) {
    if (value != 1 && value != 2 && value != 4)
        addProblem(problems, [&] { return text::badDivider(value); });
}

// Data is the profile, then the word with its lowest byte first: 00 00 00 40 reads as 0x40000000.
void decodeFrequency(const std::uint8_t *d, FrequencyWord &f, Problems &problems) {
    f.profile = d[0];
    f.word = getLE32(d + 1);
    if (f.profile > 3)
        addProblem(problems, [&] { return text::outOfRange("profile", f.profile, 0, 3); });
}

PfdFlags decodePfdFlags(std::uint8_t byte, Problems &problems) {
    constexpr std::uint8_t USED_BITS = 0x0B; // bits 0, 1 and 3
    if (byte & ~USED_BITS)
        addProblem(problems, [&] { return text::unusedBitsSet("flags", byte); });
    // Bits 3 and 0 are inverted, bit 1 is not: byte 0x09 gives 0, 0, 0 and byte 0x02 gives 1, 1,
    // 1.
    return PfdFlags{byte, (byte & 0x08) ? 0 : 1, (byte & 0x02) ? 1 : 0, (byte & 0x01) ? 0 : 1};
}

// Bits 5-3 hold 000 for setting 3 = 0, and 100..111 for 1..4 or 5..8; the
// range byte tells the upper four from the lower.
std::optional<int> decodeCpSetting3(unsigned bits, std::uint8_t rangeByte) {
    if (rangeByte > 1)
        return std::nullopt;
    // Setting 0 exists only with range byte 0; the same bits with range byte 1 match nothing.
    if (bits == 0)
        return rangeByte == 0 ? std::optional<int>(0) : std::nullopt;
    // Patterns 1 to 3 belong to no setting.
    if (bits < 4)
        return std::nullopt;
    // Bits 110 are 6, which gives 3 with range byte 0 and 7 with range byte 1.
    return static_cast<int>(bits) - 3 + (rangeByte ? 4 : 0);
}

// Current byte 0x75 splits into 01, 110 and 101: setting 1 is 20, setting 2 is 10, and setting 3
// is 7 if the range byte is 1.
CpCurrent decodeCpCurrent(std::uint8_t current, std::uint8_t range, Problems &problems) {
    CpCurrent cp{current, range, ((current >> 6) & 0x3) * CP_SETTING1_STEP,
                 (current & 0x7) * CP_SETTING2_STEP, std::nullopt};
    const unsigned bits3 = (current >> 3) & 0x7;
    cp.setting3 = decodeCpSetting3(bits3, range);
    if (!cp.setting3)
        addProblem(problems, [&] { return text::badCpSetting3(bits3, range); });
    return cp;
}

// Six data bytes: a signed step, negative for a downward sweep, then the interval.
void decodeRamp(const std::uint8_t *d, Ramp &r, Problems &problems) {
    r.step = getLEInt32(d);
    r.interval = getLE16(d + 4);
    if (r.interval == 0)
        addProblem(problems, [&] { return text::kZeroInterval; });
}

// The fields are packed without padding at offsets 0, 1, 5 and 7, so they are read byte-wise by
// offset; laying a struct over the data would misplace them.
void decodeScan(const std::uint8_t *d, Scan &s, Problems &problems) {
    s.constant = d[0];
    s.step = getLEInt32(d + 1);
    s.interval = getLE16(d + 5);
    s.timeMs = getLE32(d + 7);
    if (s.constant != 1)
        addProblem(problems, [&] { return text::badConstant(s.constant); });
    if (s.interval == 0)
        addProblem(problems, [&] { return text::kZeroInterval; });
}

void checkDacCode(const char *field, std::uint16_t code, Problems &problems) {
    if (code > DAC_MAX_CODE)
        addProblem(problems, [&] { return text::outOfRange(field, code, 0, DAC_MAX_CODE); });
}

void decodeDacScan(const std::uint8_t *d, DacScan &s, Problems &problems) {
    // Read as signed, so FF FF becomes -1 and fails the check below. The upper bound of 32767
    // needs no test because the type cannot exceed it.
    s.interval = static_cast<std::int16_t>(getLE16(d));
    s.constant = getLE16(d + 2);
    s.lowCode = getLE16(d + 4);
    s.highCode = getLE16(d + 6);
    if (s.interval < 1)
        addProblem(problems, [&] { return text::outOfRange("interval", s.interval, 1, 32767); });
    if (s.constant != 1)
        addProblem(problems, [&] { return text::badConstant(s.constant); });
    checkDacCode("low code", s.lowCode, problems);
    checkDacCode("high code", s.highCode, problems);
    // Equal codes are a problem too. The checks do not exclude one another, so one command can
    // collect several texts.
    if (s.lowCode >= s.highCode)
        addProblem(problems, [&] { return text::kDacScanBounds; });
}

Switches decodeSwitches(std::uint8_t byte, Problems &problems) {
    if (byte & ~0x03u)
        addProblem(problems, [&] { return text::unusedBitsSet("switch byte", byte); });
    // Byte 0x02 gives first 1 and second 0.
    return Switches{byte, (byte >> 1) & 1, byte & 1};
}

// `d` points at the data bytes behind the opcode. The fields are written in
// place: a whole variant built aside and moved in costs more than the decoding.
// Inlined into each caller, the splitter's loop among them, where a call per
// command of a few bytes would cost as much as the decoding.
[[gnu::always_inline]] inline void decodeData(std::uint8_t opcode, const std::uint8_t *d,
                                              CommandData &data, Problems &problems) {
    switch (opcode) {
    case OP_POWER_DDS:
        data.emplace<ByteValue>().value = d[0];
        return checkFlag("state", d[0], problems);
    case OP_SET_PROFILE:
        data.emplace<ByteValue>().value = d[0];
        return checkProfile(d[0], problems);
    case OP_SET_CP_REF:
        data.emplace<ByteValue>().value = d[0];
        return checkFlag("reference", d[0], problems);
    case OP_SET_PFD_DIV:
        data.emplace<ByteValue>().value = d[0];
        return checkDivider(d[0], problems);
    case OP_SET_AUTO_CONFIG:
    case OP_EXCT_AUTO_CONFIG:
        data.emplace<ByteValue>().value = d[0];
        return checkSlot(d[0], problems);
    case OP_START_SEQ:
    case OP_TCP_TRIG:
        data.emplace<ByteValue>().value = d[0];
        return checkFlag("flag", d[0], problems);
    case OP_SET_FREQ:
        return decodeFrequency(d, data.emplace<FrequencyWord>(), problems);
    case OP_POWER_PFD:
        data.emplace<PfdFlags>(decodePfdFlags(d[0], problems));
        return;
    case OP_SET_CP_CURRENT:
        data.emplace<CpCurrent>(decodeCpCurrent(d[0], d[1], problems));
        return;
    case OP_SCAN_DDS:
        return decodeScan(d, data.emplace<Scan>(), problems);
    case OP_BEGIN_DDS_RAMP:
        return decodeRamp(d, data.emplace<Ramp>(), problems);
    case OP_SET_DAC: {
        DacCode &dac = data.emplace<DacCode>();
        dac.code = getLE16(d);
        checkDacCode("code", dac.code, problems);
        return;
    }
    case OP_DAC_SCAN:
        return decodeDacScan(d, data.emplace<DacScan>(), problems);
    case OP_SET_SWITCHES:
        data.emplace<Switches>(decodeSwitches(d[0], problems));
        return;
    default:
        data.emplace<NoData>();
        return;
    }
}

// Each byte's format, nullptr for bytes that start no command, so that a
// format is found in one step.
constexpr std::array<const CommandFormat *, 256> FORMAT_OF = [] {
    // The braces set every entry to nullptr, which is what marks a byte as no opcode.
    std::array<const CommandFormat *, 256> formats{};
    for (const CommandFormat &format : FORMATS)
        formats[format.opcode] = &format;
    return formats;
}();

// Each byte's command length, 0 for bytes that start no command. The
// splitter's loop finds the next command's start from it: a length read
// straight from a table, not through the format, keeps one load off the
// chain from one command to the next.
constexpr std::array<std::uint8_t, 256> LENGTH_OF = [] {
    std::array<std::uint8_t, 256> lengths{};
    for (const CommandFormat &format : FORMATS)
        lengths[format.opcode] = static_cast<std::uint8_t>(format.length);
    return lengths;
}();

// `frame` is one whole command of `format`, `size` bytes with its marker when
// `event`. With `room`, a whole MAX_FRAME_SIZE may be read from `frame`.
[[gnu::always_inline]] inline void
appendCommand(std::vector<DecodedCommand> &out, const CommandFormat &format,
              const std::uint8_t *frame, std::size_t size, bool event, bool room,
              const std::optional<double> &clockMHz, std::uint64_t offset) {
    // The reference is good only until the next append to `out`, which may move the elements.
    DecodedCommand &cmd = out.emplace_back(offset, event, format.opcode, format.name, clockMHz);
    if (room)
        cmd.bytes.assignFromLonger(frame, size);
    else
        cmd.bytes.assign(std::span(frame, size));
    // Skips the opcode and, when there is one, the marker before it.
    decodeData(format.opcode, frame + (event ? 1 : 0) + 1, cmd.data, cmd.problems);
}

} // namespace

const CommandFormat *findFormat(std::uint8_t opcode) {
    return FORMAT_OF[opcode];
}

DecodedCommand decodeCommand(std::span<const std::uint8_t> bytes, std::optional<double> clockMHz,
                             std::uint64_t offset) {
    const bool event = !bytes.empty() && bytes[0] == EVENT_MARKER;
    const std::size_t start = event ? 1 : 0;
    // The size test keeps an empty input or a lone marker from being read past its end.
    const CommandFormat *format = bytes.size() > start ? findFormat(bytes[start]) : nullptr;
    // Extra bytes are refused as well as missing ones: a setFreq behind a marker must be exactly 7
    // bytes.
    if (!format || bytes.size() != start + format->length)
        throw std::invalid_argument("decodeCommand: not one whole command");

    DecodedCommand cmd(offset, event, format->opcode, format->name, clockMHz);
    cmd.bytes.assign(bytes);
    decodeData(cmd.opcode, bytes.data() + start + 1, cmd.data, cmd.problems);
    return cmd;
}

// Returns false from the first error on, and later chunks are ignored. Commands decoded before the
// error stay in `out`.
bool StreamSplitter::feed(std::span<const std::uint8_t> chunk, std::vector<DecodedCommand> &out) {
    if (error_)
        return false;
    std::size_t at = 0;
    while (at < chunk.size()) {
        // Commands lying whole in the chunk are decoded straight from it; only
        // the pieces at a chunk's edges and broken input go byte by byte.
        if (pendingLen_ == 0) {
            // Allowed only with nothing pending, as the chunk's first bytes otherwise belong to a
            // command begun earlier.
            at += takeWhole(chunk.subspan(at), out);
            if (at == chunk.size())
                break;
        }
        // takeWhole stopped at a command that is incomplete or broken, so at least one byte is
        // left. Once it is pending, the loop stays on this path until that command is complete.
        take(chunk[at++], out);
        if (error_)
            return false;
    }
    return true;
}

std::size_t StreamSplitter::takeWhole(std::span<const std::uint8_t> bytes,
                                      std::vector<DecodedCommand> &out) {
    const std::uint8_t *const begin = bytes.data();
    const std::uint8_t *const end = begin + bytes.size();
    const std::uint8_t *p = begin;
    const std::uint64_t offset = offset_;
    const std::optional<double> clock = clock_;
    // While a whole frame's room is left, no command can reach past the end:
    // the opcode alone is checked, and the bytes are one fixed-size copy.
    if (bytes.size() >= MAX_FRAME_SIZE) {
        const std::uint8_t *const roomEnd = end - MAX_FRAME_SIZE;
        while (p <= roomEnd) {
            // Both first bytes at once: the opcode is either, by the marker.
            const std::uint8_t first = p[0];
            const std::uint8_t second = p[1];
            const bool event = first == EVENT_MARKER;
            const std::uint8_t opcode = event ? second : first;
            const std::size_t length = LENGTH_OF[opcode];
            if (length == 0)
                break;
            const std::size_t size = (event ? 1 : 0) + length;
            appendCommand(out, *FORMAT_OF[opcode], p, size, event, true, clock,
                          offset + static_cast<std::uint64_t>(p - begin));
            p += size;
        }
    }
    while (p != end) {
        const bool event = *p == EVENT_MARKER;
        const std::size_t start = event ? 1 : 0;
        const std::size_t left = static_cast<std::size_t>(end - p);
        if (left <= start)
            break;
        const CommandFormat *format = FORMAT_OF[p[start]];
        if (!format)
            break;
        const std::size_t size = start + format->length;
        if (left < size)
            break;
        appendCommand(out, *format, p, size, event, left >= MAX_FRAME_SIZE, clock,
                      offset + static_cast<std::uint64_t>(p - begin));
        p += size;
    }
    offset_ = offset + static_cast<std::uint64_t>(p - begin);
    return static_cast<std::size_t>(p - begin);
}

// Works through three states: nothing pending, only a marker pending (needed_ still 0), and an
// opcode known (needed_ holds the full size).
void StreamSplitter::take(std::uint8_t byte, std::vector<DecodedCommand> &out) {
    const std::uint64_t at = offset_++;
    // Once needed_ is set, bytes are plain data, so one that happens to equal the marker or an
    // opcode is not taken for one.
    const bool opcodeExpected = pendingLen_ == 0 || needed_ == 0;
    if (opcodeExpected) {
        const CommandFormat *format = byte == EVENT_MARKER ? nullptr : findFormat(byte);
        if (byte == EVENT_MARKER && pendingLen_ == 1) {
            // The offending byte is stored first so that the error's copy of the pending bytes
            // includes it.
            pending_[pendingLen_++] = byte;
            return fail(StreamError::Kind::MarkerAfterMarker, at, text::markerAfterMarker(at));
        }
        if (byte != EVENT_MARKER && !format) {
            pending_[pendingLen_++] = byte;
            return fail(StreamError::Kind::UnknownOpcode, at, text::unknownOpcode(byte, at));
        }
        // pendingLen_ is 1 here if a marker came first: a marked setFreq needs 1 + 6 = 7 bytes.
        if (format)
            needed_ = pendingLen_ + format->length;
    }
    pending_[pendingLen_++] = byte;
    if (needed_ != 0 && pendingLen_ == needed_) {
        // offset_ already points past the last byte, so at 27 a command of 7 bytes began at 20.
        const std::uint64_t start = offset_ - pendingLen_;
        out.push_back(decodeCommand(std::span(pending_.data(), pendingLen_), clock_, start));
        pendingLen_ = 0;
        // A value left over would make the byte after the next marker count as data instead of an
        // opcode.
        needed_ = 0;
    }
}

// Setting error_ is what stops feed; the pending bytes are copied into the error and not cleared.
void StreamSplitter::fail(StreamError::Kind kind, std::uint64_t offset, std::string message) {
    error_ = StreamError{
        kind, offset, std::vector<std::uint8_t>(pending_.begin(), pending_.begin() + pendingLen_),
        std::move(message)};
}

// True only when the stream ended between two commands. An earlier error is kept and not replaced
// by a cut-off one.
bool StreamSplitter::finish() {
    if (error_ || pendingLen_ == 0)
        return !error_;
    const std::uint64_t start = offset_ - pendingLen_;
    // Bytes are pending but no opcode has come, so a lone marker is all there is.
    if (needed_ == 0) {
        fail(StreamError::Kind::CutOff, start, text::markerCutOff(start));
    } else {
        // The marker is left out of the count so that it compares with the format's length. The
        // lookup cannot fail, as take accepted this opcode before setting needed_.
        const std::size_t markerLen = pending_[0] == EVENT_MARKER ? 1 : 0;
        const CommandFormat *format = findFormat(pending_[markerLen]);
        fail(StreamError::Kind::CutOff, start,
             text::cutOff(format->name, pendingLen_ - markerLen, format->length, start));
    }
    return false;
}

SplitResult splitStream(std::span<const std::uint8_t> bytes, std::optional<double> clockMHz) {
    StreamSplitter splitter(clockMHz);
    SplitResult result;
    // finish is skipped after a failed feed, whose error is already recorded. The commands before
    // the error are returned along with it.
    if (splitter.feed(bytes, result.commands))
        splitter.finish();
    result.error = splitter.error();
    return result;
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        // Puts a space before each byte but the first, so 0A and FF give "0A FF" with none at the
        // end.
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

} // namespace sim
