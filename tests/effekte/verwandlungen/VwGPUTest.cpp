// The family's GPU helpers: the blur radius and the thread count (plain),
// and on llvmpipe the area resize, the separable blur against OpenCV, the
// buffer ring, the RGB read-back, field uploads and a missing kernel.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cstring>

#include "NativZerfallZuAsche.h"
#include "VwGPU.h"
#include "VwTestHilfen.h"

namespace {

// Passes only a pointer to the upload, so a non-empty `werte` must hold b * h * 4 floats, row by
// row. With an empty vector nothing is uploaded and the texels have no set values, so such a
// texture serves only as an output.
Textur feld4(int b, int h, const std::vector<float>& werte) {
    TexturBeschreibung d;
    d.format = Texturformat::rgba32f;
    d.breite = b;
    d.hoehe = h;
    Textur t = Textur::erzeugen(d);
    if (!werte.empty()) t.rohHochladen(werte.data());
    return t;
}

// Reads four floats per texel, so it fits only rgba32f textures. A one-channel texture has to be
// read with its own buffer, as the field tests do.
std::vector<float> lesen4(const Textur& t) {
    std::vector<float> w(size_t(t.breite()) * t.hoehe() * 4);
    t.rohAuslesen(w.data(), w.size() * sizeof(float));
    return w;
}

// One engine with the ash's kernels (which hold the shared block as "vwa_").
class VwGPUTest : public ::testing::Test {
protected:
    // Built once for the whole suite: the tests share this engine and whatever state it keeps, so
    // none may rely on a fresh one.
    static void SetUpTestSuite() {
        stand = new Pruefstand(nurEffekte<NativZerfallZuAsche>());
    }
    static void TearDownTestSuite() {
        delete stand;
        stand = nullptr;
    }

    // Runs `f` with a step on the engine, then waits for the GPU.
    template <class F>
    void mitSchritt(F f) {
        stand->gpu.aktivieren();
        // These two only fill the step's constructor. The passes under test work on the textures
        // that `f` captures, so the size 4 x 4 does not matter.
        Textur ein = stand->gpu.zielTextur(4, 4), ziel = stand->gpu.zielTextur(4, 4);
        Befehlspuffer cb;
        EffektSchritt s(cb, stand->gpu, ein, ziel, EffektUniforms{}, stand->nativ, nullptr);
        f(s);
        // Must come before any read-back: the tests call lesen4 right after mitSchritt and expect
        // finished results.
        cb.abschliessen();
    }

    static Pruefstand* stand;
};

Pruefstand* VwGPUTest::stand = nullptr;

}  // namespace

TEST(VwGPUPlan, GaussRadiusNachTabelle) {
    // The radii agree with the kernel size OpenCV picks for float images, round(8 * sigma + 1)
    // made odd. For 0.85 that is 7.8, rounded to 8, made 9, so radius 4; for 0.05 it is 1.4,
    // rounded to 1, so radius 0. A negative sigma gives 0, not a negative radius.
    const std::pair<float, int> tabelle[] = {{1.0f, 4}, {0.5f, 2}, {0.1f, 1}, {0.05f, 0}, {0.0f, 0},
                                             {0.85f, 4}, {3.0f, 12}, {1.4f, 6}, {-1.0f, 0}};
    for (const auto& [sigma, radius] : tabelle) EXPECT_EQ(VwGPU::gaussRadius(sigma), radius) << sigma;
}

TEST(VwGPUPlan, ThreadzahlAusDerUmgebungBegrenzt) {
    struct Fall {
        const char* text;
        int erwartet;
    };
    // Text that is not wholly a number (a lone sign, a leading space, trailing letters) or that
    // overflows counts as missing and gives the default 512. A readable number is clamped to
    // 32..1024 instead: "-5" and "-0" rise to 32, "5000" falls to 1024.
    const Fall faelle[] = {{nullptr, 512}, {"", 512},   {"abc", 512},  {"256", 256}, {"+64", 64},  {"+", 512},
                           {"-", 512},     {"12x", 512}, {" 64", 512}, {"-5", 32},   {"-0", 32},   {"5000", 1024},
                           {"1024", 1024}, {"31", 32},   {"99999999999999999999", 512}};
    for (const Fall& f : faelle)
        EXPECT_EQ(VwGPU::threadsBegrenzen(VwGPU::threadsLesen(f.text)), f.erwartet) << (f.text ? f.text : "(fehlt)");
    EXPECT_EQ(VwGPU::threadsLesen("+64"), 64);
    EXPECT_EQ(VwGPU::threadsLesen("-7"), -7);
    // The device's limit bounds it too.
    EXPECT_EQ(VwGPU::threadsBegrenzen(700, 256), 256);
    // The default is bounded as well: 512 drops to the limit of 256.
    EXPECT_EQ(VwGPU::threadsBegrenzen(std::nullopt, 256), 256);
    const int t = VwGPU::gruppenThreads();
    EXPECT_GE(t, 32);
    EXPECT_LE(t, 1024);
}

TEST_F(VwGPUTest, RingWechseltDurchVierPuffer) {
    stand->gpu.aktivieren();
    VwRing ring;
    // The first request creates all four buffers at twice the asked size, 100 giving 200, which
    // leaves room for later growth. The index moves on before a buffer is handed out, so the first
    // one returned is number 1, not 0.
    Puffer* erster = &ring.naechster(100);
    ASSERT_EQ(ring.puffer().size(), 4u);
    for (const Puffer& p : ring.puffer()) EXPECT_EQ(p.groesse(), 200u);
    EXPECT_EQ(erster, &ring.puffer()[1]);
    // Kept as a value, because growing the ring replaces the buffers and `erster` must not be used
    // after that.
    const uint32_t id1 = erster->id();
    // 150 bytes fit: the same buffers, the next ones in turn.
    EXPECT_EQ(&ring.naechster(150), &ring.puffer()[2]);
    EXPECT_EQ(&ring.naechster(10), &ring.puffer()[3]);
    EXPECT_EQ(&ring.naechster(10), &ring.puffer()[0]);
    // The fifth call is back at buffer 1; the unchanged id shows that it was reused and not made
    // again.
    EXPECT_EQ(ring.naechster(10).id(), id1);
    // 300 bytes do not: four new buffers of 600.
    ring.naechster(300);
    for (const Puffer& p : ring.puffer()) EXPECT_EQ(p.groesse(), 600u);
    // Growing does not reset the turn: the index stood at 1 after five calls and moves on to 2
    // with the sixth.
    EXPECT_EQ(ring.i(), 2u);
}

TEST_F(VwGPUTest, RgbLesenLaesstDasVierteByteWeg) {
    stand->gpu.aktivieren();
    Textur t = stand->gpu.zielTextur(2, 1);
    BGRABild b(2, 1);
    // Red, green, blue, alpha = (1, 2, 3, 4) and (5, 6, 7, 8), in B, G, R, A memory order.
    const uint8_t bytes[] = {3, 2, 1, 4, 7, 6, 5, 8};
    std::memcpy(b.daten.data(), bytes, 8);
    ASSERT_TRUE(t.hochladen(b));
    EXPECT_EQ(VwGPU::rgbLesen(t), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
    // An empty texture gives an empty vector instead of an error.
    EXPECT_TRUE(VwGPU::rgbLesen(Textur()).empty());
}

TEST_F(VwGPUTest, FlaecheMitteltWieOpenCV) {
    // 4 x 4 to 2 x 2: each 2 x 2 block; 3 x 1 to 2 x 1: (p0 + 0.5 p1) / 1.5.
    std::vector<float> vier(4 * 4 * 4);
    // 37 and 101 share no factor, so all 64 values differ and a mixed-up texel or channel shows.
    // Red of the first block is 0, 47, 87 and 33, which averages to 41.75.
    for (size_t i = 0; i < vier.size(); ++i) vier[i] = float((i * 37) % 101);
    Textur a = feld4(4, 4, vier), b = feld4(2, 2, {});
    std::vector<float> drei{10, 20, 30, 1, 40, 50, 60, 1, 70, 80, 90, 1};
    Textur c = feld4(3, 1, drei), d = feld4(2, 1, {});
    Textur gleichEin = feld4(4, 4, vier), gleichAus = feld4(4, 4, {});
    mitSchritt([&](EffektSchritt& s) {
        VwGPU::vwFlaeche(s, "vwa", a, b);
        VwGPU::vwFlaeche(s, "vwa", c, d);
        VwGPU::vwFlaeche(s, "vwa", gleichEin, gleichAus);
    });
    const auto zwei = lesen4(b);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int k = 0; k < 4; ++k) {
                // The source value at column xx, row yy in channel k.
                const auto q = [&](int xx, int yy) { return vier[(size_t(yy) * 4 + xx) * 4 + k]; };
                const float soll = (q(2 * x, 2 * y) + q(2 * x + 1, 2 * y) + q(2 * x, 2 * y + 1) + q(2 * x + 1, 2 * y + 1)) / 4;
                EXPECT_NEAR(zwei[(size_t(y) * 2 + x) * 4 + k], soll, 1e-4);
            }
    const auto zweiEins = lesen4(d);
    for (int k = 0; k < 3; ++k) {
        // Each target texel covers 1.5 source texels, so the middle one counts half on both sides.
        // In red, (10 + 0.5 * 40) / 1.5 = 20 on the left and (0.5 * 40 + 70) / 1.5 = 60 on the
        // right.
        EXPECT_NEAR(zweiEins[k], (drei[k] + 0.5f * drei[4 + k]) / 1.5f, 1e-4);
        EXPECT_NEAR(zweiEins[4 + k], (0.5f * drei[4 + k] + drei[8 + k]) / 1.5f, 1e-4);
    }
    EXPECT_EQ(lesen4(gleichAus), vier);  // equal sizes copy exactly
}

TEST_F(VwGPUTest, GaussWieOpenCVMitSpiegelrand) {
    const int b = 37, h = 23;
    cv::Mat bild(h, b, CV_32FC4);
    cv::randu(bild, 0.0f, 255.0f);
    // Copying the picture as one run of floats needs rows without padding, which a freshly
    // allocated cv::Mat has.
    std::vector<float> werte(reinterpret_cast<float*>(bild.data), reinterpret_cast<float*>(bild.data) + b * h * 4);
    // The pair 3.0 has radius 12, more than half the height of 23, so the mirrored border matters
    // widely. The unequal pair would reveal swapped axes.
    for (const auto& [sx, sy] : {std::pair{0.85f, 0.85f}, std::pair{3.0f, 3.0f}, std::pair{1.2f, 2.1f}}) {
        Textur a = feld4(b, h, werte), zw = feld4(b, h, {}), c = feld4(b, h, {});
        mitSchritt([&](EffektSchritt& s) { VwGPU::vwGauss(s, "vwa", a, zw, c, sx, sy); });
        cv::Mat soll;
        // Size(0, 0) lets OpenCV derive the kernel size from the sigmas, so the results agree only
        // while gaussRadius follows the same rule. BORDER_REFLECT_101 mirrors without repeating
        // the edge: column -1 reads column 1.
        cv::GaussianBlur(bild, soll, cv::Size(0, 0), sx, sy, cv::BORDER_REFLECT_101);
        const auto ist = lesen4(c);
        float groesste = 0.0f;
        for (size_t i = 0; i < ist.size(); ++i)
            groesste = std::max(groesste, std::abs(ist[i] - reinterpret_cast<const float*>(soll.data)[i]));
        EXPECT_LT(groesste, 2e-3f) << sx << " " << sy;
    }
}

TEST_F(VwGPUTest, FehlenderKernelWirdVermerktUndUebersprungen) {
    VwGPU::fehlerVergessen();
    // The two fills differ, so a pass that ran after all would turn the ones in `b` into sevens.
    Textur a = feld4(2, 2, std::vector<float>(16, 7.0f)), b = feld4(2, 2, std::vector<float>(16, 1.0f));
    mitSchritt([&](EffektSchritt& s) { VwGPU::vwFlaeche(s, "lm99", a, b); });
    EXPECT_EQ(VwGPU::letzterFehler(), std::optional<std::string>("Kernel fehlt: lm99_flaeche"));
    EXPECT_EQ(lesen4(b), std::vector<float>(16, 1.0f));  // the pass did not run
    // The last error outlives a step; clearing it ensures that the next message comes from the
    // blur.
    VwGPU::fehlerVergessen();
    mitSchritt([&](EffektSchritt& s) { VwGPU::vwGauss(s, "lm99", a, b, b, 1.0f); });
    EXPECT_EQ(VwGPU::letzterFehler(), std::optional<std::string>("Kernel fehlt: lm99_gauss"));
}

TEST_F(VwGPUTest, FelderWerdenAlsFloattexturenHochgeladen) {
    stand->gpu.aktivieren();
    const VwFeld eins(3, 2, 1, {1, 2, 3, 4, 5, 6});
    Textur t1 = VwGPU::feldTextur(eins);
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1.format(), Texturformat::r32f);
    std::vector<float> w1(6);
    t1.rohAuslesen(w1.data(), w1.size() * sizeof(float));
    EXPECT_EQ(w1, eins.d);
    const VwFeld drei(1, 2, 3, {1, 2, 3, 4, 5, 6});
    Textur t3 = VwGPU::feldTextur(drei);
    EXPECT_EQ(t3.format(), Texturformat::rgba32f);
    // Three channels are widened to four, with 1 in the added one.
    EXPECT_EQ(lesen4(t3), (std::vector<float>{1, 2, 3, 1, 4, 5, 6, 1}));
    // An empty field still gives a valid texture, of 1 x 1.
    Textur leer = VwGPU::feldTextur(VwFeld());
    ASSERT_TRUE(leer);
    EXPECT_EQ(leer.breite(), 1);
    EXPECT_EQ(leer.hoehe(), 1);
}

TEST_F(VwGPUTest, VorratMachtGewuenschteTexturenStueckweiseUndGibtSieAus) {
    stand->gpu.aktivieren();
    using A = VwVorrat::Art;
    VwVorrat v;
    // Equal wishes count separately: two rgba32f textures of 8 x 4 are to be held at once, 512
    // bytes each, plus 128 bytes of r32f.
    v.wuenschen({A{Texturformat::rgba32f, 8, 4}, A{Texturformat::rgba32f, 8, 4}, A{Texturformat::r32f, 8, 4}});
    // A budget below one texture still makes one per call; a big one makes the rest.
    EXPECT_FALSE(v.fuellen(1));
    EXPECT_EQ(v.vorraetig(), 1u);
    EXPECT_TRUE(v.fuellen(1 << 20));
    EXPECT_EQ(v.vorraetig(), 3u);
    // A kind that was made comes from the stock, another is made anew.
    Textur t = v.nehmen(Texturformat::rgba32f, 8, 4);
    EXPECT_TRUE(t.passt(8, 4));
    EXPECT_EQ(t.format(), Texturformat::rgba32f);
    EXPECT_EQ(v.vorraetig(), 2u);
    Textur neu = v.nehmen(Texturformat::rgba16f, 8, 4);
    EXPECT_TRUE(neu.passt(8, 4));
    EXPECT_EQ(neu.format(), Texturformat::rgba16f);
    EXPECT_EQ(v.vorraetig(), 2u);
    // A new wish keeps what fits it and drops the rest.
    v.wuenschen({A{Texturformat::r32f, 8, 4}, A{Texturformat::rgba32f, 3, 3}});
    EXPECT_EQ(v.vorraetig(), 1u);
    EXPECT_FALSE(v.voll());
    EXPECT_TRUE(v.fuellen(1));
    // Fields go into textures from the stock with their values; four channels unchanged.
    const VwFeld vier(3, 3, 4, std::vector<float>(36, 0.0f));
    VwFeld werte = vier;
    // Values from -5.5 to 29.5 would show any clamping to 0..1 or rounding on the way.
    for (size_t i = 0; i < werte.d.size(); ++i) werte.d[i] = static_cast<float>(i) - 5.5f;
    Textur f = VwGPU::feldTextur(werte, &v);
    EXPECT_EQ(v.vorraetig(), 1u);
    EXPECT_EQ(lesen4(f), werte.d);
    const VwFeld eins(8, 4, 1, std::vector<float>(32, 2.5f));
    Textur e = VwGPU::feldTextur(eins, &v);
    EXPECT_EQ(v.vorraetig(), 0u);
    std::vector<float> w(32);
    e.rohAuslesen(w.data(), w.size() * sizeof(float));
    EXPECT_EQ(w, eins.d);
}
