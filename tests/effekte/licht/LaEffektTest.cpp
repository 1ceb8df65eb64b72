// The light base and the family's CPU-side tables, without GL: seed
// parsing, option positions and strength, the family list and menu rows,
// the thermal sensor size and the glow pyramid.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Effekttabelle.h"
#include "LaEffekt.h"
#include "NativLaGluehen.h"
#include "NativLaLichtstrahlen.h"
#include "NativLaNachtsicht.h"
#include "NativLaWaermebild.h"

namespace {

// The expected values fix three rules. The whole text must be an optional sign followed by digits,
// otherwise the seed is 1, so "12abc", " 5" and "2.5" all give 1. A valid number is clamped to 0
// through 1000000. Digits too long for an integer type count as a number too and land on the end
// their sign points to.
TEST(LaEffekt, SaatAusText) {
    const struct {
        const char* text;
        float saat;
    } faelle[] = {
        {"-5", 0.0f},      {"abc", 1.0f},     {"5000000", 1000000.0f}, {"", 1.0f},     {"7", 7.0f},
        {"+3", 3.0f},      {"0", 0.0f},       {"1000000", 1000000.0f}, {"12abc", 1.0f}, {" 5", 1.0f},
        {"-", 1.0f},       {"2.5", 1.0f},     {"99999999999999999999", 1000000.0f},
        {"-99999999999999999999", 0.0f},
    };
    // The quotes in the failure text keep the empty string and the leading blank of " 5" visible.
    for (const auto& f : faelle) EXPECT_EQ(LaEffekt::saatLesen(f.text), f.saat) << '"' << f.text << '"';

    // The same rules through option(): the seed is 1 before anything is set, and a clamped value
    // does not stop a later one from being taken.
    NativLaLichtstrahlen e;
    EXPECT_EQ(e.saat(), 1.0f);
    e.option("saat", "-5");
    EXPECT_EQ(e.saat(), 0.0f);
    e.option("saat", "4");
    EXPECT_EQ(e.saat(), 4.0f);
}

TEST(LaEffekt, StufeUndStaerke) {
    NativLaLichtstrahlen e;
    // A key never set is position 0, even when the effect has no such list.
    EXPECT_EQ(e.stufe("gibtEsNicht"), 0);
    EXPECT_EQ(e.stufe("quelle"), 0);
    EXPECT_EQ(e.staerke(), 1.0f);
    // "Bildmitte" is the third choice of the list, hence position 2.
    e.option("quelle", "Bildmitte");
    EXPECT_EQ(e.stufe("quelle"), 2);
    // An unknown value falls back to position 0; it does not keep the 2 set just before.
    e.option("quelle", "Gibt es nicht");
    EXPECT_EQ(e.stufe("quelle"), 0);
    e.option("gibtEsNicht", "x");
    EXPECT_EQ(e.stufe("gibtEsNicht"), 0);
    // The pairs stand in position order, so "Mittel" at 0 gives the same factor 1.0 as an effect
    // whose strength was not set. The factors are compared exactly, without a tolerance.
    const std::pair<const char*, float> staerken[] = {{"Mittel", 1.0f}, {"Sanft", 0.55f}, {"Kräftig", 1.6f}};
    for (const auto& [wert, faktor] : staerken) {
        e.option("stärke", wert);
        EXPECT_EQ(e.staerke(), faktor) << wert;
    }
    // The seed never lands among the other choices.
    e.option("saat", "3");
    EXPECT_EQ(e.stufe("saat"), 0);
}

TEST(LaEffekt, OptionenMitSaatUndErsteWerte) {
    Effektliste l;
    NativLichtAtmosphaere::effekte(l);
    const std::vector<std::string> saaten{"1", "2", "3", "4", "5", "6", "7", "8"};
    // The first value of every list: what the application runs with.
    const std::map<std::string, std::map<std::string, std::string>> erste = {
        {"Lichtstrahlen", {{"stärke", "Mittel"}, {"länge", "Mittel"}, {"quelle", "Hellster Bereich"}}},
        {"Nebel & Dunst", {{"variante", "Dunst"}, {"stärke", "Mittel"}, {"horizont", "Mitte"}}},
        {"Regen auf der Scheibe", {{"menge", "Regen"}, {"hintergrund", "Unscharf"}}},
        {"Schneefall", {{"stärke", "Mittel"}, {"fokus", "Mitte"}}},
        {"Hitzeflimmern", {{"stärke", "Mittel"}, {"quelle", "Boden"}}},
        {"Unterwasser", {{"tiefe", "Mittel (5 m)"}, {"wasser", "Ozean"}}},
        {"Sonnenreflex", {{"stärke", "Mittel"}, {"objektiv", "Sphärisch"}, {"blende", "6 Lamellen"}}},
        {"Glühen", {{"stärke", "Mittel"}, {"variante", "Natürlich"}}},
        {"Wärmebild", {{"palette", "Eisen"}, {"sensor", "320×240"}, {"anzeige", "Fadenkreuz & Skala"}}},
        {"Nachtsicht", {{"phosphor", "Grün (P43)"}, {"licht", "Mondlicht"}, {"röhre", "Monokular"}}},
    };
    ASSERT_EQ(l.size(), erste.size());
    for (const Effektfabrik& f : l) {
        const auto e = f();
        const auto it = erste.find(e->name());
        // Stops the test here, because the iterator is dereferenced in the next checks.
        ASSERT_NE(it, erste.end()) << e->name();
        const EffektOptionen o = e->optionen();
        // The one extra key is "saat". Comparing the counts catches an option missing from the
        // table above, which the loop over the expected keys would not notice.
        EXPECT_EQ(o.size(), it->second.size() + 1) << e->name();
        EXPECT_EQ(o.at("saat"), saaten) << e->name();
        for (const auto& [k, v] : it->second) {
            ASSERT_TRUE(o.count(k)) << e->name() << " " << k;
            // Only the front value is pinned, because an unset option means position 0. Reordering
            // a list therefore changes the default look and fails here, while adding values at its
            // end does not.
            EXPECT_EQ(o.at(k).front(), v) << e->name() << " " << k;
        }
        EXPECT_FALSE(e->nutztZellen());
    }
}

TEST(LaEffekt, FamilieInMenuereihenfolge) {
    Effektliste l;
    NativLichtAtmosphaere::effekte(l);
    const std::vector<std::string> namen{"Lichtstrahlen", "Nebel & Dunst", "Regen auf der Scheibe", "Schneefall",
                                         "Hitzeflimmern", "Unterwasser",   "Sonnenreflex",          "Glühen",
                                         "Wärmebild",     "Nachtsicht"};
    ASSERT_EQ(l.size(), namen.size());
    // Starts below any valid position, so that an effect in row 0 of the table still passes the
    // greater-than check.
    int vorher = -1;
    for (size_t i = 0; i < l.size(); ++i) {
        const auto e = l[i]();
        EXPECT_EQ(e->name(), namen[i]);
        EXPECT_EQ(e->kategorie(), "Licht & Atmosphäre");
        // The menu table knows every one, in this order, under the same group and title.
        const int platz = effekttabellenPlatz(e->name());
        // A negative position means the name is not in the table. The test must stop then, since
        // the position is cast to size_t and used as an index below.
        ASSERT_GE(platz, 0) << e->name();
        // Strictly rising but not necessarily adjacent: rows of other effects may lie in between.
        EXPECT_GT(platz, vorher);
        vorher = platz;
        const Effekttabelleneintrag& z = effekttabelle()[static_cast<size_t>(platz)];
        EXPECT_EQ(z.kategorie, e->kategorie());
        EXPECT_EQ(z.titel, e->name());
        EXPECT_FALSE(z.verborgen);
    }
}

TEST(LaEffekt, AktivierenSetztErstesBildUndSeite) {
    NativLaNachtsicht e;
    EXPECT_TRUE(e.erstes());
    EXPECT_EQ(e.seite(), 0);
    EXPECT_EQ(e.messPuffer(), nullptr);  // made on first use, not by the constructor
    // No test rig is set up here, so activating has to work without a GL context, just like the
    // constructor.
    e.aktivieren();
    EXPECT_TRUE(e.erstes());
    EXPECT_EQ(e.seite(), 0);
}

// The step picks the sensor's height: 240, 480 or 120 rows. The width follows the picture's aspect
// ratio, rounded: 240 * 1920 / 1080 = 426.67 gives 427. A height of 0 counts as 1, so 5 x 0 gives
// 1200, and a width that rounds to 0 is raised to 1. The measuring step is 2, 4 or 1 for these
// heights.
TEST(Waermebild, SensorGroesse) {
    const struct {
        int breite, hoehe, stufe, ws, hs, schritt;
    } faelle[] = {
        {1920, 1080, 0, 427, 240, 2}, {384, 288, 0, 320, 240, 2}, {640, 480, 1, 640, 480, 4},
        {384, 288, 2, 160, 120, 1},   {1, 1, 0, 240, 240, 2},     {3, 2, 2, 180, 120, 1},
        {5, 0, 0, 1200, 240, 2},      {1, 1000, 2, 1, 120, 1},
    };
    for (const auto& f : faelle) {
        const auto s = NativLaWaermebild::sensor(f.breite, f.hoehe, f.stufe);
        EXPECT_EQ(s[0], f.ws) << f.breite << "x" << f.hoehe;
        EXPECT_EQ(s[1], f.hs) << f.breite << "x" << f.hoehe;
        EXPECT_EQ(NativLaWaermebild::messSchritt(s[1]), f.schritt);
    }
    // 400 * 240 / 288 = 333.33...; 300 * 120 / 144 = 250 exactly; 9 * 120 / 8 = 135.
    EXPECT_EQ(NativLaWaermebild::sensor(400, 288, 0)[0], 333);
    EXPECT_EQ(NativLaWaermebild::sensor(3, 16, 2)[0], 23);  // 22.5 rounds away from zero
}

// The first level halves the picture rounding down, with at least 1; the later levels round up. So
// 288 rows become 144, 72, 36, 18, 9 and then 5, and 7 rows become 3 and then 2.
TEST(Gluehen, PyramideUndMischung) {
    const auto g = NativLaGluehen::ebenen(384, 288);
    const std::array<std::array<int, 2>, 6> soll{{{192, 144}, {96, 72}, {48, 36}, {24, 18}, {12, 9}, {6, 5}}};
    EXPECT_EQ(g, soll);
    for (const auto& e : NativLaGluehen::ebenen(1, 1)) EXPECT_EQ(e, (std::array<int, 2>{1, 1}));
    const auto h = NativLaGluehen::ebenen(3, 7);
    EXPECT_EQ(h[0], (std::array<int, 2>{1, 3}));
    EXPECT_EQ(h[1], (std::array<int, 2>{1, 2}));
    EXPECT_EQ(h[5], (std::array<int, 2>{1, 1}));

    // "Kräftig" with "Weich" mixes 0.4; no combination goes above 1.
    EXPECT_FLOAT_EQ(NativLaGluehen::variante(1).mischung * NativLichtAtmosphaere::staerkeFaktoren[2], 0.4f);
    // The product is the weight of a mix, and a weight above 1 would overshoot the glow itself. A
    // larger strength factor or variant share has to keep this bound.
    for (int v = 0; v < 3; ++v)
        for (float s : NativLichtAtmosphaere::staerkeFaktoren) EXPECT_LE(NativLaGluehen::variante(v).mischung * s, 1.0f);
}

}  // namespace
