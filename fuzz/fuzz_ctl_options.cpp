// The orvendelctl option reader on arbitrary words (the input split at zero
// bytes): never a crash; an accepted command line holds only known options,
// each with a value exactly when it takes one, and keeps its positional
// words in order; a refused one says why.
#include "fuzz/fuzz_check.h"
#include "tools/orvendelctl/options.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const KnownOption kKnown[] = {{{"laser-file"}, true},
                              {{"laser", "l"}, true},
                              {{"json"}, false},
                              {{"verbose", "v"}, false},
                              {{"no-journal"}, false}};

const KnownOption *knownByKey(const std::string &key) {
    for (const KnownOption &o : kKnown)
        if (o.names.front() == key)
            return &o;
    return nullptr;
}

// Whether `part` is `whole` with some words left out, in order.
bool inOrderWithin(const std::vector<std::string> &part, const std::vector<std::string> &whole) {
    auto at = whole.begin();
    for (const std::string &word : part) {
        at = std::find(at, whole.end(), word);
        if (at == whole.end())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const AfterPositional mode =
        data[0] % 2 == 0 ? AfterPositional::MoreOptions : AfterPositional::AllPositional;
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] != 0) {
            word.push_back(static_cast<char>(data[i]));
            continue;
        }
        words.push_back(word);
        word.clear();
    }
    words.push_back(word);

    ParsedOptions parsed;
    const std::optional<std::string> bad = parseOptions(words, kKnown, mode, parsed);
    if (bad) {
        fuzzRequire(!bad->empty(), "a refusal says why");
        return 0;
    }
    for (const auto &[key, value] : parsed.values) {
        const KnownOption *o = knownByKey(key);
        fuzzRequire(o != nullptr && o->takesValue, "a value only for an option that takes one");
    }
    for (const std::string &key : parsed.switches) {
        const KnownOption *o = knownByKey(key);
        fuzzRequire(o != nullptr && !o->takesValue, "a switch only for an option without value");
    }
    fuzzRequire(inOrderWithin(parsed.positional, words), "positional words kept in order");
    return 0;
}
