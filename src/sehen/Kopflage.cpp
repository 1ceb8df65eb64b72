#include "Kopflage.h"

#include <cmath>
#include <exception>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

namespace Kopflage {

const std::array<Modellpunkt, 15>& modell() {
    // An average adult face, symmetric about x = 0.
    static const std::array<Modellpunkt, 15> punkte{{
        {17, -6.83f, 6.76f, 4.40f},   // brow, outer end on the image's left
        {21, -1.33f, 7.12f, 6.90f},   // brow, inner end
        {22, 1.33f, 7.12f, 6.90f},
        {26, 6.83f, 6.76f, 4.40f},
        {36, -5.31f, 5.49f, 3.99f},   // eye corners
        {39, -1.79f, 5.39f, 4.41f},
        {42, 1.79f, 5.39f, 4.41f},
        {45, 5.31f, 5.49f, 3.99f},
        {30, 0.0f, 1.90f, 8.10f},     // tip of the nose
        {31, -2.01f, 1.41f, 6.17f},   // nostrils' outer ends
        {35, 2.01f, 1.41f, 6.17f},
        {48, -2.77f, -2.08f, 5.05f},  // mouth corners
        {54, 2.77f, -2.08f, 5.05f},
        {57, 0.0f, -3.12f, 6.10f},    // lower lip
        {8, 0.0f, -7.42f, 4.07f},     // chin
    }};
    return punkte;
}

std::optional<float> gier(std::span<const Punkt> punkte, int breite, int hoehe) {
    if (punkte.size() < 68 || breite <= 0 || hoehe <= 0) return std::nullopt;
    std::vector<cv::Point3d> raum;
    std::vector<cv::Point2d> bild;
    for (const Modellpunkt& m : modell()) {
        const Punkt p = punkte[static_cast<size_t>(m.index)];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        raum.emplace_back(m.x, m.y, m.z);
        bild.emplace_back(p.x, p.y);
    }
    const double f = breite;
    const cv::Matx33d kamera(f, 0, 0.5 * breite, 0, f, 0.5 * hoehe, 0, 0, 1);
    // The model's y points up and its z toward the camera: turned half a
    // turn about x, it faces a camera whose y points down and z away.
    cv::Mat drehung = (cv::Mat_<double>(3, 1) << CV_PI, 0.0, 0.0);
    cv::Mat lage;
    try {
        // EPnP gives a start that the iterative fit refines.
        cv::Mat r, t;
        if (cv::solvePnP(raum, bild, kamera, cv::noArray(), r, t, false, cv::SOLVEPNP_EPNP) && t.at<double>(2) > 0) {
            drehung = r;
            lage = t;
        } else {
            lage = (cv::Mat_<double>(3, 1) << 0.0, 0.0, 50.0);
        }
        if (!cv::solvePnP(raum, bild, kamera, cv::noArray(), drehung, lage, true, cv::SOLVEPNP_ITERATIVE))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!(lage.at<double>(2) > 0)) return std::nullopt;
    cv::Matx33d R;
    cv::Rodrigues(drehung, R);
    // Where the face looks, in camera coordinates: the model's z axis.
    const double vx = R(0, 2), vz = R(2, 2);
    const double g = std::atan2(vx, -vz);
    if (!std::isfinite(g)) return std::nullopt;
    return static_cast<float>(g);
}

}  // namespace Kopflage
