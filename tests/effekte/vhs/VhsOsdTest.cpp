// The on-screen display layer: drawn once per key and size, the text's
// place and outline.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <optional>
#include <string>

#include "GpuTestHilfen.h"
#include "NativVHSOSD.h"

namespace {

// Bounding box of the pixels whose alpha is above 0 (x0, y0, x1, y1), or all -1.
std::array<int, 4> kasten(const NativVHSLeinwand& l) {
    std::array<int, 4> k{-1, -1, -1, -1};
    for (int y = 0; y < l.hoehe; ++y)
        for (int x = 0; x < l.breite; ++x)
            if (l.rgba[(static_cast<size_t>(y) * l.breite + x) * 4 + 3] > 0) {
                if (k[0] < 0 || x < k[0]) k[0] = x;
                if (k[1] < 0 || y < k[1]) k[1] = y;
                k[2] = std::max(k[2], x);
                k[3] = std::max(k[3], y);
            }
    return k;
}

}  // namespace

TEST(VhsOsd, TextAmRechtenOrt) {
    ASSERT_FALSE(NativVHSOSD::schriftFehler().has_value()) << *NativVHSOSD::schriftFehler();
    NativVHSLeinwand l{200, 60, std::vector<uint8_t>(200 * 60 * 4, 0)};
    // "PAUSE  II" with its baseline 40 pixels from the top, 28 pixels high (skala 1), white.
    NativVHSOSD::text(l, "PAUSE  II", 10, 40, 1.0, {1, 1, 1}, 60, false);
    const auto k = kasten(l);
    EXPECT_GE(k[0], 10);
    EXPECT_LE(k[0], 14);
    EXPECT_LE(k[3], 41);   // nothing below the baseline (capitals only)
    EXPECT_GE(k[3], 39);
    EXPECT_NEAR(40 - k[1], 20, 2);  // Nimbus Sans capitals are 0.729 em high
    EXPECT_GT(k[2], 120);
    EXPECT_LT(k[2], 170);
    // Filled in the colour, premultiplied: an opaque pixel is white.
    bool voll = false;
    for (size_t i = 0; i < l.rgba.size(); i += 4)
        if (l.rgba[i + 3] == 255) {
            voll = true;
            EXPECT_EQ(l.rgba[i], 255);
        }
    EXPECT_TRUE(voll);
    // With an outline: a dark border around the fill, reaching further out.
    NativVHSLeinwand r{200, 60, std::vector<uint8_t>(200 * 60 * 4, 0)};
    NativVHSOSD::text(r, "PAUSE  II", 10, 40, 1.0, {1, 0, 0}, 60, true);
    const auto kr = kasten(r);
    EXPECT_LT(kr[1], k[1]);
    EXPECT_GT(kr[3], k[3] - 1);
    int dunkel = 0;
    for (size_t i = 0; i < r.rgba.size(); i += 4)
        if (r.rgba[i + 3] >= 160 && r.rgba[i] <= 60) ++dunkel;
    EXPECT_GT(dunkel, 20);
}

TEST(VhsOsd, EinmalJeSchluesselUndGroesse) {
    Pruefstand p{Effektliste{}};
    p.gpu.aktivieren();
    NativVHSOSD osd;
    int aufrufe = 0;
    const auto zeichnen = [&](NativVHSLeinwand& l, int w, int h) {
        ++aufrufe;
        EXPECT_EQ(l.breite, w);
        EXPECT_EQ(l.hoehe, h);
        NativVHSOSD::text(l, "REC", 5, 30, 1.0, {1, 1, 1}, h, true);
    };
    const Textur* a = osd.anfordern("rec", 384, 288, zeichnen);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(osd.anfordern("rec", 384, 288, zeichnen), a);
    EXPECT_EQ(aufrufe, 1);
    EXPECT_EQ(osd.anfordern("rec", 384, 216, zeichnen)->hoehe(), 216);
    EXPECT_EQ(aufrufe, 2);
    osd.anfordern("pause", 384, 216, zeichnen);
    EXPECT_EQ(aufrufe, 3);
    EXPECT_EQ(osd.schluessel, "pause");
    // Uploaded as B, G, R, A: the layer's white text reads back white, the rest transparent.
    const BGRABild b = osd.textur.auslesen();
    int weiss = 0, leer = 0;
    for (size_t i = 0; i < b.daten.size(); i += 4) {
        if (b.daten[i + 3] == 255 && b.daten[i] == 255 && b.daten[i + 2] == 255) ++weiss;
        if (b.daten[i + 3] == 0) ++leer;
    }
    EXPECT_GT(weiss, 20);
    EXPECT_GT(leer, 384 * 200);
}

// The font comes from fontconfig by family: the URW sans the set-up
// installs, and for a family that is not there any sans, so text is drawn
// wherever the font files lie. Every file found opens in FreeType.
TEST(VhsOsd, SchriftUeberFontconfig) {
    const std::optional<std::string> urw = NativVHSOSD::schriftSuchen({"Nimbus Sans"});
    ASSERT_TRUE(urw.has_value()) << "Paket fonts-urw-base35 fehlt (scripts/setup.sh)";
    EXPECT_NE(urw->find("NimbusSans"), std::string::npos) << *urw;
    EXPECT_EQ(NativVHSOSD::schriftPfad(), urw);
    EXPECT_EQ(NativVHSOSD::schriftSuchen({"Keine Solche Schrift", "Nimbus Sans"}), urw);
    const std::optional<std::string> ersatz = NativVHSOSD::schriftSuchen({"Keine Solche Schrift"});
    ASSERT_TRUE(ersatz.has_value());
    EXPECT_NE(ersatz, urw);
    FT_Library bib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&bib), 0);
    for (const std::string& pfad : {*urw, *ersatz}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(pfad)) << pfad;
        FT_Face gesicht = nullptr;
        EXPECT_EQ(FT_New_Face(bib, pfad.c_str(), 0, &gesicht), 0) << pfad;
        if (gesicht) {
            EXPECT_GT(FT_Get_Char_Index(gesicht, 'P'), 0u) << pfad;
            FT_Done_Face(gesicht);
        }
    }
    FT_Done_FreeType(bib);
}
