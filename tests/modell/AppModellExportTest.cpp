// Session recording, preview and export, the mix export and the single
// track's save and open, through the model on the offline engine. Panels
// and the preview device are answered by the test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "DateiHilfen.h"
#include "FalscheWiedergabe.h"
#include "ModellHilfen.h"
#include "Normalisierung.h"
#include "Privatordner.h"
#include "Sessionmitschnitt.h"
#include "Wiedergabe.h"
#include "WavDatei.h"

using modell::Aufbau;
namespace fs = std::filesystem;

namespace {

class AppModellExportTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

using modell::Ausgang;
using modell::FalschesGeraet;

using Wahl = std::optional<std::pair<fs::path, Audioformat>>;

struct Panels {
    std::vector<std::pair<QString, QString>> export_;
    Wahl exportWahl;
    std::vector<QString> audio;
    std::optional<fs::path> audioWahl;
    std::optional<fs::path> setWahl;
};

std::unique_ptr<Aufbau> gestartet(Panels& p, std::shared_ptr<Ausgang> ausgang = std::make_shared<Ausgang>()) {
    auto a = std::make_unique<Aufbau>(48000.0, std::map<std::string, std::string>{{"VINDORA_OHNE_STARTTEMPO", "1"}},
                                      [&p, ausgang](AppModell::Umfeld& u) {
                                          u.exportDialog = [&p](const QString& titel, const QString& name) {
                                              p.export_.emplace_back(titel, name);
                                              return p.exportWahl;
                                          };
                                          u.audioDialog = [&p](const QString& titel) {
                                              p.audio.push_back(titel);
                                              return p.audioWahl;
                                          };
                                          u.setDialog = [&p](const QString&, const QString&) { return p.setWahl; };
                                          u.wiedergabe = [ausgang] { return std::make_unique<FalschesGeraet>(ausgang); };
                                      });
    a->starten();
    a->m->einfuehrungSchliessen();
    return a;
}

float spitze(const std::vector<float>& w) { return Normalisierung::spitze(w); }

bool appModellExportTestBeginntMit(const std::string& s, const std::string& anfang) { return s.rfind(anfang, 0) == 0; }

}  // namespace

TEST_F(AppModellExportTest, Dauer) {
    const struct {
        double sekunden;
        const char* text;
    } faelle[] = {
        {59.5, "1:00"}, {125.0, "2:05"}, {3600.0, "60:00"}, {0.4, "0:00"}, {0.5, "0:01"},
        {90.4, "1:30"}, {0.0, "0:00"}, {std::nan(""), "0:00"}, {1e300, "0:00"},
    };
    for (const auto& f : faelle) EXPECT_EQ(AppModell::dauer(f.sekunden).toStdString(), f.text) << f.sekunden;
}

TEST_F(AppModellExportTest, SessionAufnehmenAnhoerenExportieren) {
    dateien::Ordner o;
    Panels p;
    auto ausgang = std::make_shared<Ausgang>();
    auto a = gestartet(p, ausgang);
    AppModell& m = *a->m;

    m.sessionAnhoeren();
    EXPECT_EQ(a->meldung(), "Noch keine Session zum Anhören: zuerst mit ● aufnehmen.");
    m.sessionExportieren();
    EXPECT_TRUE(p.export_.empty()) << "nothing to export, no panel";

    // One second of a playing loop, drained by the tick as it comes.
    m.werteLaden(0, modell::rauschen(24000, 21), false);
    m.sessionTaste();
    EXPECT_TRUE(m.sessionLaeuft());
    EXPECT_EQ(a->meldung(), "Session läuft: alles, was die Teller spielen, wird mitgeschnitten (ohne Metronom).");
    EXPECT_TRUE(a->protokolliert("Session gestartet"));
    for (int i = 0; i < 30; ++i) {
        a->spielen(1600);
        m.tick();
    }
    EXPECT_EQ(m.sessionSekunden(), 1);
    m.sessionTaste();
    EXPECT_FALSE(m.sessionLaeuft());
    EXPECT_TRUE(m.sessionVorhanden());
    EXPECT_EQ(a->meldung(), "Session aufgenommen: 0:01. Jetzt „Session exportieren“.");
    EXPECT_TRUE(a->protokolliert("Session beendet: 1.0 s"));

    // The record button now only asks.
    m.sessionTaste();
    EXPECT_TRUE(m.sessionNeuFragen());
    EXPECT_TRUE(m.sessionVorhanden());
    EXPECT_FALSE(m.sessionLaeuft());

    // The preview: the turntables stop, the file plays to its end.
    m.sessionAnhoeren();
    EXPECT_TRUE(m.sessionSpielt());
    EXPECT_EQ(a->meldung(), "Session wird abgespielt (0:01). ▶ stoppt.");
    EXPECT_TRUE(a->protokolliert("Session anhören: 1.0 s"));
    m.tick();
    EXPECT_EQ(m.spur(0).zustand, Spurzustand::pause);
    EXPECT_EQ(ausgang->rate, 48000.0);
    EXPECT_EQ(ausgang->uid, "");
    int64_t gezogen = 0;
    ASSERT_TRUE(dateien::warten([&] {
        if (!ausgang->ziehe(gezogen)) return !m.sessionSpielt();
        std::this_thread::yield();
        return false;
    }));
    EXPECT_GE(gezogen, 48000);

    m.sessionAnhoeren();
    EXPECT_TRUE(m.sessionSpielt());
    EXPECT_EQ(ausgang->starts, 2);
    m.sessionAnhoeren();
    EXPECT_FALSE(m.sessionSpielt());
    EXPECT_EQ(a->meldung(), "Session-Wiedergabe gestoppt.");

    // Export through the panel, normalised.
    p.exportWahl = std::pair{o.basis / "s.wav", Audioformat::wav};
    m.sessionExportieren();
    ASSERT_EQ(p.export_.size(), 1u);
    EXPECT_EQ(p.export_[0], std::pair(QStringLiteral("Session exportieren"), QStringLiteral("Vindora-Session")));
    const WavDatei::Inhalt s = WavDatei::lese(o.basis / "s.wav");
    EXPECT_EQ(s.werte.size(), 48000u);
    EXPECT_NEAR(spitze(s.werte), 0.891f, 1e-5f);
    EXPECT_EQ(a->meldung(), "Session exportiert: s.wav (0:01, normalisiert)");
    EXPECT_TRUE(a->protokolliert("Session exportiert: s.wav"));

    m.sessionExportieren(o.basis / "fehlt" / "s.flac", std::nullopt);
    EXPECT_TRUE(appModellExportTestBeginntMit(a->meldung(), "Export fehlgeschlagen: ")) << a->meldung();

    // The device refuses: said so, nothing plays.
    ausgang->verweigern = true;
    m.sessionAnhoeren();
    EXPECT_TRUE(appModellExportTestBeginntMit(a->meldung(), "Session konnte nicht abgespielt werden: ")) << a->meldung();
    EXPECT_FALSE(m.sessionSpielt());

    // A new session stopped before any sample arrived leaves nothing to hear.
    m.sessionUmschalten();
    EXPECT_TRUE(m.sessionLaeuft());
    EXPECT_FALSE(m.sessionVorhanden());
    EXPECT_EQ(m.sessionSekunden(), 0);
    m.sessionUmschalten();
    EXPECT_FALSE(m.sessionVorhanden());
    m.sessionAnhoeren();
    EXPECT_EQ(a->meldung(), "Noch keine Session zum Anhören: zuerst mit ● aufnehmen.");
}

TEST_F(AppModellExportTest, MischungExportieren) {
    dateien::Ordner o;
    Panels p;
    auto a = gestartet(p);
    AppModell& m = *a->m;

    m.exportieren(o.basis / "leer.wav", std::nullopt);
    EXPECT_EQ(a->meldung(), "Nichts zu exportieren: alle Spuren leer.");
    EXPECT_FALSE(fs::exists(o.basis / "leer.wav"));

    m.werteLaden(0, modell::rauschen(24000, 22, 0.1f), false);
    m.werteLaden(2, modell::rauschen(48000, 23, 0.05f), true);
    m.exportieren(o.basis / "mix.wav", std::nullopt);
    EXPECT_EQ(a->meldung(), "Exportiert: 2 Spuren gemischt in mix.wav");
    const WavDatei::Inhalt mix = WavDatei::lese(o.basis / "mix.wav");
    EXPECT_EQ(mix.abtastrate, 48000.0);
    EXPECT_NEAR(spitze(mix.werte), 0.891f, 1e-5f);

    // The format follows the extension.
    m.exportieren(o.basis / "mix.flac", std::nullopt);
    EXPECT_EQ(dateien::inhalt(o.basis / "mix.flac").substr(0, 4), "fLaC");

    // Through the panel, named after the set.
    p.setWahl = o.basis / "Mein Set.vindora";
    m.setSichern();
    p.exportWahl = std::pair{o.basis / "alle.aiff", Audioformat::aiff};
    m.alleExportieren();
    ASSERT_EQ(p.export_.size(), 1u);
    EXPECT_EQ(p.export_[0], std::pair(QStringLiteral("Alle Spuren exportieren"), QStringLiteral("Mein Set-Export")));
    EXPECT_EQ(dateien::inhalt(o.basis / "alle.aiff").substr(0, 4), "FORM");

    p.exportWahl.reset();
    m.meldungSetzen(QStringLiteral("davor"));
    m.alleExportieren();
    EXPECT_EQ(a->meldung(), "davor") << "cancelling is silent";

    m.exportieren(o.basis / "fehlt" / "mix.wav", std::nullopt);
    EXPECT_TRUE(appModellExportTestBeginntMit(a->meldung(), "Export fehlgeschlagen: ")) << a->meldung();
}

TEST_F(AppModellExportTest, EinzelspurSichernUndOeffnen) {
    dateien::Ordner o;
    Panels p;
    auto a = gestartet(p);
    AppModell& m = *a->m;

    m.wavSichern(2);
    EXPECT_EQ(a->meldung(), "Spur 3 ist leer.");
    EXPECT_TRUE(p.export_.empty());

    const std::vector<float> loop = modell::rauschen(30000, 24);
    m.werteLaden(0, loop, false);
    p.exportWahl = std::pair{o.basis / "Spur1.wav", Audioformat::wav};
    m.wavSichern(0);
    ASSERT_EQ(p.export_.size(), 1u);
    EXPECT_EQ(p.export_[0], std::pair(QStringLiteral("Spur 1 sichern"), QStringLiteral("Spur1")));
    EXPECT_EQ(a->meldung(), "Gesichert: Spur1.wav");
    EXPECT_TRUE(modell::gleicheBits(WavDatei::lese(o.basis / "Spur1.wav").werte, loop)) << "written as recorded";

    p.exportWahl = std::pair{o.basis / "fehlt" / "Spur1.m4a", Audioformat::aac};
    m.wavSichern(0);
    EXPECT_TRUE(appModellExportTestBeginntMit(a->meldung(), "Sichern fehlgeschlagen: ")) << a->meldung();

    // A 44.1 kHz stereo file into track 2: the channel average at 48 kHz.
    std::vector<int16_t> rahmen;
    for (int i = 0; i < 4410; ++i) {
        rahmen.push_back(static_cast<int16_t>(8000));
        rahmen.push_back(static_cast<int16_t>(-4000));
    }
    dateien::legen(o.basis / "Stereo.wav", dateien::wav16(rahmen, 2, 44100));
    p.audioWahl = o.basis / "Stereo.wav";
    m.wavOeffnen(1);
    ASSERT_EQ(p.audio.size(), 1u);
    EXPECT_EQ(p.audio[0], QStringLiteral("Audiodatei in Spur 2 laden"));
    EXPECT_EQ(a->meldung(), "Geladen: Stereo.wav");
    EXPECT_EQ(m.spur(1).zustand, Spurzustand::wiedergabe);
    const std::vector<float> geladen = m.tonmaschine().abtastwerte(1).werte;
    EXPECT_EQ(geladen.size(), 4800u);
    EXPECT_NEAR(geladen[100], 2000.0f / 32768.0f, 1e-6f);

    // A file no reader understands leaves the track as it was.
    dateien::legen(o.basis / "kaputt.mp3", std::string(4000, 'x'));
    p.audioWahl = o.basis / "kaputt.mp3";
    m.wavOeffnen(1);
    EXPECT_EQ(a->meldung(), "Laden fehlgeschlagen: „kaputt.mp3“ ist keine lesbare Audiodatei.");
    EXPECT_TRUE(modell::gleicheBits(m.tonmaschine().abtastwerte(1).werte, geladen));

    // A file longer than a track: only a track's worth is read.
    WavDatei::schreibe(std::vector<float>(70 * 48000, 0.25f), 48000.0, o.basis / "lang.wav");
    p.audioWahl = o.basis / "lang.wav";
    m.wavOeffnen(3);
    EXPECT_EQ(m.tonmaschine().abtastwerte(3).werte.size(), 60u * 48000u);

    p.audioWahl.reset();
    m.meldungSetzen(QStringLiteral("davor"));
    m.wavOeffnen(1);
    EXPECT_EQ(a->meldung(), "davor") << "cancelling is silent";
}

// A run that crashed while recording left its raw session file behind. The
// next start takes it over as its session, says so, and it exports like any.
TEST_F(AppModellExportTest, SessionEinesAbgebrochenenLaufsKommtZurueck) {
    // As a crashed run leaves it: a private folder without its lock, the raw
    // samples and the rate note (the test home's TMPDIR holds it).
    const fs::path alt = Privatordner::basis() / "Vindora-Ab3xYz";
    struct Weg {
        fs::path p;
        ~Weg() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } weg{alt};
    fs::create_directory(alt);
    fs::permissions(alt, fs::perms::owner_all, fs::perm_options::replace);
    std::vector<float> werte(72000);
    for (size_t i = 0; i < werte.size(); ++i) werte[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
    dateien::legen(alt / "Vindora-Session-1.f32",
                   std::string(reinterpret_cast<const char*>(werte.data()), werte.size() * sizeof(float)));
    dateien::legen(alt / "Vindora-Session-1.rate", "48000\n");

    Panels p;
    auto a = gestartet(p);
    EXPECT_EQ(a->meldung(), "Session eines abgebrochenen Laufs wiederhergestellt (0:02). Jetzt „Session exportieren“.");
    EXPECT_TRUE(a->protokolliert("Session eines abgebrochenen Laufs übernommen: 1.5 s"));
    EXPECT_TRUE(a->m->sessionVorhanden());
    EXPECT_EQ(a->m->sessionSekunden(), 1);
    EXPECT_FALSE(fs::exists(alt)) << "taken over into this run's folder";

    dateien::Ordner o;
    const fs::path ziel = o.basis / "gerettet.wav";
    a->m->sessionExportieren(ziel, Audioformat::wav);
    const WavDatei::Inhalt w = WavDatei::lese(ziel);
    EXPECT_EQ(w.werte.size(), werte.size());

    // The next start finds nothing left over.
    auto b = gestartet(p);
    EXPECT_FALSE(b->m->sessionVorhanden());
    EXPECT_EQ(b->meldung().find("abgebrochenen"), std::string::npos) << b->meldung();
}

// The preview file exists only while a preview plays: it goes when the
// preview ends, when it is stopped, when it cannot play and when the model
// goes. What a crashed run left in the temporary folder goes at the start.
TEST_F(AppModellExportTest, VorhoerdateiLebtNurMitDerWiedergabe) {
    // A left private folder (its owner died): preview and lock file only.
    const fs::path basis = Privatordner::basis();
    const fs::path alt = basis / "Vindora-Zz9Alt";
    fs::create_directory(alt);
    fs::permissions(alt, fs::perms::owner_all, fs::perm_options::replace);
    dateien::legen(alt / "belegt", "");
    dateien::legen(alt / "Vindora-Session-anhoeren.wav", std::string(4096, 'w'));

    Panels p;
    auto ausgang = std::make_shared<Ausgang>();
    auto a = gestartet(p, ausgang);
    AppModell& m = *a->m;
    QCoreApplication::processEvents();
    EXPECT_FALSE(fs::exists(alt)) << "Reste eines abgebrochenen Laufs";

    m.werteLaden(0, modell::rauschen(24000, 21, 0.2f), false);
    m.sessionUmschalten();
    a->spielen(24000);
    m.tick();
    m.sessionUmschalten();
    ASSERT_TRUE(m.sessionVorhanden());
    const fs::path vorhoer = Sessionmitschnitt::vorhoerDatei();

    // Played to its end.
    m.sessionAnhoeren();
    ASSERT_TRUE(m.sessionSpielt());
    EXPECT_TRUE(fs::exists(vorhoer));
    int64_t gezogen = 0;
    ASSERT_TRUE(dateien::warten([&] {
        if (!ausgang->ziehe(gezogen)) return !m.sessionSpielt();
        std::this_thread::yield();
        return false;
    }));
    EXPECT_FALSE(fs::exists(vorhoer)) << "nach dem Ende";

    // Stopped, and started again: a fresh file each time.
    m.sessionAnhoeren();
    ASSERT_TRUE(m.sessionSpielt());
    EXPECT_TRUE(fs::exists(vorhoer));
    m.sessionAnhoeren();
    EXPECT_FALSE(m.sessionSpielt());
    EXPECT_FALSE(fs::exists(vorhoer)) << "nach dem Stoppen";

    // The device refuses.
    ausgang->verweigern = true;
    m.sessionAnhoeren();
    EXPECT_FALSE(m.sessionSpielt());
    EXPECT_FALSE(fs::exists(vorhoer)) << "nach der Weigerung";
    ausgang->verweigern = false;

    // A new session while the preview plays.
    m.sessionAnhoeren();
    ASSERT_TRUE(m.sessionSpielt());
    m.sessionUmschalten();
    EXPECT_FALSE(fs::exists(vorhoer)) << "nach dem Start einer neuen Session";
    a->spielen(4800);
    m.tick();
    m.sessionUmschalten();
    ASSERT_TRUE(m.sessionVorhanden());

    // The model goes while a preview plays: only the lock file of the
    // process stays in its private folder.
    m.sessionAnhoeren();
    ASSERT_TRUE(m.sessionSpielt());
    a.reset();
    std::vector<std::string> rest;
    for (const auto& e : fs::directory_iterator(vorhoer.parent_path())) rest.push_back(e.path().filename().string());
    EXPECT_EQ(rest, std::vector<std::string>{"belegt"});
}

// A panel may hand back a name whose extension is another format's ("mix2.flac"
// while WAV is chosen): the file is written under the chosen format's
// extension, and the status line names that file.
TEST_F(AppModellExportTest, GeschriebenerNamePasstZumFormat) {
    dateien::Ordner o;
    Panels p;
    auto a = gestartet(p);
    AppModell& m = *a->m;
    m.werteLaden(0, modell::rauschen(24000, 25, 0.1f), false);

    p.exportWahl = std::pair{o.basis / "mix2.flac", Audioformat::wav};
    m.alleExportieren();
    EXPECT_EQ(a->meldung(), "Exportiert: 1 Spuren gemischt in mix2.wav");
    EXPECT_FALSE(fs::exists(o.basis / "mix2.flac"));
    EXPECT_EQ(dateien::inhalt(o.basis / "mix2.wav").substr(0, 4), "RIFF");

    p.exportWahl = std::pair{o.basis / "spur", Audioformat::flac};
    m.wavSichern(0);
    EXPECT_EQ(a->meldung(), "Gesichert: spur.flac");
    EXPECT_EQ(dateien::inhalt(o.basis / "spur.flac").substr(0, 4), "fLaC");

    m.sessionTaste();
    for (int i = 0; i < 30; ++i) {
        a->spielen(1600);
        m.tick();
    }
    m.sessionTaste();
    ASSERT_TRUE(m.sessionVorhanden());
    p.exportWahl = std::pair{o.basis / "jam.wav", Audioformat::aiff};
    m.sessionExportieren();
    EXPECT_EQ(a->meldung(), "Session exportiert: jam.aiff (0:01, normalisiert)");
    EXPECT_FALSE(fs::exists(o.basis / "jam.wav"));
    EXPECT_EQ(dateien::inhalt(o.basis / "jam.aiff").substr(0, 4), "FORM");
}
