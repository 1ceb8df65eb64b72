/*
 * Draws one line of text into a transparent premultiplied BGRA picture with FreeType, white over a
 * black outline, and measures such a line. `zeichnen` turns the output size into a position and
 * sizes through `lage`, then hands the fixed hint text to `zeile`. There each glyph's outline goes
 * through the rasteriser into two coverage planes, black and white, which are combined into pixels
 * at the end. All text work shares one face, whose size and current glyph are overwritten by each
 * call, so the lock is held from setting the size to the last glyph.
 */
#include "VwHinweis.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Gpuprotokoll.h"

namespace VwHinweis {

namespace {

// The library and the face, loaded on first use and kept for the process.
struct Schrift {
    FT_Library bibliothek = nullptr;
    FT_Face gesicht = nullptr;
    // Stays false when the library or the font file fails. The static in `schrift` is built once,
    // so such a failure lasts for the whole process and every text call then gives none.
    bool geladen = false;
};

std::mutex schriftSperre;

Schrift& schrift() {
    static Schrift s = [] {
        Schrift n;
        if (FT_Init_FreeType(&n.bibliothek) != 0) {
            Gpuprotokoll::schreibe("Hinweistext: FreeType nicht verfügbar");
            return n;
        }
        if (FT_New_Face(n.bibliothek, kSchriftDatei, 0, &n.gesicht) != 0) {
            Gpuprotokoll::schreibe(std::string("Hinweistext: Schrift fehlt: ") + kSchriftDatei);
            return n;
        }
        n.geladen = true;
        return n;
    }();
    return s;
}

// A coverage plane of the picture; spans are merged by their maximum.
struct Deckung {
    int b = 0;
    int h = 0;
    int grundlinie = 0;  // the picture row just below the outline's y = 0
    // One byte per pixel, row by row from the top, 0 for untouched and 255 for fully covered.
    std::vector<std::uint8_t> d;
};

// FreeType calls this for the spans of one scanline. Nothing before it limits the spans to the
// picture, so rows and columns outside are cut here. With the baseline at row 101, scanline 0
// lands in row 100 and scanline -1, part of a descender, in row 101.
void spannen(int y, int anzahl, const FT_Span* spannen, void* nutzer) {
    auto* dk = static_cast<Deckung*>(nutzer);
    // Scanline y covers [y, y + 1) above the baseline (y up).
    const int zeile = dk->grundlinie - 1 - y;
    if (zeile < 0 || zeile >= dk->h) return;
    std::uint8_t* z = dk->d.data() + static_cast<std::size_t>(zeile) * dk->b;
    for (int i = 0; i < anzahl; ++i) {
        const int von = std::max(0, static_cast<int>(spannen[i].x));
        const int bis = std::min(dk->b, static_cast<int>(spannen[i].x) + static_cast<int>(spannen[i].len));
        // The maximum keeps overlapping shapes, such as a stroke and its fill or two neighbouring
        // letters, from adding up past 255.
        for (int x = von; x < bis; ++x) z[x] = std::max(z[x], spannen[i].coverage);
    }
}

void fuellen(FT_Library bib, FT_Outline* umriss, Deckung& dk) {
    FT_Raster_Params p{};
    p.source = umriss;
    // Direct mode delivers spans to the callback instead of writing a bitmap, so strokes and fills
    // can be merged into one plane.
    p.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
    p.gray_spans = spannen;
    p.user = &dk;
    FT_Outline_Render(bib, umriss, &p);
}

}  // namespace

// The lower bound takes over below a width of 640, so small outputs keep text of 12 pixels.
double massstab(int breite) { return std::max(static_cast<double>(breite) / 1600.0, 0.4); }

// For 1600 x 900 the scale is 1: column 40, baseline 840, font size 30 and outline width 2.4.
Lage lage(int breite, int hoehe) {
    const double s = massstab(breite);
    Lage l;
    l.spalte = static_cast<int>(std::trunc(40.0 * s));
    l.grundlinie = static_cast<int>(std::trunc(static_cast<double>(hoehe) - 60.0 * s));
    l.groesse = 30.0 * s;
    l.linie = 0.4 * (4.0 * s + 2.0);
    return l;
}

std::optional<BGRABild> zeile(int breite, int hoehe, const std::string& zeilenText, double x, double grundlinie,
                              double groesse, double linie) {
    if (breite < 1 || hoehe < 1 || breite > kBildGrenze || hoehe > kBildGrenze) return std::nullopt;
    // Written as a negated comparison so that a NaN size is refused too.
    if (!(groesse > 0.0) || groesse > 4096.0 || !std::isfinite(x) || !std::isfinite(grundlinie)) return std::nullopt;
    std::lock_guard<std::mutex> halt(schriftSperre);
    Schrift& sch = schrift();
    if (!sch.geladen) return std::nullopt;
    // At 72 dpi a point equals a pixel, so the size is simply pixels in 1/64 units: 30 becomes
    // 1920.
    if (FT_Set_Char_Size(sch.gesicht, 0, static_cast<FT_F26Dot6>(std::lround(groesse * 64.0)), 72, 72) != 0)
        return std::nullopt;

    // A fractional baseline: the coverage rows start at the next whole row
    // and the outlines move up by the rest.
    const double zeileUnten = std::ceil(std::clamp(grundlinie, -1.0e6, 1.0e6));
    // A baseline of 100.25 gives row 101 and a shift of 0.75 x 64 = 48 units upwards, which puts
    // the outline's zero line back at 100.25.
    const auto hoch = static_cast<FT_Pos>(std::lround((zeileUnten - grundlinie) * 64.0));
    Deckung schwarz{breite, hoehe, static_cast<int>(zeileUnten),
                    std::vector<std::uint8_t>(static_cast<std::size_t>(breite) * hoehe, 0)};
    Deckung weiss = schwarz;
    FT_Stroker strich = nullptr;
    if (FT_Stroker_New(sch.bibliothek, &strich) != 0) return std::nullopt;
    // The stroker takes a radius, hence half the width: 2.4 pixels become 1.2 x 64, rounded to 77
    // units.
    FT_Stroker_Set(strich, static_cast<FT_Fixed>(std::lround(linie * 0.5 * 64.0)), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);

    FT_Pos stift = static_cast<FT_Pos>(std::lround(std::clamp(x, -1.0e6, 1.0e6) * 64.0));
    for (const char c : zeilenText) {
        // Each byte is one character code, so the text has to be plain ASCII. The cast keeps a
        // signed char from turning into a huge code. A glyph that fails to load is left out and
        // does not move the pen.
        if (FT_Load_Char(sch.gesicht, static_cast<unsigned char>(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            continue;
        FT_GlyphSlot slot = sch.gesicht->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // The outline first (fill and stroke in black), then the face in white.
            FT_Glyph glyphe = nullptr;
            if (FT_Get_Glyph(slot, &glyphe) == 0) {
                // The last argument lets the stroker replace the glyph and free the original, so
                // the single release below fits both success and failure.
                if (FT_Glyph_Stroke(&glyphe, strich, 1) == 0 && glyphe->format == FT_GLYPH_FORMAT_OUTLINE) {
                    FT_Outline* o = &reinterpret_cast<FT_OutlineGlyph>(glyphe)->outline;
                    FT_Outline_Translate(o, stift, hoch);
                    fuellen(sch.bibliothek, o, schwarz);
                }
                FT_Done_Glyph(glyphe);
            }
            FT_Outline_Translate(&slot->outline, stift, hoch);
            // The stroke only follows the contour, so the black plane needs the fill as well to be
            // closed under the white face.
            fuellen(sch.bibliothek, &slot->outline, schwarz);
            fuellen(sch.bibliothek, &slot->outline, weiss);
        }
        // The pen moves in 1/64 pixels and is not rounded between glyphs; a space moves it too,
        // though it has nothing to draw.
        stift += slot->advance.x;
    }
    FT_Stroker_Done(strich);

    BGRABild bild(breite, hoehe);
    for (std::size_t i = 0; i < weiss.d.size(); ++i) {
        const float w = weiss.d[i] / 255.0f;
        const float s = schwarz.d[i] / 255.0f;
        // White laid over black: a white byte of 128 on full black gives the pixel 128, 128, 128,
        // 255. Alpha is never below the colour, as premultiplied pixels require.
        const float a = w + s * (1.0f - w);
        const auto weissByte = static_cast<std::uint8_t>(std::lround(w * 255.0f));
        std::uint8_t* p = bild.daten.data() + i * 4;
        p[0] = p[1] = p[2] = weissByte;  // premultiplied white over black
        p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
    return bild;
}

// Sums the advances with the same size and load flags as `zeile`, so the result is how far its pen
// would travel. The outline's width is not included.
std::optional<double> zeilenBreite(const std::string& zeilenText, double groesse) {
    if (!(groesse > 0.0) || groesse > 4096.0) return std::nullopt;
    std::lock_guard<std::mutex> halt(schriftSperre);
    Schrift& sch = schrift();
    if (!sch.geladen) return std::nullopt;
    if (FT_Set_Char_Size(sch.gesicht, 0, static_cast<FT_F26Dot6>(std::lround(groesse * 64.0)), 72, 72) != 0)
        return std::nullopt;
    FT_Pos summe = 0;
    for (const char c : zeilenText) {
        if (FT_Load_Char(sch.gesicht, static_cast<unsigned char>(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            continue;
        summe += sch.gesicht->glyph->advance.x;
    }
    return static_cast<double>(summe) / 64.0;
}

std::optional<BGRABild> zeichnen(int breite, int hoehe) {
    if (breite < 1 || hoehe < 1 || breite > kBildGrenze || hoehe > kBildGrenze) return std::nullopt;
    const Lage l = lage(breite, hoehe);
    return zeile(breite, hoehe, text, l.spalte, l.grundlinie, l.groesse, l.linie);
}

}  // namespace VwHinweis
