// Finding and reading panel files, and what LoadPanel reports on standard
// error when a file is missing or names something it cannot bind.
#include "platform/panel_access.h"
#include "platform/panel_loader.h"
#include "tests/panel/platform_panel_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using paneltest::calls;
using paneltest::stderrOf;

namespace {

// A one-button panel; body goes inside the top-level widget.
QByteArray smallPanel(const QByteArray &body, int panelNumber = 1) {
    // The number becomes the "panel" property of the top-level widget, which LoadPanel's last
    // argument has to match. The body lands inside a layout, so it must consist of item elements
    // such as button() makes.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Small</class>
 <widget class="QMainWindow" name="Small">
  <property name="panel" stdset="0"><number>)" +
           QByteArray::number(panelNumber) + R"(</number></property>
  <widget class="QWidget" name="central"><layout class="QVBoxLayout" name="box">)" +
           body + R"(</layout></widget>
 </widget></ui>
)";
}

QByteArray button(const char *name, const char *callback, int control = -1) {
    // Leaves out the "control" property for a negative number and the "callback" property for an
    // empty name, so a test can build a button that lacks either. Zero still counts as a number.
    // The callback may not be null, as its first character is read.
    QByteArray b = QByteArray("<item><widget class=\"QPushButton\" name=\"") + name + "\">";
    if (control >= 0)
        b += "<property name=\"control\" stdset=\"0\"><number>" + QByteArray::number(control) +
             "</number></property>";
    if (*callback != '\0')
        b += QByteArray("<property name=\"callback\" stdset=\"0\"><string>") + callback +
             "</string></property>";
    return b + "</widget></item>";
}

class PanelFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes before the tests load a panel, so that the callback names in their files can be
        // bound.
        paneltest::registerRecorders();
        calls().clear();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        for (int h : handles)
            DiscardPanel(h);
    }

    QByteArray write(const char *name, const QByteArray &content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and works only in void
        // functions.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path.toLocal8Bit();
    }

    // Keeps a handle of 0 or more so that TearDown discards it; a negative code is returned but
    // not kept, as there is no panel to discard.
    int load(const QByteArray &path, int number = 1) {
        const int h = LoadPanel(0, path.constData(), number);
        if (h >= 0)
            handles.push_back(h);
        return h;
    }

    QTemporaryDir dir;
    std::vector<int> handles;
};

} // namespace

TEST_F(PanelFiles, UnknownCallbackNamesAreReportedOneLineEach) {
    const QByteArray path =
        write("unknown.uir", smallPanel(button("knownButton", "RESET_CALLBACK", 3) +
                                        button("strangeButton", "NO_SUCH_CALLBACK", 4) +
                                        button("plainButton", "", 5)));
    int h = -1;
    // Of the three buttons only the one with an unknown name may be reported: the first name is
    // registered and the last button names none.
    const std::string err = stderrOf([&] { h = load(path); });
    ASSERT_GE(h, 1) << "a panel with an unknown name still loads";
    EXPECT_EQ(err, "Orvendel: panel file \"" + path.toStdString() +
                       "\": no callback named \"NO_SUCH_CALLBACK\" for \"strangeButton\" (4)\n");
    // Clicked first and without effect: the single call checked below must come from control 3.
    qobject_cast<QPushButton *>(panelControl(h, 4))->click();
    qobject_cast<QPushButton *>(panelControl(h, 3))->click();
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls().front().name, "RESET_CALLBACK");
    EXPECT_EQ(calls().front().control, 3);
}

TEST_F(PanelFiles, UnnumberedControlsWithCallbacksGetNumbersOfTheirOwn) {
    const QByteArray path = write(
        "unnumbered.uir", smallPanel(button("a", "RESET_CALLBACK") + button("b", "EXIT_CALLBACK")));
    const int h = load(path);
    ASSERT_GE(h, 1);
    qobject_cast<QPushButton *>(panelCallbackSource(h, "RESET_CALLBACK"))->click();
    qobject_cast<QPushButton *>(panelCallbackSource(h, "EXIT_CALLBACK"))->click();
    ASSERT_EQ(calls().size(), 2u);
    // The loader picks the numbers itself, from kFirstUnnumbered up, so they stay apart from the
    // numbers that files give. They must differ from each other and, as the last check shows, lead
    // back to the same widget.
    EXPECT_GE(calls()[0].control, kFirstUnnumbered);
    EXPECT_GE(calls()[1].control, kFirstUnnumbered);
    EXPECT_NE(calls()[0].control, calls()[1].control);
    EXPECT_EQ(panelControl(h, calls()[0].control), panelCallbackSource(h, "RESET_CALLBACK"));
}

TEST_F(PanelFiles, MissingFileIsNegativeWithOneLineSayingWhere) {
    const QByteArray path = dir.filePath("absent.uir").toLocal8Bit();
    // Starts at a value that the check does not accept, so the code must come from load().
    int h = 0;
    std::string err = stderrOf([&] { h = load(path); });
    EXPECT_EQ(h, UIE_NO_PANEL_FILE);
    // A name with a folder is looked up in that folder alone, and the message lists just that
    // place.
    EXPECT_EQ(err, "Orvendel: panel file \"" + path.toStdString() + "\" not found (looked in " +
                       dir.path().toStdString() + ")\n");

    // A plain name is looked up in two places, the program's folder and the current one, and the
    // message names both in that order.
    err = stderrOf([&] { h = load("NoSuchPanel.uir"); });
    EXPECT_EQ(h, UIE_NO_PANEL_FILE);
    const std::string places = QCoreApplication::applicationDirPath().toStdString() + " and " +
                               QDir::currentPath().toStdString();
    EXPECT_EQ(err,
              "Orvendel: panel file \"NoSuchPanel.uir\" not found (looked in " + places + ")\n");
}

TEST_F(PanelFiles, PlainNameIsFoundBesideTheProgram) {
    // The plain name can be found only if the test program runs from the folder that holds the
    // panel file; checking this first tells a wrong folder from a failed load.
    ASSERT_EQ(QCoreApplication::applicationDirPath(), QDir(paneltest::binDir()).absolutePath());
    const int first = load("Orvendel.uir");
    const int second = load("Orvendel.uir");
    ASSERT_GE(first, 1);
    EXPECT_GT(second, first) << "each load is a panel of its own";
    EXPECT_NE(panelWidget(first), panelWidget(second));
}

TEST_F(PanelFiles, UnusableFilesAreRefused) {
    struct Case {
        const char *name;
        QByteArray content;
        int panelNumber;
        int expected;
        const char *message; // part of the stderr line
    };
    // The first file holds panel 2 while panel 1 is asked for. The second has its "panel" property
    // renamed, so it has no panel number at all. The last is one byte over the limit, the smallest
    // size that must be refused.
    const Case cases[] = {
        {"other.uir", smallPanel(button("a", "", 1), 2), 1, UIE_NO_SUCH_PANEL, "holds no panel 1"},
        {"unnumbered.uir", smallPanel(button("a", "", 1)).replace("\"panel\"", "\"other\""), 1,
         UIE_NO_SUCH_PANEL, "holds no panel 1"},
        {"twice.uir", smallPanel(button("a", "", 7) + button("b", "", 7)), 1, UIE_BAD_PANEL_FILE,
         "control number 7 is used twice"},
        {"text.uir", "this is not a panel", 1, UIE_BAD_PANEL_FILE, "is not a panel"},
        {"huge.uir", QByteArray(kMaxPanelFileBytes + 1, ' '), 1, UIE_BAD_PANEL_FILE,
         "is larger than"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = write(c.name, c.content);
        int h = 0;
        const std::string err = stderrOf([&] { h = load(path, c.panelNumber); });
        EXPECT_EQ(h, c.expected);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Counting line breaks makes sure that a refusal is reported once, with no further lines
        // after the reason.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(PanelFiles, OnlyTopLevelPanelsAreLoaded) {
    const QByteArray path = write("small.uir", smallPanel(button("a", "", 1)));
    int h = 0;
    // Calls LoadPanel directly, because load() passes 0 as the first argument and this case needs
    // another value.
    const std::string err = stderrOf([&] { h = LoadPanel(3, path.constData(), 1); });
    EXPECT_LT(h, 0);
    EXPECT_NE(err.find("only top-level panels"), std::string::npos);
}
