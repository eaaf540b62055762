// gtest main shared by every test program. The QApplication is created in a
// gtest Environment, not at static-init time, so that test discovery never
// needs a display; the platform is forced to offscreen.
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

int fakeArgc = 1;
char fakeArg0[] = "orvendel-tests";
char *fakeArgv[] = {fakeArg0, nullptr};

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(fakeArgc, fakeArgv);
    }
    void TearDown() override { app_.reset(); }
    // A test that ends its process with exit() (death tests) skips TearDown;
    // destroying the application that late, after Qt's own globals, crashes.
    ~QtEnvironment() override { static_cast<void>(app_.release()); }

  private:
    std::unique_ptr<QApplication> app_;
};

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment); // gtest takes ownership
    return RUN_ALL_TESTS();
}
