/*
 * Paints a faint rounded frame across its whole area and lets mouse events through to whatever
 * lies beneath.
 */
#include "Platzhalter.h"

#include <QPainter>

Platzhalter::Platzhalter(const QString& name, QWidget* eltern) : QWidget(eltern) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Platzhalter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards keeps the border inside.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (r.width() <= 0 || r.height() <= 0) return;
    p.setPen(QPen(QColor(255, 255, 255, 26), 1));
    p.setBrush(QColor(255, 255, 255, 10));
    p.drawRoundedRect(r, 10, 10);
}
