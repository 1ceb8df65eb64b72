// The tick and the live values, and the audio watchdog it runs.

#include <gtest/gtest.h>

#include <cmath>

#include "Einstellungen.h"
#include "Livewerte.h"
#include "ModellHilfen.h"
#include "Zahlen.h"

using modell::Aufbau;

namespace {

// Checks what one tick() moves from the engine into the model, what the watchdog does in the same
// rhythm, and how Livewerte smooths the measured loop positions. The tests alternate between
// playing a stretch and ticking, mostly 1600 frames, a thirtieth of a second at 48000. Published
// track records and live values are kept apart: the first announce themselves only on change, the
// second move with every tick. Watchdog tests must also keep in mind that reading the engine's
// health starts a new counting period.
class AppModellTickTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// A row of clicks, the first after half a spacing. Each lasts 240 samples and fades with
// exp(-i/60) to about 2 % of its start. With 3 s and a spacing of half a second there are six.
std::vector<float> schnalzer(int64_t laenge, int64_t abstand) {
    std::vector<float> s(static_cast<size_t>(laenge), 0.0f);
    // The condition leaves out a click that would not fit completely, so the inner loop cannot
    // write past the end.
    for (int64_t bei = abstand / 2; bei + 240 < laenge; bei += abstand)
        for (int64_t i = 0; i < 240; ++i)
            s[static_cast<size_t>(bei + i)] =
                0.8f * std::exp(-static_cast<float>(i) / 60.0f) * std::sin(static_cast<float>(i) * 1.7f);
    return s;
}

}  // namespace

TEST_F(AppModellTickTest, EineVeroeffentlichungJeTickUndNurBeiAenderung) {
    auto a = modell::gestartet();
    // Publishes the state after the start, so the counters attached below begin from rest.
    a->m->tick();
    const auto liste = modell::mitzaehlen(*a->m, &AppModell::spurenGeaendert);
    const auto je = modell::spurenZaehlen(*a->m);
    const auto haupt = modell::mitzaehlen(*a->m, &AppModell::hauptSekundenGeaendert);
    const auto rate = modell::mitzaehlen(*a->m, &AppModell::wiedergabeRateGeaendert);
    a->spielen(4800);
    a->m->tick();
    EXPECT_EQ(*liste, 0) << "nothing changed";

    // Two tracks change in one tick: each announced once, the list once.
    a->m->tonmaschine().laden(1, modell::rauschen(48000), false);
    a->m->tonmaschine().laden(3, modell::rauschen(24000), false);
    a->m->tick();
    EXPECT_EQ(*liste, 1);
    // Tracks 1 and 3 once each, the others not at all. Announcing per track lets a view redraw
    // only what changed.
    EXPECT_EQ(*je, (std::vector<int64_t>{0, 1, 0, 1, 0}));
    EXPECT_EQ(a->m->spur(1).zustand, Spurzustand::wiedergabe);
    // Length over rate: 48000 / 48000 is one second, 24000 / 48000 half a second.
    EXPECT_EQ(a->m->spur(1).sekunden, 1.0);
    EXPECT_EQ(a->m->spur(3).sekunden, 0.5);
    EXPECT_EQ(*haupt, 1);
    EXPECT_TRUE(a->protokolliert("Spur 2: leer → wiedergabe"));

    // Playing on changes the live values, not the published records.
    for (int i = 0; i < 5; ++i) {
        a->spielen(1600);
        a->m->tick();
    }
    // Five more ticks with moving positions and not one announcement: positions and levels must
    // stay out of the published records.
    EXPECT_EQ(*liste, 1);
    EXPECT_EQ(*haupt, 1);
    EXPECT_EQ(*rate, 0);
    EXPECT_GT(a->m->live().anteil[1], 0.0);
    EXPECT_GT(a->m->live().pegel[1], 0.0f);
    EXPECT_EQ(a->m->live().sekunden[3], 0.5);
}

TEST_F(AppModellTickTest, SekundenFolgenDerAufnahme) {
    auto a = modell::gestartet();
    a->m->klick(0);
    ASSERT_EQ(a->m->spur(0).zustand, Spurzustand::aufnahme);
    // 36000 frames at 48000 are 0.75 s.
    a->spielenMitEingang(modell::rauschen(36000));
    a->m->tick();
    // Rounding to tenths means a running recording changes its record at most ten times a second,
    // while the live value stays exact.
    EXPECT_EQ(a->m->spur(0).sekunden, 0.8) << "0.75 s so far, rounded to 0.1";
    EXPECT_EQ(a->m->live().sekunden[0], 0.75);
    a->m->klick(0);
    a->m->tick();
    EXPECT_EQ(a->m->spur(0).aufnahmenFertig, 1);
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::wiedergabe);
}

TEST_F(AppModellTickTest, WaechterLaeuftImDreissigstenTick) {
    auto a = modell::gestartet();
    for (int i = 0; i < 29; ++i) {
        // The watchdog needs calls since its last reading; with ticks alone it would take the
        // output for stopped and restart it.
        a->spielen(1600);
        a->m->tick();
    }
    EXPECT_EQ(a->zaehle("Ablauf: "), 0);
    a->spielen(1600);
    a->m->tick();
    EXPECT_EQ(a->zaehle("Ablauf: "), 1);
    // Another full 30 ticks until the second line, so the count starts over after each run.
    for (int i = 0; i < 30; ++i) {
        a->spielen(1600);
        a->m->tick();
    }
    EXPECT_EQ(a->zaehle("Ablauf: "), 2);
}

TEST_F(AppModellTickTest, SchnalzerGebenDasTempoUndBeendenDasHoeren) {
    for (const double rate : {44100.0, 48000.0}) {
        Aufbau a(rate, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
        a.starten();
        a.m->hoeren(true);
        const auto signal = schnalzer(static_cast<int64_t>(3.0 * rate), static_cast<int64_t>(rate / 2));
        // One thirtieth of a second: 1470 or 1600 frames, depending on the rate.
        const auto schritt = static_cast<size_t>(rate / 30);
        int64_t gezaehltVorher = 0;
        // Ends as soon as listening switches itself off, so the remaining clicks are not needed.
        for (size_t ab = 0; ab < signal.size() && a.m->hoeren(); ab += schritt) {
            a.spielenMitEingang(std::span<const float>(signal).subspan(ab, std::min(schritt, signal.size() - ab)));
            a.m->tick();
            if (a.m->hoeren()) {
                EXPECT_GE(a.m->einsaetzeGezaehlt(), gezaehltVorher);
                gezaehltVorher = a.m->einsaetzeGezaehlt();
            }
        }
        EXPECT_FALSE(a.m->hoeren()) << rate;
        ASSERT_TRUE(a.m->bpm().has_value()) << rate;
        // Onsets are found in the signal and not given exactly as with tapping, hence the
        // tolerance of half a beat per minute.
        EXPECT_NEAR(*a.m->bpm(), 120.0, 0.5) << rate;
        EXPECT_EQ(a.meldung(), "Tempo erkannt: " + formatiert(*a.m->bpm()) + " BPM aus " +
                                   std::to_string(a.m->einsaetzeGezaehlt()) + " Einsätzen.");
        // The tempo is set once, at the end, and not anew with every click.
        EXPECT_EQ(a.zaehle("Tempo "), 1);
        EXPECT_TRUE(a.protokolliert("Hören aus"));
    }
}

TEST_F(AppModellTickTest, OhneSchnalzerBleibtDieZahl) {
    auto a = modell::gestartet();
    a->m->hoeren(true);
    // Attached after listening was switched on, so a change made by the switching itself is not
    // counted.
    const auto gezaehlt = modell::mitzaehlen(*a->m, &AppModell::einsaetzeGezaehltGeaendert);
    for (int i = 0; i < 10; ++i) {
        a->spielenMitEingang(std::vector<float>(1600, 0.0f));
        a->m->tick();
    }
    EXPECT_EQ(*gezaehlt, 0);
    EXPECT_TRUE(a->m->hoeren());
}

TEST_F(AppModellTickTest, SchlagpulsMitUndOhneTempo) {
    auto a = modell::gestartet();
    a->m->tick();
    EXPECT_FALSE(a->m->live().taktAktiv) << "nothing plays, no tempo";
    // Without a tempo: two beats a second on the longest playing loop.
    a->m->tonmaschine().laden(0, modell::rauschen(96000), false);
    a->spielen(12000);
    a->m->tick();
    EXPECT_TRUE(a->m->live().taktAktiv);
    const double x = 4.0 * a->m->live().anteil[0];
    EXPECT_EQ(a->m->live().schlagNummer, static_cast<int64_t>(std::floor(x)));
    EXPECT_NEAR(a->m->live().schlagPhase, x - std::floor(x), 1e-12);
    // The pulse is 1 on the beat and falls to exp(-4), about 0.02, just before the next.
    EXPECT_NEAR(a->m->live().schlagPuls, std::exp(-4.0 * a->m->live().schlagPhase), 1e-12);

    // With a tempo the engine clock counts the beats.
    a->m->bpmSetzen(120.0, "Feld");
    a->spielen(30000);
    a->m->tick();
    const auto bild = a->m->tonmaschine().momentaufnahme();
    // The distance from the group's beat origin, not from the start of the engine; the number of
    // the beat and the phase are both taken from it.
    const double d = static_cast<double>(bild.zaehler - bild.schlagPhase);
    // 60 s / 120 beats at 48000 frames a second.
    EXPECT_EQ(bild.schlagLaenge, 24000.0);
    EXPECT_EQ(a->m->live().schlagNummer, static_cast<int64_t>(std::floor(d / 24000.0)));
    EXPECT_NEAR(a->m->live().schlagPhase, Zahl::modulo(d, 24000.0) / 24000.0, 1e-12);
    EXPECT_TRUE(a->m->live().taktAktiv);

    // Reduced motion: no pulse, slower lamps.
    a->wenigerBewegung = true;
    a->m->tick();
    // The loop and the tempo are still there; reduced motion alone switches the beat off.
    EXPECT_FALSE(a->m->live().taktAktiv);
    EXPECT_EQ(a->m->live().schlagPuls, 0.0);
    EXPECT_EQ(a->m->live().schlagPhase, 0.0);
}

TEST_F(AppModellTickTest, PegelUndLampen) {
    auto a = modell::gestartet();
    a->m->tonmaschine().laden(0, modell::rauschen(48000, 3, 0.9f), false);
    // Several ticks, because the needle and the lamps follow the level gradually.
    for (int i = 0; i < 10; ++i) {
        a->spielen(1600);
        a->m->tick();
    }
    EXPECT_GT(a->m->live().summe, 0.1f);
    EXPECT_GT(a->m->live().vu.aus, -40.0);
    EXPECT_EQ(a->m->live().vu, a->m->ballistik().stand);
    EXPECT_GT(a->m->lampenStand().hell()[2], 0.0f);
    Einstellungen::lichtorgel.schreiben(false);
    a->m->tick();
    // The setting darkens what the lamps show at once, without fading out.
    EXPECT_EQ(a->m->lampenStand().hell(), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_GT(a->m->live().lampen[2], 0.0f) << "the live values still follow";
}

TEST(Livewerte, FolgtDerMessungUndRastetEin) {
    // Livewerte is tested without a model: positions go into anteil, and stellungMessen() turns
    // them into a base and a speed in loops per second, using the time passed in.
    Livewerte l(2);
    const std::vector<bool> laeuft{true, false};
    // First measurement: no time base yet, the tracker takes the position.
    l.anteil = {0.10, 0.5};
    l.stellungMessen(laeuft, 10.0);
    EXPECT_EQ(l.basis[0], 0.10);
    EXPECT_EQ(l.geschwindigkeit[0], 0.0);
    // Speed 0 snaps to the measured speed.
    l.anteil = {0.15, 0.6};
    l.stellungMessen(laeuft, 10.1);
    EXPECT_EQ(l.basis[0], 0.15);
    // 0.05 of a loop in 0.1 s is 0.5 loops a second, taken whole because there was no speed to
    // smooth against.
    EXPECT_NEAR(l.geschwindigkeit[0], 0.5, 1e-12);
    EXPECT_EQ(l.geschwindigkeit[1], 0.0) << "a standing track";
    // A standing track simply takes its measured position, however far that jumped.
    EXPECT_EQ(l.basis[1], 0.6);
    // A small error is smoothed: 30 % of the error, 15 % of the speed.
    l.anteil = {0.21, 0.6};
    l.stellungMessen(laeuft, 10.2);
    // Predicted was 0.15 + 0.5 × 0.1 = 0.20 and measured 0.21, so the base moves by 0.3 × 0.01 to
    // 0.203. The measured speed is 0.6, which gives 0.515 after smoothing.
    EXPECT_NEAR(l.basis[0], 0.20 + 0.3 * 0.01, 1e-12);
    EXPECT_NEAR(l.geschwindigkeit[0], 0.85 * 0.5 + 0.15 * 0.6, 1e-12);
    // An error above 0.04 snaps.
    l.anteil = {0.9, 0.6};
    l.stellungMessen(laeuft, 10.3);
    // The prediction was about 0.25. Smoothing such a jump would let the display glide across the
    // loop, so the position is taken over.
    EXPECT_EQ(l.basis[0], 0.9);
}

TEST(Livewerte, UeberDasSchleifenendeHinweg) {
    Livewerte l(1);
    const std::vector<bool> laeuft{true};
    // Two measurements are the least that gives a speed: the first sets the base, the second 0.05
    // in 0.1 s.
    for (const auto& [anteil, zeit] : {std::pair{0.93, 1.0}, {0.98, 1.1}}) {
        l.anteil = {anteil};
        l.stellungMessen(laeuft, zeit);
    }
    ASSERT_NEAR(l.geschwindigkeit[0], 0.5, 1e-9);
    // 0.98 to 0.03 is 0.05 forward, right on the prediction.
    l.anteil = {0.03};
    l.stellungMessen(laeuft, 1.2);
    // A plain difference of 0.03 - 0.98 would look like a leap backwards and spoil the speed.
    EXPECT_NEAR(l.geschwindigkeit[0], 0.5, 1e-9);
    EXPECT_NEAR(l.basis[0], 1.03, 1e-9) << "the basis may leave 0 ... 1";
    // 1.03 + 0.5 × 0.05 = 1.055; only here is the value brought back into one round, to 0.055.
    EXPECT_NEAR(l.anteilJetzt(0, 1.25), 0.055, 1e-9);
}

TEST(Livewerte, ZeitschrittWirdBegrenzt) {
    Livewerte l(1);
    const std::vector<bool> laeuft{true};
    l.anteil = {0.0};
    l.stellungMessen(laeuft, 5.0);
    l.anteil = {0.1};
    l.stellungMessen(laeuft, 6.0);  // a whole second: counts as 0.2 s
    // 0.1 of a loop over the limit of 0.2 s.
    EXPECT_NEAR(l.geschwindigkeit[0], 0.5, 1e-12);
    l.anteil = {0.2};
    l.stellungMessen(laeuft, 6.0);  // no time at all: counts as 1 ms
    EXPECT_EQ(l.basis[0], 0.2) << "0.1 in 1 ms is far off the prediction: snapped";
    // 0.1 over 1 ms. The lower limit is what keeps equal times from dividing by zero.
    EXPECT_NEAR(l.geschwindigkeit[0], 100.0, 1e-9);
}

TEST(Livewerte, AnteilJetzt) {
    Livewerte l(2);
    const std::vector<bool> laeuft{true, true};
    l.anteil = {0.90, 0.3};
    l.stellungMessen(laeuft, 20.0);
    // Track 0 moves 0.03 in 0.1 s, which is the speed used in the table below.
    l.anteil = {0.93, 0.3};
    l.stellungMessen(laeuft, 20.1);  // 0.3 loops a second on track 0; track 1 stands
    const struct {
        // The rows include 2 and -1, which do not exist here: both must give 0 instead of reading
        // outside the vectors. At 20.3 the forecast stops after 0.1 s, 0.93 + 0.3 × 0.1 = 0.96,
        // and a time before the measurement adds nothing.
        int64_t spur;
        double jetzt, erwartet;
    } faelle[] = {
        {0, 20.1, 0.93},  {0, 20.15, 0.945}, {0, 20.3, 0.96},  // at most 0.1 s ahead
        {0, 20.0, 0.93},  {1, 25.0, 0.3},                       // never back; a standing track
        {2, 20.1, 0.0},   {-1, 20.1, 0.0},
    };
    for (const auto& f : faelle) EXPECT_NEAR(l.anteilJetzt(f.spur, f.jetzt), f.erwartet, 1e-9) << f.spur << " " << f.jetzt;
}

TEST_F(AppModellTickTest, WaechterMeldetDenAblauf) {
    auto a = modell::gestartet();
    // A silent loop plays, so the track reads as wiedergabe while its level is −∞.
    a->m->tonmaschine().laden(1, std::vector<float>(48000, 0.0f), false);
    a->m->tick();
    a->m->tonmaschine().gesundheit();  // a fresh period
    // 4096 frames in blocks of 512 are the 8 calls the line must report.
    a->spielen(4096, 512);
    a->m->tick();
    a->m->tonWaechter();
    ASSERT_FALSE(a->protokoll.empty());
    const std::string& z = a->protokoll.back();
    // The line is compared in two pieces, because the track's factor between them and the waiting
    // time at the end are not fixed.
    EXPECT_EQ(z.rfind("Ablauf: — BPM ×1.00 | S1 leer | S2 wiedergabe ×", 0), 0u) << z;
    EXPECT_NE(z.find(" −∞dB | S3 leer | S4 leer | S5 leer | OUT −∞ dBFS IN −∞ dBFS | 8 Aufrufe/s, Warten "),
              std::string::npos)
        << z;
    // The bar comparison lines come on every second healthy run.
    a->m->bpmSetzen(120.0, "Feld");
    // Played so that the new period has a call in it; otherwise the watchdog would restart the
    // output instead of reporting.
    a->spielen(512);
    a->m->tonWaechter();
    EXPECT_EQ(a->protokoll.back().rfind("Ablauf: 120 BPM ×1.00 | ", 0), 0u) << a->protokoll.back();
}

TEST_F(AppModellTickTest, WaechterStartetDieStehendeAusgabeNeu) {
    auto a = modell::gestartet();
    // Running, but no call since the last reading.
    a->m->tonmaschine().gesundheit();
    a->m->tonWaechter();
    // The result of the restart is logged after the reason, so it is the last line.
    EXPECT_EQ(a->protokoll.back().rfind("Neustart ok", 0), 0u);
    EXPECT_TRUE(a->protokolliert("Wächter: Ausgabe steht (läuft true, Aufrufe 0), Neustart"));
    EXPECT_EQ(a->meldung(), "Tonausgabe war angehalten und wurde neu gestartet.");
    EXPECT_EQ(a->treiber->starts(), 2);
    // The device went away after some calls: not running, with a count.
    a->spielen(1536, 512);
    a->treiber->stoppenVonAussen();
    a->m->meldungSetzen({});
    a->m->tonWaechter();
    EXPECT_TRUE(a->protokolliert("Wächter: Ausgabe steht (läuft false, Aufrufe 3), Neustart"));
    EXPECT_EQ(a->treiber->starts(), 3);
    EXPECT_TRUE(a->treiber->laeuft());
    // Without any engine nothing is read or restarted.
    auto ohne = modell::gestartet(48000.0, {{"VINDORA_OHNE_TON", "1"}});
    // The start may have logged something; only the watchdog's own lines count here.
    ohne->protokoll.clear();
    ohne->m->tonWaechter();
    EXPECT_TRUE(ohne->protokoll.empty());
}

// No sound server at the start: every restart fails, and the status line
// says so instead of claiming a restart. When the server is back, the
// output and the input the start asked for come back together.
TEST_F(AppModellTickTest, WaechterSagtWasDerNeustartBrachte) {
    const std::string fehler = "Kein Ausgabegerät gefunden";
    modell::Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    // Set before the start, so already the first opening fails and the microphone ends in an error
    // as well.
    a.treiber->oeffnenFehler = fehler;
    a.starten();
    ASSERT_FALSE(a.treiber->laeuft());
    EXPECT_EQ(a.m->mikrofonStatus().art, Tonmaschine::Mikrofonstatus::Art::fehler);
    // Twice, because one failed restart must not keep the watchdog from trying and reporting
    // again.
    for (int i = 0; i < 2; ++i) {
        a.m->tonWaechter();
        EXPECT_TRUE(a.protokolliert("Neustart fehlgeschlagen: " + fehler));
        EXPECT_EQ(a.meldung(), "Tonausgabe steht, Neustart fehlgeschlagen: " + fehler);
        EXPECT_FALSE(a.treiber->laeuft());
    }
    a.treiber->oeffnenFehler.reset();
    a.m->tonWaechter();
    EXPECT_EQ(a.meldung(), "Tonausgabe war angehalten und wurde neu gestartet.");
    EXPECT_TRUE(a.treiber->laeuft());
    // The start asked for the input but never got it, so the wish has to outlive the failed
    // attempts.
    EXPECT_TRUE(a.treiber->letzteWahl().mitEingang) << "the input is back too";
    EXPECT_EQ(a.m->mikrofonStatus().art, Tonmaschine::Mikrofonstatus::Art::erlaubt);
    // And it records: input reaches a track.
    a.m->klick(0);
    // 9600 frames are 0.2 s, well above the 0.1 s asked for below.
    a.spielenMitEingang(modell::rauschen(9600));
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::aufnahme);
    EXPECT_GT(a.m->tonmaschine().aufnahmeSekunden(0), 0.1);
}

TEST_F(AppModellTickTest, WaechterZaehltUngueltigeBloecke) {
    auto a = modell::gestartet();
    std::vector<float> kaputt(4800, 0.1f);
    // One NaN near the start of a loop of 4800 samples. The 2048 frames played below do not come
    // round to it again.
    kaputt[10] = std::nanf("");
    a->m->tonmaschine().laden(0, kaputt, false);
    // Begins a new period, so the count covers only the blocks played from here.
    a->m->tonmaschine().gesundheit();
    a->spielen(2048, 512);
    a->m->tonWaechter();
    const std::string zeile = a->protokoll.back();
    EXPECT_EQ(zeile.rfind("Wächter: ", 0), 0u);
    // The number of blocks is left open and only the text around it is compared.
    EXPECT_NE(zeile.find(" Blöcke mit ungültigen Werten abgefangen, Effekte zurückgesetzt"), std::string::npos) << zeile;
}
