#pragma once
// Pure CPU image operations on `VwFeld` for the scene preparation of the
// transformation effects. They follow the arithmetic conventions of the usual
// image library (kernel size from sigma, reflect-101 borders, half-pixel
// sample centres, border modes 0, 1, 2) in 32-bit floats.
//
// Stateless and reentrant: they run on the analysis queues or the caller's
// thread; every result is fresh storage and the inputs are never changed.
// Sizes are the caller's duty (arrays of b × h × k values, b × h mask bytes).

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "VwFeld.h"

namespace VwCV {

// Bounding box of the set pixels: first column and row, width, height.
struct Kasten {
    int x = 0;
    int y = 0;
    int b = 0;
    int h = 0;
    friend bool operator==(const Kasten&, const Kasten&) = default;
};

// Odd kernel size: round(sigma × (u8 ? 6 : 8) + 1), at least 0, or-ed with 1.
int kernGroesse(float sigma, bool u8);
// n normalised Gaussian weights centred on (n − 1) / 2.
std::vector<float> gaussKern(float sigma, int n);
// Separable Gaussian blur, reflect-101 borders; without sigmaY both axes use
// sigmaX. With u8 every result is rounded half up (no clamping).
VwFeld gauss(const VwFeld& feld, float sigmaX, std::optional<float> sigmaY = std::nullopt, bool u8 = false);
// Bilinear resize with half-pixel centres, all channels; `runden` rounds half up.
VwFeld linear(const VwFeld& feld, int breite, int hoehe, bool runden = false);
// Per target index, the (source index, weight) pairs of an area resize.
std::vector<std::vector<std::pair<int, float>>> gewichte(int quellLaenge, int zielLaenge);
// Area-weighted resize, all channels.
VwFeld flaeche(const VwFeld& feld, int breite, int hoehe);
// Samples `quelle` at the positions in channel 0 of the two maps (output of the
// maps' size). `rand`: 0 constant zero, 1 replicate, any other reflect
// (position −1 reads 0). `naechster` picks the nearest pixel instead of bilinear.
VwFeld remap(const VwFeld& quelle, const VwFeld& xKarte, const VwFeld& yKarte, int rand, bool naechster = false);
// Differences of channel 0: first along y (between rows), then along x.
std::pair<VwFeld, VwFeld> gradient(const VwFeld& feld);
// Exact Euclidean distance of each pixel to the nearest unset (zero) pixel.
// With `randNull` the cells just outside the image count as unset.
VwFeld abstand(const std::vector<std::uint8_t>& maske, int breite, int hoehe, bool randNull);
// Bounding box of the nonzero bytes; none when no byte is set.
std::optional<Kasten> rahmen(const std::vector<std::uint8_t>& maske, int breite, int hoehe);
// Binary dilation (`dehnen`) or erosion with a k × k square; cells outside the
// image are ignored. The result holds only 0 and 1.
std::vector<std::uint8_t> morph(const std::vector<std::uint8_t>& maske, int breite, int hoehe, int k, bool dehnen);

}  // namespace VwCV
