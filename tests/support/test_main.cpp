// gtest main of the test programs that need a Qt application but not the
// panel's run-time.
#include "tests/support/qt_environment.h"

int main(int argc, char **argv) {
    return testsupport::runAllTests(argc, argv, new testsupport::QtEnvironment);
}
