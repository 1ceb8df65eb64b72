#pragma once
// The start of a fluid simulation: the person mask reduced to a coarse grid
// of cells, four jittered particles in every cell the person fills, each
// remembering the pixel of the frozen scene it came from. Units: positions in
// grid cells (x right, y down), velocities in cells per second.
//
// Threads: a pure function of its inputs, made on the analysis queue.

#include <array>
#include <cstdint>
#include <vector>

#include "VwFeld.h"

struct VwSimStart {
    int gw = 0;          // grid width in cells
    int gh = 0;          // grid height in cells
    int boden = 0;       // floor row: cells from here down are solid
    float sx = 0.0f;     // cell width in pixels
    float sy = 0.0f;     // cell height in pixels
    float g = 0.0f;      // gravity in cells per second squared
    std::vector<std::array<float, 4>> teilchen;  // x, y, vx, vy
    std::vector<std::array<float, 2>> herkunft;  // origin in working-picture pixels
    float xSumme = 0.0f;

    VwSimStart() = default;
    // From the soft mask (one channel, 0..1), the cell size in pixels, the
    // floor row and the person's height in pixels, and a seed.
    VwSimStart(const VwFeld& maske, double zelle, int bodenZeile, int hoehePx, std::uint64_t saat);
};
