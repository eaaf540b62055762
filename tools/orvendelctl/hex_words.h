// The hex that `orvendelctl decode` reads, from its arguments or its input:
// words split at blanks, each word whole hex pairs ("C1A5", "c1 a5" as two).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Appends the bytes of every word of `words` (each split at blanks) to
// `bytes`; none when all are hex pairs, else the operator's text naming the
// first piece that is not.
std::optional<std::string> appendHexWords(const std::vector<std::string> &words,
                                          std::vector<std::uint8_t> &bytes);
