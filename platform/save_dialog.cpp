/*
 * Gets a path to save to from one of two sources: an installed responder or, failing that, a modal
 * Qt dialog. Either way the chosen path goes through deliverPath, whose result is returned, so
 * both sources fill the caller's buffer alike.
 */
#include "platform/save_dialog.h"

#include "platform/dialog_support.h"
#include "platform/popup_responder.h"
#include "platform/userint.h"

#include <QFileDialog>
#include <string>

namespace {

int askResponder(const PopupResponder &responder, const char *defaultDirectory,
                 const char *defaultFileName, const char *fileSpec, const char *title,
                 char pathName[]) {
    PopupEvent e{
        PopupEvent::Kind::FileSelect, title, {}, defaultDirectory, defaultFileName, fileSpec};
    e.buttonLabel = VAL_SAVE_BUTTON;
    e.allowCancel = 1;
    e.allowMakeDirectory = 1;
    const PopupAnswer a = responder(e);
    return a.result ? deliverPath(a.path, pathName) : 0;
}

// "laser" of "*.laser"; nothing for a pattern that is not one extension.
QString suffixOf(const QString &pattern) {
    if (!pattern.startsWith(QStringLiteral("*.")))
        return {};
    // "*.*" leaves "*" and "*.a;*.b" leaves "a;*.b"; both still hold a wildcard, so neither yields
    // a suffix.
    const QString suffix = pattern.mid(2);
    return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')) ? QString()
                                                                                  : suffix;
}

} // namespace

int FileSavePopup(const char *defaultDirectory, const char *defaultFileName, const char *fileSpec,
                  const char *title, char pathName[]) {
    // Cleared before any return, so a cancelled choice leaves an empty string, not old bytes.
    pathName[0] = '\0';
    // Asked before popupsCanShow(), so a responder can answer even where no dialog could appear.
    if (const PopupResponder &r = installedPopupResponder())
        return askResponder(r, defaultDirectory, defaultFileName, fileSpec, title, pathName);
    if (!popupsCanShow())
        return 0;
    const QString pattern = QString::fromUtf8(fileSpec);
    QFileDialog dialog(dialogParent(), QString::fromUtf8(title),
                       QFile::decodeName(defaultDirectory));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Both %1 take the pattern: "*.laser (*.laser)". Qt filters by the part in parentheses.
    dialog.setNameFilters(
        {QStringLiteral("%1 (%1)").arg(pattern), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(suffixOf(pattern));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    if (defaultFileName[0] != '\0')
        dialog.selectFile(QFile::decodeName(defaultFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    // encodeName reverses the decodeName used for the defaults, giving file-system bytes.
    return deliverPath(QFile::encodeName(dialog.selectedFiles().first()).toStdString(), pathName);
}
