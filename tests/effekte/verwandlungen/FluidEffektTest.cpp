// The fluid transformations on llvmpipe: frames of a small scene with a
// faked person analysis and an injected clock.

#include <gtest/gtest.h>

#include "Goldbild.h"
#include "NativFluidVerwandlung.h"
#include "VwTestHilfen.h"

namespace {

using Fluid = NativFluidVerwandlung;

Effektliste fluidListe(Fluid::Art art) {
    Effektliste l;
    l.push_back([art] { return std::make_unique<Fluid>(art); });
    return l;
}

// One fluid art alone on the engine; the analysis finds a standing
// rectangle of half width `halb` in the middle.
struct FluidBuehne : vwtest::Buehne<Fluid> {
    FluidBuehne(Fluid::Art art, int halb) : vwtest::Buehne<Fluid>(Fluid::nameVon(art), halb, fluidListe(art)) {}
};

}  // namespace

TEST(FluidEffektGPU, ErstEingefrorenDannMaterialUndSchleife) {
    FluidBuehne st(Fluid::Art::metallII, 6);
    ASSERT_NE(st.e, nullptr);
    EXPECT_EQ(st.e->kategorie(), "Verwandlungen");
    EXPECT_EQ(st.e->px(), "vwf");
    Zeit::Ersatz uhr(20.0);
    const BGRABild ein = vwtest::szenenBild(48, 40);
    const BGRABild null = st.anspielen(ein);
    ASSERT_EQ(st.e->phase(), VwVerwandlung::Phase::spielen);
    ASSERT_NE(st.e->simulation(), nullptr);
    EXPECT_TRUE(st.e->vorbereitet());
    // t = 0: reveal 0, the frozen picture unchanged.
    EXPECT_EQ(testbild::maxAbweichung(null, ein), 0);
    // Material at 1.5 s: the body changes, the far corner of the room does not.
    uhr.setzen(21.5);
    const BGRABild chrom = st.bild(ein);
    EXPECT_GT(testbild::maxAbweichungIm(chrom, ein, 22, 14, 26, 30), 30);
    EXPECT_LE(testbild::maxAbweichungIm(chrom, ein, 0, 0, 4, 4), 2);
    EXPECT_EQ(st.bild(ein).daten, chrom.daten);
    // The history grows by one finished snapshot per live frame.
    const auto l = st.e->verlaufKopie();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l.front()->zeit, 0.0);
    EXPECT_TRUE(l.back()->fertig);
    EXPECT_FALSE(st.e->schleifenEnde());
    // Past 16 s with particles still alive the loop begins at the newest snapshot.
    for (double t = 2.5; t <= 17.0; t += 1.0) {
        uhr.setzen(20.0 + t);
        st.bild(ein);
    }
    ASSERT_TRUE(st.e->schleifenEnde());
    const double E = *st.e->schleifenEnde();
    EXPECT_GT(E, 1.7);
    EXPECT_LE(E, 17.0);
    const auto zahl = st.e->verlaufKopie().size();
    // In the loop no more simulation: the history stays as it is.
    uhr.setzen(20.0 + 18.0);
    st.bild(ein);
    EXPECT_EQ(st.e->verlaufKopie().size(), zahl);
    // A gap in the frame numbers restarts: a new generation, the history emptied.
    const auto g = st.e->generation();
    st.nr += 5;
    st.bild(ein);
    EXPECT_GT(st.e->generation(), g);
    EXPECT_EQ(st.e->simulation(), nullptr);
}

TEST(FluidEffektGPU, FremderZusatzGibtKeineSimulation) {
    FluidBuehne st(Fluid::Art::gold, 6);
    ASSERT_NE(st.e, nullptr);
    st.lauf.p.gpu.aktivieren();
    Textur ein = st.lauf.p.gpu.zielTextur(8, 8), ziel = st.lauf.p.gpu.zielTextur(8, 8, true);
    Befehlspuffer cb;
    EffektSchritt s(cb, st.lauf.p.gpu, ein, ziel, EffektUniforms{}, st.lauf.p.nativ, nullptr);
    VwVorbereitung v;
    v.b = 16;
    v.h = 12;
    v.zusatz = std::make_shared<VwZusatz>();
    st.e->einrichten(s, v);
    EXPECT_EQ(st.e->simulation(), nullptr);
    EXPECT_FALSE(st.e->vorbereitet());
    EXPECT_FALSE(st.e->zeichnenLive(s, 2.0));
    cb.abschliessen();
}

TEST(FluidEffektGPU, PfuetzeRechntVorausUndBeginntAufDerPfuetze) {
    FluidBuehne st(Fluid::Art::pfuetze, 5);
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(30.0);
    const BGRABild ein = vwtest::szenenBild(40, 32);
    st.anspielen(ein);
    ASSERT_NE(st.e->simulation(), nullptr);
    // The whole melt was computed when the scene arrived, in 1/30 s steps.
    const auto l = st.e->verlaufKopie();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l.front()->zeit, 0.0);
    for (size_t i = 1; i < l.size(); ++i) {
        EXPECT_TRUE(l[i]->fertig);
        EXPECT_LE(l[i]->zeit, i / 30.0 + 1e-4);
    }
    // The first frame cut the history and began the loop on the puddle.
    ASSERT_TRUE(st.e->schleifenEnde());
    EXPECT_EQ(*st.e->schleifenEnde(), l.back()->zeit);
    EXPECT_EQ(st.e->versatz(), 0.0);
    const int n = st.e->simulation()->n;
    const size_t schnitt = Fluid::schnitt(l, n);
    EXPECT_EQ(schnitt, l.size() - 1);
    // The intact person is shown after 1 s of puddle and E s of rising.
    const double E = *st.e->schleifenEnde();
    uhr.setzen(30.0 + 1.0 + E + 0.5);
    const BGRABild heil = st.bild(ein);
    EXPECT_LE(testbild::maxAbweichungIm(heil, ein, 0, 0, 4, 4), 2);
    uhr.setzen(30.0 + 0.5);
    EXPECT_GT(testbild::maxAbweichung(st.bild(ein), heil), 10);
}

TEST(FluidEffektGPU, Goldbilder) {
    // Every material has its own surface kernel: each one a picture.
    for (Fluid::Art art : {Fluid::Art::gold, Fluid::Art::lava, Fluid::Art::metallII, Fluid::Art::glas, Fluid::Art::honig}) {
        FluidBuehne st(art, 5);
        ASSERT_NE(st.e, nullptr);
        Zeit::Ersatz uhr(10.0);
        const BGRABild ein = vwtest::szenenBild(40, 32);
        st.anspielen(ein);
        uhr.setzen(11.0);
        st.bild(ein);
        uhr.setzen(12.5);
        const std::string name = "verwandlungen/fluid_" + std::string(art == Fluid::Art::gold       ? "gold"
                                                                      : art == Fluid::Art::lava     ? "lava"
                                                                      : art == Fluid::Art::metallII ? "chrom"
                                                                      : art == Fluid::Art::glas     ? "glas"
                                                                                                    : "honig");
        EXPECT_TRUE(goldbild::gleich(st.bild(ein), name, st.lauf.p.gpu.beschreibung()));
    }
}
