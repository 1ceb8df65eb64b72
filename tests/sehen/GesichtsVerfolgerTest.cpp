// Detection and tracking with an injected face source, a worker that runs
// jobs when the test says and a clock the test sets.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>
#include <stdexcept>

#include "GesichtsErkennung.h"
#include "GesichtsVerfolger.h"
#include "SehHilfen.h"

namespace {

class HandArbeiter final : public Arbeiter {
public:
    void einreihen(std::function<void()> arbeit) override { offen.push_back(std::move(arbeit)); }
    void alle() {
        auto jetzt = std::move(offen);
        offen.clear();
        for (auto& a : jetzt) a();
    }
    std::deque<std::function<void()>> offen;
};

FesteGesichtsQuelle::Gesicht gesichtBei(float x, float y, float b = 50.0f, float h = 60.0f) {
    return {GesichtsFund{{x, y, b, h}, std::nullopt}, {}};
}

void erwartePunkte(const std::vector<Punkt>& ist, const std::vector<Punkt>& soll, float toleranz, const char* was) {
    ASSERT_EQ(ist.size(), soll.size()) << was;
    for (std::size_t i = 0; i < ist.size(); ++i) EXPECT_LT(laenge(ist[i] - soll[i]), toleranz) << was << " Punkt " << i;
}

std::vector<Punkt> verschoben(const std::vector<Punkt>& p, Punkt d) {
    std::vector<Punkt> r;
    for (const Punkt& q : p) r.push_back(q + d);
    return r;
}

// A tracker over a still textured picture, with its clock in `t`.
struct Aufbau {
    std::shared_ptr<FesteGesichtsQuelle> quelle = std::make_shared<FesteGesichtsQuelle>();
    HandArbeiter arbeiter;
    GesichtsVerfolger verfolger{quelle, arbeiter};
    double t = 0.0;
    ArbeitsBild bild = SehHilfen::bewegt(160, 120, SehHilfen::ruhe());

    Aufbau() { verfolger.uhr = [this] { return t; }; }
    std::optional<std::vector<Punkt>> bei(double zeit) {
        t = zeit;
        return verfolger.aktualisieren(bild);
    }
    // First detection submitted at 0 and taken over at 0.04.
    std::vector<Punkt> gefunden(float x = 40.0f, float y = 25.0f) {
        quelle->setzen({gesichtBei(x, y)});
        EXPECT_FALSE(bei(0.0).has_value());
        arbeiter.alle();
        auto p = bei(0.04);
        EXPECT_TRUE(p.has_value());
        return p.value_or(std::vector<Punkt>{});
    }
};

}  // namespace

TEST(GesichtsErkennung, GroesstesGesichtUndGier) {
    const ArbeitsBild bild = SehHilfen::bewegt(64, 48, SehHilfen::ruhe());
    FesteGesichtsQuelle q({gesichtBei(0, 0, 10, 10), gesichtBei(20, 5, 20, 20), gesichtBei(40, 5, 10, 40)});
    auto p = GesichtsErkennung::erkennen(bild, q);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, GesichtsPunkte::aus({20, 5, 20, 20}, {}));

    // Equal areas keep the first one reported.
    FesteGesichtsQuelle gleich({gesichtBei(0, 0, 20, 20), gesichtBei(30, 0, 10, 40)});
    EXPECT_EQ(*GesichtsErkennung::erkennen(bild, gleich), GesichtsPunkte::aus({0, 0, 20, 20}, {}));

    // A face turned too far counts as none; the yaw of a smaller face does not matter.
    auto gedreht = gesichtBei(0, 0, 30, 30);
    gedreht.fund.gier = -0.66f;
    auto klein = gesichtBei(40, 0, 5, 5);
    klein.fund.gier = 1.2f;
    EXPECT_FALSE(GesichtsErkennung::erkennen(bild, *std::make_unique<FesteGesichtsQuelle>(
                                                        std::vector<FesteGesichtsQuelle::Gesicht>{gedreht, klein}))
                     .has_value());
    gedreht.fund.gier = 0.64f;
    EXPECT_TRUE(GesichtsErkennung::erkennen(bild, *std::make_unique<FesteGesichtsQuelle>(
                                                       std::vector<FesteGesichtsQuelle::Gesicht>{gedreht, klein}))
                    .has_value());

    FesteGesichtsQuelle leer;
    EXPECT_FALSE(GesichtsErkennung::erkennen(bild, leer).has_value());
}

TEST(GesichtsErkennung, RegionenWerdenMerkmale) {
    const ArbeitsBild bild = SehHilfen::bewegt(64, 48, SehHilfen::ruhe());
    auto g = gesichtBei(0, 0, 100, 120);
    g.regionen.linkesAuge = {{70, 40}, {74, 44}};  // reported on the image's right: swapped
    g.regionen.rechtesAuge = {{28, 41}, {32, 45}};
    g.regionen.aeussereLippen = {{30, 95}, {50, 90}, {70, 95}, {50, 100}};
    // No nose: its default stays.
    FesteGesichtsQuelle q({g});
    const auto p = GesichtsErkennung::erkennen(bild, q);
    ASSERT_TRUE(p.has_value());
    Merkmale m{{"leftEye", {72, 42}}, {"rightEye", {30, 43}}, {"outerLips", {50, 95}}};
    for (const auto& [name, wert] : GesichtsPunkte::lippen(g.regionen.aeussereLippen)) m[name] = wert;
    EXPECT_EQ(*p, GesichtsPunkte::aus({0, 0, 100, 120}, m));
    EXPECT_EQ((*p)[20].x, 30.0f);
    EXPECT_EQ((*p)[26].y, 90.0f);
    EXPECT_EQ((*p)[27].y, 100.0f);
}

TEST(GesichtsErkennung, FehlerDerQuelleIstKeinGesicht) {
    struct Kaputt : GesichtsQuelle {
        std::vector<GesichtsFund> finden(const ArbeitsBild&) override { throw std::runtime_error("kaputt"); }
        GesichtsRegionen regionen(const ArbeitsBild&, const GesichtsFund&) override { return {}; }
    } kaputt;
    EXPECT_FALSE(GesichtsErkennung::erkennen(SehHilfen::bewegt(8, 8, SehHilfen::ruhe()), kaputt).has_value());
}

TEST(GesichtsErkennung, ArbeitsfadenArbeitetDerReiheNach) {
    std::vector<int> reihe;
    {
        Arbeitsfaden faden("test.faden");
        for (int i = 0; i < 5; ++i) faden.einreihen([&reihe, i] { reihe.push_back(i); });
        faden.einreihen([] { throw std::runtime_error("wird verschluckt"); });
        faden.einreihen([&reihe] { reihe.push_back(9); });
        faden.abwarten();
        EXPECT_EQ(reihe, (std::vector<int>{0, 1, 2, 3, 4, 9}));
    }
    // A job on the real worker: submitted at once, taken when finished.
    Arbeitsfaden faden("test.auftrag");
    auto quelle = std::make_shared<FesteGesichtsQuelle>(std::vector<FesteGesichtsQuelle::Gesicht>{gesichtBei(1, 2, 30, 30)});
    auto auftrag = GesichtsErkennung::Auftrag::starten(
        std::make_shared<const ArbeitsBild>(SehHilfen::bewegt(64, 48, SehHilfen::ruhe())), quelle, faden);
    faden.abwarten();
    ASSERT_TRUE(auftrag->fertig());
    EXPECT_EQ(auftrag->ergebnis(), GesichtsPunkte::aus({1, 2, 30, 30}, {}));
}

TEST(GesichtsErkennung, VorladenLaedtAufDemArbeiterVorDerErstenErkennung) {
    // A source that notes where and in which order it was asked.
    struct Merkend : GesichtsQuelle {
        std::vector<std::string> reihe;
        std::thread::id ladeFaden;
        std::vector<GesichtsFund> finden(const ArbeitsBild&) override {
            reihe.push_back("finden");
            return {};
        }
        GesichtsRegionen regionen(const ArbeitsBild&, const GesichtsFund&) override { return {}; }
        void laden() override {
            reihe.push_back("laden");
            ladeFaden = std::this_thread::get_id();
        }
    };
    auto quelle = std::make_shared<Merkend>();
    Arbeitsfaden faden("test.vorladen");
    GesichtsErkennung::vorladen(quelle, faden);
    auto auftrag = GesichtsErkennung::Auftrag::starten(
        std::make_shared<const ArbeitsBild>(SehHilfen::bewegt(32, 24, SehHilfen::ruhe())), quelle, faden);
    faden.abwarten();
    EXPECT_EQ(quelle->reihe, (std::vector<std::string>{"laden", "finden"}));
    EXPECT_NE(quelle->ladeFaden, std::this_thread::get_id());
    EXPECT_NE(quelle->ladeFaden, std::thread::id());
    // No source, nothing queued.
    GesichtsErkennung::vorladen(nullptr, faden);
    faden.abwarten();
}

TEST(GesichtsVerfolger, ErsteErkennungUndTakt) {
    Aufbau a;
    a.quelle->setzen({gesichtBei(40, 25)});
    EXPECT_FALSE(a.bei(0.0).has_value());
    ASSERT_EQ(a.arbeiter.offen.size(), 1u);  // the first frame submits
    EXPECT_FALSE(a.bei(0.02).has_value());   // still running: nothing new
    EXPECT_EQ(a.arbeiter.offen.size(), 1u);
    a.arbeiter.alle();
    const auto p = a.bei(0.04);
    ASSERT_TRUE(p.has_value());
    erwartePunkte(*p, GesichtsPunkte::aus({40, 25, 50, 60}, {}), 0.05f, "übernommen");
    EXPECT_EQ(a.verfolger.seit(), 0.04);
    EXPECT_TRUE(a.arbeiter.offen.empty());  // 0.04 after the last submission: too soon
    EXPECT_TRUE(a.bei(0.08).has_value());
    EXPECT_TRUE(a.arbeiter.offen.empty());
    EXPECT_TRUE(a.bei(0.09).has_value());
    EXPECT_EQ(a.arbeiter.offen.size(), 1u);
}

TEST(GesichtsVerfolger, VeraltetesErgebnisWirdVerworfen) {
    Aufbau a;
    a.quelle->setzen({gesichtBei(40, 25)});
    a.bei(0.0);
    a.arbeiter.alle();
    EXPECT_FALSE(a.bei(0.75).has_value());
    EXPECT_FALSE(a.verfolger.punkte().has_value());
    EXPECT_FALSE(a.verfolger.seit().has_value());
    EXPECT_EQ(a.arbeiter.offen.size(), 1u);  // and the next job goes out at once
    // 0.7 s exactly is still in time.
    Aufbau b;
    b.quelle->setzen({gesichtBei(40, 25)});
    b.bei(0.0);
    b.arbeiter.alle();
    EXPECT_TRUE(b.bei(0.7).has_value());
}

TEST(GesichtsVerfolger, NaheErkennungWirdGemischtFerneSpringt) {
    Aufbau a;
    const std::vector<Punkt> alt = a.gefunden();
    a.bei(0.1);  // submits the second job
    ASSERT_EQ(a.arbeiter.offen.size(), 1u);
    // 3 px off with an eye distance of 18: within 0.6 eye distances.
    a.quelle->setzen({gesichtBei(43, 27)});
    a.arbeiter.alle();
    const auto p = a.bei(0.14);
    ASSERT_TRUE(p.has_value());
    erwartePunkte(*p, verschoben(alt, {0.9f, 0.6f}), 0.05f, "70/30");
    EXPECT_EQ(a.verfolger.seit(), 0.04);

    a.bei(0.25);
    a.quelle->setzen({gesichtBei(90, 40)});
    a.arbeiter.alle();
    const auto q = a.bei(0.3);
    ASSERT_TRUE(q.has_value());
    erwartePunkte(*q, GesichtsPunkte::aus({90, 40, 50, 60}, {}), 0.05f, "Sprung");
    EXPECT_EQ(a.verfolger.seit(), 0.3);  // a jump restarts the face's time
}

TEST(GesichtsVerfolger, OhneErgebnisIstDasGesichtWeg) {
    Aufbau a;
    a.gefunden();
    a.bei(0.1);
    a.quelle->setzen({});
    a.arbeiter.alle();
    EXPECT_FALSE(a.bei(0.15).has_value());
    EXPECT_FALSE(a.verfolger.punkte().has_value());
    EXPECT_FALSE(a.verfolger.seit().has_value());
}

TEST(GesichtsVerfolger, GleitenNachDerLetztenErkennung) {
    Aufbau a;
    const std::vector<Punkt> alt = a.gefunden();
    a.bei(0.1);  // a job that does not finish
    for (double t : {0.2, 0.4, 0.54}) EXPECT_TRUE(a.bei(t).has_value()) << t;
    EXPECT_FALSE(a.bei(0.55).has_value());
    ASSERT_TRUE(a.verfolger.punkte().has_value());  // kept and followed, only withheld
    erwartePunkte(*a.verfolger.punkte(), alt, 0.05f, "gleitend");
    EXPECT_TRUE(a.verfolger.seit().has_value());
    EXPECT_EQ(a.arbeiter.offen.size(), 1u);
    // The job submitted at 0.1 ends late: at 0.9 its result is stale and clears the points.
    a.arbeiter.alle();
    EXPECT_FALSE(a.bei(0.9).has_value());
    EXPECT_FALSE(a.verfolger.punkte().has_value());
}

TEST(GesichtsVerfolger, FlussVerlorenUndNeueGroesse) {
    Aufbau a;
    a.gefunden();
    const ArbeitsBild flach(160, 120, std::vector<std::uint8_t>(160 * 120 * 4, 100));
    a.t = 0.06;
    EXPECT_FALSE(a.verfolger.aktualisieren(flach).has_value());
    EXPECT_FALSE(a.verfolger.punkte().has_value());
    EXPECT_FALSE(a.verfolger.seit().has_value());

    Aufbau b;
    b.gefunden();
    b.bei(0.1);
    ASSERT_EQ(b.arbeiter.offen.size(), 1u);
    const int anfragen = b.quelle->anfragen();
    b.t = 0.15;
    EXPECT_FALSE(b.verfolger.aktualisieren(SehHilfen::bewegt(128, 96, SehHilfen::ruhe())).has_value());
    EXPECT_FALSE(b.verfolger.punkte().has_value());
    EXPECT_FALSE(b.verfolger.seit().has_value());
    ASSERT_EQ(b.arbeiter.offen.size(), 2u);  // the given-up job and a fresh one
    b.arbeiter.alle();
    EXPECT_EQ(b.quelle->anfragen(), anfragen + 1);  // the given-up job did not detect
}

TEST(GesichtsVerfolger, ZuruecksetzenGibtDenAuftragAuf) {
    Aufbau a;
    a.quelle->setzen({gesichtBei(40, 25)});
    a.bei(0.0);
    a.verfolger.zuruecksetzen();
    EXPECT_FALSE(a.verfolger.hatAuftrag());
    a.arbeiter.alle();
    EXPECT_EQ(a.quelle->anfragen(), 0);
    // The clock starts over: the next frame submits at once.
    EXPECT_FALSE(a.bei(0.01).has_value());
    EXPECT_EQ(a.arbeiter.offen.size(), 1u);
}

TEST(GesichtsVerfolger, FolgtEinemBewegtenGesicht) {
    Aufbau a;
    a.gefunden(40, 25);
    // The picture moves 2 px right and 1 px down per frame; no detections arrive.
    a.bei(0.1);
    std::optional<std::vector<Punkt>> p;
    for (int i = 1; i <= 5; ++i) {
        a.bild = SehHilfen::bewegt(160, 120, SehHilfen::um(0, 1, {}, {2.0f * i, 1.0f * i}));
        p = a.bei(0.1 + 0.05 * i);
    }
    ASSERT_TRUE(p.has_value());
    erwartePunkte(*p, GesichtsPunkte::aus({50, 30, 50, 60}, {}), 0.1f, "mitgeführt");
}
