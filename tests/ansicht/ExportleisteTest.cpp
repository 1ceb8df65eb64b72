// The right-hand rack: the export-all button with and without loops, the
// session box through its four states with the running time, the replace
// question, the manual button, the dancer's setting, and a whole round from
// two recorded loops through the crossfader to a session exported as FLAC.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <thread>

#include "AnsichtHilfen.h"
#include "Audiodatei.h"
#include "CrossfaderAnsicht.h"
#include "DateiHilfen.h"
#include "Einstellungen.h"
#include "Exportleiste.h"
#include "FalscheWiedergabe.h"
#include "Sessionkasten.h"
#include "Taenzer.h"
#include "Transportknopf.h"

namespace fs = std::filesystem;

namespace {

using Wahl = std::optional<std::pair<fs::path, Audioformat>>;

// A model whose export panel answers `wahl` and whose session preview plays
// into `ausgang`.
struct ExportleisteTestAufbau {
    // Both callbacks capture `this` and read the members when they are called, not when the model
    // is built. A test can therefore set `wahl` at any time before the click that opens the panel.
    ExportleisteTestAufbau()
        : a(false, [this](AppModell::Umfeld& u) {
              u.exportDialog = [this](const QString& titel, const QString&) {
                  panels.push_back(titel);
                  // With `wahl` left empty the panel is counted in `panels` but answers with no
                  // file.
                  return wahl;
              };
              // Every device made here feeds the same `ausgang`, so the test can pull the sound
              // without holding the device itself.
              u.wiedergabe = [this] { return std::make_unique<modell::FalschesGeraet>(ausgang); };
          }),
          leiste(*a.m) {
        a.m->quantisierenSetzen(false);
        leiste.resize(220, 700);
        leiste.show();
        // Lets the pending show and layout events run, since tests read positions and visibility
        // straight after construction.
        QCoreApplication::processEvents();
    }
    QWidget* finde(const char* name) { return ansicht::finde(leiste, QLatin1String(name)); }
    QString status() { return ansicht::finde<QLabel>(leiste, QStringLiteral("sessionStatus"))->text(); }
    QString text(const char* name) { return ansicht::finde<QLabel>(leiste, QLatin1String(name))->text(); }
    // Lets the preview play to its end.
    void anhoerenBisZumEnde() {
        // Lives outside the lambda so that its value carries over from one poll to the next.
        int64_t gezogen = 0;
        ASSERT_TRUE(dateien::warten([&] {
            // A failed pull alone does not end the wait: while the model still reports playing,
            // the poll returns false and is tried again. Only an empty output together with a
            // stopped session counts as the end.
            if (!ausgang->ziehe(gezogen)) return !a.m->sessionSpielt();
            std::this_thread::yield();
            return false;
        }));
    }

    std::vector<QString> panels;
    Wahl wahl;
    // Member order matters. `ausgang` and `wahl` come before `a`, so they exist before the model
    // can call back and are destroyed after it; `leiste` comes last because it is built on `*a.m`.
    std::shared_ptr<modell::Ausgang> ausgang = std::make_shared<modell::Ausgang>();
    ansicht::Modell a;
    Exportleiste leiste;
};

TEST(Exportleiste, AllesExportierenNurMitSchleifen) {
    ExportleisteTestAufbau t;
    QWidget* knopf = t.finde("exportieren");
    ASSERT_NE(knopf, nullptr);
    EXPECT_FALSE(knopf->isEnabled());
    EXPECT_EQ(knopf->toolTip().toStdString(), "Zuerst eine Schleife aufnehmen oder laden");
    EXPECT_EQ(knopf->accessibleName().toStdString(), "Alle Spuren exportieren");
    EXPECT_EQ(knopf->accessibleDescription().toStdString(), "Gemischt in eine Datei, normalisiert");
    // A click on the disabled button must not reach the export, which the empty `panels` shows.
    ansicht::klicken(knopf);
    EXPECT_TRUE(t.panels.empty());

    t.a.m->klick(2);  // recording counts as a loop
    EXPECT_EQ(t.a.m->spur(2).zustand, Spurzustand::aufnahme);
    EXPECT_TRUE(knopf->isEnabled());
    EXPECT_EQ(knopf->toolTip().toStdString(), "Alle Spuren in eine Datei mischen und exportieren (Umschalt+Strg+E)");
    // Half a second at 48000 frames per second. The track is not stopped before the export click,
    // so the panel has to open while it is still recording.
    t.a.laufen(24000);
    ansicht::klicken(knopf);
    ASSERT_EQ(t.panels.size(), 1u) << "the export panel opens";

    EXPECT_EQ(t.text("formatHinweis").toStdString(), "Format wählst du im Sichern-Dialog");
}

TEST(Exportleiste, HandbuchUndTaenzer) {
    ExportleisteTestAufbau t;
    auto* handbuch = ansicht::finde<QPushButton>(t.leiste, QStringLiteral("handbuch"));
    ASSERT_NE(handbuch, nullptr);
    EXPECT_EQ(handbuch->text().toStdString(), "Handbuch");
    std::vector<fs::path> geoeffnet;
    // Replaces the opener with a recorder, so the test sees which path would be opened and
    // launches nothing.
    t.leiste.oeffnen = [&](const fs::path& p) { geoeffnet.push_back(p); };
    ansicht::klicken(handbuch);  // no manual known: nothing happens
    // Second way of having no manual: the lookup exists but finds nothing. Before this line no
    // lookup was set at all; both must leave `geoeffnet` empty.
    t.leiste.handbuchDatei = [] { return std::optional<fs::path>(); };
    ansicht::klicken(handbuch);
    EXPECT_TRUE(geoeffnet.empty());
    t.leiste.handbuchDatei = [] { return std::optional<fs::path>("/x/Handbuch.pdf"); };
    ansicht::klicken(handbuch);
    EXPECT_EQ(geoeffnet, std::vector<fs::path>{"/x/Handbuch.pdf"});

    // The dancer follows the beat while the setting is on.
    Taenzer* taenzer = t.leiste.taenzer();
    ASSERT_TRUE(taenzer->isVisible());
    EXPECT_EQ(taenzer->size(), QSize(64, 80));
    // The live values are written by hand and `taenzerTakt()` is called directly, so the check
    // depends on no timer and the numbers arrive exactly.
    t.a.m->live().schlagNummer = 5;
    t.a.m->live().schlagPhase = 0.25;
    t.a.m->live().taktAktiv = true;
    t.leiste.taenzerTakt();
    EXPECT_EQ(taenzer->schlag(), 5);
    EXPECT_EQ(taenzer->phase(), 0.25);
    EXPECT_TRUE(taenzer->aktiv());
    // Taken while the dancer is still visible; once it is hidden, the button has to sit lower than
    // this.
    const int exportOben = t.finde("exportieren")->y();
    Einstellungen::taenzer.schreiben(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(taenzer->isVisible());
    EXPECT_GT(t.finde("exportieren")->y(), exportOben) << "the spacers share the dancer's height";
}

TEST(Sessionkasten, VierZustaendeUndLaufzeit) {
    ExportleisteTestAufbau t;
    auto* aufnahme = ansicht::finde<Transportknopf>(t.leiste, QStringLiteral("session"));
    auto* anhoeren = ansicht::finde<Transportknopf>(t.leiste, QStringLiteral("sessionAnhoeren"));
    QWidget* sessionExport = t.finde("sessionExport");
    ASSERT_TRUE(aufnahme && anhoeren && sessionExport);
    EXPECT_EQ(t.finde("sessionBox")->accessibleName().toStdString(), "Rekord Jamsession");

    // No session.
    EXPECT_EQ(t.status().toStdString(), " ");
    EXPECT_FALSE(aufnahme->aktiv());
    EXPECT_EQ(aufnahme->accessibleName().toStdString(), "Session aufnehmen");
    EXPECT_EQ(t.text("sessionBeschriftung").toStdString(), "Aufnahme");
    EXPECT_FALSE(anhoeren->isEnabled());
    EXPECT_FALSE(sessionExport->isEnabled());
    EXPECT_EQ(sessionExport->toolTip().toStdString(),
              "Session exportieren: zuerst mit ● eine Session aufnehmen, dann hier sichern");
    ansicht::klicken(anhoeren);
    EXPECT_FALSE(t.a.m->sessionSpielt());

    // Recording: the running time counts whole seconds.
    t.a.spielt(0);
    ansicht::klicken(aufnahme);
    ASSERT_TRUE(t.a.m->sessionLaeuft());
    EXPECT_EQ(t.status().toStdString(), "● 0:00");
    EXPECT_TRUE(aufnahme->aktiv());
    EXPECT_EQ(aufnahme->symbol(), Symbolzeichner::Symbol::stopp);
    EXPECT_EQ(t.text("sessionBeschriftung").toStdString(), "Stopp");
    EXPECT_EQ(aufnahme->accessibleName().toStdString(), "Session beenden");
    EXPECT_FALSE(anhoeren->isEnabled());
    EXPECT_FALSE(sessionExport->isEnabled());
    // Still disabled, but for a different reason than without a session, so the tooltip has to
    // change with the state.
    EXPECT_EQ(sessionExport->toolTip().toStdString(), "Session exportieren: erst den Mitschnitt mit ■ (rechts) beenden");
    // 100800 frames are 2.1 seconds, shown as 0:02. The extra 4800 frames keep the reading clear
    // of the boundary between two seconds.
    t.a.laufen(48000 * 2 + 4800);
    EXPECT_EQ(t.status().toStdString(), "● 0:02");
    // Asks the formatter directly instead of running two minutes of sound: 125 seconds are 2
    // minutes and 5 seconds, with the seconds padded to two digits.
    EXPECT_EQ(Sessionkasten::statusText(true, false, 125).toStdString(), "● 2:05");

    // Recorded.
    ansicht::klicken(aufnahme);
    ASSERT_TRUE(t.a.m->sessionVorhanden());
    EXPECT_EQ(t.status().toStdString(), "Session bereit");
    EXPECT_FALSE(aufnahme->aktiv());
    EXPECT_TRUE(anhoeren->isEnabled());
    EXPECT_TRUE(sessionExport->isEnabled());
    EXPECT_EQ(sessionExport->toolTip().toStdString(),
              "Session exportieren: den Mitschnitt der letzten Session als eine Datei sichern, normalisiert auf −1 dB "
              "(Format WAV oder M4A in den Einstellungen)");
    EXPECT_EQ(t.text("anhoerenBeschriftung").toStdString(), "Anhören");

    // Playing back.
    ansicht::klicken(anhoeren);
    ASSERT_TRUE(t.a.m->sessionSpielt());
    EXPECT_TRUE(anhoeren->aktiv());
    EXPECT_EQ(anhoeren->symbol(), Symbolzeichner::Symbol::stopp);
    EXPECT_EQ(t.text("anhoerenBeschriftung").toStdString(), "Stopp");
    EXPECT_EQ(anhoeren->accessibleName().toStdString(), "Session-Wiedergabe stoppen");
    // Playback does not alter the status line; only the listen button and its caption tell this
    // state from the recorded one.
    EXPECT_EQ(t.status().toStdString(), "Session bereit");
    // Nothing in this test pulls from `ausgang`, so it is the second click that ends the preview.
    ansicht::klicken(anhoeren);
    EXPECT_FALSE(t.a.m->sessionSpielt());
    EXPECT_FALSE(anhoeren->aktiv());
}

TEST(Sessionkasten, FrageVorDemErsetzen) {
    ExportleisteTestAufbau t;
    t.a.spielt(0);
    t.a.m->sessionUmschalten();
    t.a.laufen(48000);
    t.a.m->sessionUmschalten();
    ASSERT_TRUE(t.a.m->sessionVorhanden());
    Sessionkasten* kasten = t.leiste.sessionKasten();

    // The order is part of the test. `panels` is a running total, so the last row still expects
    // the 1 left by "erstExportieren". "neuAufnehmen" must stay last because it leaves a session
    // recording, while the two before it keep the old session and so allow the question to be
    // raised again.
    const struct {
        const char* knopf;
        bool laeuft;
        size_t panels;
    } antworten[] = {{"abbrechen", false, 0}, {"erstExportieren", false, 1}, {"neuAufnehmen", true, 1}};
    for (const auto& w : antworten) {
        SCOPED_TRACE(w.knopf);
        // The menu command raises it as well: the question follows the model.
        t.a.m->sessionTaste();
        QCoreApplication::processEvents();
        // Fetched anew in each round, because every answer makes `frage()` return null again.
        QMessageBox* frage = kasten->frage();
        ASSERT_NE(frage, nullptr);
        EXPECT_EQ(frage->text().toStdString(), "Neue Session aufnehmen?");
        EXPECT_EQ(frage->informativeText().toStdString(),
                  "Die bisherige Session-Aufnahme wird dabei ersetzt. Exportiere sie vorher, wenn du sie behalten "
                  "willst.");
        ASSERT_EQ(frage->buttons().size(), 3);
        auto* knopf = frage->findChild<QAbstractButton*>(QLatin1String(w.knopf));
        ASSERT_NE(knopf, nullptr);
        knopf->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(kasten->frage(), nullptr);
        // The model's request has to be cleared along with the box, whichever button was pressed.
        EXPECT_FALSE(t.a.m->sessionNeuFragen());
        EXPECT_EQ(t.a.m->sessionLaeuft(), w.laeuft);
        EXPECT_EQ(t.panels.size(), w.panels);
    }
}

// Two loops recorded from the input, the crossfader all to the right, a
// session recorded, heard, and exported as FLAC.
TEST(Exportleiste, GanzeRunde) {
    // Declared before the model, so it is destroyed after it.
    dateien::Ordner o;
    ExportleisteTestAufbau t;
    // Works on the same model as the rack, so a click here affects the session recorded there.
    CrossfaderAnsicht fader(*t.a.m);
    fader.resize(250, 58);
    fader.show();
    QCoreApplication::processEvents();

    for (int64_t spur : {0, 1}) {
        t.a.m->klick(spur);
        ASSERT_EQ(t.a.m->spur(spur).zustand, Spurzustand::aufnahme);
        t.a.laufen(48000);
        t.a.m->klick(spur);
        // Playback need not begin with the second click. Up to 80 steps of 1600 frames, about 2.7
        // seconds, are allowed before the next line fails.
        for (int i = 0; i < 80 && t.a.m->spur(spur).zustand != Spurzustand::wiedergabe; ++i) t.a.laufen(1600);
        ASSERT_EQ(t.a.m->spur(spur).zustand, Spurzustand::wiedergabe) << spur;
    }

    // The last pixel column inside the fader; it must give exactly 1.0, not a value just short of
    // it.
    ansicht::klicken(ansicht::finde(fader, QStringLiteral("crossfaderRegler")), QPointF(fader.fader()->width() - 1, 12));
    EXPECT_EQ(t.a.m->crossfader(), 1.0);

    ansicht::klicken(t.finde("session"));
    ASSERT_TRUE(t.a.m->sessionLaeuft());
    t.a.laufen(48000 * 2, true);
    ansicht::klicken(t.finde("session"));
    ASSERT_TRUE(t.a.m->sessionVorhanden());

    ansicht::klicken(t.finde("sessionAnhoeren"));
    ASSERT_TRUE(t.a.m->sessionSpielt());
    // A failed ASSERT inside the helper returns only from the helper, so the state is checked
    // again afterwards.
    t.anhoerenBisZumEnde();
    EXPECT_FALSE(t.a.m->sessionSpielt());

    // Has to be set before the click, since the panel callback hands out whatever `wahl` holds at
    // that moment.
    t.wahl = std::pair{o.basis / "runde.flac", Audioformat::flac};
    ansicht::klicken(t.finde("sessionExport"));
    // Comparing the whole list also proves that no earlier step of the round opened a panel.
    ASSERT_EQ(t.panels, std::vector<QString>{QStringLiteral("Session exportieren")});
    ASSERT_TRUE(fs::exists(o.basis / "runde.flac")) << t.a.m->meldung().toStdString();
    // A FLAC stream begins with these four bytes, so the content is checked and not just the file
    // extension.
    EXPECT_EQ(dateien::inhalt(o.basis / "runde.flac").substr(0, 4), "fLaC");
    const Audiodatei::Inhalt datei = Audiodatei::lese(o.basis / "runde.flac");
    EXPECT_EQ(datei.abtastrate, 48000.0);
    // Two seconds at 48000 make 96000 values, one per frame; the tolerance of 1600 is a thirtieth
    // of a second.
    EXPECT_NEAR(static_cast<double>(datei.werte.size()), 2.0 * 48000, 1600.0);
    float spitze = 0.0f;
    for (float w : datei.werte) spitze = std::max(spitze, std::abs(w));
    // −1 dB is 10^(−1/20), about 0.891 of full scale. The peak is taken over absolute values, so a
    // negative swing counts too.
    EXPECT_NEAR(spitze, 0.891f, 2e-3f) << "normalised to -1 dB";
}

}  // namespace
