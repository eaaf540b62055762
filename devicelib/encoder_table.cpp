/*
 * Describes the encoders as data in one static array, so that a caller can list them, look one up
 * by name or run one without knowing its signature. The caller takes an entry, fills an array of
 * values in the order and kinds the entry gives, and calls through its function pointer; the
 * encoder behind it checks the values and sets the length. The array is constant, so pointers to
 * entries stay valid for the whole run. The one outside state that matters is the calling thread's
 * ddsClock, which the frequency and sweep encoders read.
 */
#include "devicelib/encoder_table.h"

#include "devicelib/opcodes.h"

#include <algorithm>
#include <iterator>

namespace encoders {

namespace {

constexpr ArgFormat I(const char *name) {
    return {ArgKind::Int, name};
}
constexpr ArgFormat D(const char *name) {
    return {ArgKind::Double, name};
}
// The double member stays 0, as the int member does in d(); the entry's lambda reads just the one
// that its format names.
constexpr ArgValue i(int value) {
    return {value, 0.0};
}
constexpr ArgValue d(double value) {
    return {0, value};
}

// The formats, the examples and the v[n].i or v[n].d reads in the lambda must agree, and the
// compiler does not check it: reading .i where the example was made with d() gives 0. Slots past
// argCount have a null name, so loops must stop at argCount. The length does not follow from
// argCount: powerPFD packs three arguments into a two-byte command. At the example clock of 1000
// MHz, setFreq gets the word 93.75 × 2^32 / 1000 = 402653184.
const Entry kEntries[] = {
    // Fixed-code commands.
    {"powerDDS",
     op::kPowerDDS,
     2,
     1,
     {I("STATE")},
     {i(1)},
     [](const ArgValue *v, int *n) { return cmd_powerDDS(v[0].i, n); }},
    {"ddsReset",
     op::kDdsReset,
     1,
     0,
     {},
     {},
     [](const ArgValue *, int *n) { return cmd_ddsReset(n); }},
    {"FUD", op::kFUD, 1, 0, {}, {}, [](const ArgValue *, int *n) { return cmd_FUD(n); }},
    {"setProfile",
     op::kSetProfile,
     2,
     1,
     {I("PROFILE")},
     {i(3)},
     [](const ArgValue *v, int *n) { return cmd_setProfile(v[0].i, n); }},
    {"waitForTrigger",
     op::kWaitForTrigger,
     1,
     0,
     {},
     {},
     [](const ArgValue *, int *n) { return cmd_waitForTrigger(n); }},
    {"setSwitchStates",
     op::kSwitchStates,
     2,
     2,
     {I("FIRST"), I("SECOND")},
     {i(0), i(1)},
     [](const ArgValue *v, int *n) { return cmd_setSwitchStates(v[0].i, v[1].i, n); }},
    {"clearEvents",
     op::kClearEvents,
     1,
     0,
     {},
     {},
     [](const ArgValue *, int *n) { return cmd_clearEvents(n); }},
    {"setAutoConfig",
     op::kSetAutoConfig,
     2,
     1,
     {I("SLOT")},
     {i(4)},
     [](const ArgValue *v, int *n) { return cmd_setAutoConfig(v[0].i, n); }},
    {"exctAutoConfig",
     op::kExctAutoConfig,
     2,
     1,
     {I("SLOT")},
     {i(0)},
     [](const ArgValue *v, int *n) { return cmd_exctAutoConfig(v[0].i, n); }},
    {"startSeq",
     op::kStartSeq,
     2,
     1,
     {I("FLAG")},
     {i(1)},
     [](const ArgValue *v, int *n) { return cmd_startSeq(v[0].i, n); }},
    {"tcpTrig",
     op::kTcpTrig,
     2,
     1,
     {I("FLAG")},
     {i(1)},
     [](const ArgValue *v, int *n) { return cmd_tcpTrig(v[0].i, n); }},
    {"forceMonCon",
     op::kForceMonCon,
     1,
     0,
     {},
     {},
     [](const ArgValue *, int *n) { return cmd_forceMonCon(n); }},
    // Frequency and sweep commands.
    {"setFreq",
     op::kSetFreq,
     6,
     2,
     {I("PROFILE"), D("FREQUENCY")},
     {i(0), d(93.75)},
     [](const ArgValue *v, int *n) { return cmd_setFreq(v[0].i, v[1].d, n); }},
    {"beginDDSRamp",
     op::kBeginDDSRamp,
     7,
     2,
     {D("WIDTH"), D("TIME")},
     {d(1.0), d(1.0)},
     [](const ArgValue *v, int *n) { return cmd_beginDDSRamp(v[0].d, v[1].d, n); }},
    {"ScanDDS",
     op::kScanDDS,
     12,
     2,
     {D("WIDTH"), D("TIME")},
     {d(31.25), d(100.0)},
     [](const ArgValue *v, int *n) { return cmd_ScanDDS(v[0].d, v[1].d, n); }},
    {"StopDDSRamp",
     op::kStopDDSRamp,
     1,
     0,
     {},
     {},
     [](const ArgValue *, int *n) { return cmd_StopDDSRamp(n); }},
    {"StopDDSScan", 0, 0, 0, {}, {}, [](const ArgValue *, int *n) { return cmd_StopDDSScan(n); }},
    // Phase-detector and charge-pump commands.
    {"setPFD_Div",
     op::kSetPFDDiv,
     2,
     1,
     {I("DIVIDER")},
     {i(2)},
     [](const ArgValue *v, int *n) { return cmd_setPFD_Div(v[0].i, n); }},
    {"powerPFD",
     op::kPowerPFD,
     2,
     3,
     {I("FIRST"), I("SECOND"), I("THIRD")},
     {i(1), i(1), i(0)},
     [](const ArgValue *v, int *n) { return cmd_powerPFD(v[0].i, v[1].i, v[2].i, n); }},
    {"setCPRef",
     op::kSetCPRef,
     2,
     1,
     {I("REFERENCE")},
     {i(1)},
     [](const ArgValue *v, int *n) { return cmd_setCPRef(v[0].i, n); }},
    {"setCPCurent",
     op::kSetCPCurent,
     3,
     3,
     {I("SETTING1"), I("SETTING2"), I("SETTING3")},
     {i(20), i(6), i(6)},
     [](const ArgValue *v, int *n) { return cmd_setCPCurent(v[0].i, v[1].i, v[2].i, n); }},
    // DAC commands.
    {"setDac",
     op::kSetDac,
     3,
     1,
     {D("VOLTAGE")},
     {d(2.5)},
     [](const ArgValue *v, int *n) { return cmd_setDac(v[0].d, n); }},
    {"dacScan",
     op::kDacScan,
     9,
     3,
     {D("SPAN_DIVISOR"), D("LOW"), D("HIGH")},
     {d(100.0), d(1.0), d(2.0)},
     [](const ArgValue *v, int *n) { return cmd_dacScan(v[0].d, v[1].d, v[2].d, n); }},
};

// ASCII only, whatever the locale: the names are ASCII.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // Lengths must match as well, so "setFre" does not find setFreq.
    return std::ranges::equal(a, b, [](char x, char y) { return lowered(x) == lowered(y); });
}

} // namespace

std::span<const Entry> table() {
    return kEntries;
}

// The prefix is not stripped: "cmd_setFreq" gives null, and so does an empty name.
const Entry *find(std::string_view name) {
    const auto it = std::ranges::find_if(
        kEntries, [name](const Entry &entry) { return sameIgnoringCase(entry.name, name); });
    return it == std::end(kEntries) ? nullptr : &*it;
}

CmdBuffer callExample(const Entry &entry, int *length) {
    // The clock must be set beforehand on this thread. While ddsClock is still 0, setFreq,
    // beginDDSRamp and ScanDDS reject their examples with length 0. StopDDSScan returns a null
    // buffer at any clock.
    return entry.call(entry.example, length);
}

} // namespace encoders
