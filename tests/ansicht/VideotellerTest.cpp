// The video turntable: frames of every state probed at points of its
// geometry, the view on the model (camera, frames, effect), the scratch
// gesture through synthetic mouse events, and the tile's and strip's
// controls per state.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <vector>

#include "Drehregler.h"
#include "Einstellungen.h"
#include "Pixelhilfen.h"
#include "GpuTestHilfen.h"
#include "Kameraaufnahme.h"
#include "ModellHilfen.h"
#include "Studio.h"
#include "Taktgeber.h"
#include "VideoHilfen.h"
#include "Videobildgeber.h"
#include "Videoplatte.h"
#include "Videoregler.h"
#include "Videoteller.h"
#include "Videotellerbild.h"
#include "Videotellerkachel.h"

namespace {

constexpr double kVideotellerTestPi = std::numbers::pi;
using Griff = Videoantrieb::Griff;

// A view of 320 × 300: r = 150, disc R = 0.955 r, label L = 0.34 R.
constexpr double kVideoB = 320, kVideoH = 300;
// In numbers, R is 143.25 and L about 48.7. The probe points below are derived from these three
// radii, so a changed proportion of the platter has to be followed here or the probes land on the
// wrong part.
constexpr double kr = 150, kVideoR = 0.955 * kr, kL = 0.34 * kVideoR;
const QPointF kVideotellerTestMitte(kVideoB / 2, kVideoH / 2);

// Zero degrees points to 3 o'clock. Because y grows downwards, positive degrees run clockwise: 90
// is 6 o'clock and -90 is the top, where the marker stands.
QPointF videotellerTestPolar(double radius, double grad) {
    const double w = grad * kVideotellerTestPi / 180;
    return kVideotellerTestMitte + QPointF(std::cos(w), std::sin(w)) * radius;
}

using pixel::abstand;
using pixel::bei;
using pixel::hell;
using pixel::ueber;

// Starts fully transparent, so an alpha of 0 at a probe proves that nothing was painted there. The
// tests for glow, ring width and camera dot depend on that.
QImage leeresBild(double b = kVideoB, double h = kVideoH) {
    QImage q(static_cast<int>(b), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    q.fill(Qt::transparent);
    return q;
}

// Each call uses a new Videotellerbild, so nothing an earlier picture may have left behind can
// influence the next. Two results differ by their Videotellerlage and size alone.
QImage malen(const Videotellerlage& lage, double b = kVideoB, double h = kVideoH) {
    Videotellerbild bild;
    QImage q = leeresBild(b, h);
    QPainter p(&q);
    bild.zeichnen(p, QSizeF(b, h), 1.0, lage);
    return q;
}

// One flat colour, so scaling and cropping cannot change what a probe reads; a test can compare
// with the colour itself instead of working out which source pixel ended up there.
QImage flachesBild(QColor c, int w = 64, int h = 48) {
    QImage q(w, h, QImage::Format_RGB32);
    q.fill(c);
    return q;
}

// Probe points.
const QPointF kMarker(kVideoB / 2, kVideoH / 2 - 0.5 * kVideoR);              // on the marker line, in the grooves
// About 41 points from the centre and so still within the label (48.7). Without a pill this point
// shows the label or the picture, never the grooves.
const QPointF kPille(kVideoB / 2 + 2.8 * 10, kVideoH / 2 + 0.62 * kL);   // inside the pill (s = 10), beside its text
const QPointF kEtikett(kVideoB / 2, kVideoH / 2 - 0.5 * kL);            // the label, above the pill
// 0.78 r on both axes is about 165 points from the centre, outside the platter's 150. Without the
// dot the pixel therefore stays transparent.
const QPointF kKamerapunkt(kVideoB / 2 + 0.78 * kr, kVideoH / 2 - 0.78 * kr);
// On the state ring, inside the platter's edge, where its gradient runs across.
const QPointF kRing = videotellerTestPolar(kr - 1.5, -45);
// The widest state ring is 5 points and lies across the edge, so it ends 2.5 points outside. At
// 2.6 the probe is just past it and sees the glow alone.
const QPointF kGlut = videotellerTestPolar(kr + 2.6, 0);                      // outside the platter, inside the glow

// Sets the state, the colour of track 4 and a length; the other fields keep their defaults. The
// tests build on that: an unchanged result has no picture, no film strip and no camera dot.
Videotellerlage lage(Spurzustand z) {
    Videotellerlage l;
    l.zustand = z;
    l.farbe = Studio::spurFarbe(4);
    l.sekunden = 2.04;
    return l;
}

// Seconds are shown with one decimal, rounded: 1.26 becomes 1.3 and 2.04 becomes 2.0. The empty
// state is tried with both values of the flag, because there the flag decides between "REC ●" and
// no text.
TEST(VideotellerbildTest, Statustexte) {
    EXPECT_EQ(Videotellerbild::zustandsText(Spurzustand::wartet, false, 1).toStdString(), "…");
    EXPECT_EQ(Videotellerbild::zustandsText(Spurzustand::aufnahme, true, 1.26).toStdString(), "REC 1.3 s");
    EXPECT_EQ(Videotellerbild::zustandsText(Spurzustand::wiedergabe, false, 2.04).toStdString(), "▶ 2.0 s");
    EXPECT_EQ(Videotellerbild::zustandsText(Spurzustand::pause, false, 2).toStdString(), "II");
    EXPECT_EQ(Videotellerbild::zustandsText(Spurzustand::leer, true, 0).toStdString(), "REC ●");
    EXPECT_EQ(Videotellerbild::zustandsText(Spurzustand::leer, false, 0).toStdString(), "");
}

TEST(VideotellerbildTest, LeerOhneGlutPilleMarkerRingUndKamerapunkt) {
    const QImage b = malen(lage(Spurzustand::leer));
    EXPECT_EQ(bei(b, kGlut).alpha(), 0) << "no glow";
    EXPECT_EQ(bei(b, kKamerapunkt).alpha(), 0) << "no camera dot";
    EXPECT_LT(hell(bei(b, kMarker)), 60) << "no marker: the dark vinyl";
    // The platter right inside its edge is the plain gradient: no ring.
    EXPECT_LT(abstand(bei(b, kRing), bei(b, videotellerTestPolar(kr - 5, -45))), 12);
    // The dashed placeholder ring: some points of the middle of the strip
    // ring are lighter than the vinyl, some are not.
    int hellere = 0, dunkle = 0;
    // Takes 180 samples, one every 2 degrees. Each is compared with the groove at the same angle,
    // so the platter's gradient cancels out and only the dashes count as lighter.
    for (int g = 0; g < 360; g += 2) {
        const int h = hell(bei(b, videotellerTestPolar(0.81 * kVideoR, g)));
        (h > hell(bei(b, videotellerTestPolar(0.5 * kVideoR, g))) + 15 ? hellere : dunkle) += 1;
    }
    // The two counts work as a pair: a missing ring would leave no lighter points, a solid one no
    // dark points. Only dashes satisfy both.
    EXPECT_GT(hellere, 20);
    EXPECT_GT(dunkle, 60);
    // The placeholder label: grey gradient with "VIDEO" in the accent; no pill.
    const QColor etikett = bei(b, QPointF(kVideoB / 2 - 0.8 * kL, kVideoH / 2));
    EXPECT_LT(abstand(etikett, Studio::grau(0.17)), 12);
    // Compares the pill probe with its mirror point on the left of the label. A dark pill that
    // covered both points would pass this comparison too, which is why the brightness check has to
    // follow.
    EXPECT_LT(abstand(bei(b, kPille), bei(b, QPointF(kVideoB / 2 - 2.8 * 10, kVideoH / 2 + 0.62 * kL))), 6);
    EXPECT_GT(hell(bei(b, kPille)), 35) << "the label, not a black pill";
    int akzent = 0;
    // Scans a band around the word, 0.6 L to each side and about 6 points up and down. Red above
    // 150 together with blue below 140 cannot be a neutral grey, so the label's own gradient is
    // never counted.
    for (int x = static_cast<int>(kVideoB / 2 - 0.6 * kL); x < kVideoB / 2 + 0.6 * kL; ++x)
        for (int y = static_cast<int>(kVideoH / 2 - 0.03 * kr - 6); y < kVideoH / 2 - 0.03 * kr + 6; ++y)
            if (bei(b, QPointF(x, y)).red() > 150 && bei(b, QPointF(x, y)).blue() < 140) ++akzent;
    EXPECT_GT(akzent, 20) << "the word VIDEO in the track colour";
}

TEST(VideotellerbildTest, AufnahmeRoterRingPilleUndKamerapunkt) {
    auto l = lage(Spurzustand::aufnahme);
    l.kameraAn = true;
    // With reduced motion the ring does not pulse, so its colour can be checked without setting a
    // time. The pulse is switched on again further down.
    l.wenigBewegung = true;
    const QImage ruhig = malen(l);
    const QColor rot = Studio::srgb(0.90, 0.25, 0.22);
    EXPECT_LT(abstand(bei(ruhig, kRing), rot), 6) << "steady red ring at full opacity";
    // A ring 5 wide reaches 2.5 points beyond the edge, so 1.8 points outside must still be nearly
    // opaque. The glow alone would be much fainter.
    EXPECT_GT(bei(ruhig, videotellerTestPolar(kr + 1.8, -45)).alpha(), 200) << "5 wide";
    EXPECT_GT(bei(ruhig, kGlut).alpha(), 0) << "glow while not empty";
    const QColor punkt = bei(ruhig, kKamerapunkt);
    EXPECT_GT(punkt.alpha(), 245) << "the camera dot at full opacity while recording";
    EXPECT_GT(punkt.red(), 230);
    EXPECT_LT(punkt.green(), 80);
    EXPECT_LT(hell(bei(ruhig, kPille)), 25) << "the black pill over the label";

    // Pulsing: opacity 0.4 + 0.6 · (0.5 + 0.5 sin 6t); the platter shows through.
    const QImage leer = malen(lage(Spurzustand::leer));
    l.wenigBewegung = false;
    l.zeit = -kVideotellerTestPi / 12;  // sin(6t) = −1: opacity 0.4
    // The expected colour is red at 0.4 laid over what the empty platter shows at the same point.
    // Taking that ground from a rendered picture keeps the platter's gradient out of the expected
    // value.
    EXPECT_LT(abstand(bei(malen(l), kRing), ueber(rot, 0.4, bei(leer, kRing))), 6);
    l.zeit = kVideotellerTestPi / 12;  // opacity 1
    EXPECT_LT(abstand(bei(malen(l), kRing), rot), 6);
}

TEST(VideotellerbildTest, WartenBernsteinringUndPille) {
    auto l = lage(Spurzustand::wartet);
    l.wenigBewegung = true;
    const QImage b = malen(l), leer = malen(lage(Spurzustand::leer));
    const QColor bernstein = Studio::srgb(0.95, 0.75, 0.30);
    // Steady opacity is 0.6 here, while the recording ring stands at full opacity. The two states
    // therefore differ in strength as well as in colour when motion is reduced.
    EXPECT_LT(abstand(bei(b, kRing), ueber(bernstein, 0.6, bei(leer, kRing))), 6);
    // 4 wide: 3 points inside the edge is the platter again.
    EXPECT_LT(abstand(bei(b, videotellerTestPolar(kr - 3.0, -45)), bei(leer, videotellerTestPolar(kr - 3.0, -45))), 12);
    EXPECT_LT(hell(bei(b, kPille)), 25);
    EXPECT_EQ(bei(b, kKamerapunkt).alpha(), 0);
    EXPECT_LT(hell(bei(b, kMarker)), 60) << "no marker while waiting without video";
    l.wenigBewegung = false;
    // With t = π/6, 3t is π/2 and the sine is at its peak. The waiting ring pulses half as fast as
    // the recording ring, which uses 6t.
    l.zeit = kVideotellerTestPi / 6;  // sin(3t) = 1: opacity 0.8
    EXPECT_LT(abstand(bei(malen(l), kRing), ueber(bernstein, 0.8, bei(leer, kRing))), 6);
}

// Playing and paused have to give the same picture here, so both run through the same checks.
// SCOPED_TRACE names the state in a failure, since the messages alone would not tell them apart.
TEST(VideotellerbildTest, SpielenUndPauseAkzentringMarkerUndBild) {
    const QColor acc = Studio::spurFarbe(4);
    const QImage leer = malen(lage(Spurzustand::leer));
    for (Spurzustand z : {Spurzustand::wiedergabe, Spurzustand::pause}) {
        auto l = lage(z);
        l.puls = 1.0;
        l.bild = flachesBild(QColor(20, 40, 230));
        const QImage b = malen(l);
        SCOPED_TRACE(static_cast<int>(z));
        EXPECT_LT(abstand(bei(b, kRing), acc), 6) << "accent ring, 4.5 wide at full pulse";
        // Half the ring lies outside the edge: 2.25 points at full pulse and 1.5 without. The
        // probe at 1.7 falls between the two, so it is covered by the wide ring and missed by the
        // narrow one.
        auto ruhig = l;
        ruhig.puls = 0;
        EXPECT_GT(bei(b, videotellerTestPolar(kr + 1.7, -45)).alpha(), bei(malen(ruhig), videotellerTestPolar(kr + 1.7, -45)).alpha() + 60)
            << "4.5 wide at full pulse, 3 without";
        EXPECT_GT(hell(bei(b, kMarker)), 225) << "the marker";
        EXPECT_GT(hell(bei(b, QPointF(kVideoB / 2, kVideoH / 2 - 0.99 * kVideoR + 4))), 225) << "the marker's dot";
        EXPECT_LT(abstand(bei(b, kEtikett), QColor(20, 40, 230)), 4) << "the picture in the label";
        // Outside the label the picture is clipped away.
        EXPECT_LT(abstand(bei(b, QPointF(kVideoB / 2 + 1.15 * kL, kVideoH / 2)), bei(leer, QPointF(kVideoB / 2 + 1.15 * kL, kVideoH / 2))),
                  12);
        // Black at 0.6 leaves 40 % of the picture: (20, 40, 230) becomes (8, 16, 92). The pill
        // must let the picture through, so plain black would fail.
        EXPECT_LT(abstand(bei(b, kPille), ueber(Qt::black, 0.6, QColor(20, 40, 230))), 6) << "pill";
    }
}

// Guards two ways of getting the fit wrong: squeezing a wide picture into the round label, and
// stretching the platter to a view that is not square.
TEST(VideotellerbildTest, BreitesBildDecktDasEtikettUndNichtQuadratischBleibtMittig) {
    // 3:1 picture: 6 L wide, 2 L high, centred; the label shows its middle third.
    QImage breit(90, 30, QImage::Format_RGB32);
    breit.fill(Qt::red);
    // Columns 30 to 59 are green, the outer thirds stay red. At 6 L wide this middle third covers
    // exactly -L to L, so the probes at 0.9 L read green; squeezed into the label, the green would
    // end at L/3.
    for (int y = 0; y < 30; ++y)
        for (int x = 30; x < 60; ++x) breit.setPixelColor(x, y, Qt::green);
    auto l = lage(Spurzustand::wiedergabe);
    l.bild = breit;
    const double b = 500, h = 300;  // r = 150 about (250, 150)
    const QImage q = malen(l, b, h);
    EXPECT_LT(abstand(bei(q, QPointF(250 - 0.9 * kL, 150)), Qt::green), 40);
    EXPECT_LT(abstand(bei(q, QPointF(250 + 0.9 * kL, 150)), Qt::green), 40);
    // The platter's left edge is at x = 100. This probe at 94 must be empty and the next at 106
    // opaque, which pins both the radius and the centring; the glow must also have faded out by 6
    // points.
    EXPECT_EQ(bei(q, QPointF(250 - kr - 6, 150)).alpha(), 0) << "nothing left of the centred platter";
    EXPECT_GT(bei(q, QPointF(250 - kr + 6, 150)).alpha(), 250);
}

TEST(VideotellerbildTest, FilmstreifenDrehtMitDemBild) {
    std::vector<QImage> bilder;
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::yellow)})
        bilder.push_back(flachesBild(c));
    // The Videoplatte takes over the four frames. The Videotellerlage below holds only a pointer
    // to it, so it has to stay alive until the last picture is painted.
    const Videoplatte platte(std::move(bilder), "Test");
    auto l = lage(Spurzustand::wiedergabe);
    l.video = &platte;
    const QImage a = malen(l);
    // A quarter turn over four frames is exactly one frame. A clockwise turn brings to the marker
    // what lay a quarter turn counterclockwise, so red gives way to green. The probe sits 8
    // degrees beside the marker so that its white line does not cover the strip.
    l.bildAnteil = 0.25;
    const QImage b = malen(l);
    // Under the marker at p = 0 the first frame (red); a quarter turn
    // clockwise later the second (green): the strip follows the picture.
    const QPointF slot = videotellerTestPolar(0.81 * kVideoR, -90 - 8);
    EXPECT_LT(abstand(bei(a, slot), Qt::red), 40);
    EXPECT_LT(abstand(bei(b, slot), Qt::green), 40);
}

// --- The view on the model

struct VideotellerTestAufbau : modell::Aufbau {
    // `anpassen` can replace parts of the Umfeld, such as the camera source or the effect worker.
    // It goes to the base constructor, so it is in place before starten() runs in the body.
    explicit VideotellerTestAufbau(const std::function<void(AppModell::Umfeld&)>& anpassen = {})
        : modell::Aufbau(48000.0, {{"VINDORA_STARTPLATTEN", "0"}, {"VINDORA_OHNE_STARTTEMPO", "1"}}, anpassen) {
        // The Taktgeber now reads the `zeit` of this setup, so time passes when a test moves it
        // and durations can be compared exactly. This is done before starten(), so the model never
        // starts on the real clock.
        Taktgeber::gemeinsam().uhrSetzen([this] { return zeit; });
        starten();
        m->einfuehrungSchliessen();
    }
    // The Taktgeber is shared and outlives this object, while the clock set above captures `this`.
    // It must be taken out here, or the next reader would use a destroyed setup.
    ~VideotellerTestAufbau() { Taktgeber::gemeinsam().uhrSetzen({}); }

    // Track 4 plays (or pauses) a loop of `sekunden`.
    void laedt(double sekunden, bool pausiert) {
        // The length is converted to samples at the setup's 48000 per second: 2.0 seconds are
        // 96000 values. The tick afterwards lets the model take over the engine's new state, which
        // the tests read straight away.
        m->tonmaschine().laden(4, modell::rauschen(static_cast<int64_t>(sekunden * 48000.0), 7, 0.25f), pausiert);
        m->tick();
    }
    // Four flat frames of `farbe` as the set's video.
    void video(QColor farbe) {
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and fails at its own checks.
        ASSERT_TRUE(ordner.isValid());
        const std::filesystem::path d = ordner.path().toStdString();
        for (int i = 1; i <= 4; ++i) {
            char name[16];
            // Gives 0001.jpg to 0004.jpg, zero-padded so that order by name is order by frame.
            // Eight characters and the terminator fit well into the 16 bytes.
            std::snprintf(name, sizeof name, "%04d.jpg", i);
            // JPEG does not keep colours exactly. Tests that look at these frames therefore allow
            // a distance of 16, where a directly painted picture gets 4.
            videotest::jpeg(d / "video" / name, flachesBild(farbe));
        }
        m->videoAusSet(d);
        ASSERT_NE(m->video(), nullptr);
    }
    QTemporaryDir ordner;
};

// Lives on the heap because the clock callback set in the constructor captures the setup's
// address. Camera pictures arrive when a test calls bildAngekommen(), so a test decides what the
// live picture shows and when.
std::unique_ptr<VideotellerTestAufbau> mitKamera() {
    return std::make_unique<VideotellerTestAufbau>(
        [](AppModell::Umfeld& u) { u.kameraquelle = [] { return std::make_unique<videotest::Testkamera>(); }; });
}

// Draws exactly one frame of the view without showing a widget. The effect tests count on this: a
// call may ask the worker for a render, and the result can appear in a later call at the earliest.
QImage frame(Videoteller& v, double bildzeit = 0.0) {
    QImage q = leeresBild();
    QPainter p(&q);
    v.zeichnen(p, QSizeF(kVideoB, kVideoH), 1.0, bildzeit);
    return q;
}

class VideotellerTest : public ::testing::Test {
protected:
    // Settings outlive a single test, and some tests here write them. Clearing before removes what
    // others left behind, clearing afterwards keeps changes such as the inverted scratch from
    // reaching the next test.
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

TEST_F(VideotellerTest, KameraBeiLeererSpurZeigtDasLivebild) {
    auto a = mitKamera();
    Videoteller v(*a->m);
    a->m->kameraUmschalten();
    // Must be a fatal check, because the next line goes through kamera().
    ASSERT_TRUE(a->m->kameraAn());
    a->m->kamera()->bildAngekommen(videotest::flach(200));
    const QImage b = frame(v);
    EXPECT_LT(abstand(bei(b, kEtikett), QColor(200, 200, 200)), 4) << "the live picture";
    EXPECT_EQ(v.zustandsText(0).toStdString(), "REC ●");
    EXPECT_LT(abstand(bei(b, kPille), ueber(Qt::black, 0.6, QColor(200, 200, 200))), 6) << "the pill";
    const QColor punkt = bei(b, kKamerapunkt);
    // 0.55 of 255 is about 140. While recording the same dot is at full opacity, so the alpha
    // tells standby from recording.
    EXPECT_NEAR(punkt.alpha(), 140, 3) << "the camera dot at 0.55";
    EXPECT_GT(punkt.red(), 230);
}

// Offers both sources at once, a grey live picture and blue recorded frames, so the colour in the
// label shows which one wins. With a loop playing it has to be the recording.
TEST_F(VideotellerTest, SpielendeSchleifeMitVideoZeigtDieAufnahmeNichtDieKamera) {
    auto a = mitKamera();
    Videoteller v(*a->m);
    a->m->kameraUmschalten();
    a->m->kamera()->bildAngekommen(videotest::flach(200));
    a->video(QColor(20, 40, 230));
    a->laedt(2.0, false);
    ASSERT_EQ(a->m->spur(4).zustand, Spurzustand::wiedergabe);
    const QImage b = frame(v);
    EXPECT_LT(abstand(bei(b, kEtikett), QColor(20, 40, 230)), 16) << "the recorded frames";
    EXPECT_GT(hell(bei(b, kMarker)), 225);
}

TEST_F(VideotellerTest, PauseMitVideoUndLeerePlatzhalter) {
    VideotellerTestAufbau a;
    Videoteller v(*a.m);
    const QImage leer = frame(v);
    EXPECT_LT(abstand(bei(leer, QPointF(kVideoB / 2 - 0.8 * kL, kVideoH / 2)), Studio::grau(0.17)), 12) << "placeholder label";
    EXPECT_EQ(bei(leer, kGlut).alpha(), 0);
    a.video(QColor(230, 40, 20));
    a.laedt(2.0, true);
    ASSERT_EQ(a.m->spur(4).zustand, Spurzustand::pause);
    EXPECT_EQ(v.zustandsText(1).toStdString(), "II");
    const QImage b = frame(v);
    EXPECT_LT(abstand(bei(b, kEtikett), QColor(230, 40, 20)), 16);
    EXPECT_GT(bei(b, kGlut).alpha(), 0);
}

// The effect worker with one effect that inverts the picture.
constexpr Shadereinstieg kUmkehren{"tellerUmkehren", Stufe::fragment, R"glsl(#line 100001 1
layout(binding = 0) uniform sampler2D bild;
void main() { farbe = vec4(1.0 - lin(bild, uv).rgb, 1.0); }
)glsl", kTestdateien};
// The effect below is given the address of this object. Static storage keeps it valid for as long
// as any worker may still use it.
const Shadertext kUmkehrText{&kUmkehren};

TEST_F(VideotellerTest, EffektAusDemMenueAendertDasBildImNaechstenFrame) {
    // Filled by the factory below when the model asks for its worker. The test keeps a share of it
    // to wait for jobs and read the counter. It is declared before the setup because the factory
    // holds a reference to it.
    std::shared_ptr<Videobildgeber> geber;
    auto a = std::make_unique<VideotellerTestAufbau>([&](AppModell::Umfeld& u) {
        u.kameraquelle = [] { return std::make_unique<videotest::Testkamera>(); };
        u.videoBildgeber = [&] {
            geber = std::make_shared<Videobildgeber>([] {
                Effektliste l;
                l.push_back([] {
                    return std::make_unique<Testeffekt>(
                        "Umkehren", [](EffektSchritt& s) { s.zeichnen("tellerUmkehren"); }, &kUmkehrText, "Farbe");
                });
                return std::make_unique<Videoeffekte>(l);
            });
            return geber;
        };
    });
    Videoregler regler(*a->m, Studio::spurFarbe(4));
    EXPECT_FALSE(regler.effektMenue()->isEnabled()) << "no list yet";
    EXPECT_EQ(regler.effektMenue()->toolTip().toStdString(), "Bildeffekt für das Video im Etikett (0 Effekte)");
    regler.show();  // builds the list
    // The list is built on the worker. abwarten() waits until that is done, then processEvents()
    // lets the result arrive in the model; without either step the list could still be empty.
    geber->abwarten();
    QCoreApplication::processEvents();
    ASSERT_EQ(a->m->videoEffektListe().size(), 1u);
    EXPECT_TRUE(regler.effektMenue()->isEnabled());
    EXPECT_EQ(regler.effektMenue()->toolTip().toStdString(), "Bildeffekt für das Video im Etikett (1 Effekte)");
    EXPECT_EQ(regler.effektMenue()->text().toStdString(), "Bildeffekt");

    Videoteller v(*a->m);
    a->m->kameraUmschalten();
    a->m->kamera()->bildAngekommen(videotest::flach(60));
    EXPECT_LT(abstand(bei(frame(v), kEtikett), QColor(60, 60, 60)), 4) << "no effect: the plain frame";
    EXPECT_EQ(geber->zaehler().auftraege, 0);

    // Entries are found by object name, which is the plain effect name. The visible text is no
    // reliable key, since an ampersand is doubled there.
    auto* eintrag = regler.menue()->findChild<QAction*>(QStringLiteral("Umkehren"));
    ASSERT_NE(eintrag, nullptr);
    eintrag->trigger();
    ASSERT_EQ(a->m->videoEffekt(), std::optional<std::string>("Umkehren"));
    EXPECT_EQ(regler.effektMenue()->text().toStdString(), "Umkehren");
    // Looked up again instead of reusing the old pointer, which would dangle if the menu was
    // rebuilt after the choice.
    eintrag = regler.menue()->findChild<QAction*>(QStringLiteral("Umkehren"));
    ASSERT_NE(eintrag, nullptr);
    EXPECT_TRUE(eintrag->isChecked()) << "the chosen entry carries the check mark";

    // The frame that asks for the render still shows the plain picture; the
    // next one after the render shows the effect.
    EXPECT_LT(abstand(bei(frame(v), kEtikett), QColor(60, 60, 60)), 4);
    // Waiting here makes the next frame predictable: the shader turns 60 into 255 - 60 = 195.
    // Without the wait, the frame could still show the plain picture.
    geber->abwarten();
    EXPECT_LT(abstand(bei(frame(v), kEtikett), QColor(195, 195, 195)), 6) << "the inverted picture";

    // Strength 0: the plain frame, no new job.
    const auto auftraege = geber->zaehler().auftraege;
    a->m->videoEffektStaerkeSetzen(0.0f);
    EXPECT_LT(abstand(bei(frame(v), kEtikett), QColor(60, 60, 60)), 4);
    geber->abwarten();
    EXPECT_EQ(geber->zaehler().auftraege, auftraege);

    // "Kein Effekt" clears the choice and the title.
    regler.menue()->actions().front()->trigger();
    EXPECT_FALSE(a->m->videoEffekt().has_value());
    EXPECT_EQ(regler.effektMenue()->text().toStdString(), "Bildeffekt");
}

// The columns of `feld` that hold the drawn title: pixels far from the
// ground, the field's most frequent brightness. From the first to the last.
int tintenBreite(const QImage& bild, const QRect& feld) {
    // Clips the field to the picture, because pixelColor() is valid only inside it. If nothing is
    // left, the loops do not run and the result is 0.
    const QRect f = feld.intersected(bild.rect());
    std::array<int, 256> anzahl{};
    for (int y = f.top(); y <= f.bottom(); ++y)
        for (int x = f.left(); x <= f.right(); ++x) ++anzahl[static_cast<size_t>(hell(bild.pixelColor(x, y)))];
    // The index of the highest count is the ground's brightness. Taking it from the picture makes
    // the measurement work for light and dark styles and for a highlighted row.
    const int grund = static_cast<int>(std::max_element(anzahl.begin(), anzahl.end()) - anzahl.begin());
    int links = -1, rechts = -1;
    // Goes column by column and stops at the first ink pixel of each, since one is enough. The
    // difference of more than 100 leaves out faint, smoothed edges of the letters.
    for (int x = f.left(); x <= f.right(); ++x)
        for (int y = f.top(); y <= f.bottom(); ++y)
            if (std::abs(hell(bild.pixelColor(x, y)) - grund) > 100) {
                if (links < 0) links = x;
                rechts = x;
                break;
            }
    // Both end columns count, hence the + 1: ink from column 10 to 14 is 5 wide. A field without
    // ink gives 0.
    return links < 0 ? 0 : rechts - links + 1;
}

// Draws menus and buttons without check boxes and arrows, so that a row's
// ink is its title alone.
class NurTitel final : public QProxyStyle {
public:
    // Leaves out four primitives and passes the others on. A check box or arrow would otherwise
    // count as ink and make the title look wider than its text.
    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
        if (e == PE_IndicatorCheckBox || e == PE_IndicatorMenuCheckMark || e == PE_IndicatorArrowDown ||
            e == PE_IndicatorArrowRight)
            return;
        QProxyStyle::drawPrimitive(e, o, p, w);
    }
};

// Effect names and groups with an ampersand show it in the menu and on the
// strip's button: drawn, each title is as wide as its text with the "&".
TEST_F(VideotellerTest, EffektmenueZeigtDasUndWieGeschrieben) {
    std::shared_ptr<Videobildgeber> geber;
    auto a = std::make_unique<VideotellerTestAufbau>([&](AppModell::Umfeld& u) {
        u.videoBildgeber = [&] {
            geber = std::make_shared<Videobildgeber>([] {
                Effektliste l;
                l.push_back([] {
                    return std::make_unique<Testeffekt>("Nebel & Dunst", nullptr, nullptr, "Licht & Atmosphäre");
                });
                l.push_back([] {
                    return std::make_unique<Testeffekt>("Eis & Zerspringen", nullptr, nullptr, "Licht & Atmosphäre");
                });
                return std::make_unique<Videoeffekte>(l);
            });
            return geber;
        };
    });
    // setStyle() does not take ownership of a style, so it stays with the test.
    NurTitel stil;  // outlives the widgets that use it
    Videoregler regler(*a->m, Studio::spurFarbe(4));
    regler.resize(360, 92);
    regler.show();
    geber->abwarten();
    QCoreApplication::processEvents();
    ASSERT_EQ(a->m->videoEffektListe().size(), 2u);

    // Drawn width of a title against its text with and without the "& ".
    const auto pruefen = [&stil](QWidget& w, const QRect& feld, const char* titel) {
        w.setStyle(&stil);
        const QImage bild = w.grab().toImage();
        const QFontMetrics m(w.font());
        const QString mit = QString::fromUtf8(titel);
        // Builds the title as it would look if the ampersand had been taken as a shortcut mark:
        // "Licht & Atmosphäre" becomes "Licht Atmosphäre". The second check below makes sure the
        // two widths are far enough apart for the first to mean something.
        const QString ohne = QString(mit).remove(QStringLiteral("& "));
        // Without the menu's frame lines along the row's edges.
        const int breite = tintenBreite(bild, feld.adjusted(2, 3, -2, -3));
        // "& " is about 12 points: a title without it is far off.
        EXPECT_NEAR(breite, m.horizontalAdvance(mit), 3) << titel;
        EXPECT_LT(m.horizontalAdvance(ohne), breite - 6) << titel;
    };
    QMenu* menue = regler.menue();
    // The menu is opened first so that it is laid out; actionGeometry() then gives the rectangle
    // in which the row is really drawn.
    menue->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    // value() returns a null pointer when there are fewer than three actions, so a shorter menu
    // fails at the next line instead of reading past the end.
    QAction* gruppe = menue->actions().value(2);
    ASSERT_NE(gruppe, nullptr);
    ASSERT_NE(gruppe->menu(), nullptr);
    // Qt reads a single "&" in an action's text as a shortcut mark and does not draw it. Doubled,
    // it appears once on screen, which the width check then confirms.
    EXPECT_EQ(gruppe->text().toStdString(), "Licht && Atmosphäre");
    pruefen(*menue, menue->actionGeometry(gruppe), "Licht & Atmosphäre");
    QMenu* unter = gruppe->menu();
    unter->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    for (const char* titel : {"Nebel & Dunst", "Eis & Zerspringen"}) {
        QAction* eintrag = unter->findChild<QAction*>(QString::fromUtf8(titel));
        ASSERT_NE(eintrag, nullptr) << titel;
        pruefen(*unter, unter->actionGeometry(eintrag), titel);
    }
    unter->close();
    menue->close();

    // The object name keeps the single ampersand, and so does the name stored in the model. The
    // doubling belongs to displayed texts alone.
    unter->findChild<QAction*>(QStringLiteral("Eis & Zerspringen"))->trigger();
    ASSERT_EQ(a->m->videoEffekt(), std::optional<std::string>("Eis & Zerspringen"));
    QToolButton* knopf = regler.effektMenue();
    pruefen(*knopf, knopf->rect(), "Eis & Zerspringen");
}

// The effect gets the newest samples of track 4 on both channels, as the
// engine rendered them (what the oscilloscope traces); none before sound.
TEST_F(VideotellerTest, EffektBekommtDieNeuestenWerteDerSpurVier) {
    std::shared_ptr<Videobildgeber> geber;
    // The effect runs on the worker while the test reads the list at the end, so both take this
    // lock.
    std::mutex sperre;
    std::vector<TonDetails> gesehen;
    auto a = std::make_unique<VideotellerTestAufbau>([&](AppModell::Umfeld& u) {
        u.kameraquelle = [] { return std::make_unique<videotest::Testkamera>(); };
        u.videoBildgeber = [&] {
            geber = std::make_shared<Videobildgeber>([&] {
                Effektliste l;
                l.push_back([&] {
                    return std::make_unique<Testeffekt>("Fuehler", [&](EffektSchritt& s) {
                        const std::lock_guard<std::mutex> g(sperre);
                        // Records the sound data that this one draw was given, then passes the
                        // picture on unchanged. One entry in the list therefore stands for one
                        // rendered job.
                        gesehen.push_back(s.bibliothek.tonDetails());
                        s.durchreichen();
                    });
                });
                return std::make_unique<Videoeffekte>(l);
            });
            return geber;
        };
    });
    // The effect can be chosen once the list is known. No Videoregler is shown in this test to
    // trigger that, so it is asked for directly.
    a->m->videoEffekteVorbereiten();
    geber->abwarten();
    QCoreApplication::processEvents();
    a->m->videoEffektSetzen("Fuehler");
    ASSERT_EQ(a->m->videoEffekt(), std::optional<std::string>("Fuehler"));
    Videoteller v(*a->m);
    a->m->kameraUmschalten();
    a->m->kamera()->bildAngekommen(videotest::flach(60));

    // The first frame is drawn before any sound exists, and the wait makes sure its job has run
    // before the loop is loaded. Otherwise it could already see samples.
    frame(v);
    geber->abwarten();
    a->laedt(2.0, false);
    a->spielen(3000, 500);
    frame(v);
    geber->abwarten();
    std::array<float, Tonmaschine::kVideoTonGroesse> neueste{};
    // Nothing is rendered between the second frame and this call, so the engine still returns the
    // values the effect was given, and they can be compared one by one.
    ASSERT_EQ(a->m->tonmaschine().videoTon(neueste), neueste.size());

    const std::lock_guard<std::mutex> g(sperre);
    ASSERT_EQ(gesehen.size(), 2u);
    EXPECT_TRUE(gesehen[0].links.empty() && gesehen[0].rechts.empty()) << "nothing rendered yet";
    const TonDetails& d = gesehen[1];
    ASSERT_EQ(d.links.size(), Tonmaschine::kVideoTonGroesse);
    // The loaded noise is a single channel, so left and right must be identical.
    EXPECT_EQ(d.rechts, d.links);
    EXPECT_TRUE(std::equal(d.links.begin(), d.links.end(), neueste.begin()));
    // The noise was loaded at 0.25. A peak above 0.05 rules out that two silent buffers merely
    // agree with each other.
    EXPECT_GT(*std::max_element(d.links.begin(), d.links.end()), 0.05f) << "the loop's noise";
}


// --- The gesture

void videotellerTestMaus(QWidget& w, QEvent::Type typ, QPointF p, Qt::MouseButton knopf, Qt::MouseButtons knoepfe,
          Qt::KeyboardModifiers mod = Qt::NoModifier) {
    QMouseEvent e(typ, p, w.mapToGlobal(p), knopf, knoepfe, mod);
    // sendEvent() delivers at once and returns after the widget has handled the event, so the next
    // line of a test can check the result without running the event loop.
    QCoreApplication::sendEvent(&w, &e);
}

struct VideotellerTestHand {
    explicit VideotellerTestHand(AppModell& m) : v(m) {
        v.resize(static_cast<int>(kVideoB), static_cast<int>(kVideoH));
        v.show();
        // The callbacks only record what the view reports. Sound scratches can thus be counted
        // without the engine, while the picture's side is read from videoAntrieb().
        v.scratchSetzen([this](double u, double s) { scratches.push_back({u, s}); });
        v.scratchEndeSetzen([this] { ++enden; });
        v.klickSetzen([this](Zusatztasten z) { klicks.push_back(z.roh); });
    }
    void drueck(QPointF p, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        videotellerTestMaus(v, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mod);
    }
    // A move carries no button of its own, only the one held down, whereas a release names the
    // button but no longer lists it as held. The helpers follow what Qt sends for a real mouse.
    void zieh(QPointF p) { videotellerTestMaus(v, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void los(QPointF p, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        videotellerTestMaus(v, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mod);
    }
    Videoteller v;
    std::vector<std::pair<double, double>> scratches;
    int enden = 0;
    std::vector<int64_t> klicks;
};

TEST(VideotellerGesteTest, ZonentabelleUndWinkelUmbruch) {
    const struct {
        double d;
        bool video;
        Griff zone;
    } faelle[] = {
        {1.0 / 0.955, true, Griff::video}, {0.8, true, Griff::video}, {0.655, true, Griff::video},
        {0.6549, true, Griff::ton},        {0.5, true, Griff::ton},   {0.3401, true, Griff::ton},
        {0.34, true, Griff::beide},        {0.0, true, Griff::beide}, {0.9, false, Griff::ton},
        {0.5, false, Griff::ton},          {0.1, false, Griff::ton},
    };
    // Distances are in units of R. Both limits belong to a zone exactly: 0.655 is already the
    // strip and 0.34 still the label. The platter's outer edge is 1 / 0.955, a little above 1.
    // Without a video the whole disc scratches the sound.
    for (const auto& f : faelle) EXPECT_EQ(Videoteller::zoneFuer(f.d, f.video), f.zone) << f.d << " " << f.video;

    // The new angle comes first, the old one second. The plain difference here is 0.2 - 2π; it has
    // to be brought back to 0.2, or crossing 9 o'clock would throw the platter back almost a full
    // turn.
    EXPECT_NEAR(Tellerhand::winkelSchritt(-kVideotellerTestPi + 0.1, kVideotellerTestPi - 0.1), 0.2, 1e-12) << "clockwise across 9 o'clock";
    EXPECT_NEAR(Tellerhand::winkelSchritt(kVideotellerTestPi - 0.1, -kVideotellerTestPi + 0.1), -0.2, 1e-12);
    EXPECT_NEAR(Tellerhand::winkelSchritt(0.3, 0.1), 0.2, 1e-12);
    // Both angles are the same direction, so the step is 0 and not a whole turn.
    EXPECT_NEAR(Tellerhand::winkelSchritt(kVideotellerTestPi, -kVideotellerTestPi), 0.0, 1e-12);
}

TEST_F(VideotellerTest, ZugriffNachZoneUndDrehungNachDemZweitenEreignis) {
    VideotellerTestAufbau a;
    a.video(QColor(Qt::red));
    a.laedt(2.0, false);
    VideotellerTestHand h(*a.m);
    EXPECT_EQ(h.v.mitte(), kVideotellerTestMitte);
    const double R = 0.955 * 150;  // min(mitte) = 150

    // The label: both; the first event only grips.
    h.drueck(videotellerTestPolar(0.2 * R, 0));
    // The first move decides the zone and takes hold but reports no turn. Its angle is the start
    // for the next one, so the scratch below covers 28 - 10 = 18 degrees.
    h.zieh(videotellerTestPolar(0.2 * R, 10));
    EXPECT_EQ(h.v.zone(), Griff::beide);
    EXPECT_EQ(a.m->videoAntrieb().griff(), Griff::beide);
    EXPECT_TRUE(h.scratches.empty());
    a.zeit += 0.05;
    h.zieh(videotellerTestPolar(0.2 * R, 28));  // 18° clockwise
    ASSERT_EQ(h.scratches.size(), 1u);
    EXPECT_NEAR(h.scratches[0].first, 18.0 / 360.0, 1e-9);
    EXPECT_NEAR(h.scratches[0].second, 0.05, 1e-9);
    // The clock has not moved since the last event. The reported duration is then 0.001 instead of
    // 0, so a speed calculated from it stays finite.
    h.zieh(videotellerTestPolar(0.2 * R, 46));  // same instant
    EXPECT_DOUBLE_EQ(h.scratches[1].second, 0.001);
    h.los(videotellerTestPolar(0.2 * R, 46));
    EXPECT_EQ(h.enden, 1);
    EXPECT_EQ(h.v.zone(), Griff::keiner);
    EXPECT_FALSE(h.v.letzterWinkel().has_value());
    EXPECT_EQ(a.m->videoAntrieb().griff(), Griff::keiner);
    EXPECT_TRUE(h.klicks.empty());

    // The grooves: sound only.
    h.drueck(videotellerTestPolar(0.5 * R, 90));
    h.zieh(videotellerTestPolar(0.5 * R, 100));
    EXPECT_EQ(h.v.zone(), Griff::ton);
    h.zieh(videotellerTestPolar(0.5 * R, 110));
    // Two earlier scratches plus one: of the two moves in the grooves, the first only took hold.
    EXPECT_EQ(h.scratches.size(), 3u);
    h.los(videotellerTestPolar(0.5 * R, 110));
    EXPECT_EQ(h.enden, 2);

    // The film strip: the picture only; letting go never reaches the engine.
    const double vorher = a.m->videoAntrieb().versatz();
    h.drueck(videotellerTestPolar(0.8 * R, 170));
    h.zieh(videotellerTestPolar(0.8 * R, 175));
    EXPECT_EQ(h.v.zone(), Griff::video);
    h.zieh(videotellerTestPolar(0.8 * R, -175));  // 10° clockwise across 9 o'clock
    EXPECT_EQ(h.scratches.size(), 3u) << "no sound scratch";
    // Both steps use the same instant and zeros for the other values, so nothing but the drag can
    // change the offset. The expected change is 10 degrees, 10 / 360 of a turn.
    a.m->videoAntrieb().schritt(a.zeit, 0.0, 0.0);
    a.m->videoAntrieb().schritt(a.zeit, 0.0, 0.0);
    EXPECT_NEAR(a.m->videoAntrieb().versatz() - vorher, 10.0 / 360.0, 1e-9) << "a small turn, not almost a whole one";
    h.los(videotellerTestPolar(0.8 * R, -175));
    // Still 2 from the two sound drags. A drag on the film strip never held the sound, so there is
    // nothing for it to end.
    EXPECT_EQ(h.enden, 2);
    EXPECT_EQ(a.m->videoAntrieb().griff(), Griff::keiner);
}

TEST_F(VideotellerTest, OhneVideoScratchtJederZugDenTonUmgekehrtUndEmpfindlich) {
    VideotellerTestAufbau a;
    VideotellerTestHand h(*a.m);
    // Written after the view was created, so the test also shows that a drag uses the current
    // settings and not those from construction.
    Einstellungen::scratchUmkehren.schreiben(true);
    Einstellungen::scratchEmpfindlichkeit.schreiben(2.0);
    // 0.9 · 143 is about 0.9 R, which would be the film strip if there were a video. Here it has
    // to scratch the sound.
    h.drueck(videotellerTestPolar(0.9 * 143, -30));
    h.zieh(videotellerTestPolar(0.9 * 143, -25));
    EXPECT_EQ(h.v.zone(), Griff::ton);
    a.zeit += 0.1;
    h.zieh(videotellerTestPolar(0.9 * 143, -7));  // 18° clockwise
    ASSERT_EQ(h.scratches.size(), 1u);
    // 18 degrees are 0.05 of a turn; doubled by the sensitivity and inverted, -0.1 is reported.
    EXPECT_NEAR(h.scratches[0].first, -2.0 * 18.0 / 360.0, 1e-9) << "inverted: clockwise turns backwards";
    h.los(videotellerTestPolar(0.9 * 143, -7));
    EXPECT_EQ(h.enden, 1);
}

TEST_F(VideotellerTest, AbgebrochenerZugLaesstEinmalLos) {
    VideotellerTestAufbau a;
    a.video(QColor(Qt::red));
    VideotellerTestHand h(*a.m);
    // Three ways a drag can end without a release: the window loses activation, the view is
    // hidden, the mouse grab is taken away. Each has to report the end exactly once and free the
    // drive, or the sound would stay held.
    for (int art = 0; art < 3; ++art) {
        SCOPED_TRACE(art);
        const int vorher = h.enden;
        h.drueck(videotellerTestPolar(60, 0));
        h.zieh(videotellerTestPolar(60, 5));
        h.zieh(videotellerTestPolar(60, 15));
        ASSERT_TRUE(h.v.ziehtGerade());
        if (art == 0) {
            QEvent e(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(&h.v, &e);
        } else if (art == 1) {
            h.v.hide();
        } else {
            QEvent e(QEvent::UngrabMouse);
            QCoreApplication::sendEvent(&h.v, &e);
        }
        EXPECT_FALSE(h.v.ziehtGerade());
        EXPECT_EQ(h.enden, vorher + 1);
        EXPECT_EQ(a.m->videoAntrieb().griff(), Griff::keiner);
        // A late release and a second cut change nothing.
        h.los(videotellerTestPolar(60, 15));
        h.v.hide();
        EXPECT_EQ(h.enden, vorher + 1);
        // The next round needs a visible view again, since this one was hidden above in any case.
        h.v.show();
    }
}

TEST_F(VideotellerTest, KlickMitZusatztasten) {
    VideotellerTestAufbau a;
    VideotellerTestHand h(*a.m);
    for (auto [mod, roh] : {std::pair{Qt::KeyboardModifiers(Qt::NoModifier), 0},
                            std::pair{Qt::KeyboardModifiers(Qt::ShiftModifier), 1},
                            std::pair{Qt::KeyboardModifiers(Qt::AltModifier), 2},
                            std::pair{Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier), 3}}) {
        // Pressed and released one point apart without a move in between, so no drag begins and
        // the release counts as a click. The keys arrive as bits: Shift is 1, Alt is 2, both
        // together 3.
        h.drueck(videotellerTestPolar(30, 0), mod);
        h.los(videotellerTestPolar(31, 0), mod);
        ASSERT_FALSE(h.klicks.empty());
        EXPECT_EQ(h.klicks.back(), roh);
    }
    EXPECT_EQ(h.klicks.size(), 4u);
    EXPECT_EQ(h.enden, 0);
}

// --- The tile and the strip

std::map<std::string, bool> videotellerTestEintraege(QMenu* m) {
    // Separators are left out because they have no text and would share one key. Tests read the
    // map with at(), which throws for a missing text, so a renamed entry fails instead of passing
    // as disabled.
    std::map<std::string, bool> an;
    for (QAction* a : m->actions())
        if (!a->isSeparator()) an[a->text().toStdString()] = a->isEnabled();
    return an;
}

TEST_F(VideotellerTest, KontextmenueJeZustand) {
    auto a = mitKamera();
    Videotellerkachel k(*a->m);
    // Track numbers count from 0 in the model and from 1 in object names, so track 4 is "teller5".
    EXPECT_EQ(k.objectName().toStdString(), "teller5");
    {
        // The menu is built anew for each state and has no parent, so the test owns it. Entries
        // reflect the moment of the call, which is why each step below asks for a new one.
        std::unique_ptr<QMenu> m(k.kontextMenue(nullptr));
        const std::vector<std::string> reihe{"Video laden …", "Kamera an", "Video entfernen", "", "Overdub an",
                                             "Bremsen / wieder anwerfen", "Backspin", "", "Spur exportieren …",
                                             "Audiodatei laden …", "", "Löschen"};
        std::vector<std::string> ist;
        // Separators are entered as empty strings, so the comparison also checks where the groups
        // are divided.
        for (QAction* e : m->actions()) ist.push_back(e->isSeparator() ? "" : e->text().toStdString());
        EXPECT_EQ(ist, reihe);
        const auto an = videotellerTestEintraege(m.get());
        EXPECT_TRUE(an.at("Video laden …"));
        EXPECT_TRUE(an.at("Kamera an"));
        EXPECT_FALSE(an.at("Video entfernen"));
        EXPECT_FALSE(an.at("Overdub an"));
        EXPECT_FALSE(an.at("Bremsen / wieder anwerfen"));
        EXPECT_FALSE(an.at("Backspin"));
        EXPECT_FALSE(an.at("Spur exportieren …"));
        EXPECT_TRUE(an.at("Audiodatei laden …"));
        EXPECT_FALSE(an.at("Löschen"));
    }
    // An empty track that still shows a video: remove and delete are there.
    a->video(QColor(Qt::red));
    a->m->kameraUmschalten();
    {
        std::unique_ptr<QMenu> m(k.kontextMenue(nullptr));
        const auto an = videotellerTestEintraege(m.get());
        EXPECT_TRUE(an.at("Video entfernen"));
        EXPECT_TRUE(an.at("Löschen"));
        EXPECT_TRUE(an.at("Kamera aus"));
    }
    a->laedt(2.0, false);
    {
        std::unique_ptr<QMenu> m(k.kontextMenue(nullptr));
        const auto an = videotellerTestEintraege(m.get());
        EXPECT_TRUE(an.at("Overdub an"));
        EXPECT_TRUE(an.at("Bremsen / wieder anwerfen"));
        EXPECT_TRUE(an.at("Backspin"));
        EXPECT_TRUE(an.at("Spur exportieren …"));
        // "Video entfernen" does what it says.
        for (QAction* e : m->actions())
            if (e->text() == QStringLiteral("Video entfernen")) e->trigger();
        EXPECT_EQ(a->m->video(), nullptr);
        EXPECT_EQ(a->meldung(), "Video entfernt, der Titel bleibt.");
    }
    a->m->overdub(4);
    // The engine's change reaches the model with the tick; before it, the track would not yet
    // report the overdub.
    a->m->tick();
    ASSERT_TRUE(a->m->spur(4).overdub);
    {
        std::unique_ptr<QMenu> m(k.kontextMenue(nullptr));
        EXPECT_EQ(videotellerTestEintraege(m.get()).count("Overdub aus"), 1u);
    }
    a->laedt(2.0, true);
    {
        std::unique_ptr<QMenu> m(k.kontextMenue(nullptr));
        const auto an = videotellerTestEintraege(m.get());
        EXPECT_FALSE(an.at("Backspin")) << "paused: not playing";
    }
}

TEST_F(VideotellerTest, KachelfarbeFolgtDerEinstellung) {
    VideotellerTestAufbau a;
    Videotellerkachel k(*a.m);
    EXPECT_EQ(k.teller()->farbe(), Studio::srgb(1.0, 0.47, 0.40));
    // The same tile is asked again after the change, so it must follow the setting without being
    // rebuilt.
    Einstellungen::farbigeTeller.schreiben(false);
    EXPECT_EQ(k.teller()->farbe(), Studio::akzent);
    k.resize(300, 200);
    k.show();
    // The view stays square and centred: 300 × 200 leaves a side of 200 and a margin of (300 -
    // 200) / 2 = 50.
    EXPECT_EQ(k.teller()->geometry(), QRect(50, 0, 200, 200));
}

TEST_F(VideotellerTest, ReglerSchreibenInsModellUndLadenIstGesperrtWaehrendGelesenWird) {
    auto a = mitKamera();
    Videoregler r(*a->m, Studio::spurFarbe(4));
    EXPECT_EQ(r.lautstaerke()->objectName().toStdString(), "lautstaerke5");
    EXPECT_EQ(r.staerke()->objectName().toStdString(), "videostaerke");
    // Calls the knob's callback directly, as if it had been turned. The value must go through the
    // model and come back to the knob, so both are checked.
    r.lautstaerke()->aendern(0.3f);
    EXPECT_FLOAT_EQ(a->m->spur(4).lautstaerke, 0.3f);
    EXPECT_FLOAT_EQ(r.lautstaerke()->wert(), 0.3f);
    r.staerke()->aendern(0.4f);
    EXPECT_FLOAT_EQ(a->m->videoEffektStaerke(), 0.4f);

    EXPECT_FALSE(r.kamera()->isChecked());
    r.kamera()->click();
    EXPECT_TRUE(a->m->kameraAn());
    EXPECT_TRUE(r.kamera()->isChecked());
    r.kamera()->click();
    EXPECT_FALSE(a->m->kameraAn());
    EXPECT_FALSE(r.kamera()->isChecked());

    EXPECT_TRUE(r.laden()->isEnabled());
    Videotellerkachel k(*a->m);
    // No readable video is needed: the state in question is the one while reading is still under
    // way. It also shows that loading is released again after a read that brought no video.
    a->m->videoLaden("/nicht/da.mp4");
    ASSERT_TRUE(a->m->videoLaedt());
    EXPECT_FALSE(r.laden()->isEnabled());
    {
        std::unique_ptr<QMenu> m(k.kontextMenue(nullptr));
        EXPECT_FALSE(videotellerTestEintraege(m.get()).at("Video laden …"));
    }
    ASSERT_TRUE(videotest::geladen(*a->m));
    EXPECT_TRUE(r.laden()->isEnabled());
}

}  // namespace

namespace {

TEST_F(VideotellerTest, KachelFuerAssistenzEinKnopfMitDreiAktionen) {
    VideotellerTestAufbau a;
    Videotellerkachel k(*a.m);
    k.resize(200, 200);
    k.show();
    QAccessibleInterface* z = QAccessible::queryAccessibleInterface(&k);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->role(), QAccessible::Button);
    // The tile presents itself as one control. The view inside must not appear as a child, or a
    // screen reader would stop at it a second time.
    EXPECT_EQ(z->childCount(), 0);
    EXPECT_EQ(z->text(QAccessible::Name).toStdString(), "Video-Teller");
    EXPECT_EQ(z->text(QAccessible::Value).toStdString(), "leer");
    QAccessibleActionInterface* aktionen = z->actionInterface();
    ASSERT_NE(aktionen, nullptr);
    // The press action comes first under Qt's standard name; the other three carry the same texts
    // as the context menu.
    EXPECT_EQ(aktionen->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), "Video laden …", "Kamera an", "Löschen"}));
    EXPECT_TRUE(k.toolTip().startsWith("Video-Teller: aussen der Filmstreifen"));
}

}  // namespace
