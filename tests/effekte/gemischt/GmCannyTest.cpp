// The family's Canny (one member's three kernels through gmCanny) against
// OpenCV's Canny with the L1 magnitude, and its own edge cases: flat
// pictures, a step edge, thresholds the wrong way round, the reach of the
// hysteresis steps (many to a dispatch) against a plain step-by-step
// reference, and the same result on every run. Sand-Zerfall's own kernels
// ("gms") run the same chain another way: a Sobel drawn from the colour frame
// that keeps the grey, and a hysteresis only on the tiles the thinning listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "GemischtHilfen.h"
#include "GmDurchgang.h"

namespace {

// The Sand-Zerfall kernels compile apart from the others.
class SandCannyEffekt : public Testeffekt {
    using Testeffekt::Testeffekt;
};

// Runs gmCanny on a grey picture 0..255 and returns the state: with prefix
// "gmb" from a grey texture, or with Sand-Zerfall's kernels ("gms", `sand`)
// from the colour frame with the grey in all three channels.
class CannyLabor {
public:
    explicit CannyLabor(bool sand = false) : sand_(sand) {
        Effektliste l;
        l.push_back([this]() -> std::unique_ptr<NativerEffekt> {
            const auto koerper = [this](EffektSchritt& s) { durchlauf(s); };
            if (sand_) return std::make_unique<SandCannyEffekt>("Canny", koerper, &kSandText);
            return std::make_unique<Testeffekt>("Canny", koerper, &kText);
        });
        p_ = std::make_unique<Pruefstand>(l);
    }

    std::vector<float> zustand(const cv::Mat& grau, float tief, float hoch, int durchgaenge) {
        grau.convertTo(grau_, CV_32F);
        tief_ = tief;
        hoch_ = hoch;
        durchgaenge_ = durchgaenge;
        std::vector<float> z(static_cast<size_t>(grau.total()), -1.0f);
        BGRABild farbe(grau.cols, grau.rows);
        for (int y = 0; y < grau.rows; ++y)
            for (int x = 0; x < grau.cols; ++x) {
                uint8_t* q = farbe.pixel(x, y);
                q[0] = q[1] = q[2] = grau.at<uint8_t>(y, x);
                q[3] = 255;
            }
        if (p_->rendern(farbe, {"Canny"}, 0.5).breite == 0) return {};
        if (!zust_.rohAuslesen(z.data(), z.size() * sizeof(float))) return {};
        if (sand_) {
            // The Sobel draw kept the frame's grey.
            std::vector<float> g(z.size(), -1.0f);
            if (!bild_.rohAuslesen(g.data(), g.size() * sizeof(float))) return {};
            EXPECT_TRUE(std::equal(g.begin(), g.end(), grau_.ptr<float>()));
        }
        return z;
    }

private:
    void durchlauf(EffektSchritt& s) {
        const int b = grau_.cols;
        const int h = grau_.rows;
        zust_ = Textur::erzeugen({Texturformat::r32f, b, h});
        bild_ = Textur::erzeugen({Texturformat::r32f, b, h});
        gradient_ = Textur::erzeugen({Texturformat::rg32f, b, h});
        schwellen_ = gmSchwellen(tief_, hoch_);
        if (sand_) {
            kacheln_ = gmKacheln(b, h);
            gmCanny(s, "gms", s.eingang, gradient_, zust_, schwellen_, durchgaenge_, &kacheln_, &bild_);
        } else {
            bild_.rohHochladen(grau_.ptr<float>());
            gmCanny(s, "gmb", bild_, gradient_, zust_, schwellen_, durchgaenge_);
        }
        s.durchreichen();
    }

    static inline const Shadertext kText{&shader::gemischt::gmbCannySobel, &shader::gemischt::gmbCannyNms,
                                         &shader::gemischt::gmbCannyHyst};
    static inline const Shadertext kSandText{&shader::gemischt::gmsCannySobel, &shader::gemischt::gmsCannyNms,
                                             &shader::gemischt::gmsCannyHyst};
    bool sand_;
    cv::Mat grau_;
    float tief_ = 0.0f;
    float hoch_ = 0.0f;
    int durchgaenge_ = 0;
    std::unique_ptr<Pruefstand> p_;
    // After the engine: destroyed while its context lives.
    Textur bild_;
    Textur gradient_;
    Textur zust_;
    Puffer schwellen_;
    Puffer kacheln_;
};

// Smooth shapes: a disc, a bar and a ramp, blurred, 64 x 48.
cv::Mat formen() {
    cv::Mat m(48, 64, CV_8U, cv::Scalar(40));
    cv::circle(m, {20, 22}, 12, cv::Scalar(200), cv::FILLED);
    cv::rectangle(m, {38, 8}, {58, 20}, cv::Scalar(120), cv::FILLED);
    for (int x = 30; x < 64; ++x) cv::line(m, {x, 30}, {x, 46}, cv::Scalar(40 + (x - 30) * 5));
    cv::GaussianBlur(m, m, {5, 5}, 1.2);
    return m;
}

// `schritte` synchronous hysteresis steps on the CPU, with the same marks:
// a weak pixel (1) next to one above 1.5 that this step did not promote
// becomes 2 + n in step n.
std::vector<float> hystereseReferenz(std::vector<float> z, int b, int h, int erster, int schritte) {
    for (int n = erster; n < erster + schritte; ++n) {
        const std::vector<float> vorher = z;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) {
                if (vorher[static_cast<size_t>(y * b + x)] != 1.0f) continue;
                bool kante = false;
                for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1); ++j)
                    for (int i = std::max(0, x - 1); i <= std::min(b - 1, x + 1); ++i)
                        kante = kante || vorher[static_cast<size_t>(j * b + i)] > 1.5f;
                if (kante) z[static_cast<size_t>(y * b + x)] = 2.0f + static_cast<float>(n);
            }
    }
    return z;
}

int kanten(const std::vector<float>& z) {
    return static_cast<int>(std::count_if(z.begin(), z.end(), [](float v) { return v > 1.5f; }));
}

}  // namespace

TEST(GemischtCanny, GleichOpenCVsCanny) {
    for (const bool sand : {false, true}) {
        CannyLabor lab(sand);
        const cv::Mat bild = formen();
        const auto z = lab.zustand(bild, 60.0f, 140.0f, 24);
        ASSERT_FALSE(z.empty());
        cv::Mat soll;
        cv::Canny(bild, soll, 60, 140, 3, false);
        int abweichend = 0;
        for (int y = 0; y < bild.rows; ++y)
            for (int x = 0; x < bild.cols; ++x)
                abweichend += (z[static_cast<size_t>(y * bild.cols + x)] > 1.5f) != (soll.at<uint8_t>(y, x) == 255);
        EXPECT_EQ(abweichend, 0) << sand;
        EXPECT_GT(kanten(z), 60);
        // Every run gives the same state, whatever order the groups ran in.
        EXPECT_EQ(z, lab.zustand(bild, 60.0f, 140.0f, 24));
    }
}

TEST(GemischtCanny, FlachOhneKantenStufeEinPixelBreit) {
    CannyLabor lab;
    const auto flach = lab.zustand(cv::Mat(24, 40, CV_8U, cv::Scalar(130)), 60.0f, 140.0f, 12);
    ASSERT_FALSE(flach.empty());
    EXPECT_TRUE(std::all_of(flach.begin(), flach.end(), [](float v) { return v == 0.0f; }));

    // A strong vertical step between columns 15 and 16: one line of state 2 at column 15.
    cv::Mat stufe(24, 40, CV_8U, cv::Scalar(20));
    stufe.colRange(16, 40).setTo(220);
    const auto z = lab.zustand(stufe, 60.0f, 140.0f, 12);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_EQ(z[static_cast<size_t>(y * 40 + x)], x == 15 ? 2.0f : 0.0f) << x << "," << y;
}

TEST(GemischtCanny, SchwellenVerkehrtHerumSindGleichStark) {
    CannyLabor lab;
    const cv::Mat bild = formen();
    // Low not below high: every maximum above the low value is strong at once.
    const auto z = lab.zustand(bild, 100.0f, 50.0f, 0);
    ASSERT_FALSE(z.empty());
    EXPECT_TRUE(std::none_of(z.begin(), z.end(), [](float v) { return v == 1.0f; }));
    cv::Mat soll;
    cv::Canny(bild, soll, 100, 101, 3, false);
    EXPECT_EQ(kanten(z), cv::countNonZero(soll));
}

TEST(GemischtCanny, HystereseReichtEinenSchrittProDurchgang) {
    // A step whose contrast is strong in the top two rows and weak below:
    // each pass promotes the weak line by one more row.
    cv::Mat bild(40, 32, CV_8U, cv::Scalar(50));
    bild(cv::Rect(16, 0, 16, 2)).setTo(150);
    bild(cv::Rect(16, 2, 16, 38)).setTo(80);
    CannyLabor lab;
    const auto anzahl = [&](int durchgaenge) {
        const auto z = lab.zustand(bild, 60.0f, 140.0f, durchgaenge);
        int schwach = 0;
        for (float v : z) schwach += v == 1.0f;
        return std::pair{kanten(z), schwach};
    };
    const auto [k0, s0] = anzahl(0);
    const auto [k5, s5] = anzahl(5);
    const auto [k60, s60] = anzahl(60);
    EXPECT_GT(s0, 30);
    EXPECT_EQ(k5, k0 + 5);
    EXPECT_EQ(s5, s0 - 5);
    EXPECT_EQ(s60, 0);
    EXPECT_EQ(k60, k0 + s0);
}

TEST(GemischtCanny, SchritteInEinemDurchgangWieEinzeln) {
    // Weak chains that wind across many 16 x 16 tiles: blurred noise, 150 x 110.
    cv::Mat rauschen(110, 150, CV_8U);
    cv::RNG zufall(7);
    zufall.fill(rauschen, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(rauschen, rauschen, {0, 0}, 2.5);
    cv::normalize(rauschen, rauschen, 0, 255, cv::NORM_MINMAX);
    // Sand-Zerfall's kernels run the hysteresis only on listed tiles; a
    // corner of the noise without weak pixels leaves whole tiles unlisted.
    cv::Mat ruhig = rauschen.clone();
    ruhig(cv::Rect(0, 0, 70, 50)).setTo(128);
    for (const bool sand : {false, true}) {
        CannyLabor lab(sand);
        for (const auto& [bild, tief, hoch] : {std::tuple{formen(), 60.0f, 140.0f}, std::tuple{rauschen, 20.0f, 90.0f},
                                               std::tuple{ruhig, 20.0f, 90.0f}}) {
            const auto start = lab.zustand(bild, tief, hoch, 0);
            ASSERT_FALSE(start.empty());
            for (int durchgaenge : {1, 5, 16, 17, 40}) {
                const auto soll = hystereseReferenz(start, bild.cols, bild.rows, 1, durchgaenge);
                // The same states and the same step marks.
                EXPECT_EQ(lab.zustand(bild, tief, hoch, durchgaenge), soll)
                    << bild.cols << " x " << bild.rows << ", " << durchgaenge << (sand ? ", gms" : ", gmb");
                EXPECT_GT(std::count_if(soll.begin(), soll.end(), [](float v) { return v > 2.5f; }), 0);
            }
        }
    }
}
