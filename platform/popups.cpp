// Modal pop-ups and the file dialog, or the installed responder in their place.
#include "platform/dialog_support.h"
#include "platform/popup_responder.h"
#include "platform/runtime.h"
#include "platform/ui_messages.h"
#include "platform/userint.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <string>

namespace {

// The installed responder, or nullptr.
const PopupResponder *responder() {
    const PopupResponder &installed = installedPopupResponder();
    return installed ? &installed : nullptr;
}

// The patterns a file dialog offers beside its default; the panel's one
// thread alone opens dialogs.
std::string extraFileTypes;

// "*.laser (*.laser)", then each extra pattern, then every file unless the
// extension is restricted.
QStringList nameFilters(const char *defaultFileSpec, int restrictExtension) {
    QStringList filters{QStringLiteral("%1 (%1)").arg(QString::fromLocal8Bit(defaultFileSpec))};
    for (const QString &pattern :
         QString::fromLocal8Bit(extraFileTypes.c_str()).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        filters << QStringLiteral("%1 (%1)").arg(pattern.trimmed());
    if (!restrictExtension)
        filters << QStringLiteral("All files (*)");
    return filters;
}

// The folder of the last laser file loaded, kept by the run-time.
std::string fallbackFolder() {
    const Runtime *rt = runtime();
    return rt == nullptr ? std::string() : rt->fileSelectFallback;
}

// A default folder of another machine (a Windows path) gives way to the
// fallback, then to the working folder.
QString existingFolder(const char *preferred) {
    for (const QString &folder :
         {QString::fromLocal8Bit(preferred), QString::fromLocal8Bit(fallbackFolder().c_str())})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::currentPath();
}

} // namespace

void setPopupResponder(PopupResponder r) {
    if (Runtime *rt = runtime())
        rt->popupResponder = std::move(r);
}

void clearPopupResponder() {
    if (Runtime *rt = runtime())
        rt->popupResponder = nullptr;
}

// Nobody would be there to answer a pop-up without a window system, or once
// a termination signal is ending the program.
bool popupsCanShow() {
    const Runtime *rt = runtime();
    return rt != nullptr && !rt->ending &&
           qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

const PopupResponder &installedPopupResponder() {
    static const PopupResponder none; // before InitCVIRTE nothing is installed
    const Runtime *rt = runtime();
    return rt == nullptr ? none : rt->popupResponder;
}

void SetFileSelectExtraTypes(const char *patterns) {
    extraFileTypes = patterns != nullptr ? patterns : "";
}

void SetFileSelectFallbackFolder(const char *folder) {
    if (Runtime *rt = runtime())
        rt->fileSelectFallback = folder != nullptr ? folder : "";
}

namespace {

int showMessage(const char *title, const char *message, bool warning) {
    if (const PopupResponder *answer = responder()) {
        PopupEvent e{PopupEvent::Kind::Message, title, message, {}, {}, {}};
        e.warning = warning;
        (*answer)(e);
        return 0;
    }
    if (!popupsCanShow()) {
        std::fprintf(stderr, msg::ui::kPopupOnStderr, title, message);
        return 0;
    }
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information,
                    QString::fromUtf8(title), QString::fromUtf8(message), QMessageBox::Ok,
                    dialogParent());
    box.setTextFormat(Qt::PlainText); // the system's texts are shown as they are, never as markup
    box.exec();
    return 0;
}

} // namespace

int MessagePopup(const char *title, const char *message) {
    return showMessage(title, message, false);
}

int WarningPopup(const char *title, const char *message) {
    return showMessage(title, message, true);
}

int ConfirmPopup(const char *title, const char *question) {
    if (const PopupResponder *answer = responder())
        return (*answer)(PopupEvent{PopupEvent::Kind::Confirm, title, question, {}, {}, {}}).result;
    if (!popupsCanShow())
        return 0;
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(title), QString::fromUtf8(question),
                    QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    const bool yes = box.exec() == QMessageBox::Yes;
    // A box closed by a termination signal was not answered.
    return yes && popupsCanShow() ? 1 : 0;
}

int ChoicePopup(const char *title, const char *question, const char *first, const char *second,
                const char *third) {
    if (const PopupResponder *answer = responder()) {
        PopupEvent e{PopupEvent::Kind::Choice, title, question, {}, {}, {}};
        e.fileTypeList = std::string(first) + "\n" + second + "\n" + third;
        return (*answer)(e).result;
    }
    if (!popupsCanShow())
        return 0;
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(title), QString::fromUtf8(question),
                    QMessageBox::NoButton, dialogParent());
    box.setTextFormat(Qt::PlainText);
    QPushButton *buttons[] = {
        box.addButton(QString::fromUtf8(first), QMessageBox::AcceptRole),
        box.addButton(QString::fromUtf8(second), QMessageBox::DestructiveRole),
        box.addButton(QString::fromUtf8(third), QMessageBox::RejectRole),
    };
    box.setDefaultButton(buttons[0]);
    box.setEscapeButton(buttons[2]);
    box.exec();
    // A box closed by a termination signal was not answered.
    if (!popupsCanShow())
        return 0;
    for (int i = 0; i < 3; ++i)
        if (box.clickedButton() == buttons[i])
            return i + 1;
    return 3;
}

int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char pathName[]) {
    pathName[0] = '\0';
    if (const PopupResponder *answer = responder()) {
        PopupEvent e{PopupEvent::Kind::FileSelect,
                     title,
                     {},
                     defaultDirectory,
                     defaultFileSpec,
                     fileTypeList};
        e.buttonLabel = buttonLabel;
        e.restrictDirectory = restrictDirectory;
        e.restrictExtension = restrictExtension;
        e.allowCancel = allowCancel;
        e.allowMakeDirectory = allowMakeDirectory;
        e.extraFileTypes = extraFileTypes;
        const PopupAnswer a = (*answer)(e);
        return a.result ? deliverPath(a.path, pathName) : 0;
    }
    if (!popupsCanShow())
        return 0;
    // The folder is set apart from the constructor, which would put a folder
    // it cannot find into the file-name box: the box starts empty.
    QFileDialog dialog(dialogParent(), QString::fromLocal8Bit(title));
    dialog.setDirectory(existingFolder(defaultDirectory));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters(defaultFileSpec, restrictExtension));
    if (buttonLabel == VAL_LOAD_BUTTON)
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Load"));
    if (!allowMakeDirectory)
        dialog.setOption(QFileDialog::ReadOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    return deliverPath(dialog.selectedFiles().first().toLocal8Bit().toStdString(), pathName);
}
