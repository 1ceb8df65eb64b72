#pragma once
// The watch-mode hint of the transformations: one line of white text with a
// black outline near the lower left of a transparent picture of the output
// size, premultiplied B, G, R, A. Drawn with FreeType and DejaVu Sans, the
// system's sans face, so the effects need no Qt application object.
//
// Threads: any; the font is loaded once under a lock and used under it.

#include <optional>
#include <string>

#include "BGRABild.h"

namespace VwHinweis {

inline constexpr const char* text = "Hintergrund wird gemerkt - jetzt ins Bild treten";
inline constexpr const char* kSchriftDatei = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Scale for an output width: max(w / 1600, 0.4).
double massstab(int breite);

// Where the text goes for an output of w x h at scale s: the first column
// trunc(40 s), the baseline trunc(h - 60 s) rows below the top, the font
// size 30 s pixels and the outline width 0.4 (4 s + 2).
struct Lage {
    int spalte = 0;
    int grundlinie = 0;
    double groesse = 0.0;
    double linie = 0.0;
};
Lage lage(int breite, int hoehe);

// One line of text, white over a black outline, on a transparent picture of
// breite x hoehe: the pen starts at column x, the baseline lies `grundlinie`
// rows below the top (both may be fractional); font size and outline width
// in pixels. None when the size is unusable or the font cannot be loaded.
std::optional<BGRABild> zeile(int breite, int hoehe, const std::string& text, double x, double grundlinie,
                              double groesse, double linie);
// The advance width of the line at the font size; none without the font.
std::optional<double> zeilenBreite(const std::string& text, double groesse);

// The hint picture; none when the size is unusable or the font cannot be
// loaded (the live picture is then shown without the hint).
std::optional<BGRABild> zeichnen(int breite, int hoehe);

}  // namespace VwHinweis
