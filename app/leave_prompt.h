// Leaving the panel (Exit, or closing its window) with laser-table edits that
// no file holds asks first: Save, Discard or Cancel. The slot file is written
// at exit whatever the answer.
#pragma once

// True when the program may end now: nothing unsaved, the table saved, or
// the edits discarded. False when the operator chose to stay (Cancel, or a
// save that was left or failed).
bool mayLeave();

// Makes closing the panel window ask as Exit does; a Cancel keeps it open.
// Call once the panel is loaded.
void askBeforeClosingPanel();
