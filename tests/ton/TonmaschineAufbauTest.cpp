// Start, graph builds, the core rebuild at a new rate and the change watch.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "MaschinenHilfen.h"

using maschine::Aufbau;
using Art = Tonmaschine::Mikrofonstatus::Art;

namespace {

const std::string kGeraete = ", Ausgang „Offline-Ausgang“, Eingang „Offline-Eingang“";

void raten(Aufbau& a, double aus, double ein) {
    a.treiber.lage.ausgangRate = aus;
    a.treiber.lage.eingangRate = ein;
}

// How many pages of `werte` are present in memory.
size_t aufbauAnwesend(std::span<const float> werte) {
    const auto seite = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t anfang = reinterpret_cast<uintptr_t>(werte.data()) & ~(seite - 1);
    const uintptr_t ende = reinterpret_cast<uintptr_t>(werte.data() + werte.size());
    std::vector<unsigned char> da((ende - anfang + seite - 1) / seite);
    if (mincore(reinterpret_cast<void*>(anfang), ende - anfang, da.data()) != 0) return 0;
    size_t n = 0;
    for (const unsigned char d : da) n += d & 1u;
    return n;
}

}  // namespace

// The loop storage (a minute per track) is not made present by the
// construction, which the first picture waits for, but before the first
// stream starts, so no block ever waits for a page.
TEST(Tonmaschine, SpeicherVorDemErstenStromAnwesend) {
    Aufbau a(48000.0);
    a.umgebung["VINDORA_OHNE_MIKRO"] = "1";
    const auto verbund = a.behaelter.aufloese<Schleifenverbund>();
    std::vector<std::span<const float>> speicher;
    for (int64_t i = 0; i < verbund->anzahl(); ++i) speicher.emplace_back(verbund->spur(i).speicher());
    const auto seite = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t seiten = 0, vorher = 0;
    for (const auto& s : speicher) {
        seiten += (s.size() * sizeof(float) + seite - 1) / seite;
        vorher += aufbauAnwesend(s);
    }
    EXPECT_LT(vorher, seiten / 2);
    a.m->starten();
    ASSERT_TRUE(a.treiber.laeuft());
    size_t nachher = 0;
    for (const auto& s : speicher) nachher += aufbauAnwesend(s);
    EXPECT_GE(nachher + speicher.size(), seiten);  // a block may start inside its first page
}

TEST(Tonmaschine, KanaeleAusText) {
    struct Fall {
        std::string text;
        std::vector<int64_t> kanaele;
    };
    const Fall faelle[] = {{"1+2", {0, 1}}, {" 3 + 4 ", {2, 3}}, {"0+2", {1}},   {"abc", {0, 1}}, {"", {0, 1}},
                           {"-1+5", {4}},   {"2++3", {1, 2}},   {"1.5", {0, 1}}, {"+7", {6}},     {"99999999999999999999+2", {1}}};
    for (const auto& f : faelle) EXPECT_EQ(Tonmaschine::kanaele(f.text), f.kanaele) << f.text;
}

TEST(Tonmaschine, ErsterStartNimmtDieGeraeterate) {
    // Output at 44.1 kHz, the core configured for 48 kHz: rebuilt before the start.
    Aufbau a(48000.0);
    raten(a, 44100.0, 44100.0);
    a.umgebung["VINDORA_OHNE_MIKRO"] = "1";
    a.m->starten();
    EXPECT_EQ(a.m->mikrofonStatus().art, Art::verweigert);
    EXPECT_EQ(a.m->abtastrate(), 44100.0);
    EXPECT_EQ(a.treiber.abtastrate(), 44100.0);
    EXPECT_FALSE(a.treiber.letzteWahl().mitEingang);
    EXPECT_TRUE(a.protokolliert("Start: Ausgabe 44100 Hz, intern 44100 Hz, Eingang aus, Ausgang „Offline-Ausgang“, Eingang „—“"))
        << a.protokoll.front();
}

TEST(Tonmaschine, MitEingangZaehltDessenRate) {
    Aufbau a(44100.0);
    raten(a, 44100.0, 48000.0);
    a.m->starten();
    EXPECT_EQ(a.m->mikrofonStatus().art, Art::erlaubt);
    EXPECT_EQ(a.m->abtastrate(), 48000.0);
    EXPECT_EQ(a.treiber.abtastrate(), 48000.0);
    EXPECT_TRUE(a.protokolliert("Start: Ausgabe 44100 Hz, intern 48000 Hz, Eingang an" + kGeraete));
    EXPECT_TRUE(a.protokolliert("Eingang: 2 Kanäle, aufgenommen 1+2"));
}

TEST(Tonmaschine, NeustartBehaeltRateSolangeSchleifenDa) {
    Aufbau a(44100.0);
    raten(a, 44100.0, 44100.0);
    a.m->starten();
    a.m->laden(0, maschine::rauschen(30000), false);
    raten(a, 96000.0, 96000.0);
    a.m->neustarten();
    EXPECT_EQ(a.m->abtastrate(), 44100.0);
    EXPECT_EQ(a.treiber.abtastrate(), 44100.0);
    EXPECT_EQ(a.m->abtastwerte(0).werte, maschine::rauschen(30000));
    EXPECT_TRUE(a.protokolliert("Start: Ausgabe 96000 Hz, intern 44100 Hz, Eingang an, Neustart" + kGeraete));
    EXPECT_TRUE(a.protokolliert("Neustart ok, laeuft: true"));

    // Without a loop the core follows the device.
    a.m->loeschen(0);
    a.m->neustarten();
    EXPECT_EQ(a.m->abtastrate(), 96000.0);
    EXPECT_EQ(a.m->konfiguration().abtastrate, 96000.0);
    // Whole loops still change by exchange: storage of the new tracks' size.
    a.m->tauschen(1, maschine::rauschen(200000), 120.0, false);
    EXPECT_EQ(a.m->abtastwerte(1).werte, maschine::rauschen(200000));
    a.m->loeschen(1);
    EXPECT_TRUE(a.m->abtastwerte(1).werte.empty());
}

// Also a build that is no restart (the fallback after a failed input build)
// keeps the rate while a track holds a loop: a new rate would discard it.
TEST(Tonmaschine, RueckfallOhneEingangBehaeltSchleifen) {
    Aufbau a(44100.0);
    raten(a, 44100.0, 44100.0);
    a.m->starten();
    a.m->laden(2, maschine::rauschen(20000), false);
    a.m->tempoSetzen(100.0, std::nullopt);
    raten(a, 48000.0, 48000.0);
    a.treiber.startFehlerMitEingang = "Eingang belegt";
    a.m->starten();
    EXPECT_EQ(a.m->mikrofonStatus(), Tonmaschine::Mikrofonstatus::fehler("Eingang belegt"));
    EXPECT_TRUE(a.treiber.laeuft());
    EXPECT_FALSE(a.treiber.letzteWahl().mitEingang);
    EXPECT_EQ(a.m->abtastrate(), 44100.0);
    EXPECT_EQ(a.m->abtastwerte(2).werte.size(), 20000u);
    EXPECT_EQ(a.m->tempo(), 100.0);
}

// A start without any device builds nothing, input included; the restart
// reports its failure, and once the device is there again it brings back
// the output with the input the start asked for.
TEST(Tonmaschine, NeustartHoltDenEingangZurueck) {
    Aufbau a(48000.0);
    a.treiber.oeffnenFehler = "Kein Ausgabegerät gefunden";
    a.m->starten();
    EXPECT_EQ(a.m->mikrofonStatus(), Tonmaschine::Mikrofonstatus::fehler("Kein Ausgabegerät gefunden"));
    EXPECT_EQ(a.m->neustarten(), std::optional<std::string>("Kein Ausgabegerät gefunden"));
    EXPECT_TRUE(a.protokolliert("Neustart fehlgeschlagen: Kein Ausgabegerät gefunden"));
    EXPECT_FALSE(a.treiber.laeuft());

    a.treiber.oeffnenFehler.reset();
    EXPECT_EQ(a.m->neustarten(), std::nullopt);
    EXPECT_TRUE(a.treiber.laeuft());
    EXPECT_TRUE(a.treiber.letzteWahl().mitEingang);
    EXPECT_EQ(a.m->mikrofonStatus().art, Art::erlaubt);

    // An input that fails on a restart leaves the output running without it.
    a.treiber.startFehlerMitEingang = "Eingang belegt";
    EXPECT_EQ(a.m->neustarten(), std::nullopt);
    EXPECT_TRUE(a.treiber.laeuft());
    EXPECT_FALSE(a.treiber.letzteWahl().mitEingang);
    EXPECT_EQ(a.m->mikrofonStatus(), Tonmaschine::Mikrofonstatus::fehler("Eingang belegt"));
    // ... and tries for it again at the next one.
    a.treiber.startFehlerMitEingang.reset();
    EXPECT_EQ(a.m->neustarten(), std::nullopt);
    EXPECT_TRUE(a.treiber.letzteWahl().mitEingang);
    EXPECT_EQ(a.m->mikrofonStatus().art, Art::erlaubt);

    // Switched off by the environment, the microphone stays off.
    Aufbau ohne(48000.0);
    ohne.umgebung.emplace("VINDORA_OHNE_MIKRO", "1");
    ohne.m->starten();
    EXPECT_EQ(ohne.m->neustarten(), std::nullopt);
    EXPECT_FALSE(ohne.treiber.letzteWahl().mitEingang);
    EXPECT_EQ(ohne.m->mikrofonStatus().art, Art::verweigert);
}

// A rebuild at a new rate replaces the group and the metronome; nothing the
// player set may fall back to a default, and a manual latency wins over the
// measured one.
TEST(Tonmaschine, NeubauStelltAllesWiederHer) {
    Aufbau a(48000.0);
    raten(a, 44100.0, 44100.0);
    a.treiber.lage.eingangLatenz = 0.004;
    a.treiber.lage.ausgangLatenz = 0.006;
    a.einstellungen.latenz = 20.0;
    a.einstellungen.slipAn = false;
    a.einstellungen.anlauf = 0.5;
    int aufrufe = 0;
    a.m->nachAufbauSetzen([&] { ++aufrufe; });
    a.m->tempoSetzen(120.0, std::nullopt);
    a.m->metronomAn(true);
    a.m->quantisierenSetzen(false);
    a.m->lautstaerkeSetzen(1, 0.3f);
    a.m->effektArtSetzen(2, EffektArt::hall);
    a.m->plattenFaktor(3, 0.5, false);
    a.m->gesperrt([](Schleifenverbund&, Metronom& m) { m.lautstaerkeSetzen(0.25f); });

    a.m->starten();
    ASSERT_EQ(a.m->abtastrate(), 44100.0);
    EXPECT_EQ(aufrufe, 1);
    EXPECT_EQ(a.m->tempo(), 120.0);
    EXPECT_EQ(a.m->latenzAutomatisch(), 441);
    EXPECT_EQ(a.m->latenzAusgleich(), 882);  // 20 ms at 44.1 kHz
    a.m->gesperrt([](Schleifenverbund& v, Metronom& m) {
        EXPECT_EQ(m.abtastrate(), 44100.0);
        EXPECT_EQ(m.bpm(), 120.0);
        EXPECT_TRUE(m.an());
        EXPECT_EQ(m.lautstaerke(), 0.6f);  // the persisted volume, applied after the build
        EXPECT_FALSE(v.quantisieren());
        EXPECT_EQ(v.spur(1).lautstaerke(), 0.3f);
        EXPECT_EQ(v.spur(2).effektArt(), EffektArt::hall);
        EXPECT_EQ(v.spur(3).plattenFaktor(), 0.5);
        for (int64_t i = 0; i < v.anzahl(); ++i) {
            EXPECT_FALSE(v.spur(i).slip());
            EXPECT_EQ(v.spur(i).antrieb().anlaufZeit(), 0.5);
        }
    });

    // Automatic latency: the measured one.
    a.einstellungen.latenz = -1.0;
    a.m->neustarten();
    EXPECT_EQ(aufrufe, 2);
    EXPECT_EQ(a.m->latenzAusgleich(), 441);
    a.einstellungen.latenz = 0.0;
    a.m->einstellungenAnwenden();
    EXPECT_EQ(a.m->latenzAusgleich(), 0);
}

TEST(Tonmaschine, UmgebungSchaltetMikrofonUndTon) {
    struct Fall {
        std::map<std::string, std::string> umgebung;
        Art status;
        bool eingang;
        int64_t oeffnungen;
    };
    const Fall faelle[] = {
        {{}, Art::erlaubt, true, 1},
        {{{"VINDORA_OHNE_TON", "1"}}, Art::verweigert, false, 0},
        {{{"VINDORA_OHNE_TON", "ja"}}, Art::erlaubt, true, 1},
        {{{"VINDORA_OHNE_MIKRO", "1"}}, Art::verweigert, false, 1},
        {{{"VINDORA_STUMM", "1"}}, Art::verweigert, false, 1},
        {{{"VINDORA_STUMM", "1"}, {"VINDORA_MIKRO", "1"}}, Art::erlaubt, true, 1},
    };
    for (const auto& f : faelle) {
        Aufbau a;
        a.umgebung = f.umgebung;
        a.m->starten();
        EXPECT_EQ(a.m->mikrofonStatus().art, f.status) << f.umgebung.size();
        EXPECT_EQ(a.treiber.oeffnungen(), f.oeffnungen);
        if (f.oeffnungen > 0) {
            EXPECT_EQ(a.treiber.letzteWahl().mitEingang, f.eingang);
        }
        a.m->neustarten();
        EXPECT_EQ(a.treiber.oeffnungen(), 2 * f.oeffnungen) << "ohne Ton baut auch kein Neustart";
    }
}

TEST(Tonmaschine, GeraetewahlAusUmgebungUndEinstellungen) {
    struct Fall {
        std::map<std::string, std::string> umgebung;
        int64_t puffer;
        std::string ausgang;
    };
    const Fall faelle[] = {
        {{}, 256, "ALSA:Karte"},
        {{{"VINDORA_PUFFER", "512"}}, 512, "ALSA:Karte"},
        {{{"VINDORA_PUFFER", "+64"}}, 64, "ALSA:Karte"},
        {{{"VINDORA_PUFFER", "viel"}}, 256, "ALSA:Karte"},
        {{{"VINDORA_PUFFER", "12a"}}, 256, "ALSA:Karte"},
        {{{"VINDORA_AUSGANG", "JACK:system"}}, 256, "JACK:system"},
    };
    for (const auto& f : faelle) {
        Aufbau a;
        a.einstellungen.pufferWert = 256;
        a.einstellungen.ausgang = "ALSA:Karte";
        a.umgebung = f.umgebung;
        a.m->starten();
        EXPECT_EQ(a.treiber.letzteWahl().puffer, f.puffer);
        EXPECT_EQ(a.treiber.letzteWahl().ausgangUID, f.ausgang);
    }
}

TEST(Tonmaschine, StartzeileNenntGeraeteEchoUndPuffer) {
    Aufbau a;
    a.einstellungen.echo = true;
    a.treiber.lage.puffer = 256;
    a.treiber.lage.meldungen = {"Ausgang Karte nicht gesetzt (-1)"};
    a.einstellungen.kanaele = "3+4";
    a.m->starten();
    EXPECT_TRUE(a.treiber.letzteWahl().echoUnterdruecken);
    EXPECT_EQ(a.protokoll, (std::vector<std::string>{
                               "Ausgang Karte nicht gesetzt (-1)",
                               "Start: Ausgabe 48000 Hz, intern 48000 Hz, Eingang an" + kGeraete +
                                   " (Echo-Unterdrückung), Puffer 256",
                               "Eingang: 2 Kanäle, aufgenommen 1",
                           }));
}

TEST(Tonmaschine, KonfigurationswechselKurzNachDemAufbau) {
    Aufbau a;
    a.m->starten();
    a.protokoll.clear();
    a.jetzt += std::chrono::milliseconds(1500);
    a.treiber.stoppenVonAussen();
    a.treiber.aendern();
    EXPECT_EQ(a.treiber.oeffnungen(), 1);
    EXPECT_TRUE(a.treiber.laeuft());
    EXPECT_EQ(a.protokoll, std::vector<std::string>{
                               "Audio-Konfiguration geändert kurz nach dem Aufbau: kein Neuaufbau, läuft: true"});

    a.protokoll.clear();
    a.jetzt += std::chrono::milliseconds(1000);
    a.treiber.aendern();
    EXPECT_EQ(a.treiber.oeffnungen(), 2);
    ASSERT_EQ(a.protokoll.size(), 4u);
    EXPECT_EQ(a.protokoll[0], "Audio-Konfiguration geändert (Gerät/Abtastrate), Engine wird neu gestartet");
    EXPECT_EQ(a.protokoll[3], "Neustart ok, laeuft: true");
}

TEST(Tonmaschine, NeustartFehlerWirdProtokolliert) {
    Aufbau a;
    a.m->starten();
    a.treiber.startFehler = "Gerät weg";
    a.m->neustarten();
    EXPECT_EQ(a.protokoll.back(), "Neustart fehlgeschlagen: Gerät weg");
    EXPECT_FALSE(a.treiber.laeuft());
}

TEST(Tonmaschine, AbbauHaeltDieStroemeAn) {
    Aufbau a;
    a.m->starten();
    ASSERT_TRUE(a.treiber.laeuft());
    a.m.reset();
    EXPECT_FALSE(a.treiber.laeuft());
    a.treiber.aendern();  // reaches no host any more
}
