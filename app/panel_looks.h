// The controller buttons and lamps as the state stands: a button whose action
// would do nothing now (Flash Save before a RAM load, every action before a
// laser file) is greyed with a tooltip saying why, yet stays pressable, for
// each callback keeps its own guard; each lamp's tooltip says what its state
// means. The lamps' colours stay the timer's.
#pragma once

// Property set on a greyed button.
inline constexpr char kGreyedProperty[] = "greyed";

// Shows the buttons' looks and the lamps' tooltips for controllerState.
void showActionLooks();
