// The exit statuses of orvendelctl, one table for every verb (shown by
// `orvendelctl --help` and kept in the README).
#pragma once

constexpr int EXIT_DONE = 0;        // done: sent, shown, written, encoded
constexpr int EXIT_REFUSED = 1;     // a value refused (nothing sent)
constexpr int EXIT_USAGE = 2;       // bad usage, or an input file that cannot be used
constexpr int EXIT_LINK = 3;        // the connection, a write or the close failed
constexpr int EXIT_NOT_WRITTEN = 4; // an output file could not be written
