// The watch-mode hint picture (plain) and the family's list in the registry.

#include <gtest/gtest.h>

#include "NativFluessigmetall.h"
#include "NativPredatorTarnung.h"
#include "NativVerwandlungen.h"
#include "NativZerfallZuAsche.h"
#include "VwHinweis.h"
#include "VwTestHilfen.h"

TEST(VwHinweis, LageUndMassstabNachTabelle) {
    struct Fall {
        int w, h, spalte, grundlinie;
        double groesse;
    };
    // The scale never falls below 0.4.
    const Fall faelle[] = {{160, 120, 16, 96, 12.0}, {640, 480, 16, 456, 12.0}, {1600, 900, 40, 840, 30.0},
                           {3200, 1000, 80, 880, 60.0}, {1920, 1080, 48, 1008, 36.0}};
    for (const Fall& f : faelle) {
        const VwHinweis::Lage l = VwHinweis::lage(f.w, f.h);
        EXPECT_EQ(l.spalte, f.spalte) << f.w;
        EXPECT_EQ(l.grundlinie, f.grundlinie) << f.w;
        EXPECT_DOUBLE_EQ(l.groesse, f.groesse) << f.w;
    }
    EXPECT_DOUBLE_EQ(VwHinweis::massstab(100), 0.4);
    EXPECT_DOUBLE_EQ(VwHinweis::lage(1600, 900).linie, 0.4 * 6.0);
    EXPECT_STREQ(VwHinweis::text, "Hintergrund wird gemerkt - jetzt ins Bild treten");
}

TEST(VwHinweis, WeisseSchriftMitSchwarzemRandUntenLinks) {
    // 320 / 1600 is only 0.2, so the smallest scale applies and the text starts at column 16.
    const auto bild = VwHinweis::zeichnen(320, 120);
    ASSERT_TRUE(bild);
    ASSERT_EQ(bild->breite, 320);
    // The minima start at the picture's size and the maxima at 0, so the first drawn pixel
    // replaces them.
    int weiss = 0, schwarz = 0, spalteMin = 320, zeileMin = 120, zeileMax = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* p = bild->pixel(x, y);
            ASSERT_LE(p[2], p[3]);  // premultiplied
            // With all three colours equal, the check of red against alpha above holds for blue
            // and green too.
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
            if (p[3] == 0) continue;
            spalteMin = std::min(spalteMin, x);
            zeileMin = std::min(zeileMin, y);
            zeileMax = std::max(zeileMax, y);
            // Only nearly opaque pixels count as white or black; the soft edges of the letters
            // fall into neither group but still widen the bounds.
            if (p[3] >= 200 && p[0] >= 200) ++weiss;
            if (p[3] >= 200 && p[0] <= 60) ++schwarz;
        }
    EXPECT_GT(weiss, 100);
    EXPECT_GT(schwarz, 100);
    // Baseline 96, 12 px letters, the outline a little outside them.
    EXPECT_GE(spalteMin, 14);
    EXPECT_LE(spalteMin, 18);
    EXPECT_GE(zeileMin, 80);
    // Letters such as g and j reach below the baseline, hence the five rows of room under 96.
    EXPECT_LE(zeileMax, 101);
    // A picture without width yields no result rather than an empty one.
    EXPECT_FALSE(VwHinweis::zeichnen(0, 10));
}

TEST(Verwandlungen, FamilienlisteImRegister) {
    const Effektliste& l = NativVerwandlungen::effekte();
    // Must stop the test on a mismatch: the loop below indexes `soll`, whose ten rows match the
    // list without its last entry.
    ASSERT_EQ(l.size(), 11u);
    struct Soll {
        const char* name;
        const char* kategorie;
        const char* px;
    };
    const Soll soll[] = {{"Flüssigmetall-Schmelze", "Natur & Material", "lm36"},
                         {"Flüssigmetall-Schmelze II", "Verwandlungen", "vwf"},
                         {"Flüssiggold", "Verwandlungen", "vwf"},
                         {"Flüssigglas", "Verwandlungen", "vwf"},
                         {"Lava-Schmelze", "Verwandlungen", "vwf"},
                         {"Honig-Schmelze", "Verwandlungen", "vwf"},
                         {"Aus der Pfütze", "Verwandlungen", "vwf"},
                         {"Zerfall zu Asche", "Verwandlungen", "vwa"},
                         {"Eis & Zerspringen", "Verwandlungen", "vwe"},
                         {"Formwandler", "Verwandlungen", "vwf"}};
    // The camouflage comes last; it is an effect of its own, not a frozen-scene transformation.
    for (size_t i = 0; i + 1 < l.size(); ++i) {
        auto e = l[i]();
        auto* v = dynamic_cast<VwVerwandlung*>(e.get());
        // Asserted, not just expected, because `v` is dereferenced below.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(e->name(), soll[i].name);
        EXPECT_EQ(e->kategorie(), soll[i].kategorie);
        EXPECT_EQ(v->px(), soll[i].px);
        EXPECT_TRUE(e->optionen().empty());
        EXPECT_FALSE(e->nutztZellen());
        // A fresh object holds no frozen scene.
        EXPECT_EQ(v->phase(), VwVerwandlung::Phase::keine);
        // Both objects are alive during the comparison, so different addresses show that each call
        // of the factory makes a new one.
        EXPECT_NE(l[i]().get(), e.get());
    }
    {
        auto e = l.back()();
        EXPECT_NE(dynamic_cast<NativPredatorTarnung*>(e.get()), nullptr);
        EXPECT_EQ(dynamic_cast<VwVerwandlung*>(e.get()), nullptr);
        EXPECT_EQ(e->name(), "Predator-Tarnung");
        EXPECT_EQ(e->kategorie(), "Verwandlungen");
        EXPECT_TRUE(e->optionen().empty());
        EXPECT_FALSE(e->nutztZellen());
    }
    // The registry files them under the menu's groups.
    Pruefstand p(l);
    ASSERT_NE(p.nativ.pipeline("lm36_ausgabe"), nullptr);  // compiles every kernel of the family
    EXPECT_EQ(p.nativ.kategorie("Flüssigmetall-Schmelze"), "Natur & Material");
    EXPECT_EQ(p.nativ.kategorie("Zerfall zu Asche"), "Verwandlungen");
    EXPECT_EQ(p.nativ.kategorie("Aus der Pfütze"), "Verwandlungen");
    EXPECT_EQ(p.nativ.kategorie("Eis & Zerspringen"), "Verwandlungen");
    EXPECT_EQ(p.nativ.kategorie("Formwandler"), "Verwandlungen");
    EXPECT_EQ(p.nativ.kategorie("Predator-Tarnung"), "Verwandlungen");
    ASSERT_NE(p.nativ.computePipeline("vwp_tarnung"), nullptr);
    // Comes after the pipelines were requested, since errors can only be noted once the kernels
    // have been compiled.
    EXPECT_TRUE(p.nativ.shaderFehler().empty());
}

TEST(Verwandlungen, ArbeitsgruppeZaehltJobs) {
    auto& g = NativVerwandlungen::arbeit();
    // The group is shared by the whole process, so the counts are compared with the starting value
    // and not with zero.
    const int vorher = g.offen();
    {
        auto a = g.eintreten();
        auto b = g.eintreten();
        EXPECT_EQ(g.offen(), vorher + 2);
        // A copy shares its entry. After `a` is reset, `kopie` still holds the first job, so the
        // count stays at two more. It falls back only when the block ends and the last holders of
        // both entries are gone.
        auto kopie = a;
        a.reset();
        EXPECT_EQ(g.offen(), vorher + 2);
    }
    EXPECT_EQ(g.offen(), vorher);
}
