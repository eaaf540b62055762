/*
 * Builds Qt Designer form documents as byte strings and rewrites a form the way Designer would
 * save it. The forms come from two tables of XML fragments, kWidgets and kElements, which gridForm
 * pastes into a grid layout and designerForm wraps in the ui document. widgetForms and
 * elementForms make one form per table row, while wholeForm joins all rows and the label of
 * propertyForm into a single document, so object names must not clash between fragments.
 * savedByDesignerRules works apart from the tables: it parses a form into a tree of Node,
 * completes and reorders the children of ui, and writes the tree out again.
 */
#include "tests/panel/designer_corpus.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <iterator>
#include <map>

namespace corpus {

namespace {

// One row of kWidgets. The row's position is part of its identity: it becomes the object name
// through widgetName, so inserting a row in the middle renames the widgets after it. Objects
// nested in a body, such as tab1 or groupLabel, carry fixed names and must stay unique over the
// whole table.
struct WidgetCase {
    const char *className;
    // Pasted into the document as it stands, so it must be well-formed XML with its special
    // characters already escaped, as in the rich text of the QLabel row.
    const char *body; // inside <widget class="..." name="...">
};

// Designer's widget box, Qt Widgets' classes, each with the properties,
// items, pages and attributes Designer writes for it.
const WidgetCase kWidgets[] = {
    // Buttons
    {"QPushButton", R"(<property name="text"><string>Go</string></property>
     <property name="checkable"><bool>true</bool></property>
     <property name="default"><bool>true</bool></property>)"},
    {"QToolButton", R"(<property name="text"><string>...</string></property>
     <property name="popupMode"><enum>QToolButton::MenuButtonPopup</enum></property>
     <property name="toolButtonStyle"><enum>Qt::ToolButtonTextBesideIcon</enum></property>
     <property name="autoRaise"><bool>true</bool></property>
     <property name="arrowType"><enum>Qt::DownArrow</enum></property>)"},
    {"QRadioButton", R"(<property name="text"><string>Fast</string></property>
     <property name="checked"><bool>true</bool></property>)"},
    {"QCheckBox", R"(<property name="text"><string>Hold</string></property>
     <property name="tristate"><bool>true</bool></property>)"},
    {"QCommandLinkButton", R"(<property name="text"><string>Run</string></property>
     <property name="description"><string>Runs the flash slot</string></property>)"},
    {"QDialogButtonBox", R"(<property name="orientation"><enum>Qt::Horizontal</enum></property>
     <property name="standardButtons"><set>QDialogButtonBox::Cancel|QDialogButtonBox::Ok</set></property>)"},
    // Item views (model-based)
    {"QListView", R"(<property name="viewMode"><enum>QListView::IconMode</enum></property>
     <property name="alternatingRowColors"><bool>true</bool></property>)"},
    {"QTreeView", R"(<property name="rootIsDecorated"><bool>false</bool></property>
     <attribute name="headerVisible"><bool>false</bool></attribute>)"},
    {"QTableView", R"(<property name="showGrid"><bool>false</bool></property>
     <attribute name="horizontalHeaderStretchLastSection"><bool>true</bool></attribute>
     <attribute name="verticalHeaderVisible"><bool>false</bool></attribute>)"},
    {"QColumnView", R"(<property name="resizeGripsVisible"><bool>false</bool></property>)"},
    {"QUndoView", R"(<property name="emptyLabel"><string>Nothing yet</string></property>)"},
    // Item widgets (item-based)
    {"QListWidget", R"(<property name="currentRow"><number>1</number></property>
     <item><property name="text"><string>one</string></property>
      <property name="checkState"><enum>Checked</enum></property></item>
     <item><property name="text"><string>two</string></property>
      <property name="flags"><set>ItemIsSelectable|ItemIsEnabled</set></property></item>)"},
    {"QTreeWidget", R"(<column><property name="text"><string>Name</string></property></column>
     <column><property name="text"><string>Value</string></property></column>
     <item><property name="text"><string>a</string></property>
      <property name="text"><string>1</string></property>
      <item><property name="text"><string>a.1</string></property></item></item>)"},
    {"QTableWidget", R"(<property name="rowCount"><number>2</number></property>
     <property name="columnCount"><number>2</number></property>
     <row><property name="text"><string>r0</string></property></row>
     <row><property name="text"><string>r1</string></property></row>
     <column><property name="text"><string>c0</string></property></column>
     <column><property name="text"><string>c1</string></property></column>
     <item row="1" column="0"><property name="text"><string>x</string></property></item>)"},
    // Containers
    {"QGroupBox", R"(<property name="title"><string>Scan</string></property>
     <property name="checkable"><bool>true</bool></property>
     <layout class="QVBoxLayout" name="groupLayout">
      <item><widget class="QLabel" name="groupLabel"><property name="text"><string>in</string></property></widget></item>
     </layout>)"},
    {"QScrollArea", R"(<property name="widgetResizable"><bool>true</bool></property>
     <widget class="QWidget" name="scrollContents">
      <property name="geometry"><rect><x>0</x><y>0</y><width>98</width><height>28</height></rect></property>
     </widget>)"},
    {"QToolBox", R"(<property name="currentIndex"><number>1</number></property>
     <widget class="QWidget" name="toolPage1"><attribute name="label"><string>First</string></attribute></widget>
     <widget class="QWidget" name="toolPage2"><attribute name="label"><string>Second</string></attribute></widget>)"},
    {"QTabWidget", R"(<property name="currentIndex"><number>1</number></property>
     <widget class="QWidget" name="tab1"><attribute name="title"><string>One</string></attribute></widget>
     <widget class="QWidget" name="tab2"><attribute name="title"><string>Two</string></attribute>
      <attribute name="toolTip"><string>the second</string></attribute></widget>)"},
    {"QStackedWidget", R"(<property name="currentIndex"><number>1</number></property>
     <widget class="QWidget" name="stackPage1"/>
     <widget class="QWidget" name="stackPage2"/>)"},
    {"QFrame", R"(<property name="frameShape"><enum>QFrame::StyledPanel</enum></property>
     <property name="frameShadow"><enum>QFrame::Raised</enum></property>)"},
    {"QWidget",
     R"(<property name="minimumSize"><size><width>40</width><height>20</height></size></property>)"},
    {"QMdiArea", R"(<property name="viewMode"><enum>QMdiArea::TabbedView</enum></property>
     <widget class="QWidget" name="subWindow"><property name="windowTitle"><string>Sub</string></property></widget>)"},
    {"QDockWidget", R"(<property name="windowTitle"><string>Dock</string></property>
     <widget class="QWidget" name="dockContents"/>)"},
    // Inputs
    {"QComboBox", R"(<property name="editable"><bool>true</bool></property>
     <property name="currentIndex"><number>1</number></property>
     <item><property name="text"><string>a</string></property></item>
     <item><property name="text"><string>b</string></property></item>)"},
    {"QFontComboBox",
     R"(<property name="fontFilters"><set>QFontComboBox::ScalableFonts</set></property>)"},
    {"QLineEdit", R"(<property name="text"><string>300.5</string></property>
     <property name="placeholderText"><string>MHz</string></property>
     <property name="maxLength"><number>12</number></property>)"},
    {"QTextEdit", R"(<property name="plainText"><string>notes</string></property>
     <property name="readOnly"><bool>true</bool></property>)"},
    {"QPlainTextEdit", R"(<property name="plainText"><string>log</string></property>)"},
    {"QSpinBox", R"(<property name="suffix"><string> ms</string></property>
     <property name="maximum"><number>5000</number></property>
     <property name="value"><number>250</number></property>)"},
    {"QDoubleSpinBox", R"(<property name="decimals"><number>6</number></property>
     <property name="maximum"><double>6800.000000000000000</double></property>
     <property name="value"><double>300.5</double></property>)"},
    {"QTimeEdit",
     R"(<property name="time"><time><hour>12</hour><minute>30</minute><second>15</second></time></property>)"},
    {"QDateEdit",
     R"(<property name="date"><date><year>2024</year><month>5</month><day>3</day></date></property>
     <property name="calendarPopup"><bool>true</bool></property>)"},
    {"QDateTimeEdit",
     R"(<property name="dateTime"><datetime><hour>14</hour><minute>2</minute><second>7</second><year>2024</year><month>5</month><day>3</day></datetime></property>
     <property name="displayFormat"><string>yyyy-MM-dd HH:mm:ss</string></property>)"},
    {"QDial", R"(<property name="maximum"><number>360</number></property>
     <property name="notchesVisible"><bool>true</bool></property>)"},
    {"QScrollBar", R"(<property name="orientation"><enum>Qt::Horizontal</enum></property>
     <property name="value"><number>30</number></property>)"},
    {"QSlider", R"(<property name="orientation"><enum>Qt::Vertical</enum></property>
     <property name="tickPosition"><enum>QSlider::TicksBothSides</enum></property>)"},
    {"QKeySequenceEdit", R"(<property name="keySequence"><string>Ctrl+S</string></property>)"},
    // Displays
    {"QLabel", R"(<property name="text"><string>&lt;b&gt;Lock&lt;/b&gt;</string></property>
     <property name="textFormat"><enum>Qt::RichText</enum></property>
     <property name="alignment"><set>Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter</set></property>
     <property name="wordWrap"><bool>true</bool></property>)"},
    {"QTextBrowser", R"(<property name="html"><string>&lt;p&gt;help&lt;/p&gt;</string></property>
     <property name="openExternalLinks"><bool>true</bool></property>)"},
    {"QGraphicsView",
     R"(<property name="backgroundBrush"><brush brushstyle="SolidPattern"><color alpha="255"><red>10</red><green>20</green><blue>30</blue></color></brush></property>
     <property name="renderHints"><set>QPainter::Antialiasing|QPainter::TextAntialiasing</set></property>)"},
    {"QCalendarWidget",
     R"(<property name="selectedDate"><date><year>2024</year><month>5</month><day>3</day></date></property>
     <property name="gridVisible"><bool>true</bool></property>)"},
    {"QLCDNumber", R"(<property name="digitCount"><number>8</number></property>
     <property name="intValue"><number>3000</number></property>)"},
    {"QProgressBar", R"(<property name="value"><number>24</number></property>
     <property name="format"><string>%v of %m</string></property>)"},
    {"Line", R"(<property name="orientation"><enum>Qt::Horizontal</enum></property>)"},
    {"Line", R"(<property name="orientation"><enum>Qt::Vertical</enum></property>)"},
    // The layer's own
    {"LampWidget",
     R"(<property name="minimumSize"><size><width>16</width><height>16</height></size></property>)"},
    {"PlanPlot",
     R"(<property name="minimumSize"><size><width>120</width><height>80</height></size></property>)"},
};

// Index 12 gives "w12". The number and not the class makes the name unique, because a class may
// have several rows, as Line does for its two orientations.
QByteArray widgetName(int index) {
    return "w" + QByteArray::number(index);
}

// The index must lie within kWidgets, as there is no bounds check. Row 0 becomes a QPushButton
// widget named w0 with its three properties inside. The leading QByteArray is needed: it turns the
// first plus into a concatenation, where two plain character pointers could not be added.
QByteArray widgetXml(int index) {
    const WidgetCase &c = kWidgets[index];
    return QByteArray("<widget class=\"") + c.className + "\" name=\"" + widgetName(index) + "\">" +
           c.body + "</widget>";
}

// What Designer writes around a form's widgets: the <ui> elements before the
// top-level widget and after it.
QByteArray designerForm(const QByteArray &topLevel, const QByteArray &after = {}) {
    // The XML declaration has to be the very first thing in the document, so the raw string starts
    // right after its opening parenthesis. A line break there would make the form malformed. Both
    // arguments are inserted without escaping and must be complete elements.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
)" + topLevel +
           "\n" + after + R"(
 <resources/>
 <connections/>
</ui>
)";
}

// A QWidget form whose grid holds the items, one a row.
QByteArray gridForm(const QList<QByteArray> &items, const QByteArray &inside = {},
                    const QByteArray &after = {}) {
    // The position in the list is the grid row and the column stays 0, so kEditAndButton puts edit
    // at row 0 and button at row 1. The closing item tag follows the widget directly, and
    // wholeForm relies on that tag to find the end of a widget it cuts out. An empty list leaves
    // an empty layout.
    QByteArray grid;
    for (qsizetype row = 0; row < items.size(); ++row)
        grid += "<item row=\"" + QByteArray::number(row) + "\" column=\"0\">" + items[row] +
                "</item>\n";
    // The text in inside becomes a child of the top-level widget, ahead of its layout, which suits
    // elements such as zorder and action. The text in after is handed on and becomes a child of
    // ui, next to the top-level widget and not within it.
    return designerForm(R"( <widget class="QWidget" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property>
  <property name="windowTitle"><string>Form</string></property>
)" + inside + R"(
  <layout class="QGridLayout" name="gridLayout">
)" + grid + R"(  </layout>
 </widget>)",
                        after);
}

// The two widgets that the kElements fragments refer to by name: tabstops, zorder and connections
// all use edit and button, and the buttongroups row declares the group named choices that the
// button's attribute points to. Renaming one here means renaming it there too. The list is built
// during start-up, so a static initialiser in another source file must not count on it when it
// calls elementForms or wholeForm.
const QList<QByteArray> kEditAndButton = {
    R"(<widget class="QLineEdit" name="edit"/>)",
    R"(<widget class="QPushButton" name="button"><property name="text"><string>Go</string></property>
       <attribute name="buttonGroup"><string notr="true">choices</string></attribute></widget>)"};

// One row of kElements. Each row fills either inside or after and leaves the other empty,
// depending on whether its element belongs to the top-level widget or to ui. wholeForm strings all
// the fragments together, so they have to be able to stand side by side in one document.
struct ElementCase {
    // Serves as the form's name in elementForms, and is also compared there to pick out the
    // customwidgets row, so changing that label changes what the form contains.
    const char *name;
    const char *inside; // in the top-level widget, before its layout
    const char *after;  // in <ui>, after the top-level widget
};

// Designer's elements besides widgets, layouts and properties. The file's
// own custom widget is promoted from a Qt class.
const ElementCase kElements[] = {
    {"author", "", "<author>Lab 3</author>"},
    {"comment", "", "<comment>Edited for the blue laser</comment>"},
    {"exportmacro", "", "<exportmacro>PANEL_EXPORT</exportmacro>"},
    {"layoutdefault", "", R"(<layoutdefault spacing="4" margin="7"/>)"},
    {"layoutfunction", "", R"(<layoutfunction spacing="spacing" margin="margin"/>)"},
    {"pixmapfunction", "", "<pixmapfunction>qPixmapFromMimeSource</pixmapfunction>"},
    {"customwidgets", "",
     R"(<customwidgets><customwidget><class>FieldEdit</class><extends>QLineEdit</extends>
        <header>fieldedit.h</header></customwidget></customwidgets>)"},
    {"tabstops", "", "<tabstops><tabstop>button</tabstop><tabstop>edit</tabstop></tabstops>"},
    {"connections", "",
     R"(<connections><connection><sender>button</sender><signal>clicked()</signal>
        <receiver>edit</receiver><slot>clear()</slot>
        <hints><hint type="sourcelabel"><x>20</x><y>20</y></hint><hint type="destinationlabel"><x>60</x><y>20</y></hint></hints>
        </connection></connections>)"},
    {"designerdata", "",
     R"(<designerdata><property name="gridDeltaX"><number>10</number></property>
        <property name="gridSnapX"><bool>true</bool></property></designerdata>)"},
    {"slots", "", "<slots><signal>picked(int)</signal><slot>pick(int)</slot></slots>"},
    {"buttongroups", "", R"(<buttongroups><buttongroup name="choices">
        <property name="exclusive"><bool>false</bool></property></buttongroup></buttongroups>)"},
    {"includes", "", R"(<includes><include location="local">extra.h</include></includes>)"},
    {"zorder", "<zorder>button</zorder><zorder>edit</zorder>", ""},
    {"action", R"(<action name="clearAction"><property name="text"><string>Clear</string></property>
        <property name="shortcut"><string>Ctrl+L</string></property></action>
        <addaction name="clearAction"/>)",
     ""},
    {"actiongroup",
     R"(<actiongroup name="modes"><action name="fastMode"><property name="checkable"><bool>true</bool></property>
        <property name="text"><string>Fast</string></property></action></actiongroup>)",
     ""},
};

} // namespace

// The form's name joins class and object name, which keeps the two Line rows apart as "Line w43"
// and "Line w44".
std::vector<Form> widgetForms() {
    std::vector<Form> forms;
    // The bound comes from the table itself, so a new row gets its form without a change here.
    for (int i = 0; i < static_cast<int>(std::size(kWidgets)); ++i)
        forms.push_back({std::string(kWidgets[i].className) + " " + widgetName(i).toStdString(),
                         gridForm({widgetXml(i)})});
    return forms;
}

// Each form starts from its own copy of kEditAndButton, so that the names used by the fragments
// resolve to real widgets and an addition for one form does not leak into the next.
std::vector<Form> elementForms() {
    std::vector<Form> forms;
    for (const ElementCase &e : kElements) {
        QList<QByteArray> items = kEditAndButton;
        // FieldEdit is declared only by the customwidgets fragment, so a widget of that class is
        // added only to the form with that declaration. The name is wrapped in std::string because
        // comparing two character pointers would compare addresses and not text.
        if (std::string(e.name) == "customwidgets")
            items << R"(<widget class="FieldEdit" name="promoted"/>)";
        forms.push_back({e.name, gridForm(items, e.inside, e.after)});
    }
    return forms;
}

// Every value element of Designer's format, on standard properties where a
// QLabel has one, and as the dynamic properties a panel carries otherwise.
Form propertyForm() {
    // The integers are chosen beyond the range of the next smaller type: -5000000000 does not fit
    // in 32 bits, 4000000000 fits in 32 bits only when unsigned, and 18000000000000000000 exceeds
    // the signed 64-bit maximum of about 9.2e18 but not the unsigned one of about 18.4e18. A
    // reader that narrows a value would therefore change it. The text must begin with the QLabel
    // tag and contain no item element, because wholeForm cuts it out by those two marks.
    const QByteArray label = R"(<widget class="QLabel" name="valued">
  <property name="text"><string notr="true" comment="a note" extracomment="for translators">Valued</string></property>
  <property name="font"><font><family>Sans Serif</family><pointsize>12</pointsize><weight>75</weight><italic>true</italic><bold>true</bold><underline>true</underline><strikeout>false</strikeout><kerning>true</kerning><antialiasing>false</antialiasing><stylestrategy>PreferAntialias</stylestrategy></font></property>
  <property name="sizePolicy"><sizepolicy hsizetype="Expanding" vsizetype="Preferred"><horstretch>1</horstretch><verstretch>0</verstretch></sizepolicy></property>
  <property name="palette"><palette><active><colorrole role="WindowText"><brush brushstyle="SolidPattern"><color alpha="255"><red>200</red><green>0</green><blue>0</blue></color></brush></colorrole></active>
   <inactive><colorrole role="Window"><brush brushstyle="Dense4Pattern"><color alpha="128"><red>0</red><green>0</green><blue>255</blue></color></brush></colorrole></inactive><disabled/></palette></property>
  <property name="cursor"><cursorShape>PointingHandCursor</cursorShape></property>
  <property name="locale"><locale language="German" country="Germany"/></property>
  <property name="pixmap"><pixmap>no-such-image.png</pixmap></property>
  <property name="windowIcon"><iconset theme="document-open"><normaloff>no-such-icon.png</normaloff><normalon>no-such-icon-on.png</normalon></iconset></property>
  <property name="geometry"><rect><x>10</x><y>10</y><width>200</width><height>40</height></rect></property>
  <property name="maximumSize"><size><width>16777215</width><height>90</height></size></property>
  <property name="toolTip"><string>the lock frequency</string></property>
  <property name="alignment"><set>Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter</set></property>
  <property name="frameShape"><enum>QFrame::Box</enum></property>
  <property name="indent"><number>4</number></property>
  <property name="openExternalLinks"><bool>true</bool></property>
  <property name="styleSheet"><string notr="true">color: rgb(10, 20, 30);</string></property>
  <property name="link" stdset="0"><url><string>https://lab.example/orvendel</string></url></property>
  <property name="corner" stdset="0"><point><x>3</x><y>4</y></point></property>
  <property name="cornerF" stdset="0"><pointf><x>3.5</x><y>4.25</y></pointf></property>
  <property name="extent" stdset="0"><size><width>5</width><height>6</height></size></property>
  <property name="extentF" stdset="0"><sizef><width>5.5</width><height>6.5</height></sizef></property>
  <property name="area" stdset="0"><rect><x>1</x><y>2</y><width>3</width><height>4</height></rect></property>
  <property name="areaF" stdset="0"><rectf><x>1.5</x><y>2.5</y><width>3.5</width><height>4.5</height></rectf></property>
  <property name="day" stdset="0"><date><year>2024</year><month>5</month><day>3</day></date></property>
  <property name="hour" stdset="0"><time><hour>14</hour><minute>2</minute><second>7</second></time></property>
  <property name="moment" stdset="0"><datetime><hour>14</hour><minute>2</minute><second>7</second><year>2024</year><month>5</month><day>3</day></datetime></property>
  <property name="names" stdset="0"><stringlist><string>Laser 0</string><string>Laser 1</string></stringlist></property>
  <property name="mark" stdset="0"><char><unicode>181</unicode></char></property>
  <property name="tint" stdset="0"><color alpha="200"><red>1</red><green>2</green><blue>3</blue></color></property>
  <property name="fill" stdset="0"><brush brushstyle="CrossPattern"><color alpha="255"><red>9</red><green>8</green><blue>7</blue></color></brush></property>
  <property name="bytes" stdset="0"><cstring>raw</cstring></property>
  <property name="wide" stdset="0"><longlong>-5000000000</longlong></property>
  <property name="count" stdset="0"><uint>4000000000</uint></property>
  <property name="huge" stdset="0"><ulonglong>18000000000000000000</ulonglong></property>
  <property name="ratio" stdset="0"><float>0.5</float></property>
  <property name="scale" stdset="0"><double>2.25</double></property>
  <property name="shown" stdset="0"><bool>true</bool></property>
  <property name="level" stdset="0"><number>-3</number></property>
  <property name="shortcut" stdset="0"><string>Ctrl+R</string></property>
 </widget>)";
    return {"property types", gridForm({label})};
}

Form mainWindowForm() {
    // Goes straight to designerForm, since a main window has no layout of its own: its layout sits
    // in centralwidget, beside the menu bar, tool bar, dock and status bar. The addaction entries
    // refer by name to actions declared further down, so a reader can't resolve them in one pass
    // from top to bottom. Two of the names are not actions: separator has no declaration in the
    // form, and menuRecent is a menu. The stretch "2,1" has one number for each item of
    // centralLayout, the splitter and the spacer.
    return {"main window", designerForm(R"( <widget class="QMainWindow" name="MainWindow">
  <property name="geometry"><rect><x>0</x><y>0</y><width>500</width><height>400</height></rect></property>
  <property name="dockNestingEnabled"><bool>true</bool></property>
  <widget class="QWidget" name="centralwidget">
   <layout class="QHBoxLayout" name="centralLayout" stretch="2,1">
    <property name="spacing"><number>3</number></property>
    <property name="leftMargin"><number>2</number></property>
    <item><widget class="QSplitter" name="splitter"><property name="orientation"><enum>Qt::Horizontal</enum></property>
     <widget class="QLabel" name="left"><property name="text"><string>L</string></property></widget>
     <widget class="QLabel" name="right"><property name="text"><string>R</string></property></widget></widget></item>
    <item><spacer name="gap"><property name="orientation"><enum>Qt::Horizontal</enum></property>
     <property name="sizeType"><enum>QSizePolicy::MinimumExpanding</enum></property>
     <property name="sizeHint" stdset="0"><size><width>40</width><height>20</height></size></property></spacer></item>
   </layout>
  </widget>
  <widget class="QMenuBar" name="menubar">
   <property name="geometry"><rect><x>0</x><y>0</y><width>500</width><height>22</height></rect></property>
   <widget class="QMenu" name="menuFile"><property name="title"><string>&amp;File</string></property>
    <widget class="QMenu" name="menuRecent"><property name="title"><string>Recent</string></property><addaction name="actionOpen"/></widget>
    <addaction name="actionOpen"/><addaction name="separator"/><addaction name="menuRecent"/><addaction name="actionQuit"/></widget>
   <addaction name="menuFile"/>
  </widget>
  <widget class="QToolBar" name="toolBar">
   <property name="windowTitle"><string>toolBar</string></property>
   <attribute name="toolBarArea"><enum>TopToolBarArea</enum></attribute>
   <attribute name="toolBarBreak"><bool>false</bool></attribute>
   <addaction name="actionOpen"/>
  </widget>
  <widget class="QDockWidget" name="dock">
   <property name="windowTitle"><string>Log</string></property>
   <attribute name="dockWidgetArea"><number>2</number></attribute>
   <widget class="QWidget" name="dockContents"><layout class="QVBoxLayout" name="dockLayout">
    <item><widget class="QPlainTextEdit" name="log"/></item></layout></widget>
  </widget>
  <widget class="QStatusBar" name="statusbar"/>
  <action name="actionOpen"><property name="text"><string>Open...</string></property>
   <property name="shortcut"><string>Ctrl+O</string></property></action>
  <action name="actionQuit"><property name="text"><string>Quit</string></property>
   <property name="menuRole"><enum>QAction::QuitRole</enum></property></action>
 </widget>)")};
}

Form wholeForm() {
    // The table's widgets go in first, so row and object name agree: w12 sits in row 12. The edit,
    // the button, the promoted widget and the property label take the rows after them.
    QList<QByteArray> items;
    for (int i = 0; i < static_cast<int>(std::size(kWidgets)); ++i)
        items << widgetXml(i);
    // Streaming a list into a list appends its elements one by one, so edit and button each get a
    // row. They have to be present because the fragments joined below name them.
    items << kEditAndButton;
    // Gives the class declared by the customwidgets fragment a widget that uses it, as
    // elementForms does for that row alone.
    items << R"(<widget class="FieldEdit" name="promoted"/>)";
    QByteArray inside, after;
    // The fragments are joined in table order, which is not the order Designer saves in. For
    // example, includes comes last here, while kUiOrder places it ahead of designerdata, slots and
    // buttongroups.
    for (const ElementCase &e : kElements) {
        inside += e.inside;
        after += e.after;
    }
    // The property widget's own form, its label taken into the whole.
    QByteArray valued = propertyForm().xml;
    // The enclosing form is a plain QWidget, so the first QLabel tag is the start of the property
    // widget and everything before it is the wrapping that gridForm and designerForm added.
    valued = valued.mid(valued.indexOf("<widget class=\"QLabel\""));
    // gridForm writes the closing item tag right behind the widget, so cutting at the first one
    // leaves exactly the label element. An item inside the label would end the cut too early and
    // unbalance the tags.
    valued = valued.left(valued.indexOf("</item>"));
    items << valued;
    return {"whole form", gridForm(items, inside, after)};
}

namespace {

// A form as a tree, as Designer holds it between opening and saving.
struct Node {
    // The local name of the element. It selects the attribute order in kAttributeOrder and, for
    // the children of ui, the place in kUiOrder.
    QString name;
    QXmlStreamAttributes attributes;
    // All character data directly inside the element, joined together. For an element with
    // children this is normally just the line breaks and indentation between them, which is why
    // writeNode drops it in that case.
    QString text;
    // Held by value in document order, so a node owns its whole subtree and moving the node moves
    // everything below it.
    std::vector<Node> children;
};

// Expects the reader to stand on a start tag and returns once the matching end tag has been
// consumed. That contract makes the recursion work: after a child returns, the parent's next token
// is whatever follows the child. Depth of nesting in the form is depth of recursion here.
Node readNode(QXmlStreamReader &xml) {
    // Name and attributes are copied before the loop, because the first readNext moves the reader
    // on and its current token is then a different one.
    Node node{xml.name().toString(), xml.attributes(), {}, {}};
    // The reader also counts as at its end after a parse error, so malformed or truncated input
    // stops the loop at every level and yields the part of the tree read so far. No error is
    // reported from here.
    while (!xml.atEnd()) {
        // Comments and processing instructions match none of the branches below and so do not
        // reach the tree.
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            node.children.push_back(readNode(xml));
        else if (token == QXmlStreamReader::Characters)
            node.text += xml.text(); // written only where no element stands beside it
        else if (token == QXmlStreamReader::EndElement)
            break;
    }
    return node;
}

// The order in which Designer writes the attributes of an element.
const std::map<QString, QStringList> kAttributeOrder = {
    {"ui", {"version", "language", "displayname", "idbasedtr", "connectslotsbyname", "stdsetdef"}},
    {"widget", {"class", "name", "native"}},
    {"layout",
     {"class", "name", "stretch", "rowstretch", "columnstretch", "rowminimumheight",
      "columnminimumwidth"}},
    {"item", {"row", "column", "rowspan", "colspan", "alignment"}},
    {"property", {"name", "stdset"}},
    {"attribute", {"name"}},
    {"string", {"notr", "comment", "extracomment", "id"}},
    {"color", {"alpha"}},
    {"brush", {"brushstyle"}},
};

// Sorts without losing or inventing attributes. An item with column, then row, comes out as row,
// then column, and an element that kAttributeOrder does not list keeps the order it was read in.
QXmlStreamAttributes inDesignerOrder(const Node &node) {
    const auto order = kAttributeOrder.find(node.name);
    if (order == kAttributeOrder.end())
        return node.attributes;
    QXmlStreamAttributes sorted;
    // The first pass walks the listed names and not the node's attributes, which is what imposes
    // the order. A listed name the node does not carry is skipped, so no empty attribute appears.
    for (const QString &name : order->second)
        if (node.attributes.hasAttribute(name))
            sorted.append(name, node.attributes.value(name).toString());
    // The second pass appends what the table does not know, in the order read, so an unlisted
    // attribute still survives the rewrite behind the listed ones.
    for (const QXmlStreamAttribute &a : node.attributes)
        if (!order->second.contains(a.name().toString()))
            sorted.append(a);
    return sorted;
}

void writeNode(QXmlStreamWriter &out, const Node &node) {
    // An element with neither children nor text is written in the short form, as stackPage1 is.
    // The text is not trimmed for this test, so a string made only of spaces counts as content and
    // is kept.
    if (node.children.empty() && node.text.isEmpty()) {
        out.writeEmptyElement(node.name);
        // The writer leaves an empty element's tag open until the next thing is written, so its
        // attributes may follow it and must come before any other output.
        out.writeAttributes(inDesignerOrder(node));
        return;
    }
    out.writeStartElement(node.name);
    out.writeAttributes(inDesignerOrder(node));
    // Text is written for leaf elements only. Beside children it would repeat the old indentation
    // and disturb the writer's own formatting. Leaf text goes out as it was read, so the suffix "
    // ms" keeps its leading space, and the writer escapes again what the reader had unescaped,
    // such as the tags in the QLabel's rich text.
    if (node.children.empty())
        out.writeCharacters(node.text);
    for (const Node &child : node.children)
        writeNode(out, child);
    out.writeEndElement();
}

// The classes that take the keyboard focus, which Designer lists in the tab order.
bool takesFocus(const QString &className) {
    // Matching is by exact class name, so a promoted class such as FieldEdit does not count even
    // though it extends QLineEdit. The list is built on the first call and shared by later ones.
    static const QStringList kClasses = {
        "QComboBox", "QSpinBox",     "QDoubleSpinBox", "QPushButton",    "QLineEdit",
        "QCheckBox", "QRadioButton", "QTextEdit",      "QPlainTextEdit", "QToolButton"};
    return kClasses.contains(className);
}

// Walks the tree depth first and appends to the caller's list, so the stops come out in document
// order, a widget ahead of those nested in it. For the form around kEditAndButton the result is
// edit, then button. Grid rows and columns play no part.
void collectTabStops(const Node &node, std::vector<Node> &stops) {
    // The element name is tested as well as the class, because layouts carry a class attribute
    // too. The third field of the new node is its text, which here holds the widget's object name.
    if (node.name == QLatin1String("widget") &&
        takesFocus(node.attributes.value(QLatin1String("class")).toString()))
        stops.push_back(
            {"tabstop", {}, node.attributes.value(QLatin1String("name")).toString(), {}});
    // Goes on below every node, whether or not it matched, since a container such as QGroupBox is
    // not a stop itself but may hold widgets that are.
    for (const Node &child : node.children)
        collectTabStops(child, stops);
}

// The order of <ui>'s elements as Designer writes them.
const QStringList kUiOrder = {
    "author",         "comment",        "exportmacro",   "class",    "widget",      "layoutdefault",
    "layoutfunction", "pixmapfunction", "customwidgets", "tabstops", "images",      "includes",
    "resources",      "connections",    "designerdata",  "slots",    "buttongroups"};

} // namespace

// Only the direct children of ui are completed and reordered. Deeper elements keep their order and
// change only in attribute order and formatting.
QByteArray savedByDesignerRules(const QByteArray &form) {
    QXmlStreamReader xml(form);
    // Moves the reader onto the root element, which readNode needs as its starting point. Input
    // without any element, an empty one included, gives an empty result.
    if (!xml.readNextStartElement())
        return {};
    Node ui = readNode(xml);
    // Keyed by element name, so that parts can be looked up, filled in and then taken out in an
    // order other than the one they were read in.
    std::map<QString, Node> parts;
    for (Node &child : ui.children)
        parts[child.name] = std::move(child);
    // A tab order given in the form is left alone, and one is derived only when it is missing. The
    // test for widget comes first because indexing the map below would otherwise insert an empty
    // node under that name.
    if (parts.count("tabstops") == 0 && parts.count("widget") == 1) {
        Node tabstops{"tabstops", {}, {}, {}};
        collectTabStops(parts["widget"], tabstops.children);
        // A form without any focus widget, such as one that holds just a QLabel, gets no tabstops
        // element instead of an empty one.
        if (!tabstops.children.empty())
            parts["tabstops"] = std::move(tabstops);
    }
    // try_emplace leaves an entry that is already there untouched, so this only supplies the
    // elements the form lacks.
    for (const char *alwaysWritten : {"resources", "connections"})
        parts.try_emplace(alwaysWritten, Node{alwaysWritten, {}, {}, {}});
    // These children were moved into the map and are empty shells by now. The root node itself
    // stays, which preserves its name and its attributes, such as the version.
    ui.children.clear();
    // The fixed list drives the order, so a kind of element has to be named in kUiOrder to reach
    // the output. Each name occurs there once, so moving the node out of the map is fine.
    for (const QString &name : kUiOrder)
        if (parts.count(name) != 0)
            ui.children.push_back(std::move(parts[name]));

    QByteArray saved;
    QXmlStreamWriter out(&saved);
    // Both settings must be made before the first write to apply to the whole document. The
    // writer's default indent is wider than the single space wanted here.
    out.setAutoFormatting(true);
    out.setAutoFormattingIndent(1);
    out.writeStartDocument();
    writeNode(out, ui);
    // Ends the document before the buffer is returned. The writer puts its output straight into
    // saved, which therefore has to outlive it.
    out.writeEndDocument();
    return saved;
}

} // namespace corpus
