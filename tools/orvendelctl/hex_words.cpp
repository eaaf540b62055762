/*
 * Turns words into bytes by splitting each at blanks and parsing every piece on its own, so a hex
 * pair cannot span two pieces.
 */
#include "tools/orvendelctl/hex_words.h"

#include "app/core/hex_text.h"
#include "tools/orvendelctl/line_reader.h"
#include "tools/orvendelctl/messages.h"

std::optional<std::string> appendHexWords(const std::vector<std::string> &words,
                                          std::vector<std::uint8_t> &bytes) {
    for (const std::string &word : words) {
        for (const std::string &piece : splitOnBlanks(word)) {
            const auto parsed = parseHexPairs(piece);
            // Bytes of earlier pieces stay in `bytes` after a refusal.
            if (!parsed)
                return msg::ctl::notHex(piece);
            bytes.insert(bytes.end(), parsed->begin(), parsed->end());
        }
    }
    return std::nullopt;
}
