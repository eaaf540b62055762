// Texts of reading JSON documents, and how much of a value a message shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace msg::json {

// Characters of a value that a message shows; the rest becomes "...".
inline constexpr std::size_t kShownCharacters = 40;

// `text` up to kShownCharacters characters (UTF-8 sequences kept whole).
inline std::string shown(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && characters++ == kShownCharacters)
            return std::string(text.substr(0, i)) + "...";
    }
    return std::string(text);
}

inline std::string nestingTooDeep(int limit, std::size_t line, std::size_t column) {
    return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
           ": more than " + std::to_string(limit) + " levels of nesting";
}

} // namespace msg::json
