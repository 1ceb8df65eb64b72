/*
 * Puts one shared event filter on the value controls below a widget; for an unfocused control it
 * swallows the wheel event and sends a copy to the viewport of the nearest enclosing scroll area.
 */
#include "Radsperre.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class Radfilter final : public QObject {
protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() != QEvent::Wheel) return false;
        auto* regler = qobject_cast<QWidget*>(objekt);
        if (!regler || regler->hasFocus()) return false;
        const auto* rad = static_cast<QWheelEvent*>(ereignis);
        // The nearest scrolling area around the control scrolls instead.
        for (QWidget* w = regler->parentWidget(); w; w = w->parentWidget()) {
            auto* bereich = qobject_cast<QAbstractScrollArea*>(w);
            if (!bereich) continue;
            QWidget* flaeche = bereich->viewport();
            QWheelEvent weiter(flaeche->mapFromGlobal(rad->globalPosition()), rad->globalPosition(), rad->pixelDelta(),
                               rad->angleDelta(), rad->buttons(), rad->modifiers(), rad->phase(), rad->inverted(),
                               rad->source());
            QCoreApplication::sendEvent(flaeche, &weiter);
            return true;
        }
        // With no scroll area above, the control still gets nothing, and the ignored event can go
        // on to its parent.
        ereignis->ignore();
        return true;
    }
};

Radfilter& radfilter() {
    static Radfilter filter;
    return filter;
}

void sperren(QWidget* regler) {
    // WheelFocus contains the bits of StrongFocus, so the whole mask is compared; a control with
    // NoFocus keeps its policy.
    if ((regler->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) regler->setFocusPolicy(Qt::StrongFocus);
    regler->installEventFilter(&radfilter());
}

}  // namespace

namespace Radsperre {

void anwenden(QWidget& bereich) {
    // Scroll bars are sliders by class too, and must go on scrolling without focus. Repeated calls
    // do no harm, since Qt keeps a filter installed once per object.
    for (QAbstractSlider* s : bereich.findChildren<QAbstractSlider*>())
        if (!qobject_cast<QScrollBar*>(s)) sperren(s);
    for (QAbstractSpinBox* s : bereich.findChildren<QAbstractSpinBox*>()) sperren(s);
    for (QComboBox* c : bereich.findChildren<QComboBox*>()) sperren(c);
}

}  // namespace Radsperre
