// Glitch-Dimension: geometry, timeline, builders, kernels and pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Goldbild.h"
#include "GlitchHilfen.h"
#include "GrZeichner.h"
#include "NativGlitchDimension.h"
#include "Zeit.h"

namespace {

using GD = NativGlitchDimension;

// Steps of the generator from its state before to after (each step adds an odd constant).
uint64_t schritte(uint64_t vorher, uint64_t nachher) {
    const uint64_t c = 0x9E3779B97F4A7C15ull;
    uint64_t inv = c;
    for (int k = 0; k < 6; ++k) inv *= 2 - c * inv;
    return (nachher - vorher) * inv;
}

bool hat(const GD::Plan& p, const std::string& name) {
    for (const auto& d : p.passes)
        if (name == d.name) return true;
    return false;
}

}  // namespace

TEST(GlitchDimensionGeometrie, AffinInvers) {
    struct Fall {
        gd::Affin m, inv;
    };
    const Fall faelle[] = {
        {{2, 0, 10, 0, 2, 20}, {0.5, 0, -5, 0, 0.5, -10}},
        {{1, 2, 0, 2, 4, 0}, {1, 0, 0, 0, 1, 0}},  // determinant 0: the identity
        {{1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0}},
        {{0, 1, 3, -1, 0, 4}, {0, -1, 4, 1, 0, -3}},
    };
    for (const Fall& f : faelle) {
        const gd::Affin r = gd::affinInvers(f.m);
        for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(r[k] + 0.0, f.inv[k]) << k;
    }
    // Inverse then map: back at the start.
    const gd::Affin m = gd::drehMatrix(30, 40, 33, 1.2), i = gd::affinInvers(m);
    const double x = 7, y = -3;
    const double u = m[0] * x + m[1] * y + m[2], v = m[3] * x + m[4] * y + m[5];
    EXPECT_NEAR(i[0] * u + i[1] * v + i[2], x, 1e-9);
    EXPECT_NEAR(i[3] * u + i[4] * v + i[5], y, 1e-9);
}

TEST(GlitchDimensionGeometrie, DrehMatrixUndPerspektive) {
    const gd::Affin d = gd::drehMatrix(0, 0, 90, 1);
    EXPECT_EQ(d[0], std::cos(90 * 3.141592653589793 / 180));
    EXPECT_EQ(d[1], 1.0);
    EXPECT_EQ(d[3], -1.0);
    EXPECT_NEAR(d[0], 6.1e-17, 1e-18);

    const std::vector<gd::Punkt> ecken{{0, 0}, {19, 0}, {19, 9}, {0, 9}};
    const auto id = gd::perspektive(ecken, ecken);
    ASSERT_TRUE(id.has_value());
    const double eins[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR((*id)[k], eins[k], 1e-12) << k;
    EXPECT_FALSE(gd::perspektive({{3, 3}, {3, 3}, {3, 3}, {3, 3}}, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}).has_value());

    // The map sends the moved corners back onto the corners.
    const std::vector<gd::Punkt> bewegt{{2, -1}, {18, 1}, {20, 8}, {-1, 10}};
    const auto h = gd::perspektive(ecken, bewegt);
    ASSERT_TRUE(h.has_value());
    for (int i = 0; i < 4; ++i) {
        const double x = bewegt[i].x, y = bewegt[i].y, w = (*h)[6] * x + (*h)[7] * y + (*h)[8];
        EXPECT_NEAR(((*h)[0] * x + (*h)[1] * y + (*h)[2]) / w, ecken[i].x, 1e-9);
        EXPECT_NEAR(((*h)[3] * x + (*h)[4] * y + (*h)[5]) / w, ecken[i].y, 1e-9);
    }
}

TEST(GlitchDimensionGeometrie, Formen) {
    gd::Formen f;
    f.polylinie({{0, 0}}, 2, 0.0f);
    EXPECT_EQ(f.saetze.size(), 0u);
    f.polylinie({{0, 0}, {5, 5}, {9, 1}}, 3, gd::farbe(255, 128, 1));
    ASSERT_EQ(f.saetze.size(), 4u);
    EXPECT_EQ(f.zahl(), 2);
    EXPECT_EQ(f.saetze[2], (Vier{1, 5, 5, 9}));
    EXPECT_EQ(f.saetze[3], (Vier{1, 0, 3, 255 * 65536.0f + 128 * 256 + 1}));
    f.ellipse(4, 5, 6, 7, 30, 0.0f);
    EXPECT_EQ(f.saetze[4], (Vier{3, 4, 5, 6}));
    EXPECT_EQ(f.saetze[5], (Vier{7, 30, 0, 0}));
}

TEST(GlitchDimensionGeometrie, KachelListen) {
    gd::Formen f;
    f.linie(10, 5, 20, 5, 1, 0.0f);      // 0: crosses from tile 0 into tile 1
    f.kreis(40, 20, 3, 0.0f);           // 1: inside tile 2 of the second row
    f.kreis(100, 100, 5, 0.0f);         // 2: off the frame
    f.ellipse(30, 10, 2, 5, 90, 0.0f);  // 3: reaches row 15; one pixel of margin reaches row 16
    f.linie(0, 0, 47, 0, 3, 0.0f);      // 4: along the whole top row
    const std::vector<Vier> d = f.kachelListen(40, 30);  // 3 x 2 tiles, the last ones partial
    ASSERT_EQ(d[0], (Vier{3, 2, 0, 0}));
    const auto liste = [&](int t) {
        std::vector<int> l;
        for (int j = static_cast<int>(d[1 + t][0]); j < static_cast<int>(d[1 + t][1]); ++j)
            l.push_back(static_cast<int>(d[7 + j / 4][j % 4]));
        return l;
    };
    EXPECT_EQ(liste(0), (std::vector<int>{0, 4}));
    EXPECT_EQ(liste(1), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(liste(2), (std::vector<int>{3, 4}));
    EXPECT_EQ(liste(3), (std::vector<int>{}));
    EXPECT_EQ(liste(4), (std::vector<int>{3}));
    EXPECT_EQ(liste(5), (std::vector<int>{1, 3}));
    EXPECT_EQ(d.size(), 7u + 3u);  // ten numbers, four to a record
    EXPECT_EQ(gd::Formen{}.kachelListen(40, 30).size(), 7u);
}

TEST(GlitchDimension, FarbtabellenEnden) {
    EXPECT_EQ(GD::farbtabelle(0, 0), (std::array<int, 3>{0, 0, 128}));
    EXPECT_EQ(GD::farbtabelle(0, 255), (std::array<int, 3>{128, 0, 0}));
    EXPECT_EQ(GD::farbtabelle(1, 0), (std::array<int, 3>{68, 1, 84}));
    EXPECT_EQ(GD::farbtabelle(1, 255), (std::array<int, 3>{253, 231, 37}));
    EXPECT_EQ(GD::farbtabelle(2, 0), (std::array<int, 3>{13, 8, 135}));
    EXPECT_EQ(GD::farbtabelle(2, 255), (std::array<int, 3>{240, 249, 33}));
}

TEST(GlitchDimension, NeuerBlockElfZuege) {
    GD e;
    for (uint64_t saat = 1; saat < 200; ++saat) {
        e.rng = GRZufall(saat);
        const GD::Block b = e.neuerBlock();
        EXPECT_EQ(schritte(saat, e.rng.zustand), 11u);
        EXPECT_TRUE(b.breite >= 0.05 && b.breite < 0.30 && b.korruption >= 0.3 && b.korruption < 1.0);
        EXPECT_TRUE(b.lebensdauer >= 5 && b.lebensdauer <= 29 && b.richtung >= 0 && b.richtung <= 3);
        EXPECT_TRUE(b.art >= 0 && b.art <= 4);
        for (int64_t v : b.versatz) EXPECT_TRUE(v >= -30 && v <= 30);
    }
    EXPECT_EQ(e.bloecke.size(), 15u);
}

TEST(GlitchDimension, StabilitaetUndKanaele) {
    GD e;
    e.rng = GRZufall(5);
    e.stabilitaetVersatz = 5.0;
    e.stabilitaetAktualisieren();
    EXPECT_EQ(e.stabilitaet, 1.0);
    e.stabilitaetVersatz = -5.0;
    e.stabilitaetAktualisieren();
    EXPECT_EQ(e.stabilitaet, 0.2);
    // Mean-reverting: from 0 with zaehler 0 the stability stays near 0.6.
    e.stabilitaetVersatz = 0.0;
    e.zaehler = 0;
    e.stabilitaetAktualisieren();
    EXPECT_NEAR(e.stabilitaet, 0.6, 0.5);

    // At stability 1.0 offsets jump within -5 ... 4 or decay by 0.85 towards zero.
    for (uint64_t saat = 1; saat < 300; ++saat) {
        e.rng = GRZufall(saat);
        e.stabilitaet = 1.0;
        e.kanalVersatz[0] = 20;
        e.kanalVersatz[1] = -20;
        e.kanalVersatz[2] = 7;
        e.wechselZeit = 1e9;
        e.parameterAktualisieren(0.0);
        const int64_t zerfall[3] = {17, -17, 5};
        for (int i = 0; i < 3; ++i) {
            const int64_t v = e.kanalVersatz[i];
            EXPECT_TRUE(v == zerfall[i] || (v >= -5 && v <= 4)) << saat << " " << i << " " << v;
        }
    }
}

TEST(GlitchDimension, BloeckeLebenUndTreiben) {
    GD e;
    e.rng = GRZufall(77);
    e.stabilitaet = 0.2;
    e.wechselZeit = 1e9;
    std::vector<int64_t> richtung;
    for (const auto& b : e.bloecke) richtung.push_back(b.richtung);
    for (int bild = 0; bild < 400; ++bild) {
        e.parameterAktualisieren(0.0);
        ASSERT_EQ(e.bloecke.size(), 15u);
        for (size_t i = 0; i < 15; ++i) {
            const auto& b = e.bloecke[i];
            EXPECT_EQ(b.richtung, richtung[i]);
            EXPECT_LT(b.alter, b.lebensdauer);
            EXPECT_TRUE(b.x >= -0.1 && b.x <= 1.1 && b.y >= -0.1 && b.y <= 1.1);
        }
    }
}

TEST(GlitchDimension, ZeitleisteAufErsatzuhr) {
    Zeit::Ersatz uhr(10.0);
    GD e;
    EXPECT_EQ(e.wechselZeit, 10.0);
    e.rng = GRZufall(4242);
    // A dimension holds at least 5 s; attempts then come at 2 % per frame.
    double letzterWechsel = 10.0;
    int wechsel = 0, versuche = 0;
    for (int bild = 0; bild < 30 * 600; ++bild) {
        const double jetzt = 10.0 + bild / 30.0;
        const int vorher = e.dimension;
        const double vorherZeit = e.wechselZeit;
        e.uebergang = 0.0;
        e.parameterAktualisieren(jetzt);
        if (e.wechselZeit != vorherZeit) {
            ++versuche;
            EXPECT_EQ(e.wechselZeit, jetzt);
            EXPECT_GT(jetzt - vorherZeit, 5.0);
        }
        if (e.dimension != vorher) {
            ++wechsel;
            EXPECT_GT(jetzt - letzterWechsel, 5.0);
            EXPECT_EQ(e.uebergang, 1.0);
            letzterWechsel = jetzt;
        } else {
            EXPECT_EQ(e.uebergang, 0.0);
        }
    }
    // About one attempt per 5 s + 1/(30 x 0.02) s; four in five change.
    EXPECT_GT(versuche, 60);
    EXPECT_LT(versuche, 120);
    EXPECT_GT(wechsel, versuche / 2);
    EXPECT_LT(wechsel, versuche);

    // The cross-fade after a change: weights 1.0, 0.9, ..., eleven frames on.
    e.uebergang = 1.0;
    e.hatLetzte = true;
    const double erwartet[4] = {1.0, 0.9, 0.8, 0.7000000000000001};
    std::vector<Vier> ende;
    for (int k = 0; k < 12; ++k) {
        const double vorher = e.uebergang;
        ende.push_back(e.endDaten());
        if (k < 4) {
            EXPECT_EQ(vorher, erwartet[k]) << k;
            EXPECT_EQ(ende.back()[3], static_cast<float>(erwartet[k]));
        }
    }
    for (int k = 0; k < 11; ++k) EXPECT_EQ(ende[k][2], 1.0f) << k;
    EXPECT_GT(ende[10][3], 0.0f);
    EXPECT_LT(ende[10][3], 1e-15f);
    EXPECT_EQ(ende[11][2], 0.0f);
    // Without a previous output no cross-fade, and the weight waits.
    e.uebergang = 0.5;
    e.hatLetzte = false;
    EXPECT_EQ(e.endDaten()[2], 0.0f);
    EXPECT_EQ(e.uebergang, 0.5);
}

TEST(GlitchDimension, RealitaetsbruchPlan) {
    Zeit::Ersatz uhr(0.0);
    GD e;
    e.rng = GRZufall(99);
    e.verlaufErsatz = 8;
    double letzter = -100.0;
    int brueche = 0;
    for (int bild = 0; bild < 30 * 400; ++bild) {
        const double jetzt = bild / 30.0;
        e.zaehler += 1;
        const GD::Plan p = e.planen(48, 36, jetzt);
        EXPECT_EQ(p.bruch, hat(p, "grDimRiss"));
        EXPECT_EQ(std::string(p.passes.back().name), "grDimEnde");
        if (p.bruch) {
            EXPECT_GT(jetzt - letzter, 3.0) << bild;
            EXPECT_GT(jetzt, 3.0);  // the last break starts at 0
            EXPECT_EQ(e.letzterBruch, jetzt);
            letzter = jetzt;
            ++brueche;
            for (const char* n : {"grDimAuraKreise", "grDimAuraA", "grDimAuraB", "grDimWirbel"}) EXPECT_TRUE(hat(p, n)) << n;
        }
    }
    // 1 ... 1.8 % per frame, at most one per 3 s: about 400 / (3 + 2.5) breaks.
    EXPECT_GT(brueche, 50);
    EXPECT_LT(brueche, 134);
}

TEST(GlitchDimension, BruchFormen) {
    GD e;
    for (uint64_t saat = 1; saat < 60; ++saat) {
        e.rng = GRZufall(saat);
        const auto passes = e.bruch(100, 100);
        ASSERT_GE(passes.size(), 5u);
        const auto& riss = passes[0].daten;
        const int S = static_cast<int>(riss[0][0]);
        ASSERT_EQ(riss.size(), 1u + 2u * S);
        for (int j = 0; j < S; ++j) {
            const Vier a = riss[1 + 2 * j], b = riss[2 + 2 * j];
            EXPECT_EQ(a[0], 1.0f);
            for (float v : {a[1], a[2], a[3], b[0]}) EXPECT_TRUE(v >= 0 && v <= 99);
        }
        // The main crack comes last: steps of at most 10 pixels on a 100 x 100 frame.
        const Vier& letzte = riss[riss.size() - 1];
        EXPECT_TRUE(letzte[2] >= 3 && letzte[2] <= 8);
        const auto& aura = passes[1].daten;
        const int N = static_cast<int>(aura[0][0]);
        EXPECT_EQ(aura.size(), 1u + N);
        EXPECT_EQ(passes[4].daten.size(), 1u + N);
        for (int i = 0; i < N; ++i) {
            EXPECT_TRUE(aura[1 + i][2] >= 5 && aura[1 + i][2] < 20);
            EXPECT_TRUE(passes[4].daten[1 + i][2] >= 10 && passes[4].daten[1 + i][2] < 50);
        }
    }
}

TEST(GlitchDimension, StufenBauer) {
    GD e;
    e.rng = GRZufall(3);
    e.stabilitaet = 1.0;
    e.kanalVersatz[0] = 4;
    e.kanalVersatz[2] = -2;
    e.verlaufErsatz = 8;
    const auto basis = e.basisDaten(64, 48);
    ASSERT_EQ(basis.size(), 1u);
    EXPECT_EQ(basis[0], (Vier{4, 0, -2, 0}));
    EXPECT_EQ(e.rauschDaten(64, 48).size(), 65u);
    EXPECT_FALSE(e.sprungDaten(64, 48).has_value());
    EXPECT_FALSE(e.zeitDaten(64, 48).has_value());

    // Blocks drifted beyond the right edge have no width left.
    e.stabilitaet = 0.2;
    for (auto& b : e.bloecke) {
        b.x = 1.05;
        b.korruption = 1.0;
    }
    EXPECT_EQ(e.basisDaten(64, 48).size(), 1u);
    // The time anomaly needs more than two history frames.
    e.verlaufErsatz = 2;
    for (int k = 0; k < 200; ++k) EXPECT_FALSE(e.zeitDaten(64, 48).has_value());
}

TEST(GlitchDimension, DimensionenBauer) {
    GD e;
    for (uint64_t saat = 1; saat < 100; ++saat) {
        e.rng = GRZufall(saat);
        const auto d0 = e.dim0(64, 1080);
        EXPECT_EQ(d0.size(), 293u);
        EXPECT_TRUE(d0[1][2] >= 5.0f && d0[1][2] < 20.0f);
        EXPECT_EQ(e.dim1(64, 48).size(), 40u);
        const auto d3 = e.dim3(96, 64);
        // With the void's pull its mask comes first: the union of circles, then the smoothing.
        const bool zug = std::string(d3[0].name) == "grDim3Vereinigung";
        if (zug) {
            ASSERT_EQ(std::string(d3[1].name), "grDim3MaskeA");
        }
        const auto& haupt = d3[zug ? 2 : 0];
        ASSERT_EQ(std::string(haupt.name), "grDim3");
        const int s = static_cast<int>(haupt.daten[1][3]);
        EXPECT_TRUE(s >= 2 && s <= 7);
        EXPECT_EQ(haupt.daten[2][1], 3.0f + 11.0f * s);
        // Shapes come with tile lists for the 6 x 4 tiles of 96 x 64 pixels.
        const size_t formenEnde = 3u + 11u * s + 2u * static_cast<size_t>(haupt.daten[2][0]);
        size_t flecken = formenEnde;
        if (haupt.daten[2][0] > 0) {
            ASSERT_EQ(haupt.daten[2][2], static_cast<float>(formenEnde));
            ASSERT_GT(haupt.daten.size(), formenEnde + 24u);
            EXPECT_EQ(haupt.daten[formenEnde], (Vier{6, 4, 0, 0}));
            flecken = formenEnde + 25u + static_cast<size_t>(haupt.daten[formenEnde + 24][1] + 3) / 4;
        } else {
            EXPECT_EQ(haupt.daten[2][2], 0.0f);
        }
        // Then the stains' tile lists, each stain in at least one tile.
        ASSERT_EQ(haupt.daten[2][3], static_cast<float>(flecken));
        ASSERT_GT(haupt.daten.size(), flecken + 24u);
        EXPECT_EQ(haupt.daten[flecken], (Vier{6, 4, 0, 0}));
        EXPECT_GE(haupt.daten[flecken + 24][1], static_cast<float>(s));
        EXPECT_EQ(haupt.daten.size(), flecken + 25u + static_cast<size_t>(haupt.daten[flecken + 24][1] + 3) / 4);
    }
    // The veins of a frame share 300 segments.
    gd::Formen f;
    int64_t budget = 300;
    e.rng = GRZufall(1);
    for (int k = 0; k < 40; ++k) e.adern(f, 50, 50, 0, 12, budget, 100, 100);
    EXPECT_EQ(f.zahl(), 300);
    EXPECT_EQ(budget, 0);
}

namespace {

// The effect's kernels run directly with chosen records.
struct Durchgangsstand {
    Durchgangsstand() {
        Effektliste l;
        l.push_back([this] {
            return std::make_unique<Testeffekt>(
                "Durchgang", [this](EffektSchritt& s) { zeichner.zeichnen(s, name, nullptr, {&s.eingang}, daten); },
                &GD().shader());
        });
        p = std::make_unique<Pruefstand>(l);
    }
    BGRABild rendern(const BGRABild& ein, const char* n, std::vector<Vier> d) {
        name = n;
        daten = std::move(d);
        return p->rendern(ein, {"Durchgang"}, 0.0);
    }
    GrZeichner zeichner;
    std::string name;
    std::vector<Vier> daten;
    std::unique_ptr<Pruefstand> p;
};

}  // namespace

TEST(GlitchDimension, KernelFaelle) {
    Durchgangsstand st;
    const BGRABild bild = testbild::rauschen(64, 48, 7);

    // Perspective with the identity map over the whole frame gives the input.
    const std::vector<gd::Punkt> ecken{{0, 0}, {63, 0}, {63, 47}, {0, 47}};
    const auto h = gd::perspektive(ecken, ecken);
    ASSERT_TRUE(h.has_value());
    std::vector<Vier> ebene{Vier{1, 0, 0, 0}, Vier{0, 0, 64, 48}};
    for (int z = 0; z < 3; ++z)
        ebene.push_back(Vier{static_cast<float>((*h)[3 * z]), static_cast<float>((*h)[3 * z + 1]),
                             static_cast<float>((*h)[3 * z + 2]), 0});
    EXPECT_EQ(st.rendern(bild, "grDim4Ebenen", ebene), bild);

    // A distortion without bend, rotation or scale gives the input.
    EXPECT_LE(testbild::maxAbweichung(st.rendern(bild, "grDim4Verzerrung", {Vier{30, 20, 0, 0}, Vier{0, 1, 64, 48}}), bild),
              1);

    // Nothing fired: base and noise passes copy the picture.
    EXPECT_EQ(st.rendern(bild, "grDimBasis", {Vier{}}), bild);
    EXPECT_EQ(st.rendern(bild, "grDimRauschen", std::vector<Vier>(65, Vier{})), bild);

    // Channel offsets: red from 3 to the right, blue from 2 to the left, clamped at the edges.
    const BGRABild kanal = st.rendern(bild, "grDimBasis", {Vier{3, 0, -2, 0}});
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(kanal.pixel(x, y)[2], bild.pixel(std::min(x + 3, 63), y)[2]);
            ASSERT_EQ(kanal.pixel(x, y)[1], bild.pixel(x, y)[1]);
            ASSERT_EQ(kanal.pixel(x, y)[0], bild.pixel(std::max(x - 2, 0), y)[0]);
        }

    // A row band shifted right by 40: its first 40 pixels are black.
    std::vector<Vier> rauschen(65, Vier{});
    rauschen[0][2] = 1;
    rauschen[2] = Vier{10, 14, 40, 0};
    const BGRABild schub = st.rendern(bild, "grDimRauschen", rauschen);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool band = y >= 10 && y < 14;
            if (band && x < 40) {
                ASSERT_EQ(schub.pixel(x, y)[0] | schub.pixel(x, y)[1] | schub.pixel(x, y)[2], 0);
            } else {
                ASSERT_EQ(0, std::memcmp(schub.pixel(x, y), bild.pixel(band ? x - 40 : x, y), 3)) << x << "," << y;
            }
        }

    // Teleports: onto itself nothing changes; two onto one target, the later wins.
    std::vector<Vier> tele(115, Vier{});
    tele[0][2] = 3;
    tele[35] = Vier{7, 7, 7, 7};
    tele[36] = Vier{5, 5, 10, 10};
    tele[37] = Vier{5, 5, 20, 30};
    const BGRABild t = st.rendern(bild, "grDim2", tele);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(0, std::memcmp(t.pixel(x, y), (x == 5 && y == 5) ? bild.pixel(20, 30) : bild.pixel(x, y), 3));
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
}

// Many coloured veins, circles and ellipses over tile borders: the kernel with
// tile lists paints the same bytes as the one that tests every shape.
TEST(GlitchDimension, KachelnMalenWieAlleFormen) {
    Durchgangsstand st;
    const BGRABild bild = testbild::rauschen(72, 40, 3);  // tiles of 16 leave a partial column and row
    GD e;
    e.rng = GRZufall(5);
    gd::Formen formen;
    for (int k = 0; k < 12; ++k) {
        formen.kreis(6.0 * k, 3.0 * k, 2 + k % 5, 0.0f);
        formen.ellipse(70.0 - 6.0 * k, 4.0 * k, 2 + k % 4, 5, 20.0 * k, 0.0f);
    }
    int64_t budget = 300;
    for (int k = 0; k < 40 && budget > 0; ++k) e.adern(formen, 8 + 5 * k % 64, 6 + 7 * k % 30, 0, 6, budget, 72, 40);
    ASSERT_GT(formen.zahl(), 250);
    for (int i = 0; i < formen.zahl(); ++i)  // distinct colours make the painting order visible
        formen.saetze[2 * static_cast<size_t>(i) + 1][3] = gd::farbe((37 * i) % 256, (91 * i) % 256, 255 - i % 256);
    std::vector<Vier> d(3, Vier{});
    d[2] = Vier{static_cast<float>(formen.zahl()), 3, 0, 0};
    d.insert(d.end(), formen.saetze.begin(), formen.saetze.end());
    const BGRABild alle = st.rendern(bild, "grDim3", d);
    const std::vector<Vier> kacheln = formen.kachelListen(72, 40);
    ASSERT_GT(kacheln[1 + 14][1], static_cast<float>(formen.zahl()) * 1.2f);  // many shapes lie in several tiles
    d[2][2] = static_cast<float>(d.size());
    d.insert(d.end(), kacheln.begin(), kacheln.end());
    const BGRABild gekachelt = st.rendern(bild, "grDim3", d);
    EXPECT_NE(alle, bild);
    EXPECT_EQ(gekachelt, alle);

    // The builder's own records with stains and veins on a larger frame, against no lists at all.
    const BGRABild gross = testbild::rauschen(160, 96, 4);
    std::vector<Vier> r;
    for (uint64_t saat = 1; saat < 500 && r.empty(); ++saat) {
        e.rng = GRZufall(saat);
        for (const auto& g : e.dim3(160, 96))
            if (std::string(g.name) == "grDim3" && g.daten[2][0] > 100 && g.daten[1][3] >= 5) r = g.daten;
    }
    ASSERT_FALSE(r.empty());
    ASSERT_GT(r[2][2], 0.0f);
    ASSERT_GT(r[2][3], 0.0f);
    r[0][0] = 0;  // no pull: this frame has no mask
    const int basis = static_cast<int>(r[2][1]);
    for (int i = 0; i < static_cast<int>(r[2][0]); ++i)
        r[basis + 2 * static_cast<size_t>(i) + 1][3] = gd::farbe((53 * i) % 256, (29 * i) % 256, i % 256);
    const BGRABild mitListen = st.rendern(gross, "grDim3", r);
    r[2][2] = 0;
    r[2][3] = 0;
    EXPECT_EQ(mitListen, st.rendern(gross, "grDim3", r));
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
}

TEST(GlitchDimension, KopfFunktionen) {
    effekt_test::KopfLabor lab(std::string(shader::glitch::grKopf) + std::string(shader::glitch::grDimKopf), "grDimPruefung",
                               "vec4 pruefung(ivec2 p) {"
                               " if (p.y < 3) return vec4(grFarbtabelle(p.y, float(p.x)), 0.0);"
                               " return vec4(float(grRefl(p.x - 10, 5)), grPixelQuelle(ivec2(p.x % 10), ivec2(10), ivec2(2)).x,"
                               " grDimFarbe(float(p.x * 65793)).gb); }",
                               256, 4);
    const auto w = lab.rechnen(testbild::flach(4, 4, 0, 0, 0));
    ASSERT_FALSE(w.empty());
    for (int t = 0; t < 3; ++t)
        for (int v = 0; v < 256; ++v) {
            const auto c = GD::farbtabelle(t, v);
            const size_t k = (static_cast<size_t>(t) * 256 + v) * 4;
            // 32-bit floats may round a half level the other way inside the table; the ends are exact.
            for (int i = 0; i < 3; ++i) {
                if (v == 0 || v == 255) {
                    ASSERT_EQ(w[k + i], c[i]) << t << " " << v << " " << i;
                } else {
                    ASSERT_NEAR(w[k + i], c[i], 1.0f) << t << " " << v << " " << i;
                }
            }
        }
    const auto reihe = [&](int x) { return &w[(3 * 256 + static_cast<size_t>(x)) * 4]; };
    EXPECT_EQ(reihe(9)[0], 0);   // grRefl(-1, 5)
    EXPECT_EQ(reihe(15)[0], 4);  // grRefl(5, 5)
    EXPECT_EQ(reihe(17)[0], 2);  // grRefl(7, 5)
    EXPECT_EQ(reihe(9)[1], 7.0f);  // the centre of the second cell of 5 pixels
    EXPECT_EQ(reihe(200)[2], 200);
    EXPECT_EQ(reihe(200)[3], 200);
}

TEST(GlitchDimension, DimensionenAlsGoldbild) {
    Zeit::Ersatz uhr(0.0);
    Pruefstand p{nurEffekte<GD>()};
    auto* e = effektVon<GD>(p, "Glitch-Dimension");
    ASSERT_NE(e, nullptr);
    const BGRABild bild = testbild::verlauf(48, 36);
    uhr.setzen(2.0);  // before any switch or break
    const auto vorbereiten = [&](int dim, uint64_t saat) {
        e->rng = GRZufall(saat);
        e->dimension = dim;
        e->uebergang = 0.0;
        e->zaehler = 0;
        e->stabilitaetVersatz = -0.35;
        e->letzterBruch = 0.0;
        e->wechselZeit = 0.0;
        for (int64_t& v : e->kanalVersatz) v = 0;
        for (auto& b : e->bloecke) b = e->neuerBlock();
    };
    for (int dim = 0; dim < 5; ++dim) {
        vorbereiten(dim, 1000 + dim);
        BGRABild aus;
        for (int k = 0; k < 3; ++k) aus = p.rendern(bild, {"Glitch-Dimension"}, 2.0);
        EXPECT_EQ(e->dimension, dim);
        EXPECT_NE(aus, bild) << dim;
        EXPECT_TRUE(goldbild::gleich(aus, "glitch/dimension" + std::to_string(dim), p.gpu.beschreibung())) << dim;
    }
    // Determinism: the same state renders the same bytes.
    vorbereiten(2, 1002);
    const BGRABild a = p.rendern(bild, {"Glitch-Dimension"}, 2.0);
    vorbereiten(2, 1002);
    EXPECT_EQ(p.rendern(bild, {"Glitch-Dimension"}, 2.0), a);

    // A break on the first frame of a new size (history 1), found with a twin on the CPU.
    uhr.setzen(10.0);
    const BGRABild klein = testbild::verlauf(40, 30);
    uint64_t saat = 1;
    for (; saat < 100000; ++saat) {
        GD zwilling;
        zwilling.rng = GRZufall(saat);
        zwilling.dimension = 1;
        zwilling.zaehler = 1;
        zwilling.stabilitaetVersatz = -0.35;
        zwilling.wechselZeit = 10.0;
        zwilling.verlaufErsatz = 1;
        for (auto& b : zwilling.bloecke) b = zwilling.neuerBlock();
        if (zwilling.planen(40, 30, 10.0).bruch) break;
    }
    ASSERT_LT(saat, 100000u);
    vorbereiten(1, saat);
    e->wechselZeit = 10.0;
    const double vorher = e->letzterBruch;
    const BGRABild b = p.rendern(klein, {"Glitch-Dimension"}, 10.0);
    EXPECT_NE(e->letzterBruch, vorher);
    EXPECT_TRUE(goldbild::gleich(b, "glitch/dimension-bruch", p.gpu.beschreibung()));
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}


