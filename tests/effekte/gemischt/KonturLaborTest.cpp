// The contour laboratory: its sizes and drag follower on the CPU, the
// analysis against OpenCV and CPU references on llvmpipe, the four modes'
// edge cases, and the particle list by invariants (its candidates are
// appended with atomic additions, in no fixed order).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "GemischtHilfen.h"
#include "Goldbild.h"
#include "NativKonturLabor.h"

using Modus = NativKonturLabor::Modus;
using gemischt_test::alsMat;

namespace {

// All four modes in one engine (their kernels compile once); `e` is the one in use.
Effektliste labor() {
    Effektliste l;
    // The list holds factories, not finished effects. They run later, when the test engine needs
    // them, so each one keeps its own copy of the mode.
    for (Modus m : {Modus::magnetfeld, Modus::wellen, Modus::skulptur, Modus::partikel})
        l.push_back([m] { return std::make_unique<NativKonturLabor>(m); });
    return l;
}

// `e` points into the effects owned by `p` and is valid only as long as `p` lives. The tests
// render first and then read the textures and buffers of `e`, which belong to the last frame.
struct Stand {
    explicit Stand(Modus m) : p(labor()) { waehlen(m); }
    void waehlen(Modus m) {
        // A temporary effect supplies the name, so the lookup uses the same string as the effect
        // itself. If the engine has no such effect of this type, the cast leaves `e` null.
        name = NativKonturLabor(m).name();
        e = dynamic_cast<NativKonturLabor*>(p.nativ.effekt(name));
    }
    BGRABild rendern(const BGRABild& b, double zeit = 0.0) { return p.rendern(b, {name}, zeit); }
    Pruefstand p;
    std::string name;
    NativKonturLabor* e = nullptr;
};

// Reads a whole float texture; `kanaele` must match its format, such as 1 for the grey and 2 for
// the gradient. A null pointer or a failed read gives an empty vector, so callers check the size
// before they index.
std::vector<float> lesen(const Textur* t, int kanaele) {
    if (!t) return {};
    std::vector<float> w(static_cast<size_t>(t->breite()) * t->hoehe() * kanaele);
    if (!t->rohAuslesen(w.data(), w.size() * sizeof(float))) return {};
    return w;
}

// The buffer version counts in elements, not bytes: four floats are 16 bytes. The buffer carries
// no type, so the caller names the one its kernel writes.
template <class T>
std::vector<T> lesen(const Puffer* p, size_t n) {
    std::vector<T> w(n);
    if (!p || !p->lesen(w.data(), n * sizeof(T))) return {};
    return w;
}

// Bright shapes on a dark ground with some shading: clear contours.
BGRABild konturLaborTestFormen(int b, int h) {
    // The remainder adds 0 to 6 levels, so the ground lies at 30..36 and the shapes at 200..206.
    // At 64 x 48 the disc has its centre at (22.4, 24) and radius 12, and the bar covers columns
    // 42 to 51.
    return testbild::grau(b, h, [&](int x, int y) {
        const bool scheibe = std::hypot(x - b * 0.35, y - h * 0.5) < h * 0.25;
        const bool balken = x > b * 0.65 && x < b * 0.8 && y > h * 0.2 && y < h * 0.8;
        return (scheibe || balken ? 200 : 30) + (x + 2 * y) % 7;
    });
}

// Expects b * h values. The clamp comes before the cast because converting a float outside the
// byte range is undefined in C++. Fractions are cut off, not rounded.
cv::Mat grauAlsMat(const std::vector<float>& w, int b, int h) {
    cv::Mat m(h, b, CV_8UC1);
    for (int i = 0; i < b * h; ++i)
        m.data[i] = static_cast<uint8_t>(std::clamp(w[static_cast<size_t>(i)], 0.0f, 255.0f));
    return m;
}

// An approximate distance: 1.3693 for each diagonal step, 0.955 for each straight one. An offset
// of (3, 1) is one diagonal and two straight steps, 1.3693 + 2 * 0.955 = 3.2793. The expected
// distances come from this measure, so its weights must match those of the kernels.
float mass(float ax, float ay, float bx, float by) {
    const float dx = std::abs(ax - bx), dy = std::abs(ay - by);
    const float kurz = std::min(dx, dy), lang = std::max(dx, dy);
    return 1.3693f * kurz + 0.955f * (lang - kurz);
}

}  // namespace

// ---- Plain arithmetic ----

TEST(KonturLaborRechnung, AnalysegroesseFolgtDemBild) {
    // Pictures up to 640 wide keep their size, wider ones shrink to 640 with the height in
    // proportion.
    EXPECT_EQ(NativKonturLabor::analyseGroesse(384, 288), (std::pair{384, 288}));
    EXPECT_EQ(NativKonturLabor::analyseGroesse(1280, 720), (std::pair{640, 360}));
    EXPECT_EQ(NativKonturLabor::analyseGroesse(640, 480), (std::pair{640, 480}));
    // Neither side goes below 16. This limit works on each side alone, so the 2 : 1 shape is not
    // kept here.
    EXPECT_EQ(NativKonturLabor::analyseGroesse(8, 4), (std::pair{16, 16}));
    // 1000 x 250 -> 640 x 160; 1920 x 1080 -> 640 x 360.
    EXPECT_EQ(NativKonturLabor::analyseGroesse(1000, 250), (std::pair{640, 160}));
    EXPECT_EQ(NativKonturLabor::analyseGroesse(1920, 1080), (std::pair{640, 360}));
}

TEST(KonturLaborRechnung, AusgleichPolstertWieOpenCv) {
    // As soon as one side is not a multiple of 8, both are padded by 8 - side % 8. 384 already
    // fits but still grows by a full 8 to 392, because 217 does not fit and needs 7 to reach 224.
    EXPECT_EQ(NativKonturLabor::claheGroesse(384, 217), (std::pair{392, 224}));
    EXPECT_EQ(NativKonturLabor::claheGroesse(640, 360), (std::pair{640, 360}));
    EXPECT_EQ(NativKonturLabor::claheGroesse(60, 45), (std::pair{64, 48}));
    const auto [pw, ph] = NativKonturLabor::claheGroesse(384, 217);
    EXPECT_EQ(pw / 8, 49);
    EXPECT_EQ(ph / 8, 28);
}

TEST(KonturLaborRechnung, SprungflutSchritte) {
    // The first jump is the largest power of two below the longer side, then it halves down to 1,
    // and a second pass with 1 follows. A side of 32 starts at 16, not at 32.
    const auto s384 = NativKonturLabor::jfaSchritte(384, 288);
    EXPECT_EQ(s384, (std::vector<int>{256, 128, 64, 32, 16, 8, 4, 2, 1, 1}));
    const auto s640 = NativKonturLabor::jfaSchritte(640, 480);
    // 512 down to 1 are ten steps, and the repeated 1 makes eleven.
    EXPECT_EQ(s640.front(), 512);
    EXPECT_EQ(s640.size(), 11u);
    EXPECT_EQ(NativKonturLabor::jfaSchritte(32, 24), (std::vector<int>{16, 8, 4, 2, 1, 1}));
}

TEST(KonturLaborRechnung, ZugVerebbtUmSiebenProzent) {
    const Vier v{0.5f, 0.4f, 0.1f, -0.05f};
    // The first argument is the drag of this frame, the second the one remembered. A current drag
    // passes through unchanged, and with neither there is nothing to follow.
    EXPECT_EQ(NativKonturLabor::zugFolgen(v, std::nullopt), v);
    EXPECT_EQ(NativKonturLabor::zugFolgen(std::nullopt, std::nullopt), std::nullopt);
    // Without a current drag the remembered one goes on: the position in the first two values
    // stays, only the shift in the last two shrinks.
    auto z = NativKonturLabor::zugFolgen(std::nullopt, v);
    ASSERT_TRUE(z);
    EXPECT_FLOAT_EQ((*z)[2], 0.1f * 0.93f);
    EXPECT_FLOAT_EQ((*z)[3], -0.05f * 0.93f);
    EXPECT_EQ((*z)[0], 0.5f);
    // Starts at 1 because the call above already was the first decay. The bound of 1000 ends the
    // loop if the drag never fades out. The 0.15 below is the sum of both absolute shifts, 0.1 +
    // 0.05.
    int n = 1;
    while (z && n < 1000) {
        z = NativKonturLabor::zugFolgen(std::nullopt, z);
        ++n;
    }
    // 0.15 x 0.93^n <= 0.002 first at n = 60.
    EXPECT_EQ(n, 60);
}

TEST(KonturLaborRechnung, NamenUndGruppe) {
    EXPECT_EQ(NativKonturLabor(Modus::magnetfeld).name(), "Kontur-Magnetfeld");
    EXPECT_EQ(NativKonturLabor(Modus::wellen).name(), "Silhouetten-Wellen");
    EXPECT_EQ(NativKonturLabor(Modus::skulptur).name(), "Lichtskulptur");
    EXPECT_EQ(NativKonturLabor(Modus::partikel).name(), "Kontur-Partikel");
    EXPECT_EQ(NativKonturLabor(Modus::partikel).kategorie(), "Kontur-Labor");
    EXPECT_TRUE(NativKonturLabor(Modus::wellen).optionen().empty());
}

// ---- The analysis on llvmpipe ----

TEST(KonturLaborAnalyse, GrauAusgleichUndGaussWieOpenCv) {
    // 60 x 45 pads the equalisation to 64 x 48 (tiles 8 x 6).
    const int b = 60, h = 45;
    Stand st(Modus::skulptur);
    const BGRABild ein = testbild::rauschen(b, h, 7);
    ASSERT_EQ(st.rendern(ein).breite, b);
    ASSERT_EQ(st.e->analyse(), (std::pair{b, h}));

    // The family's fixed-point grey (14-bit weights).
    const cv::Mat grau = grauAlsMat(lesen(st.e->grauRoh(), 1), b, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const uint8_t* q = ein.pixel(x, y);
            ASSERT_EQ(grau.at<uint8_t>(y, x), (q[2] * 4899 + q[1] * 9617 + q[0] * 1868 + 8192) >> 14);
        }

    cv::Mat ausgleich;
    // The reference starts from the grey that the GPU produced, so this comparison measures the
    // equalisation alone.
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(grau, ausgleich);
    const cv::Mat gpuAusgleich = grauAlsMat(lesen(st.e->clahe(), 1), b, h);
    EXPECT_LE(cv::norm(ausgleich, gpuAusgleich, cv::NORM_INF), 1.0);
    // At most one level off, and that on no more than 27 of the 2700 pixels.
    EXPECT_GE(cv::countNonZero(ausgleich == gpuAusgleich), b * h * 99 / 100);

    // The blur of the GPU's own equalised picture, exactly as OpenCV's.
    cv::Mat glatt;
    // The GPU's own equalised picture is the input, so a level of difference allowed above cannot
    // spread into this exact comparison. With sigma 0 OpenCV takes the fixed weights 1, 4, 6, 4, 1
    // over 16 for width 5.
    cv::GaussianBlur(gpuAusgleich, glatt, cv::Size(5, 5), 0);
    EXPECT_EQ(cv::norm(glatt, grauAlsMat(lesen(st.e->glatt(), 1), b, h), cv::NORM_INF), 0.0);
}

TEST(KonturLaborAnalyse, AusgleichstabelleAufEinemUngepolstertenBild) {
    // 64 x 48: tiles of 8 x 6, no padding; the tables against the equaliser's result.
    const int b = 64, h = 48;
    Stand st(Modus::skulptur);
    const BGRABild ein = konturLaborTestFormen(b, h);
    st.rendern(ein);
    const cv::Mat grau = grauAlsMat(lesen(st.e->grauRoh(), 1), b, h);
    cv::Mat ausgleich;
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(grau, ausgleich);
    // 64 tables of 256 floats one after another, the table of tile (i, j) at 8 * j + i. Tile (2,
    // 1) starts at 256 * 10 = 2560 and is checked at pixel (20, 9).
    const auto lut = lesen<float>(st.e->lut(), 64 * 256);
    ASSERT_EQ(lut.size(), 64u * 256u);
    // At x = 8 i + 4, y = 6 j + 3 the position falls exactly on tile (i, j)'s
    // centre: the equaliser's output there is that tile's table entry.
    int geprueft = 0;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            const int x = 8 * i + 4, y = 6 * j + 3;
            const int v = grau.at<uint8_t>(y, x);
            EXPECT_EQ(lut[static_cast<size_t>(256 * (8 * j + i) + v)], ausgleich.at<uint8_t>(y, x)) << i << "," << j;
            ++geprueft;
        }
    EXPECT_EQ(geprueft, 64);
    // Every table is non-decreasing and ends at 255 (the whole tile counted).
    for (int k = 0; k < 64; ++k) {
        for (int i = 1; i < 256; ++i) ASSERT_GE(lut[size_t(256 * k + i)], lut[size_t(256 * k + i - 1)]);
        EXPECT_EQ(lut[size_t(256 * k + 255)], 255.0f);
    }
}

TEST(KonturLaborAnalyse, PerzentilAusDemGradientenHistogramm) {
    const int b = 48, h = 36;
    Stand st(Modus::skulptur);
    st.rendern(konturLaborTestFormen(b, h));
    const auto grad = lesen(st.e->grad(), 2);
    ASSERT_EQ(grad.size(), size_t(b * h * 2));
    // The CPU reference: the same bins, ranks spread inside a bin, linear between ranks.
    std::vector<uint32_t> fach(6000, 0);
    // Only every fourth pixel in both directions is counted: 12 x 9 = 108 samples from 48 x 36.
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < b; x += 4) {
            const float gx = grad[size_t(2 * (y * b + x))], gy = grad[size_t(2 * (y * b + x) + 1)];
            // A bin is 0.25 wide, so a gradient of 100 goes to bin 400. The last bin also takes
            // everything from 1500 upwards, which keeps the index inside the table.
            ++fach[size_t(std::min(static_cast<int>(4.0f * std::sqrt(gx * gx + gy * gy)), 5999))];
        }
    EXPECT_EQ(lesen<uint32_t>(st.e->phisto(), 6000), fach);
    const uint32_t n = 12 * 9;
    // Estimates the value of rank r, counted from 0. `c` is the number of samples in the bins
    // before k, so bin k holds the ranks from c on, spread evenly over its width. With all 108
    // samples in bin 400, rank 0 gives (400 + 0.5 / 108) / 4, just above 100, and rank 107 just
    // below 100.25.
    const auto wert = [&](uint32_t r) {
        uint32_t c = 0;
        for (int k = 0; k < 6000; ++k) {
            if (fach[size_t(k)] > 0 && r < c + fach[size_t(k)])
                return (k + (static_cast<float>(r - c) + 0.5f) / static_cast<float>(fach[size_t(k)])) * 0.25f;
            c += fach[size_t(k)];
        }
        return 0.0f;
    };
    // For 108 samples the rank is 0.95 * 107 = 101.65: 65 % of the way from rank 101 to rank 102.
    // The minimum keeps the upper rank inside the list when the lower one is already the last.
    const float k = 0.95f * (n - 1);
    const uint32_t i0 = static_cast<uint32_t>(k);
    const float p0 = wert(i0), p1 = wert(std::min(i0 + 1, n - 1));
    // The lower limit of 1 matters because gradients are later divided by this value; a flat
    // picture would otherwise divide by zero.
    const float ref = std::max(1.0f, p0 + (k - i0) * (p1 - p0));
    const float hoch = std::clamp(0.55f * ref, 12.0f, 180.0f);
    const auto prm = lesen<float>(st.e->prm(), 4);
    ASSERT_EQ(prm.size(), 4u);
    EXPECT_NEAR(prm[0], ref, 1e-3f * ref);
    // The low threshold comes from the high one before its fraction is dropped, so the order
    // matters: floor(0.42 * hoch), not 0.42 * floor(hoch).
    EXPECT_EQ(prm[1], std::floor(0.42f * hoch));
    EXPECT_EQ(prm[2], std::floor(hoch));
    // Makes sure that the picture has real gradients and the result does not merely sit on the
    // lower limit of 1.
    EXPECT_GT(ref, 20.0f);
}

TEST(KonturLaborAnalyse, SchwellenAusDemPerzentilKern) {
    // The percentile kernel alone on a prepared histogram: all 108 counted
    // gradients near 100 (bin 400) give ref 100.x, high 55, low 23; an empty
    // picture (everything in bin 0) ref 1, high 12, low 5.
    std::vector<float> ergebnis[2];
    for (int fall = 0; fall < 2; ++fall) {
        Effektliste l;
        l.push_back([&ergebnis, fall] {
            return std::make_unique<Testeffekt>(
                "Perzentil",
                [&ergebnis, fall](EffektSchritt& s) {
                    Puffer phisto = Puffer::erzeugen(6000 * 4);
                    Puffer prm = Puffer::erzeugen(16);
                    std::vector<uint32_t> f(6000, 0);
                    f[fall == 0 ? 400 : 0] = 108;
                    phisto.schreiben(f.data(), f.size() * 4);
                    // The first value is the number of samples, which the kernel takes as a
                    // parameter. It must match the sum of the histogram, here 108 in a single bin.
                    s.rechnen("gmkPerzentil", {}, {&phisto, &prm}, 1, 1, Vier{108.0f, 0, 0, 0});
                    // Read inside the pass, because the buffers are local to it and gone when it
                    // ends.
                    ergebnis[fall] = lesen<float>(&prm, 4);
                    s.durchreichen();
                },
                &NativKonturLabor(Modus::skulptur).shader());
        });
        Pruefstand p{l};
        ASSERT_FALSE(p.rendern(testbild::flach(16, 16, 0, 0, 0), {"Perzentil"}, 0.0).daten.empty());
    }
    ASSERT_EQ(ergebnis[0].size(), 4u);
    // Rank 101.65 in bin 400 lies at about 100.24. From that 0.55 * 100.24 = 55.1 becomes 55, and
    // 0.42 * 55.1 = 23.2 becomes 23.
    EXPECT_GE(ergebnis[0][0], 100.0f);
    EXPECT_LE(ergebnis[0][0], 100.25f);
    EXPECT_EQ(ergebnis[0][2], 55.0f);
    EXPECT_EQ(ergebnis[0][1], 23.0f);
    // With everything in bin 0 the percentile is below 0.25 and is raised to 1. The high threshold
    // then takes its lower limit 12, and 0.42 * 12 = 5.04 becomes 5.
    EXPECT_EQ(ergebnis[1], (std::vector<float>{1.0f, 5.0f, 12.0f, 0.0f}));
}

TEST(KonturLaborAnalyse, AbstandsfeldWieCpuReferenz) {
    const int b = 32, h = 24;
    Stand st(Modus::wellen);
    st.rendern(konturLaborTestFormen(b, h));
    EXPECT_EQ(st.e->jfaDurchgaenge(), 6);
    const auto zust = lesen(st.e->zust(), 1);
    const auto abstand = lesen(st.e->abstand(), 1);
    ASSERT_EQ(abstand.size(), size_t(b * h));
    // Jump flooding on the CPU with the same steps and tie rules.
    std::vector<float> sx(size_t(b * h), -1), sy(size_t(b * h), -1);
    int kanten = 0;
    for (int i = 0; i < b * h; ++i)
        if (zust[size_t(i)] > 1.5f) {
            sx[size_t(i)] = float(i % b);
            sy[size_t(i)] = float(i / b);
            ++kanten;
        }
    ASSERT_GT(kanten, 10);
    for (int schritt : NativKonturLabor::jfaSchritte(b, h)) {
        // Each pass reads the old arrays and writes to copies. Updating in place would let a seed
        // travel several jumps within one pass and give other results than the kernel, which sees
        // only the previous pass.
        auto nx = sx, ny = sy;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) {
                const size_t i = size_t(y * b + x);
                float best = sx[i] < 0 ? std::numeric_limits<float>::infinity() : mass(x, y, sx[i], sy[i]);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = x + dx * schritt, qy = y + dy * schritt;
                        if (qx < 0 || qy < 0 || qx >= b || qy >= h) continue;
                        const size_t q = size_t(qy * b + qx);
                        if (sx[q] < 0) continue;
                        const float d = mass(x, y, sx[q], sy[q]);
                        // Strictly smaller: on equal distance the pixel keeps its own seed, and
                        // among neighbours the first in row order wins. Less-or-equal would choose
                        // other seeds, which later passes could carry on.
                        if (d < best) {
                            best = d;
                            nx[i] = sx[q];
                            ny[i] = sy[q];
                        }
                    }
            }
        sx = nx;
        sy = ny;
    }
    int genau = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const size_t i = size_t(y * b + x);
            // 10000 is the distance where no edge was found at all, as in a picture without
            // contours.
            const float ref = sx[i] < 0 ? 10000.0f : mass(x, y, sx[i], sy[i]);
            EXPECT_NEAR(abstand[i], ref, 1e-3f) << x << "," << y;
            // Against the true nearest edge in the same measure.
            float wahr = std::numeric_limits<float>::infinity();
            // Jump flooding is an approximation, so every edge is also tried directly. That is
            // quadratic in the pixels, which is bearable at 32 x 24.
            for (int k = 0; k < b * h; ++k)
                if (zust[size_t(k)] > 1.5f) wahr = std::min(wahr, mass(x, y, k % b, k / b));
            genau += std::abs(abstand[i] - wahr) < 1e-3f;
            if (zust[i] > 1.5f) {
                EXPECT_EQ(abstand[i], 0.0f);
            }
        }
    // 98 % of 768 pixels is 752, so up to 16 pixels may miss their true nearest edge.
    EXPECT_GE(genau, b * h * 98 / 100);
}

TEST(KonturLaborAnalyse, KontrastWieOpenCvsGaussAufFloats) {
    const int b = 48, h = 36;
    Stand st(Modus::magnetfeld);
    st.rendern(konturLaborTestFormen(b, h));
    const auto grad = lesen(st.e->grad(), 2);
    const auto prm = lesen<float>(st.e->prm(), 4);
    ASSERT_EQ(grad.size(), size_t(2 * b * h));
    cv::Mat staerke(h, b, CV_32F);
    // The gradient magnitude relative to the percentile reference, capped at 1, so the strongest
    // edges count alike. The GPU's own gradient and reference go in, which leaves the blur as the
    // thing under test.
    for (int i = 0; i < b * h; ++i)
        staerke.at<float>(i / b, i % b) =
            std::clamp(std::hypot(grad[size_t(2 * i)], grad[size_t(2 * i + 1)]) / prm[0], 0.0f, 1.0f);
    cv::Mat soll;
    // Width 25 is a radius of 12, four times the sigma of 3: the same values as in the weight test
    // below.
    cv::GaussianBlur(staerke, soll, cv::Size(25, 25), 3.0);
    const auto kontrast = lesen(st.e->kontrast(), 1);
    ASSERT_EQ(kontrast.size(), size_t(b * h));
    float groesste = 0.0f;
    for (int i = 0; i < b * h; ++i)
        groesste = std::max(groesste, std::abs(kontrast[size_t(i)] - soll.at<float>(i / b, i % b)));
    EXPECT_LT(groesste, 1e-4f);
    // An all-zero blur would also pass the comparison above, so the picture must show some
    // contrast.
    EXPECT_GT(cv::norm(soll, cv::NORM_INF), 0.3);
}

TEST(KonturLaborRechnung, KontrastGewichte) {
    const auto w = NativKonturLabor::gaussGewichte(3.0, 12);
    // A radius of 12 gives 2 * 12 + 1 weights with the centre at index 12. One pixel further out
    // the weight falls by the factor exp(-1 / (2 * 3 * 3)), hence the ratio exp(1 / 18) below.
    ASSERT_EQ(w.size(), 25u);
    float summe = 0.0f;
    for (float x : w) summe += x;
    EXPECT_NEAR(summe, 1.0f, 1e-6f);
    EXPECT_EQ(w[0], w[24]);
    EXPECT_NEAR(w[12] / w[13], std::exp(1.0f / 18.0f), 1e-6f);
}

TEST(KonturLaborAnalyse, GrossesBildWirdFlaechigVerkleinert) {
    // 1000 x 250 is analysed at 640 x 160 from the area average (a scale of 1.5625).
    Stand st(Modus::skulptur);
    const BGRABild ein = testbild::rauschen(1000, 250, 5);
    // Only the analysis is reduced; the output keeps the full size of the input.
    ASSERT_EQ(st.rendern(ein).breite, 1000);
    ASSERT_EQ(st.e->analyse(), (std::pair{640, 160}));
    cv::Mat klein;
    cv::resize(alsMat(ein), klein, cv::Size(640, 160), 0, 0, cv::INTER_AREA);
    const cv::Mat gpu = grauAlsMat(lesen(st.e->grauRoh(), 1), 640, 160);
    int abweichung = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 640; ++x) {
            const cv::Vec4b q = klein.at<cv::Vec4b>(y, x);
            // The grey is formed from the reduced colours, after the averaging. One level of room
            // remains for the rounding of the average.
            const int g = (q[2] * 4899 + q[1] * 9617 + q[0] * 1868 + 8192) >> 14;
            abweichung = std::max(abweichung, std::abs(g - gpu.at<uint8_t>(y, x)));
        }
    EXPECT_LE(abweichung, 1);
}

// ---- The modes ----

TEST(KonturLaborModi, OhneKonturen) {
    const int b = 40, h = 30;
    const BGRABild ein = testbild::flach(b, h, 60, 120, 200);
    // One engine serves all four modes in turn, so each block also runs after the mode before it
    // has been used on the same frame.
    Stand st(Modus::magnetfeld);
    {
        const BGRABild aus = st.rendern(ein);
        // Without an edge the distance stays at its start value everywhere, and the magnetic mode
        // then returns the picture unchanged.
        for (float a : lesen(st.e->abstand(), 1)) ASSERT_EQ(a, 10000.0f);
        const auto prm = lesen<float>(st.e->prm(), 4);
        EXPECT_EQ(prm, (std::vector<float>{1.0f, 5.0f, 12.0f, 0.0f}));
        EXPECT_EQ(testbild::maxAbweichung(aus, ein), 0);
    }
    {
        st.waehlen(Modus::wellen);
        const BGRABild aus = st.rendern(ein);
        const uint8_t erwartet[3] = {46, 91, 152};  // round(0.76 v)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x)
                for (int k = 0; k < 3; ++k) ASSERT_EQ(aus.pixel(x, y)[k], erwartet[k]) << x << "," << y;
    }
    {
        st.waehlen(Modus::skulptur);
        const BGRABild aus = st.rendern(ein);
        // grey (60, 120, 200 as b, g, r) = 138; metal x 0.63, floored; 87 : 13 with the colour.
        const float v = 138.0f;
        const float metall[3] = {std::floor((0.58f * v + 24) * 0.63f), std::floor((0.82f * v + 20) * 0.63f),
                                 std::floor((1.08f * v + 18) * 0.63f)};
        const float farbe[3] = {60, 120, 200};
        for (int k = 0; k < 3; ++k) {
            const int e = static_cast<int>(std::round(0.87f * metall[k] + 0.13f * farbe[k]));
            EXPECT_NEAR(aus.pixel(b / 2, h / 2)[k], e, 1) << k;
        }
        // Compares the picture with its own first pixel spread over the whole area: the centre was
        // checked above, this shows that the borders do not deviate.
        EXPECT_EQ(testbild::maxAbweichung(aus, testbild::flach(b, h, aus.pixel(0, 0)[0], aus.pixel(0, 0)[1],
                                                                aus.pixel(0, 0)[2])),
                  0);
    }
    {
        st.waehlen(Modus::partikel);
        const BGRABild aus = st.rendern(ein);
        // The three counters are the candidates appended, the living particles, and a third that
        // equals the living ones after a frame. Without sparks or trails only the picture at 36 %
        // remains: 60, 120, 200 become 22, 43, 72.
        EXPECT_EQ(lesen<uint32_t>(st.e->zaehler(), 3), (std::vector<uint32_t>{0, 0, 0}));
        EXPECT_EQ(testbild::maxAbweichung(aus, testbild::flach(b, h, 22, 43, 72)), 0);
    }
}

TEST(KonturLaborModi, MagnetUndWellenBewegenDieKonturen) {
    const int b = 64, h = 48;
    const BGRABild ein = konturLaborTestFormen(b, h);
    Stand st(Modus::magnetfeld);
    const BGRABild m1 = st.rendern(ein);
    EXPECT_EQ(st.e->tick(), 1);
    st.waehlen(Modus::wellen);
    const BGRABild w1 = st.rendern(ein);
    st.waehlen(Modus::skulptur);
    const BGRABild s1 = st.rendern(ein);
    EXPECT_GT(testbild::maxAbweichung(m1, ein), 20);
    // The light is cyan-blue: where the waves brighten the picture, blue gains most.
    int heller = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            // The waves mode darkens the picture to 76 %, so the gain is measured against that and
            // not against the input.
            const int blau = w1.pixel(x, y)[0] - static_cast<int>(std::lround(0.76 * ein.pixel(x, y)[0]));
            heller += blau > 30;
        }
    EXPECT_GT(heller, 50);
    // Deterministic: another instance on the same frame gives the same bytes.
    Stand magnet2(Modus::magnetfeld);
    EXPECT_EQ(magnet2.rendern(ein).daten, m1.daten);
    const std::string treiber = st.p.gpu.beschreibung();
    EXPECT_TRUE(goldbild::gleich(m1, "gemischt/kontur-magnetfeld", treiber));
    EXPECT_TRUE(goldbild::gleich(w1, "gemischt/silhouetten-wellen", treiber));
    EXPECT_TRUE(goldbild::gleich(s1, "gemischt/lichtskulptur", treiber));
}

TEST(KonturLaborModi, ZugSchiebtUndVerebbt) {
    const int b = 64, h = 48;
    const BGRABild ein = konturLaborTestFormen(b, h);
    // Two separate instances, because an effect remembers its drag and counts its frames. Both
    // render their first frame, so the drag is the only difference between the pictures.
    Stand ohne(Modus::magnetfeld);
    Stand mit(Modus::magnetfeld);
    const BGRABild a = ohne.rendern(ein);
    mit.p.nativ.ziehen(Vier{0.35f, 0.5f, 0.1f, 0.0f});
    const BGRABild z = mit.rendern(ein);
    ASSERT_TRUE(mit.e->zug());
    EXPECT_GT(testbild::maxAbweichung(a, z), 30);
    // Letting go does not end the shift at once: the next frame still uses the remembered drag,
    // reduced once to 0.093.
    mit.p.nativ.ziehen(std::nullopt);
    mit.rendern(ein);
    ASSERT_TRUE(mit.e->zug());
    EXPECT_FLOAT_EQ((*mit.e->zug())[2], 0.1f * 0.93f);
    // Activating the effect anew drops the remembered drag, so it cannot reach into a new use.
    mit.e->aktivieren();
    EXPECT_FALSE(mit.e->zug());
}

// ---- The particles ----

TEST(KonturLaborPartikel, SpurenUndGrenzeDerListe) {
    const int b = 64, h = 48;
    const BGRABild ein = konturLaborTestFormen(b, h);
    Stand st(Modus::partikel);
    std::vector<uint32_t> z;
    for (int i = 0; i < 6; ++i) {
        const BGRABild aus = st.rendern(ein, i / 30.0);
        z = lesen<uint32_t>(st.e->zaehler(), 3);
        ASSERT_EQ(z.size(), 3u);
        // The append count is back at 0 after each frame, and the other two counters agree. At
        // most 12 sparks are born a frame, so the sixth frame can show no more than 72.
        EXPECT_EQ(z[0], 0u);
        EXPECT_EQ(z[1], z[2]);
        EXPECT_LE(z[1], 12u * (i + 1));
        // The trails add gold: never below the darkened picture, red >= green >= blue in the addition.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) {
                const uint8_t* o = aus.pixel(x, y);
                // The test picture is grey, so its blue byte gives the darkened ground for all
                // three channels. The one level of slack below is for rounding each channel
                // separately.
                const int dunkel = static_cast<int>(std::lround(0.36 * ein.pixel(x, y)[0]));
                ASSERT_GE(o[0], dunkel);
                ASSERT_GE(o[2] - dunkel, o[1] - dunkel - 1);
                ASSERT_GE(o[1] - dunkel, o[0] - dunkel - 1);
            }
    }
    EXPECT_GT(z[1], 30u);
    // Every living spark inside the frame, alive, at 1.2 to 3.5 pixels a frame.
    const auto t = lesen<float>(st.e->teile(), 8 * z[1]);
    // A particle is a record of eight floats: position in 0 and 1, velocity in 2 and 3, remaining
    // life in 4. The speed limits have 0.01 of room for float rounding.
    for (uint32_t i = 0; i < z[1]; ++i) {
        const float* r = &t[8 * i];
        EXPECT_GE(r[0], 0.0f);
        EXPECT_LT(r[0], float(b));
        EXPECT_GE(r[1], 0.0f);
        EXPECT_LT(r[1], float(h));
        const float v = std::hypot(r[2], r[3]);
        EXPECT_GE(v, 1.19f);
        EXPECT_LE(v, 3.51f);
        EXPECT_GE(r[4], 1.0f);
        EXPECT_LE(r[4], 48.0f);
    }
    // With 215 living, only 5 are born.
    std::vector<float> voll(8 * 220, 0.0f);
    // The prepared particles stand still inside the frame with plenty of life, so none of them
    // dies in the next frame. Of the 220 places 5 are then free, fewer than the 12 births
    // otherwise possible.
    for (int i = 0; i < 215; ++i) {
        voll[size_t(8 * i)] = 2.0f + i % 60;
        voll[size_t(8 * i + 1)] = 5.0f;
        voll[size_t(8 * i + 4)] = 40.0f;
    }
    Puffer* teile = st.e->teile();
    ASSERT_TRUE(teile->schreiben(voll.data(), voll.size() * 4));
    // The counter has to be written along with the records, since it tells the kernel how many of
    // them are alive.
    const uint32_t zv[3] = {0, 215, 0};
    ASSERT_TRUE(st.e->zaehler()->schreiben(zv, sizeof(zv)));
    st.rendern(ein, 0.5);
    z = lesen<uint32_t>(st.e->zaehler(), 3);
    EXPECT_EQ(z[1], 220u);
    for (int i = 0; i < 10; ++i) st.rendern(ein, 0.6 + i / 30.0);
    EXPECT_LE(lesen<uint32_t>(st.e->zaehler(), 3)[1], 220u);
}

TEST(KonturLaborPartikel, SpurenVerblassenBisDrei) {
    // Full trails over a picture without contours: each frame keeps 87 % on
    // the 8-bit scale, rounded, so 255 reaches 3 after 31 frames and stays.
    const int b = 32, h = 24;
    Stand st(Modus::partikel);
    const BGRABild flach = testbild::flach(b, h, 90, 90, 90);
    // The first frame has to run before the trail texture is there to be filled by hand.
    st.rendern(flach);
    ASSERT_TRUE(st.e->spuren()->hochladen(testbild::flach(b, h, 255, 255, 255)));
    int v = 255;
    for (int n = 1; n <= 34; ++n) {
        const BGRABild aus = st.rendern(flach);
        // Rounded in every frame like the 8-bit texture, so the error carries on: 255, 222, 193
        // and so on. At 3 it stops, since 3 * 0.87 = 2.61 rounds to 3 again. The largest sum with
        // the ground is 32 + 222 = 254, which still fits a byte.
        v = static_cast<int>(std::lround(v * 0.87));
        // The picture at 36 % (round(32.4) = 32) plus the trail.
        const uint8_t soll = static_cast<uint8_t>(32 + v);
        // Only some frames are compared, but all are rendered, because each takes its trail from
        // the one before.
        if (n == 1 || n == 10 || n >= 30) {
            ASSERT_EQ(testbild::maxAbweichung(aus, testbild::flach(b, h, soll, soll, soll)), 0) << n;
        }
    }
    EXPECT_EQ(v, 3);
}

TEST(KonturLaborPartikel, ZaehlerBeginntJedesBildBeiNull) {
    // A stale append count left from a frame whose particle pass did not run
    // must not make this frame read or write beyond its own candidates: on a
    // picture without contours nothing is born.
    Stand st(Modus::partikel);
    const BGRABild flach = testbild::flach(40, 30, 90, 90, 90);
    // Brings the counter buffer into being, so that the next lines can overwrite it.
    st.rendern(flach);
    const uint32_t alt[3] = {4000000000u, 0, 0};
    ASSERT_TRUE(st.e->zaehler()->schreiben(alt, sizeof(alt)));
    st.rendern(flach);
    EXPECT_EQ(lesen<uint32_t>(st.e->zaehler(), 3), (std::vector<uint32_t>{0, 0, 0}));
}

namespace {

// The candidate and particle kernels alone on a 16 x 16 grid with a list of
// 4 slots. Edge cells: the row y = 8 (spalte < 0) or the column x = spalte;
// their gradient (0, -50) gives the tangent (50, 0): the sparks run right.
struct Anhaengen {
    std::vector<uint32_t> zaehlerNachKandidaten, zaehlerNachPartikeln, liste;
    std::vector<float> teile;

    // The constructor does all the work and copies the results into the members. The passes
    // capture its local variables by reference, which holds because rendering ends before the
    // constructor returns.
    explicit Anhaengen(int spalte) {
        const int b = 16, h = 16;
        Effektliste l;
        l.push_back([&, spalte] {
            return std::make_unique<Testeffekt>(
                "Anhaengen",
                [&, spalte](EffektSchritt& s) {
                    Textur zust = Textur::erzeugen({Texturformat::r32f, b, h});
                    Textur grad = Textur::erzeugen({Texturformat::rg32f, b, h});
                    std::vector<float> z(size_t(b * h), 0.0f), g(size_t(2 * b * h), 0.0f);
                    for (int k = 0; k < 16; ++k) {
                        // With a negative `spalte` the 16 edge cells share row 8 and differ in x;
                        // otherwise they share one column and differ in y.
                        const size_t i = spalte < 0 ? size_t(8 * b + k) : size_t(k * b + spalte);
                        z[i] = 2.0f;
                        g[2 * i + 1] = -50.0f;
                    }
                    zust.rohHochladen(z.data());
                    grad.rohHochladen(g.data());
                    const float prmWerte[4] = {100.0f, 23.0f, 55.0f, 0.0f};
                    Puffer prm = Puffer::erzeugen(16);
                    prm.schreiben(prmWerte, 16);
                    // Room for 4 candidates of two 32-bit numbers each, x and y, against 16 edge
                    // cells: the append has to run past the end of the list.
                    Puffer kand = Puffer::erzeugen(4 * 8);
                    Puffer zaehl = Puffer::erzeugen(16);
                    Puffer tl = Puffer::erzeugen(220 * 32);
                    Puffer seg = Puffer::erzeugen(220 * 16);
                    s.rechnen("gmkKandidaten", {&zust, &grad}, {&prm, &kand, &zaehl}, b, h);
                    // Must be read between the two kernels, because the particle kernel sets the
                    // append count back to 0.
                    zaehlerNachKandidaten = lesen<uint32_t>(&zaehl, 3);
                    liste = lesen<uint32_t>(&kand, 8);
                    s.rechnen("gmkPartikel", {&grad}, {&kand, &zaehl, &tl, &seg}, 1, 1,
                              Vier{float(b), float(h), float(b), float(h)});
                    teile = lesen<float>(&tl, 220 * 8);
                    zaehlerNachPartikeln = lesen<uint32_t>(&zaehl, 3);
                    s.durchreichen();
                },
                &NativKonturLabor(Modus::partikel).shader());
        });
        Pruefstand p{l};
        // A fatal assertion cannot be used in a constructor, so a failure here does not stop the
        // test. The tests therefore check the sizes of the results before using them.
        EXPECT_FALSE(p.rendern(testbild::flach(b, h, 0, 0, 0), {"Anhaengen"}, 0.0).daten.empty());
    }
};

}  // namespace

TEST(KonturLaborPartikel, AnhaengenBleibtInDerListe) {
    // 16 candidates, 4 slots: the count says 16, the slots hold 4 distinct
    // candidate cells, and sparks are born only from those (4 < 12), each once.
    Anhaengen a(-1);
    ASSERT_EQ(a.zaehlerNachKandidaten.size(), 3u);
    ASSERT_EQ(a.zaehlerNachPartikeln.size(), 3u);
    EXPECT_EQ(a.zaehlerNachKandidaten[0], 16u);
    std::vector<uint32_t> xs;
    for (int i = 0; i < 4; ++i) {
        // A slot holds x and then y. Which 4 of the 16 cells got a slot is open, but they all come
        // from row 8.
        EXPECT_EQ(a.liste[size_t(2 * i + 1)], 8u);
        xs.push_back(a.liste[size_t(2 * i)]);
    }
    // The order of atomic additions is not fixed, so the list is sorted; std::unique then finds
    // any cell entered twice.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(std::unique(xs.begin(), xs.end()), xs.end());
    // A spark reaching x >= 16 with its first step dies at once.
    const auto sicher = std::count_if(xs.begin(), xs.end(), [](uint32_t x) { return x <= 12; });
    const auto moeglich = std::count_if(xs.begin(), xs.end(), [](uint32_t x) { return x <= 14; });
    const uint32_t geboren = a.zaehlerNachPartikeln[1];
    EXPECT_GE(geboren, uint32_t(sicher));
    EXPECT_LE(geboren, uint32_t(moeglich));
    EXPECT_EQ(a.zaehlerNachPartikeln[0], 0u);
    EXPECT_EQ(a.zaehlerNachPartikeln[2], geboren);
    std::vector<uint32_t> herkunft;
    for (uint32_t i = 0; i < geboren; ++i) {
        const float vx = a.teile[size_t(8 * i + 2)];
        // A new spark has already taken its first step when it is read, so subtracting its
        // velocity leads back to the cell it came from. Rounding removes the float error.
        herkunft.push_back(static_cast<uint32_t>(std::lround(a.teile[size_t(8 * i)] - vx)));
        EXPECT_EQ(a.teile[size_t(8 * i + 1)], 8.0f);
        EXPECT_GE(vx, 1.2f);
        EXPECT_LE(vx, 3.5f);
        EXPECT_EQ(a.teile[size_t(8 * i + 3)], 0.0f);
    }
    // A cell appearing twice would mean that one candidate gave birth to two sparks.
    std::sort(herkunft.begin(), herkunft.end());
    EXPECT_EQ(std::unique(herkunft.begin(), herkunft.end()), herkunft.end());
    for (uint32_t x : herkunft) EXPECT_NE(std::find(xs.begin(), xs.end(), x), xs.end()) << x;
}

TEST(KonturLaborPartikel, AmRechtenRandGeboreneSterbenSofort) {
    // All edge cells lie in the last column, where even the shortest step of 1.2 leaves the frame.
    // The 16 candidates are counted as usual, but no spark remains in the list.
    Anhaengen a(15);
    ASSERT_EQ(a.zaehlerNachPartikeln.size(), 3u);
    EXPECT_EQ(a.zaehlerNachKandidaten[0], 16u);
    EXPECT_EQ(a.zaehlerNachPartikeln, (std::vector<uint32_t>{0, 0, 0}));
}
