// Start-up measurement for the bench: with ORVENDEL_FIRST_FRAME_PROBE set in
// the environment, the program writes "first frame" on standard output as soon
// as its first frame is painted and then leaves its event loop, so that its
// normal shut-down runs. Without the variable nothing is armed.
#pragma once

// Call once the QApplication exists, before the first window is shown.
void armFirstFrameProbe();
