#pragma once
// Shared pictures for the vision tests and benchmarks: a texture of a few sine
// waves that can be sampled anywhere, its picture under a known similarity,
// the template face placed into a picture, and photographs from Debian's
// opencv-doc with their eyes marked by hand.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <dlib/image_io.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ArbeitsBild.h"
#include "GesichtsPunkte.h"
#include "OptischerFluss.h"

namespace SehHilfen {

inline float textur(float x, float y) {
    return 128.0f + 40.0f * std::sin(0.31f * x + 0.12f * y) + 30.0f * std::sin(-0.17f * x + 0.27f * y + 1.0f) +
           25.0f * std::sin(0.07f * x - 0.11f * y + 2.0f) + 15.0f * std::cos(0.45f * x + 0.38f * y);
}

// Rotation by `grad` degrees and scale about `mitte`, then a shift.
inline OptischerFluss::Aehnlichkeit um(float grad, float skala, Punkt mitte, Punkt verschiebung) {
    const float w = grad * std::numbers::pi_v<float> / 180.0f;
    OptischerFluss::Aehnlichkeit s;
    s.a = skala * std::cos(w);
    s.b = skala * std::sin(w);
    s.t = mitte + verschiebung - Punkt{s.a * mitte.x - s.b * mitte.y, s.b * mitte.x + s.a * mitte.y};
    return s;
}

inline OptischerFluss::Aehnlichkeit ruhe() { return um(0.0f, 1.0f, {}, {}); }

// The texture as a grey working image, moved by s (a point p of the unmoved
// picture lies at s(p) in this one).
inline ArbeitsBild bewegt(int b, int h, const OptischerFluss::Aehnlichkeit& s) {
    const float n = s.a * s.a + s.b * s.b;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(b) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const float qx = static_cast<float>(x) - s.t.x, qy = static_cast<float>(y) - s.t.y;
            const float px = (s.a * qx + s.b * qy) / n, py = (-s.b * qx + s.a * qy) / n;
            const auto v = static_cast<std::uint8_t>(std::clamp(std::round(textur(px, py)), 0.0f, 255.0f));
            std::uint8_t* o = &bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(b) + static_cast<std::size_t>(x)) * 4];
            o[0] = o[1] = o[2] = v;
            o[3] = 255;
        }
    return ArbeitsBild(b, h, std::move(bgra));
}

inline std::vector<Punkt> gesicht(Punkt ecke, float skala) {
    std::vector<Punkt> p;
    for (const Punkt& q : GesichtsPunkte::vorlage()) p.push_back(ecke + q * skala);
    return p;
}

struct Foto {
    std::string datei;
    Punkt linkesAuge, rechtesAuge;  // eye centres in the original's pixels
};

inline const std::string fotoOrdner = "/usr/share/doc/opencv-doc/";
inline const Foto mann1{fotoOrdner + "opencv4/html/227943776_1.jpg", {173.0f, 167.5f}, {238.0f, 170.0f}};
inline const Foto mann2{fotoOrdner + "opencv4/html/230501201_1.jpg", {239.0f, 364.0f}, {367.0f, 357.0f}};
inline const Foto fussball{fotoOrdner + "examples/data/messi5.jpg", {239.0f, 108.0f}, {254.0f, 107.0f}};

// A photograph as a BGR picture; empty when it cannot be read. (Through dlib:
// OpenCV's image codecs would load a hundred libraries into every test.)
inline cv::Mat ladeFoto(const std::string& pfad) {
    dlib::array2d<dlib::bgr_pixel> bild;
    try {
        dlib::load_image(bild, pfad);
    } catch (const std::exception&) {
        return {};
    }
    cv::Mat m(static_cast<int>(bild.nr()), static_cast<int>(bild.nc()), CV_8UC3);
    for (long y = 0; y < bild.nr(); ++y)
        for (long x = 0; x < bild.nc(); ++x) {
            const dlib::bgr_pixel& p = bild[y][x];
            m.at<cv::Vec3b>(static_cast<int>(y), static_cast<int>(x)) = cv::Vec3b(p.blue, p.green, p.red);
        }
    return m;
}

// Pastes `foto` (BGR) scaled by `skala` with its top-left corner at `ecke`
// into `leinwand`; returns the 2 × 3 matrix from photo to canvas pixels.
inline cv::Mat einsetzen(cv::Mat& leinwand, const cv::Mat& foto, float skala, Punkt ecke) {
    cv::Mat a = (cv::Mat_<double>(2, 3) << skala, 0, ecke.x + 0.5 * skala - 0.5, 0, skala, ecke.y + 0.5 * skala - 0.5);
    if (foto.empty()) return a;
    cv::Mat klein;
    cv::resize(foto, klein, cv::Size(), skala, skala, cv::INTER_AREA);
    const cv::Rect ziel(static_cast<int>(ecke.x), static_cast<int>(ecke.y), klein.cols, klein.rows);
    const cv::Rect innen = ziel & cv::Rect(0, 0, leinwand.cols, leinwand.rows);
    klein(cv::Rect(innen.x - ziel.x, innen.y - ziel.y, innen.width, innen.height)).copyTo(leinwand(innen));
    return a;
}

inline Punkt abbilden(const cv::Mat& a, Punkt q) {
    return {static_cast<float>(a.at<double>(0, 0) * q.x + a.at<double>(0, 1) * q.y + a.at<double>(0, 2)),
            static_cast<float>(a.at<double>(1, 0) * q.x + a.at<double>(1, 1) * q.y + a.at<double>(1, 2))};
}

inline ArbeitsBild alsArbeitsBild(const cv::Mat& bgr) {
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    return ArbeitsBild(bgra.cols, bgra.rows, std::vector<std::uint8_t>(bgra.datastart, bgra.dataend));
}

}  // namespace SehHilfen
