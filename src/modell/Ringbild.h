#pragma once
// Turns the core's ring data into the square picture a turntable shows: the
// whole loop laid around a circle, one angular segment per slice. Segment 0
// begins at twelve o'clock and the segments follow counter-clockwise.
//
// One pure function without state: it paints into a QImage of its own with
// QPainter and touches no shared object and no window, so the model calls it
// on any worker thread and tests compare its pixels headless. Best called in
// a task of the global thread pool: from any other thread Qt's raster engine
// splits large fills across that pool, which makes the colour wave several
// times slower.

#include <QImage>

#include <cstdint>
#include <optional>

#include "Darstellung.h"

namespace Ringbild {

// The base colour, red, green and blue in 0…1.
struct Farbe {
    double r = 0, g = 0, b = 0;
    bool operator==(const Farbe&) const = default;
};

// Draws `daten` into a transparent `pixel` × `pixel` image (RGBA, 8 bits,
// premultiplied alpha): the colour wave when `art` is "farbwelle", the band
// for one value per segment, otherwise one ring per band. Empty only when no
// image of that size can be made. Data whose values do not fill every segment
// and band it claims give the transparent image. Any thread.
std::optional<QImage> zeichne(const Ringdaten& daten, int64_t pixel, Farbe farbe);

}  // namespace Ringbild
