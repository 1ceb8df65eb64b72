// The whole way through the real person segmentation with a player who is
// in view from the first frame and never leaves: a crop of opencv-doc's
// street clip around a man standing on the lawn, enlarged to 300 x 400, held
// with camera noise. The
// live checks teach a private plate, the analysis freezes the first frame,
// and once an effect has taken the person away, the area where the person
// stood must show background, not a faded copy of the person: of the pixels
// inside the person's outline in the first frame (drawn by hand), at most
// 10 % may still look like that frame, also after the plate has watched
// the player for a while. Only the clock, the queues (run by the test) and
// the face source (none) are fixed.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "NativEisUndZerspringen.h"
#include "NativFluessigmetall.h"
#include "NativPredatorTarnung.h"
#include "NativZerfallZuAsche.h"
#include "PersonFotos.h"
#include "Sehprotokoll.h"
#include "VwTestHilfen.h"

namespace {

constexpr int kAnalyseB = 300, kAnalyseH = 400;

// The clip around the man as the effects receive it: its first frame, held
// (the player never leaves, so nothing is ever seen behind him), with a
// little camera noise of its own in every frame after the first.
const std::vector<BGRABild>& clip() {
    static const std::vector<BGRABild> bilder = [] {
        std::vector<BGRABild> v;
        const cv::Mat b = PersonFotos::clipBild(PersonFotos::clip, 0);
        if (b.empty()) return v;
        cv::Mat gross;
        cv::resize(b(cv::Rect(208, 200, 120, 160)), gross, cv::Size(kAnalyseB, kAnalyseH), 0, 0, cv::INTER_LINEAR);
        std::mt19937 zufall(5);
        std::uniform_int_distribution<int> rauschen(-3, 3);
        for (int i = 0; i < 14; ++i) {
            BGRABild x(kAnalyseB, kAnalyseH);
            for (int y = 0; y < kAnalyseH; ++y)
                for (int xx = 0; xx < kAnalyseB; ++xx) {
                    const cv::Vec3b p = gross.at<cv::Vec3b>(y, xx);
                    uint8_t* q = x.pixel(xx, y);
                    for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(std::clamp(p[c] + (i ? rauschen(zufall) : 0), 0, 255));
                    q[3] = 255;
                }
            v.push_back(std::move(x));
        }
        return v;
    }();
    return bilder;
}

// The share of the person's pixels in the first frame whose three channels
// all lie within 12 of that frame in `bild`.
double geisterAnteil(const BGRABild& bild) {
    const auto maske = PersonFotos::gezeichnet("strasse1", kAnalyseB, kAnalyseH);
    const BGRABild& erstes = clip().front();
    std::size_t innen = 0, gleich = 0;
    for (int y = 0; y < kAnalyseH; ++y)
        for (int x = 0; x < kAnalyseB; ++x) {
            if (!maske[size_t(y) * kAnalyseB + x]) continue;
            ++innen;
            bool nah = true;
            for (int c = 0; c < 3; ++c) nah = nah && std::abs(int(bild.pixel(x, y)[c]) - int(erstes.pixel(x, y)[c])) <= 12;
            gleich += nah;
        }
    return innen ? double(gleich) / double(innen) : 1.0;
}

struct Welt {
    std::shared_ptr<vwtest::HandArbeiter> analyse = std::make_shared<vwtest::HandArbeiter>();
    std::shared_ptr<vwtest::HandArbeiter> live = std::make_shared<vwtest::HandArbeiter>();
    VwPlatte platte;
    VwVision::Umgebung umgebung = VwVision::Umgebung::aus(Segmentierung::ordner(), nullptr);

    ~Welt() {
        analyse->verwerfen();
        live->verwerfen();
    }
    std::shared_ptr<const VwDienste> dienste() {
        auto d = std::make_shared<VwDienste>();
        d->analyse = analyse;
        d->live = live;
        const VwVision::Umgebung u = umgebung;
        d->portrait = [u](const std::vector<uint8_t>& rgb, int b, int h, bool mitNiemand) {
            return VwVision::portrait(rgb, b, h, mitNiemand, u);
        };
        d->personMaske = [u](const std::vector<uint8_t>& rgb, int b, int h) { return VwVision::personMaske(rgb, b, h, u); };
        d->platte = &platte;
        return d;
    }
    void arbeiten() {
        while (analyse->offen() || live->offen()) {
            analyse->alle();
            live->alle();
        }
    }
};

// Plays a transformation on the clip. The clip runs on 0.31 s a frame, so
// the live checks teach the plate while the player stands there; after
// 2.5 s a skipped frame restarts the effect, which freezes the player anew
// with the plate in its state then, and plays (live checks, background
// renewal) until the transformation time reaches `bis`. Returns that frame.
template <class E>
BGRABild spielen(const std::string& name, double bis) {
    Welt welt;
    vwtest::Lauf lauf(nurEffekte<E>());
    auto* e = effektVon<E>(lauf.p, name);
    EXPECT_NE(e, nullptr) << name;
    if (!e) return BGRABild(kAnalyseB, kAnalyseH);
    e->diensteSetzen(welt.dienste());
    Zeit::Ersatz uhr(50.0);
    int32_t nr = 1;
    std::size_t i = 0;
    const auto naechstes = [&] {
        const BGRABild& b = clip()[std::min(i++, clip().size() - 1)];
        BGRABild aus = lauf.bild(*e, b, nr++);
        welt.arbeiten();
        return aus;
    };
    for (; Zeit::jetzt() < 52.5; uhr.weiter(0.31)) naechstes();
    EXPECT_EQ(e->phase(), VwVerwandlung::Phase::spielen) << name << ": the player of the first frame is found";
    ++nr;  // a skipped frame: restart and a new freeze
    naechstes();
    naechstes();
    EXPECT_EQ(e->phase(), VwVerwandlung::Phase::spielen) << name;
    const VwVorbereitung* v = e->szene();
    if (v) {
        EXPECT_EQ(v->segmentierung, "Apple Vision") << name;
    }
    const double start = Zeit::jetzt();
    BGRABild aus(kAnalyseB, kAnalyseH);
    while (Zeit::jetzt() - start < bis) {
        uhr.setzen(std::min(Zeit::jetzt() + 0.31, start + bis));
        aus = naechstes();
    }
    // The renewed background of the last checks, taken over.
    return naechstes();
}

#define CLIP_NOETIG()                                                                              \
    do {                                                                                           \
        ASSERT_FALSE(VwVision::Umgebung::aus(Segmentierung::ordner(), nullptr).fehlendesModell()) \
            << "scripts/setup.sh fetches the models";                                              \
        ASSERT_GE(clip().size(), 10u) << PersonFotos::clip;                                        \
    } while (false)

}  // namespace

TEST(VerwandlungEcht, AscheLaesstKeinenGeist) {
    CLIP_NOETIG();
    // The end of the crumbling is held from E to E + 1.9 s (E the plan's end, at most 5 s).
    const BGRABild ende = spielen<NativZerfallZuAsche>("Zerfall zu Asche", 6.0);
    const double anteil = geisterAnteil(ende);
    std::cout << "Geist Asche " << anteil << "\n";
    EXPECT_LE(anteil, 0.10);
}

TEST(VerwandlungEcht, EisLaesstKeinenGeist) {
    CLIP_NOETIG();
    // The end held: the shards have fallen (6.8 s to 8.8 s).
    const BGRABild ende = spielen<NativEisUndZerspringen>("Eis & Zerspringen", 8.0);
    const double anteil = geisterAnteil(ende);
    std::cout << "Geist Eis " << anteil << "\n";
    EXPECT_LE(anteil, 0.10);
}

TEST(VerwandlungEcht, MetallLaesstKeinenGeist) {
    CLIP_NOETIG();
    // Melted into a pool from 7.7 s on.
    const BGRABild ende = spielen<NativFluessigmetall>("Flüssigmetall-Schmelze", 8.5);
    const double anteil = geisterAnteil(ende);
    std::cout << "Geist Metall " << anteil << "\n";
    EXPECT_LE(anteil, 0.10);
}

TEST(VerwandlungEcht, TarnungLaesstKeinenGeist) {
    CLIP_NOETIG();
    Welt welt;
    Effektliste l;
    l.push_back([] { return std::make_unique<NativPredatorTarnung>(77); });
    vwtest::Lauf lauf(l);
    auto* e = effektVon<NativPredatorTarnung>(lauf.p, "Predator-Tarnung");
    ASSERT_NE(e, nullptr);
    e->diensteSetzen(welt.dienste());
    Zeit::Ersatz uhr(100.0);
    int32_t nr = 1;
    // The analyses run back to back: the first one already has the player.
    lauf.bild(*e, clip()[0], nr++);
    welt.live->alle();
    lauf.bild(*e, clip()[1], nr++);
    ASSERT_NE(e->daten(), nullptr) << "the player of the first frame is found";
    ASSERT_TRUE(e->eingeschaltet());
    // Engaged after 1.6 s, before the first glitch (6.6 s at the earliest).
    BGRABild an(kAnalyseB, kAnalyseH);
    for (std::size_t i = 2; Zeit::jetzt() < 102.5; ++i) {
        uhr.weiter(0.31);
        an = lauf.bild(*e, clip()[std::min(i, clip().size() - 1)], nr++);
        welt.live->alle();
    }
    ASSERT_EQ(e->param().glitch, 0);
    const double anteil = geisterAnteil(an);
    std::cout << "Geist Tarnung " << anteil << "\n";
    EXPECT_LE(anteil, 0.10);
}

// The live checks on the clip teach the plate only around the player: inside
// the drawn outline nothing is learned, on the lawn and the path beside the
// player almost everything.
TEST(VerwandlungEcht, PlatteLerntNurNebenDemSpieler) {
    CLIP_NOETIG();
    const VwVision::Umgebung u = VwVision::Umgebung::aus(Segmentierung::ordner(), nullptr);
    VwPlatte platte;
    for (std::size_t i = 0; i < 4; ++i) {
        const BGRABild& b = clip()[i];
        std::vector<uint8_t> rgb;
        for (int y = 0; y < kAnalyseH; ++y)
            for (int x = 0; x < kAnalyseB; ++x) rgb.insert(rgb.end(), {b.pixel(x, y)[2], b.pixel(x, y)[1], b.pixel(x, y)[0]});
        const auto m = VwVision::personMaske(rgb, kAnalyseB, kAnalyseH, u);
        ASSERT_TRUE(m);
        platte.lernen(rgb, kAnalyseB, kAnalyseH, *m);
    }
    const auto s = platte.stand();
    ASSERT_TRUE(s);
    const auto person = PersonFotos::gezeichnet("strasse1", kAnalyseB, kAnalyseH);
    std::size_t innen = 0, innenGelernt = 0, aussen = 0, aussenGelernt = 0;
    for (int y = 0; y < kAnalyseH; ++y)
        for (int x = 0; x < kAnalyseB; ++x) {
            const std::size_t i = size_t(y) * kAnalyseB + x;
            // Beside: at least 30 columns away from the outline's box (x 116 … 182).
            const bool daneben = x < 86 || x > 212;
            if (person[i]) {
                ++innen;
                innenGelernt += s->konfidenz[i] > 0.0f;
            } else if (daneben) {
                ++aussen;
                aussenGelernt += s->konfidenz[i] > 0.9f;
            }
        }
    EXPECT_LE(double(innenGelernt) / double(innen), 0.02);
    EXPECT_GE(double(aussenGelernt) / double(aussen), 0.95);
}

// A model folder without models: one log line naming the file; with the
// program's models, none.
TEST(VerwandlungEcht, FehlendesModellEineZeile) {
    std::vector<std::string> zeilen;
    const auto alt = Sehprotokoll::zielSetzen([&](std::string_view z) { zeilen.emplace_back(z); });
    const auto leer = std::filesystem::temp_directory_path() / "vw-keine-modelle-hier";
    EXPECT_FALSE(VwDienste::modelleMelden(VwVision::Umgebung::aus(leer, nullptr)));
    const bool da = VwDienste::modelleMelden(VwVision::Umgebung::aus(Segmentierung::ordner(), nullptr));
    Sehprotokoll::zielSetzen(alt);
    EXPECT_TRUE(da);
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_NE(zeilen[0].find("Segmentierungsmodell fehlt"), std::string::npos) << zeilen[0];
    EXPECT_NE(zeilen[0].find((leer / Segmentierung::kQuadratisch).string()), std::string::npos) << zeilen[0];
}

// Without models the analysis falls back to the contour (GrabCut) and the
// live checks make no mask: the effect plays all the same, the plate stays
// empty, and nothing waits.
TEST(VerwandlungEcht, OhneModellKontrastkontur) {
    ASSERT_GE(clip().size(), 10u);
    Welt welt;
    welt.umgebung = VwVision::Umgebung::aus(std::filesystem::temp_directory_path() / "vw-keine-modelle-hier", nullptr);
    vwtest::Lauf lauf(nurEffekte<NativZerfallZuAsche>());
    auto* e = effektVon<NativZerfallZuAsche>(lauf.p, "Zerfall zu Asche");
    ASSERT_NE(e, nullptr);
    e->diensteSetzen(welt.dienste());
    Zeit::Ersatz uhr(10.0);
    int32_t nr = 1;
    for (std::size_t i = 0; i < 4; ++i, uhr.weiter(0.31)) {
        lauf.bild(*e, clip()[i], nr++);
        welt.arbeiten();
    }
    ASSERT_EQ(e->phase(), VwVerwandlung::Phase::spielen);
    ASSERT_NE(e->szene(), nullptr);
    EXPECT_EQ(e->szene()->segmentierung, "Kontrastkontur");
    EXPECT_FALSE(welt.platte.stand());
}
