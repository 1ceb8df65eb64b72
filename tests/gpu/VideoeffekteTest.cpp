// The effect menu table and the application's effect API.

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "Effekttabelle.h"
#include "GpuTestHilfen.h"
#include "Videoeffekte.h"

namespace {

// Checks the table as a whole: names are unique, one of the 98 entries is hidden, and the other 97
// form the groups in the listed order. The expected sizes add up to 97, so adding a visible entry
// or moving one to another group means changing them here.
TEST(Effekttabelle, HatAchtundneunzigEffekteInVierzehnGruppen) {
    const auto t = effekttabelle();
    ASSERT_EQ(t.size(), 98u);
    std::set<std::string_view> namen;
    std::vector<Videoeffekte::Eintrag> sichtbar;
    for (const auto& e : t) {
        EXPECT_TRUE(namen.insert(e.name).second) << e.name;
        if (!e.verborgen) sichtbar.push_back({std::string(e.name), std::string(e.titel), std::string(e.kategorie)});
    }
    ASSERT_EQ(sichtbar.size(), 97u);
    const auto gruppen = Videoeffekte::gruppieren(sichtbar);
    struct G { const char* kategorie; size_t anzahl; const char* erster; };
    const G erwartet[] = {
        {"Grundlagen", 4, "Mosaik"}, {"Glitch", 4, "Realtime Glitch"}, {"Retro & VHS", 12, "VHS Störung"},
        {"Kontur-Labor", 4, "Kontur-Magnetfeld"}, {"Raum & Illusion", 4, "Matrix-Code"},
        {"Natur & Material", 3, "Sand-Zerfall"}, {"Audio-reaktiv", 2, "Audio+Video Glitch"},
        {"Verwandlungen", 10, "Flüssigmetall-Schmelze II"}, {"Gesichter", 4, "Zeitversetztes Ich"},
        {"Raum & Verzerrung", 10, "Kaleidoskop"}, {"Digital & Musik", 10, "Beat-Puls"},
        {"Kunst & Malerei", 10, "Ölgemälde"}, {"Licht & Atmosphäre", 10, "Lichtstrahlen"},
        {"Film & Optik", 10, "Film Super-8"}};
    ASSERT_EQ(gruppen.size(), 14u);
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(gruppen[i].kategorie, erwartet[i].kategorie);
        EXPECT_EQ(gruppen[i].eintraege.size(), erwartet[i].anzahl) << erwartet[i].kategorie;
        EXPECT_EQ(gruppen[i].eintraege.front().name, erwartet[i].erster);
    }
    // Spot checks through the order: the table's numbers 1, 4, 10, 44, 57, 98.
    EXPECT_EQ(t[0].name, "Mosaik");
    // The index is the table number minus one, so number 44 is t[43]. That entry is left out of
    // the menu but still takes a place in the table.
    EXPECT_EQ(t[2].name, "Kantenerkennung");
    EXPECT_EQ(t[3].name, "Slow Motion Snapshot");
    EXPECT_EQ(t[9].name, "Glitch-Dimension");
    EXPECT_EQ(t[43].name, "Matrix-Agent – Gesichtsmorph");
    EXPECT_EQ(t[56].name, "Kavren-Droste");
    EXPECT_EQ(t[97].name, "Optik Vignette");
    EXPECT_EQ(effekttabellenPlatz("Optik Vignette"), 97);
    // This is a displayed title; the lookup goes by name, so it finds nothing and gives -1.
    EXPECT_EQ(effekttabellenPlatz("Endlos-Spirale"), -1);
}

TEST(Effekttabelle, SechsUmbenannteTitelUndEinVerborgenerName) {
    const std::map<std::string, std::string> erwartet = {
        {"Matrix-Code", "Code-Regen"}, {"Predator-Tarnung", "Tarnfeld"},
        {"Film Technicolor", "Film Dreistreifen-Farbe"}, {"Kavren-Droste", "Endlos-Spirale"},
        {"Droste-Spirale", "Bild-im-Bild-Spirale"}, {"Film Super-8", "Film Schmalfilm 8 mm"}};
    EXPECT_EQ(Videoeffekte::umbenannt(), erwartet);
    EXPECT_EQ(Videoeffekte::weggelassen(), (std::set<std::string>{"Matrix-Agent – Gesichtsmorph"}));
    // Only visible titles are searched for these words. The names still contain them, as the keys
    // of the renaming map above show.
    for (const auto& e : effekttabelle()) {
        if (e.verborgen) continue;
        for (const char* wort : {"Matrix", "Predator", "Technicolor", "Kavren", "Droste", "Super-8"})
            EXPECT_EQ(e.titel.find(wort), std::string_view::npos) << e.titel;
    }
}

// Inverts the colour and writes full alpha, so a byte v comes out as 255 - v: 10, 20, 30 become
// 245, 235, 225, which the tests compare without tolerance.
constexpr Shadereinstieg kVideoeffekteTestUmkehren{"umkehren", Stufe::fragment, R"glsl(#line 100001 1
layout(binding = 0) uniform sampler2D bild;
void main() { farbe = vec4(1.0 - lin(bild, uv).rgb, 1.0); }
)glsl", kTestdateien};
const Shadertext kText{&kVideoeffekteTestUmkehren};

// The factory copies the two pointers, not the text behind them, so callers pass string literals,
// which live as long as the program.
Effektfabrik umkehrer(const char* name, const char* kategorie) {
    return [=] {
        return std::make_unique<Testeffekt>(name, [](EffektSchritt& s) { s.zeichnen("umkehren"); }, &kText, kategorie);
    };
}

// gtest makes a new fixture for each test, so compiled state and the previous picture do not carry
// over. One of the three effects is renamed and one is hidden.
struct VideoeffekteTest : ::testing::Test {
    Videoeffekte v{{umkehrer("Kavren-Droste", "Raum & Verzerrung"),
                    umkehrer("Matrix-Agent – Gesichtsmorph", "Verwandlungen"), umkehrer("Blur", "Grundlagen")}};
    BGRABild bild = testbild::flach(6, 4, 10, 20, 30);
    BGRABild umgekehrt = testbild::flach(6, 4, 245, 235, 225);
};

TEST_F(VideoeffekteTest, ListeOhneVerborgenenMitTiteln) {
    v.vorbereiten();
    EXPECT_FALSE(v.fehler());
    // Blur comes first although it was registered last: the list does not follow the order of
    // registration.
    const std::vector<Videoeffekte::Eintrag> erwartet = {{"Blur", "Blur", "Grundlagen"},
                                                         {"Kavren-Droste", "Endlos-Spirale", "Raum & Verzerrung"}};
    EXPECT_EQ(v.liste(), erwartet);
}

// Quitting during the first compilation stops it; nothing half-built is
// kept or reported, and a later start compiles everything.
TEST_F(VideoeffekteTest, AbgebrochenesUebersetzenBehaeltNichts) {
    // The flag is set before the call, so the stop does not depend on timing.
    std::atomic<bool> abbruch{true};
    EXPECT_FALSE(v.vorbereiten(&abbruch));
    EXPECT_FALSE(v.fehler());
    abbruch = false;
    EXPECT_TRUE(v.vorbereiten(&abbruch));
    EXPECT_TRUE(v.vorbereiten(nullptr));
    EXPECT_FALSE(v.fehler());
    EXPECT_EQ(v.anwenden(bild, "Blur", 1.0f, 0.0, {}), umgekehrt);

    // No successful preparation follows the stop here. The flag stays true, yet anwenden still
    // compiles and renders, as the flag was passed to vorbereiten only.
    Videoeffekte ohneVorbereiten{{umkehrer("Blur", "Grundlagen")}};
    abbruch = true;
    EXPECT_FALSE(ohneVorbereiten.vorbereiten(&abbruch));
    EXPECT_EQ(ohneVorbereiten.anwenden(bild, "Blur", 1.0f, 0.0, {}), umgekehrt) << "the first frame compiles";
}

// A refusal is an empty result, not an exception. Effects are asked for by name, so a displayed
// title is refused like an unknown word, while the last line gets the same effect by its name.
TEST_F(VideoeffekteTest, VerweigertVerborgeneTitelUndLeereBilder) {
    EXPECT_FALSE(v.anwenden(bild, "Matrix-Agent – Gesichtsmorph", 1.0f, 0.0, {}));
    EXPECT_FALSE(v.anwenden(bild, "Endlos-Spirale", 1.0f, 0.0, {}));
    EXPECT_FALSE(v.anwenden(bild, "Unbekannt", 1.0f, 0.0, {}));
    EXPECT_FALSE(v.anwenden(BGRABild(), "Blur", 1.0f, 0.0, {}));
    EXPECT_EQ(v.anwenden(bild, "Kavren-Droste", 1.0f, 0.0, {}), umgekehrt);
}

// Values are limited to 0...1: 1.7 acts as 1, -0.2 as 0, and NaN counts as full strength. At 0 the
// result is the input picture, not an empty result. One instance runs all cases, so a strength
// must not linger into the next call.
TEST_F(VideoeffekteTest, StaerkeWirdBegrenzt) {
    struct Fall { float staerke; bool wirkt; };
    for (const Fall f : {Fall{0.0f, false}, Fall{1.7f, true}, Fall{-0.2f, false}, Fall{NAN, true}, Fall{1.0f, true}}) {
        const auto aus = v.anwenden(bild, "Blur", f.staerke, 0.0, {});
        ASSERT_TRUE(aus) << f.staerke;
        EXPECT_EQ(*aus, f.wirkt ? umgekehrt : bild) << f.staerke;
    }
}

TEST_F(VideoeffekteTest, NeueGroesseGibtErgebnisDerNeuenGroesse) {
    ASSERT_TRUE(v.anwenden(bild, "Blur", 1.0f, 0.0, {}));
    const auto aus = v.anwenden(testbild::flach(3, 9, 0, 0, 0), "Blur", 1.0f, 0.1, {});
    ASSERT_TRUE(aus);
    EXPECT_EQ(*aus, testbild::flach(3, 9, 255, 255, 255));
}

TEST_F(VideoeffekteTest, DurchsichtigesBildLiegtUeberDemVorigen) {
    // At strength 0 the effect leaves the picture as it is, so only the layering shows.
    ASSERT_TRUE(v.anwenden(bild, "Blur", 0.0f, 0.0, {}));
    BGRABild halb = testbild::flach(6, 4, 200, 200, 200);
    // The top row becomes fully transparent with its colours zeroed, so it adds nothing of its
    // own: 0 + (1 - 0) * 10 = 10, the previous picture's blue.
    for (int x = 0; x < 6; ++x) halb.pixel(x, 0)[3] = 0, halb.pixel(x, 0)[0] = halb.pixel(x, 0)[1] = halb.pixel(x, 0)[2] = 0;
    const auto aus = v.anwenden(halb, "Blur", 0.0f, 0.1, {});
    ASSERT_TRUE(aus);
    EXPECT_EQ(aus->pixel(2, 0)[0], 10);   // the row kept the previous picture
    EXPECT_EQ(aus->pixel(2, 0)[2], 30);
    EXPECT_EQ(aus->pixel(2, 1)[0], 200);  // the others took the new one
    EXPECT_EQ(aus->pixel(2, 1)[3], 255);  // the result is opaque
}

}  // namespace
