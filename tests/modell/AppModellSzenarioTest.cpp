// The instrument played end to end through the model, on the offline engine
// with the model's tick called at 30 Hz of audio: a tempo, a loop recorded
// on the beat from the input, an overdub taken back, a second loop recorded
// on the bar, brake, backspin and a tempo change - and what the engine
// plays at each step.

#include <gtest/gtest.h>

#include <cmath>

#include "Einstellungen.h"
#include "ModellHilfen.h"
#include "Zahlen.h"

using modell::Aufbau;

namespace {

constexpr double kRate = 48000.0;
constexpr int64_t kBlock = 512;
constexpr int64_t kSekunde = 48000;
constexpr int64_t kSchlag = 24000;  // at 120 BPM

// The player's side: an endless input, fed block by block together with the
// output, and the model's tick every 1600 frames of audio.
struct Spiel {
    Aufbau& a;
    std::vector<float> eingang;  // the input heard so far
    std::vector<float> ausgang;  // what the engine played
    uint32_t saat = 1;
    float hoehe = 0.5f;          // input level; 0 is silence
    int64_t seitTick = 0;

    void laufen(int64_t n) {
        for (int64_t ab = 0; ab < n; ab += kBlock) {
            const auto block = hoehe > 0.0f ? modell::rauschen(kBlock, saat++, hoehe) : std::vector<float>(kBlock, 0.0f);
            a.treiber->eingabe(block);
            eingang.insert(eingang.end(), block.begin(), block.end());
            const auto aus = a.treiber->ausgabe(kBlock);
            ausgang.insert(ausgang.end(), aus.begin(), aus.end());
            a.zeit += static_cast<double>(kBlock) / kRate;
            if ((seitTick += kBlock) >= 1600) {
                seitTick = 0;
                a.m->tick();
            }
        }
    }
    // Runs until the track reaches `zustand`; false after `hoechstens` frames.
    bool bis(int64_t spur, Spurzustand zustand, int64_t hoechstens) {
        for (int64_t n = 0; n < hoechstens; n += kBlock) {
            if (a.m->spur(spur).zustand == zustand) return true;
            laufen(kBlock);
        }
        return a.m->spur(spur).zustand == zustand;
    }
};

// Where `werte` starts in `quelle`, or -1.
int64_t fundstelle(const std::vector<float>& quelle, const std::vector<float>& werte) {
    if (werte.size() < 64 || quelle.size() < werte.size()) return -1;
    for (size_t k = 0; k + werte.size() <= quelle.size(); ++k)
        if (std::equal(werte.begin(), werte.begin() + 64, quelle.begin() + static_cast<std::ptrdiff_t>(k)))
            return std::equal(werte.begin(), werte.end(), quelle.begin() + static_cast<std::ptrdiff_t>(k))
                       ? static_cast<int64_t>(k)
                       : -1;
    return -1;
}

// How well `aus` follows the loop from position `ab` at rate 1: the
// correlation and the gain.
std::pair<double, double> folgt(std::span<const float> aus, const std::vector<float>& schleife, int64_t ab) {
    double xy = 0.0, xx = 0.0, yy = 0.0;
    const auto l = static_cast<int64_t>(schleife.size());
    for (size_t j = 0; j < aus.size(); ++j) {
        const double x = schleife[static_cast<size_t>((ab + static_cast<int64_t>(j)) % l)];
        const double y = aus[j];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    return {xy / std::sqrt(xx * yy), xy / xx};
}

double phasenAbstand(Aufbau& a, int64_t i, int64_t j) {
    const double l = static_cast<double>(a.m->tonmaschine().abtastwerte(i).werte.size());
    double d = std::fmod(std::abs(a.m->tonmaschine().stellung(i) - a.m->tonmaschine().stellung(j)), l);
    return std::min(d, l - d);
}

}  // namespace

TEST(AppModellSzenario, EinStueckVonAnfangBisEnde) {
    modell::einstellungenLeeren();
    Einstellungen::latenzMs.schreiben(0.0);
    Aufbau a(kRate, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    a.m->einfuehrungSchliessen();
    ASSERT_TRUE(a.m->quantisieren());
    Spiel spiel{a, {}, {}};

    // A tempo from the field.
    a.m->bpmSetzen(120.0, "Feld");
    spiel.laufen(4 * kBlock);

    // Track 1: the click waits for the beat, the recording starts there.
    a.m->klick(0);
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::wartet);
    ASSERT_TRUE(spiel.bis(0, Spurzustand::aufnahme, 2 * kSchlag));
    spiel.laufen(static_cast<int64_t>(3.8 * kSchlag));
    a.m->klick(0);  // a little early: the loop still gets four whole beats
    ASSERT_TRUE(spiel.bis(0, Spurzustand::wiedergabe, kSchlag));
    EXPECT_TRUE(a.protokolliert("Spur 1: wartet → aufnahme"));
    const std::vector<float> schleife1 = a.m->tonmaschine().abtastwerte(0).werte;
    ASSERT_EQ(schleife1.size(), static_cast<size_t>(4 * kSchlag));
    // Recorded from the input: a stretch of what came in, filled up with
    // silence to the beat.
    const auto gehoert = static_cast<size_t>(3.8 * kSchlag) / kBlock * kBlock;
    EXPECT_GE(fundstelle(spiel.eingang, {schleife1.begin(), schleife1.begin() + static_cast<std::ptrdiff_t>(gehoert)}), 0);
    EXPECT_EQ(schleife1.back(), 0.0f);
    spiel.laufen(1600);
    EXPECT_EQ(a.m->spur(0).aufnahmenFertig, 1);
    EXPECT_EQ(a.m->spur(0).sekunden, 2.0);
    EXPECT_EQ(a.m->hauptSekunden(), 2.0);
    EXPECT_EQ(a.m->referenzTempo(), 120.0);

    // What plays is that loop, at rate 1, on the left side of the fader.
    spiel.hoehe = 0.0f;
    spiel.laufen(kSekunde / 2);  // the platter is up to speed
    {
        const int64_t ab = static_cast<int64_t>(a.m->tonmaschine().stellung(0));
        const size_t von = spiel.ausgang.size();
        spiel.laufen(8 * kBlock);
        const auto [korrelation, verstaerkung] =
            folgt(std::span<const float>(spiel.ausgang).subspan(von), schleife1, ab);
        EXPECT_GT(korrelation, 0.99);
        EXPECT_NEAR(verstaerkung, 0.8 * Crossfader::verstaerkung(0.0, Crossfader::Kurve::mittel).links, 0.02);
    }

    // Overdub on the playing loop, then taken back.
    a.m->overdub(0);
    spiel.laufen(1600);
    EXPECT_TRUE(a.m->spur(0).overdub);
    EXPECT_TRUE(a.m->spur(0).hatSicherung);
    spiel.hoehe = 0.3f;
    spiel.laufen(kSchlag);
    spiel.hoehe = 0.0f;
    a.m->overdub(0);
    spiel.laufen(1600);
    EXPECT_FALSE(a.m->spur(0).overdub);
    EXPECT_NE(a.m->tonmaschine().abtastwerte(0).werte, schleife1);
    EXPECT_EQ(a.m->rueckgaengigText().toStdString(), "Overdub Spur 1 widerrufen");
    a.m->widerrufen();
    EXPECT_EQ(a.meldung(), "Overdub auf Spur 1 zurückgenommen.");
    EXPECT_EQ(a.m->tonmaschine().abtastwerte(0).werte, schleife1);
    EXPECT_EQ(a.m->rueckgaengigText().toStdString(), "Widerrufen");

    // Track 2 on the bar: it waits for track 1 to come round.
    spiel.hoehe = 0.5f;
    a.m->klick(1);
    EXPECT_EQ(a.m->spur(1).zustand, Spurzustand::wartet);
    ASSERT_TRUE(spiel.bis(1, Spurzustand::aufnahme, 5 * kSchlag));
    spiel.laufen(static_cast<int64_t>(3.6 * kSchlag));
    a.m->klick(1);
    ASSERT_TRUE(spiel.bis(1, Spurzustand::wiedergabe, kSchlag));
    spiel.hoehe = 0.0f;
    spiel.laufen(1600);
    const std::vector<float> schleife2 = a.m->tonmaschine().abtastwerte(1).werte;
    ASSERT_EQ(schleife2.size(), schleife1.size()) << "the main loop's length";
    EXPECT_GE(fundstelle(spiel.eingang, {schleife2.begin(), schleife2.begin() + 4 * kBlock}), 0);
    EXPECT_LE(phasenAbstand(a, 0, 1), kBlock) << "started on the bar, the two loops run together";
    // Both play: each on its side of the fader.
    spiel.laufen(kSekunde / 2);
    {
        const int64_t ab0 = static_cast<int64_t>(a.m->tonmaschine().stellung(0));
        const int64_t ab1 = static_cast<int64_t>(a.m->tonmaschine().stellung(1));
        const size_t von = spiel.ausgang.size();
        spiel.laufen(8 * kBlock);
        const auto aus = std::span<const float>(spiel.ausgang).subspan(von);
        std::vector<float> beide(aus.size());
        const auto g = Crossfader::verstaerkung(0.0, Crossfader::Kurve::mittel);
        for (size_t j = 0; j < beide.size(); ++j)
            beide[j] = 0.8f * (g.links * schleife1[(static_cast<size_t>(ab0) + j) % schleife1.size()] +
                               g.rechts * schleife2[(static_cast<size_t>(ab1) + j) % schleife2.size()]);
        EXPECT_GT(folgt(aus, beide, 0).first, 0.99);
    }

    // The brake runs track 1 down to a stop; track 2 plays on.
    a.m->bremsen(0);
    EXPECT_EQ(a.m->spur(0).kunststueck.art, Schleifenspur::Kunststueck::Art::bremsen);
    EXPECT_TRUE(a.protokolliert("Bremsen Spur 1 (0.8 s)"));
    spiel.laufen(kSekunde);
    EXPECT_EQ(a.m->spur(0).kunststueck.art, Schleifenspur::Kunststueck::Art::steht);
    EXPECT_LT(a.m->live().pegel[0], 1e-3f);
    EXPECT_GT(a.m->live().pegel[1], 0.05f);
    // The brake key again: back in on the next downbeat, in time (slip).
    a.m->bremsen(0);
    EXPECT_EQ(a.m->spur(0).kunststueck.art, Schleifenspur::Kunststueck::Art::wartetEins);
    EXPECT_TRUE(a.protokolliert("Spur 1 setzt auf der Eins wieder ein"));
    spiel.laufen(static_cast<int64_t>(schleife1.size()) + kSchlag);
    EXPECT_EQ(a.m->spur(0).kunststueck.art, Schleifenspur::Kunststueck::Art::keins);
    EXPECT_GT(a.m->live().pegel[0], 0.05f);
    EXPECT_LE(phasenAbstand(a, 0, 1), kBlock);

    // A backspin on track 2; with slip it comes back in on the downbeat, in time.
    a.m->backspin(1);
    EXPECT_EQ(a.m->spur(1).kunststueck, Schleifenspur::Kunststueck::backspin(1, 1));
    EXPECT_TRUE(a.protokolliert("Backspin Spur 2"));
    spiel.laufen(1600);
    EXPECT_EQ(a.m->spur(1).kunststueck.art, Schleifenspur::Kunststueck::Art::backspin);
    spiel.laufen(kSekunde);
    EXPECT_EQ(a.m->spur(1).kunststueck.art, Schleifenspur::Kunststueck::Art::wartetEins);
    spiel.laufen(static_cast<int64_t>(schleife2.size()));
    EXPECT_EQ(a.m->spur(1).kunststueck.art, Schleifenspur::Kunststueck::Art::keins);
    EXPECT_GT(a.m->live().pegel[1], 0.05f);
    EXPECT_LE(phasenAbstand(a, 0, 1), kBlock);

    // A faster tempo: both loops follow at 150 / 120, still together.
    a.m->bpmSetzen(150.0, "Schieber");
    spiel.laufen(2 * kSekunde);
    EXPECT_EQ(a.m->bpm(), 150.0);
    EXPECT_EQ(a.m->wiedergabeRate(), 1.25);
    EXPECT_EQ(a.m->referenzTempo(), 120.0);
    EXPECT_NEAR(a.m->live().rate[0], 1.25, 1e-3);
    EXPECT_NEAR(a.m->live().rate[1], 1.25, 1e-3);
    EXPECT_LE(phasenAbstand(a, 0, 1), kBlock);
    EXPECT_TRUE(a.protokolliert("Tempo 150 BPM (Schieber), vorher 120"));
    // One more second of audio moves the needle by 1.25 seconds of the loop.
    const double vorher = a.m->tonmaschine().stellung(0);
    spiel.laufen(kSekunde);
    const double weiter = Zahl::modulo(a.m->tonmaschine().stellung(0) - vorher, static_cast<double>(schleife1.size()));
    EXPECT_NEAR(weiter, Zahl::modulo(1.25 * static_cast<double>(kSekunde), static_cast<double>(schleife1.size())), 2.0 * kBlock);
    modell::einstellungenLeeren();
}
