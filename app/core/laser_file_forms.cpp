#include "app/core/laser_file_forms.h"

#include "app/core/atomic_write_simple.h"
#include "app/core/laser_json.h"
#include "app/core/laser_messages.h"
#include "app/core/records.h"
#include "app/core/storage_messages.h"
#include "app/core/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// Whether the path may be opened at all: devices and pipes are not, so that
// reading never waits on a writer nor wakes a device.
LaserLoad checkKind(const std::string &path, std::string &why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = errno == ENOENT ? storage_text::WHY_MISSING
                              : storage_text::whyCannotOpen(std::strerror(errno));
        return LaserLoad::CannotOpen;
    }
    if (S_ISDIR(st.st_mode)) {
        why = storage_text::WHY_FOLDER;
        return LaserLoad::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        why = storage_text::WHY_NOT_REGULAR;
        return LaserLoad::Refused;
    }
    return LaserLoad::Loaded;
}

// At most `limit` bytes of the regular file at `path`; Refused when it holds more.
LaserLoad readBounded(const std::string &path, std::size_t limit, std::string &text,
                      std::string &why) {
    const LaserLoad kind = checkKind(path, why);
    if (kind != LaserLoad::Loaded)
        return kind;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        why = storage_text::whyCannotOpen(std::strerror(errno));
        return LaserLoad::CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) { // replaced between the look and the open
        why = storage_text::WHY_NOT_REGULAR;
        return LaserLoad::Refused;
    }
    text.assign(limit + 1, '\0'); // one byte more shows a longer file
    std::size_t held = 0;
    while (held < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + held, text.size() - held);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = storage_text::whyCannotRead(std::strerror(errno));
            return LaserLoad::Refused;
        }
        if (n == 0)
            break;
        held += static_cast<std::size_t>(n);
    }
    if (held > limit) {
        why = msg::laser::jsonTooLarge(limit);
        return LaserLoad::Refused;
    }
    text.resize(held);
    return LaserLoad::Loaded;
}

LaserLoad loadJson(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                   std::vector<std::string> &problems) {
    std::string text;
    std::string why;
    const LaserLoad read = readBounded(path, JSON_LASER_FILE_LIMIT, text, why);
    if (read != LaserLoad::Loaded) {
        problems.push_back(why);
        return read;
    }
    return laserTableFromJson(text, table, problems) ? LaserLoad::Loaded : LaserLoad::Refused;
}

} // namespace

LaserFileImage laserFileImage(const LaserProperty (&table)[LASER_COUNT]) {
    LaserFileImage image{};
    for (std::size_t i = 0; i < LASER_COUNT; ++i)
        encodeLaserProperty(table[i], image.data() + i * LASER_RECORD_SIZE);
    return image;
}

bool saveLaserFile(const std::string &path, const LaserProperty (&table)[LASER_COUNT],
                   std::string &why) {
    const LaserFileImage image = laserFileImage(table);
    return writeFileAtomically(path, image.data(), image.size(), why);
}

bool isJsonLaserPath(std::string_view path) {
    return endsWithNoCase(path, ".json");
}

LaserLoad loadLaserFileAnyForm(const std::string &path, LaserProperty (&table)[LASER_COUNT],
                               std::vector<std::string> &problems) {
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
    for (const std::string &p : problems)
        why += (why.empty() ? "" : "\n") + p;
    return r;
}
