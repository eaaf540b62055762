// The standard I/O window: a read-only, monospace log of every text the
// program prints (StdioPrintf), which opens when text arrives and can be
// cleared or saved to a file. The newest kMaxLines lines are kept.
#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

class QPlainTextEdit;

class LogWindow : public QWidget {
    Q_OBJECT

  public:
    // About 100 bytes a line: a few tens of MB at most. Older lines go first.
    static constexpr int kMaxLines = 100000;

    explicit LogWindow(QWidget *parent = nullptr);

    // Adds the text as printed (line breaks included) and shows the window.
    void append(std::string_view text);
    void clear();
    QString text() const;
    // Writes the whole log; false with *error set when the file cannot be written.
    bool saveTo(const QString &path, QString *error = nullptr) const;

  private:
    void chooseFileAndSave();

    QPlainTextEdit *view_ = nullptr;
};

// Makes the run-time's standard I/O window the StdioPrintf sink: each text
// goes to the window and to standard output. Calling it again keeps the same
// window. Does nothing before InitCVIRTE.
void installStdioWindow();
// Restores the default sink and closes the window, if one was installed.
void removeStdioWindow();
// The installed window, or nullptr.
LogWindow *stdioWindow();
