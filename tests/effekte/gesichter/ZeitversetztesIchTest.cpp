// "Zeitversetztes Ich": unchanged for the first 4 s of a face, then the face
// of 4 s earlier; the recording's texture pool; the brightness match limits.

#include <gtest/gtest.h>

#include <set>

#include "GesichtsHilfen.h"
#include "NativZeitversetztesIch.h"

namespace {

using gesichtstest::Gesichtsstand;

const Gesichtsrechteck kZeitversetztesIchTestGesicht{40.0f, 16.0f, 46.0f, 54.0f};
constexpr double kZeitversetztesIchTestSchritt = 0.125;  // exact in binary, above the 0.09 s between detections

// Mean of channel k over a small patch of the cheek (no eye, nose or mouth).
double wange(const BGRABild& b, int k) {
    double s = 0.0;
    int n = 0;
    for (int y = 44; y < 50; ++y)
        for (int x = 50; x < 55; ++x, ++n) s += b.pixel(x, y)[k];
    return s / n;
}

TEST(ZeitversetztesIch, UnveraendertVorVierSekundenDannVerzoegert) {
    Gesichtsstand<NativZeitversetztesIch> st({gesichtstest::fund(kZeitversetztesIchTestGesicht)});
    const BGRABild vorher = gesichtstest::gesicht(128, 96, kZeitversetztesIchTestGesicht, 0.0f);
    const BGRABild nachher = gesichtstest::gesicht(128, 96, kZeitversetztesIchTestGesicht, 6.0f);  // the mouth moved down
    // The face is first followed on the second frame (0.125 s).
    for (int i = 0; i * kZeitversetztesIchTestSchritt < 1.0; ++i) EXPECT_EQ(st.rendern(vorher, i * kZeitversetztesIchTestSchritt), vorher);
    ASSERT_EQ(st.effekt->verfolger.seit(), std::optional<double>(kZeitversetztesIchTestSchritt));
    BGRABild aus;
    for (int i = 8; i * kZeitversetztesIchTestSchritt <= 4.0; ++i) {
        aus = st.rendern(nachher, i * kZeitversetztesIchTestSchritt);
        ASSERT_EQ(aus, nachher) << i * kZeitversetztesIchTestSchritt;  // 3.875 s of recording at most
    }
    // 4.125 s: the face of 0.125 s, with the mouth where it was then.
    aus = st.rendern(nachher, 4.125);
    ASSERT_NE(st.effekt->gewaehlt(4.125), nullptr);
    EXPECT_EQ(st.effekt->gewaehlt(4.125)->zeit, kZeitversetztesIchTestSchritt);
    int wieVorher = 0, wieNachher = 0;
    for (int y = 52; y < 70; ++y)
        for (int x = 52; x < 74; ++x) {
            const int dv = std::abs(aus.pixel(x, y)[2] - vorher.pixel(x, y)[2]);
            const int dn = std::abs(aus.pixel(x, y)[2] - nachher.pixel(x, y)[2]);
            if (dv + 20 < dn) ++wieVorher;
            if (dn + 20 < dv) ++wieNachher;
        }
    EXPECT_GT(wieVorher, 40);
    EXPECT_LT(wieNachher, 5);
    // Outside the crop the picture is untouched.
    EXPECT_EQ(std::vector<uint8_t>(aus.pixel(0, 0), aus.pixel(0, 0) + 4 * 20),
              std::vector<uint8_t>(nachher.pixel(0, 0), nachher.pixel(0, 0) + 4 * 20));

    // With steady frames the chosen entry is between 4 s and 5 s old.
    for (int i = 34; i * kZeitversetztesIchTestSchritt < 7.0; ++i) {
        st.rendern(nachher, i * kZeitversetztesIchTestSchritt);
        const auto* e = st.effekt->gewaehlt(i * kZeitversetztesIchTestSchritt);
        ASSERT_NE(e, nullptr);
        EXPECT_GE(i * kZeitversetztesIchTestSchritt - e->zeit, 4.0);
        EXPECT_LE(i * kZeitversetztesIchTestSchritt - e->zeit, 5.0);
    }
}

TEST(ZeitversetztesIch, TexturenKommenAusDemVorrat) {
    Gesichtsstand<NativZeitversetztesIch> st({gesichtstest::fund(kZeitversetztesIchTestGesicht)});
    const BGRABild bild = gesichtstest::gesicht(128, 96, kZeitversetztesIchTestGesicht);
    for (int i = 0; i * kZeitversetztesIchTestSchritt < 6.0; ++i) st.rendern(bild, i * kZeitversetztesIchTestSchritt);
    const auto& verlauf = st.effekt->verlauf();
    // 5 s of entries are kept; a dropped entry's texture goes to the next one.
    EXPECT_EQ(verlauf.size(), 41u);
    EXPECT_EQ(st.effekt->frei().size(), 0u);
    for (const auto& e : verlauf) {
        EXPECT_EQ(e.textur.breite(), (e.b + 31) / 32 * 32);
        EXPECT_EQ(e.textur.hoehe(), (e.h + 31) / 32 * 32);
        EXPECT_EQ(e.punkte.size(), 28u);
    }
    std::set<uint32_t> alle;
    for (const auto& e : verlauf) alle.insert(e.textur.id());
    for (const auto& t : st.effekt->frei()) alle.insert(t.id());
    EXPECT_EQ(alle.size(), 41u);  // one texture per entry kept at once, none made twice

    // A frame gap empties the recording into the pool; a smaller face reuses its textures.
    const Gesichtsrechteck klein{50.0f, 30.0f, 30.0f, 36.0f};
    st.quelle->setzen({gesichtstest::fund(klein)});
    const BGRABild kleinBild = gesichtstest::gesicht(128, 96, klein);
    st.rendern(kleinBild, 6.0, st.bildNummer + 2);
    EXPECT_TRUE(st.effekt->verlauf().empty());
    EXPECT_EQ(st.effekt->frei().size(), 41u);
    for (int i = 1; i < 12; ++i) st.rendern(kleinBild, 6.0 + i * kZeitversetztesIchTestSchritt);
    ASSERT_FALSE(st.effekt->verlauf().empty());
    for (const auto& e : st.effekt->verlauf()) EXPECT_TRUE(alle.count(e.textur.id())) << "a new texture was made";
    EXPECT_EQ(st.effekt->verlauf().size() + st.effekt->frei().size(), 41u);
}

TEST(ZeitversetztesIch, HelligkeitsabgleichIstBegrenzt) {
    struct Fall {
        float frueher, jetzt, faktor;
    };
    // Ratios of about 2 and 0.5 are limited to 1.4 and 0.7.
    for (const Fall& f : {Fall{0.5f, 1.0f, 1.4f}, Fall{1.0f, 0.5f, 0.7f}}) {
        Gesichtsstand<NativZeitversetztesIch> st({gesichtstest::fund(kZeitversetztesIchTestGesicht)});
        const BGRABild a = gesichtstest::gesicht(128, 96, kZeitversetztesIchTestGesicht, 0.0f, f.frueher);
        const BGRABild b = gesichtstest::gesicht(128, 96, kZeitversetztesIchTestGesicht, 0.0f, f.jetzt);
        for (int i = 0; i * kZeitversetztesIchTestSchritt < 1.0; ++i) st.rendern(a, i * kZeitversetztesIchTestSchritt);
        BGRABild aus;
        for (int i = 8; i * kZeitversetztesIchTestSchritt <= 4.5; ++i) aus = st.rendern(b, i * kZeitversetztesIchTestSchritt);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(wange(aus, k) / wange(a, k), f.faktor, 0.03) << k;
    }
}

}  // namespace
