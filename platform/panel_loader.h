// Loads a panel from a Qt Designer panel file at run time and binds its
// controls, timer and menu items to the registered callbacks.
//
// What the panel file carries, as dynamic properties:
//   panel     on the top-level widget: the panel number;
//   control   on a control: its control number (controls that carry a
//             callback but no number get one from kFirstUnnumbered upward);
//   callback  on a control or menu item (QAction): the registered name;
//   interval  on a hidden placeholder widget: a timer of that period in ms,
//             which raises EVENT_TIMER_TICK once the panel is displayed;
//   item      on a menu item: the item number passed to its callback.
// Ring items without data take their index as value.
#pragma once

// Numbers given to controls and menu items that the file leaves unnumbered.
constexpr int kFirstUnnumbered = 1000;

// Panel files are small; anything larger is refused unread.
constexpr long long kMaxPanelFileBytes = 4LL * 1024 * 1024;

class PanelRegistry;

// Adds the panel to the registry. A handle of 1 or above, or a negative UIE_
// code after one line on stderr.
int loadPanelFile(PanelRegistry &panels, const char *fileName, int panelNumber);
