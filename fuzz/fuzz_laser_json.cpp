// The JSON laser-file reader on arbitrary text: no input crashes it, however
// deep its nesting; a refusal leaves the table as it was and says why in
// messages of bounded length; an accepted document gives a table that is
// written and read back to the same bytes.
#include "app/core/laser_json.h"
#include "app/core/records.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

static_assert(sizeof(LaserProperty) == LASER_RECORD_SIZE, "tables are compared bytewise");

// Longest message a refusal may hold: its fixed words, field names and at
// most two values of 40 characters (4 bytes each in UTF-8).
constexpr std::size_t kMessageLimit = 600;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    LaserProperty table[LASER_COUNT];
    std::memset(table, 0x5A, sizeof table); // a pattern no refused read may disturb
    LaserProperty untouched[LASER_COUNT];
    std::memcpy(untouched, table, sizeof table);
    std::vector<std::string> problems;

    if (!laserTableFromJson(text, table, problems)) {
        fuzzRequire(std::memcmp(table, untouched, sizeof table) == 0, "refusal leaves the table");
        fuzzRequire(!problems.empty(), "a refusal says why");
        for (const std::string &p : problems)
            fuzzRequire(!p.empty() && p.size() <= kMessageLimit, "a message is short");
        return 0;
    }
    fuzzRequire(problems.empty(), "an accepted document has no problems");
    LaserProperty back[LASER_COUNT];
    std::memset(back, 0, sizeof back);
    fuzzRequire(laserTableFromJson(laserTableToJson(table), back, problems),
                "the written form of an accepted table is accepted");
    fuzzRequire(std::memcmp(table, back, sizeof table) == 0, "written and read back, same bytes");
    return 0;
}
