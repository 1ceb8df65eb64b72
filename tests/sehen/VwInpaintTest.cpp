// Telea inpainting: its edge cases, its heap, and its fill against OpenCV's
// Telea inpainting (mean absolute difference over the filled pixels).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "PersonHilfen.h"
#include "SehHilfen.h"
#include "VwInpaint.h"

namespace {

using PersonHilfen::Bytes;

Bytes flach(int b, int h, std::uint8_t wert) { return Bytes(static_cast<std::size_t>(b) * h * 3, wert); }

Bytes kreis(int b, int h, float cx, float cy, float r) {
    Bytes m(static_cast<std::size_t>(b) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) m[y * b + x] = 255;
    return m;
}

Bytes vwInpaintTestOpencv(const Bytes& rgb, int b, int h, const Bytes& maske, int radius) {
    cv::Mat bild(h, b, CV_8UC3, const_cast<std::uint8_t*>(rgb.data()));
    cv::Mat m(h, b, CV_8UC1, const_cast<std::uint8_t*>(maske.data()));
    cv::Mat aus;
    cv::inpaint(bild, m, aus, radius, cv::INPAINT_TELEA);
    return Bytes(aus.data, aus.data + aus.total() * 3);
}

// Mean absolute channel difference over the masked pixels.
double mittlereAbweichung(const Bytes& a, const Bytes& c, const Bytes& maske) {
    double s = 0.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < maske.size(); ++i)
        if (maske[i])
            for (int k = 0; k < 3; ++k, ++n) s += std::abs(int(a[3 * i + k]) - int(c[3 * i + k]));
    return n ? s / double(n) : 0.0;
}

TEST(VwInpaint, OhneMaskeUnveraendert) {
    const Bytes p = PersonHilfen::raum(40, 30);
    EXPECT_EQ(VwInpaint::telea(p, 40, 30, Bytes(1200, 0), 4), p);
    // Wrong lengths give the picture back unchanged.
    EXPECT_EQ(VwInpaint::telea(p, 40, 30, Bytes(7, 255), 4), p);
}

TEST(VwInpaint, NurMaskiertePixelAendernSich) {
    const int b = 50, h = 40;
    const Bytes p = PersonHilfen::verrauscht(PersonHilfen::raum(b, h), 5.0f, 3);
    const Bytes m = kreis(b, h, 20.0f, 18.0f, 7.0f);
    const Bytes r = VwInpaint::telea(p, b, h, m, 3);
    ASSERT_EQ(r.size(), p.size());
    for (std::size_t i = 0; i < m.size(); ++i)
        if (!m[i]) {
            for (int k = 0; k < 3; ++k) ASSERT_EQ(r[3 * i + k], p[3 * i + k]) << i;
        }
    // Any non-zero byte marks a pixel.
    Bytes eins = m;
    for (auto& v : eins) v = v ? 1 : 0;
    EXPECT_EQ(VwInpaint::telea(p, b, h, eins, 3), r);
}

TEST(VwInpaint, RandPixelOhneBeitragDesRahmens) {
    // The masked left column and bottom row are filled from the picture
    // alone: were the zero frame a source, they would come out darker.
    const int b = 12, h = 9;
    const Bytes p = flach(b, h, 200);
    Bytes m(static_cast<std::size_t>(b) * h, 0);
    for (int y = 0; y < h; ++y) m[y * b] = 255;
    for (int x = 0; x < b; ++x) m[(h - 1) * b + x] = 255;
    const Bytes r = VwInpaint::telea(p, b, h, m, 2);
    for (std::size_t i = 0; i < m.size(); ++i)
        if (m[i]) {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(r[3 * i + k], 200) << i;
        }
}

TEST(VwInpaint, RadiusNullGibtSchwarz) {
    const int b = 20, h = 16;
    const Bytes p = flach(b, h, 180);
    const Bytes m = kreis(b, h, 9.0f, 8.0f, 3.0f);
    const Bytes r = VwInpaint::telea(p, b, h, m, 0);
    for (std::size_t i = 0; i < m.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r[3 * i + k], m[i] ? 0 : 180);
    // A negative radius counts as 0.
    EXPECT_EQ(VwInpaint::telea(p, b, h, m, -3), r);
}

TEST(VwInpaint, HaufenNachZeitDannEinfuegeordnung) {
    VwInpaint::intern::Haufen h;
    EXPECT_FALSE(h.raus());
    h.rein(2.0f, 1, 1);
    h.rein(0.0f, 2, 2);
    h.rein(1.0f, 3, 3);
    h.rein(0.0f, 4, 4);
    h.rein(1.0f, 5, 5);
    h.rein(0.0f, 6, 6);
    const int erwartet[] = {2, 4, 6, 3, 5, 1};
    for (int z : erwartet) {
        const auto r = h.raus();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->first, z);
        EXPECT_EQ(r->second, z);
    }
    EXPECT_TRUE(h.leer());
}

TEST(VwInpaint, WieOpenCVsTelea) {
    struct Fall {
        const char* name;
        int b, h, radius;
        Bytes bild, maske, wahr;  // wahr: the picture behind the hole, where known
    };
    std::vector<Fall> faelle;
    {
        // A smooth colour ramp with a round hole.
        const int b = 80, h = 60;
        Bytes p(static_cast<std::size_t>(b) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) {
                p[(y * b + x) * 3] = static_cast<std::uint8_t>(40 + 2 * x);
                p[(y * b + x) * 3 + 1] = static_cast<std::uint8_t>(30 + 3 * y);
                p[(y * b + x) * 3 + 2] = static_cast<std::uint8_t>(120 + x - y);
            }
        faelle.push_back({"Verlauf", b, h, 4, p, kreis(b, h, 40.0f, 30.0f, 12.0f), {}});
    }
    {
        // A smooth texture with a hole at the border, radius 3.
        const int b = 64, h = 48;
        Bytes p(static_cast<std::size_t>(b) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x)
                for (int k = 0; k < 3; ++k)
                    p[(y * b + x) * 3 + k] = static_cast<std::uint8_t>(
                        std::clamp(SehHilfen::textur(0.3f * x + 7.0f * k, 0.3f * y), 0.0f, 255.0f));
        faelle.push_back({"Textur", b, h, 3, p, kreis(b, h, 60.0f, 10.0f, 9.0f), {}});
    }
    {
        // The room behind the player, as the scene preparation fills it: half
        // size, the dilated silhouette (a quarter of the picture), radius 4.
        const int b = 192, h = 144;
        const auto f = PersonHilfen::figur(b, h);
        const Bytes raum = PersonHilfen::raum(b, h);
        Bytes m = PersonHilfen::silhouette(b, h, f);
        cv::Mat mm(h, b, CV_8UC1, m.data());
        cv::dilate(mm, mm, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
        for (auto& v : m) v = v ? 255 : 0;
        faelle.push_back({"Raum", b, h, 4, PersonHilfen::mitPerson(raum, b, h, f), m, raum});
    }
    for (const Fall& f : faelle) {
        using VwInpaint::intern::Rundung;
        const Bytes ihr = vwInpaintTestOpencv(f.bild, f.b, f.h, f.maske, f.radius);
        const Bytes unser = VwInpaint::telea(f.bild, f.b, f.h, f.maske, f.radius);
        const Bytes gleichGerundet = VwInpaint::intern::telea(f.bild, f.b, f.h, f.maske, f.radius, Rundung::wieBibliothek);
        const double mad = mittlereAbweichung(unser, ihr, f.maske);
        const double madGleich = mittlereAbweichung(gleichGerundet, ihr, f.maske);
        std::printf("Telea %s: mittlere Abweichung %.3f (gleich gerundet %.3f)\n", f.name, mad, madGleich);
        // Rounded alike, the fill is the library's up to the times outside the hole.
        EXPECT_LE(madGleich, 1.0) << f.name;
        if (f.wahr.empty()) {
            EXPECT_LE(mad, 2.0) << f.name;
        } else {
            // In a hole this deep the library's half level per generation adds
            // up; the fill rounded half up stays nearer the true background.
            const double unserFehler = mittlereAbweichung(unser, f.wahr, f.maske);
            const double ihrFehler = mittlereAbweichung(ihr, f.wahr, f.maske);
            std::printf("Telea %s: Abstand zum wahren Hintergrund %.3f, OpenCV %.3f\n", f.name, unserFehler, ihrFehler);
            EXPECT_LT(unserFehler, ihrFehler) << f.name;
            EXPECT_LE(mad, 4.0) << f.name;
        }
    }
}

}  // namespace
