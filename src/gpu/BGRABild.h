#pragma once
// The plain picture between the application and the effects: 8-bit
// B, G, R, A per pixel (the memory order of QImage::Format_ARGB32 and
// _Premultiplied on little-endian machines), rows of breite * 4 bytes,
// row 0 at the top. Colours are premultiplied by alpha.

#include <cstdint>
#include <memory>
#include <vector>

struct BGRABild {
    int breite = 0;
    int hoehe = 0;
    std::vector<uint8_t> daten;

    BGRABild() = default;
    BGRABild(int b, int h) : breite(b), hoehe(h), daten(static_cast<size_t>(b) * static_cast<size_t>(h) * 4u, 0) {}

    uint8_t* pixel(int x, int y) { return daten.data() + (static_cast<size_t>(y) * breite + x) * 4u; }
    const uint8_t* pixel(int x, int y) const { return daten.data() + (static_cast<size_t>(y) * breite + x) * 4u; }
    bool operator==(const BGRABild&) const = default;
};

// The largest side a picture may have (the GPU's texture limit we ask for).
inline constexpr int kBildGrenze = 8192;

// A new black, transparent picture; nothing when a side is below 1 or above
// kBildGrenze.
std::shared_ptr<BGRABild> neuerBGRAPuffer(int breite, int hoehe);

// Draws `quelle` over `ziel` (same size) with source-over on premultiplied
// colours: where `quelle` is transparent, `ziel` keeps its content.
void ueberlagern(BGRABild& ziel, const BGRABild& quelle);
