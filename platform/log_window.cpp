#include "platform/log_window.h"

#include "platform/posix/stdio_window.h"
#include "platform/runtime.h"
#include "platform/ui_messages.h"
#include "platform/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// The narrowest window worth putting beside the panel rather than over it.
constexpr int kMinBesideWidth = 320;
// How long after showing itself the window hands an activation it did not
// ask for back to the window that had the keyboard.
constexpr int kActivationGraceMs = 1000;

// The panel the window opens beside: the active main window, else the first
// shown one.
QWidget *panelWindow() {
    if (auto *active = qobject_cast<QMainWindow *>(QApplication::activeWindow()))
        return active;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) != nullptr && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

LogWindow::LogWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QString::fromUtf8(msg::ui::kStdioTitle));
    // A line arriving while the operator types must leave the keyboard where it is.
    setAttribute(Qt::WA_ShowWithoutActivating);
    view_ = new QPlainTextEdit(this);
    view_->setObjectName("stdioText");
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setMaximumBlockCount(kMaxLines);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *clearButton = new QPushButton(QString::fromUtf8(msg::ui::kStdioClear), this);
    clearButton->setObjectName("clearButton");
    auto *saveButton = new QPushButton(QString::fromUtf8(msg::ui::kStdioSave), this);
    saveButton->setObjectName("saveButton");
    connect(clearButton, &QPushButton::clicked, this, &LogWindow::clear);
    connect(saveButton, &QPushButton::clicked, this, &LogWindow::chooseFileAndSave);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clearButton);
    buttons->addWidget(saveButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons);
    resize(640, 320);
}

void LogWindow::append(std::string_view text) {
    QScrollBar *bar = view_->verticalScrollBar();
    const bool followEnd = bar->value() == bar->maximum();
    // Texts are appended as printed: a text without a final line break is
    // continued by the next one.
    QTextCursor end(view_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    if (followEnd)
        bar->setValue(bar->maximum());
    bringForward();
}

// Never above an open pop-up: the window waits below until it has closed.
void LogWindow::bringForward() {
    QWidget *popup = QApplication::activeModalWidget();
    if (popup != nullptr && popup != this) {
        if (waitingFor_ != popup) {
            stopWaiting();
            waitingFor_ = popup;
            popup->installEventFilter(this);
            connect(popup, &QObject::destroyed, this, &LogWindow::popupClosed);
        }
        return;
    }
    if (!isVisible()) {
        placeBesidePanel();
        keyboardOwner_ = QApplication::activeWindow();
        // Past this, an activation is the operator's own choice.
        QTimer::singleShot(kActivationGraceMs, this, [this] { keyboardOwner_ = nullptr; });
        show();
    }
    raise();
}

bool LogWindow::event(QEvent *event) {
    // Some window systems activate every window they map: the keyboard goes
    // back to the window the operator was typing in.
    if (event->type() == QEvent::WindowActivate && keyboardOwner_ && keyboardOwner_ != this)
        std::exchange(keyboardOwner_, nullptr)->activateWindow();
    return QWidget::event(event);
}

void LogWindow::stopWaiting() {
    if (waitingFor_) {
        waitingFor_->removeEventFilter(this);
        disconnect(waitingFor_, nullptr, this, nullptr);
    }
    waitingFor_ = nullptr;
}

void LogWindow::popupClosed() {
    stopWaiting();
    // Once the pop-up has let go of the application's modality.
    QTimer::singleShot(0, this, &LogWindow::bringForward);
}

bool LogWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == waitingFor_ && event->type() == QEvent::Hide)
        popupClosed();
    return QWidget::eventFilter(watched, event);
}

void LogWindow::placeBesidePanel() {
    QWidget *panel = panelWindow();
    if (panel == nullptr || panel->screen() == nullptr)
        return;
    // The panel's decorations stand in for this window's own, not yet made.
    const QSize decorations = panel->frameGeometry().size() - panel->geometry().size();
    const QRect frame = placeBeside(panel->frameGeometry(), panel->screen()->availableGeometry(),
                                    size() + decorations, kMinBesideWidth);
    resize(frame.size() - decorations);
    move(frame.topLeft());
}

void LogWindow::clear() {
    view_->clear();
}

QString LogWindow::text() const {
    return view_->toPlainText();
}

bool LogWindow::saveTo(const QString &path, QString *error) const {
    QSaveFile file(path);
    const QByteArray bytes = text().toLocal8Bit();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error != nullptr)
        *error = file.errorString();
    return false;
}

void LogWindow::chooseFileAndSave() {
    const QString title = QString::fromUtf8(msg::ui::kStdioSaveTitle);
    const QString path = QFileDialog::getSaveFileName(this, title);
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error))
        QMessageBox::warning(this, title,
                             QString::fromUtf8(msg::ui::kStdioSaveFailed).arg(path, error));
}

namespace {

// The heading that waits for the next printed text; the panel's one thread
// alone prints to the window.
std::string pendingLead;

void writeOut(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (LogWindow *window = stdioWindow())
        window->append(text);
}

void toWindowAndStdout(std::string_view text) {
    if (!pendingLead.empty()) {
        const std::string lead = std::exchange(pendingLead, std::string()) + "\n";
        writeOut(lead);
    }
    writeOut(text);
}

} // namespace

void leadNextStdioGroup(const std::string &heading) {
    pendingLead = heading;
}

void dropStdioGroupLead() {
    pendingLead.clear();
}

void installStdioWindow() {
    Runtime *rt = runtime();
    if (rt == nullptr)
        return;
    rt->stdioInstalled = true;
    setStdioSink(toWindowAndStdout);
}

void removeStdioWindow() {
    Runtime *rt = runtime();
    if (rt == nullptr || !rt->stdioInstalled)
        return;
    resetStdioSink();
    rt->stdioInstalled = false;
    rt->stdioWindow.reset();
}

LogWindow *stdioWindow() {
    Runtime *rt = runtime();
    if (rt == nullptr || !rt->stdioInstalled)
        return nullptr;
    if (!rt->stdioWindow)
        rt->stdioWindow = std::make_unique<LogWindow>();
    return rt->stdioWindow.get();
}
