// `orvendelctl plan`: what the controller will really do with the list a RAM
// load of the same arguments would send. Sends nothing, journals nothing.
#include "app/core/plan.h"
#include "app/core/plan_json.h"
#include "app/core/plan_text.h"
#include "tools/orvendelctl/exit_codes.h"
#include "tools/orvendelctl/laser_choice.h"
#include "tools/orvendelctl/load_request.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/verbs.h"

namespace {

// The RAM load would send the list.
constexpr int EXIT_ACCEPTED = EXIT_DONE;

const std::string kJson = "json";

} // namespace

int runPlan(const Args &args) {
    const std::string &name = args.front();
    if (asksForHelp(args)) {
        writeOut("Usage: " + std::string(msg::ctl::kPlanUsage) + "\n\n" + msg::ctl::kPlanHelp);
        return EXIT_ACCEPTED;
    }
    std::vector<KnownOption> known = loadOptions();
    known.push_back(switchOption(kJson));
    ParsedOptions parsed;
    LoadRequest request;
    std::string why;
    if (!parseWords(args, known, parsed, why) || !readLoadRequest(parsed, request, why))
        return usageError(name, why, msg::ctl::kPlanUsage);
    const std::optional<int> laser =
        loadAndChooseLaser(name, request.laserFile, request.laser, msg::ctl::kPlanUsage);
    if (!laser)
        return EXIT_USAGE;

    const PlanSetting setting{*laser, request.mode, request.freq, request.endFreq,
                              request.scanTime};
    const SettingPlan plan = planSetting(LaserProperties[*laser], setting);
    if (parsed.isSet(kJson))
        writeOut(planJson(plan).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                 '\n');
    else
        writeOut(planText(plan));
    return plan.accepted ? EXIT_ACCEPTED : EXIT_REFUSED;
}
