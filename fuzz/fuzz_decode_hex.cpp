// The hex `orvendelctl decode` reads, on arbitrary text: taken exactly when
// every word between blanks is whole hex pairs, and then the bytes are those
// pairs in order.
#include "fuzz/fuzz_check.h"
#include "tools/orvendelctl/hex_words.h"
#include "tools/orvendelctl/line_reader.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

int digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c))
               ? c - '0'
               : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// The bytes of a word of hex pairs, or false: the rule written out plainly.
bool pairsOf(const std::string &word, std::vector<std::uint8_t> &bytes) {
    if (word.size() % 2 != 0)
        return false;
    for (char c : word)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    for (std::size_t i = 0; i < word.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(digit(word[i]) * 16 + digit(word[i + 1])));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<std::uint8_t> bytes;
    const std::optional<std::string> refused = appendHexWords({text}, bytes);

    std::vector<std::uint8_t> expected;
    bool taken = true;
    for (const std::string &word : splitOnBlanks(text))
        taken = taken && pairsOf(word, expected);
    fuzzRequire(taken == !refused.has_value(), "taken exactly when every word is hex pairs");
    if (refused)
        fuzzRequire(!refused->empty(), "a refusal says why");
    else
        fuzzRequire(bytes == expected, "the bytes of the pairs, in order");
    return 0;
}
