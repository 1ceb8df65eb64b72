#include "Schleifenverbund.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "AllokationsZaehler.h"
#include "VerbundHarness.h"

namespace {

constexpr double kSchleifenverbundTestRaten[] = {48000.0, 44100.0};

// Samples in `sekunden` at `rate` (all uses are whole numbers of samples).
int64_t abtast(double sekunden, double rate) { return static_cast<int64_t>(std::llround(sekunden * rate)); }

// The fewest recorded samples that the click accepts as long enough.
int64_t mindestAbtastwerte(const Schleifenverbund& v) {
    int64_t n = static_cast<int64_t>(v.regeln().mindestDauer * v.abtastrate()) - 2;
    while (static_cast<double>(n) / v.abtastrate() < v.regeln().mindestDauer) ++n;
    return n;
}

// Steps until track `i` leaves `wartet`; the position of track `takt`
// that the group saw on the starting step (read before the step).
std::optional<int64_t> startStellung(VerbundHarness& h, int64_t i, int64_t takt, int64_t hoechstens) {
    for (int64_t n = 0; n < hoechstens; ++n) {
        const int64_t p = h.spur(takt).position();
        h.schritt();
        if (h.spur(i).zustand() != Spurzustand::wartet) return p;
    }
    return std::nullopt;
}

}  // namespace

TEST(Schleifenverbund, KlickZustandstabelle) {
    struct Fall {
        std::string name;
        std::function<void(VerbundHarness&)> vorher;  // leaves track 1 ready for the click
        Spurzustand danach;
        int64_t wartende;
        int64_t ueberspringen;  // checked when the click starts a recording
    };
    const auto mitSchleife = [](VerbundHarness& h) { h.spielt(0, 96000); };
    const std::vector<Fall> faelle = {
        {"leer ohne Tempo und Schleife: sofort, ohne Ausgleich", [](VerbundHarness&) {}, Spurzustand::aufnahme, 0, 0},
        {"leer mit Tempo: wartet auf den Schlag", [](VerbundHarness& h) { h.verbund.tempoSetzen(120.0); },
         Spurzustand::wartet, 1, 0},
        {"leer neben einer Schleife: wartet auf den Takt", mitSchleife, Spurzustand::wartet, 1, 0},
        {"leer ohne Quantisierung neben einer Schleife: sofort, mit Ausgleich",
         [&](VerbundHarness& h) {
             mitSchleife(h);
             h.verbund.quantisierenSetzen(false);
         },
         Spurzustand::aufnahme, 0, 300},
        {"leer ohne Quantisierung mit Tempo: sofort, ohne Ausgleich",
         [](VerbundHarness& h) {
             h.verbund.tempoSetzen(120.0);
             h.verbund.quantisierenSetzen(false);
         },
         Spurzustand::aufnahme, 0, 0},
        {"wartet: abgebrochen",
         [](VerbundHarness& h) {
             h.verbund.tempoSetzen(120.0);
             h.verbund.klick(1);
         },
         Spurzustand::leer, 0, 0},
        {"Aufnahme zu kurz: ueberhoert",
         [](VerbundHarness& h) {
             h.verbund.klick(1);
             for (int64_t k = 0; k + 1 < mindestAbtastwerte(h.verbund); ++k) h.schritt(0.1f);
         },
         Spurzustand::aufnahme, 0, 0},
        {"Aufnahme lang genug: spielt",
         [](VerbundHarness& h) {
             h.verbund.klick(1);
             for (int64_t k = 0; k < mindestAbtastwerte(h.verbund); ++k) h.schritt(0.1f);
         },
         Spurzustand::wiedergabe, 0, 0},
        {"Wiedergabe: Pause", [](VerbundHarness& h) { h.spielt(1, 5000); }, Spurzustand::pause, 0, 0},
        {"Pause: Wiedergabe",
         [](VerbundHarness& h) {
             h.spielt(1, 5000);
             h.verbund.klick(1);
         },
         Spurzustand::wiedergabe, 0, 0},
    };
    for (const double rate : kSchleifenverbundTestRaten) {
        for (const Fall& f : faelle) {
            VerbundHarness h(rate, 2, 3.0);
            h.verbund.latenzAusgleichSetzen(300);
            f.vorher(h);
            const Spurzustand z = h.verbund.klick(1);
            EXPECT_EQ(z, f.danach) << f.name << " @ " << rate;
            EXPECT_EQ(h.spur(1).zustand(), f.danach) << f.name << " @ " << rate;
            EXPECT_EQ(h.verbund.wartende(), f.wartende) << f.name << " @ " << rate;
            if (f.danach == Spurzustand::aufnahme && h.spur(1).position() == 0) {
                EXPECT_EQ(h.spur(1).zuUeberspringen(), f.ueberspringen) << f.name << " @ " << rate;
            }
        }
    }
}

TEST(Schleifenverbund, WartendeSpurStartetAufDemTaktstrichDesTaktgebers) {
    // The clock loop is 96,000 samples; with a main loop it is cut into bars
    // of the main loop at the clock loop's tempo.
    struct Fall {
        std::string name;
        int64_t haupt;             // 0: no main loop
        std::optional<double> at;  // the clock loop's recording tempo
        int64_t takt;              // expected bar length
    };
    // The clock head the group sees on the starting step: the first bar line
    // after the click at position 1000.
    const Fall faelle[] = {
        {"ohne Hauptschleife: die ganze Schleife", 0, std::nullopt, 96000},
        {"Hauptschleife halb so lang", 48000, std::nullopt, 48000},
        {"Hauptschleife im Verhaeltnis der Tempi", 24000, 60.0, 48000},
        {"Hauptschleife laenger als der Taktgeber", 200000, std::nullopt, 96000},
    };
    for (const double rate : kSchleifenverbundTestRaten) {
        for (const Fall& f : faelle) {
            VerbundHarness h(rate, 5, 10.0);
            h.verbund.latenzAusgleichSetzen(300);
            if (f.haupt > 0) {
                h.verbund.tempoSetzen(120.0);
                h.verbund.hauptSetzen(f.haupt);  // reference tempo 120
                h.verbund.tempoSetzen(std::nullopt);
            }
            h.spielt(0, 96000, f.at);
            h.block(1000);
            h.verbund.klick(1);
            ASSERT_EQ(h.spur(1).zustand(), Spurzustand::wartet) << f.name;

            // Starts exactly on the step whose clock head has just wrapped to
            // a bar line, with the latency skip still to come.
            const std::optional<int64_t> p = startStellung(h, 1, 0, 200000);
            ASSERT_TRUE(p.has_value()) << f.name << " @ " << rate;
            EXPECT_EQ(*p, f.takt % 96000) << f.name << " @ " << rate;
            EXPECT_EQ(h.spur(1).zustand(), Spurzustand::aufnahme);
            EXPECT_EQ(h.spur(1).zuUeberspringen(), 300);
            EXPECT_EQ(h.verbund.wartende(), 0);
            EXPECT_EQ(h.verbund.letzteTaktStellung(), -1);
        }
    }
}

TEST(Schleifenverbund, AufnahmeUeberspringtDenLatenzausgleich) {
    VerbundHarness h(48000.0, 5, 10.0);
    h.verbund.latenzAusgleichSetzen(300);
    h.spielt(0, 9600);
    h.aufnehmen(1, 9600 + 300, [](int64_t k) { return static_cast<float>(k) * 1e-5f; });
    ASSERT_EQ(h.spur(1).zustand(), Spurzustand::wiedergabe);
    // The first kept input sample is the one after the skip.
    EXPECT_FLOAT_EQ(h.spur(1).wert(0), 300 * 1e-5f);
    EXPECT_FLOAT_EQ(h.spur(1).wert(1), 301 * 1e-5f);
    EXPECT_EQ(h.spur(1).laenge(), 9600);
}

TEST(Schleifenverbund, OhneTaktgeberStartetDerMetronomschlag) {
    for (const double rate : kSchleifenverbundTestRaten) {
        VerbundHarness h(rate, 3, 1.0);
        h.verbund.latenzAusgleichSetzen(128);
        h.verbund.tempoSetzen(120.0);
        h.metronom.phaseSetzen(777);
        h.verbund.klick(2);
        ASSERT_EQ(h.spur(2).zustand(), Spurzustand::wartet);
        while (h.spur(2).zustand() == Spurzustand::wartet) h.schritt();
        // The starting step was the metronome's first beat.
        EXPECT_EQ(h.zaehler - 1, 777) << rate;
        EXPECT_EQ(h.spur(2).zuUeberspringen(), 128);
    }
}

TEST(Schleifenverbund, KleinerScratchZurueckStartetNicht) {
    for (const double rate : kSchleifenverbundTestRaten) {
        VerbundHarness h(rate, 5, 10.0);
        h.spielt(0, 96000);
        h.block(50000);
        h.verbund.klick(1);
        h.block(100);

        // The hand pulls the clock record back by well under half a bar.
        const int64_t vorher = h.spur(0).position();
        int64_t tiefste = vorher;
        for (int64_t k = 0; k < abtast(0.2, rate); ++k) {
            h.spur(0).scratch(-1.0);
            h.schritt();
            tiefste = std::min(tiefste, h.spur(0).position());
        }
        EXPECT_LT(tiefste, vorher - 2000) << rate;
        EXPECT_EQ(h.spur(1).zustand(), Spurzustand::wartet) << rate;
        h.spur(0).scratchEnde();

        // The real bar line still starts it.
        const std::optional<int64_t> p = startStellung(h, 1, 0, 200000);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(*p, 0) << rate;
    }
}

TEST(Schleifenverbund, ZielLaengeMitHauptschleife) {
    struct Fall {
        std::string name;
        double maxSekunden;
        int64_t haupt;  // at reference tempo 120
        double tempo;
        int64_t roh;
        int64_t ziel;
    };
    for (const double rate : kSchleifenverbundTestRaten) {
        const int64_t s = abtast(1.0, rate);
        const Fall faelle[] = {
            {"doppelt", 60.0, 96000, 120.0, 180000, 192000},
            {"viertel", 60.0, 96000, 120.0, 30000, 24000},
            {"naeher an 1 als an 0.5", 60.0, 96000, 120.0, 70000, 96000},
            {"halbes Tempo: doppelt so lange Hauptschleife", 60.0, 96000, 60.0, 180000, 192000},
            {"doppeltes Tempo", 60.0, 96000, 240.0, 50000, 48000},
            // 1.5 main loops: factor 2 is nearer but would not fit the track.
            {"Faktor 2 passt nicht in die Spur", 60.0, 40 * s, 120.0, 60 * s, 40 * s},
            {"nur ein Viertel passt", 2.5, 96000, 30.0, 2 * s, 96000},
            {"kein Faktor passt: die eigene Laenge", 1.0, 96000, 30.0, 40000, 40000},
        };
        for (const Fall& f : faelle) {
            Schleifenverbund v(1, rate, f.maxSekunden);
            v.tempoSetzen(120.0);
            v.hauptSetzen(f.haupt);
            v.tempoSetzen(f.tempo);
            ASSERT_EQ(v.referenzTempo(), 120.0);
            EXPECT_EQ(v.zielLaenge(f.roh), f.ziel) << f.name << " @ " << rate;
            EXPECT_LE(v.zielLaenge(f.roh), v.kapazitaet()) << f.name;
        }
    }
}

TEST(Schleifenverbund, ZielLaengeOhneHauptschleife) {
    struct Fall {
        std::string name;
        std::optional<double> tempo;
        bool nurVorgabe;
        double maxSekunden;
        double rohSchlaege;  // raw length in beats at 120 BPM (or at `tempo`)
        double zielSchlaege;
    };
    const Fall faelle[] = {
        {"2.5 Schlaege werden 3", 120.0, false, 60.0, 2.5, 3.0},
        {"2.4 Schlaege werden 2", 120.0, false, 60.0, 2.4, 2.0},
        {"kurzer Ansatz: ein Schlag", 120.0, false, 60.0, 0.2, 1.0},
        {"vorlaeufiges Tempo: unveraendert", 120.0, true, 60.0, 2.5, 2.5},
        {"ohne Tempo: unveraendert", std::nullopt, false, 60.0, 2.5, 2.5},
        // 1.5 s hold 2.5 beats at 100 BPM: three beats would not fit.
        {"3 Schlaege passen nicht in die Spur", 100.0, false, 1.5, 2.5, 2.0},
    };
    for (const double rate : kSchleifenverbundTestRaten) {
        for (const Fall& f : faelle) {
            Schleifenverbund v(1, rate, f.maxSekunden);
            v.tempoSetzen(f.tempo);
            v.tempoNurVorgabeSetzen(f.nurVorgabe);
            // Whole-sample beats at both rates (24,000 / 22,050 and 28,800 / 26,460).
            const double schlag = rate * 60.0 / f.tempo.value_or(120.0);
            const int64_t roh = std::llround(f.rohSchlaege * schlag);
            EXPECT_EQ(v.zielLaenge(roh), std::llround(f.zielSchlaege * schlag)) << f.name << " @ " << rate;
        }
        Schleifenverbund v(1, rate, 1.0);
        EXPECT_EQ(v.zielLaenge(0), 1);
    }
}

TEST(Schleifenverbund, VolleSpurEndetAufEinerLaengeDieHineinpasst) {
    // A first loop of 2 s, then a recording that fills a 3 s track: it is
    // 1.5 main loops, so the nearest grid length (4 s) would be cut at 3 s.
    for (const double rate : kSchleifenverbundTestRaten) {
        VerbundHarness h(rate, 5, 3.0);
        h.aufnehmen(0, abtast(2.0, rate));
        ASSERT_EQ(h.verbund.hauptLaenge(), abtast(2.0, rate));
        h.aufnehmen(1, abtast(4.0, rate));
        EXPECT_EQ(h.spur(1).zustand(), Spurzustand::wiedergabe) << rate;
        EXPECT_EQ(h.spur(1).laenge(), abtast(2.0, rate)) << rate;
    }
}

TEST(Schleifenverbund, RatenWerdenBegrenzt) {
    struct Fall {
        std::optional<double> tempo;
        double tempoFaktor;
        double plattenFaktor;
        double rate;
    };
    // The loop was recorded at 120 BPM.
    const Fall faelle[] = {
        {90.0, 1.0, 1.0, 0.75},
        {600.0, 1.0, 1.0, 4.0},
        {20.0, 1.0, 1.0, 0.25},
        {120.0, 2.0, 1.0, 1.5},   // tempo factor held to 1.5
        {120.0, 0.1, 1.0, 0.5},   // ... and to 0.5
        {120.0, 1.0, 0.1, 0.25},  // record-speed factor held to 0.25
        {120.0, 1.0, 3.0, 2.0},   // ... and to 2
        {120.0, 0.5, 0.25, 0.25},
        {300.0, 1.5, 2.0, 4.0},
        {std::nullopt, 1.5, 2.0, 3.0},
    };
    for (const Fall& f : faelle) {
        Schleifenverbund v(1, 48000.0, 1.0);
        v.spur(0).setzeInhalt(SpurHilfen::rauschen(1000));
        v.referenzSetzen(120.0);
        v.tempoSetzen(f.tempo);
        v.tempoFaktorSetzen(0, f.tempoFaktor);
        v.plattenFaktorSetzen(0, f.plattenFaktor);
        EXPECT_DOUBLE_EQ(v.rate(v.spur(0)), f.rate) << f.tempo.value_or(0) << " " << f.tempoFaktor << " " << f.plattenFaktor;
        EXPECT_DOUBLE_EQ(v.spur(0).antrieb().sollRate(), f.rate);
    }

    Schleifenverbund v(1, 48000.0, 1.0);
    v.referenzSetzen(120.0);
    for (const auto& [tempo, erwartet] : {std::pair{90.0, 0.75}, {600.0, 4.0}, {10.0, 0.25}}) {
        v.tempoSetzen(tempo);
        EXPECT_DOUBLE_EQ(v.wiedergabeRate(), erwartet) << tempo;
    }
    v.tempoSetzen(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(v.tempo(), 10.0);  // a non-finite tempo is ignored
}

TEST(Schleifenverbund, TempofaktorSpringtPlattenfaktorGleitet) {
    for (const double rate : kSchleifenverbundTestRaten) {
        Schleifenverbund v(2, rate, 1.0);
        for (int64_t i = 0; i < 2; ++i) v.spur(i).setzeInhalt(SpurHilfen::rauschen(20000));
        v.tempoFaktorSetzen(0, 0.9);
        EXPECT_DOUBLE_EQ(v.spur(0).antrieb().istRate(), 0.9);

        v.plattenFaktorSetzen(1, 0.5);
        EXPECT_DOUBLE_EQ(v.spur(1).antrieb().istRate(), 1.0);
        // One time constant of the motor (0.35 s) covers 1 - 1/e of the way.
        for (int64_t k = 0; k < abtast(0.35, rate); ++k) v.spur(1).naechsterWert();
        EXPECT_NEAR(v.spur(1).antrieb().istRate(), 0.5 + 0.5 * std::exp(-1.0), 1e-3) << rate;
    }
}

TEST(Schleifenverbund, TempoaenderungenVergebenAufnahmetempi) {
    for (const double rate : kSchleifenverbundTestRaten) {
        VerbundHarness h(rate, 3, 10.0);
        Schleifenverbund& v = h.verbund;

        // A loop recorded without a tempo belongs to the first tempo set.
        h.aufnehmen(0, abtast(1.0, rate));
        EXPECT_EQ(v.hauptLaenge(), abtast(1.0, rate));
        EXPECT_FALSE(v.referenzTempo().has_value());
        EXPECT_FALSE(h.spur(0).aufnahmeTempo().has_value());
        v.tempoSetzen(100.0);
        EXPECT_EQ(h.spur(0).aufnahmeTempo(), 100.0);
        EXPECT_EQ(v.referenzTempo(), 100.0);
        EXPECT_DOUBLE_EQ(v.rate(h.spur(0)), 1.0);
        v.tempoSetzen(120.0);
        EXPECT_DOUBLE_EQ(v.rate(h.spur(0)), 1.2);
        EXPECT_DOUBLE_EQ(h.spur(0).antrieb().sollRate(), 1.2);

        // A later loop takes the tempo of its time; main loop and reference stay.
        h.aufnehmen(1, abtast(0.6, rate));
        EXPECT_EQ(h.spur(1).aufnahmeTempo(), 120.0);
        EXPECT_DOUBLE_EQ(h.spur(1).antrieb().istRate(), 1.0);
        EXPECT_EQ(v.hauptLaenge(), abtast(1.0, rate));
        EXPECT_EQ(v.referenzTempo(), 100.0);

        // Back to the reference tempo; then the tempo taken from the loop.
        EXPECT_EQ(v.zurAusgangslage(), 100.0);
        EXPECT_EQ(v.tempo(), 100.0);
        v.tempoNurVorgabeSetzen(true);
        v.tempoAusSchleife(90.0);
        EXPECT_FALSE(v.tempoNurVorgabe());
        EXPECT_EQ(v.referenzTempo(), 90.0);
        for (int64_t i = 0; i < 2; ++i) {
            EXPECT_EQ(h.spur(i).aufnahmeTempo(), 90.0);
            EXPECT_DOUBLE_EQ(v.rate(h.spur(i)), 1.0);
        }
        v.tempoAusSchleife(0.0);
        v.referenzSetzen(-5.0);
        EXPECT_EQ(v.tempo(), 90.0);
        EXPECT_EQ(v.referenzTempo(), 90.0);

        // Deleting the last loop clears main loop and reference, not the tempo.
        v.loeschen(0);
        EXPECT_TRUE(v.hatHaupt());
        v.loeschen(1);
        EXPECT_FALSE(v.hatHaupt());
        EXPECT_FALSE(v.referenzTempo().has_value());
        EXPECT_EQ(v.tempo(), 90.0);
        EXPECT_EQ(v.zurAusgangslage(), 90.0);
    }
}

TEST(Schleifenverbund, HauptschleifeSetzenVergibtReferenz) {
    {
        // No tempo: the loaded loop belongs to nothing yet.
        Schleifenverbund v(1, 48000.0, 2.0);
        v.spur(0).setzeInhalt(SpurHilfen::rauschen(1000));
        v.hauptSetzen(1000);
        EXPECT_EQ(v.hauptLaenge(), 1000);
        EXPECT_FALSE(v.referenzTempo().has_value());
        EXPECT_FALSE(v.spur(0).aufnahmeTempo().has_value());
    }
    Schleifenverbund v(2, 48000.0, 2.0);
    v.tempoSetzen(110.0);
    EXPECT_FALSE(v.referenzTempo().has_value());  // a tempo without loops
    v.spur(0).setzeInhalt(SpurHilfen::rauschen(1000));
    v.spur(1).setzeInhalt(SpurHilfen::rauschen(500));
    v.spur(1).aufnahmeTempoSetzen(90.0);
    v.hauptSetzen(1000);
    EXPECT_EQ(v.referenzTempo(), 110.0);
    EXPECT_EQ(v.spur(0).aufnahmeTempo(), 110.0);
    EXPECT_EQ(v.spur(1).aufnahmeTempo(), 90.0);
}

TEST(Schleifenverbund, SchlaegeJeRunde) {
    for (const double rate : kSchleifenverbundTestRaten) {
        const int64_t haupt = abtast(4.0, rate);  // 8 beats at 120 BPM
        struct Fall {
            std::string name;
            std::optional<double> tempo;
            std::optional<double> referenz;
            int64_t schlaege;
            std::optional<double> ergebnis;
            double referenzDanach;
            double aufnahmeFaktor;  // of the loop's recording tempo
        };
        const Fall faelle[] = {
            {"Tempo und Referenz verdoppelt", 90.0, 60.0, 8, 180.0, 120.0, 2.0},
            {"Tempo ueber 300: nichts", 90.0, 30.0, 8, std::nullopt, 30.0, 1.0},
            {"Referenz unter 30: nichts", 90.0, 60.0, 1, std::nullopt, 60.0, 1.0},
            {"ohne Tempo: Tempo aus der Schleife", std::nullopt, std::nullopt, 8, 120.0, 120.0, 0.0},
        };
        for (const Fall& f : faelle) {
            Schleifenverbund v(1, rate, 10.0);
            v.spur(0).setzeInhalt(SpurHilfen::rauschen(haupt));
            if (f.referenz) v.referenzSetzen(*f.referenz);
            v.tempoSetzen(f.tempo);
            v.hauptSetzen(haupt);
            const std::optional<double> alteAufnahme = v.spur(0).aufnahmeTempo();
            const double alteRate = v.rate(v.spur(0));
            v.tempoNurVorgabeSetzen(true);

            EXPECT_EQ(v.schlaegeJeRundeSetzen(f.schlaege), f.ergebnis) << f.name << " @ " << rate;
            EXPECT_EQ(v.referenzTempo(), f.referenzDanach) << f.name;
            if (f.ergebnis) {
                EXPECT_EQ(v.tempo(), f.ergebnis) << f.name;
                EXPECT_FALSE(v.tempoNurVorgabe());
                EXPECT_DOUBLE_EQ(v.schlaegeJeRunde().value(), static_cast<double>(f.schlaege));
            }
            if (alteAufnahme) {
                EXPECT_EQ(v.spur(0).aufnahmeTempo(), *alteAufnahme * f.aufnahmeFaktor) << f.name;
                EXPECT_DOUBLE_EQ(v.rate(v.spur(0)), alteRate) << f.name;  // ratios unchanged
            }
        }
    }
    Schleifenverbund v(1, 48000.0, 10.0);
    EXPECT_FALSE(v.schlaegeJeRunde().has_value());
    EXPECT_FALSE(v.schlaegeJeRundeSetzen(8).has_value());
    v.tempoSetzen(120.0);
    v.hauptSetzen(100000);
    EXPECT_NEAR(v.schlaegeJeRunde().value(), 4.1666667, 1e-6);
    EXPECT_FALSE(v.schlaegeJeRundeSetzen(0).has_value());
}

TEST(Schleifenverbund, FortsetzenInPhaseMitDemTaktgeber) {
    for (const double rate : kSchleifenverbundTestRaten) {
        VerbundHarness h(rate, 3, 10.0);
        h.spielt(1, 30000, 60.0);
        h.verbund.klick(1);
        ASSERT_EQ(h.spur(1).zustand(), Spurzustand::pause);
        // Without another loop it resumes from the start.
        h.verbund.klick(1);
        EXPECT_EQ(h.spur(1).position(), 0);
        h.verbund.klick(1);

        h.spielt(0, 96000, 120.0);
        h.verbund.tempoSetzen(90.0);
        h.block(50000);
        h.verbund.klick(1);
        // The clock head (at 120 BPM) counted in the 60 BPM loop's samples is
        // twice as far, wrapped into that loop.
        const double takt = h.spur(0).stellung();
        EXPECT_DOUBLE_EQ(h.spur(1).stellung(), std::fmod(takt * 2.0, 30000.0)) << rate;
        EXPECT_EQ(h.spur(1).zustand(), Spurzustand::wiedergabe);
        EXPECT_DOUBLE_EQ(h.spur(1).antrieb().istRate(), 1.5);
    }
}

TEST(Schleifenverbund, TaktgeberIstDieLaengsteSpielendeSchleife) {
    VerbundHarness h(48000.0, 4, 2.0);
    EXPECT_EQ(h.verbund.taktgeber(), nullptr);
    h.spielt(1, 500);
    h.spielt(2, 800);
    h.spielt(3, 800);
    EXPECT_EQ(h.verbund.taktgeber()->index(), 2);
    EXPECT_EQ(h.verbund.taktgeber(2)->index(), 3);
    h.verbund.klick(2);  // paused
    EXPECT_EQ(h.verbund.taktgeber()->index(), 3);
}

TEST(Schleifenverbund, LoeschenEinerWartendenSpur) {
    VerbundHarness h(48000.0, 3, 2.0);
    h.verbund.tempoSetzen(120.0);
    h.spielt(2, 1000);
    h.verbund.klick(0);
    h.verbund.klick(1);
    EXPECT_EQ(h.verbund.wartende(), 2);
    h.verbund.loeschen(0);
    EXPECT_EQ(h.verbund.wartende(), 1);
    h.verbund.allesLoeschen();
    EXPECT_EQ(h.verbund.wartende(), 0);
    EXPECT_EQ(h.spur(1).zustand(), Spurzustand::leer);
    EXPECT_EQ(h.verbund.tempo(), 120.0);
}

TEST(Schleifenverbund, SchrittAllokiertNichts) {
    // Four loops play, one track waits; the waiting one starts at a bar,
    // records until its buffer is full and is ended from the input side.
    VerbundHarness h(48000.0, 5, 0.5);
    for (int64_t i = 0; i < 4; ++i) h.spielt(i, 4000 + 1000 * i);
    h.verbund.tempoSetzen(120.0);
    h.verbund.klick(4);
    ASSERT_EQ(h.spur(4).zustand(), Spurzustand::wartet);
    {
        AllokationsZaehler::Messung m;
        for (int64_t k = 0; k < 40000; ++k) h.schritt(0.1f);
        EXPECT_EQ(m.anzahl(), 0);
    }
    EXPECT_EQ(h.spur(4).zustand(), Spurzustand::wiedergabe);
    EXPECT_EQ(h.spur(4).aufnahmenFertig(), 1);
}

TEST(SchleifenverbundDeathTest, UngueltigerIndexHaeltAn) {
    Schleifenverbund v(2, 48000.0, 1.0);
    EXPECT_DEATH(v.klick(2), "Spurindex");
    EXPECT_DEATH(v.loeschen(-1), "Spurindex");
    EXPECT_DEATH(Schleifenverbund(-1, 48000.0, 1.0), "Spuranzahl");
}
