#include "app/core/plan.h"

#include "app/core/cp1252.h"
#include "app/core/event_list.h"
#include "app/core/frequency_plan.h"
#include "app/core/plan_messages.h"
#include "app/core/plan_ranges.h"
#include "app/core/sequence_messages.h"
#include "app/panel.h"
#include "devicelib/byteorder.h"
#include "devicelib/commands.h"
#include "devicelib/messages.h"
#include "devicelib/opcodes.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

constexpr double kTwoPow32 = 4294967296.0; // tuning-word full scale
constexpr double kHzPerMHz = 1e6;
// One update period is 8 cycles of the DDS clock, so a millisecond holds
// 1000 x clock / 8 = 125 x clock (MHz) of them.
constexpr double kUpdatePeriodsPerMsPerMHz = 125.0;
// Lock frequency per DDS frequency and unit of divider.
constexpr double kLockPerDds = 16.0;
// Wrapped events in the list: the marker, then the command.
constexpr int kSetFreqEventLength = 7;
constexpr int kScanEventLength = 13;

// The globals a build writes, put back when the plan is done.
class SharedStateKeeper {
  public:
    SharedStateKeeper() : errors_(LibErrors), clock_(ddsClock), index_(dividerIndex) {}
    ~SharedStateKeeper() {
        LibErrors = errors_;
        ddsClock = clock_;
        dividerIndex = index_;
    }
    SharedStateKeeper(const SharedStateKeeper &) = delete;
    SharedStateKeeper &operator=(const SharedStateKeeper &) = delete;

  private:
    LibErrorList errors_;
    double clock_;
    int index_;
};

// What the refusals and warnings need to know of the build.
struct BuildFacts {
    const LaserProperty &laser;
    const PlanSetting &setting;
    int divider;
    double widthMHz; // magnitude handed to cmd_ScanDDS, MHz at the DDS
};

double lockSign(double freq) {
    return freq < 0 ? -1.0 : 1.0;
}

std::string hexEntry(const unsigned char *bytes, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += pair;
    }
    return text;
}

std::vector<std::string> listHex(const CommandList &list) {
    std::vector<std::string> out;
    for (int i = 1; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        out.push_back(hexEntry(list.buffers[at].get(), list.lengths[at]));
    }
    return out;
}

// The command bytes (after the marker) of the first accepted event with this
// opcode, or null: a rejected command is the marker alone.
const unsigned char *findEvent(const CommandList &list, unsigned char opcode, int length) {
    for (int i = 2; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const unsigned char *bytes = list.buffers[at].get();
        if (list.lengths[at] == length && bytes[0] == EVENT_MARKER && bytes[1] == opcode)
            return bytes + 1;
    }
    return nullptr;
}

LockPlan planLock(const CommandList &list, double freq, double clock, int divider) {
    LockPlan lock;
    lock.requestedMHz = freq;
    lock.ddsMHz = calcFreq(freq);
    const unsigned char *command = findEvent(list, op::kSetFreq, kSetFreqEventLength);
    if (!command)
        return lock;
    const std::uint32_t word = getLE32(command + 2);
    const double actualDds = word * clock / kTwoPow32;
    const double actual = lockSign(freq) * actualDds * kLockPerDds * divider;
    lock.tuningWord = word;
    lock.actualDdsMHz = actualDds;
    lock.actualMHz = actual;
    lock.errorHz = (actual - freq) * kHzPerMHz;
    return lock;
}

ScanWords readScanWords(const unsigned char *command, double freq, double clock, int divider) {
    ScanWords words;
    words.stepWord = getLEInt32(command + 2);
    words.intervalWord = getLE16(command + 6);
    words.timeWordMs = getLE32(command + 8);
    if (words.intervalWord > 0)
        words.steps = static_cast<std::uint64_t>(
            std::floor(words.timeWordMs * kUpdatePeriodsPerMsPerMHz * clock / words.intervalWord));
    words.actualSpanMHz = lockSign(freq) * words.stepWord * static_cast<double>(words.steps) *
                          clock / kTwoPow32 * kLockPerDds * divider;
    return words;
}

ScanPlan planScan(const CommandList &list, const PlanSetting &setting, double clock, int divider,
                  const LockPlan &lock) {
    ScanPlan scan;
    scan.requestedEndMHz = setting.endFreq;
    scan.requestedSpanMHz = setting.endFreq - setting.freq;
    const unsigned char *command = findEvent(list, op::kScanDDS, kScanEventLength);
    if (!command)
        return scan;
    const ScanWords words = readScanWords(command, setting.freq, clock, divider);
    scan.words = words;
    if (lock.actualMHz)
        scan.actualEndMHz = *lock.actualMHz + words.actualSpanMHz;
    if (words.timeWordMs > 0)
        scan.rateMHzPerMs = words.actualSpanMHz / words.timeWordMs;
    if (scan.requestedSpanMHz != 0)
        scan.spanErrorPercent =
            100.0 * (words.actualSpanMHz - scan.requestedSpanMHz) / scan.requestedSpanMHz;
    return scan;
}

// ---- warnings ----

// The divider search ran and passed: the scan has a chosen band to leave.
bool bandChosen(const PlanSetting &setting) {
    if (setting.freq * setting.endFreq < 0)
        return false;
    const double larger = std::fmax(std::fabs(setting.freq), std::fabs(setting.endFreq));
    return larger >= lockLowMHz() && larger <= lockHighMHz();
}

// The band holds magnitudes on the lock frequency's side of zero; a real end
// past zero lies outside it whatever its magnitude.
void warnOutsideBand(std::vector<std::string> &out, const char *what, double value, double sign,
                     int index) {
    const double low = dividerBandLow(index);
    const double high = dividerBandHigh(index);
    const double onSide = value * sign;
    if (!(onSide >= low && onSide <= high))
        out.push_back(msg::plan::outsideBand(what, value, sign, low, high, dividerAt(index)));
}

std::vector<std::string> scanWarnings(const PlanSetting &setting, int index, const ScanPlan &scan) {
    std::vector<std::string> out;
    if (bandChosen(setting)) {
        const double sign = lockSign(setting.freq);
        warnOutsideBand(out, msg::plan::kStart, setting.freq, sign, index);
        warnOutsideBand(out, msg::plan::kRequestedEnd, setting.endFreq, sign, index);
        if (scan.actualEndMHz)
            warnOutsideBand(out, msg::plan::kRealEnd, *scan.actualEndMHz, sign, index);
    }
    if (scan.spanErrorPercent && std::fabs(*scan.spanErrorPercent) > 1.0)
        out.push_back(msg::plan::spanOff(scan.words->actualSpanMHz, scan.requestedSpanMHz,
                                         *scan.spanErrorPercent));
    if (setting.endFreq == 0)
        out.push_back(msg::plan::kEndsAtZero);
    if (scan.actualEndMHz) {
        const double end = *scan.actualEndMHz * lockSign(setting.freq);
        if (end < 0 || (end == 0 && setting.endFreq != 0))
            out.push_back(msg::plan::realEndPastZero(*scan.actualEndMHz));
    }
    return out;
}

// ---- refusals ----

PlanRefusal lockRefusal(const std::string &message, const BuildFacts &facts) {
    return {
        plan_field::kFreq, message,
        msg::plan::lockRange(lockFrequencyMagnitudes(facts.laser.ddsClock), facts.laser.ddsClock)};
}

PlanRefusal endRefusal(const std::string &message, const BuildFacts &facts) {
    return {
        plan_field::kEndFreq, message,
        msg::plan::endFreqRange(endFrequencyMagnitudes(facts.setting.freq), facts.setting.freq)};
}

PlanRefusal timeRefusal(const std::string &message, const BuildFacts &facts) {
    return {plan_field::kScanTime, message,
            msg::plan::scanTimeRange(scanTimeBounds(facts.widthMHz, facts.laser.ddsClock))};
}

// The search refuses the larger magnitude of a scan: each value past 6400
// MHz needs mending, while below 200 MHz the lock frequency is the one to raise.
void frequencyRangeRefusals(std::vector<PlanRefusal> &out, const std::string &message,
                            const BuildFacts &facts) {
    const PlanSetting &s = facts.setting;
    if (s.mode != MODE_DDS_SCAN) {
        out.push_back(lockRefusal(message, facts));
        return;
    }
    const bool startTooHigh = !(std::fabs(s.freq) <= lockHighMHz());
    const bool endTooHigh = !(std::fabs(s.endFreq) <= lockHighMHz());
    if (startTooHigh || !endTooHigh)
        out.push_back(lockRefusal(message, facts));
    if (endTooHigh)
        out.push_back(endRefusal(message, facts));
}

// "Bad Scan Setting" comes from the width (the end frequency) or the time;
// with both in their limits the sweep was too slow for the interval's 16
// bits, which only a shorter time mends.
void scanRangeRefusals(std::vector<PlanRefusal> &out, const std::string &message,
                       const BuildFacts &facts) {
    const bool widthBad = !scanWidthPasses(facts.widthMHz);
    const bool timeBad = !scanTimePasses(facts.setting.scanTime);
    if (widthBad)
        out.push_back(endRefusal(message, facts));
    if (timeBad || !widthBad)
        out.push_back(timeRefusal(message, facts));
}

// Each setting alone through the encoder that refused them together.
void cpRefusals(std::vector<PlanRefusal> &out, const std::string &message,
                const LaserProperty &laser) {
    const struct {
        const char *field;
        int s1, s2, s3;
        const char *range;
    } probes[] = {
        {plan_field::kCpSetting1, laser.cpSetting1, 0, 0, msg::plan::kCpSetting1Range},
        {plan_field::kCpSetting2, 0, laser.cpSetting2, 0, msg::plan::kCpSetting2Range},
        {plan_field::kCpSetting3, 0, 0, laser.cpSetting3, msg::plan::kCpSetting3Range},
    };
    for (const auto &probe : probes) {
        int length = 0;
        const CmdBuffer unused = cmd_setCPCurent(probe.s1, probe.s2, probe.s3, &length);
        if (length == 0)
            out.push_back({probe.field, message, probe.range});
    }
}

void refusalsFor(std::vector<PlanRefusal> &out, const std::string &message,
                 const BuildFacts &facts) {
    const std::string_view text = message;
    if (text == msg::sequence::kFreqRange)
        frequencyRangeRefusals(out, message, facts);
    else if (text == msg::kFrequency)
        out.push_back(lockRefusal(message, facts));
    else if (text == msg::sequence::kRampAcrossZero)
        out.push_back(endRefusal(message, facts));
    else if (text == msg::kScanRange)
        scanRangeRefusals(out, message, facts);
    else if (text == msg::kScanRate)
        out.push_back(timeRefusal(message, facts));
    else if (text == msg::kCpCurrent)
        cpRefusals(out, message, facts.laser);
    else if (text == msg::sequence::kMaxCmd)
        out.push_back({plan_field::kList, message, msg::plan::kListRange});
    else
        out.push_back({"", message, ""}); // no value of the setting carries it
}

// ---- the plan ----

bool buildsLock(int mode) {
    return mode == MODE_CONST_FREQ || mode == MODE_DDS_SCAN;
}

// The scan the build refuses before it builds anything of the mode.
bool scanAcrossZero(const PlanSetting &setting) {
    return setting.mode == MODE_DDS_SCAN && setting.freq * setting.endFreq < 0;
}

void planDacScan(SettingPlan &plan) {
    plan.messages.push_back(msg::sequence::kDacScanText);
    plan.fields.push_back({plan_field::kMode, msg::sequence::kDacScanText, msg::plan::kModeRange});
}

void planBuiltList(SettingPlan &plan, const LaserProperty &laser, const PlanSetting &setting,
                   const EventListBuild &build) {
    for (int i = 0; i < LibErrors.count; ++i)
        plan.messages.emplace_back(LibErrors.messages[i]);
    plan.accepted = plan.messages.empty();
    // A refused list is never sent: what was built of it is no command list.
    if (plan.accepted)
        plan.hex = listHex(build.list);
    const int divider = dividerAt(dividerIndex);
    if (scanAcrossZero(setting)) {
        // The build stops before the divider search: the end frequency is the
        // value to mend, not the lock frequency, which may lock well alone.
        plan.lock = LockPlan{};
        plan.lock->requestedMHz = setting.freq;
        plan.lock->notBuiltFor = plan_field::kEndFreq;
        plan.scan = ScanPlan{};
        plan.scan->requestedEndMHz = setting.endFreq;
        plan.scan->requestedSpanMHz = setting.endFreq - setting.freq;
        plan.scan->notBuiltFor = plan_field::kEndFreq;
    } else if (buildsLock(setting.mode)) {
        plan.divider = divider;
        plan.lock = planLock(build.list, setting.freq, laser.ddsClock, divider);
    }
    if (setting.mode == MODE_DDS_SCAN && plan.divider) {
        plan.scan = planScan(build.list, setting, laser.ddsClock, divider, *plan.lock);
        plan.warnings = scanWarnings(setting, dividerIndex, *plan.scan);
    }
    // The width as the build hands it to cmd_ScanDDS (its sign aside).
    const double width =
        std::fabs(std::fabs(setting.endFreq) - std::fabs(setting.freq)) / (kLockPerDds * divider);
    const BuildFacts facts{laser, setting, divider, width};
    for (const std::string &message : plan.messages)
        refusalsFor(plan.fields, message, facts);
}

} // namespace

SettingPlan planSetting(const LaserProperty &laser, const PlanSetting &setting) {
    const SharedStateKeeper keeper;
    SettingPlan plan;
    plan.laser = setting.laser;
    plan.name = cp1252ToUtf8(laserText(laser.name));
    plan.mode = setting.mode;
    plan.ddsClockMHz = laser.ddsClock;
    const EventListBuild build =
        buildEventList(laser, setting.mode, setting.freq, setting.endFreq, setting.scanTime);
    if (build.dacScanRequested)
        planDacScan(plan);
    else
        planBuiltList(plan, laser, setting, build);
    return plan;
}

const char *planModeName(int mode) {
    switch (mode) {
    case MODE_CONST_FREQ:
        return "const";
    case MODE_DDS_SCAN:
        return "dds-scan";
    case MODE_DAC_SCAN:
        return "dac-scan";
    default:
        return "unknown";
    }
}
