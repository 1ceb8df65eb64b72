#pragma once
// The few pictograms the tiles and the header bar show on their buttons
// (play, stop, backward turn, sync arrows, waveform, scissors), painted with
// QPainter so they look the same on every desktop and need no icon theme.
// Main thread (they paint).

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>

namespace Symbolzeichner {

enum class Symbol {
    spielen,        // filled triangle pointing right
    stopp,          // filled square with rounded corners
    zurueckdrehen,  // an open circle with an arrow head, turning anticlockwise
    sync,           // two arrows chasing each other round a circle
    welle,          // waveform bars under a small magnifying glass
    schere,
};

// Paints `symbol` centred in `feld` in `farbe`.
void zeichne(QPainter& p, Symbol symbol, const QRectF& feld, const QColor& farbe);

// The symbol as an icon of `seite` × `seite` pixels, in the normal and the
// disabled look (the disabled one at 40 % opacity).
QIcon icon(Symbol symbol, int seite, const QColor& farbe);

}  // namespace Symbolzeichner
