// The Qt application of a test program, made in a gtest Environment rather
// than at static-init time, so that test discovery never needs a display;
// the platform is forced to offscreen.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;
    // A test that ends its process with exit() (death tests) skips TearDown;
    // destroying the application that late, after Qt's own globals, crashes.
    ~QtEnvironment() override;

  protected:
    // Run once the application exists, and before it is destroyed.
    virtual void started() {}
    virtual void ending() {}

  private:
    std::unique_ptr<QApplication> app_;
};

// Runs every test of the program under `environment` (gtest takes it).
int runAllTests(int argc, char **argv, QtEnvironment *environment);

} // namespace testsupport
