// The panel reader against Qt's own form loader: a panel file made both ways
// gives the same objects, properties, layouts, menus and, shown at the same
// size, the same geometry. And a file it cannot read is refused with the line
// and the reason.
#include "platform/exact_spinbox.h"
#include "platform/lamp_widget.h"
#include "platform/panel_file_reader.h"
#include "platform/plan_plot.h"
#include "tests/panel/platform_panel_fixture.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QMetaProperty>
#include <QUiLoader>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

// Qt's loader, making the layer's widget classes where the reader does.
class OracleLoader : public QUiLoader {
  public:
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
        w->setObjectName(name);
        return w;
    }
};

std::unique_ptr<QWidget> loadWithQt(QByteArray bytes) {
    // Made without library paths, so that it loads no Designer plugin.
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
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

QString show(const QVariant &v) {
    if (v.canConvert<QString>())
        return v.toString();
    QString s;
    QDebug(&s) << v;
    return s;
}

QString pathOf(const QObject *o, const QObject *root) {
    QString path = o->objectName();
    for (const QObject *p = o->parent(); p != nullptr && o != root; p = p->parent()) {
        path.prepend(p->objectName() + u'/');
        if (p == root)
            break;
    }
    return path;
}

void describeProperties(const QObject *o, const QString &at, Description &d) {
    const QMetaObject *meta = o->metaObject();
    d[at + "/class"] = meta->className();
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
    for (const QByteArray &name : o->dynamicPropertyNames())
        if (!name.startsWith("_q_")) // Qt's own, holding pointers
            d[at + "/dynamic " + name] = show(o->property(name.constData()));
}

QString itemName(QLayoutItem *item) {
    if (item->widget() != nullptr)
        return item->widget()->objectName();
    if (item->layout() != nullptr)
        return item->layout()->objectName();
    const QSpacerItem *s = item->spacerItem();
    QString text;
    QDebug(&text) << "spacer" << s->sizeHint() << s->sizePolicy() << s->geometry();
    return text;
}

void describeLayout(QLayout *layout, const QString &at, Description &d) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        QString place = QString::number(i);
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            place = QStringLiteral("%1,%2 %3x%4").arg(r).arg(c).arg(rs).arg(cs);
        } else if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            int row;
            QFormLayout::ItemRole role;
            form->getItemPosition(i, &row, &role);
            place = QStringLiteral("%1 role %2").arg(row).arg(int(role));
        } else if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
            place += QStringLiteral(" stretch %1").arg(box->stretch(i));
        }
        d[at + "/item " + place] = itemName(item) + " align " + show(int(item->alignment()));
    }
}

// Every named object under root, with what can be compared of it.
Description describe(QWidget *root) {
    Description d;
    QList<QObject *> objects = root->findChildren<QObject *>();
    objects << root;
    for (QObject *o : objects) {
        if (o->objectName().isEmpty())
            continue;
        const QString at = pathOf(o, root);
        describeProperties(o, at, d);
        if (auto *layout = qobject_cast<QLayout *>(o))
            describeLayout(layout, at, d);
        if (auto *w = qobject_cast<QWidget *>(o)) {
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
    if (!root)
        return {};
    root->move(0, 0);
    root->resize(820, 660);
    root->show();
    QCoreApplication::processEvents();
    Description d = describe(root.get());
    root->hide();
    return d;
}

void expectSameAsQt(const QByteArray &file) {
    const Description expected = shownAndDescribed(loadWithQt(file));
    ASSERT_FALSE(expected.empty()) << "Qt's loader made nothing of the file";
    QString error;
    const Description actual = shownAndDescribed(readPanelWidgets(file, &error));
    ASSERT_FALSE(actual.empty()) << error.toStdString();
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

TEST(PanelReader, ShippedPanelIsBuiltAsQtsOwnLoaderBuildsIt) {
    expectSameAsQt(fileBytes(paneltest::sourcePanelPath()));
}

// What the shipped panel does not use but the reader takes.
TEST(PanelReader, OtherStructuresAreBuiltAsQtsOwnLoaderBuildsThem) {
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

TEST(PanelReader, FilesItCannotReadAreRefusedWithTheLineAndTheReason) {
    const QByteArray deep = [] {
        QByteArray open, close;
        for (int i = 0; i < 70; ++i) {
            open += "<widget class=\"QWidget\" name=\"w" + QByteArray::number(i) + "\">";
            close += "</widget>";
        }
        return form(open + close);
    }();
    struct Case {
        const char *what;
        QByteArray file;
        const char *error;
    };
    const Case cases[] = {
        {"not XML", "this is not a panel", "line 1: Start tag expected."},
        {"other XML", "<html/>", "line 1: no <ui> element"},
        {"no widget", form("<resources/>"), "line 4: no top-level <widget>"},
        {"unknown class", form("<widget class=\"QDial\" name=\"d\"/>"),
         "line 3: no widget class \"QDial\""},
        {"unknown element",
         form("<widget class=\"QWidget\" name=\"w\"><zorder>x</zorder></widget>"),
         "line 3: <zorder> is not read here"},
        {"bad number",
         form("<widget class=\"QSpinBox\" name=\"s\"><property name=\"maximum\"><number>4x</number>"
              "</property></widget>"),
         "line 3: \"4x\" is not a number"},
        {"value kind",
         form("<widget class=\"QLabel\" name=\"l\"><property name=\"font\"><font/>"
              "</property></widget>"),
         "line 3: <font> is not a value a property can hold"},
        {"enum key",
         form("<widget class=\"QLabel\" name=\"l\"><property name=\"alignment\">"
              "<set>Qt::AlignMiddle</set></property></widget>"),
         "line 3: \"Qt::AlignMiddle\" is not a value of Qt::Alignment"},
        {"wrong type",
         form("<widget class=\"QLabel\" name=\"l\"><property name=\"geometry\">"
              "<bool>true</bool></property></widget>"),
         "line 3: property \"geometry\" of QLabel cannot take this value"},
        {"buddy",
         form("<widget class=\"QWidget\" name=\"w\"><widget class=\"QLabel\" name=\"l\">\n"
              "<property name=\"buddy\"><cstring>field</cstring></property>"
              "</widget></widget>"),
         "line 4: nothing named \"field\" for \"l\""},
        {"connections",
         form("<widget class=\"QWidget\" name=\"w\"/><connections><connection/></connections>"),
         "line 3: signal connections are not supported"},
        {"trailing", form("<widget class=\"QWidget\" name=\"w\"/>") + "<ui/>",
         "line 5: Extra content at end of document."},
        {"nesting", deep, "line 3: widgets and layouts nest deeper than 64 levels"},
        {"cell taken",
         form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QFormLayout\" name=\"f\">\n"
              "<item row=\"0\" column=\"1\"><spacer name=\"a\"/></item>\n"
              "<item row=\"0\" column=\"1\"><spacer name=\"b\"/></item></layout></widget>"),
         "line 5: row 0, column 1 of the layout is taken"},
        {"no place",
         form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QGridLayout\" name=\"g\">"
              "<item row=\"2000000000\" column=\"0\"><spacer name=\"s\"/></item></layout>"
              "</widget>"),
         "line 3: row 2000000000, column 0, spanning 1 x 1, is not a place in a layout"},
        {"empty item",
         form("<widget class=\"QWidget\" name=\"w\"><layout class=\"QVBoxLayout\" name=\"v\">"
              "<item/></layout></widget>"),
         "line 3: <item> holds nothing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(readPanelWidgets(c.file, &error), nullptr);
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

} // namespace
