// The scratch folder of a run and the files the programs under measurement
// read from it.
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when
// the object goes away.
class ScratchFolder {
  public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    ~ScratchFolder();
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A laser file whose four lasers all have their controller at
// 127.0.0.1:port, a 1000 MHz DDS clock and charge-pump settings 20/6/6.
void writeLaserFile(const std::filesystem::path &file, std::uint16_t port);

// A slot file of twenty empty slots (0 MHz, constant frequency), so that the
// panel starts without a pop-up about a missing file.
void writeEmptySlotFile(const std::filesystem::path &file);

} // namespace bench
