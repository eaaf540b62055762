// An operator's key presses on a widget: press and release, delivered at once.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace testsupport {

inline void pressKey(QWidget *w, Qt::Key key, const QString &text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Types the text one character at a time, as the keyboard would.
inline void typeText(QWidget *w, const QString &text) {
    for (const QChar c : text)
        pressKey(w, Qt::Key_unknown, QString(c));
}

} // namespace testsupport
