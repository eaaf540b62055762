/*
 * Builds a tree of Qt widgets from a Designer form in one forward pass over the XML, then ties up
 * the names that could not be resolved on the way. Each element is handled by a method that makes
 * the object, hands it to an owner and goes down into the children, so a refusal at any depth
 * leaves nothing that the root does not own or a unique_ptr does not release. The first error
 * sticks in the XML stream and stops the loops above it. The caller gets the finished root widget,
 * or null and a message with the line.
 */
#include "platform/panel_file_reader.h"

#include "platform/exact_spinbox.h"
#include "platform/lamp_widget.h"
#include "platform/panel_file_values.h"
#include "platform/plan_plot.h"
#include "platform/ui_messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QXmlStreamReader>
#include <vector>

namespace {

// Far deeper than any panel; bounds the reader's recursion on a hostile file.
constexpr int kMaxNesting = 64;
// Rows and columns of a layout, and spans, are below this: far more than a
// panel has, and few enough that a layout's room for them stays small.
constexpr int kMaxLayoutCells = 1000;

QString text(const char *s) {
    return QString::fromUtf8(s);
}

// Every instantiation has the same signature, which is what lets constructors of different classes
// stand in one table of function pointers.
template <typename W> QWidget *make(QWidget *parent) {
    return new W(parent);
}

// A row of the table below: the class name as the file spells it, and the function that makes the
// widget. The two need not name the same class.
struct WidgetClass {
    const char *name;
    QWidget *(*make)(QWidget *parent);
};

// The classes a panel is built from. Double fields hold the program's values
// exactly, so QDoubleSpinBox is made as the layer's own field.
constexpr WidgetClass kWidgetClasses[] = {
    {"QWidget", make<QWidget>},
    {"QMainWindow", make<QMainWindow>},
    {"QGroupBox", make<QGroupBox>},
    {"QFrame", make<QFrame>},
    {"QLabel", make<QLabel>},
    {"QPushButton", make<QPushButton>},
    {"QCheckBox", make<QCheckBox>},
    {"QRadioButton", make<QRadioButton>},
    {"QComboBox", make<QComboBox>},
    {"QSpinBox", make<QSpinBox>},
    {"QDoubleSpinBox", make<ExactDoubleSpinBox>},
    {"QLineEdit", make<QLineEdit>},
    {"QTextEdit", make<QTextEdit>},
    {"QPlainTextEdit", make<QPlainTextEdit>},
    {"QProgressBar", make<QProgressBar>},
    {"QMenuBar", make<QMenuBar>},
    {"QMenu", make<QMenu>},
    {"QStatusBar", make<QStatusBar>},
    {"LampWidget", make<LampWidget>},
    {"PlanPlot", make<PlanPlot>},
};

// Null means that the name is not in the table. The new widget belongs to `parent`; with a null
// parent the caller must take ownership.
QWidget *makeWidget(const QString &className, QWidget *parent) {
    for (const WidgetClass &c : kWidgetClasses)
        if (className == QLatin1String(c.name))
            return c.make(parent);
    return nullptr;
}

// The layout comes back without a parent, so the caller's unique_ptr owns it until it is set on a
// widget or placed in another layout.
std::unique_ptr<QLayout> makeLayout(const QString &className) {
    if (className == QLatin1String("QGridLayout"))
        return std::make_unique<QGridLayout>();
    if (className == QLatin1String("QFormLayout"))
        return std::make_unique<QFormLayout>();
    if (className == QLatin1String("QHBoxLayout"))
        return std::make_unique<QHBoxLayout>();
    if (className == QLatin1String("QVBoxLayout"))
        return std::make_unique<QVBoxLayout>();
    return nullptr;
}

// Where an item stands in its layout: the <item> element's attributes.
struct ItemPlace {
    // The defaults serve items that carry no attributes, as in a box layout, where order alone
    // gives the place: cell 0,0, spanning one by one.
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    Qt::Alignment alignment;
};

// The span is looked at first: colspan 2 gives the spanning role even in column 0. Otherwise
// column 0 is the label and any higher column the field.
QFormLayout::ItemRole formRole(const ItemPlace &at) {
    if (at.columnSpan > 1)
        return QFormLayout::SpanningRole;
    return at.column == 0 ? QFormLayout::LabelRole : QFormLayout::FieldRole;
}

// A spacer in its layout, which owns it from then on, unless the cell was
// taken: readLayoutItem looks.
void placeSpacer(QLayout *layout, const ItemPlace &at, QSpacerItem *spacer) {
    // Set on the spacer itself because the box layout's addItem below takes no alignment.
    spacer->setAlignment(at.alignment);
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addItem(spacer, at.row, at.column, at.rowSpan, at.columnSpan, at.alignment);
    else if (auto *form = qobject_cast<QFormLayout *>(layout))
        form->setItem(at.row, formRole(at), spacer);
    else
        layout->addItem(spacer);
}

// A layout in its layout, which becomes its parent and owner, unless the
// cell was taken: readLayoutItem looks.
void placeLayout(QLayout *layout, const ItemPlace &at, QLayout *sub) {
    // As with spacers, QBoxLayout::addLayout has no alignment argument, so the layout has to carry
    // its own.
    sub->setAlignment(at.alignment);
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addLayout(sub, at.row, at.column, at.rowSpan, at.columnSpan, at.alignment);
    else if (auto *form = qobject_cast<QFormLayout *>(layout))
        form->setLayout(at.row, formRole(at), sub);
    else if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addLayout(sub);
}

// The widget already has its parent from makeWidget; this only gives it a place. In a box it goes
// in with stretch 0, and setStretches puts in the file's factors afterwards.
void placeWidget(QLayout *layout, const ItemPlace &at, QWidget *w) {
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addWidget(w, at.row, at.column, at.rowSpan, at.columnSpan, at.alignment);
    else if (auto *form = qobject_cast<QFormLayout *>(layout))
        form->setWidget(at.row, formRole(at), w);
    else if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addWidget(w, 0, at.alignment);
}

// A child widget in the widget it was made in. A main window takes its menu
// bar and status bar, and its first other child as its central widget.
void placeChild(QWidget *parent, QWidget *child) {
    auto *window = qobject_cast<QMainWindow *>(parent);
    // For other parents the constructor has already made the child theirs, and there is nothing
    // more to place.
    if (window == nullptr)
        return;
    if (auto *bar = qobject_cast<QMenuBar *>(child))
        window->setMenuBar(bar);
    else if (auto *bar = qobject_cast<QStatusBar *>(child))
        window->setStatusBar(bar);
    else if (window->centralWidget() == nullptr)
        window->setCentralWidget(child);
}

// "3,2": one stretch factor per box item or grid row or column.
std::optional<std::vector<int>> stretches(QStringView list) {
    // An empty list means that no factors were given and succeeds with none; nullopt is kept for a
    // part that is no integer. "3,2" gives {3, 2}, while "3,,2" fails on its empty middle part.
    std::vector<int> factors;
    if (list.isEmpty())
        return factors;
    for (QStringView part : list.split(u',')) {
        bool ok = false;
        factors.push_back(part.trimmed().toInt(&ok));
        if (!ok)
            return std::nullopt;
    }
    return factors;
}

// Holds the state of one read: the XML position, the tree so far, the names seen and the error. It
// serves for a single call of read(), which moves the root out.
class Reader {
  public:
    explicit Reader(const QByteArray &bytes) : xml_(bytes) {}

    // References are resolved only after the whole file has been read without error. On failure
    // the partly built tree stays in root_ and is deleted with the Reader.
    std::unique_ptr<QWidget> read(QString *error) {
        if (!readUi() || !resolveReferences()) {
            // The line is put in before the text, so a percent mark in a name quoted from the file
            // is not taken for a placeholder.
            if (error != nullptr)
                *error = text(msg::ui::kPanelFileLine).arg(errorLine_).arg(errorText_);
            return nullptr;
        }
        return std::move(root_);
    }

  private:
    // A name in the file that is looked up once everything is read.
    struct Reference {
        // `from` is the label or widget that holds the reference. `line` is kept because the
        // stream stands at the end of the file by the time a missing name is found.
        QObject *from;
        QString name;
        qint64 line;
    };

    // Raising the error in the stream makes readNextStartElement return false from then on, so the
    // enclosing loops end by themselves. An error already there is kept, since the first one is
    // the cause. Returning false lets callers write `return fail(...)`.
    bool fail(const QString &why) {
        if (!xml_.hasError())
            xml_.raiseError(why);
        return false;
    }

    // Reads from the start tag the stream stands on, so it must be called before the stream moves
    // on to a child.
    QString attribute(const char *name) const {
        return xml_.attributes().value(QLatin1String(name)).toString();
    }

    // A method that reads an element is entered on its start tag and, on success, leaves the
    // stream on its end tag, so the caller's loop goes on with the next sibling. readNothingMore
    // is entered further inside and does the closing step.
    bool readUi();
    bool readTopLevelChild();
    bool readNothingMore();
    QWidget *readWidget(QWidget *parent);
    bool readWidgetChild(QWidget *w, std::optional<PanelValue> *comboIndex);
    bool readLayout(QLayout *layout, QWidget *owner);
    bool setStretches(QLayout *layout, const QXmlStreamAttributes &attributes);
    std::unique_ptr<QLayout> readSubLayout(QWidget *owner);
    bool readItemPlace(ItemPlace *at);
    bool readLayoutItem(QLayout *layout, QWidget *owner);
    std::unique_ptr<QSpacerItem> readSpacer();
    bool readComboItem(QComboBox *box);
    bool readAction(QWidget *parent);
    std::optional<std::pair<QString, PanelValue>> readProperty();
    bool applyProperty(QObject *o);
    bool setProperty(QObject *o, const QString &name, const PanelValue &v, bool mayAdd);
    bool setLayoutProperty(QLayout *layout, const QString &name, const PanelValue &v);
    bool resolveReferences();
    bool failAt(const Reference &r);

    QXmlStreamReader xml_;
    // Owns the top-level widget from the moment it is made, and through Qt's parent links what is
    // built under it.
    std::unique_ptr<QWidget> root_;
    // Widgets and layouts share this count: a widget in a layout in a widget is three levels.
    // <item> elements do not count.
    int depth_ = 0;
    // Objects by name, not owned. Where a name occurs twice, the later object replaces the earlier
    // one.
    QHash<QString, QObject *> named_;
    // buddies_ takes only QLabels as `from`, and addedActions_ only widgets; the static_casts in
    // resolveReferences rest on this.
    std::vector<Reference> buddies_, addedActions_;
    std::optional<qint64> failLine_; // where a refusal found after the fact stands
    qint64 errorLine_ = 0;
    QString errorText_;
};

bool Reader::readUi() {
    if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("ui")) {
        fail(text(msg::ui::kPanelFileNoUi));
    } else {
        while (xml_.readNextStartElement())
            if (!readTopLevelChild())
                break;
        // An error already raised goes first: a file that broke off before its widget is reported
        // for the break, not for the lack of a widget.
        if (!xml_.hasError() && root_ == nullptr)
            fail(text(msg::ui::kPanelFileNoWidget));
        // Nothing may follow the <ui> element but comments.
        while (!xml_.hasError() && !xml_.atEnd())
            xml_.readNext();
    }
    // The stream's line is where reading stopped. failLine_ replaces it when the fault lies
    // further up, as with a cell found taken after its content was read.
    errorLine_ = failLine_.value_or(xml_.lineNumber());
    errorText_ = xml_.errorString();
    return !xml_.hasError();
}

bool Reader::readTopLevelChild() {
    // The name is a view into the stream's own data and holds only until the next read, so the
    // branches below compare it before they read on.
    const QStringView name = xml_.name();
    // A second top-level <widget> does not match here and falls through to the refusal at the end.
    if (name == QLatin1String("widget") && root_ == nullptr)
        return readWidget(nullptr) != nullptr;
    if (name == QLatin1String("connections")) {
        // An empty <connections/> passes; the first child in it is refused, as no connections are
        // made from the file.
        if (xml_.readNextStartElement())
            return fail(text(msg::ui::kPanelFileConnections));
        return !xml_.hasError();
    }
    // What names the form for Designer and code generators; the custom
    // widgets are the reader's own classes.
    if (name == QLatin1String("class") || name == QLatin1String("customwidgets") ||
        name == QLatin1String("resources") || name == QLatin1String("author") ||
        name == QLatin1String("comment") || name == QLatin1String("exportmacro")) {
        xml_.skipCurrentElement();
        return !xml_.hasError();
    }
    return fail(text(msg::ui::kPanelFileElement).arg(name));
}

// The end of the element the reader is in, with nothing before it.
bool Reader::readNothingMore() {
    // readNextStartElement returns false both at the end tag and on broken XML, so hasError has to
    // tell the two apart.
    if (xml_.readNextStartElement())
        return fail(text(msg::ui::kPanelFileElement).arg(xml_.name()));
    return !xml_.hasError();
}

QWidget *Reader::readWidget(QWidget *parent) {
    // Checked before anything is made. With the limit of 64, depths 0 to 63 are accepted and the
    // 65th nested level is refused.
    if (depth_ >= kMaxNesting) {
        fail(text(msg::ui::kPanelFileTooDeep).arg(kMaxNesting));
        return nullptr;
    }
    const QString className = attribute("class");
    QWidget *w = makeWidget(className, parent);
    if (w == nullptr) {
        fail(text(msg::ui::kPanelFileWidgetClass).arg(className));
        return nullptr;
    }
    // root_ must own the widget before its children are read, or a failure among them would leave
    // the tree without an owner.
    if (parent == nullptr)
        root_.reset(w);
    w->setObjectName(attribute("name"));
    named_.insert(w->objectName(), w);
    ++depth_;
    // A combo box's current index is set once its items are in.
    std::optional<PanelValue> comboIndex;
    bool ok = true;
    // The loop does not return from inside, so depth_ is lowered again on failure too.
    while (ok && xml_.readNextStartElement())
        ok = readWidgetChild(w, &comboIndex);
    --depth_;
    // Set on a still empty box, an index of 2 would be lost, and the first item added would become
    // the current one.
    if (ok && comboIndex)
        ok = setProperty(w, QStringLiteral("currentIndex"), *comboIndex, false);
    // The loop also ends when the XML breaks off, with `ok` still true; without the hasError test
    // a half-read widget would count as complete.
    return ok && !xml_.hasError() ? w : nullptr;
}

bool Reader::readWidgetChild(QWidget *w, std::optional<PanelValue> *comboIndex) {
    const QStringView name = xml_.name();
    if (name == QLatin1String("property")) {
        // Only a combo box's currentIndex is held back; readWidget applies it after the last
        // child. Other properties take effect in file order.
        if (qobject_cast<QComboBox *>(w) == nullptr ||
            attribute("name") != QLatin1String("currentIndex"))
            return applyProperty(w);
        std::optional<std::pair<QString, PanelValue>> p = readProperty();
        if (p)
            *comboIndex = std::move(p->second);
        return p.has_value();
    }
    if (name == QLatin1String("widget")) {
        // A QMenu made here becomes an entry of its bar or parent menu only through an <addaction>
        // that names it.
        QWidget *child = readWidget(w);
        if (child != nullptr)
            placeChild(w, child);
        return child != nullptr;
    }
    if (name == QLatin1String("layout")) {
        std::unique_ptr<QLayout> layout = makeLayout(attribute("class"));
        if (!layout)
            return fail(text(msg::ui::kPanelFileLayoutClass).arg(attribute("class")));
        // A widget has one layout, and Qt would not take a second. A QMainWindow comes with a
        // layout of its own, so in the file its layout must sit inside the central widget.
        if (w->layout() != nullptr)
            return fail(text(msg::ui::kPanelFileElement).arg(name));
        QLayout *l = layout.release();
        // Set before its items are read, so that a failure among them leaves the layout to be
        // deleted with the widget.
        w->setLayout(l); // the widget owns it from here
        return readLayout(l, w);
    }
    if (name == QLatin1String("action"))
        return readAction(w);
    if (name == QLatin1String("addaction")) {
        // Only noted here, since the action or menu may come later in the file. The list keeps
        // file order, and with it the order of the menu entries.
        addedActions_.push_back({w, attribute("name"), xml_.lineNumber()});
        return readNothingMore();
    }
    if (name == QLatin1String("item")) {
        if (auto *box = qobject_cast<QComboBox *>(w))
            return readComboItem(box);
        return fail(text(msg::ui::kPanelFileItemOutside).arg(w->metaObject()->className()));
    }
    return fail(text(msg::ui::kPanelFileElement).arg(name));
}

bool Reader::readLayout(QLayout *layout, QWidget *owner) {
    if (depth_ >= kMaxNesting)
        return fail(text(msg::ui::kPanelFileTooDeep).arg(kMaxNesting));
    layout->setObjectName(attribute("name"));
    // A copy, because the stream's attributes change as soon as the first child is read and the
    // stretch lists are needed after the last.
    const QXmlStreamAttributes attributes = xml_.attributes();
    ++depth_;
    bool ok = true;
    while (ok && xml_.readNextStartElement()) {
        if (xml_.name() == QLatin1String("property")) {
            const std::optional<std::pair<QString, PanelValue>> p = readProperty();
            ok = p && setLayoutProperty(layout, p->first, p->second);
        } else if (xml_.name() == QLatin1String("item")) {
            ok = readLayoutItem(layout, owner);
        } else {
            ok = fail(text(msg::ui::kPanelFileElement).arg(xml_.name()));
        }
    }
    --depth_;
    return ok && !xml_.hasError() && setStretches(layout, attributes);
}

// The stretch factors that Designer keeps as attributes of the layout, set
// once its items are in.
bool Reader::setStretches(QLayout *layout, const QXmlStreamAttributes &attributes) {
    // Reads one attribute and passes each factor to `set` with its index: "3,2" calls set(0, 3)
    // and set(1, 2). An absent attribute sets nothing and succeeds.
    const auto read = [&](const char *name, auto set) {
        const QStringView list = attributes.value(QLatin1String(name));
        const std::optional<std::vector<int>> factors = stretches(list);
        if (!factors)
            return fail(text(msg::ui::kPanelFileBadValue).arg(list, "stretch list"));
        for (std::size_t i = 0; i < factors->size(); ++i)
            set(static_cast<int>(i), (*factors)[i]);
        return true;
    };
    // QBoxLayout::setStretch speaks of an item by index and has no effect on one that is not there
    // yet, hence the call after the items.
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        return read("stretch", [box](int i, int f) { box->setStretch(i, f); });
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        return read("rowstretch", [grid](int i, int f) { grid->setRowStretch(i, f); }) &&
               read("columnstretch", [grid](int i, int f) { grid->setColumnStretch(i, f); });
    // A form layout has no stretch lists, so such attributes on it are passed over.
    return true;
}

std::unique_ptr<QLayout> Reader::readSubLayout(QWidget *owner) {
    std::unique_ptr<QLayout> layout = makeLayout(attribute("class"));
    if (!layout) {
        fail(text(msg::ui::kPanelFileLayoutClass).arg(attribute("class")));
        return nullptr;
    }
    // On failure the layout is deleted, but not the widgets read into it: those are children of
    // `owner` and go with it.
    if (!readLayout(layout.get(), owner))
        return nullptr;
    return layout;
}

bool Reader::readItemPlace(ItemPlace *at) {
    // Each attribute is paired with the field it fills. One that is absent leaves the default; one
    // that is no integer is refused.
    for (const auto &[name, field] :
         {std::pair{"row", &at->row}, std::pair{"column", &at->column},
          std::pair{"rowspan", &at->rowSpan}, std::pair{"colspan", &at->columnSpan}}) {
        const QString value = attribute(name);
        bool ok = true;
        if (!value.isEmpty())
            *field = value.toInt(&ok);
        if (!ok)
            return fail(text(msg::ui::kPanelFileBadValue).arg(value, "number"));
    }
    // A layout makes room for every row and column up to the one named.
    const auto within = [](int n, int least) { return n >= least && n < kMaxLayoutCells; };
    // Row and column run from 0 to 999 and spans from 1 to 999, so row="1000" and colspan="0" are
    // both refused.
    if (!within(at->row, 0) || !within(at->column, 0) || !within(at->rowSpan, 1) ||
        !within(at->columnSpan, 1))
        return fail(text(msg::ui::kPanelFileBadPlace)
                        .arg(at->row)
                        .arg(at->column)
                        .arg(at->rowSpan)
                        .arg(at->columnSpan));
    // The attribute holds flag names, so it is looked up as a set-valued property would be.
    // Without it the alignment stays empty.
    if (const QString align = attribute("alignment"); !align.isEmpty()) {
        const std::optional<int> n =
            enumValue(QMetaEnum::fromType<Qt::Alignment>(), {align, PanelValue::Set});
        if (!n)
            return fail(text(msg::ui::kPanelFileBadKeys).arg(align, "Qt::Alignment"));
        at->alignment = Qt::Alignment(*n);
    }
    return true;
}

// A layout does not take what it is given for a cell already taken; what it
// did not take is refused (and, but for a widget, deleted with the refusal).
bool Reader::readLayoutItem(QLayout *layout, QWidget *owner) {
    // The place is read first because it comes from the <item> tag, whose attributes are gone once
    // the stream enters the child.
    ItemPlace at;
    if (!readItemPlace(&at))
        return false;
    // Kept for the cell-taken refusal, which is found only after the whole child has been read and
    // the stream stands further down.
    const qint64 line = xml_.lineNumber();
    if (!xml_.readNextStartElement())
        return fail(text(msg::ui::kPanelFileEmptyItem));
    const QStringView kind = xml_.name();
    bool taken = false;
    if (kind == QLatin1String("widget")) {
        QWidget *w = readWidget(owner);
        if (w == nullptr)
            return false;
        placeWidget(layout, at, w);
        // The place calls report no result, so asking the layout for the item's index is how a
        // refusal shows. A widget that was not taken still belongs to `owner`.
        taken = layout->indexOf(w) >= 0;
    } else if (kind == QLatin1String("layout")) {
        std::unique_ptr<QLayout> sub = readSubLayout(owner);
        if (!sub)
            return false;
        placeLayout(layout, at, sub.get());
        taken = layout->indexOf(static_cast<QLayoutItem *>(sub.get())) >= 0;
        // Released only once the layout holds it. Doing so earlier would leak a refused layout;
        // not doing so would delete it twice. The spacer below follows the same rule.
        if (taken)
            sub.release();
    } else if (kind == QLatin1String("spacer")) {
        std::unique_ptr<QSpacerItem> spacer = readSpacer();
        if (!spacer)
            return false;
        placeSpacer(layout, at, spacer.get());
        taken = layout->indexOf(spacer.get()) >= 0;
        if (taken)
            spacer.release();
    } else {
        return fail(text(msg::ui::kPanelFileElement).arg(kind));
    }
    if (!taken) {
        // Must be set before readUi takes the error line, which then points at the item's start
        // and not at the end of its content.
        failLine_ = line;
        return fail(text(msg::ui::kPanelFileCellTaken).arg(at.row).arg(at.column));
    }
    // One widget, layout or spacer per item.
    return readNothingMore();
}

// A spacer stretches along its orientation and keeps its size hint across;
// a horizontal one unless it says otherwise.
std::unique_ptr<QSpacerItem> Reader::readSpacer() {
    Qt::Orientation orientation = Qt::Horizontal;
    QSizePolicy::Policy sizeType = QSizePolicy::Expanding;
    QSize hint(0, 0);
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("property")) {
            fail(text(msg::ui::kPanelFileElement).arg(xml_.name()));
            return nullptr;
        }
        const std::optional<std::pair<QString, PanelValue>> p = readProperty();
        if (!p)
            return nullptr;
        const auto &[name, v] = *p;
        const bool isOrientation = name == QLatin1String("orientation");
        if (isOrientation || name == QLatin1String("sizeType")) {
            const QMetaEnum e = isOrientation ? QMetaEnum::fromType<Qt::Orientation>()
                                              : QMetaEnum::fromType<QSizePolicy::Policy>();
            // Both properties must come as enum names; a plain value such as a number or a string
            // is refused.
            const std::optional<int> n =
                v.kind == PanelValue::Plain ? std::nullopt : enumValue(e, v);
            if (!n) {
                fail(text(msg::ui::kPanelFileBadKeys).arg(v.value.toString(), e.name()));
                return nullptr;
            }
            if (isOrientation)
                orientation = Qt::Orientation(*n);
            else
                sizeType = QSizePolicy::Policy(*n);
        } else if (name == QLatin1String("sizeHint") && v.value.typeId() == QMetaType::QSize) {
            hint = v.value.toSize();
        } else {
            fail(text(msg::ui::kPanelFileRefused).arg(name, "spacer"));
            return nullptr;
        }
    }
    if (xml_.hasError())
        return nullptr;
    // The size type goes to the axis of the orientation and Minimum to the other. A vertical
    // spacer with hint 20 by 40 and type Fixed is 20 wide with Minimum and 40 high with Fixed.
    return orientation == Qt::Vertical
               ? std::make_unique<QSpacerItem>(hint.width(), hint.height(), QSizePolicy::Minimum,
                                               sizeType)
               : std::make_unique<QSpacerItem>(hint.width(), hint.height(), sizeType,
                                               QSizePolicy::Minimum);
}

bool Reader::readComboItem(QComboBox *box) {
    QString itemText;
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("property"))
            return fail(text(msg::ui::kPanelFileElement).arg(xml_.name()));
        const std::optional<std::pair<QString, PanelValue>> p = readProperty();
        if (!p)
            return false;
        // An item carries nothing but a plain text. One without any property is still added, with
        // an empty text, so that the indexes of later items hold.
        if (p->first != QLatin1String("text") || p->second.kind != PanelValue::Plain)
            return fail(text(msg::ui::kPanelFileRefused).arg(p->first, "item"));
        itemText = p->second.value.toString();
    }
    box->addItem(itemText);
    return !xml_.hasError();
}

bool Reader::readAction(QWidget *parent) {
    // The parent owns the action from here, so the early returns below leak nothing. It appears in
    // a menu only when an <addaction> names it.
    auto *action = new QAction(parent);
    action->setObjectName(attribute("name"));
    named_.insert(action->objectName(), action);
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("property"))
            return fail(text(msg::ui::kPanelFileElement).arg(xml_.name()));
        if (!applyProperty(action))
            return false;
    }
    return !xml_.hasError();
}

// <property name="..."> and its one value.
std::optional<std::pair<QString, PanelValue>> Reader::readProperty() {
    // Taken before the stream moves to the value element, where the property's own attributes can
    // no longer be read.
    QString name = attribute("name");
    if (!xml_.readNextStartElement()) {
        fail(text(msg::ui::kPanelFileNoValue).arg(name));
        return std::nullopt;
    }
    std::optional<PanelValue> v = readPanelValue(xml_);
    // A second value in the same property is refused here.
    if (!v || !readNothingMore())
        return std::nullopt;
    return std::pair{std::move(name), std::move(*v)};
}

bool Reader::applyProperty(QObject *o) {
    const std::optional<std::pair<QString, PanelValue>> p = readProperty();
    if (!p)
        return false;
    const auto &[name, v] = *p;
    // The top-level widget takes the size of its geometry; where it stands
    // is the window system's to say.
    if (o == root_.get() && name == QLatin1String("geometry") &&
        v.value.typeId() == QMetaType::QRect) {
        // A geometry of 100,50,640,480 makes the panel 640 by 480 and drops the 100,50. On child
        // widgets the geometry is written in full by setProperty.
        root_->resize(v.value.toRect().size());
        return true;
    }
    // QLabel has no property of this name, so without this branch the buddy would end as a dynamic
    // property and link nothing.
    if (name == QLatin1String("buddy") && qobject_cast<QLabel *>(o) != nullptr) {
        buddies_.push_back({o, v.value.toString(), xml_.lineNumber()});
        return true;
    }
    return setProperty(o, name, v, true);
}

// A property the class does not have is added as a dynamic property when
// mayAdd; the panel's own (panel, control, callback, ...) are such.
bool Reader::setProperty(QObject *o, const QString &name, const PanelValue &v, bool mayAdd) {
    const QByteArray key = name.toLatin1();
    const QMetaObject *meta = o->metaObject();
    const int index = meta->indexOfProperty(key.constData());
    // Only plain values can become dynamic properties: an enum or set name needs the property's
    // own enum to be turned into a number. setProperty returns false for a dynamic property, so
    // its result is not a sign of failure here.
    if (index < 0 && v.kind == PanelValue::Plain && mayAdd) {
        o->setProperty(key.constData(), v.value);
        return true;
    }
    if (index < 0)
        return fail(text(msg::ui::kPanelFileNoProperty).arg(name, meta->className()));
    const QMetaProperty property = meta->property(index);
    // Names need an enum property to be looked up in. The reverse is allowed: a plain value for an
    // enum property goes to write() as it is.
    if (v.kind != PanelValue::Plain && !property.isEnumType())
        return fail(text(msg::ui::kPanelFileNoEnum).arg(name, meta->className()));
    QVariant value = v.value;
    if (v.kind != PanelValue::Plain) {
        const QMetaEnum e = property.enumerator();
        const std::optional<int> n = enumValue(e, v);
        if (!n)
            return fail(text(msg::ui::kPanelFileBadKeys)
                            .arg(v.value.toString(),
                                 QLatin1String(e.scope()) + "::" + QLatin1String(e.name())));
        // Enums and flags are int-sized: the number is the value's storage.
        value = QVariant(property.metaType(), &*n);
    }
    // write() fails when the value cannot be converted to the property's type or the property is
    // read-only.
    if (!property.write(o, value))
        return fail(text(msg::ui::kPanelFileRefused).arg(name, meta->className()));
    return true;
}

bool Reader::setLayoutProperty(QLayout *layout, const QString &name, const PanelValue &v) {
    // The names below are taken only with a plain integer. With any other value they fall through
    // to setProperty, which may not add properties and so refuses a name the layout lacks.
    bool ok = v.kind == PanelValue::Plain && v.value.typeId() == QMetaType::Int;
    const int n = v.value.toInt();
    // The file gives four separate margins where QLayout has one property for them together, so
    // one side is changed in a copy and the whole is written back.
    QMargins m = layout->contentsMargins();
    if (ok && name == QLatin1String("leftMargin"))
        m.setLeft(n);
    else if (ok && name == QLatin1String("topMargin"))
        m.setTop(n);
    else if (ok && name == QLatin1String("rightMargin"))
        m.setRight(n);
    else if (ok && name == QLatin1String("bottomMargin"))
        m.setBottom(n);
    else if (auto *grid = qobject_cast<QGridLayout *>(layout);
             ok && grid != nullptr && name == QLatin1String("horizontalSpacing"))
        grid->setHorizontalSpacing(n);
    else if (ok && grid != nullptr && name == QLatin1String("verticalSpacing"))
        grid->setVerticalSpacing(n);
    else
        return setProperty(layout, name, v, false);
    layout->setContentsMargins(m);
    return true;
}

// Sets the error fields directly: the stream is done, and readUi has already copied its line and
// text.
bool Reader::failAt(const Reference &r) {
    errorLine_ = r.line;
    errorText_ = text(msg::ui::kPanelFileNoName).arg(r.name, r.from->objectName());
    return false;
}

// Buddies and menu entries may name what the file makes further down.
bool Reader::resolveReferences() {
    for (const Reference &r : buddies_) {
        // An unknown name gives null, and so does the name of an action, which is no widget; both
        // are refused.
        auto *buddy = qobject_cast<QWidget *>(named_.value(r.name));
        if (buddy == nullptr)
            return failAt(r);
        static_cast<QLabel *>(r.from)->setBuddy(buddy);
    }
    for (const Reference &r : addedActions_) {
        auto *w = static_cast<QWidget *>(r.from);
        QObject *named = named_.value(r.name);
        // "separator" is a reserved name, tested before the named objects, so an action or menu of
        // that name cannot be added through it. Each use makes a new separator owned by the
        // widget.
        if (r.name == QLatin1String("separator")) {
            auto *separator = new QAction(w);
            separator->setSeparator(true);
            w->addAction(separator);
        } else if (auto *menu = qobject_cast<QMenu *>(named)) {
            // A menu enters a bar or another menu through its own action, which opens it.
            w->addAction(menu->menuAction());
        } else if (auto *action = qobject_cast<QAction *>(named)) {
            w->addAction(action);
        } else {
            return failAt(r);
        }
    }
    return true;
}

} // namespace

// The caller owns the returned widget, which has no parent and has not been shown. As with any
// QWidget, the QApplication must exist first. `error` may be null and is written only on failure.
std::unique_ptr<QWidget> readPanelWidgets(const QByteArray &bytes, QString *error) {
    return Reader(bytes).read(error);
}
