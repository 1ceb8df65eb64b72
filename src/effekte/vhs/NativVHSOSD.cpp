/*
 * Draws text, circles and triangles on the CPU into a premultiplied RGBA surface and keeps the
 * finished layer as a texture. A request that misses the kept key or size runs the caller's
 * drawing callback, which can use the static drawing functions here, then reorders the bytes and
 * uploads them. Text goes through one process-wide FreeType face, opened on first use from a path
 * that fontconfig supplies, and a lock serialises its use. Glyph bitmaps and sampled shapes are
 * blended with the same source-over formula.
 */
#include "NativVHSOSD.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "Gpuprotokoll.h"

namespace {

// The lock is needed even for plain drawing: each text call changes the face's size and glyph
// slot, and the stroker keeps state too.
struct Schrift {
    std::mutex sperre;
    FT_Library bib = nullptr;
    FT_Face gesicht = nullptr;
    FT_Stroker strich = nullptr;
    // Set exactly when no face could be opened; a missing stroker alone is not an error.
    std::optional<std::string> fehler;
};

Schrift& schrift() {
    // The static initialiser runs once, even when several threads arrive together, and a failed
    // start is not tried again.
    static Schrift* s = [] {
        auto* neu = new Schrift;  // lives as long as the program
        const std::optional<std::string> pfad = NativVHSOSD::schriftPfad();
        if (FT_Init_FreeType(&neu->bib) != 0) {
            neu->fehler = "FreeType kann nicht gestartet werden";
        } else if (!pfad) {
            neu->fehler = "keine serifenlose Schrift gefunden (Paket fonts-urw-base35 installieren)";
        } else if (FT_New_Face(neu->bib, pfad->c_str(), 0, &neu->gesicht) != 0) {
            neu->fehler = "Schrift unlesbar: " + *pfad + " (Paket fonts-urw-base35 installieren)";
            // text() tests this pointer to decide whether it can draw at all, so it has to be null
            // after a failed open.
            neu->gesicht = nullptr;
        } else if (FT_Stroker_New(neu->bib, &neu->strich) != 0) {
            // Without a stroker text is still drawn, just without its outline.
            neu->strich = nullptr;
        }
        if (neu->fehler) Gpuprotokoll::schreibe("VHS-Anzeige: " + *neu->fehler);
        return neu;
    }();
    return *s;
}

// Code points of a UTF-8 text (malformed bytes are skipped).
std::vector<uint32_t> zeichen(const std::string& s) {
    std::vector<uint32_t> z;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces, or -1 for a byte that
        // cannot start a character.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the string is skipped too, so the loop below never
        // reads past it.
        if (n < 0 || i + static_cast<size_t>(n) >= s.size()) {
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: for C3 A4, n is 1, C3 & 1F gives 3, and (3
        // << 6) | 24 gives E4, all in hexadecimal.
        uint32_t cp = n == 0 ? c : (c & (0x3F >> n));
        for (int k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        z.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return z;
}

// Coverage of one bitmap laid over the surface in a colour of alpha 1.
void einlegen(NativVHSLeinwand& l, const FT_Bitmap& bm, int links, int oben, const std::array<double, 3>& farbe) {
    for (unsigned r = 0; r < bm.rows; ++r) {
        const int y = oben + static_cast<int>(r);
        if (y < 0 || y >= l.hoehe) continue;
        for (unsigned c = 0; c < bm.width; ++c) {
            const int x = links + static_cast<int>(c);
            if (x < 0 || x >= l.breite) continue;
            // Rows are stepped by pitch, not width, because FreeType may pad them.
            const double a = bm.buffer[static_cast<ptrdiff_t>(r) * bm.pitch + c] / 255.0;
            if (a <= 0) continue;
            uint8_t* p = &l.rgba[(static_cast<size_t>(y) * l.breite + x) * 4];
            // Source-over on premultiplied values: white at coverage 128/255 turns an empty pixel
            // into 128 in colour and alpha, and the same again gives 192.
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(farbe[k] * 255.0 * a + p[k] * (1.0 - a)));
            p[3] = static_cast<uint8_t>(std::lround(255.0 * a + p[3] * (1.0 - a)));
        }
    }
}

}  // namespace

namespace {

// fontconfig's best match for `familie` in the regular style: its file, and
// whether one of its family names is `familie`.
struct VhsOsdTreffer {
    std::string datei;
    bool benannt = false;
};

std::optional<VhsOsdTreffer> vhsOsdTreffer(FcConfig* konfig, const std::string& familie) {
    const auto* gesucht = reinterpret_cast<const FcChar8*>(familie.c_str());
    FcPattern* muster = FcPatternCreate();
    if (!muster) return std::nullopt;
    FcPatternAddString(muster, FC_FAMILY, gesucht);
    FcPatternAddInteger(muster, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(muster, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions have to run before the match: they apply the configured aliases and fill
    // in whatever the request left open.
    FcConfigSubstitute(konfig, muster, FcMatchPattern);
    FcDefaultSubstitute(muster);
    FcResult ergebnis = FcResultNoMatch;
    FcPattern* treffer = FcFontMatch(konfig, muster, &ergebnis);
    FcPatternDestroy(muster);
    if (!treffer) return std::nullopt;
    std::optional<VhsOsdTreffer> aus;
    FcChar8* datei = nullptr;
    if (FcPatternGetString(treffer, FC_FILE, 0, &datei) == FcResultMatch && datei) {
        aus.emplace();
        // The string belongs to the matched pattern, so it is copied before that pattern is
        // destroyed.
        aus->datei = reinterpret_cast<const char*>(datei);
        FcChar8* name = nullptr;
        // A font can carry several family names; the loop ends at the first index without a value.
        for (int i = 0; FcPatternGetString(treffer, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (name && FcStrCmpIgnoreCase(name, gesucht) == 0) aus->benannt = true;
    }
    FcPatternDestroy(treffer);
    return aus;
}

// Opening the file is the test, since a font being listed does not prove that this process may
// read it.
bool vhsOsdLesbar(const std::string& pfad) {
    FILE* f = std::fopen(pfad.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

std::optional<std::string> NativVHSOSD::schriftSuchen(const std::vector<std::string>& familien) {
    // fontconfig answers every request with some font: a family counts only
    // when the match carries its name.
    FcConfig* konfig = FcInitLoadConfigAndFonts();
    if (!konfig) return std::nullopt;
    std::optional<std::string> pfad;
    for (const std::string& familie : familien) {
        const auto t = vhsOsdTreffer(konfig, familie);
        if (t && t->benannt && vhsOsdLesbar(t->datei)) {
            pfad = t->datei;
            break;
        }
    }
    // The name is not compared here: "sans-serif" is a generic alias, and the font behind it
    // usually has another name.
    if (!pfad) {
        const auto t = vhsOsdTreffer(konfig, "sans-serif");
        if (t && vhsOsdLesbar(t->datei)) pfad = t->datei;
    }
    // This configuration was loaded for the one search, so it is released here; pfad holds its own
    // copy of the name.
    FcConfigDestroy(konfig);
    return pfad;
}

std::optional<std::string> NativVHSOSD::schriftPfad() {
    // Searched once per process, so a font installed later is noticed only after a restart. The
    // initialiser of schrift() calls this function, so it must not call schrift() in turn.
    static const std::optional<std::string> pfad = schriftSuchen({"Nimbus Sans"});
    return pfad;
}

// The first call may start FreeType and open the face; an empty result means text() has a face to
// draw with.
std::optional<std::string> NativVHSOSD::schriftFehler() {
    Schrift& s = schrift();
    std::lock_guard lock(s.sperre);
    return s.fehler;
}

void NativVHSOSD::text(NativVHSLeinwand& l, const std::string& str, double x, double y, double skala,
                       const std::array<double, 3>& farbe, int hoehe, bool rand) {
    Schrift& s = schrift();
    std::lock_guard lock(s.sperre);
    // Without a face the call leaves the surface as it is; schriftFehler() tells why.
    if (!s.gesicht) return;
    const double groesse = 28.0 * skala;
    // The negated comparison also turns away NaN, and the upper limit bounds the size of the glyph
    // bitmaps.
    if (!(groesse > 0) || groesse > 4096) return;
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: skala 0.5 gives 14 pixels, passed
    // as 896.
    FT_Set_Char_Size(s.gesicht, 0, static_cast<FT_F26Dot6>(std::lround(groesse * 64.0)), 72, 72);
    // The baseline from the top of the surface; a layer `hoehe` high may differ from the surface.
    const double grundTop = (y + 0.5) + (l.hoehe - hoehe);
    const std::vector<uint32_t> z = zeichen(str);
    const auto durchgang = [&](bool umriss) {
        double stift = x + 0.5;
        for (const uint32_t cp : z) {
            // A character that fails to load is left out without moving the pen. Embedded bitmaps
            // are refused because the shift and the stroker need outlines.
            if (FT_Load_Char(s.gesicht, cp, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
            const double vorschub = s.gesicht->glyph->advance.x / 64.0;
            FT_Glyph g = nullptr;
            if (FT_Get_Glyph(s.gesicht->glyph, &g) == 0) {
                // The pen is split into a whole pixel and a fraction: 12.3 gives pixel 12 and a
                // shift of 19/64. The vertical shift is negated because FreeType's y axis points
                // up.
                const double gx = std::floor(stift), gy = std::floor(grundTop);
                FT_Vector d{static_cast<FT_Pos>(std::lround((stift - gx) * 64.0)),
                            -static_cast<FT_Pos>(std::lround((grundTop - gy) * 64.0))};
                FT_Glyph_Transform(g, nullptr, &d);
                bool gut = true;
                if (umriss) {
                    // The radius of 64 is one pixel in 1/64 units, so the stroke reaches one pixel
                    // to either side of the contour.
                    FT_Stroker_Set(s.strich, 64, FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER, 4 << 16);
                    gut = s.strich && FT_Glyph_Stroke(&g, s.strich, 1) == 0;
                }
                // On success this call frees the old glyph and puts the bitmap in g; on failure g
                // keeps the old one. Either way a single FT_Done_Glyph below is right.
                if (gut && FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                    auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
                    einlegen(l, bg->bitmap, static_cast<int>(gx) + bg->left, static_cast<int>(gy) - bg->top,
                             umriss ? std::array<double, 3>{10 / 255.0, 10 / 255.0, 10 / 255.0} : farbe);
                }
                FT_Done_Glyph(g);
            }
            stift += vorschub;
        }
    };
    // The outline pass covers the whole line first, so that no letter's dark edge falls on the
    // fill of its neighbour.
    if (rand && s.strich) durchgang(true);
    durchgang(false);
}

namespace {
// Lays colour `farbe` over the pixels inside `drin` (tested at 4 x 4 samples per pixel) of the box x0..x1, y0..y1.
template <class Drin>
void abdecken(NativVHSLeinwand& l, double ax, double ay, double bx, double by, const std::array<double, 3>& farbe,
              Drin drin) {
    // The box is clipped to the surface; a shape wholly outside leaves an empty range and draws
    // nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor(ax))), x1 = std::min(l.breite - 1, static_cast<int>(std::floor(bx)));
    const int y0 = std::max(0, static_cast<int>(std::floor(ay))), y1 = std::min(l.hoehe - 1, static_cast<int>(std::floor(by)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int n = 0;
            // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis; 8 hits of 16
            // give a coverage of 0.5.
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) n += drin(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
            if (n == 0) continue;
            const double al = n / 16.0;
            uint8_t* p = &l.rgba[(static_cast<size_t>(y) * l.breite + x) * 4];
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(farbe[k] * 255.0 * al + p[k] * (1.0 - al)));
            p[3] = static_cast<uint8_t>(std::lround(255.0 * al + p[3] * (1.0 - al)));
        }
}
}  // namespace

void NativVHSOSD::kreis(NativVHSLeinwand& l, double mx, double my, double r, const std::array<double, 3>& farbe) {
    abdecken(l, mx - r, my - r, mx + r, my + r, farbe,
             [&](double x, double y) { return (x - mx) * (x - mx) + (y - my) * (y - my) <= r * r; });
}

void NativVHSOSD::dreieck(NativVHSLeinwand& l, const std::array<std::array<double, 2>, 3>& e,
                          const std::array<double, 3>& farbe) {
    const auto seite = [](const std::array<double, 2>& a, const std::array<double, 2>& b, double x, double y) {
        // Twice the signed area of a, b and the point; its sign tells on which side of the edge
        // the point lies.
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    };
    const double flaeche = seite(e[0], e[1], e[2][0], e[2][1]);
    // Corners on one line enclose nothing and give no winding to test against.
    if (flaeche == 0) return;
    abdecken(l, std::min({e[0][0], e[1][0], e[2][0]}), std::min({e[0][1], e[1][1], e[2][1]}),
             std::max({e[0][0], e[1][0], e[2][0]}), std::max({e[0][1], e[1][1], e[2][1]}), farbe,
             [&](double px, double py) {
                 const double a = seite(e[0], e[1], px, py), b = seite(e[1], e[2], px, py), c = seite(e[2], e[0], px, py);
                 // Either winding is accepted. For corners (0,0), (4,0), (0,4) the area term is 16
                 // and point (1,1) gives 4, 8 and 4, so it is inside. Points on an edge count as
                 // inside.
                 return flaeche > 0 ? (a >= 0 && b >= 0 && c >= 0) : (a <= 0 && b <= 0 && c <= 0);
             });
}

const Textur* NativVHSOSD::anfordern(const std::string& k, int w, int h, const Zeichner& zeichnen) {
    // The result points at the member, so a later redraw changes what an earlier returned pointer
    // shows.
    if (textur.passt(w, h) && schluessel == k) return &textur;
    NativVHSLeinwand l{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
    if (zeichnen) zeichnen(l, w, h);
    ++gezeichnet;
    Textur t = Textur::erzeugen({Texturformat::bgra8, w, h});
    // The old texture and key stay on failure, so the next such request draws and tries again.
    if (!t) return nullptr;
    // The texture takes B, G, R, A bytes.
    std::vector<uint8_t> bgra(l.rgba.size());
    for (size_t i = 0; i < l.rgba.size(); i += 4) {
        bgra[i] = l.rgba[i + 2];
        bgra[i + 1] = l.rgba[i + 1];
        bgra[i + 2] = l.rgba[i];
        bgra[i + 3] = l.rgba[i + 3];
    }
    t.rohHochladen(bgra.data());
    textur = std::move(t);
    schluessel = k;
    return &textur;
}
