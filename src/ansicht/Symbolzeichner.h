#pragma once
// The few pictograms the tiles, the header bar and the right-hand rack show
// on their buttons (play, stop, record, backward turn, sync arrows, waveform,
// scissors, export, book), painted with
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
    aufnahme,        // a ring round a filled dot (record)
    allesExport,     // an arrow up out of a tray over a second tray
    wellePlus,       // waveform bars with a plus badge
    buch,            // an open book
};

// Paints `symbol` centred in `feld` in `farbe`.
void zeichne(QPainter& p, Symbol symbol, const QRectF& feld, const QColor& farbe);

// The symbol as an icon of `seite` × `seite` pixels, in the normal and the
// disabled look (the disabled one at 40 % opacity).
QIcon icon(Symbol symbol, int seite, const QColor& farbe);

}  // namespace Symbolzeichner
