/*
 * Calls the core's builders and encoders and copies what they return into vectors and strings that
 * own their memory. The CoreSession parameters are not read; they oblige the caller to have a
 * session open.
 */
#include "python/src/core_calls.h"

#include "app/core/plan_json.h"
#include "devicelib/liberrors.h"

CheckedBuild buildRamLoad(const CoreSession &, const LaserProperty &laser,
                          const PlanSetting &setting) {
    CheckedBuild out{
        buildEventList(laser, setting.mode, setting.freq, setting.endFreq, setting.scanTime),
        std::nullopt};
    // Either condition refuses the setting: a DAC scan was asked for, or the build recorded an
    // error. The count is read before planSetting runs.
    if (out.build.dacScanRequested || LibErrors.count > 0) {
        // The plan reads the same build and names the fields behind each
        // message; it leaves this thread's state as this build left it.
        SettingPlan plan = planSetting(laser, setting);
        out.refusal = Refusal{std::move(plan.messages), std::move(plan.fields)};
    }
    return out;
}

CommandBytes listBytes(const CommandList &list) {
    CommandBytes out;
    // Entry 0 is skipped: a count of 4 gives entries 1, 2 and 3, and a count of 0 or 1 gives an
    // empty result.
    for (int i = 1; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const unsigned char *bytes = list.buffers[at].get();
        const int length = list.lengths[at];
        // A null buffer or a length of 0 or less gives an empty vector, which keeps its place in
        // the list.
        out.emplace_back(bytes, bytes + (bytes && length > 0 ? length : 0));
    }
    return out;
}

Encoded encodeCommand(const CoreSession &, const encoders::Entry &entry,
                      const encoders::ArgValue *values, double clockMHz) {
    // Messages left by earlier work on this thread would otherwise count as a refusal of this
    // command. The clock, too, must be set before the encoder is called.
    LibErrors.count = 0;
    ddsClock = clockMHz;
    int length = 0;
    const CmdBuffer buffer = entry.call(values, &length);
    Encoded out;
    for (int i = 0; i < LibErrors.count; ++i)
        out.messages.emplace_back(LibErrors.messages[i]);
    // Bytes and messages exclude each other: once a message is recorded, the encoder's bytes are
    // dropped.
    if (out.messages.empty() && buffer && length > 0)
        out.bytes.assign(buffer.get(), buffer.get() + length);
    return out;
}

std::string planJsonText(const CoreSession &, const LaserProperty &laser,
                         const PlanSetting &setting) {
    return planJson(planSetting(laser, setting)).dump();
}
