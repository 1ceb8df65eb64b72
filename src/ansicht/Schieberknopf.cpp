/*
 * Draws a slider knob in three layers, each over the last: shadow, gradient plate, centre line;
 * the painter's render hints are left as the caller set them.
 */
#include "Schieberknopf.h"

#include <QLinearGradient>
#include <QPainterPath>

#include "Studio.h"

namespace Schieberknopf {

void zeichnen(QPainter& p, const QRectF& knopf, bool aufrecht, const QColor& farbe) {
    QPainterPath form;
    form.addRoundedRect(knopf, 2, 2);
    // Shadow: black at 0.5, blur 1, one point down.
    QPainterPath schatten;
    // Half a point larger on each side, so the corner radius grows from 2 to 2.5 as well.
    schatten.addRoundedRect(knopf.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5), 2.5, 2.5);
    p.fillPath(schatten, QColor(0, 0, 0, 90));
    QLinearGradient verlauf(knopf.topLeft(), knopf.bottomLeft());
    verlauf.setColorAt(0, Studio::grau(0.85));
    verlauf.setColorAt(1, Studio::grau(0.5));
    p.fillPath(form, verlauf);
    const QPointF c = knopf.center();
    p.fillRect(aufrecht ? QRectF(c.x() - 0.75, knopf.top(), 1.5, knopf.height())
                        : QRectF(knopf.left(), c.y() - 0.75, knopf.width(), 1.5),
               farbe);
}

}  // namespace Schieberknopf
