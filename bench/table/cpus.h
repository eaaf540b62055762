// Which CPUs the driver, and so every program it starts from then on, may
// run on: a child takes its parent's CPU set when it starts.
#pragma once

#include <sched.h>
#include <vector>

namespace bench {

// The CPUs the driver may use now, lowest first.
std::vector<int> allowedCpus();

// The driver on the given CPUs while this lives; its CPU set as before
// afterwards. Throws std::runtime_error when the set cannot be changed.
class OnCpus {
  public:
    explicit OnCpus(const std::vector<int> &cpus);
    ~OnCpus();
    OnCpus(const OnCpus &) = delete;
    OnCpus &operator=(const OnCpus &) = delete;

  private:
    cpu_set_t saved_;
};

} // namespace bench
