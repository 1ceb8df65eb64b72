// "Gesichts-Hologramm": time line, mesh, burst, glitch and equalisation.

#include <gtest/gtest.h>

#include <numbers>
#include <opencv2/imgproc.hpp>

#include "GesichtsHilfen.h"
#include "NativHologramm.h"

namespace {

using gesichtstest::Gesichtsstand;

// Frame times are multiples of 1/8 s, which binary floating point holds exactly, so the clock sums
// in the render test carry no rounding error.
const Gesichtsrechteck kHologrammTestGesicht{40.0f, 16.0f, 46.0f, 54.0f};
constexpr double kHologrammTestSchritt = 0.125;

TEST(Hologramm, ZeitlinieDerAbtastungUndExplosion) {
    struct Fall {
        double t, scan, burst;
    };
    // Scan and burst overlap without sharing keys. The scan is full by 2.5 s and still full while
    // the burst rises through 0.5 at 5.75 s to 1 at 6.75 s. By 10.75 s the burst is back at 0 and
    // the scan is halfway down again.
    for (const Fall& f : {Fall{0.5, 0, 0}, Fall{1.75, 0.5, 0}, Fall{2.5, 1, 0}, Fall{5.75, 1, 0.5}, Fall{6.75, 1, 1},
                          Fall{10.75, 0.5, 0}, Fall{11.7, 0, 0}}) {
        EXPECT_NEAR(phase(f.t, NativHologramm::scanSchluessel), f.scan, 1e-12) << f.t;
        EXPECT_NEAR(phase(f.t, NativHologramm::explosionSchluessel), f.burst, 1e-12) << f.t;
    }
}

TEST(Hologramm, NetzAusDerVorlage) {
    const NativHologramm::Netz& n = NativHologramm::netz();
    const auto& v = GesichtsPunkte::vorlage();
    ASSERT_GT(n.punkte.size(), 60u);
    ASSERT_EQ(n.vorlageDreieck.size(), n.punkte.size());
    // The outline comes first, pulled in by 0.5 %.
    Punkt c{};
    // The centre is the mean of the 20 outline points alone, not of the whole template. Outline
    // point i sits at mesh index 2 * i, so the odd slots in between are not compared here. A point
    // 100 px from the centre must land 0.5 px closer to it.
    for (int i = 0; i < 20; ++i) c += v[static_cast<size_t>(i)];
    c = c / 20.0f;
    for (int i = 0; i < 20; ++i) EXPECT_LT(laenge(n.punkte[2 * static_cast<size_t>(i)] - (c + 0.995f * (v[static_cast<size_t>(i)] - c))), 1e-4f);
    // Every mesh point is its template triangle's weighted corners; the survivors keep their distance.
    for (size_t i = 0; i < n.punkte.size(); ++i) {
        const auto& d = n.vorlageDreieck[i];
        const auto& w = n.gewichte[i];
        const Punkt p = w[0] * v[static_cast<size_t>(d[0])] + w[1] * v[static_cast<size_t>(d[1])] +
                        w[2] * v[static_cast<size_t>(d[2])];
        EXPECT_LT(laenge(p - n.punkte[i]), 1e-3f) << i;
        // The bound is about 4.29 px: 0.45 * 106 / 11 is 4.34, less one percent for float
        // rounding. Checking against the earlier points j < i covers each pair once.
        for (size_t j = 0; j < i; ++j) EXPECT_GT(laenge(n.punkte[i] - n.punkte[j]), 0.45f * 106.0f / 11.0f * 0.99f);
    }
    ASSERT_EQ(n.drehung.size(), n.dreiecke.size());
    for (size_t k = 0; k < n.dreiecke.size(); ++k) {
        EXPECT_LE(std::abs(n.drehung[k]), 1.5f * std::numbers::pi_v<float>);
        EXPECT_GE(n.groesse[k], 0.6f);
        EXPECT_LT(n.groesse[k], 1.4f);
    }
    // The first triangle's numbers come from SplitMix64 started at 5 x golden ratio.
    EXPECT_EQ(&NativHologramm::netz(), &n);
}

TEST(Hologramm, DrahtPufferMitUndOhneExplosion) {
    const std::vector<Punkt>& v = GesichtsPunkte::vorlage();
    const GesichtsGeometrie g(v);
    const NativHologramm::Netz& n = NativHologramm::netz();
    const std::vector<float> ruhig = NativHologramm::drahtPuffer(n.punkte, g, 0.0);
    const size_t m = n.dreiecke.size(), p = n.punkte.size();
    // Layout: a header of 4 floats, 8 floats per triangle, then 4 per mesh point for the circles.
    // Header slot 1 holds the burst, slot 2 the fill and slot 3 the number of circles, which must
    // agree with the buffer's length.
    ASSERT_EQ(ruhig.size(), 4 + 8 * m + 4 * p);
    EXPECT_EQ(ruhig[1], 0.0f);
    EXPECT_EQ(ruhig[2], 0.0f);
    EXPECT_EQ(ruhig[3], static_cast<float>(p));
    // Quarter pixels.
    for (size_t i = 4; i < ruhig.size(); ++i) EXPECT_EQ(ruhig[i] * 4.0f, std::nearbyint(ruhig[i] * 4.0f));

    // t = 6.75 s: burst 1, fill 0.25, no circles, each triangle turned by its whole spin.
    const std::vector<float> voll = NativHologramm::drahtPuffer(n.punkte, g, 1.0);
    ASSERT_EQ(voll.size(), 4 + 8 * m);
    EXPECT_EQ(voll[1], 1.0f);
    EXPECT_FLOAT_EQ(voll[2], 0.25f);
    EXPECT_EQ(voll[3], 0.0f);
    for (size_t k = 0; k < m; k += 7) {
        const auto& d = n.dreiecke[k];
        const Punkt a = n.punkte[static_cast<size_t>(d[0])], b = n.punkte[static_cast<size_t>(d[1])];
        // The first two corners of triangle k start at float 4 + 8 * k, so triangle 7 has them at
        // 60 to 63.
        const Punkt a2{voll[4 + 8 * k], voll[5 + 8 * k]}, b2{voll[6 + 8 * k], voll[7 + 8 * k]};
        const float vorher = std::atan2(b.y - a.y, b.x - a.x), nachher = std::atan2(b2.y - a2.y, b2.x - a2.x);
        // The remainder folds the difference into -pi to pi. Without it a spin of 1.5 pi, which
        // atan2 reports as a turn of -0.5 pi, would look a full turn off.
        const float dreh = std::remainder(nachher - vorher - n.drehung[k], 2.0f * std::numbers::pi_v<float>);
        EXPECT_NEAR(dreh, 0.0f, 0.05f) << k;
        // The edge keeps its length, so a bursting triangle turns and travels but does not shrink.
        EXPECT_NEAR(laenge(b2 - a2), laenge(b - a), 0.6f);
    }
}

TEST(Hologramm, StoerungDecktZweiOderVierZeilen) {
    EXPECT_EQ(NativHologramm::stoerLaenge(40), 2);
    EXPECT_EQ(NativHologramm::stoerLaenge(100), 4);
    std::mt19937 z(12345);
    int treffer = 0;
    for (int i = 0; i < 4000; ++i) {
        const int h = i % 2 ? 40 : 100;
        const Vier s = NativHologramm::stoerung(h, z);
        // A zero in the first slot means no glitch in this frame, and then the other three must be
        // zero too. Otherwise slots 1 and 2 are the first row and the end row, cut off at the
        // picture's height: with h = 40, a start at 39 ends at 40, not 41.
        if (s[0] == 0.0f) {
            EXPECT_EQ(s, Vier{});
            continue;
        }
        ++treffer;
        EXPECT_GE(s[1], 0.0f);
        EXPECT_LT(s[1], h);
        EXPECT_EQ(s[2], std::min(s[1] + NativHologramm::stoerLaenge(h), static_cast<float>(h)));
        EXPECT_GE(s[3], -8.0f);
        EXPECT_LE(s[3], 8.0f);
    }
    // About 320 of the 4000 draws should hit; the tolerance admits 260 to 380.
    EXPECT_NEAR(treffer / 4000.0, 0.08, 0.015);
}

TEST(Hologramm, AusgleichstabelleWieOpenCV) {
    Gesichtsstand<NativHologramm> st;
    st.rendern(testbild::verlauf(96, 72), 0.0);
    // Runs the table shader alone: 256 counts of 4 bytes go in, one dispatch fills the table, and
    // it is read back after the step.
    const auto tabelle = [&](const std::vector<uint32_t>& hist) {
        Puffer h = Puffer::erzeugen(256 * 4), t = Puffer::erzeugen(256 * 4);
        h.schreiben(hist.data(), 256 * 4);
        std::vector<uint32_t> aus(256);
        st.mitSchritt([&](EffektSchritt& s) { s.rechnen("holo_lut", {}, {&h, &t}, 1, 1); });
        t.lesen(aus.data(), 256 * 4);
        return aus;
    };
    // Every pixel of one grey: the whole table is that grey.
    std::vector<uint32_t> eins(256, 0);
    // With a single grey the usual equalisation formula would divide by 500 - 500 = 0, so this
    // case needs its own branch.
    eins[77] = 500;
    EXPECT_EQ(tabelle(eins), std::vector<uint32_t>(256, 77));
    // A spread of greys: OpenCV's equalisation.
    cv::Mat grau(40, 50, CV_8UC1);
    uint32_t s = 3;
    std::vector<uint32_t> hist(256, 0);
    for (int i = 0; i < grau.rows * grau.cols; ++i) {
        // The unsigned product wraps at 32 bits, giving the same picture on every run. The top
        // byte yields greys from 30 to 149; the first is 60, so grey 90. Image and histogram are
        // filled together and must describe the same pixels.
        s = s * 1664525u + 1013904223u;
        const int v = 30 + static_cast<int>((s >> 24) % 120);
        grau.data[i] = static_cast<uint8_t>(v);
        ++hist[static_cast<size_t>(v)];
    }
    cv::Mat gleich;
    cv::equalizeHist(grau, gleich);
    const std::vector<uint32_t> t = tabelle(hist);
    // Only greys that occur in the picture are compared; the table's other entries stay unchecked.
    for (int i = 0; i < grau.rows * grau.cols; ++i) ASSERT_EQ(t[grau.data[i]], gleich.data[i]) << int(grau.data[i]);
}

TEST(Hologramm, UnveraendertAmAnfangUndEndeSonstHologramm) {
    Gesichtsstand<NativHologramm> st({gesichtstest::fund(kHologrammTestGesicht)});
    // A fixed seed makes the random glitches repeat from run to run.
    st.effekt->zufall().seed(5);
    const BGRABild bild = gesichtstest::gesicht(128, 96, kHologrammTestGesicht);
    // The face is followed from 0.125 s; loop time t = clock - 0.125.
    BGRABild aus;
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(st.rendern(bild, i * kHologrammTestSchritt), bild);  // t <= 0.5
    for (int i = 6; i * kHologrammTestSchritt < 1.875; ++i) st.rendern(bild, i * kHologrammTestSchritt);
    // t = 1.75: the scan line at v = 0.05 face widths below the centre.
    aus = st.rendern(bild, 1.875);
    // Both probes are placed in face coordinates from the tracked points. At v = -0.2 the scan
    // line at 0.05 has already passed, at v = 0.25 it has not, so only the upper one may be
    // coloured.
    const GesichtsGeometrie g(st.effekt->verfolger.punkte().value());
    const Punkt darueber = g.bild(0.0f, -0.2f), darunter = g.bild(0.05f, 0.25f);
    const auto px = [](const BGRABild& b, Punkt p) { return b.pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
    // Compares blue, green and red; alpha is left out.
    EXPECT_EQ(std::vector<uint8_t>(px(aus, darunter), px(aus, darunter) + 3),
              std::vector<uint8_t>(px(bild, darunter), px(bild, darunter) + 3));
    EXPECT_GT(px(aus, darueber)[0], px(aus, darueber)[2]);  // cyan: blue above red
    EXPECT_GT(gesichtstest::verschieden(aus, bild, 8), 300);
    // t = 11.7: unchanged again.
    for (int i = 16; i * kHologrammTestSchritt < 11.8; ++i) aus = st.rendern(bild, i * kHologrammTestSchritt);
    EXPECT_NEAR(st.effekt->schleifenzeit(st.jetzt).value(), 11.625, 1e-9);
    EXPECT_EQ(aus, bild);
}

}  // namespace
