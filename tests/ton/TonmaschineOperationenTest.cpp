// Host operations: locked regions, content versions and what each does to the core.

#include <gtest/gtest.h>

#include <chrono>

#include <cmath>

#include "MaschinenHilfen.h"
#include "Schlagraster.h"
#include "Zahlen.h"

using maschine::Aufbau;

namespace {

void tonmaschineOperationenTestBereit(Aufbau& a) {
    a.umgebung.emplace("VINDORA_OHNE_MIKRO", "1");
    a.m->starten();
}

int64_t fassung(Aufbau& a, int64_t i) { return a.m->momentaufnahme().spuren[static_cast<size_t>(i)].fassung; }

}  // namespace

// One clearing region, one per 8192-sample piece, one finishing region; the
// content version rises once.
TEST(TonmaschineOperationen, LadenInStuecken) {
    struct Fall {
        int64_t laenge;
        int64_t regionen;
    };
    for (const double rate : {44100.0, 48000.0}) {
        for (const auto& f : {Fall{20000, 5}, Fall{8192, 3}, Fall{8193, 4}, Fall{0, 2}}) {
            Aufbau a(rate);
            tonmaschineOperationenTestBereit(a);
            const auto werte = maschine::rauschen(f.laenge);
            const int64_t f0 = fassung(a, 3);
            const int64_t vorher = a.m->sperrungen();
            a.m->laden(3, werte, f.laenge % 2 == 1);
            EXPECT_EQ(a.m->sperrungen() - vorher, f.regionen) << f.laenge;
            EXPECT_EQ(fassung(a, 3), f0 + 1);
            const auto bild = a.m->momentaufnahme().spuren[3];
            EXPECT_EQ(bild.laenge, f.laenge);
            const auto zustand = f.laenge == 0 ? Spurzustand::leer
                                 : f.laenge % 2 == 1 ? Spurzustand::pause : Spurzustand::wiedergabe;
            EXPECT_EQ(bild.zustand, zustand) << f.laenge;
            const auto kopie = a.m->abtastwerte(3);
            EXPECT_EQ(kopie.werte, werte);
            EXPECT_EQ(kopie.fassung, f0 + 1);
            EXPECT_TRUE(kopie.stetig);
        }
    }
}

// A paused track resumes where the engine clock says, unless another loop
// is the clock; then the group places it.
// A copy into kept storage: the same samples and version as a fresh copy,
// whatever the storage held before, and no new room once it has grown.
TEST(TonmaschineOperationen, KopieInBehaltenenSpeicher) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    Tonmaschine::Inhalt ziel;
    ziel.werte.assign(50000, 7.0f);
    ziel.stetig = false;
    for (const int64_t n : {30000, 20000, 20001}) {
        a.m->laden(0, maschine::rauschen(n), false);
        const float* vorher = ziel.werte.data();
        a.m->abtastwerte(0, ziel);
        const Tonmaschine::Inhalt frisch = a.m->abtastwerte(0);
        EXPECT_EQ(ziel.werte, frisch.werte) << n;
        EXPECT_EQ(ziel.fassung, frisch.fassung) << n;
        EXPECT_TRUE(ziel.stetig) << n;
        EXPECT_EQ(ziel.werte.data(), vorher) << n;
    }
}

TEST(TonmaschineOperationen, KlickSetztFortNachUhrOderTaktgeber) {
    for (const double rate : {44100.0, 48000.0}) {
        Aufbau a(rate);
        tonmaschineOperationenTestBereit(a);
        a.m->tempoSetzen(120.0, std::nullopt);
        const int64_t l = 50000;
        a.m->laden(0, maschine::rauschen(l), true);
        a.m->tempoSetzen(90.0, 12345);  // rate 0.75 against the recording tempo
        a.spielen(7000);
        EXPECT_EQ(a.m->klick(0), Spurzustand::wiedergabe);
        const auto td = a.m->taktdaten(0);
        EXPECT_EQ(td.phase, 12345);
        EXPECT_NEAR(td.stellung, Zahl::modulo(0.75 * static_cast<double>(td.zaehler - 12345), static_cast<double>(l)), 1e-6);

        a.m->laden(1, maschine::rauschen(90000), false);  // longer: the clock
        a.spielen(3000);
        a.m->klick(0);
        ASSERT_EQ(a.m->momentaufnahme().spuren[0].zustand, Spurzustand::pause);
        a.spielen(5000);
        const double erwartet = a.m->gesperrt(
            [](Schleifenverbund& v, Metronom&) { return Schleifenverbund::umrechnen(v.spur(1).stellung(), v.spur(1), v.spur(0)); });
        a.m->klick(0);
        EXPECT_NEAR(a.m->stellung(0), Zahl::modulo(erwartet, static_cast<double>(l)), 1e-6) << rate;
    }
}

TEST(TonmaschineOperationen, TaktAufEinsNurMitTempo) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    a.einstellungen.dehnen = false;
    a.m->einstellungenAnwenden();
    const int64_t ids[] = {0, 1, 7};
    EXPECT_FALSE(a.m->inDenTakt(ids));
    EXPECT_TRUE(a.m->allesInDenTakt().empty());

    a.m->tempoSetzen(120.0, std::nullopt);
    a.m->laden(0, maschine::konstant(96000, 0.5f), false);
    a.m->laden(2, maschine::konstant(48000, 0.5f), false);
    a.m->laden(4, maschine::konstant(48000, 0.5f), false);
    a.m->tempoFaktorSetzen(2, 2.0);
    a.m->plattenFaktor(0, 0.5, false);
    EXPECT_EQ(a.m->allesInDenTakt(), (std::vector<int64_t>{0, 2}));
    const auto bild = a.m->momentaufnahme();
    EXPECT_EQ(bild.tempoFaktoren[2], 1.0);

    // A change to 0.5 clears a pending re-entry: no fade-in from 0 at the next downbeat.
    a.m->plattenFaktor(0, 0.5, false);
    a.m->plattenFaktor(2, 0.5, false);
    const auto aus = a.spielen(4 * 96000);
    for (size_t s = 0; s < aus.size(); ++s) ASSERT_GT(aus[s], 0.1f) << s;
}

TEST(TonmaschineOperationen, AlleSpielenOderAnhalten) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    const int64_t vorher = a.m->sperrungen();
    EXPECT_TRUE(a.m->alleSpielenOderAnhalten());
    EXPECT_EQ(a.m->sperrungen() - vorher, 1);
    for (const auto& s : a.m->momentaufnahme().spuren) EXPECT_EQ(s.zustand, Spurzustand::leer);

    a.m->laden(0, maschine::rauschen(30000), false);
    a.m->laden(1, maschine::rauschen(30000), true);
    a.spielen(1000);
    EXPECT_FALSE(a.m->alleSpielenOderAnhalten());
    auto bild = a.m->momentaufnahme();
    EXPECT_EQ(bild.spuren[0].zustand, Spurzustand::pause);
    EXPECT_EQ(bild.spuren[1].zustand, Spurzustand::pause);
    EXPECT_TRUE(a.m->alleSpielenOderAnhalten());
    bild = a.m->momentaufnahme();
    for (int i : {0, 1}) {
        EXPECT_EQ(bild.spuren[i].zustand, Spurzustand::wiedergabe);
        EXPECT_EQ(a.m->stellung(i), 0.0);
        EXPECT_EQ(bild.istRaten[i], 1.0);
    }
}

TEST(TonmaschineOperationen, OverdubUndRueckgaengig) {
    Aufbau a;
    a.einstellungen.latenz = 0.0;
    a.m->starten();
    const auto original = maschine::rauschen(30000);
    a.m->laden(0, original, false);
    EXPECT_FALSE(a.m->rueckgaengig(0));
    a.m->overdub(0, true);
    for (int k = 0; k < 10; ++k) a.treiber.eingabe(maschine::konstant(512, 0.2f));
    a.m->overdub(0, false);
    EXPECT_NE(a.m->abtastwerte(0).werte, original);
    EXPECT_EQ(a.m->sicherung(0)->werte, original);
    const int64_t f0 = fassung(a, 0);
    const int64_t vorher = a.m->sperrungen();
    EXPECT_TRUE(a.m->rueckgaengig(0));
    EXPECT_EQ(a.m->sperrungen() - vorher, 1 + 4 + 1);  // 30000 samples: four pieces
    EXPECT_EQ(fassung(a, 0), f0 + 1);
    EXPECT_EQ(a.m->abtastwerte(0).werte, original);
    EXPECT_FALSE(a.m->sicherung(0).has_value());
    EXPECT_FALSE(a.m->rueckgaengig(0));
}

TEST(TonmaschineOperationen, AusrichtenUndNormalisieren) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    auto werte = maschine::rauschen(20000);  // peak just below 0.5
    a.m->laden(0, werte, false);
    int64_t f0 = fassung(a, 0);
    a.m->ausrichten(0, 1234);
    EXPECT_EQ(a.m->abtastwerte(0).werte, Schlaganalyse::drehen(werte, 1234));
    EXPECT_EQ(fassung(a, 0), f0 + 1);

    f0 = fassung(a, 0);
    const float spitze = Zahl::betragMaximum(werte);
    const auto g = a.m->normalisieren(0);
    ASSERT_TRUE(g.has_value());
    EXPECT_FLOAT_EQ(g->faktor, 0.891f / spitze);
    EXPECT_TRUE(g->geaendert);
    EXPECT_EQ(fassung(a, 0), f0 + 1);
    EXPECT_FLOAT_EQ(Zahl::betragMaximum(a.m->abtastwerte(0).werte), 0.891f);
    // Already there: the gain still comes back, nothing is scaled.
    const auto wieder = a.m->normalisieren(0);
    ASSERT_TRUE(wieder.has_value());
    EXPECT_FALSE(wieder->geaendert);
    EXPECT_NEAR(wieder->faktor, 1.0f, 0.001f);
    EXPECT_EQ(fassung(a, 0), f0 + 1);

    a.m->laden(1, maschine::konstant(5000, 0.00005f), false);
    f0 = fassung(a, 1);
    EXPECT_FALSE(a.m->normalisieren(1).has_value());  // silence stays
    EXPECT_EQ(fassung(a, 1), f0);
}

// The swap writes the whole loop between two render blocks and keeps the
// new record in phase with the clock loop.
TEST(TonmaschineOperationen, TauschenInEinemSchritt) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    a.m->tempoSetzen(120.0, std::nullopt);
    a.m->laden(0, maschine::rauschen(96000), false);  // clock, recorded at 120
    a.m->laden(1, maschine::rauschen(30000), false);
    a.spielen(10000);
    const auto neu = maschine::rauschen(40000, 5);
    const int64_t f0 = fassung(a, 1);
    const int64_t vorher = a.m->sperrungen();
    a.m->tauschen(1, neu, 60.0, false);
    EXPECT_EQ(a.m->sperrungen() - vorher, 1);
    EXPECT_EQ(fassung(a, 1), f0 + 1);
    EXPECT_EQ(a.m->abtastwerte(1).werte, neu);
    EXPECT_EQ(a.m->aufnahmeTempo(1), 60.0);
    EXPECT_DOUBLE_EQ(a.m->stellung(1), Zahl::modulo(a.m->stellung(0) * 120.0 / 60.0, 40000.0));
    EXPECT_EQ(a.m->hauptLaenge(), 96000);
}

// Swap after swap, longer and shorter loops: each in one region with
// exactly the new loop, however often the spare storage went round.
TEST(TonmaschineOperationen, TauschenNacheinander) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    a.m->laden(0, maschine::rauschen(96000), false);
    for (const int64_t n : {40000, 90000, 12000, 0, 50000}) {
        const auto neu = maschine::rauschen(n, static_cast<uint32_t>(n + 1));
        const int64_t vorher = a.m->sperrungen();
        a.m->tauschen(1, neu, 120.0, false);
        EXPECT_EQ(a.m->sperrungen() - vorher, 1) << n;
        EXPECT_EQ(a.m->abtastwerte(1).werte, neu) << n;
        EXPECT_EQ(a.m->momentaufnahme().spuren[1].zustand, n > 0 ? Spurzustand::wiedergabe : Spurzustand::leer);
        a.spielen(3000);
    }
    EXPECT_EQ(a.m->abtastwerte(0).werte, maschine::rauschen(96000));
}

// The swap at the loop end: the render thread makes it at the block start
// nearest the seam (blocks of 512, so within 256 samples of it), whatever the
// main thread does meanwhile; what happens to the track first decides.
TEST(TonmaschineOperationen, TauschenAmEnde) {
    using Stand = Tonmaschine::Nahttausch::Stand;
    enum class Vorher { nichts, zweiteSpielt, scratchZurueck, pause, laden, abbrechen };
    const struct {
        const char* name;
        Vorher vorher;
        Stand erwartet;  // what the host reports after the seam
    } faelle[] = {
        {"allein", Vorher::nichts, Stand::getauscht},
        {"zweite Spur spielt", Vorher::zweiteSpielt, Stand::getauscht},
        {"kurz zurueckgekratzt", Vorher::scratchZurueck, Stand::getauscht},
        {"angehalten", Vorher::pause, Stand::verworfen},
        {"anders geladen", Vorher::laden, Stand::verworfen},
        {"abgebrochen", Vorher::abbrechen, Stand::keiner},
    };
    constexpr int64_t kLaenge = 30000;
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Aufbau a;
        tonmaschineOperationenTestBereit(a);
        const auto alt = maschine::rauschen(kLaenge, 1), neu = maschine::rauschen(20000, 2),
                   anders = maschine::rauschen(25000, 3);
        a.m->laden(0, alt, false);
        if (f.vorher == Vorher::zweiteSpielt) a.m->laden(1, maschine::rauschen(kLaenge, 4), false);
        a.spielen(10240);
        a.m->tauschenAmEnde(0, neu, 120.0);
        EXPECT_EQ(a.m->nahttausch(0).stand, Stand::gespannt);
        switch (f.vorher) {
            case Vorher::scratchZurueck:
                a.m->scratch(0, -1.0);
                a.spielen(2048);
                a.m->scratchEnde(0);
                break;
            case Vorher::pause: EXPECT_EQ(a.m->klick(0), Spurzustand::pause); break;
            case Vorher::laden: a.m->laden(0, anders, false); break;
            case Vorher::abbrechen: EXPECT_EQ(a.m->nahttauschAbbrechen(0).stand, Stand::keiner); break;
            default: break;
        }
        // Up to two blocks before the seam nothing changes.
        for (int block = 0; block < 100 && a.m->stellung(0) + 1024.0 < static_cast<double>(a.m->taktdaten(0).laenge);
             ++block)
            a.spielen(512);
        const auto davor = a.m->nahttausch(0);
        const bool nochAlt = a.m->abtastwerte(0).werte == alt;
        a.spielen(2048);
        // A swap that ended is reported at the first look after.
        const auto danach = davor.stand == Stand::gespannt ? a.m->nahttausch(0) : davor;
        if (f.erwartet == Stand::getauscht) {
            EXPECT_EQ(davor.stand, Stand::gespannt);
            EXPECT_TRUE(nochAlt);
        }
        EXPECT_EQ(danach.stand, f.erwartet);
        EXPECT_EQ(a.m->nahttausch(0).stand, Stand::keiner) << "reported once";
        const std::vector<float> jetzt = a.m->abtastwerte(0).werte;
        switch (f.erwartet) {
            case Stand::getauscht: {
                EXPECT_EQ(jetzt, neu);
                EXPECT_EQ(danach.laenge, kLaenge);
                EXPECT_DOUBLE_EQ(danach.rate, 1.0);
                const double d = danach.stellung > 0.5 * kLaenge ? kLaenge - danach.stellung : -danach.stellung;
                EXPECT_LE(std::abs(d), 256.0) << danach.stellung;
                EXPECT_EQ(a.m->aufnahmeTempo(0), 120.0);
                // The main loop follows the record only when nothing else plays.
                EXPECT_EQ(a.m->hauptLaenge(), f.vorher == Vorher::zweiteSpielt ? kLaenge : 20000);
                EXPECT_EQ(a.m->momentaufnahme().spuren[0].zustand, Spurzustand::wiedergabe);
                break;
            }
            default: EXPECT_EQ(jetzt, f.vorher == Vorher::laden ? anders : alt); break;
        }
    }
}

// A track emptied after a long loop records a short one that ends, padded
// to a beat (cleared: no main loop left) or to a quarter of the main loop
// (emptied by loading nothing), in silence: nothing of the old loop comes
// back. Emptying keeps its regions.
TEST(TonmaschineOperationen, GeleerteSpurNimmtOhneAltenInhaltAuf) {
    for (const bool mitLaden : {false, true}) {
        Aufbau a;
        a.einstellungen.latenz = 0.0;
        a.m->starten();
        a.m->tempoSetzen(120.0, std::nullopt);
        a.m->quantisierenSetzen(false);
        a.m->tempoNurVorgabeSetzen(false);
        a.m->laden(3, maschine::konstant(48000, 0.7f), false);
        const int64_t vorher = a.m->sperrungen();
        if (mitLaden) {
            a.m->laden(3, {}, false);
            EXPECT_EQ(a.m->sperrungen() - vorher, 2);
        } else {
            a.m->loeschen(3);
            EXPECT_EQ(a.m->sperrungen() - vorher, 1);
        }
        ASSERT_EQ(a.m->klick(3), Spurzustand::aufnahme);
        for (int k = 0; k < 20; ++k) a.treiber.eingabe(maschine::konstant(480, 0.2f));  // 0.2 s
        ASSERT_EQ(a.m->klick(3), Spurzustand::wiedergabe);
        const auto w = a.m->abtastwerte(3).werte;
        ASSERT_EQ(w.size(), mitLaden ? 12000u : 24000u);
        for (size_t i = 0; i < w.size(); ++i) ASSERT_EQ(w[i], i < 9600 ? 0.2f : 0.0f) << mitLaden << " bei " << i;
    }
}

// A simulated recording keeps what the input would have recorded: the
// latency skip against a playing loop, the loop length from the group. A
// track that only waits for the beat records nothing.
TEST(TonmaschineOperationen, AufnahmeSimulierenWieVomEingang) {
    Aufbau a;
    a.einstellungen.latenz = 10.0;  // 480 samples
    a.m->starten();
    a.m->quantisierenSetzen(false);
    const auto frei = maschine::rauschen(30000, 4);
    int64_t f0 = fassung(a, 1);
    a.m->aufnahmeSimulieren(1, frei);
    EXPECT_EQ(a.m->abtastwerte(1).werte, frei);
    EXPECT_EQ(fassung(a, 1), f0 + 1);

    a.m->loeschen(1);
    a.m->laden(0, maschine::rauschen(48000), false);  // the clock: the recording skips the latency
    const auto gegen = maschine::rauschen(48480, 6);
    a.m->aufnahmeSimulieren(1, gegen);
    EXPECT_EQ(a.m->abtastwerte(1).werte, std::vector<float>(gegen.begin() + 480, gegen.end()));
    EXPECT_EQ(a.m->momentaufnahme().spuren[1].zustand, Spurzustand::wiedergabe);

    a.m->quantisierenSetzen(true);
    a.m->tempoSetzen(120.0, std::nullopt);
    f0 = fassung(a, 2);
    a.m->aufnahmeSimulieren(2, frei);
    EXPECT_EQ(a.m->momentaufnahme().spuren[2].zustand, Spurzustand::leer);
    EXPECT_TRUE(a.m->abtastwerte(2).werte.empty());
    EXPECT_EQ(fassung(a, 2), f0 + 1);
}

TEST(TonmaschineOperationen, InhaltNeuBehaeltPauseUndTempo) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    a.m->tempoSetzen(100.0, std::nullopt);
    a.m->laden(2, maschine::rauschen(30000), true);
    a.m->gesperrt([](Schleifenverbund& v, Metronom&) { v.spur(2).aufnahmeTempoSetzen(90.0); });
    a.m->inhaltNeu(2, maschine::rauschen(25000, 3), true);
    EXPECT_EQ(a.m->momentaufnahme().spuren[2].zustand, Spurzustand::pause);
    EXPECT_EQ(a.m->aufnahmeTempo(2), 90.0);
    EXPECT_EQ(a.m->hauptLaenge(), 25000);
}

TEST(TonmaschineOperationen, SchnittplanUndGespielteWerte) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    const int64_t l = 48000;
    a.m->laden(0, maschine::rauschen(l), false);
    EXPECT_EQ(a.m->gespielteWerte(0), maschine::rauschen(l));
    EXPECT_FALSE(a.m->schnittplanAnzahl(0).has_value());
    Schnittplan plan;
    for (int64_t k = 0; k < 8; ++k) {
        plan.ziele.push_back(k * 6000);
        plan.quellen.push_back(((k * 3) % 8) * 6000);
        plan.laengen.push_back(6000);
    }
    const int64_t f0 = fassung(a, 0);
    a.m->schnittplanSetzen(0, plan);
    EXPECT_EQ(fassung(a, 0), f0 + 1);
    EXPECT_EQ(a.m->schnittplanAnzahl(0), 8);
    EXPECT_EQ(a.m->schnittplan(0), plan);
    const auto live = a.m->gesperrt([](Schleifenverbund& v, Metronom&) { return v.spur(0).gerendert(1.0); });
    EXPECT_EQ(a.m->gespielteWerte(0), live);
    EXPECT_TRUE(a.m->gespielteWerte(3).empty());
}

TEST(TonmaschineOperationen, DrehungNahtlos) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    const int64_t l = 40000;
    const auto werte = maschine::rauschen(l);
    a.m->laden(0, werte, false);
    a.m->overdub(0, true);
    a.m->overdub(0, false);
    a.spielen(5000);
    const double vorher = a.m->stellung(0);
    const int64_t f0 = fassung(a, 0);
    const auto neu = Schlaganalyse::drehen(werte, 10000);
    // Made from an older copy: refused, nothing written.
    const auto alt = a.m->drehungSetzen(0, neu, std::nullopt, -10000.0, std::nullopt, f0 - 1);
    EXPECT_FALSE(alt.gesetzt);
    EXPECT_EQ(fassung(a, 0), f0);
    EXPECT_EQ(a.m->abtastwerte(0).werte, werte);
    const int64_t regionen = a.m->sperrungen();
    const auto t0 = std::chrono::steady_clock::now();
    const auto d = a.m->drehungSetzen(0, neu, Schlaganalyse::drehen(werte, 10000), -10000.0, std::nullopt, f0);
    const double aufrufMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(a.m->sperrungen() - regionen, 1);
    EXPECT_TRUE(d.gesetzt);
    EXPECT_TRUE(d.nahtlos);
    // The lock was held for the swap, inside the call, in milliseconds.
    EXPECT_GT(d.ms, 0.0);
    EXPECT_LE(d.ms, aufrufMs);
    EXPECT_EQ(fassung(a, 0), f0 + 1);
    EXPECT_EQ(a.m->abtastwerte(0).werte, neu);
    EXPECT_EQ(a.m->sicherung(0)->werte, neu);
    EXPECT_DOUBLE_EQ(a.m->stellung(0), Zahl::modulo(vorher - 10000.0, static_cast<double>(l)));
    // A length that does not fit changes nothing.
    const auto nichts = a.m->drehungSetzen(0, maschine::rauschen(10), std::nullopt, 5.0, std::nullopt);
    EXPECT_FALSE(nichts.nahtlos);
    EXPECT_FALSE(nichts.gesetzt);
    EXPECT_EQ(fassung(a, 0), f0 + 1);
}

TEST(TonmaschineOperationen, TempoFolgtMetronomUndSchlaege) {
    Aufbau a;
    tonmaschineOperationenTestBereit(a);
    a.m->laden(0, maschine::rauschen(96000), false);
    a.m->tempoAusSchleife(120.0);
    auto bpm = [&] { return a.m->gesperrt([](Schleifenverbund&, Metronom& m) { return m.bpm(); }); };
    EXPECT_EQ(bpm(), 120.0);
    EXPECT_EQ(a.m->schlaegeJeRunde(), 4.0);
    EXPECT_EQ(a.m->schlaegeJeRunde(8), 240.0);
    EXPECT_EQ(bpm(), 240.0);
    EXPECT_FALSE(a.m->schlaegeJeRunde(1000).has_value());
    a.m->tempoSetzen(150.0, std::nullopt);
    EXPECT_EQ(a.m->zurAusgangslage(), 240.0);
    EXPECT_EQ(bpm(), 240.0);
}
