// The program's face source on photographs that Debian's opencv-doc ships
// (eyes marked by hand in the originals), on noise, on two faces in one
// picture, and without its model files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "GesichtsErkennung.h"
#include "Gesichtsfinder.h"
#include "Sehprotokoll.h"
#include "SehHilfen.h"
#include "VwZufall.h"

namespace {

using SehHilfen::abbilden;
using SehHilfen::alsArbeitsBild;
using SehHilfen::Foto;
using SehHilfen::fussball;
using SehHilfen::mann1;
using SehHilfen::mann2;

// A photograph placed into a working picture: scaled by `skala`, its top-left
// corner at `ecke`, then the whole picture turned by `grad` about its centre.
struct Platzierung {
    float skala;
    Punkt ecke;
    float grad = 0.0f;
};

cv::Mat einsetzen(cv::Mat& leinwand, const Foto& f, const Platzierung& p) {
    const cv::Mat foto = SehHilfen::ladeFoto(f.datei);
    EXPECT_FALSE(foto.empty()) << f.datei << " fehlt (Paket opencv-doc, scripts/setup.sh)";
    return SehHilfen::einsetzen(leinwand, foto, p.skala, p.ecke);
}

// One photograph in a 384 × 288 working image, and its true eyes there.
struct Szene {
    ArbeitsBild bild;
    Punkt links, rechts;
};

Szene szene(const Foto& f, const Platzierung& p) {
    cv::Mat leinwand(288, 384, CV_8UC3, cv::Scalar(120, 120, 120));
    cv::Mat a = einsetzen(leinwand, f, p);
    if (p.grad != 0.0f) {
        const cv::Mat dreh = cv::getRotationMatrix2D(cv::Point2f(191.5f, 143.5f), p.grad, 1.0);
        cv::warpAffine(leinwand, leinwand, dreh, leinwand.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::Mat a3 = cv::Mat::eye(3, 3, CV_64F), d3 = cv::Mat::eye(3, 3, CV_64F);
        a.copyTo(a3(cv::Rect(0, 0, 3, 2)));
        dreh.copyTo(d3(cv::Rect(0, 0, 3, 2)));
        const cv::Mat ganz = d3 * a3;
        a = ganz(cv::Rect(0, 0, 3, 2)).clone();
    }
    Punkt l = abbilden(a, f.linkesAuge), r = abbilden(a, f.rechtesAuge);
    if (r.x < l.x) std::swap(l, r);
    return {alsArbeitsBild(leinwand), l, r};
}

bool enthaelt(const Gesichtsrechteck& r, Punkt p) {
    return p.x >= r.x && p.x <= r.x + r.b && p.y >= r.y && p.y <= r.y + r.h;
}

// Catches the log lines of one test.
struct Protokoll {
    std::vector<std::string> zeilen;
    Sehprotokoll::Ziel alt;
    Protokoll() {
        alt = Sehprotokoll::zielSetzen([this](std::string_view z) { zeilen.emplace_back(z); });
    }
    ~Protokoll() { Sehprotokoll::zielSetzen(std::move(alt)); }
};

}  // namespace

// One test for every photograph, so the 100 MB landmark model loads once.
TEST(Gesichtsfinder, FotosMitMerkmalen) {
    Gesichtsfinder finder;
    ASSERT_TRUE(finder.hatMerkmalModell()) << "Paket libdlib-data fehlt (scripts/setup.sh)";
    struct Fall {
        const char* name;
        const Foto& foto;
        Platzierung platz;
        bool kaskade, hog, augen;
    };
    // Which detector finds which face: the cascade misses a head tilted by
    // 25°, the HOG detector misses faces below its 80-pixel window.
    const Fall faelle[] = {
        {"Mann 1", mann1, {0.6636f, {48, 0}}, true, true, true},
        {"Mann 2", mann2, {0.3495f, {90, 0}}, true, true, true},
        {"Mann 1, 25° geneigt", mann1, {0.6636f, {48, 0}, 25.0f}, false, true, true},
        {"Fußballer (kleines Gesicht)", fussball, {0.7007f, {0, 24}}, true, false, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Szene s = szene(f.foto, f.platz);
        EXPECT_EQ(!finder.findenMit(Gesichtsfinder::Detektor::kaskade, s.bild).empty(), f.kaskade);
        EXPECT_EQ(!finder.findenMit(Gesichtsfinder::Detektor::hog, s.bild).empty(), f.hog);
        // One box holds both eyes (the crowd behind the footballer may hold more faces).
        const std::vector<GesichtsFund> funde = finder.finden(s.bild);
        EXPECT_EQ(std::count_if(funde.begin(), funde.end(),
                                [&](const GesichtsFund& g) {
                                    return enthaelt(g.rechteck, s.links) && enthaelt(g.rechteck, s.rechts);
                                }),
                  1);
        if (!f.augen) continue;
        // The landmarks give the frontal face a small yaw (the turned
        // picture included: that head is rolled, not turned).
        for (const GesichtsFund& g : funde) {
            if (!enthaelt(g.rechteck, s.links) || !enthaelt(g.rechteck, s.rechts)) continue;
            ASSERT_TRUE(g.gier.has_value());
            EXPECT_LT(std::abs(*g.gier), 0.25f) << *g.gier;
        }
        const auto p = GesichtsErkennung::erkennen(s.bild, finder);
        ASSERT_TRUE(p.has_value());
        const float abstand = laenge(s.rechts - s.links);
        EXPECT_LT(laenge((*p)[20] - s.links), 0.1f * abstand);
        EXPECT_LT(laenge((*p)[21] - s.rechts), 0.1f * abstand);
        // The mouth lies below the eyes, the nose between.
        const GesichtsGeometrie g(*p);
        EXPECT_GT(skalar((*p)[24] - (s.links + s.rechts) / 2.0f, g.unten), 0.8f * abstand);
        EXPECT_GT(skalar((*p)[22] - (s.links + s.rechts) / 2.0f, g.unten), 0.3f * abstand);
    }

    // Two faces: both found, the larger one is the face.
    cv::Mat leinwand(288, 384, CV_8UC3, cv::Scalar(120, 120, 120));
    const cv::Mat gross = einsetzen(leinwand, mann1, {0.6f, {0, 14}});
    const cv::Mat klein = einsetzen(leinwand, mann2, {0.34f, {200, 4}});
    const ArbeitsBild zwei = alsArbeitsBild(leinwand);
    const std::vector<GesichtsFund> funde = finder.finden(zwei);
    EXPECT_EQ(funde.size(), 2u);
    const Punkt l = abbilden(gross, mann1.linkesAuge), r = abbilden(gross, mann1.rechtesAuge);
    const Punkt kl = abbilden(klein, mann2.linkesAuge), kr = abbilden(klein, mann2.rechtesAuge);
    for (const auto& [a, b] : {std::pair{l, r}, std::pair{kl, kr}})
        EXPECT_EQ(std::count_if(funde.begin(), funde.end(),
                                [&](const GesichtsFund& g) { return enthaelt(g.rechteck, a) && enthaelt(g.rechteck, b); }),
                  1);
    const auto p = GesichtsErkennung::erkennen(zwei, finder);
    ASSERT_TRUE(p.has_value());
    EXPECT_LT(laenge((*p)[20] - l), 0.1f * laenge(r - l));
    EXPECT_LT(laenge((*p)[21] - r), 0.1f * laenge(r - l));
}

TEST(Gesichtsfinder, NichtsAufRauschen) {
    // Boxes only: no landmark model needed.
    Protokoll protokoll;
    Gesichtsfinder finder({.merkmalModell = "/nicht/da/modell.dat"});
    VwZufall z(2024);
    std::vector<std::uint8_t> rauschen(384 * 288 * 4);
    for (auto& b : rauschen) b = static_cast<std::uint8_t>(z.ganz(256));
    const ArbeitsBild bild(384, 288, std::move(rauschen));
    EXPECT_TRUE(finder.findenMit(Gesichtsfinder::Detektor::kaskade, bild).empty());
    EXPECT_TRUE(finder.findenMit(Gesichtsfinder::Detektor::hog, bild).empty());
    EXPECT_FALSE(GesichtsErkennung::erkennen(bild, finder).has_value());
    const ArbeitsBild grau(384, 288, std::vector<std::uint8_t>(384 * 288 * 4, 128));
    EXPECT_TRUE(finder.finden(grau).empty());
    const ArbeitsBild winzig(10, 8, std::vector<std::uint8_t>(10 * 8 * 4, 128));
    EXPECT_TRUE(finder.finden(winzig).empty());
}

TEST(Gesichtsfinder, OhneModelleSagtEsDasProtokoll) {
    Protokoll protokoll;
    Gesichtsfinder finder({.merkmalModell = "/nicht/da/modell.dat"});
    EXPECT_FALSE(finder.hatMerkmalModell());
    ASSERT_EQ(protokoll.zeilen.size(), 1u);
    EXPECT_EQ(protokoll.zeilen[0],
              "Gesichtsmerkmale: Modell fehlt (/nicht/da/modell.dat), Augen, Nase und Mund werden aus dem "
              "Gesichtsrahmen geschätzt");
    // The face layout's box-relative defaults: no regions, and still the eyes
    // land near the true ones on the cascade's box.
    const Szene s = szene(mann1, {0.6636f, {48, 0}});
    const auto funde = finder.finden(s.bild);
    ASSERT_EQ(funde.size(), 1u);
    const GesichtsRegionen r = finder.regionen(s.bild, funde[0]);
    EXPECT_TRUE(r.linkesAuge.empty() && r.rechtesAuge.empty() && r.nase.empty() && r.aeussereLippen.empty());
    const auto p = GesichtsErkennung::erkennen(s.bild, finder);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, GesichtsPunkte::aus(funde[0].rechteck, {}));
    const float abstand = laenge(s.rechts - s.links);
    EXPECT_LT(laenge((*p)[20] - s.links), 0.2f * abstand);
    EXPECT_LT(laenge((*p)[21] - s.rechts), 0.2f * abstand);

    // Without the cascade the HOG detector still finds the face.
    Gesichtsfinder nurHog({.kaskade = "/nicht/da/kaskade.xml", .merkmalModell = "/nicht/da/modell.dat"});
    EXPECT_EQ(protokoll.zeilen.size(), 3u);
    EXPECT_NE(protokoll.zeilen[1].find("Kaskade fehlt (/nicht/da/kaskade.xml)"), std::string::npos);
    const auto hogFunde = nurHog.finden(s.bild);
    ASSERT_EQ(hogFunde.size(), 1u);
    EXPECT_TRUE(enthaelt(hogFunde[0].rechteck, s.links));
    EXPECT_TRUE(enthaelt(hogFunde[0].rechteck, s.rechts));
}
