#pragma once
// The on-screen display of the tape recorder: a transparent layer with
// premultiplied alpha, drawn on the CPU (FreeType, URW's Nimbus Sans, the
// sans face of fonts-urw-base35, found through fontconfig, or any other sans
// where that is missing), uploaded once and redrawn only when its
// content key or its size changes. The kernel function `nvhs_osd` lays it
// over a band picture. Effect worker thread only; the font itself is shared
// under a lock.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Textur.h"

// A w x h drawing surface: bytes R, G, B, A per pixel, premultiplied, top row first.
struct NativVHSLeinwand {
    int breite = 0;
    int hoehe = 0;
    std::vector<uint8_t> rgba;
};

class NativVHSOSD {
public:
    using Zeichner = std::function<void(NativVHSLeinwand&, int, int)>;

    // The layer for key K at w x h: the kept texture when key and size match,
    // else drawn anew by `zeichnen`; null when no texture can be made.
    const Textur* anfordern(const std::string& k, int w, int h, const Zeichner& zeichnen);

    // One line of text: (x, y) is the start of the baseline from the left
    // and top edge of a layer `hoehe` pixels high; 28 x skala pixels high;
    // with `rand` a dark outline 2 pixels wide is drawn first.
    static void text(NativVHSLeinwand& l, const std::string& s, double x, double y, double skala,
                     const std::array<double, 3>& farbe, int hoehe, bool rand);

    // A filled triangle, corners in pixels from the left and top edge (pixel
    // (x, y) covers x..x+1, y..y+1), coverage from 4 x 4 samples per pixel.
    static void dreieck(NativVHSLeinwand& l, const std::array<std::array<double, 2>, 3>& ecken,
                        const std::array<double, 3>& farbe);

    // A filled circle around (mx, my) in the same pixel coordinates.
    static void kreis(NativVHSLeinwand& l, double mx, double my, double r, const std::array<double, 3>& farbe);

    // The font file of the first of `familien` that fontconfig has under
    // that name, else fontconfig's choice for any sans; none when it names
    // no readable file.
    static std::optional<std::string> schriftSuchen(const std::vector<std::string>& familien);
    // Where the face is read from (looked up once); an error text when it
    // cannot be used.
    static std::optional<std::string> schriftPfad();
    static std::optional<std::string> schriftFehler();

    std::string schluessel;
    Textur textur;
    int gezeichnet = 0;  // how often the layer was drawn (for tests)
};
