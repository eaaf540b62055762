// The text of a journal line.
#include "app/core/cp1252.h"
#include "app/core/hex_text.h"
#include "app/core/journal.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace {

using ordered = nlohmann::ordered_json;

// These names go into the journal's lines, so changing one makes new lines differ from those
// already in the file.
const char *actionName(JournalAction a) {
    switch (a) {
    case JournalAction::RamLoad:
        return "ram-load";
    case JournalAction::FlashSave:
        return "flash-save";
    case JournalAction::FlashRun:
        return "flash-run";
    case JournalAction::Reset:
        return "reset";
    case JournalAction::LaserFile:
        return "laser-file";
    }
    return "";
}

const char *outcomeName(JournalOutcome o) {
    switch (o) {
    case JournalOutcome::Sent:
        return "sent";
    case JournalOutcome::Refused:
        return "refused";
    case JournalOutcome::Failed:
        return "failed";
    case JournalOutcome::Loaded:
        return "loaded";
    case JournalOutcome::Written:
        return "written";
    case JournalOutcome::Built:
        return "built";
    }
    return "";
}

const char *modeName(JournalMode m) {
    switch (m) {
    case JournalMode::Const:
        return "const";
    case JournalMode::DdsScan:
        return "dds-scan";
    case JournalMode::DacScan:
        return "dac-scan";
    }
    return "";
}

// An empty optional leaves its key out altogether; it is not written as null.
template <typename T> void putIf(ordered &o, const char *key, const std::optional<T> &v) {
    if (v)
        o[key] = *v;
}

void putLaser(ordered &o, const JournalEntry &e) {
    o["laser"] = e.laser;
    // JSON text is UTF-8, so a raw Windows-1252 byte such as 0xE9 would come out of dumped() as a
    // replacement character.
    o["name"] = cp1252ToUtf8(e.name);
    o["host"] = cp1252ToUtf8(e.host);
    o["port"] = e.port;
    putIf(o, "slot", e.slot);
    // putIf would hand over the enum itself, so the mode is turned into its name here.
    if (e.mode)
        o["mode"] = modeName(*e.mode);
    putIf(o, "freqMHz", e.freqMHz);
    putIf(o, "endFreqMHz", e.endFreqMHz);
    putIf(o, "scanTimeMs", e.scanTimeMs);
}

} // namespace

void setJournalLaser(JournalEntry &entry, int laser, const LaserProperty &record) {
    entry.laser = laser;
    entry.name = laserText(record.name);
    entry.host = laserText(record.host);
    entry.port = record.port;
}

std::string commandListHex(const CommandList &list) {
    std::string out;
    for (int i = 1; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const int length = list.lengths[at];
        // An entry without length or buffer adds neither digits nor a separator. The space below
        // depends on what is in the text so far, not on the index, so skipped first entries leave
        // no leading space.
        if (length <= 0 || !list.buffers[at])
            continue;
        out += (out.empty() ? "" : " ") +
               hexPairs(list.buffers[at].get(), static_cast<std::size_t>(length));
    }
    return out;
}

std::string journalTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    // Division rounds toward zero, so times before 1970 need a step down: -1 ms becomes second -1
    // with 999 ms, not second 0 with -1 ms.
    const std::time_t secs = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    const int millis = static_cast<int>(((ms % 1000) + 1000) % 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    const long offset = local.tm_gmtoff / 60; // minutes east of UTC
    // The sign is printed on its own and the digits come from the absolute value: -210 minutes
    // gives "-03:30", and -30 keeps its minus although its hours are 0.
    const long absOffset = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, millis, offset < 0 ? '-' : '+', absOffset / 60,
                  absOffset % 60);
    return buf;
}

namespace {

// Shared by the journal line and the --json text. The JSON type keeps keys in the order they are
// first assigned, so the order of these statements is the order of fields in the output.
void putFields(ordered &o, const JournalEntry &e) {
    o["action"] = actionName(e.action);
    if (e.action == JournalAction::LaserFile)
        o["file"] = e.file;
    else
        putLaser(o, e);
    putIf(o, "device", e.device);
    if (e.client)
        o["client"] = {{"host", e.client->host}, {"process", e.client->process}};
    o["outcome"] = outcomeName(e.outcome);
    o["messages"] = e.messages;
    putIf(o, "hex", e.hex);
    putIf(o, "cause", e.cause);
}

// Paths and messages may carry bytes that are not UTF-8: they are replaced,
// never allowed to lose the line.
std::string dumped(const ordered &o) {
    // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped, so
    // one entry stays one line. The default error handler would throw on bytes that are not UTF-8.
    return o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string journalLine(const std::string &program, const JournalEntry &e,
                        std::chrono::system_clock::time_point when) {
    ordered o = ordered::object();
    o["time"] = journalTime(when);
    o["program"] = program;
    putFields(o, e);
    return dumped(o);
}

std::string journalFieldsJson(const JournalEntry &e) {
    ordered o = ordered::object();
    putFields(o, e);
    return dumped(o);
}
