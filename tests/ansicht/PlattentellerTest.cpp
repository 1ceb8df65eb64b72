// The turntable view: frames of the model's track states checked at computed
// points of a grab, the scratch gesture through synthetic mouse events, and
// the shared frame clock.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Einstellungen.h"
#include "Pixelhilfen.h"
#include "ModellHilfen.h"
#include "Plattenteller.h"
#include "Taktgeber.h"
#include "Tellerbild.h"

namespace {

// Angles reach the views through this constant. The frame tests use degrees by way of polar, while
// the gesture tests and the blink phases are in radians.
constexpr double kPi = std::numbers::pi;

// The model on the offline driver with its clock shared with the views'
// frame clock; every turntable starts empty; the tick is called by hand.
struct PlattentellerTestAufbau : modell::Aufbau {
    // The clock is handed over before starten, so whatever asks the shared Taktgeber from then on
    // gets this object's zeit, which moves only when a test changes it. The lambda holds this, so
    // the object must stay where it was built. Closing the introduction at the end leaves a plain
    // model to click on.
    explicit PlattentellerTestAufbau(bool mitTempo = false) : modell::Aufbau(48000.0, startUmgebung(mitTempo)) {
        Taktgeber::gemeinsam().uhrSetzen([this] { return zeit; });
        starten();
        m->einfuehrungSchliessen();
    }
    // The shared Taktgeber outlives this object, and its clock reads a member of it. Setting an
    // empty function drops that lambda before zeit is gone.
    ~PlattentellerTestAufbau() { Taktgeber::gemeinsam().uhrSetzen({}); }

    // Static because the constructor calls it to build the base class argument, when this object
    // has no usable members yet. With mitTempo the model starts with a tempo and a click on an
    // empty track waits for the bar; without it the same click records at once.
    static std::map<std::string, std::string> startUmgebung(bool mitTempo) {
        std::map<std::string, std::string> env{{"VINDORA_STARTPLATTEN", "0"}};
        if (!mitTempo) env.emplace("VINDORA_OHNE_STARTTEMPO", "1");
        return env;
    }

    // A loop of `sekunden` that plays on track `i`, mirrored by a tick.
    void spielt(int64_t i, double sekunden) {
        // Loads unpaused and then checks that the tick has brought the state over. A failed ASSERT
        // here leaves only this helper, not the calling test, which would run on with a track that
        // does not play.
        laedt(i, sekunden, false);
        ASSERT_EQ(m->spur(i).zustand, Spurzustand::wiedergabe);
    }
    void laedt(int64_t i, double sekunden, bool pausiert) {
        // The length goes in as samples at 48000 Hz, so 2.0 seconds become 96000. The engine is
        // loaded directly, past the model, and only the tick that follows lets m->spur(i) show the
        // loop.
        m->tonmaschine().laden(i, modell::rauschen(static_cast<int64_t>(sekunden * 48000.0), 7, 0.25f), pausiert);
        m->tick();
    }

    // The turntable stands at share `a` (no interpolation).
    void stelle(int64_t i, double a) {
        // A speed of zero matters as much as the share: the view moves the record on by speed
        // times elapsed time, so a leftover speed would turn it away from `a` once the clock
        // advances.
        m->live().anteil[static_cast<size_t>(i)] = a;
        m->live().geschwindigkeit[static_cast<size_t>(i)] = 0.0;
    }
};

// Settings outlive a single test, and the scratch test writes sensitivity and direction. Emptying
// them before and after keeps one test's values out of the next, even when a test stops halfway.
class PlattentellerTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// --- Frames

// Geometry of a view of 320 × 300: platter radius 150, record radius R.
constexpr double kB = 320, kH = 300;
constexpr double kR = 150, kPlatte = 0.955 * kR;
const QPointF kMitte(kB / 2, kH / 2);

// Degrees run clockwise from three o'clock because y grows downwards: 0 is three, 90 is six, 180
// is nine and -90 is twelve o'clock. With the centre at (160, 150), polar(100, -90) gives (160,
// 50).
QPointF polar(double radius, double grad) {
    const double w = grad * kPi / 180;
    return kMitte + QPointF(std::cos(w), std::sin(w)) * radius;
}

using pixel::abstand;
using pixel::bei;
using pixel::hell;
using pixel::ueber;

// A shown view of the fixed size that the points from polar assume. It refers to the model, so it
// has to be declared after the fixture and go before it.
struct Teller {
    explicit Teller(AppModell& m, int spur = 0) : t(m, spur) {
        t.resize(static_cast<int>(kB), static_cast<int>(kH));
        t.show();
    }
    // Each grab paints anew from the model's live values and the shared clock, so a test may
    // change either and take the next picture without a tick or an event loop.
    QImage bild() { return t.grab().toImage(); }
    Plattenteller t;
};

TEST_F(PlattentellerTest, TexteJeZustand) {
    // The live length and the rate reach the subtitle only while the track plays: 2.34 at rate 1.5
    // reads "2.3 s ×1.50" when playing, but "2.0 s" when paused. A rate of 1.01 is too close to 1
    // to be shown. The spoken text gets neither value.
    const struct {
        int64_t id;
        Spurzustand zustand;
        bool overdub;
        double rate, liveSekunden;
        const char *label, *untertitel, *gesprochen;
    } faelle[] = {
        {0, Spurzustand::leer, false, 1.0, 0.0, "1", "leer", "leer"},
        {2, Spurzustand::leer, false, 1.0, 0.0, "3", "leer", "leer"},
        {0, Spurzustand::wartet, false, 1.0, 0.0, "…", "Takt", "wartet auf den Takt"},
        {0, Spurzustand::aufnahme, false, 1.0, 0.0, "REC", "2.0 s", "nimmt auf, 2.0 Sekunden"},
        {0, Spurzustand::wiedergabe, false, 1.01, 2.04, "▶", "2.0 s", "spielt, 2.0 Sekunden"},
        {0, Spurzustand::wiedergabe, false, 1.5, 2.34, "▶", "2.3 s ×1.50", "spielt, 2.0 Sekunden"},
        {0, Spurzustand::wiedergabe, true, 1.0, 2.0, "DUB", "2.0 s", "Overdub, 2.0 Sekunden"},
        {0, Spurzustand::pause, false, 1.5, 2.34, "II", "2.0 s", "angehalten, 2.0 Sekunden"},
    };
    for (const auto& f : faelle) {
        SpurAnzeige s;
        s.id = f.id;
        s.zustand = f.zustand;
        s.overdub = f.overdub;
        // The same stored length in each row, so a 2.3 in a subtitle can only have come from
        // liveSekunden.
        s.sekunden = 2.0;
        EXPECT_EQ(Tellerbild::labelText(s).toStdString(), f.label);
        EXPECT_EQ(Tellerbild::untertitel(s, f.rate, f.liveSekunden).toStdString(), f.untertitel) << f.label;
        EXPECT_EQ(Plattenteller::zustandFuerVoiceOver(s).toStdString(), f.gesprochen);
    }
}

TEST_F(PlattentellerTest, LeereSpurOhneNadelRandUndSchlagring) {
    // A start tempo is needed here: without one the playing track would have no beat ring either,
    // and the comparison with the empty track would prove nothing.
    PlattentellerTestAufbau a(true);
    ASSERT_TRUE(a.m->bpm());
    const QColor farbe = Studio::spurFarbe(0);
    Teller leer(*a.m, 0);
    // Both views get the same colour although they show different tracks, so a difference between
    // the two pictures comes from the track's state and not from its colour.
    leer.t.farbeSetzen(farbe);
    leer.t.pulsAnSetzen(true);
    a.spielt(1, 2.0);
    Teller voll(*a.m, 1);
    voll.t.farbeSetzen(farbe);
    const QImage l = leer.bild(), v = voll.bild();

    const QPointF nadel = polar(0.7 * kPlatte, -90);
    // Radii 149 and 146 both lie on the platter outside the record at 143.25. The inner point
    // gives the bare background, over which the track colour at 0.75 must yield the outer point
    // when a rim is drawn.
    const QPointF rand = polar(kR - 1, 0), innen = polar(kR - 4, 0);
    const QPointF schlag = polar(0.935 * kPlatte, -45);
    EXPECT_LT(hell(bei(l, nadel)), 80) << "no needle on an empty track";
    EXPECT_GT(hell(bei(v, nadel)), 200);
    EXPECT_LT(abstand(bei(l, rand), bei(l, innen)), 8) << "no rim: the plain platter";
    EXPECT_LT(abstand(bei(v, rand), ueber(farbe, 0.75, bei(v, innen))), 8) << "the rim of a playing track";
    EXPECT_LT(hell(bei(l, schlag)), 70) << "no beat ring";
    EXPECT_GT(hell(bei(v, schlag)), 90);

    // The label carries dark text on its light disc; the subtitle too.
    auto dunkelsterIn = [](const QImage& b, QRectF r) {
        // Glyphs differ with the font, so no single pixel can be relied on to be dark. The darkest
        // one in a small box is enough to show that text is there.
        int d = 255;
        for (int y = static_cast<int>(r.top()); y < r.bottom(); ++y)
            for (int x = static_cast<int>(r.left()); x < r.right(); ++x) d = std::min(d, hell(b.pixelColor(x, y)));
        return d;
    };
    // The box is 16 by 10 around a point 18 above the centre, that is x from 152 to 168 and y from
    // 127 to 137. The subtitle's box below sits 19.5 under the centre.
    EXPECT_LT(dunkelsterIn(l, QRectF(kB / 2 - 8, kH / 2 - 0.12 * kR - 5, 16, 10)), 70);
    EXPECT_LT(dunkelsterIn(l, QRectF(kB / 2 - 14, kH / 2 + 0.13 * kR - 3, 28, 6)), 70);
}

TEST_F(PlattentellerTest, SchlagringBei120Bpm) {
    // Beats are seconds times bpm / 60, rounded: 2.0 s at 120 gives 4. The cases sit on the edges
    // of what gets a ring: 1 and 65 beats give 0, 64 still counts, and a missing or NaN tempo
    // gives 0 as well.
    EXPECT_EQ(Tellerbild::schlaege(120.0, 2.0), 4);
    EXPECT_EQ(Tellerbild::schlaege(120.0, 0.5), 0) << "one beat: no ring";
    EXPECT_EQ(Tellerbild::schlaege(120.0, 32.25), 0) << "65 beats (64.5 rounded away from zero)";
    EXPECT_EQ(Tellerbild::schlaege(120.0, 32.0), 64);
    EXPECT_EQ(Tellerbild::schlaege(std::nullopt, 2.0), 0);
    EXPECT_EQ(Tellerbild::schlaege(std::nan(""), 2.0), 0);

    PlattentellerTestAufbau a(false);
    a.m->bpmSetzen(120.0, "Test");
    a.spielt(0, 2.0);
    Teller t(*a.m);
    const QColor farbe = Studio::spurFarbe(0);
    t.t.farbeSetzen(farbe);
    const double ring = 0.935 * kPlatte;
    for (const Spurzustand zustand : {Spurzustand::wiedergabe, Spurzustand::pause}) {
        // The second pass loads an equal loop paused over the first, so the ring keeps its four
        // segments and only the highlight may disappear.
        if (zustand == Spurzustand::pause) a.laedt(0, 2.0, true);
        a.stelle(0, 0.3);  // beat 1 of 4 sounds
        ASSERT_EQ(a.m->spur(0).zustand, zustand);
        const QImage b = t.bild();
        // The extra 0.2 degrees are about half a pixel at this radius of 134, which keeps the
        // sample off the exact boundary line.
        const int dunkel = hell(bei(b, polar(ring, 90 + 0.2)));  // a gap (the one at twelve holds the needle)
        for (int k = 0; k < 4; ++k) {
            // With four beats a segment spans 90 degrees clockwise from twelve o'clock. Segment 1
            // runs from 0 to 90, so its middle is 1.5 * 90 - 90 = 45 degrees, and its gap lies at
            // 0.
            const QColor mitte = bei(b, polar(ring, (k + 0.5) * 90 - 90));
            const QColor luecke = bei(b, polar(ring, k * 90 - 90 + 0.2));
            if (k == 1 && zustand == Spurzustand::wiedergabe) {
                EXPECT_LT(abstand(mitte, farbe), 12) << "the current segment in the track colour";
            } else {
                EXPECT_GT(abstand(mitte, farbe), 60) << k;
                EXPECT_GT(hell(mitte), dunkel + 40) << k;
            }
            if (k > 0) {
                EXPECT_LT(hell(luecke), 70) << "a gap between segments " << k;
            }
        }
    }
}

TEST_F(PlattentellerTest, UmrissBlinktNurOhneWenigerBewegung) {
    const struct {
        bool mitTempo;
        Spurzustand zustand;
        double omega, tief, hoch, still;
    } faelle[] = {
        {true, Spurzustand::wartet, 3.0, 0.3, 0.8, 0.6},
        {false, Spurzustand::aufnahme, 6.0, 0.4, 1.0, 1.0},
    };
    // Each case needs a fixture of its own, because the start tempo alone decides whether the
    // click leads to waiting or to recording.
    for (const auto& f : faelle) {
        PlattentellerTestAufbau a(f.mitTempo);
        Teller t(*a.m);
        const QPointF punkt = polar(kR - 0.5, 0);
        // Taken while the track is still empty, before the click: this is the bare platter that
        // the outline's expected colour is blended over. After the click the outline would already
        // be in it.
        const QColor platte = bei(t.bild(), punkt);
        a.m->klick(0);
        ASSERT_EQ(a.m->spur(0).zustand, f.zustand);
        const QColor zf = Studio::zustandsfarbe(f.zustand, false);
        for (const bool wenig : {false, true}) {
            t.t.wenigBewegungSetzen(wenig);
            // sin(ωt) = 1 and −1.
            const double t0 = 1000.0 * 2 * kPi / f.omega;
            for (const auto& [zeit, alpha] : {std::pair{t0 + kPi / (2 * f.omega), wenig ? f.still : f.hoch},
                                              std::pair{t0 + 3 * kPi / (2 * f.omega), wenig ? f.still : f.tief}}) {
                a.zeit = zeit;
                EXPECT_LE(abstand(bei(t.bild(), punkt), ueber(zf, alpha, platte)), 3)
                    << zustandsName(f.zustand) << " wenig " << wenig << " alpha " << alpha;
            }
        }
    }
}

// The arc runs clockwise from the share played to twelve o'clock, from anteil * 360 - 90 to 270
// degrees. At 0.5 that is 90 to 270, which holds 180 but not 0; at 0.1 it starts at -54 and holds
// 0; at 0.9 it starts at 234 and has passed 180.
TEST_F(PlattentellerTest, CountdownNurBeimSpielen) {
    PlattentellerTestAufbau a;
    a.spielt(0, 2.0);
    Teller t(*a.m);
    const QColor gruen = Studio::srgb(0.0, 1.0, 0.0);
    t.t.wartendeFarbeSetzen(gruen);
    const struct {
        double anteil;
        double grad;
        bool pausiert, gruen;
    } faelle[] = {
        {0.5, 180, false, true},   // the rest of the turn: twelve o'clock back to nine
        {0.5, 0, false, false},    // the part already played
        {0.1, 0, false, true},
        {0.9, 180, false, false},  // near the end only a short arc is left
        {0.5, 180, true, false},   // paused: no countdown
    };
    for (const auto& f : faelle) {
        // All cases share one track and a click toggles it, so it is clicked only when its state
        // differs from the one wanted. An unconditional click would pause every second case.
        if (f.pausiert != (a.m->spur(0).zustand == Spurzustand::pause)) a.m->klick(0);
        a.stelle(0, f.anteil);
        const QColor p = bei(t.bild(), polar(0.885 * kPlatte, f.grad));
        EXPECT_EQ(p.green() > 200 && p.red() < 60, f.gruen) << f.anteil << " " << f.grad << " " << f.pausiert;
    }
}

TEST_F(PlattentellerTest, DerTellerDrehtSichZwischenDenTicks) {
    PlattentellerTestAufbau a;
    a.spielt(0, 2.0);
    Teller t(*a.m);
    // Measured at 0.2 a tick ago, half a loop per second: 0.25 now, so the
    // label's mark points to three o'clock.
    Livewerte& live = a.m->live();
    // If the elapsed time were ignored, the mark would stand at 0.2 * 360 - 90 = -18 degrees. With
    // 0.5 * 0.1 added it stands at 0.25, exactly at zero degrees.
    live.anteil[0] = 0.2;
    live.basis[0] = 0.2;
    live.geschwindigkeit[0] = 0.5;
    live.basisZeit = a.zeit;
    // Only the clock moves on. No tick follows, so the turn in the picture can come only from the
    // view's own calculation between two ticks.
    a.zeit += 0.1;
    const double l = 0.3 * kPlatte;
    const QImage b = t.bild();
    const QColor drei = bei(b, polar(0.8 * l, 0)), zwoelf = bei(b, polar(0.8 * l, -90));
    EXPECT_LT(hell(drei), hell(zwoelf) - 40) << "the mark has turned a quarter";
}

TEST_F(PlattentellerTest, RingbildDrehtSichMitDerPlatte) {
    // A ring picture with one red spot at twelve o'clock.
    QImage ring(640, 640, QImage::Format_RGBA8888_Premultiplied);
    // The format has an alpha channel, and an unfilled QImage holds undefined pixels. Clearing it
    // first makes the red spot the only thing in the picture.
    ring.fill(Qt::transparent);
    {
        QPainter p(&ring);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        // The picture's half width of 320 maps to the record's radius of 143.25. The spot at 0.61
        // of it therefore lands 87 pixels from the view's centre and is about 13 pixels in radius,
        // wide enough for a sample at its middle.
        p.drawEllipse(QPointF(320, 320 - 0.61 * 320), 30, 30);
    }
    SpurAnzeige s;
    s.zustand = Spurzustand::aufnahme;  // no needle over the spot
    s.ring = ring;
    // One Tellerbild paints all three frames, so anything it keeps between frames must still turn
    // with the share.
    Tellerbild bild;
    for (const double anteil : {0.0, 0.25, 0.5}) {
        QImage ziel(static_cast<int>(kB), static_cast<int>(kH), QImage::Format_ARGB32_Premultiplied);
        ziel.fill(Qt::transparent);
        Tellerlage lage;
        lage.anteil = anteil;
        {
            QPainter p(&ziel);
            bild.zeichnen(p, QSizeF(kB, kH), 1.0, s, lage);
        }
        for (const double grad : {-90.0, 0.0, 90.0}) {
            const QColor f = bei(ziel, polar(0.61 * kPlatte, grad));
            const bool rot = f.red() > 200 && f.green() < 60;
            // Share 0 puts the spot at -90, 0.25 at 0 and 0.5 at 90 degrees. Comparing two truth
            // values also demands that the other two points are not red.
            EXPECT_EQ(rot, std::abs(grad - (anteil * 360 - 90)) < 1) << anteil << " " << grad;
        }
    }
}

// The rate subtitle stays on the record's label, where it can be read, on
// small turntables as on large ones: the only pixels a longer subtitle
// changes lie inside the label.
TEST_F(PlattentellerTest, UntertitelBleibtAufDemLabel) {
    SpurAnzeige s;
    s.zustand = Spurzustand::wiedergabe;
    s.sekunden = 5.0;
    for (const double seite : {90.0, 130.0, 200.0, 300.0, 500.0}) {
        const double r = seite / 2;
        // The label's radius in pixels: about 13 for a side of 90 and about 72 for a side of 500.
        const double label = 0.3 * 0.955 * r;
        auto frame = [&](double rate) {
            QImage ziel(static_cast<int>(seite), static_cast<int>(seite), QImage::Format_ARGB32_Premultiplied);
            ziel.fill(Qt::transparent);
            Tellerlage lage;
            lage.sekunden = 5.0;
            lage.rate = rate;
            Tellerbild bild;
            QPainter p(&ziel);
            bild.zeichnen(p, QSizeF(seite, seite), 1.0, s, lage);
            return ziel;
        };
        // "5.0 s" against "5.0 s ×1.16".
        const QImage kurz = frame(1.0), lang = frame(1.16);
        int anders = 0;
        double weitester = 0;
        for (int y = 0; y < kurz.height(); ++y)
            for (int x = 0; x < kurz.width(); ++x)
                if (kurz.pixel(x, y) != lang.pixel(x, y)) {
                    ++anders;
                    // The half added to x and y takes the pixel's centre. The farthest changed
                    // pixel decides, so a single glyph edge beyond the label is enough to fail.
                    weitester = std::max(weitester, std::hypot(x + 0.5 - r, y + 0.5 - r));
                }
        // Without this check a rate that was never drawn would leave weitester at 0 and pass the
        // next line.
        EXPECT_GT(anders, 0) << seite;
        EXPECT_LE(weitester, label + 1.0) << seite << ": the subtitle runs onto the record";
        // Large turntables keep the size the design gives.
        if (0.065 * r >= 9.0 && seite >= 300.0) {
            // Of the sides tried, only 300 and 500 get here, with sizes 9.75 and 16.25. The
            // comparison is exact, since a short text at these sizes must come back unscaled.
            EXPECT_EQ(Tellerbild::untertitelGroesse(r, QStringLiteral("5.0 s")), 0.065 * r) << seite;
        }
    }
}

TEST_F(PlattentellerTest, TaktstricheLiegenAufDerSchleife) {
    // One bar line of a loop of 1000 samples; the record stands at `anteil`.
    const struct {
        // The record turns clockwise under the needle at twelve, so later samples lie
        // counterclockwise from it: the angle is -90 - 360 * (position / 1000 - anteil). Position
        // 250 at share 0 gives -180, the same as 180; at share 0.25 it gives -90.
        int64_t position;
        double anteil, grad;
    } faelle[] = {
        {0, 0.0, -90},    {250, 0.0, 180}, {500, 0.0, 90},
        {-250, 0.0, 0},   // before the loop: wrapped to 750
        {1250, 0.0, 180}, // past its end: wrapped to 250
        {250, 0.25, -90}, // the line reaches the needle with the loop
    };
    Tellerbild bild;
    for (const auto& f : faelle) {
        SpurAnzeige s;
        s.zustand = Spurzustand::aufnahme;  // no needle
        s.strichLaenge = 1000;
        s.strichAnzeige = {f.position};
        Tellerlage lage;
        lage.anteil = f.anteil;
        QImage ziel(static_cast<int>(kB), static_cast<int>(kH), QImage::Format_ARGB32_Premultiplied);
        ziel.fill(Qt::transparent);
        {
            QPainter p(&ziel);
            bild.zeichnen(p, QSizeF(kB, kH), 1.0, s, lage);
        }
        EXPECT_GT(hell(bei(ziel, polar(0.6 * kPlatte, f.grad))), 180) << f.position << " " << f.anteil;
        // A quarter turn further on, the record must be dark. Otherwise a bright surface would
        // pass as a bar line.
        EXPECT_LT(hell(bei(ziel, polar(0.6 * kPlatte, f.grad + 90))), 80) << f.position << " " << f.anteil;
    }
}

// --- The hand on the record

void maus(QWidget& w, QEvent::Type typ, QPointF p, Qt::MouseButton knopf, Qt::MouseButtons knoepfe,
          Qt::KeyboardModifiers mod = Qt::NoModifier) {
    // For a movement `knopf` is NoButton and `knoepfe` holds what is still pressed; for a release
    // the button is in `knopf` and already missing from `knoepfe`. sendEvent runs the handler
    // before it returns, so an event on the stack is enough and results can be checked at once.
    QMouseEvent e(typ, p, w.mapToGlobal(p), knopf, knoepfe, mod);
    QCoreApplication::sendEvent(&w, &e);
}

// A view of 200 by 200 with its centre at (100, 100), whose callbacks write down what the gesture
// reports. They capture this, so a Hand must not be copied or moved.
struct Hand {
    explicit Hand(AppModell& m) : t(m, 0) {
        t.resize(200, 200);
        t.show();
        t.scratchSetzen([this](double u, double s) {
            umdrehungen.push_back(u);
            sekunden.push_back(s);
        });
        t.scratchEndeSetzen([this] { ++enden; });
        t.klickSetzen([this](Zusatztasten z) { klicks.push_back(z.roh); });
    }
    // Takes radians, unlike polar, and measures from this view's own centre.
    QPointF punkt(double radius, double winkel) const {
        return QPointF(100, 100) + QPointF(std::cos(winkel), std::sin(winkel)) * radius;
    }
    // Press near the centre, then the first movement to the rim (its angle
    // only is recorded), then `schritte` movements along the rim.
    void ziehen(double von, double bis, int schritte, bool loslassen = true) {
        maus(t, QEvent::MouseButtonPress, punkt(20, von), Qt::LeftButton, Qt::LeftButton);
        // Sends schritte + 1 movements, the first still at the angle `von`, so `schritte` turns
        // are reported. Going from radius 20 to 80 in that first movement passes the limit of 3
        // points that separates a drag from a click.
        for (int i = 0; i <= schritte; ++i)
            maus(t, QEvent::MouseMove, punkt(80, von + (bis - von) * i / schritte), Qt::NoButton, Qt::LeftButton);
        if (loslassen) maus(t, QEvent::MouseButtonRelease, punkt(80, bis), Qt::LeftButton, Qt::NoButton);
    }
    double summe() const {
        double s = 0;
        for (double u : umdrehungen) s += u;
        return s;
    }
    Plattenteller t;
    std::vector<double> umdrehungen, sekunden;
    int enden = 0;
    std::vector<int64_t> klicks;
};

TEST_F(PlattentellerTest, ScratchZaehltDenUeberstrichenenWinkel) {
    PlattentellerTestAufbau a;
    const struct {
        double von, bis, empfindlichkeit;
        bool umkehren;
        double erwartet;
    } faelle[] = {
        {0, kPi / 2, 1.0, false, 0.25},
        {0, kPi / 2, 2.0, false, 0.5},
        {0, kPi / 2, 1.0, true, -0.25},
        {kPi / 2, 0, 1.0, false, -0.25},
        // Across the left side, where the angle jumps from +π to −π.
        {kPi - 0.1, kPi + 0.1, 1.0, false, 0.2 / (2 * kPi)},
        {kPi + 0.1, kPi - 0.1, 1.0, false, -0.2 / (2 * kPi)},
    };
    for (const auto& f : faelle) {
        // A quarter circle is 0.25 turns; sensitivity 2 doubles it to 0.5 and reversing flips the
        // sign. The two crossing cases sweep 0.2 radians, about 0.032 turns, where a plain
        // difference of angles would jump by nearly a whole turn.
        Einstellungen::scratchEmpfindlichkeit.schreiben(f.empfindlichkeit);
        Einstellungen::scratchUmkehren.schreiben(f.umkehren);
        Hand h(*a.m);
        h.ziehen(f.von, f.bis, 9);
        EXPECT_NEAR(h.summe(), f.erwartet, 1e-9) << f.von << " " << f.bis << " " << f.empfindlichkeit;
        EXPECT_EQ(h.umdrehungen.size(), 9u) << "the first movement only records its angle";
        for (double u : h.umdrehungen) EXPECT_LT(std::abs(u), 0.1) << "never nearly a whole turn";
        for (double s : h.sekunden) EXPECT_EQ(s, 0.001) << "the same time stamp counts as 1 ms";
        EXPECT_EQ(h.enden, 1);
        EXPECT_TRUE(h.klicks.empty()) << "a drag is no click";
    }
}

TEST_F(PlattentellerTest, ScratchMisstDieZeitZwischenDenBewegungen) {
    PlattentellerTestAufbau a;
    Hand h(*a.m);
    maus(h.t, QEvent::MouseButtonPress, h.punkt(20, 0), Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        maus(h.t, QEvent::MouseMove, h.punkt(80, 0.1 * i), Qt::NoButton, Qt::LeftButton);
        // The clock advances after each movement, so the second and third each find 0.02 s since
        // the one before. Time counted from the press would give 0.04 for the last.
        a.zeit += 0.02;
    }
    ASSERT_EQ(h.sekunden.size(), 2u);
    EXPECT_NEAR(h.sekunden[0], 0.02, 1e-9);
    EXPECT_NEAR(h.sekunden[1], 0.02, 1e-9);
}

TEST_F(PlattentellerTest, KurzerDruckIstKlick) {
    PlattentellerTestAufbau a;
    const struct {
        Qt::KeyboardModifiers mod;
        std::optional<int64_t> klick;
    } faelle[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::AltModifier, 2},
        {Qt::ShiftModifier | Qt::AltModifier, 3},
        {Qt::ControlModifier, std::nullopt},  // a right click: the context menu
    };
    for (const auto& f : faelle) {
        // Declared before the Hand, so the view is destroyed first and leaves its parent. In the
        // other order the parent would delete a child that is not on the heap.
        QWidget eltern;
        int menues = 0;
        struct Filter : QObject {
            int* n;
            explicit Filter(int* z) : n(z) {}
            bool eventFilter(QObject*, QEvent* e) override {
                *n += e->type() == QEvent::ContextMenu;
                // False lets the event go on to the parent; the filter only counts.
                return false;
            }
        } filter(&menues);
        eltern.installEventFilter(&filter);
        Hand h(*a.m);
        h.t.setParent(&eltern);
        eltern.show();
        // setParent hides a widget, so the view has to be shown again before it gets the mouse.
        h.t.show();
        const QPointF p(100, 60);
        maus(h.t, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, f.mod);
        maus(h.t, QEvent::MouseMove, p + QPointF(2, 0), Qt::NoButton, Qt::LeftButton, f.mod);
        maus(h.t, QEvent::MouseButtonRelease, p + QPointF(2, 0), Qt::LeftButton, Qt::NoButton, f.mod);
        EXPECT_TRUE(h.umdrehungen.empty());
        EXPECT_EQ(h.enden, 0) << "a press that moves under 3 points is no drag";
        if (f.klick) {
            ASSERT_EQ(h.klicks.size(), 1u);
            EXPECT_EQ(h.klicks[0], *f.klick);
            EXPECT_EQ(menues, 0);
        } else {
            EXPECT_TRUE(h.klicks.empty());
            EXPECT_EQ(menues, 1) << "the parent receives the context-menu request";
        }
    }
    // Outside the round record nothing counts.
    Hand h(*a.m);
    // This corner is inside the square widget but about 137 from its centre, beyond the radius of
    // 100.
    maus(h.t, QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton);
    maus(h.t, QEvent::MouseButtonRelease, QPointF(3, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(h.klicks.empty());
}

TEST_F(PlattentellerTest, BeideKlicksEinesDoppelklicksErreichenDasModell) {
    PlattentellerTestAufbau a;
    Plattenteller t(*a.m, 0);
    t.resize(200, 200);
    t.show();
    const QPointF p(100, 100);
    maus(t, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    maus(t, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    // Qt delivers the second press of a double click as this type instead of a normal press. A
    // view that handled only MouseButtonPress would lose the second click.
    maus(t, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    maus(t, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(a.zaehle("Klick Spur 1: "), 2);
    // The second click finds the track already recording, so only one of the two entries may start
    // from the empty state.
    EXPECT_EQ(a.zaehle("Klick Spur 1: leer → aufnahme"), 1);
}

TEST_F(PlattentellerTest, AbgebrochenerZugGibtDiePlatteGenauEinmalFrei) {
    PlattentellerTestAufbau a;
    const struct {
        const char* name;
        std::function<void(Plattenteller&)> abbruch;
    } faelle[] = {
        {"versteckt", [](Plattenteller& t) { t.hide(); }},
        {"gesperrt", [](Plattenteller& t) { t.setEnabled(false); }},
        {"Fenster verlassen",
         [](Plattenteller& t) {
             QEvent e(QEvent::WindowDeactivate);
             QCoreApplication::sendEvent(&t, &e);
         }},
        {"Maus entrissen",
         [](Plattenteller& t) {
             QEvent e(QEvent::UngrabMouse);
             QCoreApplication::sendEvent(&t, &e);
         }},
        {"Knopf anderswo losgelassen",
         [](Plattenteller& t) { maus(t, QEvent::MouseMove, QPointF(150, 100), Qt::NoButton, Qt::NoButton); }},
    };
    for (const auto& f : faelle) {
        Hand h(*a.m);
        h.ziehen(0, 1.0, 4, false);
        ASSERT_EQ(h.umdrehungen.size(), 4u);
        EXPECT_TRUE(h.t.ziehtGerade());
        f.abbruch(h.t);
        EXPECT_EQ(h.enden, 1) << f.name;
        EXPECT_FALSE(h.t.ziehtGerade());
        // A late release and a further movement may still arrive after the abort. Neither may end
        // the drag again, resume it or turn into a click.
        maus(h.t, QEvent::MouseButtonRelease, QPointF(150, 100), Qt::LeftButton, Qt::NoButton);
        maus(h.t, QEvent::MouseMove, QPointF(150, 110), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(h.enden, 1) << f.name << ": nothing after the end";
        EXPECT_EQ(h.umdrehungen.size(), 4u) << f.name;
        EXPECT_TRUE(h.klicks.empty()) << f.name;
    }
    // A view taken away under the hand lets go as well.
    int enden = 0;
    {
        Hand h(*a.m);
        // Counts outside the Hand, because the end is reported while the view is being destroyed
        // and the Hand's own counter cannot be read after that.
        h.t.scratchEndeSetzen([&enden] { ++enden; });
        h.ziehen(0, 1.0, 4, false);
    }
    EXPECT_EQ(enden, 1);
}

TEST_F(PlattentellerTest, ZeigerFolgtDerHand) {
    PlattentellerTestAufbau a;
    Hand h(*a.m);
    EXPECT_EQ(h.t.tellerMitte(), QPointF(100, 100));
    // A movement with no button held is plain hovering: 40 above the centre is on the record.
    maus(h.t, QEvent::MouseMove, QPointF(100, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(h.t.mausDrueber());
    EXPECT_EQ(h.t.cursor().shape(), Qt::OpenHandCursor);
    maus(h.t, QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(h.t.mausDrueber()) << "the corner is outside the round record";
    EXPECT_EQ(h.t.cursor().shape(), Qt::ArrowCursor);
    h.ziehen(0, 1.0, 3, false);
    EXPECT_EQ(h.t.cursor().shape(), Qt::ClosedHandCursor);
    maus(h.t, QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(h.t.cursor().shape(), Qt::ClosedHandCursor) << "the hand stays closed during the drag";
    maus(h.t, QEvent::MouseButtonRelease, QPointF(3, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(h.t.cursor().shape(), Qt::ArrowCursor) << "released outside the record";
}

// --- The frame clock

TEST_F(PlattentellerTest, TaktgeberZeichnetNurSichtbareAnsichten) {
    struct Zaehler : QWidget {
        int bilder = 0;
        void paintEvent(QPaintEvent*) override { ++bilder; }
    };
    Taktgeber& takt = Taktgeber::gemeinsam();
    // The Taktgeber is shared by the whole process, so the last line must allow the timer again
    // for later tests.
    takt.timerErlauben(false);  // beats by hand only
    Zaehler jedes, jedesZweite, versteckt;
    for (Zaehler* z : {&jedes, &jedesZweite, &versteckt}) z->resize(50, 50);
    takt.anmelden(&jedes, 1);
    takt.anmelden(&jedesZweite, 2);
    takt.anmelden(&versteckt, 1);
    jedes.show();
    jedesZweite.show();
    EXPECT_TRUE(takt.laeuft());
    // Showing a widget causes paints of its own. They are worked off here and the counters reset,
    // so that only the beats count afterwards.
    QCoreApplication::processEvents();
    jedes.bilder = jedesZweite.bilder = 0;
    for (int i = 0; i < 4; ++i) {
        takt.schlagen();
        // Qt merges pending repaints of a widget. Without handling events after each beat, four
        // beats could end in a single paint.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(jedes.bilder, 4);
    EXPECT_EQ(jedesZweite.bilder, 2);
    EXPECT_EQ(versteckt.bilder, 0);
    jedes.hide();
    jedesZweite.hide();
    takt.schlagen();
    EXPECT_FALSE(takt.laeuft()) << "nothing shown: the timer rests";
    jedes.show();
    EXPECT_TRUE(takt.laeuft());
    // The widgets live on the stack and the clock does not end with them, so they are signed off
    // before they go out of scope.
    takt.abmelden(&jedes);
    takt.abmelden(&jedesZweite);
    takt.abmelden(&versteckt);
    takt.timerErlauben(true);
}

}  // namespace
