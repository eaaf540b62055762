// The panel's widgets against Qt's own form loader used plainly: a panel file
// made both ways gives the same objects, properties, layouts, menus and,
// shown at the same size, the same geometry, for the shipped panel, for every
// widget class, element and property type Designer writes, and for the
// shipped panel saved again by Designer. A file that is no form, names a
// class no one makes or breaks the bounds is refused with the line and why.
#include "platform/exact_spinbox.h"
#include "platform/lamp_widget.h"
#include "platform/panel_file_guard.h"
#include "platform/panel_widgets.h"
#include "platform/plan_plot.h"
#include "tests/panel/designer_corpus.h"
#include "tests/panel/platform_panel_fixture.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QUiLoader>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

// Qt's loader, making the layer's widget classes as the panel does.
class OracleLoader : public QUiLoader {
  public:
    // QUiLoader calls this for each widget it meets in the file. The three class names below get
    // the types the panel uses, and every other name goes to Qt's own factory. If a class were
    // made one way here and another way by the panel, the two descriptions would differ in their
    // "/class" entries.
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override {
        QWidget *w = nullptr;
        if (className == QLatin1String("LampWidget"))
            w = new LampWidget(parent);
        else if (className == QLatin1String("QDoubleSpinBox"))
            w = new ExactDoubleSpinBox(parent);
        else if (className == QLatin1String("PlanPlot"))
            w = new PlanPlot(parent);
        else
            return QUiLoader::createWidget(className, parent, name);
        // Qt's factory names the widgets it makes, but those made here must be named by hand. An
        // unnamed widget would be skipped by describe() and drop out of the comparison.
        w->setObjectName(name);
        return w;
    }
};

// Gives null when Qt's loader refuses the file. The bytes come by value because QBuffer needs an
// array it may write to and that stays put while the loader reads. The finished widget has no
// parent, so the caller owns it.
std::unique_ptr<QWidget> loadWithQt(QByteArray bytes) {
    // Made without library paths, so that it loads no Designer plugin.
    const QStringList paths = QCoreApplication::libraryPaths();
    // The library paths belong to the whole process, so they are emptied before the loader is
    // constructed and put back afterwards.
    QCoreApplication::setLibraryPaths({});
    // Declared outside the block so that the widget outlives the loader and the buffer, which are
    // both gone before the paths are restored.
    std::unique_ptr<QWidget> root;
    {
        OracleLoader loader;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        root.reset(loader.load(&buffer));
    }
    QCoreApplication::setLibraryPaths(paths);
    return root;
}

using Description = std::map<QString, QString>; // "object path/what" -> value

// Makes text of a value so that two can be compared and printed. Numbers, flags and strings
// convert directly, while types with no string form, such as a size or a rectangle, go through
// their debug output.
QString show(const QVariant &v) {
    if (v.canConvert<QString>())
        return v.toString();
    QString s;
    QDebug(&s) << v;
    return s;
}

// Joins the object names from root down to o, so a progress bar "bar" in "central" in "Form"
// becomes "Form/central/bar". For root itself the loop does not run and the path is its bare name.
// An unnamed ancestor leaves an empty part between two slashes.
QString pathOf(const QObject *o, const QObject *root) {
    QString path = o->objectName();
    for (const QObject *p = o->parent(); p != nullptr && o != root; p = p->parent()) {
        path.prepend(p->objectName() + u'/');
        if (p == root)
            break;
    }
    return path;
}

// Adds one entry per property under the object's path. Two objects with the same path write to the
// same keys and the later one wins, so names should be unique within a form.
void describeProperties(const QObject *o, const QString &at, Description &d) {
    const QMetaObject *meta = o->metaObject();
    d[at + "/class"] = meta->className();
    // Counting from 0 takes in the inherited properties too, down to QObject's. A type without an
    // equality operator, such as QIcon, is left out.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // Pointers differ between any two panels.
        if (p.isReadable() && p.metaType().isEqualityComparable() &&
            !(p.metaType().flags() & QMetaType::PointerToQObject))
            d[at + "/" + p.name()] = show(p.read(o));
    }
    // Qt's loader leaves a layout's margins and spacings behind as dynamic
    // properties too; what counts is the layout's own, compared above.
    if (qobject_cast<const QLayout *>(o) != nullptr)
        return;
    // A property the class does not declare becomes a dynamic one when the file sets it. The
    // "dynamic " in the key keeps it apart from a declared property of the same name.
    for (const QByteArray &name : o->dynamicPropertyNames())
        if (!name.startsWith("_q_")) // Qt's own, holding pointers
            d[at + "/dynamic " + name] = show(o->property(name.constData()));
}

// Expects an item that is a widget, a layout or a spacer, and tests in that order.
QString itemName(QLayoutItem *item) {
    if (item->widget() != nullptr)
        return item->widget()->objectName();
    if (item->layout() != nullptr)
        return item->layout()->objectName();
    // A spacer is no QObject and has no name to compare, so its size hint, policy and laid-out
    // geometry stand for it.
    const QSpacerItem *s = item->spacerItem();
    QString text;
    QDebug(&text) << "spacer" << s->sizeHint() << s->sizePolicy() << s->geometry();
    return text;
}

// Writes one entry per item, with its place in the key and its name and alignment in the value. A
// box at row 0, column 1, aligned right and top, gives "Form/grid/item 0,1 1x1" = "check align
// 34", as 2 for right and 32 for top make 34.
void describeLayout(QLayout *layout, const QString &at, Description &d) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        QString place = QString::number(i);
        // The running index is replaced by the cell for grids and forms, so that the order in
        // which items were added does not count, only where they stand.
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            // Row and column come first, then the rows and columns spanned.
            place = QStringLiteral("%1,%2 %3x%4").arg(r).arg(c).arg(rs).arg(cs);
        } else if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            int row;
            QFormLayout::ItemRole role;
            form->getItemPosition(i, &row, &role);
            // The role tells label (0), field (1) and spanning (2) apart. An item with colspan="2"
            // in the first row therefore reads "0 role 2".
            place = QStringLiteral("%1 role %2").arg(row).arg(int(role));
        } else if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
            // The index stays in the key here because order is what places an item in a box. The
            // stretch is in the key as well, so a wrong stretch is reported as one missing and one
            // extra entry.
            place += QStringLiteral(" stretch %1").arg(box->stretch(i));
        }
        d[at + "/item " + place] = itemName(item) + " align " + show(int(item->alignment()));
    }
}

// Every named object under root, with what can be compared of it.
Description describe(QWidget *root) {
    Description d;
    // The search goes through all levels and finds layouts and actions as well as widgets, since
    // they are QObjects too. It leaves out root, which is added after it.
    QList<QObject *> objects = root->findChildren<QObject *>();
    objects << root;
    for (QObject *o : objects) {
        // Without a name there is no steady path to compare under, so such objects are passed
        // over.
        if (o->objectName().isEmpty())
            continue;
        const QString at = pathOf(o, root);
        describeProperties(o, at, d);
        if (auto *layout = qobject_cast<QLayout *>(o))
            describeLayout(layout, at, d);
        if (auto *w = qobject_cast<QWidget *>(o)) {
            // The actions are listed in their order, with a bar for a separator: a menu holding
            // Open, a separator and Quit gives "Open,|,Quit".
            QStringList actions;
            for (const QAction *a : w->actions())
                actions << (a->isSeparator() ? QStringLiteral("|") : a->text());
            d[at + "/actions"] = actions.join(u',');
        }
    }
    return d;
}

// The file's widgets shown offscreen at the same size, then described.
Description shownAndDescribed(std::unique_ptr<QWidget> root) {
    // An empty description stands for a file that gave no widget. Callers must check for it, since
    // two empty descriptions would compare as equal.
    if (!root)
        return {};
    root->move(0, 0);
    // This overrides any position and size the file gives the top widget, so that both panels are
    // laid out in the same space.
    root->resize(820, 660);
    root->show();
    // Layouts and show events are partly worked off through the event queue. Geometry read before
    // this could still be that of an unfinished layout.
    QCoreApplication::processEvents();
    Description d = describe(root.get());
    root->hide();
    return d;
}

// Looks both ways: the first loop finds missing and differing entries, the second those that only
// the actual panel has. No failure stops it, so one run reports every difference.
void expectSameDescriptions(const Description &expected, const Description &actual) {
    for (const auto &[key, value] : expected) {
        const auto it = actual.find(key);
        if (it == actual.end())
            ADD_FAILURE() << "missing: " << key.toStdString() << " = " << value.toStdString();
        else
            EXPECT_EQ(it->second.toStdString(), value.toStdString()) << key.toStdString();
    }
    for (const auto &[key, value] : actual)
        EXPECT_TRUE(expected.count(key) == 1) << "extra: " << key.toStdString();
}

// An ASSERT leaves only this function, so a test that calls it in a loop goes on to its next file.
// The first panel is already destroyed when the second is built.
void expectSameAsQt(const QByteArray &file) {
    const Description expected = shownAndDescribed(loadWithQt(file));
    ASSERT_FALSE(expected.empty()) << "Qt's loader made nothing of the file";
    QString error;
    const Description actual = shownAndDescribed(buildPanelWidgets(file, &error));
    ASSERT_FALSE(actual.empty()) << error.toStdString();
    expectSameDescriptions(expected, actual);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A file that does
// not open gives empty bytes, on which the caller's own checks then fail.
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray form(const QByteArray &body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Form</class>
)" + body + "\n</ui>\n";
}

TEST(PanelWidgets, ShippedPanelIsBuiltAsQtsOwnLoaderBuildsIt) {
    expectSameAsQt(fileBytes(paneltest::sourcePanelPath()));
}

// What the shipped panel does not use: spacers, alignment, stretches, margins,
// form layouts, menus and a status bar.
TEST(PanelWidgets, OtherStructuresAreBuiltAsQtsOwnLoaderBuildsThem) {
    // A form layout is nested in a grid so that the paths, spans and roles of both kinds are
    // compared in one file. The combo box spans both columns of its row.
    const QByteArray spacersAndAlignment = form(R"(
 <widget class="QWidget" name="Form">
  <layout class="QGridLayout" name="grid" rowstretch="1,0" columnstretch="2,1">
   <property name="leftMargin"><number>3</number></property>
   <property name="bottomMargin"><number>11</number></property>
   <property name="horizontalSpacing"><number>9</number></property>
   <item row="0" column="1" alignment="Qt::AlignRight|Qt::AlignTop">
    <widget class="QCheckBox" name="check"><property name="text"><string>On</string></property>
     <property name="checked"><bool>true</bool></property></widget>
   </item>
   <item row="1" column="0">
    <spacer name="fixed"><property name="orientation"><enum>Qt::Vertical</enum></property>
     <property name="sizeType"><enum>QSizePolicy::Fixed</enum></property>
     <property name="sizeHint" stdset="0"><size><width>20</width><height>40</height></size></property>
    </spacer>
   </item>
   <item row="1" column="1">
    <layout class="QFormLayout" name="form">
     <item row="0" column="0" colspan="2">
      <widget class="QComboBox" name="ring">
       <property name="currentIndex"><number>1</number></property>
       <item><property name="text"><string>a</string></property></item>
       <item><property name="text"><string>b</string></property></item>
      </widget>
     </item>
     <item row="1" column="1"><widget class="QLineEdit" name="line">
      <property name="maxLength"><number>19</number></property>
      <property name="echoMode"><enum>QLineEdit::Password</enum></property></widget></item>
    </layout>
   </item>
  </layout>
 </widget>)");
    // The menu names its actions before the file declares them, and "separator" is a reserved name
    // rather than an action. The menu bar takes the menu in by name in the same way.
    const QByteArray menusAndStatus = form(R"(
 <widget class="QMainWindow" name="Form">
  <property name="geometry"><rect><x>5</x><y>6</y><width>300</width><height>200</height></rect></property>
  <widget class="QWidget" name="central">
   <widget class="QProgressBar" name="bar">
    <property name="geometry"><rect><x>10</x><y>20</y><width>120</width><height>24</height></rect></property>
    <property name="value"><number>40</number></property>
   </widget>
  </widget>
  <widget class="QMenuBar" name="menus">
   <widget class="QMenu" name="fileMenu">
    <property name="title"><string>File</string></property>
    <addaction name="openAction"/><addaction name="separator"/><addaction name="quitAction"/>
   </widget>
   <addaction name="fileMenu"/>
  </widget>
  <widget class="QStatusBar" name="status"/>
  <action name="openAction"><property name="text"><string>Open</string></property></action>
  <action name="quitAction"><property name="text"><string>Quit</string></property>
   <property name="checkable"><bool>true</bool></property></action>
 </widget>)");
    for (const QByteArray &file : {spacersAndAlignment, menusAndStatus}) {
        SCOPED_TRACE(file.toStdString());
        expectSameAsQt(file);
    }
}

// Designer's files: every class of its widget box, every element, every
// property type, a main window, and all of them in one form.
TEST(PanelWidgets, DesignerFilesAreBuiltAsQtsOwnLoaderBuildsThem) {
    std::vector<corpus::Form> forms = corpus::widgetForms();
    for (corpus::Form &f : corpus::elementForms())
        forms.push_back(std::move(f));
    forms.push_back(corpus::propertyForm());
    forms.push_back(corpus::mainWindowForm());
    forms.push_back(corpus::wholeForm());
    for (const corpus::Form &form : forms) {
        // Names the form in each failure, as the entries' own paths do not tell which form they
        // came from.
        SCOPED_TRACE(form.name);
        expectSameAsQt(form.xml);
    }
}

// Opened in Designer and saved again, the shipped panel is the same panel.
TEST(PanelWidgets, ShippedPanelSavedByDesignerBuildsTheSamePanel) {
    const QByteArray shipped = fileBytes(paneltest::sourcePanelPath());
    const QByteArray saved = corpus::savedByDesignerRules(shipped);
    // Checks the saved text before building from it: a tab order that starts with laserRing, and
    // the empty resources and connections at the very end.
    ASSERT_TRUE(saved.contains("<tabstops>\n  <tabstop>laserRing</tabstop>"))
        << saved.toStdString();
    ASSERT_TRUE(saved.contains(" <resources/>\n <connections/>\n</ui>")) << saved.toStdString();
    QString error;
    const Description before = shownAndDescribed(buildPanelWidgets(shipped, &error));
    ASSERT_FALSE(before.empty()) << error.toStdString();
    const Description after = shownAndDescribed(buildPanelWidgets(saved, &error));
    ASSERT_FALSE(after.empty()) << error.toStdString();
    // Both sides come from the panel's own builder here, so this shows that saving changed
    // nothing, whatever Qt's loader makes of the file.
    expectSameDescriptions(before, after);
    // And what Designer saved is what Qt's loader builds.
    expectSameAsQt(saved);
}

// Odd values, unknown layouts, cells taken twice and references that name
// nothing are Qt's loader's to build or leave out, as it does.
TEST(PanelWidgets, OddFilesThatQtsLoaderBuildsAreBuiltTheSame) {
    // Each form has one oddity, such as a maximum of "4x" or an alignment that does not exist. No
    // outcome is written down, because whatever Qt's loader makes of it is the expected one.
    const QByteArray cases[] = {
        form("<widget class=\"QSpinBox\" name=\"s\"><property name=\"maximum\"><number>4x</number>"
             "</property></widget>"),
        form("<widget class=\"QLabel\" name=\"l\"><property name=\"alignment\">"
             "<set>Qt::AlignMiddle</set></property></widget>"),
        form("<widget class=\"QLabel\" name=\"l\"><property name=\"geometry\">"
             "<bool>true</bool></property></widget>"),
        form("<widget class=\"QWidget\" name=\"w\"><widget class=\"QLabel\" name=\"l\">\n"
             "<property name=\"buddy\"><cstring>field</cstring></property></widget></widget>"),
        form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QFormLayout\" name=\"f\">\n"
             "<item row=\"0\" column=\"1\"><widget class=\"QLabel\" name=\"a\"/></item>\n"
             "<item row=\"0\" column=\"1\"><widget class=\"QLabel\" name=\"b\"/></item></layout>"
             "</widget>"),
        form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QVBoxLayout\" name=\"v\">"
             "<item/></layout></widget>"),
        form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QNoLayout\" name=\"n\">"
             "<item><widget class=\"QLabel\" name=\"l\"/></item></layout></widget>"),
    };
    for (const QByteArray &file : cases) {
        SCOPED_TRACE(file.toStdString());
        expectSameAsQt(file);
    }
}

// An element that is no part of Designer's format is refused as Qt's loader
// refuses it, with the line it stands on.
TEST(PanelWidgets, ElementsOutsideTheFormatAreRefusedAsQtsLoaderRefusesThem) {
    const QByteArray file =
        form("<widget class=\"QWidget\" name=\"w\"><unknown>x</unknown></widget>");
    // Makes sure first that Qt's loader does refuse the file, which is what the panel is measured
    // against.
    EXPECT_EQ(loadWithQt(file), nullptr);
    QString error;
    EXPECT_EQ(buildPanelWidgets(file, &error), nullptr);
    // The column is counted to the end of the offending start tag: the widget tag takes 33
    // characters and <unknown> 9 more, which gives 42. The text after the first colon is Qt's own
    // and would change with its wording.
    EXPECT_EQ(error.toStdString(), "Qt's form loader built no widget: An error has occurred while "
                                   "reading the UI file at line 3, column 42: Unexpected element "
                                   "unknown");
}

// A pipe or a folder where an image is named would stop or fail the loader.
TEST(PanelWidgets, ImagesThatAreNoFilesAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    // Opening a pipe that has no writer blocks, so a builder that tried to read it would hang this
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray label = "<widget class=\"QLabel\" name=\"l\">\n<property name=\"pixmap\">";
    const struct {
        QByteArray file;
        QByteArray path;
    } cases[] = {
        {form(label + "<pixmap>" + pipe + "</pixmap></property></widget>"), pipe},
        {form(label + "<iconset><normaloff>" + folder +
              "</normaloff></iconset></property></widget>"),
         folder},
        {form(label + "<iconset>" + pipe + "</iconset></property></widget>"), pipe},
        {form("<widget class=\"QTextBrowser\" name=\"b\">\n<property "
              "name=\"source\"><url><string>file://" +
              pipe + "</string></url></property></widget>"),
         "file://" + pipe},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        EXPECT_EQ(buildPanelWidgets(c.file, &error), nullptr);
        EXPECT_EQ(error.toStdString(),
                  "line 4: \"" + c.path.toStdString() + "\" is not a regular file");
    }
}

TEST(PanelWidgets, FilesThatAreNoFormOrBreakTheBoundsAreRefusedWithTheLineAndTheReason) {
    // Puts the level in place of each "%", so two levels give w0 and w1 followed by two closing
    // tags. An opening tag without "%" is repeated unchanged.
    const auto nested = [](int levels, const QByteArray &open, const QByteArray &close) {
        QByteArray opens, closes;
        for (int i = 0; i < levels; ++i) {
            opens += QByteArray(open).replace("%", QByteArray::number(i));
            closes += close;
        }
        return opens + closes;
    };
    // Used to reach a limit exactly: 999 times "0," and a final "1" make 1000 stretches, the first
    // count that is refused.
    const auto many = [](int n, const QByteArray &element) {
        QByteArray all;
        for (int i = 0; i < n; ++i)
            all += element;
        return all;
    };
    // Left open on purpose; the cases that use it add the closing tag.
    const QByteArray tree = "<widget class=\"QTreeWidget\" name=\"t\">";
    struct Case {
        const char *what;
        QByteArray file;
        const char *error;
    };
    const Case cases[] = {
        {"not XML", "this is not a panel", "line 1: Start tag expected."},
        {"other XML", "<html/>", "line 1: no <ui> element"},
        {"no widget", form("<resources/>"), "line 4: no top-level <widget>"},
        {"unknown class", form("<widget class=\"QNoSuchWidget\" name=\"d\"/>"),
         "line 3: no widget class \"QNoSuchWidget\""},
        {"unknown child class",
         form("<widget class=\"QWidget\" name=\"w\">\n<widget class=\"QDail\" "
              "name=\"d\"/></widget>"),
         "line 4: no widget class \"QDail\""},
        {"promoted from nothing",
         form(
             "<widget class=\"QWidget\" name=\"w\">\n<widget class=\"Knob\" name=\"k\"/></widget>\n"
             "<customwidgets><customwidget><class>Knob</class><extends>QKnob</extends>"
             "</customwidget></customwidgets>"),
         "line 4: no widget class \"Knob\""},
        {"no class", form("<widget name=\"w\"/>"), "line 3: no widget class \"\""},
        {"trailing", form("<widget class=\"QWidget\" name=\"w\"/>") + "<ui/>",
         "line 5: Extra content at end of document."},
        {"cut off", form("<widget class=\"QWidget\" name=\"w\">").chopped(6),
         "line 4: Premature end of document."},
        {"nesting", form(nested(70, "<widget class=\"QWidget\" name=\"w%\">", "</widget>")),
         "line 3: widgets and layouts nest deeper than 64 levels"},
        {"tree items", form(tree + nested(300, "<item>", "</item>") + "</widget>"),
         "line 3: elements nest deeper than 256 levels"},
        {"no place",
         form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QGridLayout\" name=\"g\">"
              "<item row=\"2000000000\" column=\"0\"><spacer name=\"s\"/></item></layout>"
              "</widget>"),
         "line 3: row 2000000000, column 0, spanning 1 x 1, is not a place in a layout"},
        {"negative span",
         form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QGridLayout\" name=\"g\">"
              "<item row=\"0\" column=\"0\" colspan=\"-1\"><spacer name=\"s\"/></item></layout>"
              "</widget>"),
         "line 3: row 0, column 0, spanning 1 x -1, is not a place in a layout"},
        {"no number",
         form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QGridLayout\" name=\"g\">"
              "<item row=\"x\" column=\"0\"><spacer name=\"s\"/></item></layout></widget>"),
         "line 3: \"x\" is not a number"},
        {"stretches",
         form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QGridLayout\" name=\"g\" "
              "rowstretch=\"" +
              many(999, "0,") + "1\"/></widget>"),
         "line 3: \"rowstretch\" asks for 1000 rows or columns; a panel has fewer than 1000"},
        {"row count",
         form("<widget class=\"QTableWidget\" name=\"t\"><property name=\"rowCount\">"
              "<number>2000000000</number></property></widget>"),
         "line 3: property \"rowCount\" asks for 2000000000 rows or columns; a panel has fewer "
         "than 1000"},
        {"rows",
         form("<widget class=\"QTableWidget\" name=\"t\">" + many(1000, "<row/>") + "</widget>"),
         "line 3: <row> asks for 1000 rows or columns; a panel has fewer than 1000"},
        {"columns", form(tree + many(1000, "<column/>") + "</widget>"),
         "line 3: <column> asks for 1000 rows or columns; a panel has fewer than 1000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(buildPanelWidgets(c.file, &error), nullptr);
        // The whole message is compared, so any change to the wording or the line number has to be
        // made here too.
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

// The bounds themselves are taken: a file at them is built.
TEST(PanelWidgets, FilesAtTheBoundsAreBuilt) {
    // Nests exactly kMaxPanelNesting widgets, numbered from 0, and follows the constant if it
    // changes.
    const QByteArray deepest = [] {
        QByteArray open, close;
        for (int i = 0; i < kMaxPanelNesting; ++i) {
            open += "<widget class=\"QWidget\" name=\"w" + QByteArray::number(i) + "\">";
            close += "</widget>";
        }
        return form(open + close);
    }();
    // Rows and columns count from 0, so the last place below the bound is kMaxPanelCells - 1 in
    // both directions.
    const QByteArray farthest =
        form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QGridLayout\" name=\"g\">"
             "<item row=\"" +
             QByteArray::number(kMaxPanelCells - 1) + "\" column=\"" +
             QByteArray::number(kMaxPanelCells - 1) +
             "\"><spacer name=\"s\"/></item></layout></widget>");
    // Only that a widget is built is checked here; it is neither shown nor compared with Qt's.
    for (const QByteArray &file : {deepest, farthest}) {
        QString error;
        EXPECT_NE(buildPanelWidgets(file, &error), nullptr) << error.toStdString();
    }
}

} // namespace
