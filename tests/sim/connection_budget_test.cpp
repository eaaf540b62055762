// The share of the descriptor limit each listener may fill with connections.
#include "tools/orvendel-sim/connection_budget.h"

#include <gtest/gtest.h>
#include <limits>

using sim::connectionCap;

TEST(SimConnectionBudget, CapFitsTheDescriptorLimit) {
    const struct {
        std::uint64_t limit;
        std::size_t listeners;
        int perConnection;
        int cap;
    } rows[] = {
        {1024, 1, 1, 991}, // 32 kept for the process, 1 for the listener
        {1024, 4, 1, 247}, // a laser file's four listeners share the rest
        {1024, 4, 2, 123}, // with --close-delay each connection holds two
        {64, 1, 1, 31},    // a low limit still serves
        {20, 1, 1, 1},     // below the room kept: one connection at a time
        {std::numeric_limits<std::uint64_t>::max(), 1, 1, 1000000}, // unlimited
    };
    for (const auto &row : rows)
        EXPECT_EQ(connectionCap(row.limit, row.listeners, row.perConnection), row.cap)
            << row.limit << " " << row.listeners << " " << row.perConnection;
    EXPECT_EQ(sim::descriptorsPerConnection(false), 1);
    EXPECT_EQ(sim::descriptorsPerConnection(true), 2);
}
