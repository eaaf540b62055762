// TEST SEAM ONLY: lets a test reach the failed-sync path of the data-file
// writer, which no real file system offers on demand. Nothing in the product
// calls it.
#pragma once

namespace storage_test_seam {

// The next sync of a data file being written fails with `error` (an errno
// value) instead of reaching the disk.
void failNextSync(int error);

} // namespace storage_test_seam
