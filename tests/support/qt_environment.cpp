#include "tests/support/qt_environment.h"

#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {
namespace {

int fakeArgc = 1;
char fakeArg0[] = "orvendel-tests";
char *fakeArgv[] = {fakeArg0, nullptr};

// A run asked for under a locale (ORVENDEL_TEST_LOCALE) must really have it,
// in the C library and in Qt, or every test of the run fails: a missing locale
// would otherwise pass the run in the C locale and prove nothing.
void requireAskedLocale() {
    const char *asked = std::getenv("ORVENDEL_TEST_LOCALE");
    if (asked == nullptr || *asked == '\0')
        return;
    const char *held = std::setlocale(LC_NUMERIC, nullptr); // Qt's start applied the environment
    const std::string qtName = QLocale().name().toStdString();
    const std::string askedName(asked, std::strcspn(asked, "."));
    if (held != nullptr && std::strcmp(held, asked) == 0 && qtName == askedName)
        return;
    std::fprintf(stderr,
                 "the locale %s is not on this machine (C library: %s, Qt: %s); "
                 "scripts/install-deps makes it\n",
                 asked, held == nullptr ? "none" : held, qtName.c_str());
    std::exit(1);
}

} // namespace

void QtEnvironment::SetUp() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(fakeArgc, fakeArgv);
    requireAskedLocale();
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
