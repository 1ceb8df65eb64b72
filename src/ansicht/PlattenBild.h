#pragma once
// A crate record as a small vinyl disc: dark grooved vinyl, a label in the
// slot's colour with the slot number, a mark and the spindle hole; and the
// fixed sheen laid over it. Pure geometry on the size it is given, so the
// same drawing serves the crate button, the slots and tests on a QImage.
//
// A record is equal to another when colour and number are equal; its users
// keep the drawn disc as an image and draw it anew only when that changes,
// so a spinning record costs one rotated image copy per frame.
//
// Main thread only (it paints).

#include <QColor>
#include <QPainter>
#include <QSizeF>

#include <vector>

struct PlattenBild {
    QColor farbe;     // the label's colour
    int nummer = 0;   // the number printed on the label

    bool operator==(const PlattenBild& o) const { return farbe == o.farbe && nummer == o.nummer; }

    // One groove: its radius and its opacity (brighter every third ring).
    struct Rille {
        double radius = 0.0;
        double deckkraft = 0.0;
    };
    // The grooves of a record of diameter `d` (the smaller side), outside in;
    // the ring that would fall on the gap between two tracks is left out.
    static std::vector<Rille> rillen(double d);
    static double rillenBreite(double d);
    static double lochRadius(double d);
    static double schriftGroesse(double d);

    // Draws the record centred in a canvas of `groesse`.
    void zeichne(QPainter& p, QSizeF groesse) const;
};

// The two soft highlights over the grooves; they do not turn with the record.
struct PlattenGlanz {
    static void zeichne(QPainter& p, QSizeF groesse);
};
