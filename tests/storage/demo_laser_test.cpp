// The shipped demo laser file: it reads back through the same reader as any
// laser file. (That `orvendelctl laser-file make` makes exactly these bytes
// from examples/demo.json is checked with the command-line tests.)
#include "app/core/laser_file_io.h"
#include "storage_support.h"

#include <gtest/gtest.h>

namespace {

QString sourceDir() {
    return qEnvironmentVariable("ORVENDEL_SOURCE_DIR");
}

TEST(DemoLaserFile, ReadsBackWithItsLasers) {
    ASSERT_FALSE(sourceDir().isEmpty());
    const std::string path = (sourceDir() + "/examples/demo.laser").toStdString();
    LaserProperty table[4] = {};
    std::string why;
    ASSERT_TRUE(readLaserFile(path, table, why)) << why;
    const char *const names[] = {"Cooler 780", "Repumper", "Probe 852", "Spare"};
    const int cp[4][3] = {{20, 6, 6}, {0, 0, 0}, {40, 2, 1}, {60, 14, 8}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(laserText(table[i].name), names[i]);
        EXPECT_EQ(laserText(table[i].host), "127.0.0.1");
        EXPECT_EQ(table[i].port, 50101 + i);
        EXPECT_EQ(table[i].ddsClock, 1000.0);
        EXPECT_EQ(table[i].cpSetting1, cp[i][0]);
        EXPECT_EQ(table[i].cpSetting2, cp[i][1]);
        EXPECT_EQ(table[i].cpSetting3, cp[i][2]);
    }
}

} // namespace
