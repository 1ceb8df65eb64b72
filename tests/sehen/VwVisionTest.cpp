// The person layer on generated plate and silhouette scenes: the fast mask
// against the true silhouette, the plate learning only around the player, the
// portrait refined by GrabCut (also for a player the plate has learned as
// background), nobody and failure by the flag, the person share, face boxes
// at the picture's edge, and one photograph through the program's face source.
#include <gtest/gtest.h>

#include <limits>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "PersonHilfen.h"
#include "SehHilfen.h"
#include "VwVision.h"

namespace {

using PersonHilfen::Bytes;
using VwVision::Ergebnis;

constexpr int B = 160, H = 120;

Bytes frame(const PersonHilfen::Figur* f, std::uint64_t saat, int b = B, int h = H) {
    const Bytes raum = PersonHilfen::raum(b, h);
    return PersonHilfen::verrauscht(f ? PersonHilfen::mitPerson(raum, b, h, *f) : raum, 3.0f, saat);
}

// The live checks: each frame's fast mask teaches the plate.
void liveChecks(VwPlatte& platte, const std::vector<Bytes>& frames, int b = B, int h = H) {
    const VwVision::Umgebung u{&platte, nullptr, false};
    for (const Bytes& f : frames) {
        const auto m = VwVision::personMaske(f, b, h, u);
        ASSERT_TRUE(m);
        platte.lernen(f, b, h, *m);
    }
}

// A face source that reports the figure's face with its regions.
std::shared_ptr<FesteGesichtsQuelle> gesichtVon(const PersonHilfen::Figur& f) {
    FesteGesichtsQuelle::Gesicht g;
    g.fund.rechteck = PersonHilfen::gesicht(f);
    g.regionen.linkesAuge = {{f.kopfX - 0.3f * f.kopfR, f.kopfY - 0.2f * f.kopfR}};
    g.regionen.rechtesAuge = {{f.kopfX + 0.3f * f.kopfR, f.kopfY - 0.2f * f.kopfR}};
    g.regionen.nase = {{f.kopfX, f.kopfY}, {f.kopfX, f.kopfY + 0.2f * f.kopfR}};
    return std::make_shared<FesteGesichtsQuelle>(std::vector<FesteGesichtsQuelle::Gesicht>{g});
}

TEST(VwVision, SchnellMaskeFindetDenEintretendenSpieler) {
    VwPlatte platte;
    liveChecks(platte, {frame(nullptr, 1), frame(nullptr, 2), frame(nullptr, 3)});
    const auto figur = PersonHilfen::figur(B, H, 0.55f);
    const Bytes wahr = PersonHilfen::silhouette(B, H, figur);
    const VwVision::Umgebung u{&platte, nullptr, false};
    // Five more live checks with the player in: the plate never learns them.
    for (std::uint64_t i = 0; i < 5; ++i) {
        const Bytes f = frame(&figur, 10 + i);
        const auto m = VwVision::personMaske(f, B, H, u);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->size(), static_cast<std::size_t>(B) * H);
        EXPECT_GE(PersonHilfen::iou(PersonHilfen::binaer(*m), wahr), 0.9) << "Durchgang " << i;
        platte.lernen(f, B, H, *m);
    }
    // The plate still shows the empty room where the player stands.
    const auto s = platte.stand();
    const std::size_t brust = static_cast<std::size_t>(figur.kopfY + 3.0f * figur.kopfR) * B + static_cast<std::size_t>(figur.kopfX);
    const Bytes raum = PersonHilfen::raum(B, H);
    EXPECT_NEAR(s->bild[3 * brust], raum[3 * brust], 6.0f);
}

TEST(VwVision, OhnePlatteSiehtNiemandenUndDiePlatteKopiert) {
    VwPlatte platte;
    const auto figur = PersonHilfen::figur(B, H);
    const Bytes f = frame(&figur, 1);
    const auto m = VwVision::personMaske(f, B, H, {&platte, nullptr, false});
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, Bytes(static_cast<std::size_t>(B) * H, 0));
    platte.lernen(f, B, H, *m);
    // The first call copies the live frame, player included.
    const auto s = platte.stand();
    for (std::size_t i = 0; i < f.size(); ++i) ASSERT_EQ(s->bild[i], float(f[i]));
}

TEST(VwVision, NeueSzeneStattRiesigerPerson) {
    // Light switched on: every pixel differs. The fast mask sees nobody, so
    // the next learning notices the change and starts the plate afresh.
    VwPlatte platte;
    liveChecks(platte, {frame(nullptr, 1), frame(nullptr, 2), frame(nullptr, 3)});
    Bytes hell = frame(nullptr, 4);
    for (auto& v : hell) v = static_cast<std::uint8_t>(std::min(255, v + 60));
    const auto m = VwVision::personMaske(hell, B, H, {&platte, nullptr, false});
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, Bytes(static_cast<std::size_t>(B) * H, 0));
    platte.lernen(hell, B, H, *m);
    EXPECT_FLOAT_EQ(platte.stand()->konfidenz[0], 0.34f);
}

TEST(VwVision, FalscheEingabeIstFehler) {
    VwPlatte platte;
    const VwVision::Umgebung u{&platte, nullptr, false};
    for (const bool mitNiemand : {true, false}) {
        EXPECT_EQ(VwVision::portrait(Bytes(17), B, H, mitNiemand, u).fall, Ergebnis::Fall::fehler);
        EXPECT_EQ(VwVision::portrait(Bytes(), 0, 0, mitNiemand, u).fall, Ergebnis::Fall::fehler);
    }
    EXPECT_FALSE(VwVision::personMaske(Bytes(17), B, H, u));
    EXPECT_FALSE(VwVision::personMaske(Bytes(), 0, 5, u));
}

TEST(VwVision, NiemandOderFehlerNachDemSchalter) {
    VwPlatte platte;
    liveChecks(platte, {frame(nullptr, 1), frame(nullptr, 2), frame(nullptr, 3)});
    const auto keine = std::make_shared<FesteGesichtsQuelle>();
    const VwVision::Umgebung u{&platte, keine, false};
    const Bytes leer = frame(nullptr, 9);
    EXPECT_EQ(VwVision::portrait(leer, B, H, true, u).fall, Ergebnis::Fall::niemand);
    EXPECT_EQ(VwVision::portrait(leer, B, H, false, u).fall, Ergebnis::Fall::fehler);
    // The live check's mask of an empty room: all zero, not a failure.
    const auto m = VwVision::personMaske(leer, B, H, u);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, Bytes(static_cast<std::size_t>(B) * H, 0));
    // Without a plate to ask, the people detector finds nobody in the room either.
    VwPlatte neu;
    EXPECT_EQ(VwVision::portrait(leer, B, H, true, {&neu, keine, true}).fall, Ergebnis::Fall::niemand);
    EXPECT_EQ(VwVision::portrait(leer, B, H, false, {nullptr, keine, true}).fall, Ergebnis::Fall::fehler);
}

TEST(VwVision, PortraitVerfeinertDieSchnelleMaske) {
    VwPlatte platte;
    liveChecks(platte, {frame(nullptr, 1), frame(nullptr, 2), frame(nullptr, 3)});
    for (const float mitte : {0.35f, 0.6f}) {
        const auto figur = PersonHilfen::figur(B, H, mitte);
        const Bytes wahr = PersonHilfen::silhouette(B, H, figur);
        const Bytes f = frame(&figur, 20);
        // Without a face: the fast mask alone seeds GrabCut.
        const Ergebnis ohne = VwVision::portrait(f, B, H, true, {&platte, std::make_shared<FesteGesichtsQuelle>(), false});
        ASSERT_TRUE(ohne.istPerson());
        ASSERT_EQ(ohne.portrait.maske.size(), static_cast<std::size_t>(B) * H);
        EXPECT_GE(PersonHilfen::iou(PersonHilfen::binaer(ohne.portrait.maske), wahr), 0.9) << mitte;
        EXPECT_FALSE(ohne.portrait.gesicht);
        EXPECT_TRUE(ohne.portrait.merkmale.empty());
        // With the face: its box and the centres of its regions come along.
        const Ergebnis mit = VwVision::portrait(f, B, H, true, {&platte, gesichtVon(figur), false});
        ASSERT_TRUE(mit.istPerson());
        EXPECT_GE(PersonHilfen::iou(PersonHilfen::binaer(mit.portrait.maske), wahr), 0.9) << mitte;
        ASSERT_TRUE(mit.portrait.gesicht);
        EXPECT_FLOAT_EQ(mit.portrait.gesicht->x, PersonHilfen::gesicht(figur).x);
        ASSERT_EQ(mit.portrait.merkmale.size(), 3u);  // no lips: that region is left out
        EXPECT_FLOAT_EQ(mit.portrait.merkmale.at("nose").y, figur.kopfY + 0.1f * figur.kopfR);
        EXPECT_FLOAT_EQ(mit.portrait.merkmale.at("leftEye").x, figur.kopfX - 0.3f * figur.kopfR);
    }
}

TEST(VwVision, BlassesHemdFuelltGrabCut) {
    // A shirt close to the wall's colour: the fast mask holds only part of it.
    VwPlatte platte;
    liveChecks(platte, {frame(nullptr, 1), frame(nullptr, 2), frame(nullptr, 3)});
    const auto figur = PersonHilfen::figur(B, H);
    const Bytes wahr = PersonHilfen::silhouette(B, H, figur);
    const Bytes f = PersonHilfen::verrauscht(
        PersonHilfen::mitPerson(PersonHilfen::raum(B, H), B, H, figur, PersonHilfen::Farbe{150.0f, 165.0f, 165.0f}), 3.0f, 20);
    const double schnell = PersonHilfen::iou(PersonHilfen::binaer(VwVision::schnellMaske(f, B, H, platte.stand())), wahr);
    EXPECT_LT(schnell, 0.8);
    const Ergebnis e = VwVision::portrait(f, B, H, true, {&platte, std::make_shared<FesteGesichtsQuelle>(), false});
    ASSERT_TRUE(e.istPerson());
    EXPECT_GE(PersonHilfen::iou(PersonHilfen::binaer(e.portrait.maske), wahr), 0.9);
}

TEST(VwVision, SaatLabels) {
    const int b = 96, h = 72;  // margin max(4, 96 / 24) = 4
    const Bytes f = frame(nullptr, 1, b, h);
    Bytes schnell(static_cast<std::size_t>(b) * h, 0);
    for (int y = 30; y < 40; ++y)
        for (int x = 50; x < 60; ++x) schnell[y * b + x] = 200;
    const Gesichtsrechteck g{20, 10, 10, 10};
    const auto box = VwVision::koerper(g, b, h);  // x 5 … 44, y 6 … 71
    const Bytes l = VwVision::saatLabels(f, b, h, schnell, box, g, std::nullopt);
    auto at = [&](int x, int y) { return l[y * b + x]; };
    EXPECT_EQ(at(0, 0), VwGrabCut::hintergrund);         // outside the grown region
    EXPECT_EQ(at(1, 2), VwGrabCut::eherHintergrund);     // in the margin
    EXPECT_EQ(at(10, 60), VwGrabCut::eherVordergrund);   // body box
    EXPECT_EQ(at(55, 35), VwGrabCut::eherVordergrund);   // fast mask
    EXPECT_EQ(at(50, 20), VwGrabCut::eherHintergrund);   // between them
    EXPECT_EQ(at(25, 15), VwGrabCut::vordergrund);       // middle of the face
    EXPECT_EQ(at(21, 15), VwGrabCut::eherVordergrund);   // face edge
    EXPECT_EQ(at(63, 35), VwGrabCut::eherHintergrund);   // right margin: columns 60 … 63
    EXPECT_EQ(at(64, 35), VwGrabCut::hintergrund);
}

TEST(VwVision, SpielerVonAnfangAnWirdAmGesichtGefunden) {
    // The player stood in the picture from the first live check on: the
    // plate has learned them as background and the fast mask sees nobody.
    const auto figur = PersonHilfen::figur(B, H, 0.45f);
    VwPlatte platte;
    liveChecks(platte, {frame(&figur, 1), frame(&figur, 2), frame(&figur, 3), frame(&figur, 4)});
    const Bytes f = frame(&figur, 5);
    const VwVision::Umgebung ohneGesicht{&platte, std::make_shared<FesteGesichtsQuelle>(), false};
    EXPECT_EQ(*VwVision::personMaske(f, B, H, ohneGesicht), Bytes(static_cast<std::size_t>(B) * H, 0));
    EXPECT_EQ(VwVision::portrait(f, B, H, true, ohneGesicht).fall, Ergebnis::Fall::niemand);
    // The face-seeded body box still finds them.
    const Ergebnis e = VwVision::portrait(f, B, H, true, {&platte, gesichtVon(figur), false});
    ASSERT_TRUE(e.istPerson());
    EXPECT_GE(PersonHilfen::iou(PersonHilfen::binaer(e.portrait.maske), PersonHilfen::silhouette(B, H, figur)), 0.9);
    // Likewise with an empty plate (the first freeze of an effect).
    VwPlatte leer;
    const Ergebnis e2 = VwVision::portrait(f, B, H, true, {&leer, gesichtVon(figur), false});
    ASSERT_TRUE(e2.istPerson());
    EXPECT_GE(PersonHilfen::iou(PersonHilfen::binaer(e2.portrait.maske), PersonHilfen::silhouette(B, H, figur)), 0.9);
}

TEST(VwVision, GleichGrosseGesichterUndFehlendeMerkmale) {
    VwPlatte platte;
    const auto figur = PersonHilfen::figur(B, H);
    const Bytes f = frame(&figur, 6);
    // Two faces of the same area: the first one reported wins. Neither has
    // landmark regions: the portrait has the box and no landmarks.
    FesteGesichtsQuelle::Gesicht erstes, zweites;
    erstes.fund.rechteck = PersonHilfen::gesicht(figur);
    zweites.fund.rechteck = erstes.fund.rechteck;
    zweites.fund.rechteck.x += 40.0f;
    for (const bool umgekehrt : {false, true}) {
        auto liste = umgekehrt ? std::vector{zweites, erstes} : std::vector{erstes, zweites};
        const Ergebnis e = VwVision::portrait(f, B, H, true, {&platte, std::make_shared<FesteGesichtsQuelle>(liste), false});
        ASSERT_TRUE(e.istPerson());
        ASSERT_TRUE(e.portrait.gesicht);
        EXPECT_FLOAT_EQ(e.portrait.gesicht->x, liste[0].fund.rechteck.x);
        EXPECT_TRUE(e.portrait.merkmale.empty());
    }
}

TEST(VwVision, PersonAnteilGenauEinskommafuenfProzent) {
    struct Zeile {
        int b, h, zahl;
        bool person;
    };
    // 0.015 × b × h in single precision must not exceed the count.
    for (const Zeile z : {Zeile{50, 40, 30, true}, Zeile{50, 40, 29, false}, Zeile{100, 100, 150, true},
                          Zeile{100, 100, 149, false}, Zeile{10, 10, 2, true}, Zeile{10, 10, 1, false}}) {
        Bytes m(static_cast<std::size_t>(z.b) * z.h, 127);  // 127 is no person
        std::fill_n(m.begin(), z.zahl, 128);
        EXPECT_EQ(VwVision::istPerson(m, z.b, z.h), z.person) << z.b << "x" << z.h << " " << z.zahl;
    }
}

TEST(VwVision, KoerperKastenGeklemmt) {
    struct Zeile {
        Gesichtsrechteck g;
        bool da;
        VwGrabCut::Rechteck r;
    };
    const Zeile zeilen[] = {
        // In the middle: 1.5 face widths left, 2.5 right, 0.35 heights up, to the bottom.
        {{70, 30, 20, 20}, true, {40, 23, 80, 1000}},
        // At the top left edge: clamped to the picture.
        {{-10, -10, 20, 20}, true, {0, 0, 40, 1000}},
        // Wholly outside, or no size: no box.
        {{500, 30, 20, 20}, false, {}},
        {{70, 30, 0, 20}, false, {}},
        {{70, 30, std::numeric_limits<float>::quiet_NaN(), 20}, false, {}},
    };
    for (const Zeile& z : zeilen) {
        const auto r = VwVision::koerper(z.g, B, H);
        ASSERT_EQ(r.has_value(), z.da) << z.g.x;
        if (!r) continue;
        EXPECT_EQ(r->x, z.r.x);
        EXPECT_EQ(r->y, z.r.y);
        EXPECT_EQ(r->b, z.r.b);
        EXPECT_EQ(r->h, std::min(z.r.h, H - z.r.y));
    }
}

TEST(VwVision, GesichtAmRandUndGesichterOhneGroesse) {
    // A face half outside the picture: its box is clamped before GrabCut.
    const PersonHilfen::Figur figur{6.0f, 20.0f, 14.0f};
    const Bytes f = frame(&figur, 3);
    VwPlatte platte;
    const Ergebnis e = VwVision::portrait(f, B, H, true, {&platte, gesichtVon(figur), false});
    ASSERT_TRUE(e.istPerson());
    EXPECT_EQ(e.portrait.maske.size(), static_cast<std::size_t>(B) * H);
    // A source reporting a face of no size counts as no face.
    FesteGesichtsQuelle::Gesicht kaputt;
    kaputt.fund.rechteck = {std::numeric_limits<float>::infinity(), 0, 10, 10};
    const auto quelle = std::make_shared<FesteGesichtsQuelle>(std::vector<FesteGesichtsQuelle::Gesicht>{kaputt});
    EXPECT_EQ(VwVision::portrait(frame(nullptr, 4), B, H, true, {&platte, quelle, false}).fall, Ergebnis::Fall::niemand);
}

TEST(VwVision, MenschenDetektorOhneFund) {
    const Bytes flach(static_cast<std::size_t>(B) * H * 3, 128);
    EXPECT_FALSE(VwVision::menschSuchen(flach, B, H));
    // Smaller than the detector's window, or of the wrong length: nothing.
    EXPECT_FALSE(VwVision::menschSuchen(Bytes(60 * 100 * 3, 0), 60, 100));
    EXPECT_FALSE(VwVision::menschSuchen(Bytes(5), B, H));
}

TEST(VwVision, FotoMitDemProgrammEigenenGesichtsfinder) {
    const cv::Mat foto = SehHilfen::ladeFoto(SehHilfen::mann1.datei);
    if (foto.empty()) GTEST_SKIP() << "opencv-doc fehlt";
    cv::Mat klein, rgb;
    const double s = std::min(384.0 / foto.cols, 288.0 / foto.rows);
    cv::resize(foto, klein, cv::Size(), s, s, cv::INTER_AREA);
    cv::cvtColor(klein, rgb, cv::COLOR_BGR2RGB);
    const Bytes p(rgb.data, rgb.data + rgb.total() * 3);
    VwPlatte platte;
    VwVision::Umgebung u = VwVision::Umgebung::standard();
    u.platte = &platte;
    const Ergebnis e = VwVision::portrait(p, rgb.cols, rgb.rows, true, u);
    ASSERT_TRUE(e.istPerson());
    ASSERT_EQ(e.portrait.maske.size(), rgb.total());
    ASSERT_TRUE(e.portrait.gesicht);
    // The middle between the eyes (hand-marked) lies in the face box and in the mask.
    const Punkt mitte = (SehHilfen::mann1.linkesAuge + SehHilfen::mann1.rechtesAuge) * (0.5f * static_cast<float>(s));
    const Gesichtsrechteck& g = *e.portrait.gesicht;
    EXPECT_TRUE(mitte.x > g.x && mitte.x < g.x + g.b && mitte.y > g.y && mitte.y < g.y + g.h);
    EXPECT_GE(e.portrait.maske[static_cast<std::size_t>(mitte.y) * rgb.cols + static_cast<std::size_t>(mitte.x)], 128);
    EXPECT_EQ(e.portrait.merkmale.count("leftEye") + e.portrait.merkmale.count("rightEye"), 2u);
}

}  // namespace
