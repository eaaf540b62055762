// The shipped demo laser file: it reads back through the same reader as any
// laser file, and its generator still makes exactly these bytes.
#include "app/core/laser_file_io.h"
#include "storage_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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

TEST(DemoLaserFile, GeneratorMakesTheCommittedBytes) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed: the generator cannot run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("demo.laser"));
    QProcess gen;
    gen.start(python, {sourceDir() + "/scripts/make-demo-laser", out});
    ASSERT_TRUE(gen.waitForFinished(30000)) << gen.errorString().toStdString();
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    EXPECT_EQ(storage_test::readBytes(out),
              storage_test::readBytes(sourceDir() + "/examples/demo.laser"));
}

} // namespace
