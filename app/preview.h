// The preview under the panel's values: what the RAM load would do with the
// values as they stand, text still being typed included, for the selected
// laser and mode, with a plot of the lock frequency it gives. It sends
// nothing, raises no pop-up, and leaves LibErrors, ddsClock, dividerIndex,
// controllerState and the fields' values as they were.
#pragma once

#include <QColor>

// Object names of the preview's widgets in the panel file.
inline constexpr char kPreviewTextName[] = "previewText";
inline constexpr char kPlanPlotName[] = "planPlot";
// Dynamic property, true on a control whose value a refusal concerns.
inline constexpr char kRefusedProperty[] = "planRefused";

// Colours of the warning and refusal lines.
QColor previewWarningColour();
QColor previewRefusalColour();

// Makes the preview of the panel at panelHandle follow its value fields as
// the operator types, and shows it once. Call once the panel is loaded.
void attachPreview();
// Shows the preview of the panel's values now. Called after each change the
// value fields do not signal themselves: a slot shown, a mode chosen, a laser
// file loaded.
void refreshPreview();
