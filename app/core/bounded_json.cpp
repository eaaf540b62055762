#include "app/core/bounded_json.h"

#include "app/core/json_messages.h"

#include <cstddef>

namespace {

using nlohmann::json;

struct TooDeep {};

// Where the bracket that opens level limit+1 stands, 1-based; the text before
// it parsed, so strings are told from brackets as the parser told them.
std::pair<std::size_t, std::size_t> deepBracketAt(std::string_view text, int limit) {
    std::size_t line = 1;
    std::size_t lineStart = 0;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (inString) {
            inString = escaped || c != '"';
            escaped = !escaped && c == '\\';
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return {line, i - lineStart + 1};
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {line, text.size() - lineStart + 1};
}

// What the parser says it expected, after "; expected ": one of its token
// names. The text it last read may hold "; expected " too, so only a known
// name at the very end is the parser's own.
bool isExpectedToken(std::string_view tail) {
    static constexpr std::string_view kTokens[] = {
        "<uninitialized>",
        "true literal",
        "false literal",
        "null literal",
        "string literal",
        "number literal",
        "'['",
        "'{'",
        "']'",
        "'}'",
        "':'",
        "','",
        "<parse error>",
        "end of input",
        "'[', '{', or a literal",
        "unknown token",
    };
    for (std::string_view token : kTokens)
        if (tail == token)
            return true;
    return false;
}

// The parser's words without its exception tag, the text it last read cut short.
std::string parserDetail(const char *what) {
    std::string_view s(what);
    const std::size_t tag = s.find("] ");
    if (tag != std::string_view::npos)
        s.remove_prefix(tag + 2);
    constexpr std::string_view kRead = "; last read: '";
    const std::size_t read = s.find(kRead);
    if (read == std::string_view::npos)
        return std::string(s);
    const std::size_t from = read + kRead.size();
    constexpr std::string_view kExpected = "; expected ";
    std::size_t to = s.rfind(kExpected);
    if (to == std::string_view::npos || to < from ||
        !isExpectedToken(s.substr(to + kExpected.size())))
        to = s.size();
    if (to > from && s[to - 1] == '\'')
        --to;
    return std::string(s.substr(0, from)) + msg::json::shown(s.substr(from, to - from)) +
           std::string(s.substr(to));
}

} // namespace

std::optional<json> parseBoundedJson(std::string_view text, std::string &fault) {
    // The callback sees each array and object as it opens, at the depth of
    // its parent (0 for the document itself).
    const json::parser_callback_t bound = [](int depth, json::parse_event_t event, json &) {
        const bool opens =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= JSON_NESTING_LIMIT)
            throw TooDeep{};
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), bound);
    } catch (const TooDeep &) {
        const auto [line, column] = deepBracketAt(text, JSON_NESTING_LIMIT);
        fault = msg::json::nestingTooDeep(JSON_NESTING_LIMIT, line, column);
    } catch (const json::exception &e) { // a syntax fault, or a number past a double
        fault = parserDetail(e.what());
    }
    return std::nullopt;
}
