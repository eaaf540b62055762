// Saving a data file so that a failure never leaves it damaged: the new bytes
// go to a temporary file beside it, reach the disk, and only then take the old
// file's place. What is not a regular file is never replaced.
#pragma once

#include <string>
#include <string_view>

struct FileSave {
    bool saved = false;
    bool inPlace = false; // written over the old file: the folder allows no new file
    std::string why;      // one line for the operator when not saved
    std::string notKept;  // saved, but the old file could not be kept first: why
};

// Makes `bytes` the whole content of the file at `path`, creating it if need
// be. A symbolic link is written through: the link stays and the file it
// names is replaced. A folder, pipe, device or socket at the path (or at the
// end of its links) is left alone and the save fails.
//
// The first choice is atomic: a temporary file in the same folder (the old
// file's permission bits plus owner read and write), written whole, synced,
// renamed over the old file, then the folder synced. A failed write or sync
// leaves the old file as it was, and a save reported failed installed
// nothing: the rename is its last step that can fail. Saves at once each
// install their whole bytes; the last rename wins. Where the folder takes no
// new file but the old file is writable, the file is written in place
// instead. A file that the running user may not write is left alone and the
// save fails, as a plain write would; root is held to the owner's write bit.
//
// With `keepOriginalAs`, the old file is kept under that name first (a hard
// link where the folder allows one, else a copy). Where no copy can be made
// the file is saved all the same, and `notKept` says why it was not kept.
FileSave saveDataFile(const std::string &path, std::string_view bytes,
                      const std::string &keepOriginalAs = {});

// A temporary file name for a save of the file at `path`, in the same folder
// and new at each call (for ConfigSaves.cfg: .ConfigSaves.cfg.<pid>-<n>.tmp),
// so that programs and threads saving one file at once never share one. Each
// save removes only its own; a temporary of that file (".<name>.*.tmp", the
// earlier fixed ".<name>.tmp" included) untouched for more than 10 minutes was
// left by a save that was killed, and the next save removes it.
std::string temporaryPathFor(const std::string &path);
