// The standard I/O window: a read-only, monospace log of every text the
// program prints (StdioPrintf), which opens beside the panel when text
// arrives and can be cleared or saved to a file. The newest kMaxLines lines
// are kept.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

class QPlainTextEdit;

class LogWindow : public QWidget {
    Q_OBJECT

  public:
    // About 100 bytes a line: a few tens of MB at most. Older lines go first.
    static constexpr int kMaxLines = 100000;

    explicit LogWindow(QWidget *parent = nullptr);

    // Adds the text as printed (line breaks included) and brings the window
    // to the front without taking the keyboard focus; while a pop-up is open
    // that waits until the pop-up has closed.
    void append(std::string_view text);
    void clear();
    QString text() const;
    // Writes the whole log; false with *error set when the file cannot be written.
    bool saveTo(const QString &path, QString *error = nullptr) const;

  protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void chooseFileAndSave();
    void bringForward();
    void placeBesidePanel();
    void stopWaiting();
    void popupClosed();

    QPlainTextEdit *view_ = nullptr;
    QPointer<QWidget> waitingFor_;    // the open pop-up that holds the window back
    QPointer<QWidget> keyboardOwner_; // had the keyboard when the window was shown
};

// Makes the run-time's standard I/O window the StdioPrintf sink: each text
// goes to the window and to standard output. Calling it again keeps the same
// window, which is made when first needed. Does nothing before InitCVIRTE.
void installStdioWindow();
// Restores the default sink and closes the window, if one was installed.
void removeStdioWindow();
// The installed window (made now if not yet made), or nullptr.
LogWindow *stdioWindow();

// Makes `heading` lead the next text printed, on a line of its own, so that
// each group of lines says what it belongs to (an action, its laser, its
// controller). Nothing is shown when no text comes before the heading is
// dropped or replaced.
void leadNextStdioGroup(const std::string &heading);
void dropStdioGroupLead();
