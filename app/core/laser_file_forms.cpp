/*
 * Saves a laser table as an image and loads one from the image or from JSON. The path's ending
 * alone picks the form on loading; the content is not consulted. JSON text is read under a size
 * limit and handed to laserTableFromJson, while other paths go to loadLaserImage, and both ways
 * end in a LaserLoad result with lines for the faults. Saving makes the image for whatever path it
 * is given.
 */
#include "app/core/laser_file_forms.h"

#include "app/core/laser_json.h"
#include "app/core/laser_messages.h"
#include "app/core/records.h"
#include "app/core/stored_file.h"

#include <utility>

namespace {

// Only `s` is folded, and only A to Z, so `tail` must be given in lower case.
bool endsWithNoCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size())
        return false;
    s.remove_prefix(s.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (c != tail[i])
            return false;
    }
    return true;
}

// A JSON laser file's text, read no further than the limit.
LaserLoad readJsonText(const std::string &path, std::string &text, std::string &why) {
    // One byte past the limit is asked for so that a longer file shows: 65536 bytes pass, 65537
    // are refused below.
    StoredFileRead r = readStoredFile(path, JSON_LASER_FILE_LIMIT + 1);
    if (r.status != StoredFileStatus::Read) {
        why = r.why;
        // A file that is missing or cannot be opened is told apart from one that was found but not
        // accepted.
        const bool plain =
            r.status == StoredFileStatus::Missing || r.status == StoredFileStatus::CannotOpen;
        return plain ? LaserLoad::CannotOpen : LaserLoad::Refused;
    }
    if (r.bytes.size() > JSON_LASER_FILE_LIMIT) {
        why = msg::laser::jsonTooLarge(JSON_LASER_FILE_LIMIT);
        return LaserLoad::Refused;
    }
    text = std::move(r.bytes);
    return LaserLoad::Loaded;
}

LaserLoad loadJson(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                   std::vector<std::string> &problems) {
    std::string text;
    std::string why;
    const LaserLoad read = readJsonText(path, text, why);
    if (read != LaserLoad::Loaded) {
        problems.push_back(why);
        return read;
    }
    return laserTableFromJson(text, table, problems) ? LaserLoad::Loaded : LaserLoad::Refused;
}

} // namespace

LaserFileImage laserFileImage(const LaserProperty (&table)[LASER_COUNT]) {
    LaserFileImage image{};
    // Record i starts at i x 88, so laser 3 fills bytes 264 to 351.
    for (std::size_t i = 0; i < LASER_COUNT; ++i)
        encodeLaserProperty(table[i], image.data() + i * LASER_RECORD_SIZE);
    return image;
}

FileSave saveLaserFile(const std::string &path, const LaserProperty (&table)[LASER_COUNT]) {
    const LaserFileImage image = laserFileImage(table);
    // The view carries its length, so zero bytes inside the image do not cut it short.
    return saveDataFile(
        path, std::string_view(reinterpret_cast<const char *>(image.data()), image.size()));
}

bool isJsonLaserPath(std::string_view path) {
    return endsWithNoCase(path, ".json");
}

LaserLoad loadLaserFileAnyForm(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                               std::vector<std::string> &problems) {
    // Lines from an earlier load would otherwise mix with this one's.
    problems.clear();
    if (isJsonLaserPath(path))
        return loadJson(path, table, problems);
    std::string why;
    const LaserLoad r = loadLaserImage(path, table, why);
    if (r != LaserLoad::Loaded)
        problems.push_back(why);
    return r;
}

LaserLoad loadLaserFileAnyForm(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                               std::string &why) {
    std::vector<std::string> problems;
    const LaserLoad r = loadLaserFileAnyForm(path, table, problems);
    why.clear();
    // The break goes in front of each later line, so none trails after the last.
    for (const std::string &p : problems)
        why += (why.empty() ? "" : "\n") + p;
    return r;
}
