// orvendelctl: the controller commands and actions for scripts. Dispatches on
// the first word to a verb of kVerbs. Plain C++: no Qt is loaded.
#include "tools/orvendelctl/exit_codes.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/options.h"
#include "tools/orvendelctl/verbs.h"

#include <cstddef>

#ifndef ORVENDEL_VERSION
#error "the build defines ORVENDEL_VERSION"
#endif

namespace {

// Width of the verb column in the help's list.
constexpr std::size_t kVerbColumn = 12;

const Verb *findVerb(std::string_view name) {
    for (const Verb &verb : kVerbs) {
        if (name == verb.name)
            return &verb;
    }
    return nullptr;
}

std::string helpText() {
    std::string text = msg::ctl::kTopHelpHead;
    for (const Verb &verb : kVerbs) {
        std::string name = verb.name;
        if (name.size() < kVerbColumn)
            name.resize(kVerbColumn, ' ');
        text += "  " + name + " " + verb.summary + "\n";
    }
    return text + msg::ctl::kTopHelpTail;
}

int topUsageError(std::string_view reason) {
    return usageError({}, reason, msg::ctl::kTopUsage);
}

} // namespace

int main(int argc, char *argv[]) {
    const Args words(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Only the words before the verb are ours: everything after it, "-1"
    // included, belongs to the verb.
    static const KnownOption kOptions[] = {
        {{"h", "help"}, false}, {{"version"}, false}, {{"no-journal"}, false}};
    ParsedOptions parsed;
    if (auto bad = parseOptions(words, kOptions, AfterPositional::AllPositional, parsed))
        return topUsageError(*bad);
    if (parsed.isSet("h")) {
        writeOut(helpText());
        return EXIT_DONE;
    }
    if (parsed.isSet("version")) {
        writeOut(msg::ctl::versionLine(ORVENDEL_VERSION));
        return EXIT_DONE;
    }
    if (parsed.positional.empty())
        return topUsageError(msg::ctl::kMissingVerb);
    const Verb *verb = findVerb(parsed.positional.front());
    if (verb == nullptr)
        return topUsageError(msg::ctl::unknownVerb(parsed.positional.front()));
    Args verbWords = parsed.positional;
    // Before the verb, --no-journal is the verb's own option; a verb that
    // journals nothing has nothing to turn off.
    if (parsed.isSet("no-journal") && verb->journals)
        verbWords.insert(verbWords.begin() + 1, "--no-journal");
    return verb->run(verbWords);
}
