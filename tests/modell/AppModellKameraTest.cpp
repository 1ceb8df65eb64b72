// The camera on the video turntable through the model on the offline
// engine: switching it, the collection following track 4's state, and the
// turntable's frames made from a recording's pictures. The test hands the
// camera its pictures itself, stamped with the model's clock.

#include <gtest/gtest.h>

#include "Kameraaufnahme.h"
#include "Testvideo.h"
#include "VideoHilfen.h"
#include "Videodatei.h"

using modell::Aufbau;
using videotest::Testkamera;
namespace fs = std::filesystem;

namespace {

// Drives the model with a fake camera and checks what becomes of the pictures on track 4. A test
// switches the camera on, clicks track 4, hands over pictures while the test's clock is set to the
// moment each was taken, runs audio through the engine, clicks again and ticks once. After that
// tick the finished loop, the video, the message and the log can be read. The clock moves when a
// test or a helper sets it, so expected times are exact numbers. Stored settings are cleared
// before and after each test, so that no case inherits those of another.
class AppModellKameraTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// Both lambdas take `art` by value, because the inner one stays in the model's environment after
// this function has returned. Each call of it makes a new camera of the wanted kind.
std::unique_ptr<Aufbau> appModellKameraTestGestartet(Testkamera::Art art = Testkamera::Art::gut) {
    return videotest::gestartet([art](AppModell::Umfeld& u) {
        u.kameraquelle = [art] { return std::make_unique<Testkamera>(art); };
    });
}

// The camera on, track 0 playing and track 4 clicked: it waits for the bar.
std::unique_ptr<Aufbau> wartend() {
    auto a = appModellKameraTestGestartet();
    a->m->werteLaden(0, modell::rauschen(48000), false);
    a->m->tick();
    a->m->kameraUmschalten();
    // The loop on track 0 is what makes track 4 wait. In the tests without it the same click
    // starts the recording at once.
    a->m->klick(4);
    return a;
}

// A picture at `zeit` on the model's clock.
void bild(Aufbau& a, double zeit, int grau) {
    // The clock has to be set first, since the picture is handed over without a time of its own.
    // It stays at `zeit` afterwards, which callers that add to `a.zeit` build on.
    a.zeit = zeit;
    a.m->kamera()->bildAngekommen(videotest::flach(grau));
}

// Loop length in seconds from the samples really stored on track 4: 96000 values at 48000 Hz give
// 2.0. Tests use this measured length for the window, not the length they asked for.
double schleife(Aufbau& a) {
    return static_cast<double>(a.m->tonmaschine().abtastwerte(4).werte.size()) / a.m->tonmaschine().abtastrate();
}

// Records `sekunden` on track 4 with the camera delivering `fps` pictures a
// second from the start on; returns the loop length.
double aufnehmen(Aufbau& a, double sekunden, double fps) {
    // Read before the click because each call of bild moves the clock. Picture k is stamped start
    // + k / fps, and the model must report this same moment as its recording start.
    const double start = a.zeit;
    a.m->klick(4);
    EXPECT_EQ(a.m->spur(4).zustand, Spurzustand::aufnahme);
    EXPECT_EQ(a.m->videoAufnahmeStart(), std::optional<double>(start));
    const auto n = std::llround(sekunden * fps);
    // The grey value carries the picture's number, 20 to 219, and repeats after 200 pictures. All
    // pictures arrive before any audio runs, so their place in the video can come from their
    // stamps alone.
    for (int64_t k = 0; k < n; ++k) bild(a, start + static_cast<double>(k) / fps, static_cast<int>(k % 200) + 20);
    // 48000 samples for each second, so this helper needs an engine running at 48 kHz.
    a.spielenMitEingang(modell::rauschen(std::llround(sekunden * 48000.0)));
    a.m->klick(4);
    // The second click ends the recording; the tick comes before the check because the finished
    // take is counted by then.
    a.m->tick();
    EXPECT_EQ(a.m->spur(4).aufnahmenFertig, 1);
    return schleife(a);
}

TEST_F(AppModellKameraTest, AnUndAusMitMeldungen) {
    auto a = appModellKameraTestGestartet();
    auto an = modell::mitzaehlen(*a->m, &AppModell::kameraAnGeaendert);
    a->m->kameraUmschalten();
    EXPECT_TRUE(a->m->kameraAn());
    ASSERT_NE(a->m->kamera(), nullptr);
    EXPECT_EQ(a->meldung(), "Kamera an (Testkamera). Ein Klick auf den Video-Teller nimmt Bild und Ton zusammen auf.");
    // Kept across switching off and on, so that the same address shows the object was reused. The
    // three switches, on, off and on, make the three signals counted in `an`.
    Kameraaufnahme* k = a->m->kamera();
    a->m->kameraUmschalten();
    EXPECT_FALSE(a->m->kameraAn());
    EXPECT_EQ(a->meldung(), "Kamera aus.");
    a->m->kameraUmschalten();
    EXPECT_EQ(a->m->kamera(), k) << "the camera object is kept";
    EXPECT_EQ(*an, 3);
    EXPECT_FALSE(a->m->video());
    EXPECT_EQ(a->m->spur(4).zustand, Spurzustand::leer);
}

TEST_F(AppModellKameraTest, VerweigertOderKeineKameraBleibtAus) {
    // The second text is wrapped in std::string because both pairs need the same type for the
    // braced list to be deduced.
    for (auto [art, text] : {std::pair{Testkamera::Art::verweigert, Videofehler::kameraVerweigert().beschreibung()},
                             std::pair{Testkamera::Art::keine, std::string("Keine Kamera gefunden.")}}) {
        auto a = appModellKameraTestGestartet(art);
        a->m->kameraUmschalten();
        EXPECT_FALSE(a->m->kameraAn());
        // No half-made camera is left behind after a refusal, and switching again gives the same
        // answer instead of a stale object.
        EXPECT_EQ(a->m->kamera(), nullptr);
        EXPECT_EQ(a->meldung(), text);
        // Asked again, the same answer.
        a->m->kameraUmschalten();
        EXPECT_FALSE(a->m->kameraAn());
        EXPECT_EQ(a->meldung(), text);
    }
}

TEST_F(AppModellKameraTest, ZweiSekundenDreissigBilderJeSekunde) {
    auto a = appModellKameraTestGestartet();
    a->m->kameraUmschalten();
    const double l = aufnehmen(*a, 2.0, 30.0);
    ASSERT_NEAR(l, 2.0, 0.01);
    ASSERT_TRUE(a->m->video());
    EXPECT_EQ(a->m->video()->bilder().size(), 60u);
    EXPECT_EQ(a->m->video()->quelle(), "Kamera");
    EXPECT_FALSE(a->m->videoAufnahmeStart());
    EXPECT_FALSE(a->m->kamera()->sammelt());
    // 59 / 30 s is the last stamp, written as 1.97. The searched text stops before the loop
    // length, which need only be within 0.01 s of 2.
    EXPECT_EQ(a->zaehle("Video: Kamera roh 60 Bilder, 0.00 … 1.97 s ab Aufnahmebeginn, Schleife "), 1);
    EXPECT_EQ(a->zaehle("Video: Kamera 60 Bilder in "), 1);
    // Picture i is the one taken i / 30 s after the start.
    for (size_t i : {size_t{0}, size_t{17}, size_t{59}})
        EXPECT_EQ(videotest::grau(a->m->video()->bilder()[i]), static_cast<int>(i) + 20) << i;
}

TEST_F(AppModellKameraTest, FuenfundzwanzigSekundenVierundzwanzigJeSekunde) {
    auto a = appModellKameraTestGestartet();
    a->m->kameraUmschalten();
    // 750 pictures are delivered, but a loop of 25 s gets 24 frames a second, so 25 * 24 = 600
    // remain. The two size checks tie the result to Videodatei's own formula and to the plain
    // number.
    const double l = aufnehmen(*a, 25.0, 30.0);
    ASSERT_NEAR(l, 25.0, 0.01);
    ASSERT_TRUE(a->m->video());
    EXPECT_EQ(a->m->video()->bilder().size(),
              static_cast<size_t>(Videodatei::bildanzahl(l, Videodatei::bildrate(l))));
    EXPECT_EQ(a->m->video()->bilder().size(), 600u);
}

TEST_F(AppModellKameraTest, FensterUmDieAufnahme) {
    auto a = appModellKameraTestGestartet();
    a->m->kameraUmschalten();
    // An odd start time, set before the click, lets pictures be stamped on both sides of it.
    a->zeit = 2000.06;
    a->m->klick(4);
    ASSERT_EQ(a->m->videoAufnahmeStart(), std::optional<double>(2000.06));
    // Two pictures taken just before the start, handed over late.
    bild(*a, 2000.00, 10);  // 0.06 s before: dropped
    bild(*a, 2000.02, 30);  // 0.04 s before: kept, becomes picture 0
    for (int k = 0; k < 60; ++k) bild(*a, 2000.11 + k / 30.0, 60 + k);
    // One second of sound against two seconds of pictures, so the later ones lie behind the end of
    // the loop and must drop out.
    a->spielenMitEingang(modell::rauschen(48000));
    a->m->klick(4);
    a->m->tick();
    ASSERT_EQ(a->m->spur(4).aufnahmenFertig, 1);
    const double l = schleife(*a);
    ASSERT_NEAR(l, 1.0, 0.01);
    ASSERT_TRUE(a->m->video());
    EXPECT_EQ(videotest::grau(a->m->video()->bilder()[0]), 30);
    // Kept: the one at -0.04 and those from 0.05 up to L + 0.05.
    int64_t imFenster = 1;
    // With a loop of exactly 1.0 s, k = 0 to 30 pass, which makes 32 with the early picture.
    // Picture 30 then sits right on the edge, so the count is worked out from the measured length
    // instead of being written down.
    for (int k = 0; k < 60; ++k) imFenster += (0.05 + k / 30.0 <= l + 0.05) ? 1 : 0;
    // The raw line counts the dropped pictures too: 2 + 60 = 62, from 2000.00 - 2000.06 = -0.06 to
    // 0.05 + 59 / 30 = 2.02.
    EXPECT_EQ(a->zaehle("Video: Kamera roh 62 Bilder, -0.06 … 2.02 s ab Aufnahmebeginn, Schleife "), 1);
    EXPECT_EQ(a->zaehle("Video: Kamera " + std::to_string(imFenster) + " Bilder in "), 1);
}

// A recording that waits for the bar collects from the click on.
TEST_F(AppModellKameraTest, WartenSammeltAbDemKlick) {
    auto a = wartend();
    ASSERT_EQ(a->m->spur(4).zustand, Spurzustand::wartet);
    EXPECT_TRUE(a->m->kamera()->sammelt());
    EXPECT_FALSE(a->m->videoAufnahmeStart());
    bild(*a, 2000.0, 10);
    a->zeit = 2000.5;
    // At most 400 blocks of 512 samples, a little over four seconds at 48 kHz, so a recording that
    // does not start fails the check below instead of hanging.
    for (int i = 0; i < 400 && a->m->spur(4).zustand != Spurzustand::aufnahme; ++i) {
        a->spielenMitEingang(modell::rauschen(512, static_cast<uint32_t>(i + 1)));
        a->m->tick();
    }
    ASSERT_EQ(a->m->spur(4).zustand, Spurzustand::aufnahme);
    EXPECT_EQ(a->m->videoAufnahmeStart(), std::optional<double>(2000.5));
    // Taken 0.5 s before the recording began and still held: the change from waiting to recording
    // does not sort pictures out.
    EXPECT_EQ(a->m->kamera()->gesammeltAnzahl(), 1u) << "the picture of the wait stays until the end";
}

TEST_F(AppModellKameraTest, KameraAusWaehrendDerAufnahme) {
    auto a = appModellKameraTestGestartet();
    a->m->kameraUmschalten();
    a->m->klick(4);
    ASSERT_TRUE(a->m->videoAufnahmeStart());
    // bild moves the clock, so the stamps climb by 0.03 s each, from 0.03 to 0.30 s after the
    // click.
    for (int k = 0; k < 10; ++k) bild(*a, a->zeit + 0.03, 100);
    // Switching off in the middle throws away the pictures and the video start but leaves the
    // sound recording running; the second click below still ends it as a normal loop.
    a->m->kameraUmschalten();
    EXPECT_FALSE(a->m->videoAufnahmeStart());
    EXPECT_EQ(a->m->kamera()->gesammeltAnzahl(), 0u);
    a->spielenMitEingang(modell::rauschen(48000));
    a->m->klick(4);
    a->m->tick();
    EXPECT_EQ(a->m->spur(4).aufnahmenFertig, 1);
    EXPECT_EQ(a->m->spur(4).zustand, Spurzustand::wiedergabe);
    EXPECT_GT(a->m->tonmaschine().abtastwerte(4).werte.size(), 0u) << "the sound stays";
    EXPECT_FALSE(a->m->video());
    EXPECT_EQ(a->zaehle("Video: Kamera"), 0);
}

TEST_F(AppModellKameraTest, WartenUndAbbrechenLaesstNichtsZurueck) {
    auto a = wartend();
    ASSERT_EQ(a->m->spur(4).zustand, Spurzustand::wartet);
    for (int k = 0; k < 5; ++k) bild(*a, a->zeit + 0.03, 100);
    EXPECT_EQ(a->m->kamera()->gesammeltAnzahl(), 5u);
    // A click on a waiting track cancels it, and the pictures gathered since the first click must
    // go with it.
    a->m->klick(4);
    ASSERT_EQ(a->m->spur(4).zustand, Spurzustand::leer);
    EXPECT_EQ(a->m->kamera()->gesammeltAnzahl(), 0u);
    EXPECT_FALSE(a->m->kamera()->sammelt());
    EXPECT_FALSE(a->m->videoAufnahmeStart());
}

TEST_F(AppModellKameraTest, OhneBilderBleibtDasVorigeVideo) {
    testvideo::Ordner o;
    auto a = appModellKameraTestGestartet();
    videotest::jpeg(o / "set" / "video" / "0001.jpg", videotest::flach(77));
    a->m->videoAusSet(o / "set");
    // Holding the old video keeps its address from being used again, so the pointer comparison at
    // the end really means the same object.
    const std::shared_ptr<const Videoplatte> vorher = a->m->video();
    ASSERT_TRUE(vorher);

    a->m->kameraUmschalten();
    a->m->klick(4);
    a->spielenMitEingang(modell::rauschen(48000));
    a->m->klick(4);
    a->m->tick();
    EXPECT_EQ(a->meldung(), "Die Kamera hat während der Aufnahme keine Bilder geliefert.");
    EXPECT_EQ(a->m->video(), vorher);
    // With no pictures there is no first or last time, and the log shows dashes in their place.
    EXPECT_TRUE(a->protokolliert("Video: Kamera roh 0 Bilder, – … – s ab Aufnahmebeginn, Schleife 1.00 s, im Fenster 0"));
}

}  // namespace
