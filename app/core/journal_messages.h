// Texts of the operator journal: why a journal line could not be written.
// The caller says it once; the action goes on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace msg::journal {

// `what` is one of the texts below, which is why they start in lower case and have no full stop.
inline std::string notWritten(std::string_view path, std::string_view what) {
    return "The journal " + std::string(path) + " cannot be written: " + std::string(what);
}
inline constexpr char kNoHome[] = "neither XDG_DATA_HOME nor HOME names a folder";
// `folder` may be a parent of the journal's folder: the first one that could not be made.
inline std::string cannotMakeFolder(std::string_view folder, std::string_view reason) {
    return "cannot make the folder " + std::string(folder) + ": " + std::string(reason);
}
inline std::string cannotOpen(std::string_view reason) {
    return "cannot open it: " + std::string(reason);
}
inline std::string cannotLock(std::string_view reason) {
    return "cannot lock it: " + std::string(reason);
}
// The 2 seconds are written out here, so this text must change together with kLockWait in
// journal.cpp.
inline constexpr char kLockHeld[] = "another program held its lock for more than 2 seconds";
inline std::string cannotWrite(std::string_view reason) {
    return "cannot write to it: " + std::string(reason);
}
// `line` is the length in bytes of the whole line, its line break included.
inline std::string shortWrite(std::size_t written, std::size_t line) {
    return "only " + std::to_string(written) + " of " + std::to_string(line) +
           " bytes of a line were written; they were removed again";
}
// `reason` tells why the fragment could not be cut off, not why the write stopped.
inline std::string shortWriteKept(std::size_t written, std::size_t line, std::string_view reason) {
    return "only " + std::to_string(written) + " of " + std::to_string(line) +
           " bytes of a line were written, and they could not be removed: " + std::string(reason);
}

} // namespace msg::journal
