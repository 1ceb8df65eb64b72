// The module's entry and its picture helpers: scaling and the head pose.

#include <cmath>
#include <exception>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "SichtIntern.h"

// Fits a 3D head model to 68 picture points to get the head's yaw, and offers OpenCV's scaling,
// net and face functions as one module object through a C entry. The scaling methods lay cv::Mat
// headers over the given buffers, so pixels are read and written in place. The net and the face
// finder come from sichtNetzBauen and sichtGesichter. The finder receives the message receiver
// held at that moment, so melderSetzen has to run before gesichter for its messages to arrive.
std::optional<float> sichtGier(std::span<const Kopflage::Modellpunkt> modell, std::span<const Punkt> punkte, int breite,
                               int hoehe) {
    if (punkte.size() < 68 || breite <= 0 || hoehe <= 0) return std::nullopt;
    std::vector<cv::Point3d> raum;
    std::vector<cv::Point2d> bild;
    for (const Kopflage::Modellpunkt& m : modell) {
        // The size check above guarantees indices 0 to 67, so the model's indices have to stay in
        // that range.
        const Punkt p = punkte[static_cast<size_t>(m.index)];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        raum.emplace_back(m.x, m.y, m.z);
        bild.emplace_back(p.x, p.y);
    }
    // No calibration is known, so the focal length is set to the picture's width, a horizontal
    // view of about 53 degrees, with the optical centre in the middle.
    const double f = breite;
    const cv::Matx33d kamera(f, 0, 0.5 * breite, 0, f, 0.5 * hoehe, 0, 0, 1);
    // The model's y points up and its z toward the camera: turned half a
    // turn about x, it faces a camera whose y points down and z away.
    cv::Mat drehung = (cv::Mat_<double>(3, 1) << CV_PI, 0.0, 0.0);
    cv::Mat lage;
    try {
        // EPnP gives a start that the iterative fit refines.
        cv::Mat r, t;
        // A start with the head behind the camera is dropped; the fit then begins from the half
        // turn, 50 model units ahead.
        if (cv::solvePnP(raum, bild, kamera, cv::noArray(), r, t, false, cv::SOLVEPNP_EPNP) && t.at<double>(2) > 0) {
            drehung = r;
            lage = t;
        } else {
            lage = (cv::Mat_<double>(3, 1) << 0.0, 0.0, 50.0);
        }
        // The flag true makes the fit start from drehung and lage and overwrite both with the
        // result.
        if (!cv::solvePnP(raum, bild, kamera, cv::noArray(), drehung, lage, true, cv::SOLVEPNP_ITERATIVE))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Written as a negation so that NaN is refused too.
    if (!(lage.at<double>(2) > 0)) return std::nullopt;
    cv::Matx33d R;
    cv::Rodrigues(drehung, R);
    // Where the face looks, in camera coordinates: the model's z axis.
    const double vx = R(0, 2), vz = R(2, 2);
    // A face looking straight into the camera has the axis (0, 0, -1), giving atan2(0, 1) = 0. An
    // axis of vx = 0.5, vz = -0.866 gives about 0.52, a turn of 30 degrees toward the image's
    // right.
    const double g = std::atan2(vx, -vz);
    if (!std::isfinite(g)) return std::nullopt;
    return static_cast<float>(g);
}

namespace sicht_modul {

// Area averaging when the picture shrinks on both axes, else bilinear.
int art(int b, int h, int zielB, int zielH) { return zielB <= b && zielH <= h ? cv::INTER_AREA : cv::INTER_LINEAR; }

class OpenCVModul final : public Sicht::Modul {
public:
    int fassung() const override { return kFassung; }
    void melderSetzen(Melder melder) override { melder_ = std::move(melder); }

    bool skalieren(const PixelPuffer& puffer, int breite, int hoehe, std::uint8_t* ziel) override {
        try {
            const cv::Mat quelle(puffer.hoehe, puffer.breite, CV_8UC4, const_cast<std::uint8_t*>(puffer.daten),
                                 static_cast<std::size_t>(puffer.zeilenBytes));
            // Size and type already match the target, so resize writes into ziel instead of
            // allocating; its rows are packed, 4 × breite bytes each.
            cv::Mat z(hoehe, breite, CV_8UC4, ziel);
            cv::resize(quelle, z, z.size(), 0, 0, art(puffer.breite, puffer.hoehe, breite, hoehe));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    std::optional<float> gier(std::span<const Kopflage::Modellpunkt> modell, std::span<const Punkt> punkte, int breite,
                              int hoehe) override {
        return sichtGier(modell, punkte, breite, hoehe);
    }

    std::unique_ptr<Sicht::Netz> netz(const Tflite::Modell& modell, std::vector<int>& eingang,
                                      std::vector<int>& ausgang) override {
        return sichtNetzBauen(modell, eingang, ausgang);
    }

    std::vector<std::uint8_t> rgbSkalieren(const std::vector<std::uint8_t>& rgb, int b, int h, int zielB,
                                           int zielH) override {
        const cv::Mat bild(h, b, CV_8UC3, const_cast<std::uint8_t*>(rgb.data()));
        std::vector<std::uint8_t> aus(static_cast<std::size_t>(zielB) * zielH * 3);
        cv::Mat klein(zielH, zielB, CV_8UC3, aus.data());
        cv::resize(bild, klein, klein.size(), 0, 0, art(b, h, zielB, zielH));
        return aus;
    }

    std::vector<float> karteSkalieren(const std::vector<float>& karte, int b, int h, int zielB, int zielH) override {
        const cv::Mat wahr(h, b, CV_32F, const_cast<float*>(karte.data()));
        std::vector<float> aus(static_cast<std::size_t>(zielB) * zielH);
        cv::Mat gross(zielH, zielB, CV_32F, aus.data());
        // Bilinear in both directions, unlike the picture methods, which choose through art.
        cv::resize(wahr, gross, gross.size(), 0, 0, cv::INTER_LINEAR);
        return aus;
    }

    std::unique_ptr<Sicht::Gesichter> gesichter(const GesichterWahl& wahl) override {
        return sichtGesichter(wahl, melder_);
    }

private:
    Melder melder_;
};

}  // namespace sicht_modul

extern "C" __attribute__((visibility("default"))) Sicht::Modul* vindora_sicht_modul() {
    // Built on the first call and kept until the program ends; callers share this object and must
    // not delete it.
    static sicht_modul::OpenCVModul modul;
    return &modul;
}
