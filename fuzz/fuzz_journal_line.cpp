// A journal line of any entry: always one line of JSON (every reader of the
// journal splits at line breaks), holding the entry's fields as written.
#include "app/core/cp1252.h"
#include "app/core/journal.h"
#include "fuzz/fuzz_check.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr std::size_t kTextBytes = 64; // longest text of one field drawn
constexpr int kMessages = 4;           // most messages drawn

// The caller's draw runs before this body, so the value's input bytes are consumed even when the
// coin flip then leaves the field empty.
template <typename T> std::optional<T> maybe(FuzzedDataProvider &in, T value) {
    return in.ConsumeBool() ? std::optional<T>(value) : std::nullopt;
}

// Each field is drawn in its own statement, which fixes the order of draws; reordering them gives
// saved inputs a different meaning. Once the input runs out, the provider still returns values, so
// a short input also yields a whole entry.
JournalEntry entryOf(FuzzedDataProvider &in) {
    JournalEntry e;
    e.action = in.PickValueInArray({JournalAction::RamLoad, JournalAction::FlashSave,
                                    JournalAction::FlashRun, JournalAction::Reset,
                                    JournalAction::LaserFile});
    e.outcome = in.PickValueInArray(
        {JournalOutcome::Sent, JournalOutcome::Refused, JournalOutcome::Failed});
    e.laser = in.ConsumeIntegral<int>();
    e.name = in.ConsumeRandomLengthString(kTextBytes);
    e.host = in.ConsumeRandomLengthString(kTextBytes);
    e.port = in.ConsumeIntegral<int>();
    e.slot = maybe(in, in.ConsumeIntegral<int>());
    e.mode = maybe(
        in, in.PickValueInArray({JournalMode::Const, JournalMode::DdsScan, JournalMode::DacScan}));
    // Draws without a range span the finite doubles, so NaN and infinities never reach the line.
    e.freqMHz = maybe(in, in.ConsumeFloatingPoint<double>());
    e.endFreqMHz = maybe(in, in.ConsumeFloatingPoint<double>());
    e.scanTimeMs = maybe(in, in.ConsumeFloatingPoint<double>());
    // Both ends are included: 0 to 4 messages.
    const int messages = in.ConsumeIntegralInRange(0, kMessages);
    for (int i = 0; i < messages; ++i)
        e.messages.push_back(in.ConsumeRandomLengthString(kTextBytes));
    e.hex = maybe(in, in.ConsumeRandomLengthString(kTextBytes));
    e.file = in.ConsumeRandomLengthString(kTextBytes);
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string program = in.ConsumeRandomLengthString(kTextBytes);
    // Milliseconds from 1970 up to 2^42, about 139 years later, so the year keeps four digits.
    const auto when = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(in.ConsumeIntegralInRange<std::int64_t>(0, 1LL << 42)));
    const JournalEntry e = entryOf(in);

    const std::string line = journalLine(program, e, when);
    fuzzRequire(line.find_first_of("\r\n") == std::string::npos, "one line");
    // With exceptions off, malformed text gives a discarded value, which the object check below
    // turns into a failure.
    const nlohmann::json o = nlohmann::json::parse(line, nullptr, false);
    fuzzRequire(o.is_object(), "the line is a JSON object");
    // The key is tested first because operator[] on a const object must not be given a missing
    // key.
    fuzzRequire(o.contains("time") && o["time"].is_string() &&
                    o["time"].get<std::string>() == journalTime(when),
                "the time as journalTime writes it");
    if (e.action == JournalAction::LaserFile)
        return 0;
    fuzzRequire(o.contains("laser") && o["laser"].get<int>() == e.laser, "the laser as given");
    fuzzRequire(o.contains("port") && o["port"].get<int>() == e.port, "the port as given");
    // A missing name reads as empty text, so it passes only if the converted name is empty too.
    fuzzRequire(o.value("name", std::string()) == cp1252ToUtf8(e.name),
                "the name as UTF-8 of its Windows-1252 bytes");
    // The key is needed even when no message was drawn; an empty array then matches.
    fuzzRequire(o.contains("messages") && o["messages"].size() == e.messages.size(),
                "every message");
    return 0;
}
