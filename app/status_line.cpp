/*
 * Writes one line of text to the panel window's status bar, looking the label up by object name on
 * each call instead of keeping a pointer to it.
 */
#include "app/status_line.h"

#include "app/panel.h"
#include "platform/panel_access.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace {

// The label on the panel window's status bar, made on first use.
QLabel *statusLabel() {
    // The cast gives null for a null widget or another window type, and the line is then dropped.
    auto *window = qobject_cast<QMainWindow *>(panelWidget(panelHandle));
    if (window == nullptr)
        return nullptr;
    if (auto *label = window->findChild<QLabel *>(QStringLiteral("statusLine")))
        return label;
    auto *label = new QLabel(window->statusBar());
    label->setObjectName(QStringLiteral("statusLine"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    window->statusBar()->addWidget(label, 1);
    return label;
}

} // namespace

void showStatusLine(const std::string &text, bool failed) {
    QLabel *label = statusLabel();
    if (label == nullptr)
        return;
    label->setText(QString::fromStdString(text));
    // The empty style sheet clears the red left by an earlier failure.
    label->setStyleSheet(failed ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
    label->setProperty("failed", failed);
}
