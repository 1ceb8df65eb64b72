#pragma once
// The glyph atlas of the family's text effects: one strip of characters in
// cells of zellB x zellH pixels, white on black with anti-aliasing, in DejaVu
// Sans Mono Bold at 0.8 x zellH pixels, each glyph centred in its cell by its
// advance and set on a baseline that centres ascent plus descent. Rows are
// stored top first, so a kernel reading v down a cell sees the glyph upright.
//
// The drawing is process-wide: drawn once per character list and cell size
// under its own lock (held for the whole look-up-or-draw, so two engines on
// two threads never draw the same atlas twice or see half an entry; no other
// lock is taken while it is held) and kept for the rest of the process. The
// GPU copy belongs to a GL context and so to the effect that uploads it
// (DmAtlasTextur): a process-wide texture would outlive its context.
//
// Text is drawn with FreeType and the font found through fontconfig, so the
// effects need no Qt application object on the thread that renders.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Textur.h"

struct DmAtlas {
    std::string schluessel;       // "<characters>|<zellB>x<zellH>"
    int zellB = 0;
    int zellH = 0;
    int breite = 0;               // characters x zellB
    int hoehe = 0;                // zellH
    std::vector<uint8_t> pixel;   // breite x hoehe grey bytes, top row first
    std::vector<float> deckung;   // per glyph: ink of its cell, 0 (empty) to 1 (full)
};

namespace DmGlyphen {

// "<characters>|<zellB>x<zellH>".
std::string schluessel(const std::string& zeichen, int zellB, int zellH);

// The atlas of `zeichen` (one byte per character) in cells of zellB x zellH:
// drawn on the first request, then the same object from the cache. Null when
// the font cannot be drawn or the request is out of range (no characters, a
// cell side outside 1...256); a failure is kept too, so it is not retried
// every frame.
std::shared_ptr<const DmAtlas> atlas(const std::string& zeichen, int zellB, int zellH);

// Number of drawings made so far in this process (for tests of the cache).
int gezeichnet();

}  // namespace DmGlyphen

// An effect's GPU copy of an atlas (one channel, 8 bits). Effect worker thread only.
class DmAtlasTextur {
public:
    // The texture of `a`, uploaded when `a` is another atlas than last time;
    // null when it cannot be made.
    const Textur* hol(const std::shared_ptr<const DmAtlas>& a);

private:
    std::shared_ptr<const DmAtlas> quelle_;
    Textur t_;
};
