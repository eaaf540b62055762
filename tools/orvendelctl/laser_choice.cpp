/*
 * Loads a laser file into the global LaserProperties and resolves the operator's --laser text to
 * an index in it. loadAndChooseLaser runs both steps in order, since the names can only be
 * compared once the table is filled. An index in range is tried before the names, and each failure
 * ends as text on standard error.
 */
#include "tools/orvendelctl/laser_choice.h"

#include "app/core/cp1252.h"
#include "app/core/laser_file_forms.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/numbers.h"
#include "tools/orvendelctl/verbs.h"

#include <vector>

namespace {

std::string nameOf(const LaserProperty &record) {
    return cp1252ToUtf8(laserText(record.name));
}

// "\"Cooler 780\", \"Repumper\", ...": the names an operator may give.
std::string quotedNames(const LaserProperty (&table)[LASER_COUNT]) {
    std::string text;
    for (const LaserProperty &record : table)
        text += (text.empty() ? "\"" : ", \"") + nameOf(record) + "\"";
    return text;
}

// "1 and 3", "0, 1 and 3".
std::string joinedIndices(const std::vector<int> &indices) {
    std::string text;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // For 0, 1 and 3 the gaps are "", ", " and " and "; testing i == 0 first keeps a single
        // index free of " and ".
        const char *gap = i == 0 ? "" : i + 1 == indices.size() ? " and " : ", ";
        text += gap + std::to_string(indices[i]);
    }
    return text;
}

} // namespace

bool loadLaserTable(const std::string &verb, const std::string &path) {
    std::vector<std::string> problems;
    if (loadLaserFileAnyForm(path, LaserProperties, problems) == LaserLoad::Loaded)
        return true;
    for (const std::string &why : problems)
        writeErr(msg::ctl::unusableLaserFile(verb, path, why));
    return false;
}

std::optional<int> chooseLaser(const std::string &text, const LaserProperty (&table)[LASER_COUNT],
                               const std::string &file, std::string &why) {
    int index = -1;
    const bool isNumber = parseIntArg(trimmed(text), &index);
    // A valid index wins over a laser whose name is the same digits. A number out of range falls
    // through, so "7" can still match a laser named "7".
    if (isNumber && index >= 0 && index < LASER_COUNT)
        return index;
    std::vector<int> named;
    // The scan does not stop at the first match, because a shared name must be refused with all
    // its indices.
    for (int i = 0; i < LASER_COUNT; ++i)
        if (nameOf(table[i]) == text)
            named.push_back(i);
    if (named.size() == 1)
        return named.front();
    if (named.size() > 1)
        why = msg::ctl::lasersShareName(text, named.size(), joinedIndices(named));
    else if (isNumber)
        why = msg::ctl::indexOutOfRange("laser", LASER_COUNT - 1, text);
    else
        why = msg::ctl::noLaserNamed(text, file, quotedNames(table));
    return std::nullopt;
}

std::optional<int> loadAndChooseLaser(const std::string &verb, const std::string &file,
                                      const std::string &laser, const char *usage) {
    if (!loadLaserTable(verb, file))
        return std::nullopt;
    std::string why;
    const std::optional<int> chosen = chooseLaser(laser, LaserProperties, file, why);
    if (!chosen)
        usageError(verb, why, usage);
    return chosen;
}
