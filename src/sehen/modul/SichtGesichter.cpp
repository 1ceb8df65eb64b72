// The module's face detectors and landmark model (see Gesichtsfinder.h):
// dlib's HOG detector, OpenCV's Haar cascade and dlib's 68-point predictor.

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "Gesichtsfinder.h"
#include "SichtIntern.h"

namespace sicht_gesichter {

// A box of one detector in the terms of another: corner moved by (dx, dy) and
// size scaled by (sx, sy), all relative to the box's own width and height.
struct Umrechnung {
    float dx, dy, sx, sy;
};

Gesichtsrechteck umrechnen(const Gesichtsrechteck& r, const Umrechnung& u) {
    return {r.x + u.dx * r.b, r.y + u.dy * r.h, u.sx * r.b, u.sy * r.h};
}

// Measured on frontal photographs (turned, mirrored, at two sizes): the
// cascade's boxes put the eyes near 0.33 / 0.67 of the width and 0.39 of the
// height, the mouth near 0.76, close to what the face layout's defaults
// assume, so they serve as its face rectangle unchanged. The HOG detector's
// boxes are smaller and sit lower; the landmark model was trained on those.
constexpr Umrechnung kKaskadeZuRechteck{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Umrechnung kHogZuRechteck{-0.09f, -0.15f, 1.19f, 1.19f};
constexpr Umrechnung kRechteckZuModell{0.076f, 0.126f, 0.84f, 0.84f};

// The cascade's search: faces from a twelfth of the short side (at least
// 20 px) upward, scale steps of 15 % (a third cheaper than 10 % when nobody
// is in the picture), three neighbours.
constexpr double kKaskadeSkala = 1.15;
constexpr int kKaskadeNachbarn = 3;

cv::Mat grau8(const ArbeitsBild& bild) {
    cv::Mat g(bild.hoehe, bild.breite, CV_8UC1);
    for (int y = 0; y < bild.hoehe; ++y) {
        auto* z = g.ptr<std::uint8_t>(y);
        const float* q = bild.grau.werte.data() + static_cast<std::size_t>(y) * bild.breite;
        for (int x = 0; x < bild.breite; ++x) z[x] = static_cast<std::uint8_t>(q[x]);
    }
    return g;
}

std::vector<Punkt> bereich(const dlib::full_object_detection& form, int von, int bis) {
    std::vector<Punkt> p;
    if (form.num_parts() <= static_cast<unsigned long>(bis)) return p;
    for (int i = von; i <= bis; ++i) {
        const dlib::point q = form.part(static_cast<unsigned long>(i));
        if (q == dlib::OBJECT_PART_NOT_PRESENT) continue;
        p.push_back({static_cast<float>(q.x()), static_cast<float>(q.y())});
    }
    return p;
}

}  // namespace sicht_gesichter

namespace sicht_gesichter {

class Finder final : public Sicht::Gesichter {
public:
    Finder(Sicht::Modul::GesichterWahl wahl, Sicht::Modul::Melder melder)
        : wahl_(std::move(wahl)), melder_(std::move(melder)) {}

    void laden() override {
        cv::setNumThreads(std::max(1, wahl_.faeden));
        if (wahl_.kaskadeDa) {
            cv::CascadeClassifier k;
            bool gut = false;
            try {
                gut = k.load(wahl_.kaskade) && !k.empty();
            } catch (const std::exception&) {
                gut = false;
            }
            if (gut)
                kaskade_ = std::move(k);
            else
                melden("Gesichtserkennung: Kaskade unlesbar (" + wahl_.kaskade + ")");
        }
        if (wahl_.hogNutzen) hog_ = dlib::get_frontal_face_detector();
        if (wahl_.modellDa) {
            try {
                dlib::shape_predictor sp;
                dlib::deserialize(wahl_.merkmalModell) >> sp;
                if (sp.num_parts() == 68) merkmale_ = std::move(sp);
            } catch (const std::exception&) {
            }
            if (!merkmale_)
                melden("Gesichtsmerkmale: Modell unlesbar (" + wahl_.merkmalModell +
                       "), Augen, Nase und Mund werden aus dem Gesichtsrahmen geschätzt");
        }
    }

    std::vector<GesichtsFund> finden(const ArbeitsBild& bild) override {
        try {
            // The HOG detector is the quicker of the two on a working image and its
            // boxes are the ones the landmark model knows; the cascade also finds
            // faces below the HOG window of 80 pixels, at several times the cost.
            std::vector<GesichtsFund> funde = hogFinden(bild);
            if (funde.empty()) funde = kaskadeFinden(bild);
            gierSchaetzen(bild, funde);
            return funde;
        } catch (const std::exception&) {
            return {};
        }
    }

    std::vector<GesichtsFund> findenMit(bool kaskade, const ArbeitsBild& bild) override {
        try {
            return kaskade ? kaskadeFinden(bild) : hogFinden(bild);
        } catch (const std::exception&) {
            return {};
        }
    }

    GesichtsRegionen regionen(const ArbeitsBild& bild, const GesichtsFund& fund) override {
        GesichtsRegionen r;
        if (!merkmale_ || bild.breite <= 0 || bild.hoehe <= 0) return r;
        try {
            const std::optional<dlib::full_object_detection> gefunden = form(grau8(bild), fund);
            if (!gefunden) return r;
            const dlib::full_object_detection& form = *gefunden;
            // The model's points 36-41 are the eye on the image's left.
            r.linkesAuge = bereich(form, Gesichtsfinder::kLinkesAugeVon, Gesichtsfinder::kLinkesAugeBis);
            r.rechtesAuge = bereich(form, Gesichtsfinder::kRechtesAugeVon, Gesichtsfinder::kRechtesAugeBis);
            r.nase = bereich(form, Gesichtsfinder::kNaseVon, Gesichtsfinder::kNaseBis);
            r.aeussereLippen = bereich(form, Gesichtsfinder::kLippenVon, Gesichtsfinder::kLippenBis);
        } catch (const std::exception&) {
            return {};
        }
        return r;
    }

private:
    void melden(const std::string& zeile) const {
        if (melder_) melder_(zeile);
    }

    std::vector<GesichtsFund> kaskadeFinden(const ArbeitsBild& bild) {
        std::vector<GesichtsFund> funde;
        if (!kaskade_ || bild.breite < 24 || bild.hoehe < 24) return funde;
        cv::Mat g = grau8(bild);
        cv::equalizeHist(g, g);
        const int kleinste = std::max(20, std::min(bild.breite, bild.hoehe) / 12);
        std::vector<cv::Rect> boxen;
        kaskade_->detectMultiScale(g, boxen, kKaskadeSkala, kKaskadeNachbarn, 0, cv::Size(kleinste, kleinste));
        for (const cv::Rect& r : boxen) {
            const Gesichtsrechteck roh{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                                       static_cast<float>(r.height)};
            funde.push_back({umrechnen(roh, kKaskadeZuRechteck), std::nullopt});
        }
        return funde;
    }

    std::vector<GesichtsFund> hogFinden(const ArbeitsBild& bild) {
        std::vector<GesichtsFund> funde;
        if (!hog_ || bild.breite < 24 || bild.hoehe < 24) return funde;
        const cv::Mat g = grau8(bild);
        const dlib::cv_image<unsigned char> dg(g);
        for (const dlib::rectangle& r : (*hog_)(dg)) {
            const Gesichtsrechteck roh{static_cast<float>(r.left()), static_cast<float>(r.top()),
                                       static_cast<float>(r.width()), static_cast<float>(r.height())};
            funde.push_back({umrechnen(roh, kHogZuRechteck), std::nullopt});
        }
        return funde;
    }

    // The landmark model's 68 points of one face on the grey picture; none
    // without the model or for a box that is no box.
    std::optional<dlib::full_object_detection> form(const cv::Mat& grau, const GesichtsFund& fund) {
        if (!merkmale_) return std::nullopt;
        const Gesichtsrechteck m = umrechnen(fund.rechteck, kRechteckZuModell);
        // A box from elsewhere may be anything; the model needs pixel numbers.
        for (float v : {m.x, m.y, m.b, m.h})
            if (!std::isfinite(v) || std::abs(v) > 1.0e6f) return std::nullopt;
        if (m.b < 1.0f || m.h < 1.0f) return std::nullopt;
        const dlib::rectangle box(std::lround(m.x), std::lround(m.y), std::lround(m.x + m.b) - 1,
                                  std::lround(m.y + m.h) - 1);
        const dlib::cv_image<unsigned char> dg(grau);
        return (*merkmale_)(dg, box);
    }

    // Each face's yaw from its landmarks (with the landmark model only).
    void gierSchaetzen(const ArbeitsBild& bild, std::vector<GesichtsFund>& funde) {
        if (!merkmale_ || funde.empty()) return;
        const cv::Mat grau = grau8(bild);
        for (GesichtsFund& f : funde) {
            const std::optional<dlib::full_object_detection> z = form(grau, f);
            if (!z || z->num_parts() != 68) continue;
            std::vector<Punkt> punkte;
            punkte.reserve(68);
            for (unsigned long i = 0; i < 68; ++i) {
                const dlib::point q = z->part(i);
                if (q == dlib::OBJECT_PART_NOT_PRESENT) break;
                punkte.push_back({static_cast<float>(q.x()), static_cast<float>(q.y())});
            }
            if (punkte.size() == 68) f.gier = sichtGier(Kopflage::modell(), punkte, bild.breite, bild.hoehe);
        }
    }

    Sicht::Modul::GesichterWahl wahl_;
    Sicht::Modul::Melder melder_;
    std::optional<cv::CascadeClassifier> kaskade_;
    std::optional<dlib::frontal_face_detector> hog_;
    std::optional<dlib::shape_predictor> merkmale_;
};

}  // namespace sicht_gesichter

std::unique_ptr<Sicht::Gesichter> sichtGesichter(const Sicht::Modul::GesichterWahl& wahl, Sicht::Modul::Melder melder) {
    return std::make_unique<sicht_gesichter::Finder>(wahl, std::move(melder));
}
