// Where the Load dialog opens when its default folder (a folder of the lab's
// Windows computer) does not exist here: the folder of the last laser file
// loaded, else the working folder.
#pragma once

#include <string>

// Remembers the folder of a laser file that was loaded.
void rememberLaserFile(const std::string &path);

// The folder of the last laser file loaded while it exists; empty otherwise
// (the dialog then opens in the working folder).
std::string lastLaserFolder();
