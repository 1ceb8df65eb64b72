#pragma once
// Key strokes as the window system delivers them: the shortcut override
// first (a focused text field claims its own keys there), then the
// application's shortcut map, and only when neither takes it the key press
// itself. Works offscreen.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>

// Qt's own entry into the shortcut map for delivered key presses (QtGui).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace kuerzel {

// True when a shortcut took the key.
inline bool druecken(QObject* ziel, int taste, Qt::KeyboardModifiers mods, const QString& text = {}) {
    if (qt_sendShortcutOverrideEvent(ziel, 0, taste, mods, text, false, 1)) return true;
    QKeyEvent druck(QEvent::KeyPress, taste, mods, text);
    QCoreApplication::sendEvent(ziel, &druck);
    QKeyEvent los(QEvent::KeyRelease, taste, mods, text);
    QCoreApplication::sendEvent(ziel, &los);
    return false;
}

}  // namespace kuerzel
