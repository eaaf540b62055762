/*
 * Reads and changes the CPU set of the calling thread, which is what pid 0 means to the affinity
 * calls. Threads and processes it starts later inherit that set.
 */
#include "bench/table/cpus.h"

#include <stdexcept>

namespace bench {

namespace {

cpu_set_t current() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        throw std::runtime_error("the driver's CPU set cannot be read");
    return set;
}

} // namespace

std::vector<int> allowedCpus() {
    const cpu_set_t set = current();
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

// The old set is saved before the change. If this throws, the destructor does not run.
OnCpus::OnCpus(const std::vector<int> &cpus) : saved_(current()) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus)
        CPU_SET(cpu, &set);
    if (::sched_setaffinity(0, sizeof set, &set) != 0)
        throw std::runtime_error("the driver cannot be kept to its chosen CPUs");
}

OnCpus::~OnCpus() {
    ::sched_setaffinity(0, sizeof saved_, &saved_);
}

} // namespace bench
