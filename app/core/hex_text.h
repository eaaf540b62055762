// Bytes as text the way operators read them: upper-case hex pairs separated
// by single spaces ("C0 C1 A1").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string hexPairs(const unsigned char *bytes, std::size_t size);

// Reads hex pairs in either case; white space may stand between pairs, not
// inside one. None when anything else is there.
std::optional<std::vector<unsigned char>> parseHexPairs(std::string_view text);
