/*
 * Draws a strip of characters on the CPU, caches it for the process and uploads it per effect.
 * `atlas` checks the request and looks it up under the lock; on a miss `zeichnen` finds the font
 * file, renders each glyph into its cell and measures its ink. `DmAtlasTextur` then turns the
 * shared pixels into a texture and keeps it until it is given a different atlas.
 */
#include "DmGlyphen.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <map>
#include <optional>

#include "Gpuprotokoll.h"
#include "Sperre.h"

namespace {

constexpr int kGroessteZelle = 256;

struct Ablage {
    Sperre sperre;
    // A null entry records a failed drawing.
    std::map<std::string, std::shared_ptr<const DmAtlas>> eintraege;
    int gezeichnet = 0;
};

Ablage& ablage() {
    static Ablage a;  // made on first use, never emptied
    return a;
}

// The file of DejaVu Sans Mono Bold (or what fontconfig offers in its place).
std::optional<std::string> schriftDatei() {
    FcConfig* konfig = FcInitLoadConfigAndFonts();
    if (!konfig) return std::nullopt;
    std::optional<std::string> datei;
    FcPattern* muster = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono:style=Bold"));
    if (muster) {
        FcConfigSubstitute(konfig, muster, FcMatchPattern);
        FcDefaultSubstitute(muster);
        FcResult ergebnis = FcResultNoMatch;
        if (FcPattern* treffer = FcFontMatch(konfig, muster, &ergebnis)) {
            FcChar8* pfad = nullptr;
            // The path belongs to the match pattern, so it is copied into `datei` before the
            // pattern is destroyed.
            if (FcPatternGetString(treffer, FC_FILE, 0, &pfad) == FcResultMatch && pfad)
                datei = reinterpret_cast<const char*>(pfad);
            FcPatternDestroy(treffer);
        }
        FcPatternDestroy(muster);
    }
    FcConfigDestroy(konfig);
    return datei;
}

// Draws one glyph's coverage into the raster (white over what is there).
void einzeichnen(DmAtlas& a, const FT_Bitmap& bm, int links, int oben) {
    for (unsigned r = 0; r < bm.rows; ++r) {
        const int y = oben + static_cast<int>(r);
        // Clipping is against the whole strip, not the cell, so an overhanging glyph may reach
        // into its neighbour.
        if (y < 0 || y >= a.hoehe) continue;
        const unsigned char* zeile = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c) {
            const int x = links + static_cast<int>(c);
            if (x < 0 || x >= a.breite) continue;
            uint8_t& d = a.pixel[static_cast<size_t>(y) * a.breite + x];
            const int s = zeile[c];
            // Rounded "over" blending that cannot exceed 255: s 128 on d 128 gives 128 + 64 = 192.
            d = static_cast<uint8_t>(s + (d * (255 - s) + 127) / 255);
        }
    }
}

std::shared_ptr<const DmAtlas> zeichnen(const std::string& zeichen, int zellB, int zellH) {
    const std::optional<std::string> datei = schriftDatei();
    if (!datei) return nullptr;
    FT_Library bib = nullptr;
    if (FT_Init_FreeType(&bib) != 0) return nullptr;
    FT_Face schrift = nullptr;
    std::shared_ptr<DmAtlas> a;
    const double groesse = 0.8 * zellH;
    // At 72 dpi a point is a pixel, and FreeType takes sizes in 1/64: a cell height of 20 gives 16
    // pixels, passed as 1024.
    if (FT_New_Face(bib, datei->c_str(), 0, &schrift) == 0 &&
        FT_Set_Char_Size(schrift, 0, static_cast<FT_F26Dot6>(std::lround(groesse * 64.0)), 72, 72) == 0) {
        a = std::make_shared<DmAtlas>();
        a->schluessel = DmGlyphen::schluessel(zeichen, zellB, zellH);
        a->zellB = zellB;
        a->zellH = zellH;
        a->breite = static_cast<int>(zeichen.size()) * zellB;
        a->hoehe = zellH;
        a->pixel.assign(static_cast<size_t>(a->breite) * a->hoehe, 0);

        const double em = schrift->units_per_EM;
        const double aufstieg = schrift->ascender * groesse / em;
        // The descender is negative below the baseline, hence the sign.
        const double abstieg = -schrift->descender * groesse / em;
        // Baseline height above the cell's bottom edge, as rows from the top.
        const double grundlinie = zellH - ((zellH - aufstieg - abstieg) / 2.0 + abstieg);
        for (size_t i = 0; i < zeichen.size() && a; ++i) {
            // The cast keeps bytes above 127 from becoming negative codes. A character the font
            // lacks gives index 0, the font's placeholder glyph, and is not an error.
            const FT_UInt g = FT_Get_Char_Index(schrift, static_cast<unsigned char>(zeichen[i]));
            if (FT_Load_Glyph(schrift, g, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
                a.reset();
                break;
            }
            FT_GlyphSlot s = schrift->glyph;
            const double breite = s->linearHoriAdvance / 65536.0;  // the typographic width
            const double x = static_cast<double>(i) * zellB + (zellB - breite) / 2.0;
            const double ix = std::floor(x), iy = std::floor(grundlinie);
            // Bitmaps land on whole pixels, so the fractional part of the position is moved into
            // the outline before rendering. FreeType's y axis points up while rows count down,
            // hence the minus: a baseline of 15.5 shifts the outline down by 32/64.
            if (s->format == FT_GLYPH_FORMAT_OUTLINE)
                FT_Outline_Translate(&s->outline, static_cast<FT_Pos>(std::lround((x - ix) * 64.0)),
                                     -static_cast<FT_Pos>(std::lround((grundlinie - iy) * 64.0)));
            if (FT_Render_Glyph(s, FT_RENDER_MODE_NORMAL) != 0) {
                // One failed glyph discards the whole atlas, so callers never get a strip with
                // gaps.
                a.reset();
                break;
            }
            // `bitmap_top` counts upwards from the baseline, so it is subtracted to get the top
            // row.
            einzeichnen(*a, s->bitmap, static_cast<int>(ix) + s->bitmap_left, static_cast<int>(iy) - s->bitmap_top);
        }
        if (a) {
            // Runs after all glyphs are drawn, so ink reaching in from a neighbour counts too. A
            // cell half covered at 255 gives 0.5.
            for (size_t i = 0; i < zeichen.size(); ++i) {
                uint64_t summe = 0;
                for (int y = 0; y < zellH; ++y)
                    for (int x = 0; x < zellB; ++x)
                        summe += a->pixel[static_cast<size_t>(y) * a->breite + i * zellB + x];
                a->deckung.push_back(static_cast<float>(static_cast<double>(summe) / (255.0 * zellB * zellH)));
            }
        }
    }
    // The face goes before the library that owns it; it is still null if opening failed.
    if (schrift) FT_Done_Face(schrift);
    FT_Done_FreeType(bib);
    return a;
}

}  // namespace

std::string DmGlyphen::schluessel(const std::string& zeichen, int zellB, int zellH) {
    return zeichen + "|" + std::to_string(zellB) + "x" + std::to_string(zellH);
}

std::shared_ptr<const DmAtlas> DmGlyphen::atlas(const std::string& zeichen, int zellB, int zellH) {
    // The last test keeps the strip within 16384 pixels: cells 16 wide allow 1024 characters.
    if (zeichen.empty() || zellB < 1 || zellH < 1 || zellB > kGroessteZelle || zellH > kGroessteZelle ||
        zeichen.size() > static_cast<size_t>(16384 / zellB))
        return nullptr;
    Ablage& ab = ablage();
    bool misslungen = false;
    std::shared_ptr<const DmAtlas> a = ab.sperre.mit([&]() -> std::shared_ptr<const DmAtlas> {
        const std::string k = schluessel(zeichen, zellB, zellH);
        if (const auto it = ab.eintraege.find(k); it != ab.eintraege.end()) return it->second;
        std::shared_ptr<const DmAtlas> neu = zeichnen(zeichen, zellB, zellH);
        // Failed attempts count as well.
        ++ab.gezeichnet;
        // Set only when a drawing was tried; a cached null returns earlier and stays silent.
        misslungen = !neu;
        ab.eintraege[k] = neu;
        return neu;
    });
    // Logged outside the lock, once per key (a failure is kept in the cache).
    if (misslungen) Gpuprotokoll::schreibe("Digital & Musik: the glyphs cannot be drawn (font DejaVu Sans Mono Bold)");
    return a;
}

int DmGlyphen::gezeichnet() {
    Ablage& ab = ablage();
    return ab.sperre.mit([&] { return ab.gezeichnet; });
}

const Textur* DmAtlasTextur::hol(const std::shared_ptr<const DmAtlas>& a) {
    if (!a) return nullptr;
    // Comparing pointers is enough, because `quelle_` keeps the old atlas alive and its address
    // cannot be reused.
    if (a != quelle_ || !t_) {
        // Released before the upload, so a failure leaves no source behind and the next call tries
        // again.
        quelle_.reset();
        t_ = Textur::erzeugen({Texturformat::r8, a->breite, a->hoehe});
        if (!t_ || !t_.rohHochladen(a->pixel.data())) {
            t_ = Textur();
            return nullptr;
        }
        quelle_ = a;
    }
    return &t_;
}
