// The camouflage on llvmpipe: a small live scene with a faked person mask,
// an injected clock, a fixed seed and a hand-run live queue, through the
// states live, engaging, engaged, glitch and back to live.

#include <gtest/gtest.h>

#include "NativPredatorTarnung.h"
#include "VwTestHilfen.h"

namespace {

using T = NativPredatorTarnung;

Effektliste tarnListe() {
    Effektliste l;
    l.push_back([] { return std::make_unique<T>(77); });
    return l;
}

struct TarnBuehne {
    vwtest::Welt welt;
    vwtest::Lauf lauf{tarnListe()};
    T* e = nullptr;
    int32_t nr = 1;

    TarnBuehne() {
        e = effektVon<T>(lauf.p, "Predator-Tarnung");
        if (e) e->diensteSetzen(welt.dienste());
    }
    BGRABild bild(const BGRABild& ein) { return lauf.bild(*e, ein, nr++); }
};

// The figure of vwtest::szenenBild at 160 x 120: body x 61..98, rows 31..107.
constexpr int kTarnB = 160, kTarnH = 120;

using vwtest::mittelAbweichungIm;

}  // namespace

TEST(TarnfeldGPU, ZuKleinGehtDurchUndArbeitsmass) {
    TarnBuehne st;
    ASSERT_NE(st.e, nullptr);
    const Programm* live = st.lauf.p.nativ.pipeline("vwp_live");  // compiles every kernel of the type
    for (const auto& [typ, text] : st.lauf.p.nativ.shaderFehler()) ADD_FAILURE() << typ << ": " << text;
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(st.e->kategorie(), "Verwandlungen");
    EXPECT_TRUE(st.e->optionen().empty());
    EXPECT_FALSE(st.e->nutztZellen());
    // 150 x 100: a short side of 100 passes the input through, no analysis.
    const BGRABild klein = vwtest::szenenBild(150, 100);
    EXPECT_LE(testbild::maxAbweichung(st.bild(klein), klein), 1);
    EXPECT_EQ(st.e->arbeitsmass(), (std::pair{150, 100}));
    EXPECT_EQ(st.welt.live->offen(), 0u);
    EXPECT_FALSE(st.e->laeuft());
    // The working size of larger outputs.
    EXPECT_EQ(VwVerwandlung::arbeitsGroesse(200, 200), (std::pair{200, 200}));
    EXPECT_EQ(VwVerwandlung::arbeitsGroesse(1280, 720), (std::pair{512, 288}));
    EXPECT_EQ(VwVerwandlung::arbeitsGroesse(600, 1000), (std::pair{240, 400}));
}

TEST(TarnfeldGPU, EinschaltenAussetzerUndVerlust) {
    TarnBuehne st;
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(100.0);
    const BGRABild ein = vwtest::szenenBild(kTarnB, kTarnH);
    // A person of 12 x 15 = 180 pixels: below 1 % of 160 x 120 (192).
    st.welt.maske = [](int b, int h) { return std::optional(vwtest::rechteckMaske(b, h, 70, 40, 82, 55)); };
    EXPECT_LE(testbild::maxAbweichung(st.bild(ein), ein), 1);
    EXPECT_TRUE(st.e->laeuft());
    ASSERT_EQ(st.welt.live->offen(), 1u);
    st.welt.live->alle();
    EXPECT_LE(testbild::maxAbweichung(st.bild(ein), ein), 1);
    EXPECT_EQ(st.e->daten(), nullptr);
    EXPECT_FALSE(st.e->eingeschaltet());
    // The plate learned from the live picture.
    EXPECT_TRUE(st.welt.platte.stand());

    // The whole figure: the data arrive with the next job (started back to
    // back), and the engage starts with the front above the picture.
    st.welt.maske = [](int b, int h) { return std::optional(vwtest::rechteckMaske(b, h, 61, 20, 99, 108)); };
    ASSERT_EQ(st.welt.live->offen(), 1u);
    st.welt.live->alle();
    VwGPU::fehlerVergessen();
    EXPECT_LE(testbild::maxAbweichung(st.bild(ein), ein), 1);
    ASSERT_NE(st.e->daten(), nullptr);
    EXPECT_EQ(st.welt.live->offen(), 1u);
    ASSERT_TRUE(st.e->eingeschaltet());
    EXPECT_DOUBLE_EQ(*st.e->eingeschaltet(), 100.0);
    EXPECT_FLOAT_EQ(st.e->param().front, -12.0f);
    EXPECT_EQ(st.e->param().seit, 0.0f);
    EXPECT_EQ(st.e->param().funken, 1);
    EXPECT_EQ(st.e->param().glitch, 0);
    EXPECT_EQ(st.e->param().groesse[0], float(kTarnB));
    const double erster = st.e->naechsterAussetzer();
    EXPECT_GE(erster, 106.6);
    EXPECT_LT(erster, 110.6);

    // Halfway: the front at row 57; above it the figure is camouflaged, below it untouched.
    uhr.setzen(100.8);
    const BGRABild halb = st.bild(ein);
    EXPECT_FLOAT_EQ(st.e->param().front, 57.0f);
    EXPECT_GT(mittelAbweichungIm(halb, ein, 64, 25, 96, 45), 40.0);
    EXPECT_LE(testbild::maxAbweichungIm(halb, ein, 0, 70, kTarnB, kTarnH), 1);
    EXPECT_LE(testbild::maxAbweichungIm(halb, ein, 0, 0, 40, kTarnH), 1);

    // Engaged: no sparks, no draws; the same clock gives the same picture.
    uhr.setzen(101.7);
    const BGRABild an = st.bild(ein);
    EXPECT_EQ(st.e->param().funken, 0);
    EXPECT_EQ(st.e->param().glitch, 0);
    EXPECT_GT(mittelAbweichungIm(an, ein, 64, 60, 96, 100), 40.0);
    const uint64_t zustand = st.e->zufall().s;
    EXPECT_EQ(st.bild(ein).daten, an.daten);
    EXPECT_EQ(st.e->zufall().s, zustand);
    // A chain change keeps it going.
    st.e->aktivieren();
    EXPECT_EQ(st.bild(ein).daten, an.daten);
    EXPECT_DOUBLE_EQ(*st.e->eingeschaltet(), 100.0);

    // The glitch: sparks again after the engage, the next one 6 to 10 s later.
    uhr.setzen(erster);
    const BGRABild aus = st.bild(ein);
    EXPECT_EQ(st.e->param().glitch, 1);
    EXPECT_EQ(st.e->param().funken, 1);
    EXPECT_DOUBLE_EQ(st.e->aussetzerBis(), erster + 0.35);
    EXPECT_GE(st.e->naechsterAussetzer(), erster + 6.0);
    EXPECT_LT(st.e->naechsterAussetzer(), erster + 10.0);
    EXPECT_NE(aus.daten, an.daten);
    uhr.setzen(erster + 0.36);
    st.bild(ein);
    EXPECT_EQ(st.e->param().glitch, 0);
    EXPECT_EQ(st.e->param().funken, 0);
    EXPECT_FALSE(VwGPU::letzterFehler());

    // The person leaves: the live picture, and the engage is dropped.
    st.welt.maske = [](int b, int h) { return std::optional(std::vector<uint8_t>(size_t(b) * h, 0)); };
    st.welt.live->alle();
    EXPECT_LE(testbild::maxAbweichung(st.bild(ein), ein), 1);
    EXPECT_EQ(st.e->daten(), nullptr);
    EXPECT_FALSE(st.e->eingeschaltet());

    // A frame gap restarts: the job of the old generation delivers nothing.
    st.welt.maske = [](int b, int h) { return std::optional(vwtest::rechteckMaske(b, h, 61, 20, 99, 108)); };
    const int64_t g = st.e->generationJetzt();
    st.nr += 5;
    st.bild(ein);
    EXPECT_EQ(st.e->generationJetzt(), g + 1);
    ASSERT_EQ(st.welt.live->offen(), 2u);
    st.welt.live->erste();
    st.bild(ein);
    EXPECT_EQ(st.e->daten(), nullptr);
    EXPECT_TRUE(st.e->laeuft());
    st.welt.live->alle();
    uhr.setzen(120.0);
    st.bild(ein);
    ASSERT_NE(st.e->daten(), nullptr);
    EXPECT_DOUBLE_EQ(*st.e->eingeschaltet(), 120.0);
}
