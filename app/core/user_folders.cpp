#include "app/core/user_folders.h"

#include "app/core/journal_messages.h"
#include "platform/posix/system_error_text.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string homeFolder() {
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string xdgFolder(const char *variable, const char *underHome) {
    const char *set = std::getenv(variable);
    if (set && set[0] == '/')
        return set;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + underHome;
}

bool makeFolders(const std::string &folder, std::string &why) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = msg::journal::cannotMakeFolder(part, systemErrorText(errno));
            return false;
        }
    }
    struct stat st {};
    const int fault = ::stat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (fault != 0)
        why = msg::journal::cannotMakeFolder(folder, systemErrorText(fault));
    return fault == 0;
}
