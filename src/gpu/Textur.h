#pragma once
// A GL texture owned by one object (move-only). Pictures are `bgra8`: the
// design's BGRA8 picture, kept as RGBA8 on the GPU (compute shaders cannot
// store BGRA8) and moved to and from the CPU as B, G, R, A bytes, so kernels
// see r, g, b in their own order. Every texture is "row 0 = top".
// Make, use and destroy only on the thread that holds the GL context.

#include <cstdint>
#include <string>

#include "BGRABild.h"

enum class Texturformat {
    bgra8,    // pictures (GLSL image format rgba8)
    r8,       // one 8-bit normalised channel (r8)
    rg8,      // (rg8)
    r16f,     // (r16f)
    rg16f,    // (rg16f)
    rgba16f,  // (rgba16f)
    r32f,     // (r32f)
    rg32f,    // (rg32f)
    rgba32f,  // (rgba32f)
    r32ui,    // integer, read with texelFetch or imageLoad (r32ui)
};

struct TexturBeschreibung {
    Texturformat format = Texturformat::bgra8;
    int breite = 1;
    int hoehe = 1;
    int schichten = 0;      // 0: a plain 2D texture; n >= 1: a 2D array of n layers
    bool mipmaps = false;   // full mipmap chain (filled by mipmapsErzeugen)
    // A 1D array with one layer per row (hoehe layers, at most 2048; no
    // schichten, no mipmaps). Kernels read it as sampler1DArray and write
    // it as image1DArray at (x, row); a linear read then filters along its
    // row only, which costs llvmpipe about 60 % of a 2D read.
    bool zeilen = false;
};

class Textur {
public:
    Textur() = default;
    ~Textur();
    Textur(Textur&& t) noexcept;
    Textur& operator=(Textur&& t) noexcept;
    Textur(const Textur&) = delete;
    Textur& operator=(const Textur&) = delete;

    // A new texture, or an empty one (false) when the GPU refuses or a side
    // is below 1 or above kBildGrenze.
    static Textur erzeugen(const TexturBeschreibung& b);

    explicit operator bool() const { return id_ != 0; }
    uint32_t id() const { return id_; }
    int breite() const { return b_.breite; }
    int hoehe() const { return b_.hoehe; }
    Texturformat format() const { return b_.format; }
    const TexturBeschreibung& beschreibung() const { return b_; }
    bool istFeld() const { return b_.schichten > 0; }
    bool istZeilenfeld() const { return b_.zeilen; }
    // True when the texture exists with this width and height (and format).
    bool passt(int breite, int hoehe) const { return id_ != 0 && b_.breite == breite && b_.hoehe == hoehe; }
    bool passt(const Textur& t) const { return passt(t.breite(), t.hoehe()); }

    // Picture transfer (bgra8 only; the picture must have the texture's size).
    bool hochladen(const BGRABild& bild);
    BGRABild auslesen() const;
    // Raw transfer of level 0 (layer `schicht` of an array) in the format's
    // own channel layout (floats for the float formats, bytes for r8/rg8,
    // uint32 for r32ui); `bytes` must hold the whole level.
    bool rohHochladen(const void* daten, int schicht = 0);
    bool rohAuslesen(void* daten, size_t bytes) const;
    size_t rohGroesse() const;
    void mipmapsErzeugen();

    // Internal GL format and the GLSL image format name.
    static uint32_t glFormat(Texturformat f);
    static const char* bildformat(Texturformat f);
    static bool ganzzahlig(Texturformat f) { return f == Texturformat::r32ui; }

private:
    uint32_t id_ = 0;
    TexturBeschreibung b_;
};
