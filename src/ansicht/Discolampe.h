#pragma once
// One stage lamp of the light organ: a chrome housing, a dark recess, a
// coloured lens that lights with `hell` (0 … 1), its Fresnel rings and a
// highlight, with a glow that reaches 1.4 times the lamp's size when lit.
//
// The layers that do not change with the brightness, and the two that only
// fade with it (glow and lit lens), are kept as pictures per size and
// colour (`Bilder`), so a redraw only blends four pictures.
// A value that draws itself into a square; main thread only.

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

struct Discolampe {
    QColor farbe;
    double hell = 0;

    // The layers of a lamp of size `d` at `pixelProPunkt`: each picture is
    // 1.4 d square with the lamp in its middle.
    struct Bilder {
        double d = 0;
        double pixelProPunkt = 0;
        QColor farbe;
        QImage glut;   // the glow, at full brightness
        QImage grund;  // housing, recess, dark lens
        QImage licht;  // the lit lens, at full brightness
        QImage oben;   // lens rings and highlight
    };
    Bilder bilder(double d, double pixelProPunkt) const;

    // Draws the lamp centred in `feld`, d = the smaller side; the glow
    // reaches 0.2 d beyond it on every side. `merker` keeps the pictures
    // between redraws (made anew when size or colour change).
    void zeichnen(QPainter& p, const QRectF& feld, Bilder& merker) const;
    void zeichnen(QPainter& p, const QRectF& feld) const;
};
