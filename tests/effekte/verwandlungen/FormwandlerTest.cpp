// The shape-shifter on llvmpipe: a small scene with a faked person analysis,
// an injected clock and hand-run analysis queues, from the chrome figure
// through the countdown and the capture of the second pose into the loop.

#include <gtest/gtest.h>

#include "NativFluidVerwandlung.h"
#include "VwTestHilfen.h"

namespace {

using FormwandlerTestFluid = NativFluidVerwandlung;
using Z = VwFormwandlerZustand;

Effektliste formListe() {
    Effektliste l;
    l.push_back([] { return std::make_unique<FormwandlerTestFluid>(FormwandlerTestFluid::Art::formwandler); });
    return l;
}

struct FormBuehne : vwtest::Buehne<FormwandlerTestFluid> {
    explicit FormBuehne(int halb) : vwtest::Buehne<FormwandlerTestFluid>("Formwandler", halb, formListe()) {}
};

using vwtest::mittelAbweichungIm;

}  // namespace

TEST(FormwandlerGPU, ChromCountdownAufnahmeUndSchleife) {
    FormBuehne st(6);
    ASSERT_NE(st.e, nullptr);
    EXPECT_EQ(st.e->kategorie(), "Verwandlungen");
    EXPECT_TRUE(st.e->vorbereitet());
    // Clock 0 at the scene, so that t is exactly the time set.
    Zeit::Ersatz uhr(0.0);
    const BGRABild ein = vwtest::szenenBild(48, 40);
    // t = 0: the frozen scene unchanged.
    const BGRABild null = st.anspielen(ein);
    ASSERT_EQ(st.e->phase(), VwVerwandlung::Phase::spielen);
    const Z* z = st.e->formZustand();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(testbild::maxAbweichung(null, ein), 0);
    EXPECT_GT(z->n, 0);
    EXPECT_EQ(z->phase, Z::Phase::metall);

    // 1.79 s: the chrome figure in the first pose; the far corner of the room stays.
    uhr.setzen(1.79);
    const BGRABild chrom = st.bild(ein);
    EXPECT_EQ(z->phase, Z::Phase::metall);
    EXPECT_GT(testbild::maxAbweichungIm(chrom, ein, 22, 14, 26, 30), 30);
    EXPECT_LE(testbild::maxAbweichungIm(chrom, ein, 0, 0, 4, 4), 3);
    EXPECT_EQ(st.bild(ein).daten, chrom.daten);

    // 1.8 s: the countdown starts in the same frame with 3, the live picture shown.
    uhr.setzen(1.8);
    const BGRABild drei = st.bild(ein);
    EXPECT_EQ(z->phase, Z::Phase::countdown);
    EXPECT_DOUBLE_EQ(z->countdownAb, 1.8);
    EXPECT_EQ(z->textZahl, 3);
    // Below the caption the live picture, as it came in.
    EXPECT_LE(testbild::maxAbweichungIm(drei, ein, 0, 24, 48, 40), 1);
    uhr.setzen(2.3);
    st.bild(ein);
    EXPECT_EQ(z->textZahl, 3);
    uhr.setzen(4.0);
    st.bild(ein);
    EXPECT_EQ(z->textZahl, 1);
    EXPECT_EQ(st.welt.analyse->offen(), 0u);

    // Rest below 0: capture, analysis queued, the chrome figure drawn.
    uhr.setzen(4.81);
    const BGRABild erfasst = st.bild(ein);
    EXPECT_EQ(z->phase, Z::Phase::analyse);
    EXPECT_EQ(st.welt.analyse->offen(), 1u);
    EXPECT_EQ(erfasst.daten, chrom.daten);

    // Nobody in the new pose: the frame that takes the delivery restarts the countdown.
    auto person = st.welt.portrait;
    st.welt.portrait = [](int, int) { return VwVision::Ergebnis::niemand(); };
    st.welt.analyse->alle();
    uhr.setzen(5.0);
    st.bild(ein);
    EXPECT_EQ(z->phase, Z::Phase::countdown);
    EXPECT_DOUBLE_EQ(z->countdownAb, 5.0);

    // The second try finds the person: the loop begins where the analysis stood.
    st.welt.portrait = person;
    uhr.setzen(7.9);
    st.bild(ein);
    EXPECT_EQ(z->textZahl, 1);
    // Rest exactly 0 captures.
    uhr.setzen(8.0);
    st.bild(ein);
    ASSERT_EQ(z->phase, Z::Phase::analyse);
    st.welt.analyse->alle();
    uhr.setzen(8.5);
    const BGRABild start = st.bild(ein);
    ASSERT_EQ(z->phase, Z::Phase::schleife);
    EXPECT_DOUBLE_EQ(z->versatz, 8.5 - 1.5);
    EXPECT_EQ(z->n, 6000);
    EXPECT_GT(z->sag, 0.0f);
    // g = 1.5 on the first loop frame: chrome in the first pose again.
    EXPECT_LE(mittelAbweichungIm(start, chrom, 0, 0, 48, 40), 6.0);

    // g = 6.5: the photo of the second pose (the same scene) over the background.
    uhr.setzen(z->versatz + 7.0);
    const BGRABild foto = st.bild(ein);
    EXPECT_LT(mittelAbweichungIm(foto, ein, 21, 14, 27, 30), 8.0);
    EXPECT_GT(mittelAbweichungIm(chrom, ein, 21, 14, 27, 30), 20.0);
    // g = 0 at 15 s into the loop: the frozen photo.
    uhr.setzen(z->versatz + 15.0);
    EXPECT_EQ(testbild::maxAbweichung(st.bild(ein), ein), 0);

    // A gap in the frame numbers drops the state.
    st.nr += 5;
    st.bild(ein);
    EXPECT_EQ(st.e->formZustand(), nullptr);
}

TEST(FormwandlerGPU, AlleDurchgaengeDaUndGleichesBildGleich) {
    FormBuehne st(6);
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(10.0);
    const BGRABild ein = vwtest::szenenBild(40, 32);
    VwGPU::fehlerVergessen();
    st.anspielen(ein);
    uhr.setzen(11.0);
    const BGRABild a = st.bild(ein);
    EXPECT_FALSE(VwGPU::letzterFehler());
    EXPECT_EQ(st.bild(ein).daten, a.daten);
}
