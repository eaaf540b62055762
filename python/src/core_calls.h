// The module's work on the core, in plain C++: each call takes the open
// CoreSession of its thread (which collects what the core prints) and hands
// back plain values, which the bindings turn into Python objects after the
// session has ended.
#pragma once

#include "app/core/event_list.h"
#include "app/core/plan.h"
#include "devicelib/encoder_table.h"
#include "python/src/core_session.h"

#include <optional>
#include <string>
#include <vector>

using CommandBytes = std::vector<std::vector<unsigned char>>;

// Why a setting or a command was refused: the texts recorded, as the panel's
// review would show them, and the values they concern with what would pass.
struct Refusal {
    std::vector<std::string> messages;
    std::vector<PlanRefusal> fields;
};

// A RAM-load build, checked. The list is fit to send only without refusal.
struct CheckedBuild {
    EventListBuild build;
    std::optional<Refusal> refusal;
};

CheckedBuild buildRamLoad(const CoreSession &, const LaserProperty &laser,
                          const PlanSetting &setting);

// Entries 1 to count - 1, as the link writes them.
CommandBytes listBytes(const CommandList &list);

// One command through its encoder at the given DDS clock (MHz): its bytes, or
// the messages it recorded. A command without bytes gives an empty vector.
struct Encoded {
    std::vector<unsigned char> bytes;
    std::vector<std::string> messages;
};
Encoded encodeCommand(const CoreSession &, const encoders::Entry &entry,
                      const encoders::ArgValue *values, double clockMHz);

// The plan of a setting, as the JSON text orvendelctl prints.
std::string planJsonText(const CoreSession &, const LaserProperty &laser,
                         const PlanSetting &setting);
