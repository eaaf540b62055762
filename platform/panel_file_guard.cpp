/*
 * Scans the XML of a panel file and gives back the first fault found, with its line, or an empty
 * string. Each start tag is checked against the frames of the elements still open, then gets a
 * frame of its own unless its text is read whole on the spot; each end tag takes its frame off.
 * Class names are collected on the way and checked after the last element, because the promotions
 * that explain them may come later in the file. The first failure stops the scan.
 */
#include "platform/panel_file_guard.h"

#include "platform/ui_messages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>
#include <optional>
#include <vector>

namespace {

// A promoted widget's base may itself be promoted; the chain Designer makes
// is one or two long.
constexpr int kMaxPromotionHops = 16;

QString text(const char *s) {
    return QString::fromUtf8(s);
}

// Elements whose text is an image file the loader opens.
bool isImageElement(QStringView name) {
    static const char *const kNames[] = {"pixmap",      "normaloff",   "normalon",
                                         "disabledoff", "disabledon",  "activeoff",
                                         "activeon",    "selectedoff", "selectedon"};
    for (const char *n : kNames)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Layout attributes that list one value per row, column or box item.
bool isCellList(QStringView name) {
    return name == QLatin1String("stretch") || name == QLatin1String("rowstretch") ||
           name == QLatin1String("columnstretch") || name == QLatin1String("rowminimumheight") ||
           name == QLatin1String("columnminimumwidth");
}

// Widget properties whose value the widget makes room for, row by row.
bool isCellCount(QStringView name) {
    return name == QLatin1String("rowCount") || name == QLatin1String("columnCount");
}

// An entered element that is still open. Counts and class names gather here from its children and
// go when it closes, so a table inside another widget keeps its own count.
struct Frame {
    QString name;
    QString property; // a <property>'s name attribute
    int rows = 0;     // <row> and <column> children of a <widget>
    int columns = 0;
    QString customClass, customBase; // inside <customwidget>
};

// The line is kept because the reader has moved on by the time classes are checked.
struct ClassUse {
    QString className;
    qint64 line;
};

class Guard {
  public:
    Guard(const QByteArray &bytes, const QStringList &classes) : xml_(bytes), classes_(classes) {}

    QString fault() {
        while (!xml_.atEnd() && !failed()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                enter();
                break;
            case QXmlStreamReader::EndElement:
                leave();
                break;
            case QXmlStreamReader::Characters:
                // An iconset is entered for its child elements, so its own text is checked here.
                // White space between the children trims to an empty path, which checkImage
                // passes.
                if (!frames_.empty() && frames_.back().name == QLatin1String("iconset"))
                    checkImage(xml_.text().toString().trimmed());
                break;
            default:
                break;
            }
        }
        // Broken XML also ends the loop; a fault found earlier is kept over the reader's error.
        if (!failed() && xml_.hasError())
            fail(xml_.errorString());
        if (!failed())
            checkClasses();
        // The reason goes in last, so a "%1" quoted from the file is not taken for a place marker.
        return failed() ? text(msg::ui::kPanelFileLine).arg(line_).arg(why_) : QString();
    }

  private:
    // The reason doubles as the flag, so it must not be an empty text.
    bool failed() const { return !why_.isEmpty(); }

    // The first fault stays; later ones are ignored. Without a line given, it is the one the
    // reader has reached.
    void fail(const QString &why, std::optional<qint64> line = std::nullopt) {
        if (failed())
            return;
        why_ = why;
        line_ = line.value_or(xml_.lineNumber());
    }

    QString attribute(const char *name) const {
        return xml_.attributes().value(QLatin1String(name)).toString();
    }

    QStringView parentName() const {
        return frames_.empty() ? QStringView() : QStringView(frames_.back().name);
    }

    void enter();
    void leave();
    void checkStructure(QStringView name);
    void checkItemPlace();
    void checkCellLists();
    void checkCellCount();
    void countRowsAndColumns(QStringView name);
    void readCustomWidgetPart(QStringView name);
    void checkImage(const QString &path);
    bool knownClass(const QString &className) const;
    void checkClasses();

    QXmlStreamReader xml_;
    // The caller's list, held by reference: it must outlive the guard.
    const QStringList &classes_;
    std::vector<Frame> frames_;
    int structureDepth_ = 0; // open <widget> and <layout> elements
    bool topWidget_ = false;
    std::vector<ClassUse> uses_;
    // A promoted class and the class it extends.
    QHash<QString, QString> promotedBase_;
    QString why_;
    qint64 line_ = 0;
};

// Ends in one of three ways: a fault, an element read whole, or a new frame. Reading an element
// whole also consumes its end tag, so leave() is not called for it and no frame may be pushed.
void Guard::enter() {
    // Copied, because the reader's own view of the name does not outlast reading on.
    const QString name = xml_.name().toString();
    if (frames_.empty() && name != QLatin1String("ui"))
        return fail(text(msg::ui::kPanelFileNoUi));
    if (static_cast<int>(frames_.size()) >= kMaxPanelElementNesting)
        return fail(text(msg::ui::kPanelFileElementsTooDeep).arg(kMaxPanelElementNesting));
    const QStringView parent = parentName();
    if (name == QLatin1String("widget") || name == QLatin1String("layout"))
        checkStructure(name);
    if (name == QLatin1String("item") && parent == QLatin1String("layout"))
        checkItemPlace();
    if (name == QLatin1String("layout"))
        checkCellLists();
    if ((name == QLatin1String("row") || name == QLatin1String("column")) &&
        parent == QLatin1String("widget"))
        countRowsAndColumns(name);
    if (failed())
        return;
    Frame frame{name, {}, 0, 0, {}, {}};
    if (name == QLatin1String("property"))
        frame.property = attribute("name");
    // Elements read whole here are not entered.
    if (parent == QLatin1String("customwidget"))
        return readCustomWidgetPart(name);
    if (isImageElement(name) || name == QLatin1String("url"))
        return checkImage(xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    if (name == QLatin1String("number") && parent == QLatin1String("property") &&
        isCellCount(frames_.back().property))
        return checkCellCount();
    frames_.push_back(std::move(frame));
}

void Guard::leave() {
    if (frames_.empty())
        return;
    const Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (frame.name == QLatin1String("widget") || frame.name == QLatin1String("layout"))
        --structureDepth_;
    // Stored at the end tag, when both <class> and <extends> have been read in whatever order. A
    // class declared twice keeps its last base.
    if (frame.name == QLatin1String("customwidget") && !frame.customClass.isEmpty())
        promotedBase_.insert(frame.customClass, frame.customBase);
    if (frame.name == QLatin1String("ui") && !topWidget_)
        fail(text(msg::ui::kPanelFileNoWidget));
}

// The depth counts the elements already open: with a limit of 3, a fourth one inside the third
// fails.
void Guard::checkStructure(QStringView name) {
    if (structureDepth_ >= kMaxPanelNesting)
        return fail(text(msg::ui::kPanelFileTooDeep).arg(kMaxPanelNesting));
    ++structureDepth_;
    if (name != QLatin1String("widget"))
        return;
    if (parentName() == QLatin1String("ui"))
        topWidget_ = true;
    uses_.push_back({attribute("class"), xml_.lineNumber()});
}

// A layout makes room for every row and column up to the one named.
void Guard::checkItemPlace() {
    // An attribute left out keeps its default: an item with only row 2 is checked as 2, 0, 1, 1.
    int place[4] = {0, 0, 1, 1}; // row, column, rowspan, colspan
    const char *const names[] = {"row", "column", "rowspan", "colspan"};
    for (int i = 0; i < 4; ++i) {
        const QString value = attribute(names[i]);
        bool ok = true;
        if (!value.isEmpty())
            place[i] = value.toInt(&ok);
        if (!ok)
            return fail(text(msg::ui::kPanelFileBadValue).arg(value, "number"));
    }
    // A position may be 0, but a span covers at least one cell. The limit itself is already too
    // much.
    const auto within = [](int n, int least) { return n >= least && n < kMaxPanelCells; };
    if (!within(place[0], 0) || !within(place[1], 0) || !within(place[2], 1) ||
        !within(place[3], 1))
        fail(text(msg::ui::kPanelFileBadPlace)
                 .arg(place[0])
                 .arg(place[1])
                 .arg(place[2])
                 .arg(place[3]));
}

void Guard::checkCellLists() {
    for (const QXmlStreamAttribute &a : xml_.attributes()) {
        if (!isCellList(a.name()))
            continue;
        // Commas separate the cells: "1,0,2" has two commas and three cells.
        const qsizetype cells = a.value().count(u',') + 1;
        if (cells >= kMaxPanelCells)
            return fail(text(msg::ui::kPanelFileTooManyCells)
                            .arg(u'"' + a.name().toString() + u'"')
                            .arg(cells)
                            .arg(kMaxPanelCells));
    }
}

// The <number> of a rowCount or columnCount property.
void Guard::checkCellCount() {
    // The <number> has no frame of its own, so the innermost one is the property around it.
    const QString property = frames_.back().property;
    const QString value = xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (ok && n >= kMaxPanelCells)
        fail(text(msg::ui::kPanelFileTooManyCells)
                 .arg(text(msg::ui::kPanelFilePropertyNamed).arg(property))
                 .arg(n)
                 .arg(kMaxPanelCells));
}

// A table or tree widget gains a row or column for each <row> or <column>.
void Guard::countRowsAndColumns(QStringView name) {
    // The <row> or <column> is not pushed yet, so the innermost frame is the widget that holds it.
    Frame &widget = frames_.back();
    int &count = name == QLatin1String("row") ? widget.rows : widget.columns;
    if (++count >= kMaxPanelCells)
        fail(text(msg::ui::kPanelFileTooManyCells)
                 .arg(u'<' + name.toString() + u'>')
                 .arg(count)
                 .arg(kMaxPanelCells));
}

void Guard::readCustomWidgetPart(QStringView name) {
    Frame &custom = frames_.back();
    const bool isClass = name == QLatin1String("class");
    const bool isBase = name == QLatin1String("extends");
    // Read to its end even when it is neither of the two, so that nothing inside it is checked as
    // an element of the panel.
    const QString value = xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    if (isClass)
        custom.customClass = value;
    else if (isBase)
        custom.customBase = value;
}

// An image the loader would open must be a file: opening a pipe waits for a
// writer, and a device may never end. A resource (":/...") or a name that is
// not there is the loader's to leave empty.
void Guard::checkImage(const QString &path) {
    if (path.isEmpty() || path.startsWith(u':'))
        return;
    const QUrl url(path);
    // A file URL and a plain path both become a local path; a relative one is taken from the
    // current directory.
    const QString local = url.isLocalFile() ? url.toLocalFile() : path;
    const QFileInfo file(QDir::current(), local);
    if (file.exists() && !file.isFile())
        fail(text(msg::ui::kPanelFileNotAFile).arg(path));
}

// Follows promotions until a listed class turns up. If A extends B, B extends QWidget and only
// QWidget is listed, the third look-up finds it.
bool Guard::knownClass(const QString &className) const {
    QString c = className;
    // The bound ends a circle such as A extending B and B extending A: after 17 look-ups the class
    // counts as unknown.
    for (int hop = 0; hop <= kMaxPromotionHops; ++hop) {
        if (classes_.contains(c))
            return true;
        const auto base = promotedBase_.constFind(c);
        if (base == promotedBase_.constEnd())
            return false;
        c = *base;
    }
    return false;
}

// Uses are in file order, so the earliest unknown class is reported, at its widget's line rather
// than at the end of the file.
void Guard::checkClasses() {
    for (const ClassUse &use : uses_)
        if (!knownClass(use.className))
            return fail(text(msg::ui::kPanelFileWidgetClass).arg(use.className), use.line);
}

} // namespace

QString panelFileFault(const QByteArray &bytes, const QStringList &widgetClasses) {
    return Guard(bytes, widgetClasses).fault();
}
