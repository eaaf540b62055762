// The panel program: start-up and shut-down, and the panel callbacks that the
// panel file binds by name.
#pragma once

// Runs the program: 0 after a normal run, -1 when the run-time or the panel
// cannot be started.
int orvendelMain(int argc, char *argv[]);
