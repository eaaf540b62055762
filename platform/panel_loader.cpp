/*
 * Turns a panel file into a live panel that the registry holds under a handle. loadPanelFile runs
 * the stages in a fixed order: find and read the file, build the widgets, check the panel number,
 * number the controls, take a handle, connect the signals, register. Until the last step a local
 * unique_ptr owns the record, so a failed stage leaves nothing in the registry. The connected
 * lambdas carry copies of handle, number and callback, and the dispatch looks the handle up anew
 * at each event.
 */
#include "platform/panel_loader.h"

#include "platform/callback_table.h"
#include "platform/controls.h"
#include "platform/exact_spinbox.h"
#include "platform/panel_registry.h"
#include "platform/panel_widgets.h"
#include "platform/ui_messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Closing the panel window with the window manager ends RunUserInterface, so
// the program's shut-down still runs.
class CloseWatcher : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Close)
            quitRunningLoop(0);
        // The event is only observed: returning true would keep it from the window, which would
        // then not close.
        return false;
    }
};

// The result is a temporary whose constData() holds until the end of the full expression, long
// enough for one fprintf call.
QByteArray local(const QString &s) {
    return s.toLocal8Bit();
}

// A plain file name is looked for beside the program, then in the working
// directory; anything with a directory part is used as given.
QString locatePanelFile(const char *fileName) {
    const QString name = QString::fromLocal8Bit(fileName);
    // For "sub/a.ui" fileName() gives "a.ui", which differs, so the path is used as given. "." and
    // ".." equal their own fileName() and are named here to keep them out of the search.
    if (QFileInfo(name).fileName() != name || name == "." || name == "..") {
        if (QFileInfo(name).isFile())
            return name;
        std::fprintf(stderr, msg::ui::kPanelFileMissing, fileName,
                     local(QFileInfo(name).absolutePath()).constData());
        return {};
    }
    const QStringList places{QCoreApplication::applicationDirPath(), QDir::currentPath()};
    for (const QString &dir : places) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    std::fprintf(stderr, msg::ui::kPanelFileMissing, fileName,
                 local(places.join(QLatin1String(" and "))).constData());
    return {};
}

int readPanelFile(const char *fileName, const QString &path, QByteArray *bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, msg::ui::kPanelFileUnreadable, fileName,
                     local(file.errorString()).constData());
        return UIE_NO_PANEL_FILE;
    }
    // Read to its size, bounded: a buffer of the largest size allowed would
    // cost more than the read itself.
    *bytes = file.read(std::min<qint64>(file.size(), kMaxPanelFileBytes) + 1);
    // The one byte asked for beyond the limit is what shows an oversized file: 5 MiB yields
    // 4194305 bytes and is refused, exactly 4 MiB yields 4194304 and passes.
    if (bytes->size() > kMaxPanelFileBytes) {
        std::fprintf(stderr, msg::ui::kPanelFileTooLarge, fileName, kMaxPanelFileBytes);
        return UIE_BAD_PANEL_FILE;
    }
    return 0;
}

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// Qt's own warnings while the widgets are made would repeat, over several
// lines, what the one line printed below says.
class QuietQtMessages {
  public:
    QuietQtMessages() : previous_(qInstallMessageHandler(dropMessage)) {}
    ~QuietQtMessages() { qInstallMessageHandler(previous_); }
    QuietQtMessages(const QuietQtMessages &) = delete;
    QuietQtMessages &operator=(const QuietQtMessages &) = delete;

  private:
    QtMessageHandler previous_;
};

std::unique_ptr<QWidget> buildWidgets(const char *fileName, const QByteArray &bytes) {
    // Lives until the return and so spans the whole build; the fprintf below writes to stderr
    // directly and is not silenced.
    const QuietQtMessages quiet;
    QString why;
    std::unique_ptr<QWidget> root = buildPanelWidgets(bytes, &why);
    if (!root)
        std::fprintf(stderr, msg::ui::kPanelFileInvalid, fileName, local(why).constData());
    return root;
}

// A missing property is an invalid QVariant, whose toInt clears ok, so absent and non-numeric
// values both give the fallback.
int intProperty(const QObject *o, const char *name, int fallback) {
    bool ok = false;
    const int v = o->property(name).toInt(&ok);
    return ok ? v : fallback;
}

QString callbackName(const QObject *o) {
    return o->property("callback").toString();
}

void reportUnknown(const PanelRecord &p, const QString &callback, const QObject *o, int number) {
    std::fprintf(stderr, msg::ui::kUnknownCallback, p.fileName.c_str(), local(callback).constData(),
                 local(o->objectName()).constData(), number);
}

// Field behaviour the panel relies on, whatever the file says: typing commits
// on Enter or leaving the field, exact doubles, ring items with values.
void prepareWidget(QWidget *w) {
    if (auto *field = qobject_cast<QAbstractSpinBox *>(w))
        field->setKeyboardTracking(false);
    if (auto *field = qobject_cast<ExactDoubleSpinBox *>(w))
        field->holdExactValues();
    if (auto *ring = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < ring->count(); ++i)
            if (!ring->itemData(i).isValid())
                ring->setItemData(i, i);
    }
}

void prepareWidgets(QWidget *root) {
    for (QWidget *w : root->findChildren<QWidget *>())
        prepareWidget(w);
}

// Gives every control its number; false after reporting a number used twice.
bool numberControls(PanelRecord &p) {
    // Numbers are handed out in findChildren order: two unnumbered controls with callbacks get
    // 1000 and 1001. If the file also uses 1000 itself, the duplicate check below refuses the
    // panel.
    int nextFree = kFirstUnnumbered;
    for (QWidget *w : p.root->findChildren<QWidget *>()) {
        int number = intProperty(w, "control", -1);
        if (number < 0) {
            if (callbackName(w).isEmpty() && !w->property("interval").isValid())
                continue;
            number = nextFree++;
            w->setProperty("control", number);
        }
        if (p.controls.count(number) != 0) {
            std::fprintf(stderr, msg::ui::kDuplicateControl, p.fileName.c_str(), number,
                         local(w->objectName()).constData());
            return false;
        }
        p.controls[number] = w;
    }
    return true;
}

// The widget is also the connection's context object, so the connection goes when the widget does.
// A widget that none of the casts fits is left unconnected.
void connectCommit(QWidget *w, int handle, int number, CtrlCallbackPtr fn) {
    auto commit = [handle, number, fn] { dispatchControlEvent(handle, number, EVENT_COMMIT, fn); };
    if (auto *ring = qobject_cast<QComboBox *>(w)) {
        // Every pick commits; the ring notes whether the pick moved it (quiet
        // sets block signals), for callbacks to which a re-pick is no change.
        QObject::connect(ring, &QComboBox::currentIndexChanged, ring,
                         [ring] { ring->setProperty(kPickMovedProperty, true); });
        // Qt emits currentIndexChanged before activated. Going from item 0 to item 2 therefore
        // commits with the property true; picking item 2 again finds it unset and commits with
        // false.
        QObject::connect(ring, &QComboBox::activated, ring, [ring, commit] {
            if (!ring->property(kPickMovedProperty).isValid())
                ring->setProperty(kPickMovedProperty, false);
            commit();
            // An invalid QVariant removes the property, so the next pick starts unset. The ring
            // still exists here even if the callback discarded the panel, because ~PanelRecord
            // then defers the deletion.
            ring->setProperty(kPickMovedProperty, QVariant());
        });
    } else if (auto *field = qobject_cast<QSpinBox *>(w))
        QObject::connect(field, &QSpinBox::valueChanged, field, commit);
    else if (auto *field = qobject_cast<QDoubleSpinBox *>(w))
        QObject::connect(field, &QDoubleSpinBox::valueChanged, field, commit);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        QObject::connect(button, &QAbstractButton::clicked, button, commit);
}

// The placeholder stays hidden; the QTimer lives with the panel.
void makeTimer(PanelRecord &p, QWidget *placeholder, int number, CtrlCallbackPtr fn) {
    placeholder->hide();
    // Owned by the root widget and deleted with it; it is set up here but not started.
    auto *timer = new QTimer(p.root.get());
    // A zero or negative period would spin the event loop; 1 ms is the least.
    timer->setInterval(std::max(1, intProperty(placeholder, "interval", 1)));
    const int handle = p.handle;
    QObject::connect(timer, &QTimer::timeout, timer, [handle, number, fn] {
        dispatchControlEvent(handle, number, EVENT_TIMER_TICK, fn);
    });
    p.timers.push_back(PanelTimer{number, timer, fn});
}

// Needs numberControls to have run, since it walks p.controls. An unknown callback name is
// reported but does not fail the load.
void bindControls(PanelRecord &p) {
    for (const auto &[number, w] : p.controls) {
        const QString name = callbackName(w);
        CtrlCallbackPtr fn = name.isEmpty() ? nullptr : findCtrlCallback(name.toStdString());
        if (!name.isEmpty() && fn == nullptr)
            reportUnknown(p, name, w, number);
        // Tested ahead of fn: a placeholder gets its timer even without a callback, and never a
        // commit connection.
        if (w->property("interval").isValid())
            makeTimer(p, w, number, fn);
        else if (fn != nullptr)
            connectCommit(w, p.handle, number, fn);
    }
}

void bindMenuItems(PanelRecord &p) {
    // Counted apart from the controls, so a menu item and a control may both be 1000.
    int nextFree = kFirstUnnumbered;
    for (QAction *action : p.root->findChildren<QAction *>()) {
        const QString name = callbackName(action);
        if (name.isEmpty())
            continue;
        int item = intProperty(action, "item", -1);
        if (item < 0) {
            item = nextFree++;
            action->setProperty("item", item);
        }
        // The item number is settled before this lookup so that the report can name it; an unknown
        // callback still uses up its number.
        MenuCallbackPtr fn = findMenuCallback(name.toStdString());
        if (fn == nullptr) {
            reportUnknown(p, name, action, item);
            continue;
        }
        const int handle = p.handle;
        QObject::connect(action, &QAction::triggered, action,
                         [handle, item, fn] { dispatchMenuEvent(handle, item, fn); });
    }
}

} // namespace

int loadPanelFile(PanelRegistry &panels, const char *fileName, int panelNumber) {
    const QString path = locatePanelFile(fileName);
    if (path.isEmpty())
        return UIE_NO_PANEL_FILE;
    QByteArray bytes;
    if (const int rc = readPanelFile(fileName, path, &bytes); rc < 0)
        return rc;
    auto panel = std::make_unique<PanelRecord>();
    panel->fileName = fileName;
    panel->root = buildWidgets(fileName, bytes);
    if (!panel->root)
        return UIE_BAD_PANEL_FILE;
    if (intProperty(panel->root.get(), "panel", -1) != panelNumber) {
        std::fprintf(stderr, msg::ui::kNoSuchPanel, fileName, panelNumber);
        return UIE_NO_SUCH_PANEL;
    }
    // Done before any signal is connected, so changes made here cannot reach a callback.
    prepareWidgets(panel->root.get());
    if (!numberControls(*panel))
        return UIE_BAD_PANEL_FILE;
    // Taken after the checks that can refuse the file, so a refused one uses up no handle, and
    // before the binding, whose lambdas copy it.
    panel->handle = panels.nextHandle();
    bindControls(*panel);
    bindMenuItems(*panel);
    // Parented to the root, so the watcher is deleted along with the window it filters.
    panel->root->installEventFilter(new CloseWatcher(panel->root.get()));
    // Read before the move, which leaves panel null.
    const int handle = panel->handle;
    panels.add(std::move(panel));
    return handle;
}
