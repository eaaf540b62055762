/*
 * Keeps the folder of the last laser file in one process-wide string, empty until a file is
 * remembered and tested against the disk at each read.
 */
#include "app/load_folder.h"

#include <filesystem>
#include <system_error>

namespace {

std::string &lastFolder() {
    static std::string folder;
    return folder;
}

} // namespace

void rememberLaserFile(const std::string &path) {
    std::error_code ignored;
    // Resolved now, so a later change of working folder cannot shift it.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    lastFolder() = absolute.parent_path().string();
}

std::string lastLaserFolder() {
    std::error_code ignored;
    const std::string &folder = lastFolder();
    return !folder.empty() && std::filesystem::is_directory(folder, ignored) ? folder : "";
}
