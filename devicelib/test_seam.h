// TEST SEAM ONLY: lets a test reach the exhausted-memory path of the encoders.
// Nothing in the product calls it.
#pragma once

namespace devicelib_test_seam {

// The calling thread's next command-buffer allocation behaves as if the
// heap were exhausted.
void failNextAllocation();

} // namespace devicelib_test_seam
