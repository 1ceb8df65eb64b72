// Loading a video file onto track 4 through the model on the offline
// engine: the section length, the messages and the log, failures that
// change nothing, undo of a load, removing the video, the beat count and
// the effect menu's groups and title. Clips are made at test time.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "NativerEffekt.h"
#include "Testvideo.h"
#include "VideoHilfen.h"
#include "Videobildgeber.h"
#include "Videoeffekte.h"

using modell::Aufbau;
namespace fs = std::filesystem;

namespace {

// Clears the stored settings around each test, so a tempo or effect kept by one cannot change the
// section lengths or titles another expects.
class AppModellVideoTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};


// A grey clip of `sekunden` at `fps` with a tone.
fs::path clip(const testvideo::Ordner& o, const std::string& name, double sekunden, int fps = 10,
              const std::string& behaelter = "avi") {
    testvideo::Beschreibung b;
    b.behaelter = behaelter;
    b.fps = fps;
    // Rounds instead of truncating: a product such as 2.03 * 100 can land just below 203 in
    // floating point, and a plain cast would then lose a picture.
    b.bilder = static_cast<int>(std::lround(sekunden * fps));
    b.tonSekunden = sekunden;
    const fs::path p = o / name;
    testvideo::schreiben(p, b);
    return p;
}

// Track 0 plays a loop of `sekunden`; the tick makes it the main loop.
void hauptschleife(Aufbau& a, double sekunden) {
    // Seconds become samples at 48000 a second, so 2.0 s are 96000. The last argument false starts
    // the track playing; true would leave it paused.
    a.m->werteLaden(0, modell::rauschen(std::llround(sekunden * 48000.0)), false);
    a.m->tick();
    // A failed ASSERT leaves only this helper, not the calling test. It also requires the helper
    // to return void.
    ASSERT_NEAR(a.m->hauptSekunden(), sekunden, 1e-9);
}

TEST_F(AppModellVideoTest, AbschnittNachSchleifeTempoOderAcht) {
    // One row of the table: the state of the model, the clip's length and the section expected
    // from it, the times in seconds.
    struct Fall {
        double schleife;  // main loop on track 0; 0: none
        double bpm;       // 0: no tempo
        double dauer;
        double erwartet;
    };
    // With a loop, the section is a multiple or a fraction of it that fits the clip: a loop of 2.0
    // gives 8.0 from 10 s, 4.0 from 5 s and 1.0 from 1.2 s. A loop of 9.0 gives 18.0 from 40 s,
    // although 36 would fit. At 120 BPM 10 s give 16 beats, 8.0 s. With neither, it is at most 8
    // s. Very short clips stay whole.
    const Fall faelle[] = {
        {2.0, 0, 10.0, 8.0}, {2.0, 0, 5.0, 4.0},  {2.0, 0, 1.2, 1.0}, {2.0, 0, 0.3, 0.3},
        {2.0, 0, 2.03, 2.0}, {9.0, 0, 40.0, 18.0}, {0, 120, 10.0, 8.0}, {0, 120, 3.0, 2.0},
        {0, 120, 0.8, 0.8},  {0, 0, 20.0, 8.0},    {0, 0, 5.0, 5.0},    {0, 60, 40.0, 16.0},
        {2.0, 120, 0.3, 0.3},
    };
    for (const Fall& f : faelle) {
        // A fresh model for each row, since a loop or tempo from the row before would decide the
        // next result.
        auto a = videotest::gestartet();
        if (f.schleife > 0) hauptschleife(*a, f.schleife);
        if (f.bpm > 0) a->m->bpmSetzen(f.bpm, "Feld");
        EXPECT_NEAR(a->m->videoAbschnitt(f.dauer), f.erwartet, 1e-9)
            << "Schleife " << f.schleife << ", " << f.bpm << " BPM, " << f.dauer << " s";
    }
}

TEST_F(AppModellVideoTest, NurAndereSpurenZaehlenAlsSchleife) {
    auto a = videotest::gestartet();
    // Track 4 itself playing is no running loop of the others.
    a->m->werteLaden(4, modell::rauschen(96000), false);
    a->m->tick();
    EXPECT_DOUBLE_EQ(a->m->videoAbschnitt(20.0), 8.0);
    // A paused loop counts.
    a->m->werteLaden(1, modell::rauschen(72000), true);
    a->m->tick();
    ASSERT_EQ(a->m->spur(1).zustand, Spurzustand::pause);
    // Stated through the main loop's own length, so the check tests the factor of four and not a
    // fixed number of seconds.
    EXPECT_NEAR(a->m->videoAbschnitt(20.0), 4 * a->m->hauptSekunden(), 1e-9);
}

TEST_F(AppModellVideoTest, LadenBringtTonBilderMeldungUndProtokoll) {
    testvideo::Ordner o;
    auto a = videotest::gestartet();
    // Counting begins when this is connected, so it has to come before the load.
    auto geaendert = modell::mitzaehlen(*a->m, &AppModell::videoGeaendert);
    a->m->videoLaden(clip(o, "clip.avi", 10.0));
    // The load only begins in this call. The flag and the message are checked before any waiting,
    // while it is still under way.
    EXPECT_TRUE(a->m->videoLaedt());
    EXPECT_EQ(a->meldung(), "Video wird gelesen …");
    ASSERT_TRUE(videotest::geladen(*a->m));

    // No loop, no tempo: 8 s from the start, 30 pictures a second.
    ASSERT_TRUE(a->m->video());
    EXPECT_EQ(a->m->video()->quelle(), "clip.avi");
    // 8 s at 30 a second. The clip itself has only 10 pictures a second, so the frames are
    // resampled to the turntable's rate and source pictures repeat.
    EXPECT_EQ(a->m->video()->bilder().size(), 240u);
    EXPECT_EQ(*geaendert, 1);
    // 8 s at 48000 samples a second, the same section as the pictures, so sound and frames have
    // equal length.
    EXPECT_EQ(a->m->tonmaschine().abtastwerte(4).werte.size(), 384000u);
    EXPECT_EQ(a->m->spur(4).zustand, Spurzustand::wiedergabe);
    EXPECT_TRUE(a->protokolliert("Video: clip.avi, 8.00 s von 10.0 s, 240 Bilder (30.0/s)"));
    // rfind with position 0 tests for a beginning: further text may follow the sentence without
    // failing the test.
    EXPECT_EQ(a->meldung().rfind("Video geladen: clip.avi, 8.0 s, 240 Bilder. Abschnitt ab Anfang (Länge passend zum Takt).", 0), 0u)
        << a->meldung();
    // No undo without an earlier sound on the track.
    EXPECT_FALSE(a->m->letzterSchritt());
}

TEST_F(AppModellVideoTest, AbschnittInnerhalbDerToleranzOhneHinweis) {
    testvideo::Ordner o;
    auto a = videotest::gestartet();
    hauptschleife(*a, 2.0);
    // 203 pictures at 100 a second are 2.03 s. The section is the loop's 2.0 s, giving 60 frames
    // and 96000 samples; the 0.03 s left over are too little for the message to mention a cut.
    a->m->videoLaden(clip(o, "kurz.avi", 2.03, 100));
    ASSERT_TRUE(videotest::geladen(*a->m));
    ASSERT_TRUE(a->m->video());
    EXPECT_EQ(a->m->video()->bilder().size(), 60u);
    EXPECT_EQ(a->m->tonmaschine().abtastwerte(4).werte.size(), 96000u);
    EXPECT_EQ(a->meldung().rfind("Video geladen: kurz.avi, 2.0 s, 60 Bilder.", 0), 0u) << a->meldung();
    EXPECT_EQ(a->meldung().find("Abschnitt ab Anfang"), std::string::npos) << a->meldung();
}

TEST_F(AppModellVideoTest, FehlerAendernNurDieMeldung) {
    testvideo::Ordner o;
    auto a = videotest::gestartet();
    const std::vector<float> alt = modell::rauschen(24000, 5);
    // The track has a sound before the failures, so both its loss and a stray undo step would show
    // up below.
    a->m->werteLaden(4, alt, false);

    testvideo::Beschreibung nurTon;
    nurTon.behaelter = "wav";
    // No picture codec means no video stream: the file is readable but has sound only, a different
    // failure from the missing file further down.
    nurTon.bild = AV_CODEC_ID_NONE;
    testvideo::schreiben(o / "ton.wav", nurTon);
    a->m->videoLaden(o / "ton.wav");
    // True here although the load failed: the helper reports that loading has ended, not that it
    // succeeded.
    ASSERT_TRUE(videotest::geladen(*a->m));
    EXPECT_EQ(a->meldung(), "Video nicht geladen: Die Datei enthält kein Video.");

    a->m->videoLaden(o / "fehlt.avi");
    ASSERT_TRUE(videotest::geladen(*a->m));
    // Only the beginning is checked, as the reason after the colon is not fixed by this test.
    EXPECT_EQ(a->meldung().rfind("Video nicht geladen: Video nicht lesbar: ", 0), 0u) << a->meldung();

    EXPECT_FALSE(a->m->video());
    // Compared sample by sample, so a failed load may not even rewrite the track with something
    // similar.
    EXPECT_EQ(a->m->tonmaschine().abtastwerte(4).werte, alt);
    EXPECT_FALSE(a->m->letzterSchritt());
    EXPECT_EQ(a->zaehle("Video: "), 0);
}

TEST_F(AppModellVideoTest, ZweitesLadenWaehrendEinesLadensZaehltNicht) {
    testvideo::Ordner o;
    auto a = videotest::gestartet();
    const fs::path eins = clip(o, "eins.avi", 1.0), zwei = clip(o, "zwei.avi", 1.0);
    a->m->videoLaden(eins);
    // Replaces the message of the first load, so that any message from the second would be
    // visible.
    a->m->meldungSetzen("still");
    a->m->videoLaden(zwei);
    EXPECT_EQ(a->meldung(), "still") << "dropped without a message";
    ASSERT_TRUE(videotest::geladen(*a->m));
    // One log line and the first clip's name show that the second request was dropped, not put in
    // a queue.
    EXPECT_EQ(a->zaehle("Video: "), 1);
    EXPECT_EQ(a->m->video()->quelle(), "eins.avi");
}

TEST_F(AppModellVideoTest, WiderrufenBringtTonUndBilderZusammenZurueck) {
    testvideo::Ordner o;
    auto a = videotest::gestartet();
    // Sound and pictures of an earlier set on track 4.
    videotest::jpeg(o / "set" / "video" / "0001.jpg", videotest::flach(200));
    a->m->videoAusSet(o / "set");
    // Keeps the earlier video alive and compares it by pointer below. While it is held, no new
    // video can get the same address.
    const std::shared_ptr<const Videoplatte> vorher = a->m->video();
    ASSERT_TRUE(vorher);
    const std::vector<float> alt = modell::rauschen(24000, 9);
    // Undo needs an earlier sound on the track; pictures alone are not what this test relies on
    // for it.
    a->m->werteLaden(4, alt, false);

    a->m->videoLaden(clip(o, "neu.avi", 1.0));
    ASSERT_TRUE(videotest::geladen(*a->m));
    ASSERT_NE(a->m->video(), vorher);
    ASSERT_TRUE(a->m->letzterSchritt());
    // Tracks count from 0 in code and from 1 in text, so track 4 is "Spur 5".
    EXPECT_EQ(a->m->rueckgaengigText().toStdString(), "Platte laden Spur 5 widerrufen");

    // Leaves the drive held and moved, so the zero offset and the released hold after the undo are
    // results of the undo.
    a->m->videoAntrieb().greifen(Videoantrieb::Griff::video, 0.5);
    a->m->videoAntrieb().hand(0.25);
    a->m->widerrufen();
    EXPECT_EQ(a->m->tonmaschine().abtastwerte(4).werte, alt);
    EXPECT_EQ(a->m->video(), vorher) << "the pictures come back with their sound";
    EXPECT_EQ(a->m->videoAntrieb().versatz(), 0.0);
    EXPECT_EQ(a->m->videoAntrieb().griff(), Videoantrieb::Griff::keiner);
    EXPECT_FALSE(a->m->letzterSchritt());
}

TEST_F(AppModellVideoTest, OeffnenFragtMitTitelUndAbbrechenTutNichts) {
    std::vector<QString> titel;
    std::optional<fs::path> antwort;
    auto a = videotest::gestartet([&](AppModell::Umfeld& u) {
        // The answer is captured by reference, so each call returns what the variable holds at
        // that moment. Both variables are declared before the model and outlive it.
        u.videoDialog = [&](const QString& t) {
            titel.push_back(t);
            return antwort;
        };
    });
    a->m->meldungSetzen("vorher");
    a->m->videoOeffnen();
    // The second way to cancel: first the dialog gave no value, now it gives an empty path.
    // Neither may start a load or change the message.
    antwort = fs::path();
    a->m->videoOeffnen();
    ASSERT_EQ(titel.size(), 2u);
    EXPECT_EQ(titel[0].toStdString(), "Video in den Video-Teller laden");
    EXPECT_FALSE(a->m->videoLaedt());
    EXPECT_EQ(a->meldung(), "vorher");

    testvideo::Ordner o;
    antwort = clip(o, "gewaehlt.avi", 1.0);
    a->m->videoOeffnen();
    ASSERT_TRUE(videotest::geladen(*a->m));
    ASSERT_TRUE(a->m->video());
    EXPECT_EQ(a->m->video()->quelle(), "gewaehlt.avi");
}

TEST_F(AppModellVideoTest, EntfernenBehaeltDenTon) {
    testvideo::Ordner o;
    auto a = videotest::gestartet();
    a->m->meldungSetzen("vorher");
    // The argument decides about the message: false reports a removal, true keeps quiet. With no
    // video loaded, even false says nothing.
    a->m->videoEntfernen(false);
    EXPECT_EQ(a->meldung(), "vorher") << "nothing to remove, not even a message";

    videotest::jpeg(o / "set" / "video" / "0001.jpg", videotest::flach(90));
    a->m->videoAusSet(o / "set");
    a->m->werteLaden(4, modell::rauschen(24000), false);
    a->m->videoEntfernen(true);
    EXPECT_FALSE(a->m->video());
    EXPECT_EQ(a->meldung(), "vorher");

    // The quiet removal took the video away, so it is loaded again for the reported one. The sound
    // on track 4 has stayed since then.
    a->m->videoAusSet(o / "set");
    // A held and moved drive must not carry its offset over to the next video, so removing has to
    // reset both.
    a->m->videoAntrieb().greifen(Videoantrieb::Griff::video, 0.5);
    a->m->videoAntrieb().hand(0.25);
    a->m->videoEntfernen(false);
    EXPECT_FALSE(a->m->video());
    EXPECT_EQ(a->meldung(), "Video entfernt, der Titel bleibt.");
    EXPECT_EQ(a->m->videoAntrieb().versatz(), 0.0);
    EXPECT_EQ(a->m->videoAntrieb().griff(), Videoantrieb::Griff::keiner);
    EXPECT_EQ(a->m->tonmaschine().abtastwerte(4).werte.size(), 24000u);
}

TEST_F(AppModellVideoTest, SchlaegeAusTempoUndSchleife) {
    auto a = videotest::gestartet();
    // The length is set directly, without loading a sound. Beats are seconds times tempo over 60,
    // rounded: at 120 BPM, 2.0 s are 4 and 0.2 s are 0.4, which becomes 0. 128 beats are still
    // given, 140 are answered with 0.
    a->m->live().sekunden[4] = 2.0;
    EXPECT_EQ(a->m->videoSchlaege(), 0) << "no tempo";
    a->m->bpmSetzen(120.0, "Feld");
    EXPECT_EQ(a->m->videoSchlaege(), 4);
    a->m->live().sekunden[4] = 70.0;
    EXPECT_EQ(a->m->videoSchlaege(), 0) << "140 beats";
    a->m->live().sekunden[4] = 64.0;
    EXPECT_EQ(a->m->videoSchlaege(), 128);
    a->m->live().sekunden[4] = 0.25;
    EXPECT_EQ(a->m->videoSchlaege(), 1) << "half a beat rounds away from zero";
    a->m->live().sekunden[4] = 0.2;
    EXPECT_EQ(a->m->videoSchlaege(), 0);
}

// An effect that only has a name and a group.
class Namenseffekt final : public EinfacherEffekt {
public:
    using EinfacherEffekt::EinfacherEffekt;
    // The result is a reference, so the empty text is static and outlives the call; all objects of
    // this class share it.
    const Shadertext& shader() const override {
        static const Shadertext leer;
        return leer;
    }
    void rendern(EffektSchritt&) override {}
};

TEST_F(AppModellVideoTest, EffektgruppenInDerReihenfolgeDerListeUndTitel) {
    auto a = videotest::gestartet([](AppModell::Umfeld& u) {
        u.videoBildgeber = [] {
            return std::make_shared<Videobildgeber>([] {
                // Group A comes up again after B. The expected result is one group A with a1 and
                // a2, the groups standing in order of their first entry.
                Effektliste l;
                for (auto [name, gruppe] : {std::pair{"a1", "A"}, std::pair{"b1", "B"}, std::pair{"a2", "A"}, std::pair{"c1", "C"}})
                    l.push_back([name, gruppe] { return std::make_unique<Namenseffekt>(name, gruppe); });
                return std::make_unique<Videoeffekte>(l);
            });
        };
    });
    EXPECT_TRUE(a->m->videoEffektGruppen().empty());
    // An effect can be chosen by name before the list exists; the title then has only that name to
    // go by.
    a->m->videoEffektSetzen(std::string("a2"));
    EXPECT_EQ(a->m->videoEffektTitel(), QString("a2")) << "the name while the list is empty";

    a->m->videoEffekteVorbereiten();
    // The list is built elsewhere and arrives through the event loop, so the test has to process
    // events while it waits. The deadline turns a list that never comes into a failure instead of
    // a hang.
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (a->m->videoEffektListe().empty() && std::chrono::steady_clock::now() < ende) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A failed start leaves the list empty, so its error text is printed along with the wrong
    // size.
    ASSERT_EQ(a->m->videoEffektListe().size(), 4u) << a->m->videoBild().startFehler().value_or("");
    const auto gruppen = a->m->videoEffektGruppen();
    ASSERT_EQ(gruppen.size(), 3u);
    EXPECT_EQ(gruppen[0].kategorie, "A");
    ASSERT_EQ(gruppen[0].eintraege.size(), 2u);
    EXPECT_EQ(gruppen[0].eintraege[0].name, "a1");
    EXPECT_EQ(gruppen[0].eintraege[1].name, "a2");
    EXPECT_EQ(gruppen[1].kategorie, "B");
    EXPECT_EQ(gruppen[2].kategorie, "C");

    EXPECT_EQ(a->m->videoEffektTitel(), QString("a2"));
    // A name that is not in the list is shown as it is, while clearing the choice below gives no
    // title at all.
    a->m->videoEffektSetzen(std::string("fehlt"));
    EXPECT_EQ(a->m->videoEffektTitel(), QString("fehlt"));
    a->m->videoEffektSetzen(std::nullopt);
    EXPECT_FALSE(a->m->videoEffektTitel());
}

}  // namespace

namespace {

// A worker whose effects object counts how often it was built.
std::shared_ptr<Videobildgeber> zaehlenderBildgeber(std::shared_ptr<std::atomic<int>> gebaut) {
    // The counter is shared by value, so it lives as long as the factory that uses it. It is
    // atomic because the worker may build on another thread than the test reads from.
    return std::make_shared<Videobildgeber>([gebaut] {
        // Counts calls of the factory, before anything in it could fail.
        ++*gebaut;
        Effektliste l;
        l.push_back([] { return std::make_unique<Namenseffekt>("a1", "A"); });
        return std::make_unique<Videoeffekte>(l);
    });
}

}  // namespace

TEST_F(AppModellVideoTest, EffektlisteErstNachDemStart) {
    auto gebaut = std::make_shared<std::atomic<int>>(0);
    // Set up by hand, because the usual helper returns a model that has already started and this
    // test needs the time before.
    auto a = std::make_unique<modell::Aufbau>(
        48000.0, std::map<std::string, std::string>{{"VINDORA_OHNE_STARTTEMPO", "1"}},
        [gebaut](AppModell::Umfeld& u) { u.videoBildgeber = [gebaut] { return zaehlenderBildgeber(gebaut); }; });
    // Asked for before the start (the effect menu is shown with the window):
    // nothing is built yet, not even queued.
    a->m->videoEffekteVorbereiten();
    a->m->videoEffekteVorbereiten();
    // Waits for the worker first and then delivers its events, so the zero below means nothing was
    // asked of it, not that it was slow.
    a->m->videoBild().abwarten();
    QCoreApplication::processEvents();
    EXPECT_EQ(gebaut->load(), 0);
    EXPECT_TRUE(a->m->videoEffektListe().empty());
    // The start (after the window's first picture) builds it once.
    a->starten();
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (a->m->videoEffektListe().empty() && std::chrono::steady_clock::now() < ende) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(a->m->videoEffektListe().size(), 1u) << a->m->videoBild().startFehler().value_or("");
    // The list appears after the first build, while a second could still be queued. Waiting again
    // lets it finish and be counted: two early requests must lead to one build.
    a->m->videoBild().abwarten();
    EXPECT_EQ(gebaut->load(), 1);
}
