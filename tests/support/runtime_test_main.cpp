// gtest main of the test programs that use the panel layer: the run-time is
// started on the test's own application, as a host that made its own
// QApplication starts it, and ended before the application goes.
#include "platform/userint.h"
#include "tests/support/qt_environment.h"

namespace {

char runtimeArg0[] = "orvendel-tests";
char *runtimeArgv[] = {runtimeArg0, nullptr};

class RuntimeEnvironment : public testsupport::QtEnvironment {
  protected:
    void started() override { ASSERT_EQ(InitCVIRTE(0, runtimeArgv, 0), 1); }
    void ending() override { CloseCVIRTE(); }
};

} // namespace

int main(int argc, char **argv) {
    return testsupport::runAllTests(argc, argv, new RuntimeEnvironment);
}
