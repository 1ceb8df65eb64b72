// The realistic stages through their effects ("stufe" = "Echt") against
// golden pictures at a fixed seed and tick, and the same bytes again after a
// reset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "Goldbild.h"
#include "GpuTestHilfen.h"
#include "NativVHSEchtBandsalat.h"
#include "NativVHSEchtCamcorder.h"
#include "NativVHSEchtPause.h"
#include "NativVHSEchtSchwacherSender.h"
#include "NativVHSEchtUeberspielt.h"
#include "NativVHSEchtVorspulen.h"
#include "NativVHSEchtVerschimmelt.h"
#include "NativVHSBandsalat.h"
#include "NativVHSCamcorder.h"
#include "NativVHSPause.h"
#include "NativVHSSchwacherSender.h"
#include "NativVHSUeberspielt.h"
#include "NativVHSVerschimmelt.h"
#include "NativVHSVorspulen.h"
#include "NativVHSFarbbluten.h"
#include "NativVHSKopierkassette.h"
#include "NativVHSTrackingRiss.h"
#include "VhsEchtStand.h"

namespace {
// `name` with its realistic stage at seed 5 up to `tick` on `bild`: the
// golden picture, a visible change, and the same bytes again after a reset.
void echtGold(Pruefstand& p, NativVHSEffekt& e, const std::string& name, const std::string& gold, long long tick,
              const BGRABild& bild) {
    e.option("stufe", "Echt");
    e.option("saat", "5");
    // The engine resets the chain on its first frame; then two frames up to the tick.
    const auto bilder = [&] {
        p.rendern(bild, {name}, 0.0);
        e.echt->tick = tick - 2;
        p.rendern(bild, {name}, 1 / 30.0);
        return p.rendern(bild, {name}, 2 / 30.0);
    };
    const BGRABild b = bilder();
    EXPECT_EQ(e.echt->tick, tick) << name;
    EXPECT_TRUE(goldbild::gleich(b, gold, p.gpu.beschreibung())) << name;
    EXPECT_GT(testbild::maxAbweichung(b, bild), 8) << name;
    e.aktivieren();
    EXPECT_EQ(bilder(), b) << name;
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}
}  // namespace

TEST(VhsEchtGold, RissBlutenKopie) {
    Pruefstand p{nurEffekte<NativVHSTrackingRiss, NativVHSFarbbluten, NativVHSKopierkassette>()};
    const BGRABild bild = testbild::szene(48, 36);
    const struct {
        const char* name;
        const char* gold;
        long long tick;  // the stage's tick in the last frame
    } faelle[] = {{"VHS Tracking-Riss", "vhs/echt_tracking_riss", 6},      // tear in the upper part
                  {"VHS Farbbluten", "vhs/echt_farbbluten", 20},           // a colour band
                  {"VHS Kopierkassette", "vhs/echt_kopierkassette", 28}};  // a burst
    for (const auto& f : faelle) {
        auto* e = dynamic_cast<NativVHSEffekt*>(p.nativ.effekt(f.name));
        ASSERT_NE(e, nullptr);
        echtGold(p, *e, f.name, f.gold, f.tick, bild);
    }
}

namespace {
// Mean of one byte channel (0 blue, 1 green, 2 red) over the picture.
double mittel(const BGRABild& b, int kanal) {
    double s = 0;
    for (int y = 0; y < b.hoehe; ++y)
        for (int x = 0; x < b.breite; ++x) s += b.pixel(x, y)[kanal];
    return s / (b.breite * b.hoehe);
}
}  // namespace

TEST(VhsEchtGold, PauseHaeltDasStandbild) {
    VhsEchtStand<NativVHSEchtPause> st;
    st.stufe.option("saat", "8");
    const BGRABild rot = testbild::flach(48, 36, 0, 0, 230), blau = testbild::flach(48, 36, 230, 0, 0);
    const BGRABild a = st.rendern(rot);
    EXPECT_GT(mittel(a, 2), 150);
    const BGRABild b = st.rendern(blau, 1 / 30.0);  // still the red frame
    EXPECT_GT(mittel(b, 2), 150);
    EXPECT_LT(mittel(b, 0), 80);
    st.stufe.tick = 75;  // the 76th frame takes a new still picture
    const BGRABild c = st.rendern(blau, 2 / 30.0);
    EXPECT_GT(mittel(c, 0), 150);
    EXPECT_LT(mittel(c, 2), 80);
    // Too small for the display: one transparent layer, kept under "pause".
    EXPECT_EQ(st.stufe.osd.schluessel, "pause");
    EXPECT_EQ(st.stufe.osd.gezeichnet, 1);
    // Golden picture with the noise bar in the upper part (tick 10: lines 14..101).
    st.stufe.aktivieren();
    const BGRABild szene = testbild::szene(48, 36);
    st.rendern(szene, 3 / 30.0);
    st.stufe.tick = 9;
    const BGRABild d = st.rendern(testbild::flach(48, 36, 0, 0, 0), 4 / 30.0);  // the held scene, not this
    EXPECT_TRUE(goldbild::gleich(d, "vhs/echt_pause", st.p->gpu.beschreibung()));
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
}

TEST(VhsEchtGold, PauseAnzeigeBeiBandgroesse) {
    VhsEchtStand<NativVHSEchtPause> st;
    st.rendern(testbild::flach(160, 120, 40, 40, 40));
    const BGRABild schild = st.stufe.osd.textur.auslesen();
    int deckend = 0, links = 1 << 30;
    for (int y = 0; y < schild.hoehe; ++y)
        for (int x = 0; x < schild.breite; ++x)
            if (schild.pixel(x, y)[3] > 128) {
                ++deckend;
                links = std::min(links, x);
            }
    EXPECT_GT(deckend, 40);
    EXPECT_GE(links, 5);   // text starts at x = bw div 30 = 5
    EXPECT_LT(links, 12);
}

TEST(VhsEchtGold, SchwacherSenderUndBandsalat) {
    const BGRABild szene = testbild::szene(48, 36);
    {
        VhsEchtStand<NativVHSEchtSchwacherSender> st;
        st.stufe.option("saat", "21");
        const auto drei = [&] {
            st.rendern(szene, 0.0);
            st.rendern(szene, 1 / 30.0);
            return st.rendern(szene, 2 / 30.0);
        };
        const BGRABild a = drei();
        EXPECT_TRUE(goldbild::gleich(a, "vhs/echt_schwacher_sender", st.p->gpu.beschreibung()));
        st.stufe.aktivieren();
        EXPECT_EQ(drei(), a);
    }
    VhsEchtStand<NativVHSEchtBandsalat> st;
    st.stufe.option("saat", "12");
    st.stufe.tick = 169;  // tick 170: e = 0.456, wobble and torn lines
    const BGRABild w = st.rendern(szene);
    EXPECT_TRUE(goldbild::gleich(w, "vhs/echt_bandsalat", st.p->gpu.beschreibung()));
    EXPECT_EQ(st.stufe.speicher.t.at("welle").format(), Texturformat::rgba16f);
    // A blue-screen frame runs no playback: the chroma flags stay.
    long long t = 187;
    for (; t <= 224; ++t) {
        st.stufe.tick = t;
        if (st.stufe.plan(48).blau) break;
    }
    ASSERT_LE(t, 224);
    st.stufe.tick = t - 1;
    const bool wechsel = st.stufe.chromaWechsel;
    const BGRABild blau = st.rendern(szene, 1 / 30.0);
    EXPECT_EQ(st.stufe.chromaWechsel, wechsel);
    EXPECT_NEAR(mittel(blau, 0), 190, 3);
    EXPECT_NEAR(mittel(blau, 1), 40, 3);
    EXPECT_NEAR(mittel(blau, 2), 20, 3);
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
}

TEST(VhsEchtGold, VorspulenSpultZurueck) {
    VhsEchtStand<NativVHSEchtVorspulen> st;
    std::vector<bool> gezeichnet;
    st.stufe.anzeige = [&](NativVHSLeinwand&, int w, int h, bool vor) {
        EXPECT_EQ(w, 48);
        EXPECT_EQ(h, 36);
        gezeichnet.push_back(vor);
    };
    st.stufe.option("saat", "2");
    for (int i = 1; i <= 5; ++i) st.rendern(testbild::flach(48, 36, uint8_t(40 * i), uint8_t(40 * i), uint8_t(40 * i)), i / 30.0);
    EXPECT_EQ(st.stufe.ring.anzahl, 5);
    EXPECT_EQ(st.stufe.rueckPos, 4);
    EXPECT_EQ(st.stufe.ring.bild(0).breite(), 48);
    st.stufe.tick = 149;  // the next frame rewinds: three back from the newest, frame 2
    const BGRABild schwarz = testbild::flach(48, 36, 0, 0, 0);
    const BGRABild a = st.rendern(schwarz, 0.3);
    EXPECT_EQ(st.stufe.rueckPos, 1);
    const BGRABild b = st.rendern(schwarz, 0.4);  // past the oldest: from the newest again
    EXPECT_EQ(st.stufe.rueckPos, 4);
    EXPECT_NEAR(mittel(a, 1), 80 * 1.15 - 10, 25);
    EXPECT_GT(mittel(b, 1), mittel(a, 1) + 60);
    EXPECT_EQ(gezeichnet, (std::vector<bool>{true, false}));  // once per phase
    EXPECT_EQ(st.stufe.osd.schluessel, "zurueck");
    st.stufe.aktivieren();
    EXPECT_EQ(st.stufe.ring.anzahl, 0);
    const BGRABild szene = testbild::szene(48, 36);
    st.stufe.tick = 9;
    EXPECT_TRUE(goldbild::gleich(st.rendern(szene, 0.5), "vhs/echt_vorspulen", st.p->gpu.beschreibung()));
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
}

TEST(VhsEchtGold, UeberspieltMischtDasAlteBild) {
    VhsEchtStand<NativVHSEchtUeberspielt> st{&NativVHSUeberspielt::kubisch};
    st.stufe.option("saat", "40");
    const BGRABild szene = testbild::szene(48, 36);
    st.rendern(szene);
    ASSERT_TRUE(st.stufe.feldTextur);
    EXPECT_EQ(st.stufe.feldTextur.format(), Texturformat::r16f);
    EXPECT_EQ(st.stufe.feld, NativVHSUeberspielt::kubisch(st.stufe.raster(), 3, 36, 64, 1152));
    EXPECT_EQ(st.stufe.ring.anzahl, 1);
    const BGRABild b = st.rendern(szene, 1 / 30.0);
    EXPECT_TRUE(goldbild::gleich(b, "vhs/echt_ueberspielt", st.p->gpu.beschreibung()));
    // A reset forgets the ring and remakes the same field.
    st.stufe.aktivieren();
    EXPECT_FALSE(st.stufe.feldTextur);
    st.rendern(szene, 2 / 30.0);
    EXPECT_EQ(st.stufe.ring.anzahl, 1);
    EXPECT_EQ(st.stufe.feld, NativVHSUeberspielt::kubisch(st.stufe.raster(), 3, 36, 64, 1152));
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
}

namespace {
// Mean of the red bytes over the rows of line parity `ungerade` (576 video lines over the height).
double rotZeilen(const BGRABild& b, bool ungerade) {
    double s = 0;
    int n = 0;
    for (int y = 0; y < b.hoehe; ++y) {
        const int L = static_cast<int>((y + 0.5) / b.hoehe * 576);
        if ((L % 2 == 1) != ungerade) continue;
        for (int x = 0; x < b.breite; ++x, ++n) s += b.pixel(x, y)[2];
    }
    return s / n;
}
}  // namespace

TEST(VhsEchtGold, CamcorderHalbbilderUndAnzeige) {
    int gezeichnet = 0;
    VhsEchtStand<NativVHSEchtCamcorder> st{[&](NativVHSLeinwand& l, int, int, const std::string& datum,
                                               const std::string& uhr, bool rec) {
        ++gezeichnet;
        EXPECT_EQ(uhr.size(), 8u);
        EXPECT_EQ(datum.substr(6), " 1994");
        // A white block at the top left while REC shows.
        for (int y = 0; y < 6 && rec; ++y)
            for (int x = 0; x < 10; ++x) std::fill_n(&l.rgba[(static_cast<size_t>(y) * l.breite + x) * 4], 4, 255);
    }};
    st.stufe.option("saat", "4");
    st.stufe.option("uhr", "0");
    const BGRABild rot = testbild::flach(32, 64, 0, 0, 200), blau = testbild::flach(32, 64, 200, 0, 0);
    const BGRABild a = st.rendern(rot);
    EXPECT_NEAR(rotZeilen(a, true), rotZeilen(a, false), 30);  // no previous field yet
    const BGRABild b = st.rendern(blau, 1 / 30.0);
    EXPECT_GT(rotZeilen(b, true), rotZeilen(b, false) + 60);  // odd lines: the red frame before
    EXPECT_EQ(gezeichnet, 1);                                 // the key stays while the clock stands
    EXPECT_GT(b.pixel(3, 2)[0], 150);                         // the display, recorded on the tape
    // Golden picture of a scene at tick 62 with the focus soft.
    const BGRABild szene = testbild::szene(48, 36);
    st.stufe.aktivieren();
    st.stufe.tick = 60;
    st.stufe.fokus = 1.2;
    st.stufe.fokusZiel = 1.2;
    st.rendern(szene, 2 / 30.0);
    const BGRABild c = st.rendern(szene, 3 / 30.0);
    EXPECT_GT(st.stufe.fokus, 0.3);
    EXPECT_TRUE(goldbild::gleich(c, "vhs/echt_camcorder", st.p->gpu.beschreibung()));
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
}

TEST(VhsEchtGold, VerschimmeltMaskenJeBandgroesse) {
    std::vector<std::pair<int, int>> aufrufe;
    VhsEchtStand<NativVHSEchtVerschimmelt> st{[&](int w, int h, uint64_t saat) {
        EXPECT_EQ(saat, 13u);
        aufrufe.emplace_back(w, h);
        return std::vector<std::vector<uint8_t>>(120, std::vector<uint8_t>(static_cast<size_t>(w) * h, 0));
    }};
    const auto band = NativVHS::bandGroesse(388, 24);
    ASSERT_EQ(band, NativVHS::bandGroesse(390, 24));
    const BGRABild a = st.rendern(testbild::flach(388, 24, 120, 120, 120));
    ASSERT_EQ(aufrufe.size(), 1u);
    EXPECT_EQ(aufrufe[0], band);
    ASSERT_TRUE(st.stufe.masken);
    EXPECT_TRUE(st.stufe.masken.istFeld());
    EXPECT_EQ(st.stufe.masken.beschreibung().schichten, 120);
    const uint32_t id = st.stufe.masken.id();
    // Another target with the same band keeps the masks; an empty mask drops nothing out.
    st.rendern(testbild::flach(390, 24, 120, 120, 120), 1 / 30.0);
    EXPECT_EQ(aufrufe.size(), 1u);
    EXPECT_EQ(st.stufe.masken.id(), id);
    EXPECT_LT(std::abs(mittel(a, 1) - 120 * (1 - 0.06) - 255 * 0.06), 12);
    st.rendern(testbild::flach(48, 36, 120, 120, 120), 2 / 30.0);
    ASSERT_EQ(aufrufe.size(), 2u);
    EXPECT_EQ(aufrufe[1], (std::pair{48, 36}));
    // A generator giving the wrong number of masks leaves the picture as it is.
    st.stufe.rohMasken = [](int, int, uint64_t) { return std::vector<std::vector<uint8_t>>(3); };
    st.stufe.masken = Textur();
    const BGRABild b = testbild::verlauf(48, 36);
    EXPECT_EQ(st.rendern(b, 3 / 30.0), b);
}

namespace {
// Holds the process's time zone at UTC while it lives, so the camera clock
// reads the same everywhere; the previous zone comes back afterwards.
struct ZeitzoneUtc {
    ZeitzoneUtc() {
        if (const char* tz = std::getenv("TZ")) alt = tz;
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    ~ZeitzoneUtc() {
        if (alt) setenv("TZ", alt->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> alt;
};

template <class Stufe>
bool traegt(NativVHSEffekt& e) {
    return dynamic_cast<Stufe*>(e.echt.get()) != nullptr;
}
}  // namespace

// The effects carry their realistic stages with their own helpers (display,
// enlargement, masks and kernels): golden pictures through the effects.
TEST(VhsEchtGold, EffekteMitIhrerStufe) {
    const ZeitzoneUtc utc;
    Pruefstand p{nurEffekte<NativVHSPause, NativVHSSchwacherSender, NativVHSBandsalat, NativVHSVorspulen,
                            NativVHSUeberspielt, NativVHSCamcorder, NativVHSVerschimmelt>()};
    const struct {
        const char* name;
        const char* gold;
        bool (*stufe)(NativVHSEffekt&);
        int breite, hoehe;
        long long tick;  // the stage's tick in the last frame
    } faelle[] = {
        {"VHS Pause", "vhs/echt_pause_effekt", traegt<NativVHSEchtPause>, 48, 36, 10},
        {"VHS Schwacher Sender", "vhs/echt_schwacher_sender_effekt", traegt<NativVHSEchtSchwacherSender>, 48, 36, 3},
        {"VHS Bandsalat", "vhs/echt_bandsalat_effekt", traegt<NativVHSEchtBandsalat>, 48, 36, 170},
        // Large enough for the displays.
        {"VHS Vorspulen", "vhs/echt_vorspulen_effekt", traegt<NativVHSEchtVorspulen>, 128, 72, 10},
        {"VHS Überspielte Kassette", "vhs/echt_ueberspielt_effekt", traegt<NativVHSEchtUeberspielt>, 48, 36, 3},
        {"VHS Camcorder-Heimvideo", "vhs/echt_camcorder_effekt", traegt<NativVHSEchtCamcorder>, 128, 72, 20},
        {"VHS Verschimmeltes Band", "vhs/echt_verschimmelt", traegt<NativVHSEchtVerschimmelt>, 48, 36, 20},
    };
    for (const auto& f : faelle) {
        auto* e = dynamic_cast<NativVHSEffekt*>(p.nativ.effekt(f.name));
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(f.stufe(*e)) << f.name;
        e->option("uhr", "786000000");  // 1994-11-28 05:20:00 UTC; only the camcorder reads it
        echtGold(p, *e, f.name, f.gold, f.tick, testbild::szene(f.breite, f.hoehe));
    }
    // The camcorder hands its clock option to the stage.
    auto* c = dynamic_cast<NativVHSEchtCamcorder*>(
        dynamic_cast<NativVHSEffekt*>(p.nativ.effekt("VHS Camcorder-Heimvideo"))->echt.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->jetzt(), 786000000.0);
}
