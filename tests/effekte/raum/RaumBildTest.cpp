// The space-distortion family on llvmpipe: each member's invariants and
// edge cases on small synthetic frames, golden pictures, determinism, the
// mip copy following the frame size, and the menu.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Goldbild.h"
#include "GpuTestHilfen.h"
#include "RvDroste.h"
#include "RvFischauge.h"
#include "RvGlaskugel.h"
#include "RvKaleidoskop.h"
#include "RvLittlePlanet.h"
#include "RvPrisma.h"
#include "RvSpiegelkabinett.h"
#include "RvTunnel.h"
#include "RvWasserwellen.h"
#include "RvWirbel.h"
#include "Videoeffekte.h"

// Renders small synthetic frames through the space-distortion effects and checks the pixels that
// come out. A test builds a bench from a list of effects, sets options by effect name and renders
// at a chosen time and bass level; it then compares pixels with the input, with a second render or
// with a stored golden picture. A bench keeps its options and effect state from one render to the
// next, so the order of calls within a test matters, and tests that need a clean start build a new
// bench or reactivate the effect.
void familie_raum(Effektliste& liste);

namespace {

// Registers a single effect, so a bench built from the list holds nothing but the member under
// test.
template <class T>
Effektliste nur() {
    Effektliste l;
    effektAnmelden<T>(l);
    return l;
}

// The bass level sits in the second of the four sound values; the other three stay silent.
Vier bass(float b) { return Vier{0.0f, b, 0.0f, 0.0f}; }

// Checks of 8 pixels over colour gradients: edges that every distortion shows.
BGRABild raumBildTestMuster(int w, int h) {
    BGRABild b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.pixel(x, y);
            // Integer division gives the cell number, and an odd sum marks every other cell: x =
            // 8, y = 0 is set, x = 8, y = 8 is not.
            const bool feld = ((x / 8) + (y / 8)) % 2 == 1;
            p[0] = feld ? 230 : 40;
            // Dividing by h - 1 lets the last row reach 255, and the next line does the same for
            // the last column. Both sides must therefore be at least 2, or the division is by
            // zero.
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[3] = 255;
        }
    return b;
}

// Largest difference over blue, green and red between one pixel of each picture; alpha is left
// out. The bytes are promoted to int before the subtraction, so 10 - 20 gives -10 and does not
// wrap around.
int abweichung(const BGRABild& a, int ax, int ay, const BGRABild& b, int bx, int by) {
    int m = 0;
    for (int k = 0; k < 3; ++k) m = std::max(m, std::abs(a.pixel(ax, ay)[k] - b.pixel(bx, by)[k]));
    return m;
}

TEST(RaumKaleidoskop, AchtSegmenteSindSpiegelsymmetrisch) {
    Pruefstand p{nur<RvKaleidoskop>()};
    // A turning pattern would tilt the mirror axes away from the pixel grid, and the comparisons
    // below would no longer meet matching pixels.
    p.nativ.option("Kaleidoskop", "Drehung", "Still");
    const int n = 48;
    const BGRABild aus = p.rendern(testbild::verlauf(n, n), {"Kaleidoskop"}, 0.4);
    ASSERT_EQ(aus.breite, n);
    // Eight mirrored segments: symmetric about both axes and the diagonal.
    int schlimmste = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Column x mirrors to n - 1 - x, so 0 pairs with 47 and no column is its own partner.
            // The swap of x and y further down stays inside the picture because it is square.
            schlimmste = std::max(schlimmste, abweichung(aus, x, y, aus, n - 1 - x, y));
            schlimmste = std::max(schlimmste, abweichung(aus, x, y, aus, x, n - 1 - y));
            schlimmste = std::max(schlimmste, abweichung(aus, x, y, aus, y, x));
        }
    EXPECT_LE(schlimmste, 2);
    // The input itself is not symmetric.
    const BGRABild ein = testbild::verlauf(n, n);
    // Without this a symmetric input would pass the test even if the effect did nothing.
    EXPECT_GT(abweichung(ein, 5, 9, ein, 9, 5), 50);
}

TEST(RaumKaleidoskop, StillHaeltDasBildLangsamDreht) {
    Pruefstand p{nur<RvKaleidoskop>()};
    const BGRABild ein = raumBildTestMuster(40, 30);
    p.nativ.option("Kaleidoskop", "Drehung", "Still");
    // Equal bytes, not merely close ones: with the rotation stopped, time must not reach the
    // picture at all.
    EXPECT_EQ(p.rendern(ein, {"Kaleidoskop"}, 0.2), p.rendern(ein, {"Kaleidoskop"}, 0.9));
    p.nativ.option("Kaleidoskop", "Drehung", "Langsam");
    const BGRABild a = p.rendern(ein, {"Kaleidoskop"}, 3.0);
    const BGRABild b = p.rendern(ein, {"Kaleidoskop"}, 3.9);
    // At the slow rate of 0.07 radians per second the 0.9 seconds turn the pattern by just 0.063
    // radians, enough to move checker edges across pixels.
    EXPECT_GT(testbild::maxAbweichung(a, b), 20);
}

TEST(RaumSpiegelkabinett, RahmenAnDenSpiegelkanten) {
    Pruefstand p{nur<RvSpiegelkabinett>()};
    const BGRABild ein = testbild::flach(48, 30, 200, 200, 200);
    // The frame colour (0.07, 0.065, 0.06) as B, G, R bytes.
    const BGRABild rahmen = testbild::flach(1, 1, 15, 17, 18);
    // True when the whole column has the frame colour within 1. A single other pixel makes it
    // false, so the EXPECT_FALSE checks ask for no more than one pixel of mirror picture in the
    // column.
    auto gerahmt = [&](const BGRABild& b, int x) {
        for (int y = 0; y < b.hoehe; ++y)
            if (abweichung(b, x, y, rahmen, 0, 0) > 1) return false;
        return true;
    };
    p.nativ.option("Spiegelkabinett", "Spiegel", "1");
    const BGRABild einer = p.rendern(ein, {"Spiegelkabinett"}, 0.5);
    for (int x : {0, 1, 46, 47}) EXPECT_TRUE(gerahmt(einer, x)) << x;
    for (int x : {8, 24, 40}) EXPECT_FALSE(gerahmt(einer, x)) << x;

    p.nativ.option("Spiegelkabinett", "Spiegel", "3");
    const BGRABild drei = p.rendern(ein, {"Spiegelkabinett"}, 0.6);
    // Three mirrors on 48 columns are 16 wide, with edges at 0, 16, 32 and 48. Each edge carries
    // two frame pixels on either side, so an inner edge such as 16 covers columns 14 to 17.
    for (int x : {0, 1, 14, 15, 16, 17, 30, 31, 32, 33, 46, 47}) EXPECT_TRUE(gerahmt(drei, x)) << x;
    for (int x : {8, 24, 40}) EXPECT_FALSE(gerahmt(drei, x)) << x;
}

TEST(RaumPrisma, OhneDispersionFallenDieFarbenZusammen) {
    // Two grey pictures: where all three channels are read at one place,
    // their difference is the same in every channel.
    const BGRABild schach = testbild::grau(64, 48, [](int x, int y) { return ((x / 6 + y / 6) % 2) ? 160 : 60; });
    const BGRABild flach = testbild::flach(64, 48, 100, 100, 100);
    auto kanalspreizung = [&](const char* dispersion) {
        // A new bench for each call keeps the options of one dispersion setting out of the next.
        Pruefstand p{nur<RvPrisma>()};
        p.nativ.option("Prisma-Kristall", "Dispersion", dispersion);
        const BGRABild a = p.rendern(schach, {"Prisma-Kristall"}, 1.0);
        const BGRABild b = p.rendern(flach, {"Prisma-Kristall"}, 1.0);
        int m = 0;
        for (int y = 0; y < a.hoehe; ++y)
            for (int x = 0; x < a.breite; ++x) {
                int d[3];
                // Subtracting the render of the flat picture removes light or tint that both
                // renders share, which would otherwise look like a spread between channels.
                for (int k = 0; k < 3; ++k) d[k] = a.pixel(x, y)[k] - b.pixel(x, y)[k];
                m = std::max({m, std::abs(d[0] - d[1]), std::abs(d[1] - d[2])});
            }
        return m;
    };
    // The 2 leaves room for rounding in the two subtracted renders. Strong dispersion reads the
    // channels from different places, so at a checker edge one channel can see 160 while another
    // still sees 60.
    EXPECT_LE(kanalspreizung("Aus"), 2);
    EXPECT_GT(kanalspreizung("Stark"), 30);
}

TEST(RaumTunnel, MitteZeigtDieGlut) {
    Pruefstand p{nur<RvTunnel>()};
    const double t = 0.5;
    // Odd size: the centre pixel sits exactly on the axis, d clamped to 1e-4.
    const BGRABild aus = p.rendern(raumBildTestMuster(33, 25), {"Zeitreise-Tunnel"}, t);
    const double phase[3] = {0.0, 0.33, 0.67};
    const double basis[3] = {1.0, 0.85, 0.6};
    for (int k = 0; k < 3; ++k) {  // r, g, b
        // Worked for green: the phase is 0.33 + 0.025 = 0.355, glow comes to about 0.274 and glut
        // to (0.85 - 0.259) x 1.1 = 0.65, a byte near 166. Red exceeds 1 and is clamped to 255.
        const double glow = 0.55 + 0.45 * std::cos(6.28318531 * (phase[k] + 0.05 * t));
        const double glut = std::clamp((basis[k] + 0.45 * (glow - basis[k])) * 1.1, 0.0, 1.0);
        // The loop counts red, green, blue while pixels are stored blue first, hence 2 - k.
        EXPECT_NEAR(aus.pixel(16, 12)[2 - k], glut * 255.0, 2.0) << k;
    }
}

TEST(RaumWirbel, JenseitsDesRadiusUnveraendert) {
    Pruefstand p{nur<RvWirbel>()};
    const BGRABild ein = testbild::rauschen(64, 48, 11);
    // Full bass gives the strongest twist, and even then nothing may move beyond the radius.
    const BGRABild aus = p.rendern(ein, {"Wirbel"}, 1.2, 1.0f, {}, bass(1.0f));
    const double R = 0.46 * 48;  // pixels
    int aussen = 0, innenAnders = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const double r = std::hypot(x + 0.5 - 32.0, y + 0.5 - 24.0);
            // Pixels from 4 inside the radius of 22.08 to 1.5 outside it are not judged, since
            // filtering and the fading twist make them ambiguous.
            if (r > R + 1.5) {
                ++aussen;
                EXPECT_LE(abweichung(aus, x, y, ein, x, y), 1) << x << "," << y;
            } else if (r < R - 4.0 && abweichung(aus, x, y, ein, x, y) > 10) {
                ++innenAnders;
            }
        }
    // The counts keep the loop from passing on nothing: about 1300 pixels lie outside, and about
    // 1000 lie far enough inside to be counted.
    EXPECT_GT(aussen, 1000);
    EXPECT_GT(innenAnders, 500);
}

TEST(RaumLittlePlanet, MitteAusDerUnterstenZeileEckenAusDerObersten) {
    // Three bands: top 30, middle 130, bottom 230.
    const BGRABild baender = testbild::grau(64, 48, [](int, int y) { return y < 16 ? 30 : y < 32 ? 130 : 230; });
    auto wert = [](const BGRABild& b, int x, int y) { return static_cast<int>(b.pixel(x, y)[1]); };
    Pruefstand p{nur<RvLittlePlanet>()};
    const BGRABild planet = p.rendern(baender, {"Little Planet"}, 0.0);
    // The pixel centre is 0.5 right of and 3.5 below the middle, about 0.07 picture heights out.
    // The next sample is 14.5 rows up, or 0.302.
    EXPECT_NEAR(wert(planet, 32, 27), 230, 20);  // near the centre: the bottom row
    EXPECT_NEAR(wert(planet, 32, 9), 130, 20);   // radius 0.3 picture heights: the middle row
    EXPECT_NEAR(wert(planet, 0, 0), 30, 20);     // the far corners: towards the top row
    EXPECT_NEAR(wert(planet, 63, 47), 30, 20);

    p.nativ.option("Little Planet", "Modus", "Tunnel");
    const BGRABild tunnel = p.rendern(baender, {"Little Planet"}, 0.0);
    // The tunnel turns the radius inside out: the top row moves to the centre and the bottom row
    // to the corners, while the middle row stays where it was.
    EXPECT_NEAR(wert(tunnel, 32, 27), 30, 20);
    EXPECT_NEAR(wert(tunnel, 32, 9), 130, 20);
    EXPECT_NEAR(wert(tunnel, 0, 0), 230, 20);
}

TEST(RaumDroste, StillIstEinStehendesBild) {
    Pruefstand p{nur<RvDroste>()};
    const BGRABild ein = raumBildTestMuster(48, 36);
    p.nativ.option("Kavren-Droste", "Tempo", "Still");
    EXPECT_EQ(p.rendern(ein, {"Kavren-Droste"}, 0.3), p.rendern(ein, {"Kavren-Droste"}, 0.8));
    p.nativ.option("Kavren-Droste", "Tempo", "Mittel");
    EXPECT_GT(testbild::maxAbweichung(p.rendern(ein, {"Kavren-Droste"}, 2.0), p.rendern(ein, {"Kavren-Droste"}, 2.9)), 20);
}

TEST(RaumFischauge, KreisIstAussenSchwarzFuellendNirgends) {
    const BGRABild weiss = testbild::flach(64, 48, 255, 255, 255);
    struct Zeile {
        const char* bildkreis;
        float bass;
    };
    // Bass widens the field of view, so both picture shapes are tried without it and at full
    // level: the rim of the circle must not move, and the filling form must not open a black
    // corner.
    for (const Zeile& z : {Zeile{"Kreis", 0.0f}, Zeile{"Kreis", 1.0f}, Zeile{"Füllend", 0.0f}, Zeile{"Füllend", 1.0f}}) {
        Pruefstand p{nur<RvFischauge>()};
        p.nativ.option("Fischauge", "Bildkreis", z.bildkreis);
        const BGRABild aus = p.rendern(weiss, {"Fischauge"}, 0.7, 1.0f, {}, bass(z.bass));
        // Converted to a string because comparing two char pointers would compare addresses, not
        // text.
        const bool kreis = std::string(z.bildkreis) == "Kreis";
        int schwarz = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const double r = std::hypot(x + 0.5 - 32.0, y + 0.5 - 24.0) / 48.0;  // picture heights
                const int hell = aus.pixel(x, y)[1];
                // The circle has a radius of 0.49 picture heights; the extra 0.6 pixel skips its
                // smoothed rim.
                if (kreis && r > 0.49 + 0.6 / 48.0) {
                    EXPECT_EQ(hell, 0) << x << "," << y;
                    ++schwarz;
                } else if (!kreis) {
                    EXPECT_GE(hell, 100) << x << "," << y;
                }
            }
        if (kreis) {
            // Roughly 1250 pixels lie outside the circle, so this fails if the loop did not judge
            // them.
            EXPECT_GT(schwarz, 1000);
        }
    }
}

TEST(RaumGlaskugel, StillRuhtInDerMitteUndDerRandBleibtScharf) {
    Pruefstand p{nur<RvGlaskugel>()};
    const BGRABild ein = testbild::rauschen(64, 48, 5);
    p.nativ.option("Glaskugel", "Bewegung", "Still");
    // A blurred background would change pixels far from the ball, and the comparison with the
    // input below could not hold.
    p.nativ.option("Glaskugel", "Hintergrund", "Scharf");
    const BGRABild a = p.rendern(ein, {"Glaskugel"}, 1.0);
    EXPECT_EQ(a, p.rendern(ein, {"Glaskugel"}, 1.7));
    const double R = 0.32 * 48;
    int fern = 0, kugel = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const double rr = std::hypot(x + 0.5 - 32.0, y + 0.5 - 24.0) / R;
            // The ball's radius is 15.36 pixels. Between 0.8 and 1.8 radii nothing is judged;
            // beyond that the input must come through within 1.
            if (rr > 1.8) {
                ++fern;
                EXPECT_LE(abweichung(a, x, y, ein, x, y), 1) << x << "," << y;
            } else if (rr < 0.8 && abweichung(a, x, y, ein, x, y) > 10) {
                ++kugel;
            }
        }
    EXPECT_GT(fern, 300);
    EXPECT_GT(kugel, 300);
}

TEST(RaumWasserwellen, MitteIstLinksRechtsSymmetrisch) {
    Pruefstand p{nur<RvWasserwellen>()};
    p.nativ.option("Wasserwellen", "Tropfen", "Mitte");
    // Checks mirrored about the middle column.
    const BGRABild ein = testbild::grau(64, 48, [](int x, int y) { return ((std::abs(2 * x - 63) / 12 + y / 6) % 2) ? 200 : 50; });
    const BGRABild aus = p.rendern(ein, {"Wasserwellen"}, 3.1);
    int schlimmste = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x) schlimmste = std::max(schlimmste, abweichung(aus, x, y, aus, 63 - x, y));
    EXPECT_LE(schlimmste, 2);
    // An effect that returned its input would also be symmetric; this rules that out.
    EXPECT_GT(testbild::maxAbweichung(aus, ein), 10);  // the rings show
}

TEST(RaumWasserwellen, BassschlagWirftEinenTropfenNurMitTon) {
    const BGRABild ein = raumBildTestMuster(64, 48);
    // Three frames on one bench: silence sets the previous bass level, the second frame may beat,
    // and the third shows the result 0.55 seconds later. One bench is needed because a drop is
    // born from the change between frames.
    auto folge = [&](const char* ton, float schlag) {
        Pruefstand p{nur<RvWasserwellen>()};
        p.nativ.option("Wasserwellen", "Ton", ton);
        p.rendern(ein, {"Wasserwellen"}, 1.0, 1.0f, {}, bass(0.0f));
        p.rendern(ein, {"Wasserwellen"}, 1.05, 1.0f, {}, bass(schlag));
        return p.rendern(ein, {"Wasserwellen"}, 1.6, 1.0f, {}, bass(0.0f));
    };
    const BGRABild ohne = folge("Bass", 0.0f);
    EXPECT_GT(testbild::maxAbweichung(folge("Bass", 0.9f), ohne), 10);
    // With the sound off a beat of 0.9 must leave the same bytes as no beat.
    EXPECT_EQ(folge("Aus", 0.9f), ohne);
}

TEST(Raum, NeueGroesseMachtDieMipKopieNeu) {
    const BGRABild klein = testbild::rauschen(32, 24, 1);
    const BGRABild gross = testbild::rauschen(48, 36, 2);
    Pruefstand p{nur<RvFischauge>()};
    p.rendern(klein, {"Fischauge"}, 0.5);
    const BGRABild danach = p.rendern(gross, {"Fischauge"}, 0.6);
    Pruefstand frisch{nur<RvFischauge>()};
    // A copy still sized for or filled from the 32x24 frame would differ from the fresh bench,
    // which has never seen another size.
    EXPECT_EQ(danach, frisch.rendern(gross, {"Fischauge"}, 0.6));
}

TEST(Raum, GleichesBildGibtGleicheBytesUndDeckend) {
    Effektliste l;
    familie_raum(l);
    Pruefstand p{l};
    const BGRABild ein = raumBildTestMuster(40, 30);
    ASSERT_EQ(p.nativ.namen().size(), 10u);
    for (const std::string& name : p.nativ.namen()) {
        const BGRABild a = p.rendern(ein, {name}, 2.0);
        ASSERT_EQ(a.breite, 40) << name;
        // The second render uses the same bench and the same time, so state kept from the first
        // must not change the picture.
        EXPECT_EQ(a, p.rendern(ein, {name}, 2.0)) << name;
        bool deckend = true;
        // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
        for (size_t i = 3; i < a.daten.size(); i += 4) deckend = deckend && a.daten[i] == 255;
        EXPECT_TRUE(deckend) << name;
    }
    // The streamed text is evaluated only if the check fails, so the empty optional is not
    // dereferenced on success.
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}

TEST(Raum, ImMenueUnterRaumUndVerzerrung) {
    Effektliste l;
    familie_raum(l);
    Videoeffekte v(l);
    const std::vector<std::pair<std::string, std::string>> soll = {
        {"Kaleidoskop", "Kaleidoskop"},       {"Zeitreise-Tunnel", "Zeitreise-Tunnel"},
        {"Fischauge", "Fischauge"},           {"Wirbel", "Wirbel"},
        {"Spiegelkabinett", "Spiegelkabinett"}, {"Glaskugel", "Glaskugel"},
        {"Wasserwellen", "Wasserwellen"},     {"Little Planet", "Little Planet"},
        {"Kavren-Droste", "Endlos-Spirale"},  {"Prisma-Kristall", "Prisma-Kristall"},
    };
    const auto liste = v.liste();
    // The order counts too, as the loop compares by position. Name and title differ for one
    // member: Kavren-Droste is shown as Endlos-Spirale.
    ASSERT_EQ(liste.size(), soll.size());
    for (size_t i = 0; i < soll.size(); ++i) {
        EXPECT_EQ(liste[i].name, soll[i].first);
        EXPECT_EQ(liste[i].titel, soll[i].second);
        EXPECT_EQ(liste[i].kategorie, "Raum & Verzerrung");
    }
}

// ---- Golden pictures: each member at a fixed time and bass on the pattern. ----

struct Gold {
    const char* effekt;
    const char* bild;
    // Lists just the departures from the defaults; an empty list renders the effect as it starts.
    std::vector<std::pair<std::string, std::string>> optionen;
};

// One bench for the table: each row from a fresh start of its effect, its
// options set for the row and back to the defaults after it.
void goldbilderPruefen(const Effektliste& l, const std::vector<Gold>& tabelle) {
    Pruefstand p{l};
    for (const Gold& g : tabelle) {
        for (const auto& [k, v] : g.optionen) p.nativ.option(g.effekt, k, v);
        // Clears what the previous row left in the effect. For the ripples a kept bass level of
        // 0.6 would demand more than 1.25 x 0.6 + 0.05 = 0.8 for a new drop, so the second row
        // would lose the drop that the first one shows.
        p.nativ.effekt(g.effekt)->aktivieren();
        const BGRABild aus = p.rendern(raumBildTestMuster(64, 48), {g.effekt}, 1.3, 1.0f, {}, bass(0.6f));
        EXPECT_TRUE(goldbild::gleich(aus, std::string("raum/") + g.bild, p.gpu.beschreibung()));
        const EffektOptionen erste = p.nativ.optionen(g.effekt);
        // The first value of an option is its default. Without this step a later row for the same
        // effect would inherit the settings.
        for (const auto& [k, v] : g.optionen) p.nativ.option(g.effekt, k, erste.at(k).front());
    }
}

TEST(RaumGold, KaleidoskopSpiegelkabinettPrisma) {
    Effektliste l;
    effektAnmelden<RvKaleidoskop>(l);
    effektAnmelden<RvSpiegelkabinett>(l);
    effektAnmelden<RvPrisma>(l);
    // A row's effect name must be among those registered above, because the bench looks the effect
    // up by name and uses the result directly.
    goldbilderPruefen(l, {{"Kaleidoskop", "kaleidoskop", {}},
                          {"Kaleidoskop", "kaleidoskop-6", {{"Segmente", "6"}}},
                          {"Spiegelkabinett", "spiegelkabinett", {}},
                          {"Spiegelkabinett", "spiegelkabinett-5", {{"Spiegel", "5"}, {"Welle", "Stark"}}},
                          {"Prisma-Kristall", "prisma", {}},
                          {"Prisma-Kristall", "prisma-waben", {{"Facetten", "Waben"}, {"Größe", "Grob"}}},
                          {"Prisma-Kristall", "prisma-dreiecke", {{"Facetten", "Dreiecke"}, {"Dispersion", "Stark"}}}});
}

TEST(RaumGold, TunnelWirbelPlanetSpirale) {
    Effektliste l;
    effektAnmelden<RvTunnel>(l);
    effektAnmelden<RvWirbel>(l);
    effektAnmelden<RvLittlePlanet>(l);
    effektAnmelden<RvDroste>(l);
    goldbilderPruefen(l, {{"Zeitreise-Tunnel", "tunnel", {}},
                          {"Zeitreise-Tunnel", "tunnel-viereckig-dunkel", {{"Form", "Viereckig"}, {"Licht", "Dunkel"}}},
                          {"Wirbel", "wirbel", {}},
                          {"Wirbel", "wirbel-strudel", {{"Art", "Strudel"}, {"Richtung", "Rechts"}}},
                          {"Little Planet", "planet", {}},
                          {"Little Planet", "planet-tunnel-direkt", {{"Modus", "Tunnel"}, {"Naht", "Direkt"}}},
                          {"Kavren-Droste", "spirale", {}},
                          {"Kavren-Droste", "spirale-2-arme", {{"Arme", "2"}, {"Faktor", "2"}}}});
}

TEST(RaumGold, FischaugeGlaskugelWasserwellen) {
    Effektliste l;
    effektAnmelden<RvFischauge>(l);
    effektAnmelden<RvGlaskugel>(l);
    effektAnmelden<RvWasserwellen>(l);
    // The second row for each effect changes two options at once, so one picture covers several
    // branches away from the defaults.
    goldbilderPruefen(l, {{"Fischauge", "fischauge", {}},
                          {"Fischauge", "fischauge-ortho-fuellend", {{"Projektion", "Orthografisch"}, {"Bildkreis", "Füllend"}}},
                          {"Glaskugel", "glaskugel", {}},
                          {"Glaskugel", "glaskugel-gross-dunkel", {{"Größe", "Groß"}, {"Hintergrund", "Dunkel"}}},
                          {"Wasserwellen", "wasserwellen", {}},
                          {"Wasserwellen", "wasserwellen-einzeln", {{"Tropfen", "Einzeln"}, {"Stärke", "Stark"}}}});
}

}  // namespace
