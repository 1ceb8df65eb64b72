#pragma once
// The small knob of the self-drawn tempo sliders: a rounded plate with a
// grey gradient from light at the top to dark at the bottom, a soft shadow
// one point down, and a coloured line across its middle, upright on the
// master slider and lying on the track sliders. Main thread only.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace Schieberknopf {

// Draws the knob in `knopf` with its line in `farbe`, 1.5 points thick and
// as long as the knob along `aufrecht` (upright) or across it.
void zeichnen(QPainter& p, const QRectF& knopf, bool aufrecht, const QColor& farbe);

}  // namespace Schieberknopf
