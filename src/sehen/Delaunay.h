#pragma once
// Delaunay triangulation of a point set (Bowyer-Watson in double precision,
// with a repair of very flat dents in the hull) and the affine map between two
// triangles, for the face meshes. Pure functions.

#include <array>
#include <utility>
#include <vector>

#include "GesichtsPunkte.h"
#include "Punkt.h"

namespace Delaunay {

// Affine rows (A, B, C) and (D, E, F): (x, y) ↦ (A x + B y + C, D x + E y + F).
using AffinZeilen = std::pair<std::array<float, 3>, std::array<float, 3>>;

// Index triples into `punkte`, every one counter-clockwise in image terms
// (cross(b − a, c − a) > 0); nearly degenerate triangles are left out.
std::vector<Dreieck> dreiecke(const std::vector<Punkt>& punkte);
// The rows that send the corners of `von` to those of `nach` (Cramer's rule in
// double precision). A degenerate source gives non-finite rows; the caller decides.
AffinZeilen affin(const std::array<Punkt, 3>& von, const std::array<Punkt, 3>& nach);

}  // namespace Delaunay
