// Synthetic input: the main-window look-up, key presses and mouse sequences
// into the real windows, the text-field search and the accessibility wake-up.
//
// Events go to the window's platform window (QWindow), as the window system's
// own would: Qt then finds the focused widget for a key and the widget under
// the pointer for a press, and keeps the pressed widget for the moves and the
// release. The application's event filters (the model's key monitor) see
// them on the way.

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <chrono>

#include "Selbsttest.h"

namespace Selbsttest {

namespace {

// Milliseconds of system uptime, as events carry it.
quint64 zeitstempel() {
    using namespace std::chrono;
    return static_cast<quint64>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Tastendaten {
    Qt::Key taste;
    const char* zeichen;
};

Tastendaten daten(Taste t) {
    switch (t) {
        case Taste::eins: return {Qt::Key_1, "1"};
        case Taste::zwei: return {Qt::Key_2, "2"};
        case Taste::drei: return {Qt::Key_3, "3"};
        case Taste::zeilenende: return {Qt::Key_Return, "\r"};
        case Taste::leertaste: return {Qt::Key_Space, " "};
        case Taste::loeschen: return {Qt::Key_Backspace, "\b"};  // the delete key above Return
        case Taste::escape: return {Qt::Key_Escape, "\x1b"};
    }
    return {Qt::Key_unknown, ""};
}

QObject* ziel(QWidget& fenster) {
    if (QWindow* w = fenster.windowHandle()) return w;
    return &fenster;
}

void maus(QWidget& fenster, QEvent::Type art, QPointF punkt) {
    const Qt::MouseButtons gedrueckt = art == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton knopf = art == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const QPointF global = fenster.mapToGlobal(punkt);
    QMouseEvent e(art, punkt, punkt, global, knopf, gedrueckt, Qt::NoModifier,
                  QPointingDevice::primaryPointingDevice());
    e.setTimestamp(zeitstempel());
    QCoreApplication::sendEvent(ziel(fenster), &e);
}

}  // namespace

QWidget* hauptfenster() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QLatin1String("Vindora")) return w;
    return nullptr;
}

QWidget* erstesFenster() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return w;
    return nullptr;
}

void taste(Taste t, bool ansEnde, QWidget* in) {
    QWidget* fenster = in ? in : QApplication::activeWindow();
    if (!fenster) return;
    const Tastendaten d = daten(t);
    const QString text = QString::fromLatin1(d.zeichen);
    for (const QEvent::Type art : {QEvent::KeyPress, QEvent::KeyRelease}) {
        auto e = std::make_unique<QKeyEvent>(art, d.taste, Qt::NoModifier, text, false, 1);
        e->setTimestamp(zeitstempel());
        if (ansEnde) {
            QCoreApplication::postEvent(ziel(*fenster), e.release());
        } else {
            QCoreApplication::sendEvent(ziel(*fenster), e.get());
        }
    }
}

void vorbereiten(QWidget& fenster, bool inBlatt) {
    if (inBlatt) return;
    fenster.raise();
    fenster.activateWindow();
    if (QWindow* w = fenster.windowHandle()) w->requestActivate();
}

void aktivDann(QPointer<QWidget> fenster, double rest, std::function<void()> dann) {
    if (!fenster || QApplication::activeWindow() == fenster.data() || rest <= 0.0) {
        dann();
        return;
    }
    spaeter(0.01, [fenster, rest, dann = std::move(dann)] { aktivDann(fenster, rest - 0.01, dann); });
}

void klicken(QWidget& fenster, QPointF punkt) {
    maus(fenster, QEvent::MouseButtonPress, punkt);
    maus(fenster, QEvent::MouseButtonRelease, punkt);
}

void ziehen(QWidget& fenster, QPointF von, QPointF nach, int64_t schritte) {
    maus(fenster, QEvent::MouseButtonPress, von);
    for (int64_t k = 1; k <= schritte; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(schritte);
        maus(fenster, QEvent::MouseMove, von + (nach - von) * f);
    }
    maus(fenster, QEvent::MouseButtonRelease, nach);
}

QLineEdit* textfeld(QWidget* ansicht) {
    if (!ansicht) return nullptr;
    if (auto* feld = qobject_cast<QLineEdit*>(ansicht); feld && !feld->isReadOnly()) return feld;
    for (QObject* kind : ansicht->children())
        if (auto* w = qobject_cast<QWidget*>(kind))
            if (QLineEdit* feld = textfeld(w)) return feld;
    return nullptr;
}

void bedienhilfenWecken() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a) continue;
        for (int i = 0; i < a->childCount(); ++i) (void)a->child(i);
    }
}

}  // namespace Selbsttest
