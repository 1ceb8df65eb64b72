#pragma once
// Geometry of "Glitch-Dimension" on the CPU: the inverse of an affine map, a
// rotation matrix, a perspective map from four point pairs, and the list of
// vector shapes (lines, circles, ellipses) that its kernels paint with
// `grFormen`. Pure functions and a value type; any thread.

#include <array>
#include <optional>
#include <vector>

#include "EffektUniforms.h"

namespace gd {

using Affin = std::array<double, 6>;        // [a, b, c, d, e, f]: (a x + b y + c, d x + e y + f)
using Perspektiv = std::array<double, 9>;   // row by row, divided by the third row
struct Punkt {
    double x, y;
};
struct GanzPunkt {
    int64_t x, y;
};

// The inverse map; the identity when |det| <= 1e-12.
Affin affinInvers(const Affin& m);
// Rotation by `grad` degrees with `skala` about (cx, cy).
Affin drehMatrix(double cx, double cy, double grad, double skala);
// The map that sends the first four points of `nach` back onto those of
// `von`; none when the points are degenerate.
std::optional<Perspektiv> perspektive(const std::vector<Punkt>& von, const std::vector<Punkt>& nach);

// A colour R x 65536 + G x 256 + B as a float (exact below 2^24).
float farbe(int64_t r, int64_t g, int64_t b);

// Two four-float records per shape, in painting order.
struct Formen {
    std::vector<Vier> saetze;

    int zahl() const { return static_cast<int>(saetze.size() / 2); }
    void linie(double x0, double y0, double x1, double y1, int64_t dicke, float farbe);
    void kreis(double cx, double cy, double radius, float farbe);
    void ellipse(double cx, double cy, double halbX, double halbY, double grad, float farbe);
    // One line per consecutive pair of points.
    void polylinie(const std::vector<GanzPunkt>& punkte, int64_t dicke, float farbe);
    // Tile lists (see `kachelListen` below) of the shapes' boxes.
    std::vector<Vier> kachelListen(int breite, int hoehe) const;
};

// A box of pixel positions, bounds included; empty when lo > hi (or NaN).
struct Kasten {
    double x0, y0, x1, y1;
};
constexpr int kKachel = 16;
// Tile lists for a breite x hoehe target, to be placed at some record k > 0
// of a pass: (tiles across, tiles down, 0, 0), then per tile of kKachel x
// kKachel pixels, row by row, (first, end) into the numbers that follow four
// to a record: the boxes (widened by one pixel) that meet the tile, in order.
std::vector<Vier> kachelListen(const std::vector<Kasten>& kaesten, int breite, int hoehe);

}  // namespace gd
