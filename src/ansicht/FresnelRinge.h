#pragma once
// The rings of a stage lamp's Fresnel lens: six thin white circles round the
// centre at 1/7 … 6/7 of the radius. Rasterised once per size into a
// picture, since every lamp of the light organ draws them on every redraw.
//
// Main thread only.

#include <QImage>
#include <QRectF>

class QPainter;

namespace FresnelRinge {

// The rings as a clear picture `seite` points square at `pixelProPunkt`.
QImage bild(double seite, double pixelProPunkt);

// Draws the rings centred in `feld` (the radius is half its smaller side),
// from a picture kept for the last size asked.
void zeichnen(QPainter& p, const QRectF& feld);

}  // namespace FresnelRinge
