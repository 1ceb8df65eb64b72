#pragma once
// How a video's pictures stand: the display matrix a player applies (a
// quarter turn and a mirror, as phones write them), reduced to the exact
// map of pixel axes. A point (x, y) of the stored picture goes to
// (a x + c y, b x + d y), then the picture is moved back to the origin;
// y points down, so the usual portrait matrix (a 0, b 1, c -1, d 0) turns
// the picture a quarter clockwise. Angles between quarter turns snap to the
// nearest one. Pure values; any thread.

#include <QImage>

#include <cstdint>

struct Bildlage {
    int a = 1, b = 0, c = 0, d = 1;  // each -1, 0 or 1

    // From FFmpeg's 3 x 3 display matrix (16.16 fixed point, row-major
    // a b u / c d v / x y w); upright for none or a degenerate one.
    static Bildlage ausMatrix(const int32_t* matrix);
    // A turn by `grad` clockwise on screen (multiples of 90).
    static Bildlage gedreht(int grad);

    bool aufrecht() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    // The sides swap (a quarter turn).
    bool vertauscht() const { return a == 0; }
    // The upright size of a stored w x h picture.
    void aufrechteGroesse(double w, double h, double& breite, double& hoehe) const;
    // The stored picture turned upright (a copy; the same for upright).
    // Needs a 32-bit format.
    QImage aufrichten(const QImage& gespeichert) const;
    // The same into `ziel`, which must have the upright size and a 32-bit format.
    void aufrichten(const QImage& gespeichert, QImage& ziel) const;

    bool operator==(const Bildlage&) const = default;
};
