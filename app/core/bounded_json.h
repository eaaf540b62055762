// Parsing JSON that anyone may have written: files handed to the tools can be
// hostile, so nesting is bounded while parsing and nothing unbounded from the
// text reaches a message.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Levels of arrays and objects a document may open; the deepest file we write
// uses 4.
constexpr int JSON_NESTING_LIMIT = 16;

// The document, or none with the fault in `fault`: the parser's words (its
// last-read text cut short) or the nesting refused at its line and column.
std::optional<nlohmann::json> parseBoundedJson(std::string_view text, std::string &fault);
