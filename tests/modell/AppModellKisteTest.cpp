// The crate operations and the loop-end swap through the model on the
// offline engine, with a crate of each test's own (VINDORA_ASSIGN).

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Audioschreiber.h"
#include "DateiHilfen.h"
#include "Einstellungen.h"
#include "ModellHilfen.h"
#include "Plattenkiste.h"
#include "WavDatei.h"

using modell::Aufbau;
namespace fs = std::filesystem;

namespace {

// Checks the crate operations of the model against real files and real audio blocks. A test makes
// its own crate folder first and then the model, puts WAV files into slots, has the model read the
// crate and calls an operation. It then compares the turntable's samples bit by bit and reads the
// slot marks, the message and the log. For swaps at the loop end the model's wait is replaced by a
// held continuation, which schlafenLassen turns into audio, so the test decides when time passes.
// Turntables and slots count from 0 in calls and from 1 in folders and texts.
class AppModellKisteTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// One sleep of the loop-end wait, held until the test lets the audio run.
struct Schlaf {
    double sekunden = 0.0;
    // Continues the model's wait. As long as it is not called, the swap stays pending.
    std::function<void()> weiter;
};

// `schlaf` must outlive the model, since the wait hook keeps the pointer and writes through it
// later. With null the hook is left as the environment came. An empty `frage` means that no
// question about deleting for good can be answered.
std::unique_ptr<Aufbau> appModellKisteTestGestartet(double rate = 48000.0, std::optional<Schlaf>* schlaf = nullptr,
                                  std::function<bool(const QString&)> frage = {}) {
    auto a = std::make_unique<Aufbau>(rate, std::map<std::string, std::string>{{"VINDORA_OHNE_STARTTEMPO", "1"}},
                                      [&](AppModell::Umfeld& u) {
                                          if (schlaf)
                                              u.warten = [schlaf](double s, std::function<void()> w) {
                                                  *schlaf = Schlaf{s, std::move(w)};
                                              };
                                          u.endgueltigLoeschen = std::move(frage);
                                      });
    a->starten();
    a->m->einfuehrungSchliessen();
    return a;
}

// Returned by value, so a loop read before an operation can still be compared after the turntable
// has changed.
std::vector<float> werte(Aufbau& a, int64_t i) { return a.m->tonmaschine().abtastwerte(i).werte; }

// Writes a record straight into a slot folder, past the model. A running model has to read the
// crate again with kisteLesen before it lists the file.
fs::path platte(const fs::path& fach, const std::string& name, const std::vector<float>& w, double rate = 48000.0) {
    fs::create_directories(fach);
    WavDatei::schreibe(w, rate, fach / name);
    return fach / name;
}

// Lets the loop-end wait run: each sleep becomes that much audio (in small
// blocks), `spaet` seconds more for a main thread that wakes late, and a
// tick, then the wait goes on. At most `runden` sleeps.
void schlafenLassen(Aufbau& a, std::optional<Schlaf>& schlaf, double rate, double spaet = 0.0, int runden = 50) {
    for (int i = 0; i < runden && schlaf; ++i) {
        // The entry is moved out and cleared before going on, because the continuation may store
        // the next sleep in the same place. Clearing afterwards would lose that one and end the
        // loop too early.
        Schlaf s = std::move(*schlaf);
        schlaf.reset();
        // A sleep of 0.5 s with `spaet` 0.1 at 48000 Hz plays 28800 samples. The tick then shows
        // the model the new play position before the wait continues.
        a.spielen(std::llround((s.sekunden + spaet) * rate), 64);
        a.m->tick();
        s.weiter();
    }
}

}  // namespace

TEST_F(AppModellKisteTest, ZuweisenKopiertOderWandelt) {
    dateien::Ordner o;
    auto a = appModellKisteTestGestartet();

    // A WAV the core reads is copied byte for byte.
    std::vector<int16_t> rahmen;
    // Values from -3000 to 10993 fit 16 bits and make 1000 stereo frames. Neither the two channels
    // nor 44100 Hz on a 48 kHz engine may lead to a conversion here.
    for (int i = 0; i < 2000; ++i) rahmen.push_back(static_cast<int16_t>(i * 7 - 3000));
    const std::string stereo = dateien::wav16(rahmen, 2, 44100);
    dateien::legen(o.basis / "Stereo.wav", stereo);
    EXPECT_TRUE(a->m->platteZuweisen(0, 1, o.basis / "Stereo.wav"));
    EXPECT_EQ(dateien::inhalt(o.fach(0, 1) / "Stereo.wav"), stereo);
    EXPECT_EQ(a->m->kiste()[0][1], o.fach(0, 1) / "Stereo.wav");
    EXPECT_EQ(a->meldung(), "Teller 1, Fach 2: „Stereo“ liegt in der Kiste.");
    EXPECT_TRUE(a->protokolliert("Plattenkiste Teller 1 Fach 2: Stereo.wav zugewiesen"));

    // Any other audio file becomes mono float at its own rate.
    const std::vector<float> ton = modell::rauschen(4410, 3);
    Audioformate::schreibe(ton, 44100.0, o.basis / "Drum Loop.aiff", Audioformat::aiff);
    EXPECT_TRUE(a->m->platteZuweisen(0, 2, o.basis / "Drum Loop.aiff"));
    // In a plain WAV header byte 20 holds the low byte of the format code, where 3 is floating
    // point, and byte 22 that of the channel count.
    const std::string kopf = dateien::inhalt(o.fach(0, 2) / "Drum Loop.wav").substr(0, 36);
    ASSERT_EQ(kopf.size(), 36u);
    EXPECT_EQ(kopf[20], 3) << "32-bit float";
    EXPECT_EQ(kopf[22], 1) << "mono";
    const WavDatei::Inhalt gelesen = WavDatei::lese(o.fach(0, 2) / "Drum Loop.wav");
    EXPECT_EQ(gelesen.abtastrate, 44100.0);
    // The same number of samples at the same rate shows that the file was not resampled to the
    // engine's 48 kHz.
    EXPECT_EQ(gelesen.werte.size(), ton.size());

    // What no reader understands leaves the slot alone.
    dateien::legen(o.basis / "kaputt.wav", std::string(3000, 'x'));
    // A folder with a .wav name must be refused like a file full of rubbish, with the same
    // message.
    fs::create_directories(o.basis / "Ordner.wav");
    for (const char* name : {"kaputt.wav", "Ordner.wav"}) {
        EXPECT_FALSE(a->m->platteZuweisen(0, 3, o.basis / name));
        EXPECT_EQ(a->meldung(), std::string("„") + name + "“ ist keine lesbare Audiodatei.");
        EXPECT_FALSE(a->m->kiste()[0][3].has_value());
    }

    // Assigning to the slot whose record is on the turntable: the turntable
    // keeps its loop, but it no longer comes from that slot.
    platte(o.fach(1, 0), "Alt.wav", modell::rauschen(24000, 4));
    a->m->kisteLesen();
    // Turntable 2 is empty, so even a load with play set happens at once and the mark can be
    // checked right away.
    a->m->platteLaden(1, 0, true);
    ASSERT_EQ(a->m->kisteGeladen()[1], 0);
    const std::vector<float> vorher = werte(*a, 1);
    EXPECT_TRUE(a->m->platteZuweisen(1, 0, o.basis / "Stereo.wav"));
    EXPECT_FALSE(a->m->kisteGeladen()[1].has_value());
    EXPECT_TRUE(modell::gleicheBits(werte(*a, 1), vorher));
    EXPECT_EQ(a->m->kiste()[1][0], o.fach(1, 0) / "Stereo.wav");

    // When the old record cannot go to the Trash, the slot keeps it and the
    // line says so.
    {
        // The lock lasts for this block, so that just the one assignment meets a Trash that takes
        // nothing.
        dateien::GesperrterPapierkorb gesperrt(o.basis);
        EXPECT_FALSE(a->m->platteZuweisen(1, 0, o.basis / "Drum Loop.aiff"));
    }
    EXPECT_EQ(a->meldung(), "Zuweisen fehlgeschlagen: „Stereo.wav“ lässt sich nicht in den Papierkorb legen; das Fach "
                            "behält seine Platte.");
    EXPECT_EQ(a->m->kiste()[1][0], o.fach(1, 0) / "Stereo.wav");
    // The file name alone would not show a half-done replacement; the bytes prove that the old
    // record was not overwritten.
    EXPECT_EQ(dateien::inhalt(o.fach(1, 0) / "Stereo.wav"), stereo);
}

TEST_F(AppModellKisteTest, SchleifeAblegen) {
    dateien::Ordner o;
    // The name is built from the turntable counted from 1, the date, the time with dots and, if
    // known, the tempo.
    const QRegularExpression mitTempo(QStringLiteral(R"(^Aufnahme 2 \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d 120 BPM\.wav$)"));
    const QRegularExpression ohneTempo(QStringLiteral(R"(^Aufnahme 1 \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.wav$)"));
    {
        auto a = appModellKisteTestGestartet();
        a->m->bpmSetzen(120.0, "Feld");
        // 96000 samples at 48 kHz are 2 s, and at 120 BPM a beat lasts 0.5 s. The tempo is set
        // before the loop is loaded, and the file name below must carry it.
        a->m->werteLaden(1, modell::rauschen(96000, 5), false);  // two seconds: four beats at 120
        EXPECT_TRUE(a->m->eigeneSchleife(1));
        EXPECT_TRUE(a->m->schleifeAblegen(1, 1, 0));
        const std::optional<fs::path> datei = a->m->kiste()[1][0];
        ASSERT_TRUE(datei.has_value());
        EXPECT_TRUE(mitTempo.match(QString::fromStdString(datei->filename().string())).hasMatch()) << *datei;
        // Filing must not change a single sample, since the turntable's loop counts as that slot's
        // record from here on.
        EXPECT_TRUE(modell::gleicheBits(WavDatei::lese(*datei).werte, werte(*a, 1)));
        EXPECT_EQ(a->m->kisteGeladen()[1], 0);
        EXPECT_FALSE(a->m->eigeneSchleife(1)) << "the loop on the turntable is that slot's record now";
        EXPECT_EQ(a->meldung(), "Schleife von Teller 2 liegt jetzt in der Kiste von Teller 2, Fach 1.");

        // Into another crate: the source's own mark stays.
        EXPECT_TRUE(a->m->schleifeAblegen(1, 2, 3));
        EXPECT_EQ(a->m->kisteGeladen()[1], 0);
        EXPECT_FALSE(a->m->kisteGeladen()[2].has_value());

        EXPECT_FALSE(a->m->schleifeAblegen(3, 3, 0));
        EXPECT_EQ(a->meldung(), "Teller 4 ist leer oder nimmt noch auf, nichts abzulegen.");

        // The first free slot, until the crate is full.
        EXPECT_TRUE(a->m->schleifeEinsortieren(1));
        // Slot 0 was taken by the first filing, so slot 1 is the first free one, and the mark
        // moves there from 0.
        EXPECT_EQ(a->m->kisteGeladen()[1], 1);
        // Slots 0 and 1 are in use, so these six files fill all eight. They are written past the
        // model, which is why the crate must be read again before the refusal is tested.
        for (int f = 2; f < 8; ++f) platte(o.fach(1, f), "voll.wav", modell::rauschen(100, 6));
        a->m->kisteLesen();
        EXPECT_FALSE(a->m->schleifeEinsortieren(1));
        EXPECT_EQ(a->meldung(), "Plattenkiste Teller 2 ist voll. Rechtsklick auf eine Platte ersetzt sie.");
        EXPECT_FALSE(a->m->platteEinsortieren(1, o.fach(1, 2) / "voll.wav"));
        EXPECT_EQ(a->meldung(), "Plattenkiste Teller 2 ist voll. Rechtsklick auf eine Platte ersetzt sie.");
    }
    {
        // Neither a recording tempo nor a master tempo: no tempo in the name.
        auto a = appModellKisteTestGestartet();
        a->m->werteLaden(0, modell::rauschen(30000, 7), true);
        EXPECT_TRUE(a->m->schleifeAblegen(0, 0, 4));
        ASSERT_TRUE(a->m->kiste()[0][4].has_value());
        EXPECT_TRUE(ohneTempo.match(QString::fromStdString(a->m->kiste()[0][4]->filename().string())).hasMatch())
            << *a->m->kiste()[0][4];
    }
}

TEST_F(AppModellKisteTest, LeerenSagtWasGeschah) {
    // Each row crosses the state of the Trash, the answer to the question and a second file in the
    // slot with the outcome on disk, in the Trash and in the message.
    const struct {
        const char* name;
        bool korbGesperrt;
        bool antwort;          // the answer to the question
        bool zweiteDatei;      // a further WAV in the slot
        int fragen;            // questions asked
        bool bleibt;           // the record is still in the folder
        bool imKorb;
        const char* meldung;
    } faelle[] = {
        {"Papierkorb", false, false, false, 0, false, true, "Teller 1, Fach 3 ist leer (Datei im Papierkorb)."},
        {"Papierkorb gesperrt, nein", true, false, false, 1, true, false,
         "Teller 1, Fach 3: „Weg.wav“ ließ sich nicht in den Papierkorb legen und bleibt im Fach."},
        {"Papierkorb gesperrt, ja", true, true, false, 1, false, false,
         "Teller 1, Fach 3 ist leer (Datei endgültig gelöscht)."},
        {"zweite Datei", false, false, true, 0, false, true,
         "Teller 1, Fach 3: „Weg.wav“ entfernt (Datei im Papierkorb); jetzt liegt „Zweite.wav“ im Fach."},
    };
    for (const auto& f : faelle) {
        dateien::Ordner o;
        int fragen = 0;
        QString frage;
        // The callback writes into `fragen` and `frage` by reference, so both are declared before
        // the model and outlive it.
        auto a = appModellKisteTestGestartet(48000.0, nullptr, [&](const QString& text) {
            ++fragen;
            frage = text;
            return f.antwort;
        });
        const fs::path weg = platte(o.fach(0, 2), "Weg.wav", modell::rauschen(100, 8));
        if (f.zweiteDatei) platte(o.fach(0, 2), "Zweite.wav", modell::rauschen(100, 9));
        a->m->kisteLesen();
        a->m->platteLaden(0, 2, false);
        ASSERT_EQ(a->m->kisteGeladen()[0], 2) << f.name;
        {
            // An optional lock, so the rows with a working Trash run the same code. The block ends
            // it before the files are checked.
            std::optional<dateien::GesperrterPapierkorb> gesperrt;
            if (f.korbGesperrt) gesperrt.emplace(o.basis);
            a->m->platteLeeren(0, 2);
        }
        EXPECT_EQ(a->meldung(), f.meldung) << f.name;
        EXPECT_EQ(fragen, f.fragen) << f.name;
        if (f.fragen) {
            EXPECT_EQ(frage, QStringLiteral("„Weg.wav“ lässt sich nicht in den Papierkorb legen. Endgültig löschen?"));
        }
        EXPECT_EQ(fs::exists(weg), f.bleibt) << f.name;
        EXPECT_EQ(fs::exists(dateien::papierkorb() / "Weg.wav"), f.imKorb) << f.name;
        // The loaded mark stays exactly when the record does. With a second file the slot is
        // filled again, yet the mark goes, because the loop did not come from that file.
        EXPECT_EQ(a->m->kisteGeladen()[0].has_value(), f.bleibt) << f.name;
        std::error_code ec;
        fs::remove_all(dateien::papierkorb().parent_path(), ec);  // the next case finds an empty Trash
    }
}

TEST_F(AppModellKisteTest, LadenSofort) {
    // These are the cases that load at once: an empty turntable, a paused one, or a record that is
    // put on without playing. A playing turntable asked to play a new record waits for the loop
    // end instead and is tested in WechselAmSchleifenende.
    const struct {
        const char* name;
        std::optional<bool> vorherPausiert;  // none: empty turntable
        bool spielen;
        Spurzustand nachher;
    } faelle[] = {
        {"leer, aufgelegt", std::nullopt, false, Spurzustand::pause},
        {"leer, gespielt", std::nullopt, true, Spurzustand::wiedergabe},
        {"spielt, aufgelegt", false, false, Spurzustand::pause},
        {"pausiert, gespielt", true, true, Spurzustand::wiedergabe},
    };
    for (const auto& f : faelle) {
        dateien::Ordner o;
        // 120000 / 48000 = 2.5 s, and four beats in 2.5 s are 4 * 60 / 2.5 = 96 BPM, which agrees
        // with the tempo in the file name.
        const std::vector<float> beat = modell::rauschen(120000, 10);  // 2.5 s: four beats at 96
        platte(o.fach(0, 0), "Beat 96 BPM.wav", beat);
        auto a = appModellKisteTestGestartet();
        a->m->kisteLesen();
        if (f.vorherPausiert) a->m->werteLaden(0, modell::rauschen(30000, 11), *f.vorherPausiert);
        a->m->platteLaden(0, 0, f.spielen);
        EXPECT_EQ(a->m->spur(0).zustand, f.nachher) << f.name;
        EXPECT_TRUE(modell::gleicheBits(werte(*a, 0), beat)) << f.name;
        EXPECT_EQ(a->m->kisteGeladen()[0], 0) << f.name;
        EXPECT_EQ(a->m->bpm(), 96.0) << f.name << ": the record alone sets the tempo";
        // Undo is offered in the message when a loop was replaced; a record on an empty turntable
        // has nothing to bring back.
        const std::string nachsatz = f.vorherPausiert ? " Strg+Z holt die vorige Schleife zurück." : "";
        EXPECT_EQ(a->meldung(), "Teller 1: „Beat 96 BPM.wav“ aufgelegt." + nachsatz + " Tempo aus der Platte: 96 BPM.")
            << f.name;
        EXPECT_EQ(a->m->rueckgaengigText().toStdString(),
                  f.vorherPausiert ? "Platte laden Spur 1 widerrufen" : "Widerrufen")
            << f.name;
        EXPECT_TRUE(a->protokolliert("Plattenkiste Teller 1 Fach 1 aufgelegt: Beat 96 BPM.wav")) << f.name;
        EXPECT_TRUE(a->protokolliert("Plattenkiste Spur 1: Platte 96 BPM (Dateiname), allein true, Session 96")) << f.name;
    }
}

TEST_F(AppModellKisteTest, UnlesbarePlatteAendertNichts) {
    dateien::Ordner o;
    std::optional<Schlaf> schlaf;
    auto a = appModellKisteTestGestartet(48000.0, &schlaf);
    dateien::legen(o.fach(0, 0) / "kaputt.wav", std::string(3000, 'x'));
    const std::vector<float> neu = modell::rauschen(48000, 12);
    platte(o.fach(0, 1), "Neu.wav", neu);
    a->m->kisteLesen();
    const std::vector<float> alt = modell::rauschen(48000, 13);
    // The turntable has to be playing, otherwise the load below would happen at once and there
    // would be no pending swap to disturb.
    a->m->werteLaden(0, alt, false);
    a->m->tick();

    // A swap waits for the loop end ...
    a->m->platteLaden(0, 1, true);
    EXPECT_EQ(a->meldung(), "Teller 1: „Neu.wav“ kommt am Schleifenende.");
    EXPECT_EQ(a->m->kisteWartet()[0], 1);
    // The record is fetched in the background, so the test polls until the model has asked for its
    // first sleep.
    ASSERT_TRUE(dateien::warten([&] { return schlaf.has_value(); }));

    // ... and an unreadable record loaded meanwhile cancels nothing.
    a->m->platteLaden(0, 0, false);
    EXPECT_EQ(a->meldung(), "Laden fehlgeschlagen: „kaputt.wav“ ist keine lesbare Audiodatei.");
    // The failed load must not clear the mark of the waiting swap, and the held sleep still leads
    // to the new record further down.
    EXPECT_EQ(a->m->kisteWartet()[0], 1);
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::wiedergabe);
    EXPECT_TRUE(modell::gleicheBits(werte(*a, 0), alt));

    schlafenLassen(*a, schlaf, 48000.0);
    EXPECT_EQ(a->m->kisteGeladen()[0], 1);
    EXPECT_TRUE(modell::gleicheBits(werte(*a, 0), neu));

    // A slot emptied behind the model's back: the picture is read again.
    fs::remove(o.fach(0, 1) / "Neu.wav");
    // A marker text. If it is still there after the load, the vanished file was handled without a
    // message.
    a->m->meldungSetzen(QStringLiteral("davor"));
    a->m->platteLaden(0, 1, false);
    EXPECT_FALSE(a->m->kiste()[0][1].has_value());
    EXPECT_EQ(a->meldung(), "davor");

    // A recording turntable takes no record.
    platte(o.fach(2, 0), "Drei.wav", neu);
    a->m->kisteLesen();
    // No audio runs between the click and the load, so the refusal must hold from the click on.
    a->m->klick(2);
    a->m->platteLaden(2, 0, false);
    EXPECT_EQ(a->meldung(), "Teller 3 nimmt gerade auf, erst danach eine Platte auflegen.");
}

TEST_F(AppModellKisteTest, WechselAmSchleifenende) {
    // A second request for another slot: none, at once, or once the first
    // waits for the seam.
    enum class Zweiter { keiner, sofort, wartend };
    // Each row is one way the swap can be disturbed between the request and the seam. The word
    // spaet in the 44.1 kHz row means a play head near the end, 0.93 of the loop; its field
    // `spaet` is 0.
    const struct {
        const char* name;
        double rate;
        double anfang;         // where the play head stands at the request (share of the loop)
        Zweiter zweiter;
        bool pausieren;        // the turntable is paused while the swap waits
        bool kaputt;           // the record cannot be read
        double spaet;          // the main thread wakes this many seconds late
    } faelle[] = {
        {"48 kHz, frisch", 48000.0, 0.1, Zweiter::keiner, false, false, 0.0},
        {"44.1 kHz, spaet", 44100.0, 0.93, Zweiter::keiner, false, false, 0.0},
        {"zweiter Wunsch gewinnt", 48000.0, 0.5, Zweiter::sofort, false, false, 0.0},
        {"zweiter Wunsch beim Warten", 48000.0, 0.5, Zweiter::wartend, false, false, 0.0},
        {"pausiert", 48000.0, 0.3, Zweiter::keiner, true, false, 0.0},
        {"unlesbar", 44100.0, 0.3, Zweiter::keiner, false, true, 0.0},
        {"Hauptfaden 100 ms zu spaet", 48000.0, 0.5, Zweiter::keiner, false, false, 0.1},
        {"Hauptfaden 300 ms zu spaet", 44100.0, 0.2, Zweiter::keiner, false, false, 0.3},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        dateien::Ordner o;
        std::optional<Schlaf> schlaf;
        auto a = appModellKisteTestGestartet(f.rate, &schlaf);
        // One second in samples at the rate of the row. The old loop and the second record last 1
        // s, the first record 2 s, so a swap must also cope with a new length.
        const auto r = static_cast<int64_t>(f.rate);
        const std::vector<float> eins = modell::rauschen(2 * r, 14), zwei = modell::rauschen(r, 15);
        platte(o.fach(0, 1), "Neu 120 BPM.wav", eins, f.rate);
        platte(o.fach(0, 2), "Zwei 120 BPM.wav", zwei, f.rate);
        // Overwritten before the crate is read: the slot still lists the file, and the damage
        // shows when the record is loaded.
        if (f.kaputt) dateien::legen(o.fach(0, 1) / "Neu 120 BPM.wav", std::string(2000, 'x'));
        a->m->kisteLesen();
        const std::vector<float> alt = modell::rauschen(r, 16);
        a->m->werteLaden(0, alt, false);
        // 0.1 of a 1 s loop at 48 kHz is 4800 samples. The tick follows so that the model knows
        // the position before the request.
        a->spielen(std::llround(f.anfang * static_cast<double>(r)));
        a->m->tick();

        a->m->platteLaden(0, 1, true);
        if (f.zweiter == Zweiter::sofort) a->m->platteLaden(0, 2, true);
        const int64_t fach = f.zweiter != Zweiter::keiner ? 2 : 1;
        // In the row with the later request the second load has not been made yet, so slot 1 is
        // still the one waiting.
        EXPECT_EQ(a->m->kisteWartet()[0], f.zweiter == Zweiter::sofort ? 2 : 1);
        if (f.kaputt) {
            // The request was accepted first, so the failure arrives from the background and is
            // seen when the waiting mark disappears. The old loop must play on, and the checks of
            // a finished swap do not apply.
            ASSERT_TRUE(dateien::warten([&] { return !a->m->kisteWartet()[0].has_value(); }));
            EXPECT_EQ(a->meldung(), "Laden fehlgeschlagen: Neu 120 BPM.wav");
            EXPECT_TRUE(modell::gleicheBits(werte(*a, 0), alt));
            EXPECT_FALSE(a->m->kisteGeladen()[0].has_value());
            continue;
        }
        ASSERT_TRUE(dateien::warten([&] { return schlaf.has_value(); }));
        if (f.zweiter == Zweiter::wartend) {
            // Emptying the place also makes sure that the next poll is satisfied by the second
            // request's sleep and not by the first one's.
            schlaf.reset();  // the first request's wait: it finds itself superseded
            a->m->platteLaden(0, 2, true);
            EXPECT_EQ(a->m->kisteWartet()[0], 2);
            ASSERT_TRUE(dateien::warten([&] { return schlaf.has_value(); }));
        }
        // Let the older request's job finish too; it must not touch anything.
        dateien::warten([&] { return false; }, 200);
        // Paused while the swap is pending: the record must still be changed, and the turntable
        // must stay paused afterwards.
        if (f.pausieren) {
            a->m->klick(0);
            a->m->tick();
            ASSERT_EQ(a->m->spur(0).zustand, Spurzustand::pause);
        }
        // Each sleep is stretched by `spaet`, so in the last two rows the main thread comes back
        // 100 or 300 ms after the time it asked for.
        schlafenLassen(*a, schlaf, f.rate, f.spaet);
        EXPECT_FALSE(schlaf.has_value()) << "the wait ends";

        const std::vector<float>& erwartet = f.zweiter != Zweiter::keiner ? zwei : eins;
        const std::string name = f.zweiter != Zweiter::keiner ? "Zwei 120 BPM.wav" : "Neu 120 BPM.wav";
        EXPECT_TRUE(modell::gleicheBits(werte(*a, 0), erwartet));
        EXPECT_EQ(a->m->kisteGeladen()[0], fach);
        EXPECT_FALSE(a->m->kisteWartet()[0].has_value());
        EXPECT_EQ(a->m->spur(0).zustand, f.pausieren ? Spurzustand::pause : Spurzustand::wiedergabe);
        // The searched text leaves out the slot number, so a swap by the superseded request would
        // be counted as well.
        EXPECT_EQ(a->zaehle("Plattenkiste Teller 1 Fach"), 1) << "one swap only";
        EXPECT_TRUE(a->protokolliert("Plattenkiste Teller 1 Fach " + std::to_string(fach + 1) +
                                     " am Schleifenende gewechselt: " + name));
        EXPECT_EQ(a->m->rueckgaengigText(), QStringLiteral("Platte laden Spur 1 widerrufen"));
        EXPECT_EQ(a->meldung(), "Teller 1: „" + name + "“ aufgelegt. Strg+Z holt die vorige Schleife zurück. "
                                "Tempo aus der Platte: 120 BPM.");
        if (f.pausieren) {
            // A paused turntable has no running seam to measure, so no timing is reported.
            EXPECT_FALSE(a->m->letzterWechselMs().has_value());
        } else {
            ASSERT_TRUE(a->m->letzterWechselMs().has_value());
            // The limit of 5 ms holds for the rows with a late main thread too, so the moment of
            // the swap may not depend on when the sleep returns.
            EXPECT_LE(std::abs(*a->m->letzterWechselMs()), 5.0) << *a->m->letzterWechselMs();
        }
        // Undo brings the old loop back.
        a->m->widerrufen();
        // Undo works as for a record loaded at once: the old loop is back bit by bit, whatever its
        // length was.
        EXPECT_TRUE(modell::gleicheBits(werte(*a, 0), alt));
    }
}

TEST_F(AppModellKisteTest, StartPlatten) {
    // The rows show which source decides. VINDORA_STARTPLATTEN wins over the stored setting and
    // over the self-test variable, in both directions. Without it the setting must be on, and
    // VINDORA_SYNCTEST holds the records back while VINDORA_STUMM does not.
    const struct {
        const char* name;
        std::map<std::string, std::string> env;
        bool einstellung;
        std::vector<int> mitPlatte;  // turntables (0-based) with a record in slot 1
        std::vector<int> aufgelegt;
    } faelle[] = {
        {"nur Teller 3", {}, true, {2}, {2}},
        {"Einstellung aus", {}, false, {0, 1}, {}},
        {"Selbsttest", {{"VINDORA_SYNCTEST", "x"}}, true, {0}, {}},
        {"erlaubte Variable", {{"VINDORA_STUMM", "1"}}, true, {0, 3}, {0, 3}},
        {"ausdruecklich an", {{"VINDORA_STARTPLATTEN", "1"}, {"VINDORA_SYNCTEST", "x"}}, false, {0, 1}, {0, 1}},
        {"ausdruecklich aus", {{"VINDORA_STARTPLATTEN", "0"}}, true, {0}, {}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // SetUp runs once for the whole test, not for each row, so the settings of the previous
        // row are cleared here. The new ones must be written before the model starts.
        modell::einstellungenLeeren();
        Einstellungen::startplatten.schreiben(f.einstellung);
        Einstellungen::einfuehrung.schreiben(false);
        dateien::Ordner o;
        for (const int t : f.mitPlatte) platte(o.fach(t, 0), "Start 120 BPM.wav", modell::rauschen(96000, 17));
        // Built directly instead of through the helper, because each row needs its own
        // environment. The records are already in their folders by now, as the start puts them on.
        Aufbau a(48000.0, f.env);
        a.starten();
        std::string teller;
        // All five turntables are checked, so a record on a wrong one is noticed. `teller`
        // collects the numbers for the log line; {0, 3} becomes "1, 4".
        for (int t = 0; t < 5; ++t) {
            const bool auf = std::find(f.aufgelegt.begin(), f.aufgelegt.end(), t) != f.aufgelegt.end();
            EXPECT_EQ(a.m->spur(t).zustand, auf ? Spurzustand::pause : Spurzustand::leer) << t;
            if (!auf) continue;
            if (!teller.empty()) teller += ", ";
            teller += std::to_string(t + 1);
        }
        if (f.aufgelegt.empty()) {
            EXPECT_EQ(a.zaehle("Start-Platten aufgelegt"), 0);
            continue;
        }
        EXPECT_TRUE(a.protokolliert("Start-Platten aufgelegt: Teller " + teller));
        EXPECT_EQ(a.meldung(), "Start-Platten liegen auf (Fach 1 der Plattenkiste). ▶ Alle in der Kopfleiste startet "
                               "alle, ein Klick einen Teller.");
        // Once loops are there, the start records never come again.
        a.m->loeschen(f.aufgelegt[0]);
        a.m->startplattenAuflegen();
        // With one start record, deleting it leaves every turntable empty and the records are put
        // on a second time. With two, the other loop is still there and the call does nothing.
        EXPECT_EQ(a.zaehle("Start-Platten aufgelegt"), f.aufgelegt.size() > 1 ? 1 : 2);
    }
}

// The shipped start records have the headroom of real records: all four
// together at their default volumes never reach full scale at the output.
TEST_F(AppModellKisteTest, StartPlattenHabenLuftNachOben) {
    Einstellungen::einfuehrung.schreiben(false);
    dateien::Ordner o;
    // Removed before the model starts, since the start must find the crate without this marker.
    fs::remove(o.kiste / ".grundausstattung");  // the shipped start records go in
    Aufbau a(48000.0, {{"VINDORA_STARTPLATTEN", "1"}});
    a.starten();
    for (int t = 0; t < 4; ++t) ASSERT_EQ(a.m->spur(t).zustand, Spurzustand::pause) << t;
    a.m->alleSpielen();
    // Eight seconds at 48 kHz, with all four records running together.
    const auto aus = a.spielen(48000 * 8);
    int64_t voll = 0;
    float spitze = 0.0f;
    for (const float x : aus) {
        if (std::abs(x) >= 1.0f) ++voll;
        spitze = std::max(spitze, std::abs(x));
    }
    EXPECT_EQ(voll, 0) << "peak " << spitze;
    // Guards the check above: silence would also stay below full scale.
    EXPECT_GT(spitze, 0.2f) << "the records are heard";
}

// A slot index outside 0 ... 7 is no slot: nothing is filed, emptied or
// loaded, and no folder "Fach 101" or "Fach -3" appears.
TEST_F(AppModellKisteTest, FachAusserhalbDerKisteWirdNichtAngelegt) {
    dateien::Ordner o;
    auto a = appModellKisteTestGestartet();
    const std::vector<float> loop = modell::rauschen(24000, 5);
    // With a loop on turntable 1, filing it can fail on the slot number and not because there is
    // nothing to file. The source below is a readable WAV for the same reason.
    a->m->werteLaden(0, loop, false);
    dateien::legen(o.basis / "Quelle.wav", dateien::wav16({100, -100, 200, -200}, 1, 48000));
    // Remembered to show that the refusals leave the message line as it was.
    const QString meldung = a->m->meldung();
    // -1 and 8 are the nearest numbers outside the crate; -4 and 100 would become the folders Fach
    // -3 and Fach 101 if the index were just raised by one.
    for (const int64_t fach : {int64_t{-4}, int64_t{-1}, int64_t{8}, int64_t{100}}) {
        EXPECT_FALSE(a->m->platteZuweisen(0, fach, o.basis / "Quelle.wav")) << fach;
        EXPECT_FALSE(a->m->schleifeAblegen(0, 0, fach)) << fach;
        a->m->platteLeeren(0, fach);
        // Turntable 2 is empty, so a valid slot would be loaded at once here and the state checked
        // at the end would show it.
        a->m->platteLaden(1, fach, true);
        EXPECT_FALSE(Plattenkiste::datei(0, fach).has_value()) << fach;
        // One layer below the model the same index is an exception, while a mere lookup of the
        // record gives an empty result.
        EXPECT_THROW(Plattenkiste::ablegenKopie(0, fach, "Quelle", o.basis / "Quelle.wav"), KistenFehler) << fach;
    }
    // Not even the turntable's own folder may exist, so the index has to be checked before any
    // directory is made.
    EXPECT_FALSE(fs::exists(o.kiste / "Teller 1")) << "kein Fach angelegt";
    EXPECT_FALSE(fs::exists(o.kiste / "Teller 2"));
    EXPECT_EQ(a->m->meldung(), meldung);
    EXPECT_EQ(a->m->spuren()[1].zustand, Spurzustand::leer);
    EXPECT_FALSE(a->m->kisteGeladen()[0].has_value());
    EXPECT_FALSE(a->m->kisteWartet()[1].has_value());
}
