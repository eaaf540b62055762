/*
 * Holds the slot table of all lasers behind one mutex and rewrites the whole file at each
 * record(). load() belongs before the first record(), which would otherwise write a table without
 * the file's contents.
 */
#include "tools/orvendel-tango/slot_store.h"

#include <utility>

SlotStore::SlotStore(std::string path) : path_(std::move(path)) {}

std::optional<std::string> SlotStore::load() {
    if (path_.empty())
        return std::nullopt;
    const std::lock_guard<std::mutex> lock(mutex_);
    const SlotFileLoad read = readSlotFile(path_, table_);
    keepOriginal_ = read.keepOriginal;
    switch (read.status) {
    case SlotLoad::Read:
    case SlotLoad::Short:
    case SlotLoad::Missing:
        return std::nullopt;
    case SlotLoad::CannotOpen:
    case SlotLoad::Refused:
    case SlotLoad::ReadFailed:
        break;
    }
    return read.why;
}

std::array<ScanSlot, SLOT_COUNT> SlotStore::row(int laser) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Copied under the lock, so the caller can read it without one.
    std::array<ScanSlot, SLOT_COUNT> out{};
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        out[static_cast<std::size_t>(slot)] = table_[laser][slot];
    return out;
}

std::optional<std::string> SlotStore::record(int laser, int slot, const ScanSlot &values) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ScanSlot &kept = table_[laser][slot];
    kept.lockFreq = values.lockFreq;
    kept.endFreq = values.endFreq;
    kept.scanTime = values.scanTime;
    kept.mode = values.mode;
    if (path_.empty())
        return std::nullopt;
    // Written with the lock held, so two devices cannot write the file at once.
    const FileSave saved =
        writeSlotFile(path_, table_, keepOriginal_ ? path_ + ".bak" : std::string());
    // The table keeps the new values, so the next save that succeeds writes them too.
    if (!saved.saved)
        return saved.why;
    // Cleared only after a successful save; later saves must not replace the backup.
    keepOriginal_ = false;
    return std::nullopt;
}
