#include "app/core/controller_settings.h"

#include "app/core/atomic_file.h"
#include "app/core/bounded_json.h"
#include "app/core/cp1252.h"
#include "app/core/json_messages.h"
#include "app/core/link_messages.h"
#include "app/core/stored_file.h"
#include "app/core/user_folders.h"
#include "platform/posix/stdio_window.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

using nlohmann::json;

// A settings file is a few lines a controller; anything larger is not one.
constexpr std::size_t kSettingsLimit = 1 << 20;

struct EndingName {
    TcpEnding ending;
    const char *name;
};
constexpr EndingName kEndingNames[] = {
    {TcpEnding::Acknowledged, "acknowledged"},
    {TcpEnding::Close, "close"},
    {TcpEnding::Reset, "reset"},
};

// What identifies one version of the file on disk.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileVersion &o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct Settings {
    std::map<std::string, TcpEnding> endings;
    std::vector<std::string> faults; // each a printed line
};

// The line of a key's first appearance in the text, for naming an entry.
std::size_t lineOfKey(std::string_view text, const std::string &key) {
    const std::size_t at = text.find(json(key).dump());
    const std::string_view before = text.substr(0, std::min(at, text.size()));
    return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

// One entry; a fault leaves it out.
void readEntry(const std::string &path, std::string_view text, const std::string &key,
               const json &entry, Settings &settings) {
    const auto fault = [&](const std::string &why) {
        settings.faults.push_back(msg::link::settingsEntryFault(path, lineOfKey(text, key), why));
    };
    const std::string shownKey = msg::json::shown(json(key).dump());
    if (!entry.is_object())
        return fault(msg::link::settingsEntryNotObject(shownKey));
    const auto ending = entry.find("ending");
    if (ending == entry.end())
        return;
    const std::optional<TcpEnding> named =
        ending->is_string() ? endingNamed(ending->get<std::string>()) : std::nullopt;
    if (!named)
        return fault(msg::link::settingsBadEnding(shownKey, msg::json::shown(ending->dump())));
    settings.endings[key] = *named;
}

// The file as a settings document, for reading and for saving alike.
// Nothing at the path (or a file where one of its folders should be) gives
// neither an object nor a fault.
struct SettingsDocument {
    std::string text;
    std::optional<json> object;
    std::string fault; // why the file is not a settings document
};

SettingsDocument readDocument(const std::string &path) {
    SettingsDocument d;
    StoredFileRead read = readStoredFile(path, kSettingsLimit + 1);
    if (read.status == StoredFileStatus::Missing ||
        (read.status == StoredFileStatus::CannotOpen && read.error == ENOTDIR))
        return d;
    if (read.status != StoredFileStatus::Read) {
        d.fault = read.why;
        return d;
    }
    if (read.bytes.size() > kSettingsLimit) {
        d.fault = msg::link::kSettingsTooLarge;
        return d;
    }
    d.text = std::move(read.bytes);
    d.object = parseBoundedJson(d.text, d.fault);
    if (d.object && !d.object->is_object()) {
        d.object.reset();
        d.fault = msg::link::kSettingsNotAnObject;
    }
    return d;
}

Settings readSettings(const std::string &path) {
    const SettingsDocument d = readDocument(path);
    Settings settings;
    if (!d.fault.empty())
        settings.faults.push_back(msg::link::settingsFault(path, d.fault));
    else if (d.object)
        for (const auto &[key, entry] : d.object->items())
            readEntry(path, d.text, key, entry, settings);
    return settings;
}

// The settings as last read, shared by every thread: a file is read again
// only when it changed on disk, and its faults are printed when it is read.
struct SettingsCache {
    std::mutex lock;
    std::string path;
    std::optional<FileVersion> version;
    Settings settings;
};

SettingsCache &cache() {
    static SettingsCache shared;
    return shared;
}

std::optional<FileVersion> versionOf(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileVersion{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The ending of the controller keyed so in the file as it is on disk now.
TcpEnding currentEnding(const std::string &key) {
    const std::string path = controllerSettingsPath();
    if (path.empty())
        return TcpEnding::Acknowledged;
    const std::optional<FileVersion> version = versionOf(path);
    SettingsCache &shared = cache();
    const std::lock_guard<std::mutex> held(shared.lock);
    if (shared.path != path || shared.version != version || !version) {
        shared.path = path;
        shared.version = version;
        shared.settings = version ? readSettings(path) : Settings{};
        for (const std::string &line : shared.settings.faults)
            StdioPrintf("%s", line.c_str());
    }
    const auto found = shared.settings.endings.find(key);
    return found == shared.settings.endings.end() ? TcpEnding::Acknowledged : found->second;
}

} // namespace

std::string controllerSettingsPath() {
    const std::string config = xdgFolder("XDG_CONFIG_HOME", ".config");
    return config.empty() ? std::string() : config + "/orvendel/controllers.json";
}

std::string controllerKey(std::string_view host, int port) {
    return std::string(host) + ":" + std::to_string(port);
}

const char *endingName(TcpEnding ending) {
    for (const EndingName &e : kEndingNames)
        if (e.ending == ending)
            return e.name;
    return kEndingNames[0].name;
}

std::optional<TcpEnding> endingNamed(std::string_view name) {
    for (const EndingName &e : kEndingNames)
        if (name == e.name)
            return e.ending;
    return std::nullopt;
}

TcpEnding deliveryEndingFor(std::string_view host, int port) {
    return currentEnding(controllerKey(cp1252ToUtf8(host), port));
}

std::string saveDeliveryEnding(std::string_view host, int port, TcpEnding ending) {
    const std::string path = controllerSettingsPath();
    if (path.empty())
        return msg::link::settingsNotSaved("controllers.json", msg::link::kSettingsNoHome);
    SettingsDocument d = readDocument(path);
    if (!d.fault.empty())
        return msg::link::settingsNotSaved(path, d.fault);
    json document = d.object ? std::move(*d.object) : json::object();
    json &entry = document[controllerKey(cp1252ToUtf8(host), port)];
    if (!entry.is_object())
        entry = json::object();
    entry["ending"] = endingName(ending);
    std::string why;
    if (!makeFolders(path.substr(0, path.rfind('/')), why))
        return msg::link::settingsNotSaved(path, why);
    const FileSave saved = saveDataFile(path, document.dump(2) + "\n");
    return saved.saved ? std::string() : msg::link::settingsNotSaved(path, saved.why);
}
