#pragma once
// Real pictures of people for the segmentation's tests and benchmarks:
// photographs from Debian's opencv-doc, crops of its street clip vtest.avi
// and one from scikit-image's data kept beside the masks, each scaled to at
// most 512 × 400 as the transformations work, with the person's outline
// drawn by hand as a polygon over that picture (tests/sehen/masken/<name>.txt,
// one "x y" a line in the scaled picture's pixels; masken/QUELLEN says where
// each picture comes from).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "SehHilfen.h"

#ifndef VINDORA_SEHEN_MASKEN
#error "VINDORA_SEHEN_MASKEN names the folder of the drawn masks"
#endif

namespace PersonFotos {

using Bytes = std::vector<std::uint8_t>;

struct Quelle {
    std::string name;   // the drawn mask's file name without ".txt"
    std::string datei;  // photograph or clip
    int bildNr = -1;    // the clip's frame; -1 for a photograph
    cv::Rect ausschnitt;  // of the original; empty = all of it
    double mindestens = 0.85;  // the overlap the segmentation must reach
};

inline const std::string clip = SehHilfen::fotoOrdner + "examples/data/vtest.avi";
// Pictures the tests carry themselves, beside the drawn masks.
inline const std::string eigene = std::string(VINDORA_SEHEN_MASKEN) + "/";

inline const std::vector<Quelle>& alle() {
    static const std::vector<Quelle> q = {
        {"mann1", SehHilfen::mann1.datei, -1, {}},
        {"mann2", SehHilfen::mann2.datei, -1, {}},
        // A kick with thin outstretched arms and the ball at the foot: both
        // models lose the near hand and the edges of the stretched leg and
        // its boot, and take in grass under the knee and bits of the ball
        // (about 0.83 accurate, 0.80 balanced).
        {"messi", SehHilfen::fussball.datei, -1, {}, 0.78},
        {"mona", SehHilfen::fotoOrdner + "opencv4/html/julia_facedetect_sample.jpg", -1, {}},
        {"brille", SehHilfen::fotoOrdner + "opencv4/html/example.jpg", -1, {0, 0, 380, 580}},
        // From scikit-image's data, copied small beside its mask (see
        // masken/QUELLEN): the camera and tripod in front are not the person.
        {"kameramann", eigene + "kameramann.jpg", -1, {}},
        {"strasse1", clip, 0, {208, 200, 120, 160}},
        {"strasse2", clip, 600, {235, 420, 140, 156}},
    };
    return q;
}

// Frame `nr` of a clip as BGR; empty when it cannot be read.
inline cv::Mat clipBild(const std::string& datei, int nr) {
    cv::VideoCapture v(datei);
    if (!v.isOpened()) return {};
    cv::Mat b;
    for (int i = 0; i <= nr; ++i)
        if (!v.read(b)) return {};
    return b.clone();
}

struct Bild {
    Bytes rgb;
    int b = 0, h = 0;
    bool leer() const { return b == 0; }
};

// BGR (already cut) scaled so that it is at most 400 high and 512 on its long side.
inline Bild arbeitsBild(const cv::Mat& bgr) {
    Bild a;
    if (bgr.empty()) return a;
    const double m = std::min(400.0 / bgr.rows, 512.0 / std::max(bgr.cols, bgr.rows));
    a.b = static_cast<int>(std::lround(bgr.cols * m));
    a.h = static_cast<int>(std::lround(bgr.rows * m));
    cv::Mat klein, rgb;
    cv::resize(bgr, klein, cv::Size(a.b, a.h), 0, 0, a.b < bgr.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
    cv::cvtColor(klein, rgb, cv::COLOR_BGR2RGB);
    a.rgb.assign(rgb.data, rgb.data + rgb.total() * 3);
    return a;
}

inline cv::Mat original(const Quelle& q) {
    cv::Mat bgr = q.bildNr >= 0 ? clipBild(q.datei, q.bildNr) : SehHilfen::ladeFoto(q.datei);
    if (bgr.empty() || q.ausschnitt.area() == 0) return bgr;
    if ((q.ausschnitt & cv::Rect(0, 0, bgr.cols, bgr.rows)) != q.ausschnitt) return {};
    return bgr(q.ausschnitt).clone();
}

inline Bild laden(const Quelle& q) { return arbeitsBild(original(q)); }

// The drawn mask at b × h: 1 inside the polygon, 0 outside; empty when the
// file is missing.
inline Bytes gezeichnet(const std::string& name, int b, int h) {
    std::ifstream f(std::string(VINDORA_SEHEN_MASKEN) + "/" + name + ".txt");
    if (!f) return {};
    std::vector<cv::Point> punkte;
    std::string zeile;
    while (std::getline(f, zeile)) {
        if (zeile.empty() || zeile[0] == '#') continue;
        std::istringstream z(zeile);
        int x, y;
        if (z >> x >> y) punkte.emplace_back(x, y);
    }
    cv::Mat m(h, b, CV_8UC1, cv::Scalar(0));
    if (punkte.size() >= 3) cv::fillPoly(m, std::vector<std::vector<cv::Point>>{punkte}, cv::Scalar(1));
    return Bytes(m.data, m.data + m.total());
}

// Confidence bytes (≥ 128 = person) as 0/1.
inline Bytes binaer(const Bytes& m) {
    Bytes r(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) r[i] = m[i] >= 128 ? 1 : 0;
    return r;
}

// Intersection over union of two 0/1 masks of the same size.
inline double iou(const Bytes& a, const Bytes& b) {
    std::size_t schnitt = 0, vereinigung = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        schnitt += a[i] && b[i];
        vereinigung += a[i] || b[i];
    }
    return vereinigung ? double(schnitt) / double(vereinigung) : 1.0;
}

}  // namespace PersonFotos
