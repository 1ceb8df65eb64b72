// The shared analysis on llvmpipe: the time-averaged tensor restarts after a
// size change and after `aktivieren`, and blends otherwise; the oil
// painting's filter gives a uniform picture back, and its output pass
// matches a small C++ reference of the lighting, tones and weave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KmTestHilfen.h"
#include "NativOelgemaelde.h"

namespace {

// A member that only prepares the analysis with the tensor and keeps the
// smoothed tensor it got; the picture passes unchanged.
template <int N>
class Probe : public KmEffekt {
public:
    Probe() : KmEffekt(N == 0 ? "ProbeA" : "ProbeB", {"a", {"x"}}, {"b", {"y"}}, 2) {}
    const Shadertext& shader() const override {
        static const Shadertext t = NativKunstMalerei::mitAnalyse({}, true);
        return t;
    }
    std::vector<float> tensor;

protected:
    bool bild(EffektSchritt& s) override {
        if (!analyse().vorbereiten(s, true)) return false;
        const Textur* t = analyse().struktur(s, 1.0f);
        if (!t) return false;
        tensor = kmtest::lesen(*t);
        s.durchreichen();
        return true;
    }
};

BGRABild streifen(int w, int h, bool senkrecht) {
    return testbild::grau(w, h, [senkrecht](int x, int y) { return ((senkrecht ? x : y) / 3) % 2 ? 220 : 30; });
}

TEST(KmAnalyse, TensorBeginntNachGroessenwechselNeu) {
    Effektliste l;
    effektAnmelden<Probe<0>>(l);
    effektAnmelden<Probe<1>>(l);
    Pruefstand p{l};
    auto* a = dynamic_cast<Probe<0>*>(p.nativ.effekt("ProbeA"));
    auto* b = dynamic_cast<Probe<1>*>(p.nativ.effekt("ProbeB"));
    ASSERT_TRUE(a && b);
    const BGRABild y = streifen(40, 30, true);

    // A fresh analysis: the first tensor is the spatially smoothed one.
    p.rendern(y, {"ProbeB"}, 0.0);
    ASSERT_FALSE(b->tensor.empty());
    const std::vector<float> frisch = b->tensor;

    // History at another size, then the size changes: the same tensor.
    double t = 0.0;
    for (int i = 0; i < 3; ++i, t += 1.0 / 30) p.rendern(streifen(32, 24, false), {"ProbeA"}, t);
    EXPECT_TRUE(a->analyse().verlaufGueltig());
    p.rendern(y, {"ProbeA"}, t);
    t += 1.0 / 30;
    EXPECT_EQ(a->tensor, frisch);

    // At the same size the kept tensor is blended in.
    p.rendern(streifen(40, 30, false), {"ProbeA"}, t);
    t += 1.0 / 30;
    p.rendern(y, {"ProbeA"}, t);
    t += 1.0 / 30;
    EXPECT_NE(a->tensor, frisch);

    // `aktivieren` restarts the average as well.
    p.rendern(streifen(40, 30, false), {"ProbeA"}, t);
    t += 1.0 / 30;
    a->aktivieren();
    EXPECT_FALSE(a->analyse().verlaufGueltig());
    p.rendern(y, {"ProbeA"}, t);
    EXPECT_EQ(a->tensor, frisch);
    EXPECT_FALSE(p.nativ.fehler()) << *p.nativ.fehler();
}

float luma(const float* c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }
float glatt(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

TEST(KmAnalyse, OelGleichmaessigesBildUndAusgabe) {
    Effektliste l;
    effektAnmelden<NativOelgemaelde>(l);
    Pruefstand p{l};
    auto* e = dynamic_cast<NativOelgemaelde*>(p.nativ.effekt("Ölgemälde"));
    ASSERT_TRUE(e);
    const int w = 48, h = 36;
    const uint8_t bgr[3] = {40, 150, 210};
    const BGRABild aus = p.rendern(testbild::flach(w, h, bgr[0], bgr[1], bgr[2]), {"Ölgemälde"}, 0.0);
    ASSERT_EQ(aus.breite, w);
    ASSERT_TRUE(e->gemalt() && e->hoehe());
    EXPECT_EQ(e->gemalt()->breite(), 12);
    EXPECT_EQ(e->gemalt()->hoehe(), 9);

    // Zero variance in every sector: the filter gives the colour back.
    const std::vector<float> gemalt = kmtest::lesen(*e->gemalt());
    ASSERT_EQ(gemalt.size(), 12u * 9u * 4u);
    const float farbe[3] = {bgr[2] / 255.0f, bgr[1] / 255.0f, bgr[0] / 255.0f};
    for (size_t i = 0; i < gemalt.size(); i += 4)
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(gemalt[i + k], farbe[k], 1e-3) << i / 4;

    // The output pass from the relief it read, lit from the upper left.
    const std::vector<float> hoehe = kmtest::lesen(*e->hoehe());
    const size_t kanaele = hoehe.size() / (static_cast<size_t>(w) * h);
    ASSERT_GE(kanaele, 2u);
    const auto r = [&](int x, int y) { return hoehe[(static_cast<size_t>(y) * w + x) * kanaele]; };
    const float s = 0.25f, relief = 1.0f, k = relief * 2.4f / s;
    const float ll = std::sqrt(0.5f * 0.5f + 0.6f * 0.6f + 0.65f * 0.65f);
    const float L[3] = {-0.5f / ll, -0.6f / ll, 0.65f / ll};
    float H[3] = {L[0], L[1], L[2] + 1.0f};
    const float hl = std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]);
    for (float& v : H) v /= hl;
    int groesste = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            float n[3] = {(r(x - 1, y) - r(x + 1, y)) * k, (r(x, y - 1) - r(x, y + 1)) * k, 1.0f};
            const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& v : n) v /= nl;
            const float diffus = n[0] * L[0] + n[1] * L[1] + n[2] * L[2] - L[2];
            const float nh = std::clamp(n[0] * H[0] + n[1] * H[1] + n[2] * H[2], 0.0f, 1.0f);
            const float glanz = std::max(std::pow(nh, 30.0f) - std::pow(H[2], 30.0f), 0.0f);
            const float qx = (x + 0.5f) / s, qy = (y + 0.5f) / s;
            const float gewebe = std::sin(2.1f * qx) * std::sin(2.1f * qy) * 0.5f + 0.5f;
            const float f = hoehe[(static_cast<size_t>(y) * w + x) * kanaele + 1];
            const float lum = luma(farbe);
            const float v = 5.0f * lum + 0.5f * (f - 0.5f);
            const float ton = (std::floor(v) + glatt(0.25f, 0.75f, v - std::floor(v))) / 5.0f;
            float o[3];
            for (int c = 0; c < 3; ++c) {
                float cc = farbe[c] * (0.15f + 0.85f * (ton + 0.02f) / (lum + 0.02f)) * (1.0f + 0.16f * (f - 0.5f));
                o[c] = (cc * std::clamp(1.0f + 0.9f * diffus, 0.55f, 1.45f) + 0.35f * relief * glanz) *
                       (1.0f - 0.05f * gewebe);
            }
            const float lo = luma(o);
            for (int c = 0; c < 3; ++c) {
                const float soll = std::clamp(std::max(lo + 1.3f * (o[c] - lo), 0.0f), 0.004f, 1.0f) * 255.0f;
                const int ist = aus.pixel(x, y)[2 - c];
                groesste = std::max(groesste, static_cast<int>(std::lround(std::abs(ist - soll))));
            }
        }
    EXPECT_LE(groesste, 2);
}

}  // namespace
