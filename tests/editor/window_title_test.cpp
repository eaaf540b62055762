// What the panel window says of the laser table: the file's name in its title
// with a mark while edits are not saved, the question asked when the operator
// leaves with such edits (Exit or closing the window), and the question asked
// before a save writes over a laser file of the other form.
#include "app/callbacks.h"
#include "app/laser_file.h"
#include "app/leave_prompt.h"
#include "app/panel.h"
#include "app/window_title.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/editor/editor_support.h"

#include <QTimer>
#include <QWidget>
#include <functional>

using namespace editor_test;

namespace {

const QString kPanelTitle = QString::fromUtf8("Orvendel \u2014 Laser Offset Lock");

QByteArray usableImage() {
    LaserProperty lasers[LASER_COUNT];
    const char *const names[] = {"Cooler 780", "Repumper", "Probe 852", "Spare"};
    for (int i = 0; i < LASER_COUNT; ++i)
        lasers[i] = testsupport::laserRecord(names[i], "127.0.0.1", 50101 + i);
    return testsupport::laserFileImage(lasers);
}

class WindowTitle : public EditorPanel {
  protected:
    QString title() const { return panelWidget(panelHandle)->windowTitle(); }

    void editName(const QString &name) {
        withEditor([&name](LaserEditorDialog &d) {
            retype(box(d, 0, "name"), name);
            pressOk(d);
        });
    }

    std::vector<PopupEvent> choices() const {
        std::vector<PopupEvent> out;
        for (const PopupEvent &e : popups.events)
            if (e.kind == PopupEvent::Kind::Choice)
                out.push_back(e);
        return out;
    }

    // Runs the event loop while `steps` run one after the other, each once the
    // loop has taken the previous one's events; the loop is ended after a
    // while should no step end it. How many steps ran before it ended.
    int runSteps(std::vector<std::function<void()>> steps) {
        int ran = 0;
        std::function<void(std::size_t)> next = [&](std::size_t i) {
            if (i >= steps.size())
                return;
            QTimer::singleShot(0, [&, i] {
                ran = static_cast<int>(i) + 1;
                steps[i]();
                next(i + 1);
            });
        };
        next(0);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QuitUserInterface(-7); });
        watchdog.start(5000);
        EXPECT_NE(RunUserInterface(), -7) << "nothing ended the event loop";
        return ran;
    }
};

TEST_F(WindowTitle, NamesTheLaserFileAndMarksEditsUntilSaved) {
    EXPECT_EQ(title(), kPanelTitle);
    const std::string lab = file(QStringLiteral("lab.laser"), usableImage());
    loadThroughMenu(lab);
    EXPECT_EQ(title(), QStringLiteral("lab.laser \u2014 ") + kPanelTitle);

    // OK without a change leaves the table as its file holds it.
    withEditor([](LaserEditorDialog &d) { pressOk(d); });
    EXPECT_FALSE(laserTableEdited());
    EXPECT_EQ(title(), QStringLiteral("lab.laser \u2014 ") + kPanelTitle);

    editName(QStringLiteral("Changed"));
    EXPECT_TRUE(laserTableEdited());
    EXPECT_EQ(title(), QStringLiteral("lab.laser* \u2014 ") + kPanelTitle);

    saveThroughMenu(dir.filePath(QStringLiteral("copy.laser")).toStdString());
    EXPECT_EQ(title(), QStringLiteral("copy.laser \u2014 ") + kPanelTitle);

    editName(QStringLiteral("Again"));
    loadThroughMenu(lab); // a load takes the file's table: nothing left unsaved
    EXPECT_EQ(title(), QStringLiteral("lab.laser \u2014 ") + kPanelTitle);
}

TEST_F(WindowTitle, EditsBeforeAnyFileAreMarkedToo) {
    withEditor([](LaserEditorDialog &d) {
        retype(box(d, 0, "name"), QStringLiteral("Cooler"));
        retype(box(d, 0, "port"), QStringLiteral("50101"));
        retype(box(d, 0, "ddsClock"), QStringLiteral("1000"));
        pressOk(d);
    });
    EXPECT_EQ(title(), QStringLiteral("no laser file* \u2014 ") + kPanelTitle);
}

TEST_F(WindowTitle, ExitWithUnsavedEditsAsksAndCancelStays) {
    const std::string lab = file(QStringLiteral("lab.laser"), usableImage());
    loadThroughMenu(lab);
    editName(QStringLiteral("Changed"));

    QObject *exit = panelCallbackSource(panelHandle, "EXIT_CALLBACK");
    ASSERT_NE(exit, nullptr);
    const auto pressExit = [](int answer, PopupLog &log) {
        log.choiceAnswer = answer;
        EXIT_CALLBACK(panelHandle, 0, EVENT_COMMIT, nullptr, 0, 0);
    };
    // Cancel keeps the loop running; Discard ends it, the edits unsaved.
    EXPECT_EQ(runSteps({[&] { pressExit(3, popups); }, [&] { pressExit(2, popups); }}), 2);
    const std::vector<PopupEvent> asked = choices();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Unsaved Laser Settings");
    EXPECT_EQ(asked[0].text, "The laser settings were edited and not saved to " + lab +
                                 ".\nSave them before leaving? The slot file is written either "
                                 "way.");
    EXPECT_EQ(asked[0].fileTypeList, "Save\nDiscard\nCancel");
    EXPECT_EQ(readBytes(QString::fromStdString(lab)), usableImage());
    EXPECT_TRUE(laserTableEdited());
}

TEST_F(WindowTitle, SaveAtExitWritesTheTableThenLeaves) {
    const std::string lab = file(QStringLiteral("lab.laser"), usableImage());
    loadThroughMenu(lab);
    editName(QStringLiteral("Changed"));
    const std::string saved = dir.filePath(QStringLiteral("saved.laser")).toStdString();
    popups.chosenPath = saved;
    EXPECT_EQ(runSteps({[this] {
                  popups.choiceAnswer = 1;
                  EXIT_CALLBACK(panelHandle, 0, EVENT_COMMIT, nullptr, 0, 0);
              }}),
              1);
    EXPECT_EQ(readBytes(QString::fromStdString(saved)), tableImage());
    EXPECT_EQ(laserText(LaserProperties[0].name), "Changed");
    EXPECT_FALSE(laserTableEdited());

    // Nothing unsaved: Exit asks nothing.
    popups.events.clear();
    EXPECT_EQ(runSteps({[] { EXIT_CALLBACK(panelHandle, 0, EVENT_COMMIT, nullptr, 0, 0); }}), 1);
    EXPECT_TRUE(choices().empty());
}

TEST_F(WindowTitle, ClosingTheWindowAsksAsExitDoes) {
    loadThroughMenu(file(QStringLiteral("lab.laser"), usableImage()));
    editName(QStringLiteral("Changed"));
    askBeforeClosingPanel();
    DisplayPanel(panelHandle);
    QWidget *window = panelWidget(panelHandle);
    bool stayedOpen = false;
    EXPECT_EQ(runSteps({[&] {
                            popups.choiceAnswer = 3;
                            window->close();
                            stayedOpen = window->isVisible();
                        },
                        [&] {
                            popups.choiceAnswer = 2;
                            window->close();
                        }}),
              2);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(choices().size(), 2u);
}

TEST_F(WindowTitle, SavingOverALaserFileOfTheOtherFormAsksFirst) {
    loadThroughMenu(file(QStringLiteral("lab.laser"), usableImage()));
    // A ".json" name holding the 352-byte form: the save would write JSON.
    const QString other = dir.filePath(QStringLiteral("old.json"));
    writeBytes(other, usableImage());
    popups.events.clear();
    popups.confirmAnswer = 0;
    saveThroughMenu(other.toStdString());
    ASSERT_EQ(popups.events.size(), 2u); // the dialog, then the question
    EXPECT_EQ(popups.events[1].kind, PopupEvent::Kind::Confirm);
    EXPECT_EQ(popups.events[1].title, "Save Settings");
    EXPECT_EQ(popups.events[1].text,
              other.toStdString() +
                  " holds a laser file in the 352-byte form.\nSaving here writes the JSON form "
                  "over it, which a tool that reads the old form cannot read. Replace it?");
    EXPECT_EQ(readBytes(other), usableImage()) << "refused: the old file stays";

    popups.confirmAnswer = 1;
    saveThroughMenu(other.toStdString());
    EXPECT_TRUE(readBytes(other).startsWith("{"));

    // The same form, or a new file, is saved without a question.
    popups.events.clear();
    saveThroughMenu(dir.filePath(QStringLiteral("new.laser")).toStdString());
    saveThroughMenu(dir.filePath(QStringLiteral("new.laser")).toStdString());
    EXPECT_EQ(popups.events.size(), 2u); // the two dialogs alone
}

} // namespace
