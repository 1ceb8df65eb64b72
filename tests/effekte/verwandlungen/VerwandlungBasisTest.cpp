// The transformation base on llvmpipe with a fake vision layer, hand-run
// queues and a replaced clock: the phases, watch mode and its hint, restarts,
// stale results and the background renewal.

#include <gtest/gtest.h>

#include "VwGPU.h"
#include "VwTestHilfen.h"

namespace {

using vwtest::Lauf;
using vwtest::Welt;
using Phase = VwVerwandlung::Phase;

// A transformation that draws the frozen scene (0..1) into its result, so
// the play phase shows nearly black, and counts its hooks. Its preparation
// only finds the mask's box, which keeps the tests quick.
class Probeverwandlung : public VwVerwandlung {
public:
    ~Probeverwandlung() override { beenden(); }
    std::string name() const override { return "Probe-Verwandlung"; }
    const Shadertext& shader() const override {
        namespace k = shader::verwandlungen;
        static const Shadertext t{&k::vwa_gauss, &k::vwa_flaeche, &k::vwa_ausgabe, &k::vwa_live, &k::vwa_szene};
        return t;
    }
    std::string px() const override { return "vwa"; }
    bool nutztPlatte() const override { return platteLernen; }
    void einrichten(EffektSchritt&, const VwVorbereitung&) override { ++eingerichtet; }
    bool zeichnenLive(EffektSchritt& s, double t) override {
        ++gezeichnet;
        letztesT = t;
        VwGPU::vwFlaeche(s, px(), *szeneTex, ergebnis);
        return true;
    }
    void zuruecksetzen() override { ++zurueck; }
    std::optional<VwVorbereitung> vorbereiten(const std::vector<uint8_t>& rgb, int b, int h,
                                              const VwVision::Ergebnis& e) override {
        faelle.push_back(e.fall);
        if (e.fall == VwVision::Ergebnis::Fall::niemand) return std::nullopt;
        VwVorbereitung v = VwVorbereiten::ohnePerson(rgb, b, h, "Probe");
        if (e.istPerson())
            if (auto m = VwVorbereiten::maske(e.portrait.maske, b, h)) {
                v.maske = m->weich;
                v.fest = m->fest;
                v.rahmen = m->rahmen;
            }
        return v;
    }

    bool platteLernen = true;
    int eingerichtet = 0;
    int gezeichnet = 0;
    int zurueck = 0;
    double letztesT = -1.0;
    std::vector<VwVision::Ergebnis::Fall> faelle;
};

constexpr int W = 240;
constexpr int H = 120;

VwVision::Ergebnis personMitte(int b, int h) {
    VwVision::Portrait p;
    p.maske = vwtest::rechteckMaske(b, h, b / 3, h / 5, 2 * b / 3, h);
    return VwVision::Ergebnis::person(std::move(p));
}

// Rows above the hint are the input; something in the hint's band is not.
bool zeigtHinweis(const BGRABild& aus, const BGRABild& ein) {
    BGRABild oben = aus, obenEin = ein;
    oben.daten.resize(size_t(W) * 70 * 4);
    obenEin.daten.resize(size_t(W) * 70 * 4);
    oben.hoehe = obenEin.hoehe = 70;
    if (testbild::maxAbweichung(oben, obenEin) != 0) return false;
    for (int y = 80; y < 104; ++y)
        for (int x = 16; x < 120; ++x)
            if (aus.pixel(x, y)[0] > 240 && aus.pixel(x, y)[1] > 240 && aus.pixel(x, y)[2] > 240) return true;
    return false;
}

struct VerwandlungBasisTestStand {
    Welt welt;
    Lauf lauf{nurEffekte<Probeverwandlung>()};
    Probeverwandlung* e = nullptr;
    Zeit::Ersatz uhr{100.0};
    int32_t nr = 7;
    BGRABild ein = vwtest::szenenBild(W, H);

    VerwandlungBasisTestStand() {
        e = effektVon<Probeverwandlung>(lauf.p, "Probe-Verwandlung");
        e->diensteSetzen(welt.dienste());
    }
    BGRABild bild() { return lauf.bild(*e, ein, nr++); }
    BGRABild bild(const BGRABild& b) { return lauf.bild(*e, b, nr++); }
};

}  // namespace

TEST(VerwandlungBasis, ArbeitsGroesseNachTabelle) {
    struct Fall {
        int w, h, b, hh;
    };
    const Fall faelle[] = {{1280, 720, 512, 288}, {640, 480, 512, 384}, {1080, 1920, 225, 400}, {1920, 1080, 512, 288},
                           {100, 100, 100, 100},  {20, 30, 20, 30},     {384, 288, 384, 288},  {200, 150, 200, 150},
                           {1, 1, 1, 1},          {4000, 10, 512, 1}};
    for (const Fall& f : faelle) {
        const auto [b, h] = VwVerwandlung::arbeitsGroesse(f.w, f.h);
        EXPECT_EQ(b, f.b) << f.w << "x" << f.h;
        EXPECT_EQ(h, f.hh) << f.w << "x" << f.h;
    }
}

TEST(VerwandlungBasis, PhasenVonAnalyseUeberBeobachtenZumSpiel) {
    VerwandlungBasisTestStand st;
    Probeverwandlung& e = *st.e;
    // First frame: restart and freeze; the frozen picture shows.
    BGRABild aus = st.bild();
    EXPECT_EQ(e.phase(), Phase::analyse);
    EXPECT_EQ(testbild::maxAbweichung(aus, st.ein), 0);
    EXPECT_EQ(e.arbeitsmass(), (std::pair{W, H}));
    EXPECT_EQ(st.welt.analyse->offen(), 1u);
    EXPECT_EQ(st.welt.live->offen(), 1u);
    EXPECT_GE(e.zurueck, 2);  // restart and freeze

    // The analysis finds nobody: watch mode with the hint over the live picture.
    st.welt.analyse->alle();
    EXPECT_EQ(st.welt.portraits, 1);
    EXPECT_TRUE(st.welt.letztesMitNiemand);
    BGRABild live = vwtest::szenenBild(W, H);
    for (size_t i = 0; i < live.daten.size(); i += 4) live.daten[i] = static_cast<uint8_t>(live.daten[i] / 2);
    aus = st.bild(live);
    EXPECT_EQ(e.phase(), Phase::beobachten);
    EXPECT_TRUE(zeigtHinweis(aus, live));

    // Two consecutive live checks see a person: a new freeze, one frame of the live picture.
    st.welt.maske = [](int b, int h) {
        return std::optional<std::vector<uint8_t>>(vwtest::rechteckMaske(b, h, 0, 0, b / 4, h));
    };
    const int64_t gen = e.generationJetzt();
    for (int i = 0; i < 2; ++i) {
        st.welt.live->alle();
        st.uhr.weiter(0.31);
        aus = st.bild(live);
    }
    EXPECT_EQ(e.gesehen(), 2);
    EXPECT_EQ(e.phase(), Phase::analyse);
    EXPECT_EQ(testbild::maxAbweichung(aus, live), 0);  // no hint on the re-freeze frame
    EXPECT_EQ(e.generationJetzt(), gen + 1);

    // The analysis finds a person: play from the moment of take-over.
    st.welt.portrait = personMitte;
    st.welt.analyse->alle();
    st.uhr.weiter(0.1);
    aus = st.bild(live);
    EXPECT_EQ(e.phase(), Phase::spielen);
    EXPECT_EQ(e.eingerichtet, 1);
    EXPECT_DOUBLE_EQ(e.letztesT, 0.0);
    EXPECT_LE(aus.pixel(W / 2, H / 2)[2], 2);  // the result (0..1) shown on the 0..255 scale
    st.uhr.weiter(1.25);
    st.bild(live);
    EXPECT_DOUBLE_EQ(e.letztesT, 1.25);
    EXPECT_EQ(e.eingerichtet, 1);
}

TEST(VerwandlungBasis, SzenentexturenNurWaehrendDerAnalyseGemacht) {
    VerwandlungBasisTestStand st;
    Probeverwandlung& e = *st.e;
    st.bild();
    EXPECT_EQ(e.vorratJetzt().vorraetig(), 0u);  // the freeze frame makes none
    st.bild();
    EXPECT_GT(e.vorratJetzt().vorraetig(), 0u);
    // Nobody found: watch mode holds no textures for a scene that is not there.
    st.welt.analyse->alle();
    st.bild();
    ASSERT_EQ(e.phase(), Phase::beobachten);
    EXPECT_EQ(e.vorratJetzt().vorraetig(), 0u);
    st.bild();
    EXPECT_EQ(e.vorratJetzt().vorraetig(), 0u);
}

TEST(VerwandlungBasis, SzeneOhnePersonBleibtStehen) {
    VerwandlungBasisTestStand st;
    st.welt.portrait = [](int b, int h) {
        VwVision::Portrait p;
        p.maske = vwtest::rechteckMaske(b, h, 0, 0, 3, 3);  // far below 1.5 %
        return VwVision::Ergebnis::person(std::move(p));
    };
    st.bild();
    st.welt.analyse->alle();
    const BGRABild spaeter = vwtest::szenenBild(W, H);
    BGRABild anders = spaeter;
    for (auto& x : anders.daten) x = static_cast<uint8_t>(255 - x);
    const BGRABild aus = st.bild(anders);
    EXPECT_EQ(st.e->phase(), Phase::still);
    EXPECT_EQ(st.e->eingerichtet, 0);
    EXPECT_EQ(st.e->gezeichnet, 0);
    EXPECT_EQ(testbild::maxAbweichung(aus, st.ein), 0);  // the frozen picture, not the new input
}

TEST(VerwandlungBasis, LuekeImBildzaehlerStartetNeuUndVerwirftAlteAnalyse) {
    VerwandlungBasisTestStand st;
    st.welt.portrait = personMitte;
    st.bild();
    const int64_t gen = st.e->generationJetzt();
    ASSERT_EQ(st.welt.analyse->offen(), 1u);
    // One frame skipped: restart, a new freeze and generation.
    st.nr += 1;
    const BGRABild neu = testbild::rauschen(W, H, 5);
    BGRABild aus = st.bild(neu);
    EXPECT_GE(st.e->generationJetzt(), gen + 2);
    EXPECT_EQ(st.e->phase(), Phase::analyse);
    EXPECT_EQ(testbild::maxAbweichung(aus, neu), 0);  // the new frozen picture
    ASSERT_EQ(st.welt.analyse->offen(), 2u);
    // The old job's result is dropped; the new one arrives.
    st.welt.analyse->erste();
    st.bild(neu);
    EXPECT_EQ(st.e->phase(), Phase::analyse);
    EXPECT_EQ(st.welt.portraits, 0);  // the old job stopped before the vision
    st.welt.analyse->erste();
    st.bild(neu);
    EXPECT_EQ(st.e->phase(), Phase::spielen);
    EXPECT_EQ(st.welt.portraits, 1);

    // A new output size restarts as well.
    const BGRABild gross = vwtest::szenenBild(640, 480);
    st.bild(gross);
    EXPECT_EQ(st.e->arbeitsmass(), (std::pair{512, 384}));
    EXPECT_EQ(st.e->phase(), Phase::analyse);
}

TEST(VerwandlungBasis, HinweisEinmalJeNeustart) {
    VerwandlungBasisTestStand st;
    st.bild();
    st.welt.analyse->alle();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(zeigtHinweis(st.bild(), st.ein));
    EXPECT_EQ(st.e->hinweiseGezeichnet(), 1);
    st.nr += 3;  // gap: restart, freeze, nobody again
    st.bild();
    st.welt.analyse->alle();
    st.welt.live->verwerfen();
    EXPECT_TRUE(zeigtHinweis(st.bild(), st.ein));
    EXPECT_TRUE(zeigtHinweis(st.bild(), st.ein));
    EXPECT_EQ(st.e->hinweiseGezeichnet(), 2);
}

TEST(VerwandlungBasis, LivePruefungenZaehlenSichtungen) {
    VerwandlungBasisTestStand st;
    st.bild();
    st.welt.analyse->alle();
    st.bild();
    ASSERT_EQ(st.e->phase(), Phase::beobachten);
    const auto person = [](int b, int h) {
        return std::optional<std::vector<uint8_t>>(vwtest::rechteckMaske(b, h, 0, 0, b / 5, h));
    };
    const auto niemand = [](int b, int h) { return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>(size_t(b) * h, 0)); };
    const auto keineMaske = [](int, int) { return std::optional<std::vector<uint8_t>>(); };
    // A check that ran but is not collected yet counts nothing.
    const auto pruefen = [&](auto maske) {
        st.welt.maske = maske;
        st.welt.live->alle();
        st.uhr.weiter(0.31);
        st.bild();
    };
    const int start = st.e->plattenStand();
    pruefen(person);
    EXPECT_EQ(st.e->gesehen(), 1);
    pruefen(niemand);
    EXPECT_EQ(st.e->gesehen(), 0);
    pruefen(person);
    EXPECT_EQ(st.e->gesehen(), 1);
    EXPECT_EQ(st.e->plattenStand(), start + 3);
    pruefen(keineMaske);  // no mask: count and plate version stay
    EXPECT_EQ(st.e->gesehen(), 1);
    EXPECT_EQ(st.e->plattenStand(), start + 3);
    EXPECT_EQ(st.e->phase(), Phase::beobachten);
    // Not more often than every 0.3 s.
    st.welt.live->alle();
    st.bild();
    st.uhr.weiter(0.1);
    st.bild();
    EXPECT_EQ(st.welt.live->offen(), 0u);
    // 3 % of the picture is not a person, just above it is.
    constexpr int schwelle = int(0.03 * W * H);
    st.welt.maske = [](int b, int h) {
        std::vector<uint8_t> m(size_t(b) * h, 0);
        std::fill(m.begin(), m.begin() + schwelle, 200);
        return std::optional<std::vector<uint8_t>>(m);
    };
    st.uhr.weiter(0.3);
    st.bild();
    st.welt.live->alle();
    st.uhr.weiter(0.31);
    st.bild();
    EXPECT_EQ(st.e->gesehen(), 0);
}

TEST(VerwandlungBasis, OhnePlatteKeineLivePruefungen) {
    VerwandlungBasisTestStand st;
    st.e->platteLernen = false;
    st.welt.maske = [](int b, int h) {
        return std::optional<std::vector<uint8_t>>(vwtest::rechteckMaske(b, h, 0, 0, b, h));
    };
    st.bild();
    st.welt.analyse->alle();
    for (int i = 0; i < 5; ++i) {
        st.uhr.weiter(0.5);
        st.bild();
    }
    EXPECT_EQ(st.welt.live->offen(), 0u);
    EXPECT_EQ(st.welt.masken, 0);
    EXPECT_EQ(st.e->phase(), Phase::beobachten);
}

TEST(VerwandlungBasis, KleineBilderOhneVisionDienst) {
    // 200 x 150: short side 120 or more, long side below 240; 100 x 100 and
    // 20 x 30 below both: the vision service is never asked.
    for (const auto& [w, h] : {std::pair{200, 150}, std::pair{100, 100}, std::pair{20, 30}}) {
        VerwandlungBasisTestStand st;
        st.lauf.bild(*st.e, vwtest::szenenBild(w, h), st.nr++);
        st.welt.analyse->alle();
        EXPECT_EQ(st.welt.portraits, 0) << w << "x" << h;
        ASSERT_EQ(st.e->faelle.size(), 1u);
        EXPECT_EQ(st.e->faelle[0], VwVision::Ergebnis::Fall::fehler);
    }
}

TEST(VerwandlungBasis, HintergrundErneuerungNachPlattenwechsel) {
    VerwandlungBasisTestStand st;
    st.welt.portrait = personMitte;
    st.bild();
    st.welt.analyse->alle();
    st.bild();  // the first live check still runs
    ASSERT_EQ(st.e->phase(), Phase::spielen);
    // Without a new plate version nothing is renewed, however long it plays.
    st.uhr.weiter(2.0);
    st.bild();
    EXPECT_EQ(st.welt.analyse->offen(), 0u);
    // A live check with a mask moves the plate on: one renewal.
    st.welt.live->alle();
    st.bild();
    EXPECT_EQ(st.welt.analyse->offen(), 1u);
    // Not twice within a second, even when the plate moves again.
    st.welt.live->alle();
    st.uhr.weiter(0.5);
    st.bild();
    EXPECT_EQ(st.welt.analyse->offen(), 1u);
    st.uhr.weiter(0.6);
    st.bild();
    EXPECT_EQ(st.welt.analyse->offen(), 2u);
}

TEST(VerwandlungBasis, BasisVorbereitungNachVisionErgebnis) {
    // The base preparation routes the vision result: a person keeps its mask
    // ("Apple Vision"), nobody gives no scene, a failure falls back to
    // GrabCut ("Kontrastkontur"), below 24 pixels to an empty mask.
    struct Basis : VwVerwandlung {
        ~Basis() override { beenden(); }
    } basis;
    Welt welt;
    basis.diensteSetzen(welt.dienste());
    const int b = 48, h = 32;
    const std::vector<uint8_t> rgb = vwtest::szenenRGB(b, h);
    EXPECT_FALSE(basis.vorbereiten(rgb, b, h, VwVision::Ergebnis::niemand()));
    const auto mitPerson = basis.vorbereiten(rgb, b, h, personMitte(b, h));
    ASSERT_TRUE(mitPerson);
    EXPECT_EQ(mitPerson->segmentierung, "Apple Vision");
    EXPECT_EQ(mitPerson->rahmen.x, b / 3);  // the soft edge stays below 0.45 outside
    const auto kontur = basis.vorbereiten(rgb, b, h, VwVision::Ergebnis::fehler());
    ASSERT_TRUE(kontur);
    EXPECT_EQ(kontur->segmentierung, "Kontrastkontur");
    EXPECT_GT(kontur->rahmen.b, 0);  // the bright figure stands out
    const auto winzig = basis.vorbereiten(std::vector<uint8_t>(20 * 23 * 3, 90), 20, 23, VwVision::Ergebnis::fehler());
    ASSERT_TRUE(winzig);
    EXPECT_EQ(winzig->rahmen.b, 0);
    EXPECT_EQ(winzig->segmentierung, "Kontrastkontur");
}
