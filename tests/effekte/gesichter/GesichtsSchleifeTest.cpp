// The face-effect base loop: working copy, working image, crop, composite,
// frame gaps, and its GPU helpers (blur weights, mesh warp).

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "GesichtsHilfen.h"
#include "GesichtsShader.h"

namespace {

using gesichtstest::Gesichtsstand;

// A face effect whose crop hook the test writes.
class Pruefschleife final : public GesichtsSchleife {
public:
    using GesichtsSchleife::GesichtsSchleife;
    using Koerper =
        std::function<bool(Pruefschleife&, EffektSchritt&, const std::vector<Punkt>&, const GesichtsPunkte::Ausschnitt&)>;

    std::string name() const override { return "Pruefschleife"; }
    std::string kategorie() const override { return "Test"; }
    // The text is a function-local static because the method returns a reference, which must
    // outlive the call. It is built with the same "gt" that praefix() returns.
    const Shadertext& shader() const override {
        static const Shadertext t = GesichtsShader::text("gt", {});
        return t;
    }
    std::string praefix() const override { return "gt"; }

    using GesichtsSchleife::netz;
    using GesichtsSchleife::textur;
    using GesichtsSchleife::vorhanden;
    using GesichtsSchleife::weich;

    // Set by the test before rendering. While it is empty, abschnitt() reports false, so tests
    // about timing or resets need no drawing code.
    Koerper koerper;
    // Counts calls of zustandZuruecksetzen(), whether they come from a first frame, a frame gap or
    // aktivieren().
    int zurueckgesetzt = 0;
    std::vector<double> zeiten;
    std::vector<GesichtsPunkte::Ausschnitt> kaesten;

protected:
    void zustandZuruecksetzen() override { ++zurueckgesetzt; }
    bool abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte, const GesichtsPunkte::Ausschnitt& box,
                   double t) override {
        // Time and box are recorded before the body runs, so an empty list proves that the base
        // loop never reached the hook, whatever the body returns.
        zeiten.push_back(t);
        kaesten.push_back(box);
        return koerper ? koerper(*this, s, punkte, box) : false;
    }
};

// Lies fully inside the 128 x 96 pictures used below. Those are not scaled down, so the same
// numbers hold in picture and working pixels.
const Gesichtsrechteck kGesicht{40.0f, 20.0f, 44.0f, 52.0f};

BGRABild bildVon(const Textur& t) { return t.auslesen(); }

// Copies the pixels into a matrix of its own, still in B, G, R, A order. The single memcpy relies
// on a freshly allocated cv::Mat having no gaps between its rows.
cv::Mat alsMat(const BGRABild& b) {
    cv::Mat m(b.hoehe, b.breite, CV_8UC4);
    std::memcpy(m.data, b.daten.data(), b.daten.size());
    return m;
}

// The list holds the radius first and then the n weights. The expected n follows OpenCV's
// automatic kernel size: round(6 sigma + 1) for 8-bit pictures, round(8 sigma + 1) for float ones,
// made odd by setting the lowest bit. Sigma 0.6 as float gives 5.8, rounded to 6, then 7.
TEST(GesichtsSchleife, GaussGewichteWieOpenCV) {
    struct Fall {
        double sigma;
        bool uint8;
        int n;
    };
    for (const Fall& f : {Fall{2.0, true, 13}, Fall{2.0, false, 17}, Fall{0.6, false, 7}, Fall{1.5, false, 13},
                          Fall{0.1, true, 3}, Fall{3.3, true, 21}}) {
        const std::vector<float> g = gaussGewichte(f.sigma, f.uint8);
        ASSERT_EQ(static_cast<int>(g.size()), f.n + 1) << f.sigma;
        EXPECT_EQ(g[0], static_cast<float>(f.n / 2));
        const cv::Mat ref = cv::getGaussianKernel(f.n, f.sigma, CV_64F);
        for (int i = 0; i < f.n; ++i) EXPECT_NEAR(g[static_cast<size_t>(i) + 1], ref.at<double>(i), 1e-7) << f.sigma;
    }
}

TEST(GesichtsSchleife, NetzListeLaesstFlacheDreieckeAus) {
    const std::vector<Punkt> von{{0, 0}, {10, 0}, {0, 10}, {20, 20}, {5, 5}};
    std::vector<Punkt> zu{{1.5f, 2.5f}, {11, 2}, {1, 12}, {30, 30}, {31, 31}};
    // The second triangle's target corners are collinear; the third names a missing point.
    const std::vector<float> f = netzDreiecke(von, zu, {{0, 1, 2}, {3, 4, 3}, {0, 1, 9}});
    // Four header values, then twelve for the one triangle kept: three rounded target corners (4
    // to 9) and two matrix rows (10 to 15). Each further triangle would add twelve more.
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f[0], 1.0f);
    // Corners rounded half to even; the rows send the target corners to the source corners.
    EXPECT_EQ(f[4], 2.0f);
    // Half to even sends both 1.5 and 2.5 to 2; rounding half up would give 3 here.
    EXPECT_EQ(f[5], 2.0f);
    const auto bild = [&](Punkt p) {
        return Punkt{f[10] * p.x + f[11] * p.y + f[12], f[13] * p.x + f[14] * p.y + f[15]};
    };
    // The matrix must come from the unrounded corners: it sends (1.5, 2.5) to (0, 0). Built from
    // the rounded corner (2, 2) it would miss by about half a pixel, far beyond the tolerance.
    for (int i = 0; i < 3; ++i) EXPECT_LT(laenge(bild(zu[static_cast<size_t>(i)]) - von[static_cast<size_t>(i)]), 1e-4f);
    // Identical lists give the identity.
    const std::vector<float> id = netzDreiecke(von, von, {{0, 1, 2}});
    EXPECT_EQ(std::vector<float>(id.begin() + 10, id.end()), (std::vector<float>{1, 0, 0, 0, 1, 0}));
}

TEST(GesichtsSchleife, ArbeitskopieWieFlaechenmittelVonOpenCV) {
    // No face is reported here, so this also shows that the working copy is made without one. One
    // stand renders all the sizes, so the textures must follow a change of size.
    Gesichtsstand<Pruefschleife> st;
    // The long side is limited to 512 and the ratio kept: 640 x 360 shrinks by 0.8 to 512 x 288,
    // 1024 x 600 by half. A picture already small enough keeps its size.
    for (const auto& [w, h, kw, kh] : {std::array{640, 360, 512, 288}, std::array{1024, 600, 512, 300},
                                       std::array{128, 96, 128, 96}}) {
        const BGRABild bild = testbild::rauschen(w, h, static_cast<uint32_t>(w));
        st.rendern(bild, 0.0);
        ASSERT_EQ(st.effekt->arbeit, std::make_pair(kw, kh));
        const BGRABild klein = bildVon(*st.effekt->vorhanden("klein"));
        cv::Mat ref;
        cv::resize(alsMat(bild), ref, cv::Size(kw, kh), 0, 0, cv::INTER_AREA);
        int groesste = 0;
        for (int y = 0; y < kh; ++y)
            for (int x = 0; x < kw; ++x)
                for (int k = 0; k < 3; ++k)
                    groesste = std::max(groesste, std::abs(klein.pixel(x, y)[k] - ref.at<cv::Vec4b>(y, x)[k]));
        // One 8-bit step is allowed for the different rounding of shader and OpenCV.
        EXPECT_LE(groesste, 1) << w << "x" << h;
        EXPECT_EQ(klein.pixel(3, 3)[3], 255);
    }
}

TEST(GesichtsSchleife, KleineBilderUndKleineGesichterBleibenUnveraendert) {
    Gesichtsstand<Pruefschleife> st({gesichtstest::fund(kGesicht)});
    // The body claims success without drawing anything; the checks on zeiten below show that it
    // was not even asked.
    st.effekt->koerper = [](Pruefschleife&, EffektSchritt&, const auto&, const auto&) { return true; };
    // A short side of 60 px: copied, the hook never runs.
    const BGRABild flach = testbild::verlauf(200, 60);
    // Several frames are needed, because a detection started on one frame is taken over on a later
    // one; a single frame would pass even without the size limit.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(st.rendern(flach, i / 30.0), flach);
    EXPECT_TRUE(st.effekt->zeiten.empty());

    // A face in the corner whose box is clipped below 16 px: no crop.
    st.quelle->setzen({gesichtstest::fund({-30.0f, -40.0f, 20.0f, 24.0f})});
    // The drawn face does not matter here: the source reports the rectangle set above, which lies
    // wholly left of and above the picture.
    const BGRABild bild = gesichtstest::gesicht(128, 96, kGesicht);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(st.rendern(bild, 1.0 + i / 30.0), bild);
    EXPECT_TRUE(st.effekt->zeiten.empty());
}

TEST(GesichtsSchleife, EinsetzenNurImAusschnittUndMasstabsgerecht) {
    Gesichtsstand<Pruefschleife> st({gesichtstest::fund({60.0f, 40.0f, 80.0f, 96.0f})});
    // White with full opacity over the whole working picture.
    st.effekt->koerper = [](Pruefschleife& e, EffektSchritt&, const auto&, const auto&) {
        Textur* b = e.textur("bild");
        Textur* a = e.textur("alpha");
        // Four floats per pixel over the whole working size, not just the crop, so the composite
        // itself has to keep to the box.
        const size_t n = static_cast<size_t>(e.arbeit.first) * e.arbeit.second * 4u;
        std::vector<float> eins(n, 1.0f);
        // If a texture is missing or an upload fails, the hook returns false and the pixel count
        // below exposes it.
        return b && a && b->rohHochladen(eins.data()) && a->rohHochladen(eins.data());
    };
    // Drawn in output pixels. The working copy is 0.8 times as large, so x = 120 becomes 96 and
    // the width 160 becomes 128 for the source.
    const BGRABild bild = gesichtstest::gesicht(640, 360, {120.0f, 80.0f, 160.0f, 192.0f});
    st.quelle->setzen({gesichtstest::fund({96.0f, 64.0f, 128.0f, 153.6f})});  // the same face in working pixels
    BGRABild aus;
    for (int i = 0; i < 3; ++i) aus = st.rendern(bild, i / 30.0);
    ASSERT_FALSE(st.effekt->kaesten.empty());
    const auto box = st.effekt->kaesten.back();
    // Working 512 x 288 to output 640 x 360: 1.25 in both directions.
    const int X0 = static_cast<int>(std::nearbyint(box.x0 * 1.25)), X1 = static_cast<int>(std::nearbyint(box.x1 * 1.25));
    const int Y0 = static_cast<int>(std::nearbyint(box.y0 * 1.25)), Y1 = static_cast<int>(std::nearbyint(box.y1 * 1.25));
    int falsch = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool innen = x >= X0 && x < std::min(640, X1) && y >= Y0 && y < std::min(360, Y1);
            // Outside the box the output must equal the input exactly, so even a slight resampling
            // of the whole picture would count as wrong.
            for (int k = 0; k < 3; ++k)
                if (aus.pixel(x, y)[k] != (innen ? 255 : bild.pixel(x, y)[k])) ++falsch;
        }
    EXPECT_EQ(falsch, 0);
}

TEST(GesichtsSchleife, IdentischesNetzIstEineKopie) {
    Gesichtsstand<Pruefschleife> st({gesichtstest::fund(kGesicht)});
    st.effekt->koerper = [](Pruefschleife& e, EffektSchritt& s, const std::vector<Punkt>& p,
                            const GesichtsPunkte::Ausschnitt& b) {
        Textur* a = e.textur("A");
        const GDaten d = GDaten::aus(b, p);
        Puffer daten = d.puffer();
        // Source and target points are the same list, so every triangle's matrix is the identity
        // and the warp should reproduce "klein".
        e.netz(s, *e.vorhanden("klein"), d.box, *a, daten, d.box, p, p, GesichtsPunkte::vorlageDreiecke());
        // Nothing is to be composited; the test reads the texture "A" itself after the frame.
        return false;
    };
    const BGRABild bild = gesichtstest::gesicht(128, 96, kGesicht);
    for (int i = 0; i < 3; ++i) st.rendern(bild, i / 30.0);
    ASSERT_FALSE(st.effekt->kaesten.empty());
    const auto b = st.effekt->kaesten.back();
    std::vector<float> a(static_cast<size_t>(128) * 96 * 4);
    ASSERT_TRUE(st.effekt->vorhanden("A")->rohAuslesen(a.data(), a.size() * sizeof(float)));
    const BGRABild klein = bildVon(*st.effekt->vorhanden("klein"));
    // The float texture is read in R, G, B order while BGRABild stores B, G, R, hence the index 2
    // - k in the comparisons.
    const auto wert = [&](int x, int y, int k) { return static_cast<int>(std::lround(a[(static_cast<size_t>(y) * 128 + x) * 4 + static_cast<size_t>(k)] * 255.0f)); };
    const GesichtsGeometrie g(st.effekt->verfolger.punkte().value());
    int gedeckt = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            // Well inside the face outline every pixel is covered by a triangle.
            const Punkt d = Punkt{x + 0.0f, y + 0.0f} - g.mitte;
            if (laenge(d) > 0.3f * g.breite) continue;
            ++gedeckt;
            for (int k = 0; k < 3; ++k) ASSERT_EQ(wert(x, y, k), klein.pixel(x, y)[2 - k]) << x << "," << y;
        }
    // Keeps the loop from passing without having compared anything.
    EXPECT_GT(gedeckt, 100);
    // The crop's corner is outside the mesh: it reads the crop's pixel (1, 1).
    for (int k = 0; k < 3; ++k) EXPECT_EQ(wert(b.x0, b.y0, k), klein.pixel(b.x0 + 1, b.y0 + 1)[2 - k]);
}

TEST(GesichtsSchleife, WeichWieOpenCVUndTeilGleichGanz) {
    Gesichtsstand<Pruefschleife> st({gesichtstest::fund(kGesicht)});
    GesichtsPunkte::Ausschnitt box;
    st.effekt->koerper = [&](Pruefschleife& e, EffektSchritt& s, const std::vector<Punkt>&,
                             const GesichtsPunkte::Ausschnitt& b) {
        box = b;
        const Vier r{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)};
        e.weich(s, *e.vorhanden("klein"), *e.textur("hilf"), *e.textur("ganz"), r, 2.5, false);
        // The last argument limits the output to x, y, width and height counted from the crop's
        // corner. Sigma 2.5 has radius 10, so a part starting at (7, 5) still needs the mirrored
        // border on the left and at the top.
        e.weich(s, *e.vorhanden("klein"), *e.textur("hilf"), *e.textur("teil"), r, 2.5, false,
                std::array<int, 4>{7, 5, 20, 13});
        // A wide radius (49 taps on each side).
        e.weich(s, *e.vorhanden("klein"), *e.textur("hilf"), *e.textur("breit"), r, 12.0, false);
        return false;
    };
    const BGRABild bild = testbild::rauschen(128, 96, 5);
    st.quelle->setzen({gesichtstest::fund(kGesicht)});
    for (int i = 0; i < 3; ++i) st.rendern(bild, i / 30.0);
    ASSERT_GT(box.x1, box.x0);
    const auto lesen = [&](const char* n) {
        std::vector<float> v(128 * 96 * 4);
        st.effekt->vorhanden(n)->rohAuslesen(v.data(), v.size() * sizeof(float));
        return v;
    };
    const std::vector<float> ganz = lesen("ganz"), teil = lesen("teil"), breit = lesen("breit");
    const BGRABild klein = bildVon(*st.effekt->vorhanden("klein"));
    const cv::Rect r(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    cv::Mat quelle;
    // convertTo makes a separate matrix of the crop. Blurring the view itself would let OpenCV
    // read the real pixels around it instead of mirroring at the crop's edge.
    alsMat(klein)(r).convertTo(quelle, CV_32FC4, 1.0 / 255.0);
    for (const auto& [sigma, werte] : {std::pair{2.5, &ganz}, std::pair{12.0, &breit}}) {
        // The first entry is the radius, so it is taken off: 21 weights for sigma 2.5, 97 for
        // 12.0.
        const int n = static_cast<int>(gaussGewichte(sigma, false).size()) - 1;
        cv::Mat ref;
        cv::GaussianBlur(quelle, ref, cv::Size(n, n), sigma, sigma, cv::BORDER_REFLECT_101);
        double groesste = 0.0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                for (int k = 0; k < 3; ++k) {
                    const size_t i = (static_cast<size_t>(y + r.y) * 128 + x + r.x) * 4 + static_cast<size_t>(k);
                    groesste = std::max(groesste, static_cast<double>(std::abs((*werte)[i] - ref.at<cv::Vec4f>(y, x)[2 - k])));
                }
        EXPECT_LT(groesste, 2e-3) << sigma;  // half floats
    }
    // The same part in crop coordinates: x from 7 to 7 + 20, y from 5 to 5 + 13. Equality is
    // exact, so blurring only a part may not change the result by even one bit.
    for (int y = 5; y < 18; ++y)
        for (int x = 7; x < 27; ++x)
            for (int k = 0; k < 4; ++k) {
                const size_t i = (static_cast<size_t>(y + r.y) * 128 + x + r.x) * 4 + static_cast<size_t>(k);
                ASSERT_EQ(teil[i], ganz[i]) << x << "," << y;
            }
}

TEST(GesichtsSchleife, BildlueckeSetztZurueckUeberlaufNicht) {
    Gesichtsstand<Pruefschleife> st({gesichtstest::fund(kGesicht)});
    const BGRABild bild = gesichtstest::gesicht(128, 96, kGesicht);
    st.rendern(bild, 0.0, 7);
    EXPECT_EQ(st.effekt->zurueckgesetzt, 1);  // the first frame starts the face
    st.rendern(bild, 1 / 30.0, 8);
    // The detection started on the first frame is taken over on the second, and the face counts as
    // followed from then on.
    ASSERT_TRUE(st.effekt->verfolger.seit().has_value());
    EXPECT_EQ(st.effekt->zurueckgesetzt, 1);
    // Frame 9 is missing, so the state is reset and the face is no longer followed until a new
    // detection is taken over.
    st.rendern(bild, 2 / 30.0, 10);
    EXPECT_EQ(st.effekt->zurueckgesetzt, 2);
    EXPECT_FALSE(st.effekt->verfolger.seit().has_value());
    st.rendern(bild, 3 / 30.0, INT32_MAX);
    EXPECT_EQ(st.effekt->zurueckgesetzt, 3);
    // INT32_MIN is the successor of INT32_MAX when the counter wraps around, so this is no gap and
    // the count stays at 3.
    st.rendern(bild, 4 / 30.0, INT32_MIN);
    EXPECT_EQ(st.effekt->zurueckgesetzt, 3);
    // aktivieren resets as well.
    st.effekt->aktivieren();
    EXPECT_EQ(st.effekt->zurueckgesetzt, 4);
}

TEST(GesichtsSchleife, SchleifenzeitUndRueckgelesenesArbeitsbild) {
    Gesichtsstand<Pruefschleife> st({gesichtstest::fund(kGesicht)});
    const BGRABild bild = gesichtstest::gesicht(128, 96, kGesicht);
    // Without the input picture the working image comes from a read-back one
    // frame late: the detection starts on the second frame, its result is
    // taken over on the third.
    st.rendern(bild, 0.0, std::nullopt, false);
    EXPECT_FALSE(st.effekt->verfolger.hatAuftrag());
    st.rendern(bild, 0.5, std::nullopt, false);
    EXPECT_TRUE(st.effekt->verfolger.hatAuftrag());
    st.rendern(bild, 1.0, std::nullopt, false);
    ASSERT_EQ(st.effekt->verfolger.seit(), std::optional<double>(1.0));
    // The two frames before the takeover did not reach the hook; its time starts at 0 with the
    // frame that takes the face over, not with the first frame.
    ASSERT_EQ(st.effekt->zeiten.size(), 1u);
    EXPECT_EQ(st.effekt->zeiten[0], 0.0);
    st.rendern(bild, 1.25, std::nullopt, false);
    EXPECT_DOUBLE_EQ(st.effekt->zeiten.back(), 0.25);
    // A face followed for 23.5 s with zyklus 10: t = 3.5.
    EXPECT_NEAR(st.effekt->schleifenzeit(24.5).value(), 3.5, 1e-9);
    st.effekt->aktivieren();
    // Without a followed face there is no start to count from, so the result is empty rather than
    // 0.
    EXPECT_FALSE(st.effekt->schleifenzeit(24.5).has_value());
}

}  // namespace
