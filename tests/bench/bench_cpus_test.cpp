// Keeping the driver, and the programs it starts, to chosen CPUs.
#include "bench/table/cpus.h"
#include "bench/table/process.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// What a child started now reports as its CPU set ("1", "0-1", ...).
std::string childCpus() {
    bench::Launch launch;
    launch.argv = {"/bin/sh", "-c",
                   "sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status"};
    launch.environment = bench::environmentWith({});
    launch.out = bench::Stream::Pipe;
    bench::Child child(launch);
    const std::optional<std::string> line = child.readLine(bench::deadlineIn(10));
    child.wait(bench::deadlineIn(10));
    return line.value_or("no answer");
}

TEST(BenchCpus, AChildStartedMeanwhileRunsOnTheChosenCpuAndTheDriverGetsItsSetBack) {
    const std::vector<int> before = bench::allowedCpus();
    ASSERT_FALSE(before.empty());
    const int last = before.back();
    {
        const bench::OnCpus one({last});
        EXPECT_EQ(bench::allowedCpus(), std::vector<int>{last});
        EXPECT_EQ(childCpus(), std::to_string(last));
    }
    EXPECT_EQ(bench::allowedCpus(), before);
}

} // namespace
