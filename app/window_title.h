// The panel window's title says which laser file the table came from, and
// marks a table that was edited and not saved:
// "demo.laser* — Orvendel — Laser Offset Lock".
#pragma once

#include <string>

// The title's leading part: the file's name (no folder), "*" when edited.
std::string laserTitlePart(const std::string &laserFile, bool edited);

// Whether the table holds edits that no laser file has.
bool laserTableEdited();
// Records whether it does and shows the title of laserFilePath with the mark.
void setLaserTableEdited(bool edited);
// Shows the title for laserFilePath as it stands now.
void showWindowTitle();
