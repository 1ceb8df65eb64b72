#pragma once
// The face layout shared by every face effect: 28 points in working-image
// pixels (x right, y down), built from a face rectangle and a few landmark
// means, and what is derived from them: the template face and its triangles,
// the crop box, the working size, the face frame and the key-frame curve.
//
//   0-19  ellipse around the face (0 towards the right eye, 5 chin, 10 towards
//         the left eye, 15 above the eyes)
//   20    left eye (smaller x)        21  right eye
//   22    nose                        23  left mouth corner
//   24    mouth centre                25  right mouth corner
//   26    upper lip                   27  lower lip
//
// Pure computation without state; the two template statics are made once per
// process on first use (thread-safe).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Punkt.h"

// Landmark means by the names of the detection: "leftEye", "rightEye", "nose",
// "outerLips", "mouthLeft", "mouthRight", "mouthTop", "mouthBottom".
using Merkmale = std::map<std::string, Punkt>;

// A face rectangle: top-left corner, width, height.
struct Gesichtsrechteck {
    float x = 0.0f;
    float y = 0.0f;
    float b = 0.0f;
    float h = 0.0f;
};

// A triangle as three indices into a point list.
using Dreieck = std::array<std::int32_t, 3>;

namespace GesichtsPunkte {

inline constexpr int anzahl = 28;
inline constexpr int kLinkesAuge = 20;
inline constexpr int kRechtesAuge = 21;
inline constexpr int kNase = 22;
inline constexpr int kMundLinks = 23;
inline constexpr int kMund = 24;
inline constexpr int kMundRechts = 25;
inline constexpr int kOberlippe = 26;
inline constexpr int kUnterlippe = 27;

// Crop box: x1 and y1 exclusive.
struct Ausschnitt {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    friend bool operator==(const Ausschnitt&, const Ausschnitt&) = default;
};

// Always 28 points; a missing feature takes its box-relative default.
std::vector<Punkt> aus(const Gesichtsrechteck& rechteck, const Merkmale& merkmale);
// "mouthLeft", "mouthRight" and, when points qualify, "mouthTop" and
// "mouthBottom" from the outer-lip contour.
Merkmale lippen(const std::vector<Punkt>& punkte);
// The size scaled to at most `maxSeite` on the long side, halves to even.
std::pair<int, int> arbeitsgroesse(int breite, int hoehe, int maxSeite);
// The box around the points with a margin of rand × their width (at least 8
// px), clipped to the image; none when a side is below `minimum`.
std::optional<Ausschnitt> ausschnitt(const std::vector<Punkt>& punkte, int breite, int hoehe, float rand, int minimum);

// The template face: `aus` of (0, 0, 100, 120) without features.
const std::vector<Punkt>& vorlage();
// Its Delaunay triangles, shared by every effect that uses them.
const std::vector<Dreieck>& vorlageDreiecke();

}  // namespace GesichtsPunkte

// The frame of a face derived from points 0, 10, 20, 21 and 26.
struct GesichtsGeometrie {
    std::vector<Punkt> punkte;
    float augenAbstand = 1e-5f;  // at least 1e-5
    Punkt achse;                 // unit vector from point 20 to point 21
    Punkt unten;                 // (−achse.y, achse.x)
    float breite = 1.0f;         // |p0 − p10|, at least 1
    Punkt mitte;                 // halfway between the eye midpoint and the upper lip
    float winkel = 0.0f;         // of the eye vector, degrees

    // At least 28 points.
    explicit GesichtsGeometrie(std::vector<Punkt> punkte);
    // Face coordinates (u across, v down, in face widths) to image pixels.
    Punkt bild(float u, float v) const;
};

// Key-frame curve: smoothstep between the keys (time, value) in rising time
// order; the last value at and after the last key. At least one key.
double phase(double t, const std::vector<std::pair<double, double>>& keys);
