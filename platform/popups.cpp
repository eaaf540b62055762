// Modal pop-ups and the file dialog, or the installed responder in their place.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstring>

#include "platform/popup_responder.h"
#include "platform/userint.h"

namespace {

PopupResponder &responder() {
    static PopupResponder r;
    return r;
}

// A hidden window (a discarded panel on its way out) is no parent for a pop-up.
QWidget *dialogParent() {
    QWidget *w = QApplication::activeWindow();
    return w != nullptr && w->isVisible() ? w : nullptr;
}

bool haveGui() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

// Copies a chosen path into the caller's buffer; a path that does not fit
// counts as nothing chosen rather than a cut-off path naming another file.
int deliverPath(const std::string &path, char pathName[]) {
    if (path.empty() || path.size() >= static_cast<std::size_t>(FILE_SELECT_PATH_MAX))
        return 0;
    std::memcpy(pathName, path.c_str(), path.size() + 1);
    return 1;
}

} // namespace

void setPopupResponder(PopupResponder r) { responder() = std::move(r); }
void clearPopupResponder() { responder() = nullptr; }
const PopupResponder &installedPopupResponder() { return responder(); }

int MessagePopup(const char *title, const char *message) {
    if (responder()) {
        responder()(PopupEvent{PopupEvent::Kind::Message, title, message, {}, {}, {}});
        return 0;
    }
    if (!haveGui()) {
        std::fprintf(stderr, "%s: %s\n", title, message);
        return 0;
    }
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(title),
                    QString::fromUtf8(message), QMessageBox::Ok, dialogParent());
    box.setTextFormat(Qt::PlainText); // the system's texts are shown as they are, never as markup
    box.exec();
    return 0;
}

int ConfirmPopup(const char *title, const char *question) {
    if (responder())
        return responder()(PopupEvent{PopupEvent::Kind::Confirm, title, question, {}, {}, {}}).result;
    if (!haveGui())
        return 0;
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(title),
                    QString::fromUtf8(question), QMessageBox::Yes | QMessageBox::No,
                    dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? 1 : 0;
}

int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char pathName[]) {
    pathName[0] = '\0';
    if (responder()) {
        PopupEvent e{PopupEvent::Kind::FileSelect, title, {}, defaultDirectory, defaultFileSpec,
                     fileTypeList};
        e.buttonLabel = buttonLabel;
        e.restrictDirectory = restrictDirectory;
        e.restrictExtension = restrictExtension;
        e.allowCancel = allowCancel;
        e.allowMakeDirectory = allowMakeDirectory;
        const PopupAnswer a = responder()(e);
        return a.result ? deliverPath(a.path, pathName) : 0;
    }
    if (!haveGui())
        return 0;
    QFileDialog dialog(dialogParent(), QString::fromLocal8Bit(title),
                       QString::fromLocal8Bit(defaultDirectory));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters{QStringLiteral("%1 (%1)").arg(QString::fromLocal8Bit(defaultFileSpec))};
    if (!restrictExtension)
        filters << QStringLiteral("All files (*)");
    dialog.setNameFilters(filters);
    if (buttonLabel == VAL_LOAD_BUTTON)
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Load"));
    if (!allowMakeDirectory)
        dialog.setOption(QFileDialog::ReadOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    return deliverPath(dialog.selectedFiles().first().toLocal8Bit().toStdString(), pathName);
}
