// The program and its panel file: every callback name of the panel file bound
// to the program's own procedure, and the built program started without a
// panel file.
#include "app/actions.h"
#include "app/callbacks.h"
#include "app/core/event_list.h"
#include "app/panel.h"
#include "app/ram_load.h"
#include "app/slot_file.h"
#include "platform/callback_table.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/app/app_support.h"
#include "tests/support/run_program.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace apptest;

namespace {

// Runs fn and returns everything it wrote to standard error meanwhile. The test framework allows
// one capture at a time, so calls must not be nested.
std::string stderrOf(const std::function<void()> &fn) {
    ::testing::internal::CaptureStderr();
    fn();
    return ::testing::internal::GetCapturedStderr();
}

// Every callback name that the panel file gives a control or menu item.
std::set<std::string> panelFileNames() {
    std::set<std::string> names;
    int panel = -1;
    // The captured text is dropped here: a load made before the callbacks are registered reports
    // each unbound name, which is no fault while the names are only being collected.
    stderrOf([&] { panel = LoadPanel(0, "Orvendel.uir", PANEL); });
    EXPECT_GE(panel, 0);
    // An ASSERT cannot be used in a function that returns a value, so a failed load is recorded
    // above and leaves here with an empty set, which the caller's comparison then rejects.
    if (panel < 0)
        return names;
    QWidget *root = panelWidget(panel);
    // The search is recursive and takes any QObject, so menu actions are covered as well as
    // widgets. An object without the property yields an empty string and is skipped, and the set
    // folds a name used by several controls into one.
    for (const QObject *o : root->findChildren<QObject *>()) {
        const QString name = o->property("callback").toString();
        if (!name.isEmpty())
            names.insert(name.toStdString());
    }
    DiscardPanel(panel);
    return names;
}

// This table and the next are the expected binding. A callback added to or removed from the panel
// file needs the same change here, or the name comparison fails.
const std::map<std::string, CtrlCallbackPtr> kControlCallbacks = {
    {"LASERSELECT_CALLBACK", LASERSELECT_CALLBACK},
    {"CONFIG_NUM_CALLBACK", CONFIG_NUM_CALLBACK},
    {"ConstFreqCallback", ConstFreqCallback},
    {"DDSScanCallback", DDSScanCallback},
    {"DACScanCallback", DACScanCallback},
    {"EXIT_CALLBACK", EXIT_CALLBACK},
    {"RAM_LOAD_CALLBACK", RAM_LOAD_CALLBACK},
    {"FLASH_LOAD_CALLBACK", FLASH_LOAD_CALLBACK},
    {"FLASH_TEST_CALLBACK", FLASH_TEST_CALLBACK},
    {"RESET_CALLBACK", RESET_CALLBACK},
    {"TIMER_CALLBACK", TIMER_CALLBACK},
};
const std::map<std::string, MenuCallbackPtr> kMenuCallbacks = {
    {"LSET_LOAD_CALLBACK", LSET_LOAD_CALLBACK},
    {"LSET_SAVE_CALLBACK", LSET_SAVE_CALLBACK},
    {"LSET_EDIT_CALLBACK", LSET_EDIT_CALLBACK},
};

TEST(ProgramCallbacks, EveryNameOfThePanelFileIsBoundToItsProcedure) {
    std::set<std::string> expectedNames;
    for (const auto &entry : kControlCallbacks)
        expectedNames.insert(entry.first);
    for (const auto &entry : kMenuCallbacks)
        expectedNames.insert(entry.first);
    // Comparing whole sets catches a difference either way: a name in the file that no table
    // lists, and a listed name that the file lacks.
    ASSERT_EQ(panelFileNames(), expectedNames);

    // With nothing registered, loading reports each name: the capture works.
    for (const auto &entry : kControlCallbacks)
        RegisterCtrlCallback(entry.first.c_str(), nullptr);
    for (const auto &entry : kMenuCallbacks)
        RegisterMenuCallback(entry.first.c_str(), nullptr);
    int panel = -1;
    // The quotes are part of the search, so a longer name that merely contains this one cannot
    // satisfy it.
    const std::string unbound = stderrOf([&] { panel = LoadPanel(0, "Orvendel.uir", PANEL); });
    DiscardPanel(panel);
    for (const std::string &name : expectedNames)
        EXPECT_NE(unbound.find("\"" + name + "\""), std::string::npos) << name;

    // Registration has to come before the load, which looks the names up and reports those without
    // a procedure.
    registerPanelCallbacks();
    const std::string bound = stderrOf([&] { panel = LoadPanel(0, "Orvendel.uir", PANEL); });
    EXPECT_GE(panel, 0);
    DiscardPanel(panel);
    EXPECT_EQ(bound, "");
    // A silent load shows only that each name has some procedure. Comparing the pointers also
    // catches two names whose procedures were swapped.
    for (const auto &[name, fn] : kControlCallbacks)
        EXPECT_EQ(findCtrlCallback(name), fn) << name;
    for (const auto &[name, fn] : kMenuCallbacks)
        EXPECT_EQ(findMenuCallback(name), fn) << name;
}

// The built program, alone in a folder, run from a folder without the panel
// file either.
TEST(ProgramProcess, WithoutThePanelFileEndsAtOnceWithMinusOne) {
    QTemporaryDir programDir;
    QTemporaryDir workDir;
    ASSERT_TRUE(programDir.isValid() && workDir.isValid());
    const QString built = testsupport::builtProgram(QStringLiteral("orvendel"));
    const QString program = programDir.filePath(QStringLiteral("orvendel"));
    ASSERT_TRUE(QFile::copy(built, program)) << built.toStdString();
    // Keeps the built file's permissions and adds the owner's execute bit, without which the copy
    // could not be started.
    QFile::setPermissions(program, QFile::permissions(built) | QFileDevice::ExeOwner);

    testsupport::ProgramOptions options;
    options.workingDirectory = workDir.path();
    options.env = offscreenEnvironment(programDir.path());
    const testsupport::ProgramRun run = testsupport::runProgram(program, {}, options);

    // The system keeps only the low eight bits of an exit status, so -1 arrives as 255.
    EXPECT_EQ(run.exitCode, 255); // main returned -1
    EXPECT_EQ(run.out, "");
    // Must come before the newline check: on empty text find gives npos and size() - 1 wraps round
    // to the same value, so that check would pass.
    ASSERT_FALSE(run.err.empty());
    // The first newline has to be the last character, which rules out both a second line and an
    // unfinished one.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err; // one line
    EXPECT_NE(run.err.find("\"Orvendel.uir\""), std::string::npos) << run.err;
    // A normal run writes the slot file at exit, so its absence from both folders shows that the
    // program ended before that step.
    EXPECT_FALSE(QFile::exists(workDir.filePath(QString::fromLatin1(SLOT_FILE_NAME))));
    EXPECT_FALSE(QFile::exists(programDir.filePath(QString::fromLatin1(SLOT_FILE_NAME))));
}

} // namespace
