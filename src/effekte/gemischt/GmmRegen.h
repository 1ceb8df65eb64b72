#pragma once
// The code rain of "Matrix-Code", on the CPU: a grid of glyph cells 10 x 14
// pixels, one falling head per column with its speed and trail length, and
// one record per cell per frame (glyph, trail intensity, head flag, 0) for
// the draw kernel. Effect worker thread only; `schritt` writes into storage
// sized by `neu` and allocates nothing.

#include <cstdint>
#include <utility>
#include <vector>

#include "EffektUniforms.h"
#include "GmZufall.h"

class GmmRegen {
public:
    static constexpr int kZelleB = 10;
    static constexpr int kZelleH = 14;

    // (rows, columns) of the grid for a frame of b x h pixels (at least one each).
    static std::pair<int, int> form(int b, int h);

    // A new grid of `zeilen` x `spalten` with random glyphs, heads, speeds and trails.
    void neu(int zeilen, int spalten, GmZufall& z);
    // One frame: the heads move, spent columns restart above the top, and
    // `zellen` (rows x columns records, row-major) receives the cells.
    void schritt(GmZufall& z, std::vector<Vier>& zellen);

    std::pair<int, int> aktuelleForm() const { return {zeilen_, spalten_}; }
    const std::vector<int32_t>& glyphe() const { return glyphe_; }
    const std::vector<float>& koepfe() const { return koepfe_; }
    const std::vector<float>& tempo() const { return tempo_; }
    const std::vector<float>& spur() const { return spur_; }

private:
    int zeilen_ = 0;
    int spalten_ = 0;
    std::vector<int32_t> glyphe_;
    std::vector<float> koepfe_;
    std::vector<float> tempo_;
    std::vector<float> spur_;
};
