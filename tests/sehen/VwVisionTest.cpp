// The person analysis with the program's segmentation models: masks on real
// photographs and street-clip frames against outlines drawn by hand, nobody
// and failure by the flag, a missing or broken model, the person share, the
// face box and landmarks from the face source, and the mask's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>

#include <unistd.h>

#include "GesichtsErkennung.h"
#include "PersonFotos.h"
#include "VwVision.h"

namespace {

using PersonFotos::Bytes;
using VwVision::Ergebnis;

// The program's models, read once for all tests of this file.
const VwVision::Umgebung& modelle() {
    // The static is built at the first call and handed out by reference afterwards, so the model
    // files are read only once per test process. The null second argument leaves it without a face
    // source; tests that need one get it through mitGesichtern.
    static const VwVision::Umgebung u = VwVision::Umgebung::aus(Segmentierung::ordner(), nullptr);
    return u;
}

// This has to be a macro: a fatal assertion returns from the function it stands in, so inside a
// helper it would leave only the helper and the test would run on without models. The message is
// evaluated only on failure, which is why dereferencing the missing model's text there is allowed.
#define MODELLE_NOETIG()                                                                                   \
    ASSERT_FALSE(modelle().fehlendesModell()) << *modelle().fehlendesModell()                             \
                                              << " (scripts/setup.sh fetches the models, the build copies them)"

// Works on a copy of the shared environment, so the face source set here never reaches the other
// tests.
VwVision::Umgebung mitGesichtern(std::shared_ptr<GesichtsQuelle> q) {
    VwVision::Umgebung u = modelle();
    u.gesichter = std::move(q);
    return u;
}

TEST(VwVision, MaskenAufFotosUndStrassenbildern) {
    MODELLE_NOETIG();
    for (const PersonFotos::Quelle& q : PersonFotos::alle()) {
        const PersonFotos::Bild a = PersonFotos::laden(q);
        ASSERT_FALSE(a.leer()) << q.datei << " (opencv-doc)";
        const Bytes soll = PersonFotos::gezeichnet(q.name, a.b, a.h);
        ASSERT_FALSE(soll.empty()) << q.name;
        const Ergebnis e = VwVision::portrait(a.rgb, a.b, a.h, true, modelle());
        ASSERT_TRUE(e.istPerson()) << q.name;
        ASSERT_EQ(e.portrait.maske.size(), static_cast<std::size_t>(a.b) * a.h);
        const auto live = VwVision::personMaske(a.rgb, a.b, a.h, modelle());
        ASSERT_TRUE(live) << q.name;
        // Both routes, the portrait and the live mask, are made binary and held against the same
        // outline with the same lower bound, so neither may fall behind the other unnoticed.
        const double genau = PersonFotos::iou(PersonFotos::binaer(e.portrait.maske), soll);
        const double ausgewogen = PersonFotos::iou(PersonFotos::binaer(*live), soll);
        std::cout << "IoU " << q.name << " (" << a.b << "x" << a.h << "): genau " << genau << ", ausgewogen " << ausgewogen
                  << "\n";
        EXPECT_GE(genau, q.mindestens) << q.name;
        EXPECT_GE(ausgewogen, q.mindestens) << q.name;
    }
}

TEST(VwVision, NiemandOderFehlerNachDemSchalter) {
    MODELLE_NOETIG();
    // The street clip's first frame above the path: buildings, lawn, cones, nobody.
    const cv::Mat bild = PersonFotos::clipBild(PersonFotos::clip, 0);
    ASSERT_FALSE(bild.empty());
    // The clone gives the cut-out rows of its own. The bare rectangle would still step through
    // memory by the full frame's row length.
    const PersonFotos::Bild rasen = PersonFotos::arbeitsBild(bild(cv::Rect(0, 0, 400, 220)).clone());
    // The same picture goes in twice and only the flag differs: true reports nobody as a case of
    // its own, false folds it into failure.
    EXPECT_EQ(VwVision::portrait(rasen.rgb, rasen.b, rasen.h, true, modelle()).fall, Ergebnis::Fall::niemand);
    EXPECT_EQ(VwVision::portrait(rasen.rgb, rasen.b, rasen.h, false, modelle()).fall, Ergebnis::Fall::fehler);
    // The live mask of nobody is a mask all the same, with no person in it.
    const auto m = VwVision::personMaske(rasen.rgb, rasen.b, rasen.h, modelle());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), static_cast<std::size_t>(rasen.b) * rasen.h);
    EXPECT_FALSE(VwVision::istPerson(*m, rasen.b, rasen.h));
}

TEST(VwVision, FalscheEingabeIstFehler) {
    MODELLE_NOETIG();
    for (const bool mitNiemand : {false, true}) {
        // 40 × 30 pixels need 3600 bytes, so 17 fail on length, whatever the flag says.
        EXPECT_EQ(VwVision::portrait(Bytes(17), 40, 30, mitNiemand, modelle()).fall, Ergebnis::Fall::fehler);
        // Here the length does fit, 0 × 0 × 3 = 0; the size itself has to be refused.
        EXPECT_EQ(VwVision::portrait(Bytes(), 0, 0, mitNiemand, modelle()).fall, Ergebnis::Fall::fehler);
        // The product of two negative sides is positive: -2 × -5 × 3 = 30, exactly the bytes
        // given. A check of the length alone would let this through.
        EXPECT_EQ(VwVision::portrait(Bytes(30), -2, -5, mitNiemand, modelle()).fall, Ergebnis::Fall::fehler);
    }
    EXPECT_FALSE(VwVision::personMaske(Bytes(17), 40, 30, modelle()));
    EXPECT_FALSE(VwVision::personMaske(Bytes(), 0, 5, modelle()));
}

// A model that is missing, empty, not a model or cut short: every call fails
// quietly, whatever the flag.
TEST(VwVision, OhneLesbaresModellFehlerUndKeineMaske) {
    const PersonFotos::Bild a = PersonFotos::laden(PersonFotos::alle()[0]);
    ASSERT_FALSE(a.leer());
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto ordner = std::filesystem::temp_directory_path() / ("vw-modell-" + std::to_string(::getpid()));
    std::filesystem::create_directories(ordner);
    // A destructor does the clearing because a failed ASSERT leaves the test early. It uses the
    // error_code form of remove_all, since an exception escaping a destructor would end the whole
    // program.
    struct Aufraeumen {
        std::filesystem::path p;
        ~Aufraeumen() {
            std::error_code f;
            std::filesystem::remove_all(p, f);
        }
    } aufraeumen{ordner};
    // Both model files get the same content, so no case leaves one of them usable. Empty content
    // still creates the files, with zero bytes.
    const auto schreiben = [&](const std::vector<char>& inhalt) {
        for (const char* name : {Segmentierung::kQuadratisch, Segmentierung::kQuer}) {
            std::ofstream o(ordner / name, std::ios::binary);
            o.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
        }
    };
    std::vector<char> echt;
    {
        // If the real model is not there, the stream yields nothing and echt stays empty. The test
        // then runs without the cut-short case instead of failing, which is why it does not demand
        // the models at its start.
        std::ifstream e(Segmentierung::ordner() / Segmentierung::kQuadratisch, std::ios::binary);
        echt.assign(std::istreambuf_iterator<char>(e), {});
    }
    struct Fall {
        const char* was;
        std::vector<char> inhalt;
        // Tells a missing file from an empty one, as both have empty content.
        bool datei;
    };
    std::vector<Fall> faelle = {{"fehlt", {}, false},
                                {"leer", {}, true},
                                {"kein Modell", std::vector<char>(4000, 'x'), true}};
    if (echt.size() > 1000) faelle.push_back({"abgeschnitten", std::vector<char>(echt.begin(), echt.begin() + echt.size() / 2), true});
    for (const Fall& f : faelle) {
        // Clears what the previous case wrote. Removing a file that does not exist is no error, so
        // the first pass needs no special treatment.
        std::filesystem::remove(ordner / Segmentierung::kQuadratisch);
        std::filesystem::remove(ordner / Segmentierung::kQuer);
        if (f.datei) schreiben(f.inhalt);
        // Built anew for each case, and only after the files are in place, so that it meets this
        // case's content.
        const VwVision::Umgebung u = VwVision::Umgebung::aus(ordner, nullptr);
        ASSERT_TRUE(u.fehlendesModell()) << f.was;
        EXPECT_NE(u.fehlendesModell()->find(Segmentierung::kQuadratisch), std::string::npos) << *u.fehlendesModell();
        for (const bool mitNiemand : {false, true})
            EXPECT_EQ(VwVision::portrait(a.rgb, a.b, a.h, mitNiemand, u).fall, Ergebnis::Fall::fehler) << f.was;
        EXPECT_FALSE(VwVision::personMaske(a.rgb, a.b, a.h, u)) << f.was;
    }
    // No environment at all: the same.
    EXPECT_EQ(VwVision::portrait(a.rgb, a.b, a.h, true, VwVision::Umgebung{}).fall, Ergebnis::Fall::fehler);
    EXPECT_FALSE(VwVision::personMaske(a.rgb, a.b, a.h, VwVision::Umgebung{}));
}

TEST(VwVision, PersonAnteilGenauEinskommafuenfProzent) {
    struct Zeile {
        int b, h, zahl;
        bool person;
    };
    // 0.015 × b × h in single precision must not exceed the count.
    for (const Zeile z : {Zeile{50, 40, 30, true}, Zeile{50, 40, 29, false}, Zeile{100, 100, 150, true},
                          Zeile{100, 100, 149, false}, Zeile{10, 10, 2, true}, Zeile{10, 10, 1, false}}) {
        // With 128 as the lowest person value, the count alone decides. 10 × 10 gives a limit of
        // 1.5, so 2 pixels are enough and 1 is not; 50 × 40 gives exactly 30, and 30 already
        // counts.
        Bytes m(static_cast<std::size_t>(z.b) * z.h, 127);  // 127 is no person
        std::fill_n(m.begin(), z.zahl, 128);
        EXPECT_EQ(VwVision::istPerson(m, z.b, z.h), z.person) << z.b << "x" << z.h << " " << z.zahl;
    }
}

// Whatever the picture's size and shape, the mask has one byte a pixel.
TEST(VwVision, MaskeHatDieGroesseDesBildes) {
    MODELLE_NOETIG();
    const cv::Mat foto = PersonFotos::original(PersonFotos::alle()[1]);
    ASSERT_FALSE(foto.empty());
    // The sizes are wide, tall, odd and tiny, and the photo is squeezed into them without keeping
    // its proportions.
    for (const auto& [b, h] : {std::pair{317, 203}, std::pair{120, 400}, std::pair{512, 288}, std::pair{33, 17}}) {
        cv::Mat klein, rgb;
        cv::resize(foto, klein, cv::Size(b, h), 0, 0, cv::INTER_AREA);
        cv::cvtColor(klein, rgb, cv::COLOR_BGR2RGB);
        const Bytes p(rgb.data, rgb.data + rgb.total() * 3);
        const auto m = VwVision::personMaske(p, b, h, modelle());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->size(), static_cast<std::size_t>(b) * h);
        const Ergebnis e = VwVision::portrait(p, b, h, true, modelle());
        // A squeezed or tiny picture may show no recognisable person, so the portrait is checked
        // only where it found one. The live mask above must exist in every case.
        if (e.istPerson()) {
            EXPECT_EQ(e.portrait.maske.size(), static_cast<std::size_t>(b) * h);
        }
    }
}

TEST(VwVision, GleichGrosseGesichterUndFehlendeMerkmale) {
    MODELLE_NOETIG();
    const PersonFotos::Bild a = PersonFotos::laden(PersonFotos::alle()[0]);
    ASSERT_FALSE(a.leer());
    // Two faces of the same area: the first one reported wins. Neither has
    // landmark regions: the portrait has the box and no landmarks.
    FesteGesichtsQuelle::Gesicht erstes, zweites;
    erstes.fund.rechteck = {150.0f, 80.0f, 120.0f, 150.0f};
    zweites.fund.rechteck = erstes.fund.rechteck;
    // Only the position moves, from x = 150 to 190; width and height stay, so the areas tie
    // exactly.
    zweites.fund.rechteck.x += 40.0f;
    for (const bool umgekehrt : {false, true}) {
        // Running both orders shows that the place in the list decides and not the position in the
        // picture: x = 150 is expected first, then 190.
        auto liste = umgekehrt ? std::vector{zweites, erstes} : std::vector{erstes, zweites};
        const Ergebnis e = VwVision::portrait(a.rgb, a.b, a.h, true, mitGesichtern(std::make_shared<FesteGesichtsQuelle>(liste)));
        ASSERT_TRUE(e.istPerson());
        ASSERT_TRUE(e.portrait.gesicht);
        EXPECT_FLOAT_EQ(e.portrait.gesicht->x, liste[0].fund.rechteck.x);
        EXPECT_TRUE(e.portrait.merkmale.empty());
    }
    // A face with regions: their centres; a face of no size counts as none.
    FesteGesichtsQuelle::Gesicht mitRegionen = erstes;
    // The centre is the mean of the points: (200 + 204) / 2 = 202 and (160 + 170) / 2 = 165.
    mitRegionen.regionen.nase = {{200.0f, 160.0f}, {204.0f, 170.0f}};
    mitRegionen.regionen.linkesAuge = {{180.0f, 150.0f}};
    const Ergebnis r = VwVision::portrait(
        a.rgb, a.b, a.h, true,
        mitGesichtern(std::make_shared<FesteGesichtsQuelle>(std::vector<FesteGesichtsQuelle::Gesicht>{mitRegionen})));
    ASSERT_TRUE(r.istPerson());
    ASSERT_EQ(r.portrait.merkmale.count("nose"), 1u);
    EXPECT_FLOAT_EQ(r.portrait.merkmale.at("nose").x, 202.0f);
    EXPECT_FLOAT_EQ(r.portrait.merkmale.at("nose").y, 165.0f);
    // A landmark whose region has no points is left out of the map, so readers must ask for it
    // before using it.
    EXPECT_EQ(r.portrait.merkmale.count("rightEye"), 0u);
    FesteGesichtsQuelle::Gesicht kaputt;
    // One infinite value is enough to drop the face, although the other numbers are ordinary. The
    // result is still a person, only without a face box.
    kaputt.fund.rechteck = {std::numeric_limits<float>::infinity(), 0, 10, 10};
    const Ergebnis k = VwVision::portrait(
        a.rgb, a.b, a.h, true, mitGesichtern(std::make_shared<FesteGesichtsQuelle>(std::vector<FesteGesichtsQuelle::Gesicht>{kaputt})));
    ASSERT_TRUE(k.istPerson());
    EXPECT_FALSE(k.portrait.gesicht);
}

TEST(VwVision, FotoMitDemProgrammEigenenGesichtsfinder) {
    MODELLE_NOETIG();
    const cv::Mat foto = SehHilfen::ladeFoto(SehHilfen::mann1.datei);
    ASSERT_FALSE(foto.empty()) << "opencv-doc fehlt";
    cv::Mat klein, rgb;
    // The smaller ratio wins, so the picture fits into 384 × 288 with its proportions kept. A
    // photo of 800 × 600 gives 0.48 on both sides and fills the frame exactly.
    const double s = std::min(384.0 / foto.cols, 288.0 / foto.rows);
    cv::resize(foto, klein, cv::Size(), s, s, cv::INTER_AREA);
    cv::cvtColor(klein, rgb, cv::COLOR_BGR2RGB);
    const Bytes p(rgb.data, rgb.data + rgb.total() * 3);
    const Ergebnis e = VwVision::portrait(p, rgb.cols, rgb.rows, true, mitGesichtern(GesichtsErkennung::standardQuelle()));
    ASSERT_TRUE(e.istPerson());
    ASSERT_EQ(e.portrait.maske.size(), rgb.total());
    ASSERT_TRUE(e.portrait.gesicht);
    // The middle between the eyes (hand-marked) lies in the face box and in the mask.
    const Punkt mitte = (SehHilfen::mann1.linkesAuge + SehHilfen::mann1.rechtesAuge) * (0.5f * static_cast<float>(s));
    const Gesichtsrechteck& g = *e.portrait.gesicht;
    EXPECT_TRUE(mitte.x > g.x && mitte.x < g.x + g.b && mitte.y > g.y && mitte.y < g.y + g.h);
    EXPECT_GE(e.portrait.maske[static_cast<std::size_t>(mitte.y) * rgb.cols + static_cast<std::size_t>(mitte.x)], 128);
    // Each key counts 0 or 1, so a sum of 2 means that both eyes were found.
    EXPECT_EQ(e.portrait.merkmale.count("leftEye") + e.portrait.merkmale.count("rightEye"), 2u);
}

}  // namespace
