#include "platform/log_window.h"

#include "platform/posix/stdio_window.h"
#include "platform/runtime.h"
#include "platform/ui_messages.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

LogWindow::LogWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QString::fromUtf8(msg::ui::kStdioTitle));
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
    if (!isVisible())
        show();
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

void toWindowAndStdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (LogWindow *window = stdioWindow())
        window->append(text);
}

} // namespace

void installStdioWindow() {
    Runtime *rt = runtime();
    if (rt == nullptr)
        return;
    if (!rt->stdioWindow)
        rt->stdioWindow = std::make_unique<LogWindow>();
    setStdioSink(toWindowAndStdout);
}

void removeStdioWindow() {
    Runtime *rt = runtime();
    if (rt == nullptr || !rt->stdioWindow)
        return;
    resetStdioSink();
    rt->stdioWindow.reset();
}

LogWindow *stdioWindow() {
    const Runtime *rt = runtime();
    return rt == nullptr ? nullptr : rt->stdioWindow.get();
}
