// Small files as bytes, for tests that compare what lies on disk.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace testsupport {

// At most `limit` bytes from the start of the file; empty when it cannot be read.
inline std::string fileBytes(const std::string &path, std::size_t limit = 4 << 20) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline bool putFileBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace testsupport
