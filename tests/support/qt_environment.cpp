#include "tests/support/qt_environment.h"

namespace testsupport {
namespace {

int fakeArgc = 1;
char fakeArg0[] = "orvendel-tests";
char *fakeArgv[] = {fakeArg0, nullptr};

} // namespace

void QtEnvironment::SetUp() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(fakeArgc, fakeArgv);
    started();
}

void QtEnvironment::TearDown() {
    ending();
    app_.reset();
}

QtEnvironment::~QtEnvironment() {
    static_cast<void>(app_.release());
}

int runAllTests(int argc, char **argv, QtEnvironment *environment) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(environment);
    return RUN_ALL_TESTS();
}

} // namespace testsupport
