/*
 * Builds the main view on a test model and checks it from outside: when it starts the model, where
 * its panels sit, how it reacts to switches, and what its status line says. Most tests follow one
 * path: put settings and environment in place, construct the view, resize and show it, let pending
 * events run, then compare widgets with the layout the view reports. The settings are shared by
 * the whole process, so the fixture clears them around each test. The start guard is passed by
 * address and has to outlive the views that use it.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "Anordnung.h"
#include "Einstellungen.h"
#include "FensterHilfen.h"
#include "Hauptansicht.h"
#include "Spurkachel.h"
#include "Rackleiste.h"
#include "Statuszeile.h"

namespace {

// The lookup captures its own copy of `env`, so it stays valid after this function returns, while
// the guard is held by pointer and stays with the caller. Reduced motion is on by default, so
// panels are expected on their final frames without waiting for a spring.
Hauptansicht::Umfeld umfeld(Startwache& wache, std::map<std::string, std::string> env = {}, bool ruhig = true) {
    Hauptansicht::Umfeld u;
    u.umgebung = [env](std::string_view n) -> std::optional<std::string> {
        // The map compares by std::string and has no lookup by string_view, so a key is built for
        // the search. An absent name gives nullopt, which differs from a name set to an empty
        // value.
        const auto it = env.find(std::string(n));
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    u.wenigerBewegung = [ruhig] { return ruhig; };
    u.wache = &wache;
    return u;
}

// A widget sits on a layout frame when each edge is within half a point.
// A tile's widget reaches past its square by its shadow.
void aufRahmen(const QWidget* w, const Anordnung::Rechteck& r, const char* was) {
    // A failed ASSERT leaves only this helper. The calling test goes on with its next check, which
    // is why each message carries `was`.
    ASSERT_NE(w, nullptr) << was;
    EXPECT_TRUE(w->isVisible()) << was;
    QRect g = w->geometry();
    if (qobject_cast<const Spurkachel*>(w)) g = g.marginsRemoved(Spurkachel::schattenRand());
    EXPECT_LE(std::abs(g.x() - r.x), 0.5) << was;
    EXPECT_LE(std::abs(g.y() - r.y), 0.5) << was;
    // The edge is computed as x plus width because QRect::right() lies one less than that. The
    // half point is the rounding between whole widget coordinates and the layout's fractions.
    EXPECT_LE(std::abs(g.x() + g.width() - (r.x + r.breite)), 0.5) << was;
    EXPECT_LE(std::abs(g.y() + g.height() - (r.y + r.hoehe)), 0.5) << was;
}

class HauptansichtTest : public ::testing::Test {
protected:
    // Cleared before as well as after, so neither an earlier test nor a failing one can leave its
    // switches to the next.
    void SetUp() override { fenster::einstellungenLeeren(); }
    void TearDown() override { fenster::einstellungenLeeren(); }

    fenster::EigeneKiste kiste;
};

TEST_F(HauptansichtTest, StartetDasModellGenauEinmal) {
    Startwache wache;
    fenster::Modell a;
    // Constructing a view and running the events must leave the driver alone; only showing the
    // view starts it.
    Hauptansicht erste(*a.m, umfeld(wache));
    fenster::abarbeiten();
    EXPECT_EQ(a.treiber->starts(), 0) << "never at construction";

    erste.show();
    fenster::abarbeiten();
    // Two ways to start twice are tried at once: showing the same view again, and showing a second
    // view with the same guard. The count must stay at one.
    erste.hide();
    erste.show();
    Hauptansicht zweite(*a.m, umfeld(wache));
    zweite.show();
    fenster::abarbeiten();
    EXPECT_TRUE(wache.gestartet());
    EXPECT_TRUE(a.m->laeuft());
    EXPECT_EQ(a.treiber->starts(), 1);

    // The guard is the process's, not the model's: a later view of another
    // model does not start that one either.
    fenster::Modell b;
    Hauptansicht dritte(*b.m, umfeld(wache));
    dritte.show();
    fenster::abarbeiten();
    EXPECT_FALSE(b.m->laeuft());
    EXPECT_EQ(b.treiber->starts(), 0);
}

TEST_F(HauptansichtTest, PaneeleSitzenAufDenRahmenDerAnordnung) {
    struct Fall {
        QSize groesse;
        bool pegel, lichtorgel, video;
    };
    // The cases differ in size and in the three switches, so that optional panels occur both
    // present and absent. Each expected frame is computed from the case, not written down as a
    // number.
    const Fall faelle[] = {
        {{1040, 840}, true, true, true},
        {{1400, 1000}, true, true, true},
        {{1020, 760}, true, true, false},  // row layout: meter and crossfader below the tiles
        {{1500, 900}, false, false, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.groesse.width() << "x" << f.groesse.height() << " pegel " << f.pegel
                                        << " lichtorgel " << f.lichtorgel << " video " << f.video);
        // Written before the view exists, so its first layout already uses them and no later
        // switch sets the tiles moving.
        Einstellungen::fluoreszenz.schreiben(f.pegel);
        Einstellungen::lichtorgel.schreiben(f.lichtorgel);
        Einstellungen::videoTeller.schreiben(f.video);
        Startwache wache;
        fenster::Modell m;
        Hauptansicht v(*m.m, umfeld(wache));
        v.resize(f.groesse);
        v.show();
        fenster::abarbeiten();

        // Header and footer plates line up with the padding of 14; the
        // central area lies 10 below and above them.
        const QRect kopf = v.kopfleiste()->geometry().marginsRemoved(Rackleiste::schattenRand());
        const QRect fuss = v.fussleiste()->geometry().marginsRemoved(Rackleiste::schattenRand());
        EXPECT_EQ(kopf.topLeft(), QPoint(14, 14));
        EXPECT_EQ(kopf.width(), f.groesse.width() - 28);
        EXPECT_EQ(fuss.left(), 14);
        EXPECT_EQ(fuss.y() + fuss.height(), f.groesse.height() - 14);
        // For the 1040 wide case this area starts at 14 and is 1040 - 28 = 1012 wide, the same as
        // the header plate.
        const QRect mitte = v.mittelflaeche();
        EXPECT_EQ(mitte.x(), 14);
        EXPECT_EQ(mitte.width(), f.groesse.width() - 28);
        EXPECT_EQ(mitte.y(), kopf.y() + kopf.height() + 10);
        EXPECT_EQ(mitte.y() + mitte.height(), fuss.y() - 10);

        // The expected layout is built here from the measured area and the case's switches.
        // Comparing it with the view's own layout shows that the view passed on the same inputs.
        const Anordnung a(mitte.width(), mitte.height(), 180, f.pegel, f.video);
        EXPECT_EQ(v.anordnung(), a);
        for (int i = 0; i < 4; ++i) {
            // Tiles run row by row: an even index is the left column, and 0 and 1 are the upper
            // row. Tile 3 therefore sits at `rechts` and one side plus the gap of 16 below `oben`.
            const double x = i % 2 == 0 ? a.links : a.rechts;
            const double y = a.oben + (i < 2 ? 0 : a.seite + 16);
            aufRahmen(v.kachel(i), {x, y, a.seite, a.seite}, "kachel");
        }
        aufRahmen(v.crossfader(), a.fader, "crossfader");
        aufRahmen(v.exportleiste(), a.leisteRahmen, "exportleiste");
        if (f.pegel)
            aufRahmen(v.pegel(), a.pegel, "pegel");
        else
            EXPECT_FALSE(v.pegel()->isVisible());
        // The switch alone is not enough: the layout may have no place for the lamps, and then the
        // light organ has to be hidden although it is on.
        if (f.lichtorgel && a.lampen)
            aufRahmen(v.lichtorgel(), *a.lampen, "lichtorgel");
        else
            EXPECT_FALSE(v.lichtorgel()->isVisible());
        // The turntable and its control come and go together, so the control's frame is read only
        // when the layout has a turntable.
        if (a.video) {
            aufRahmen(v.videoteller(), *a.video, "videoteller");
            aufRahmen(v.videoregler(), *a.videoRegler, "videoregler");
        } else {
            EXPECT_FALSE(v.videoteller()->isVisible());
            EXPECT_FALSE(v.videoregler()->isVisible());
        }
        EXPECT_EQ(v.pegel()->objectName(), QStringLiteral("pegelanzeige"));
        EXPECT_EQ(v.crossfader()->objectName(), QStringLiteral("crossfader"));
    }
}

TEST_F(HauptansichtTest, SchalterUndGroessenwechselFolgenDerAnordnung) {
    Startwache wache;
    fenster::Modell m;
    // Reduced motion is off here, because this test needs the movement itself.
    Hauptansicht v(*m.m, umfeld(wache, {}, false));
    v.resize(1040, 840);
    v.show();
    fenster::abarbeiten();
    ASSERT_TRUE(v.anordnung().video.has_value());
    EXPECT_TRUE(v.videoteller()->isVisible());

    // Switching the video turntable off: it leaves, the tiles move along the
    // spring to the new layout and end exactly on it.
    const QRect vorher = v.kachel(1)->geometry();
    Einstellungen::videoTeller.schreiben(false);
    EXPECT_FALSE(v.videoteller()->isVisible());
    // No events run between the write and these checks. The turntable is hidden at once, while the
    // tiles still stand on their old frame with the movement already under way.
    EXPECT_TRUE(v.bewegtSich());
    EXPECT_EQ(v.kachel(1)->geometry(), vorher);
    QElapsedTimer grenze;
    // The limit of 5000 ms lets a spring that never settles end in a failed check instead of an
    // endless loop.
    grenze.start();
    while (v.bewegtSich() && grenze.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_FALSE(v.bewegtSich());
    const Anordnung& a = v.anordnung();
    EXPECT_FALSE(a.video.has_value());
    aufRahmen(v.kachel(1), {a.rechts, a.oben, a.seite, a.seite}, "kachel 2");
    aufRahmen(v.crossfader(), a.fader, "crossfader");
}

TEST_F(HauptansichtTest, BuehneZeigtNurDenVideotellerAufDunkelblau) {
    Startwache wache;
    fenster::Modell m;
    // The variable comes through the injected lookup, so the process's real environment plays no
    // part.
    Hauptansicht v(*m.m, umfeld(wache, {{"VINDORA_BUEHNE", "1"}}));
    v.resize(800, 600);
    v.show();
    fenster::abarbeiten();
    ASSERT_TRUE(v.buehne());
    EXPECT_EQ(v.kopfleiste(), nullptr);
    EXPECT_EQ(v.fussleiste(), nullptr);
    EXPECT_EQ(v.kachel(0), nullptr);
    ASSERT_NE(v.videoteller(), nullptr);
    // The shorter side gives 600 - 24 = 576; centring gives (800 - 576) / 2 = 112 across and (600
    // - 576) / 2 = 12 down.
    EXPECT_EQ(v.videoteller()->geometry(), QRect(112, 12, 576, 576));  // min(800, 600) - 24, centred
    EXPECT_TRUE(m.m->laeuft()) << "the stage view starts the model too";

    // sRGB 0.04, 0.086, 0.157 is (10, 22, 40) in eight bits.
    const QImage bild = v.grab().toImage();
    // All points lie outside the turntable, which covers 112 to 688 across and starts at 12 from
    // the top: the four corners, one point on each side and one above.
    for (const QPoint p : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 599), QPoint(799, 599), QPoint(50, 300),
                           QPoint(750, 300), QPoint(400, 5)}) {
        const QColor c = bild.pixelColor(p);
        EXPECT_LE(std::abs(c.red() - 10), 1) << p.x() << "," << p.y();
        EXPECT_LE(std::abs(c.green() - 22), 1) << p.x() << "," << p.y();
        EXPECT_LE(std::abs(c.blue() - 40), 1) << p.x() << "," << p.y();
    }

    // Only exactly "1" makes a stage.
    for (const char* wert : {"0", "true", " 1", ""}) {
        // The value is compared as it stands: a leading space, another word for yes or an empty
        // value all give the normal view with its header.
        Hauptansicht n(*m.m, umfeld(wache, {{"VINDORA_BUEHNE", wert}}));
        EXPECT_FALSE(n.buehne()) << "\"" << wert << "\"";
        EXPECT_NE(n.kopfleiste(), nullptr);
    }
}

TEST_F(HauptansichtTest, TaktstrichBlattFolgtDemModell) {
    Startwache wache;
    fenster::Modell m;
    Hauptansicht v(*m.m, umfeld(wache));
    v.resize(1040, 840);
    v.show();
    fenster::abarbeiten();

    m.m->taktstrichBlattSetzen(TaktstrichBlatt{2});
    // No events run before this check, so the sheet must open within the model's setter.
    ASSERT_NE(v.taktstrichBlatt(), nullptr);
    EXPECT_TRUE(v.taktstrichBlatt()->isVisible());
    EXPECT_EQ(v.taktstrichBlatt()->windowModality(), Qt::WindowModal);

    // Closing the sheet clears the model's property.
    v.taktstrichBlatt()->reject();
    // The sheet goes away through pending events; only after them must the view's pointer be null.
    fenster::abarbeiten();
    EXPECT_EQ(v.taktstrichBlatt(), nullptr);
    EXPECT_FALSE(m.m->taktstrichBlatt().has_value());

    // And the model clearing it closes the sheet.
    m.m->taktstrichBlattSetzen(TaktstrichBlatt{0});
    // Index 0 is a valid sheet. Only an empty optional means that none is open.
    ASSERT_NE(v.taktstrichBlatt(), nullptr);
    m.m->taktstrichBlattSetzen(std::nullopt);
    fenster::abarbeiten();
    EXPECT_EQ(v.taktstrichBlatt(), nullptr);
}

TEST_F(HauptansichtTest, StatuszeileZeigtDenFehlerDerMaschine) {
    Startwache wache;
    fenster::Modell m("Kein Audiogerät gefunden");
    Hauptansicht v(*m.m, umfeld(wache));
    v.resize(1040, 840);
    v.show();
    fenster::abarbeiten();
    // The status line is looked up by its type, and null means the footer has none.
    const auto* zeile = v.fussleiste()->findChild<Statuszeile*>();
    ASSERT_NE(zeile, nullptr);
    EXPECT_EQ(zeile->text(), QStringLiteral("Tonfehler: Kein Audiogerät gefunden"));
}

// The text is a function of four values, so the order of the cases can be tested without a window.
// A message beats everything, even a refused microphone; a pending, refused or failed microphone
// beats the loop length; a length of 0 gives the ready text.
TEST(Statuszeile, ErsterPassenderFallGewinnt) {
    using S = Tonmaschine::Mikrofonstatus;
    using A = S::Art;
    struct Fall {
        const char* meldung;
        S status;
        double sekunden;
        const char* set;
        const char* erwartet;
    };
    // The length is rounded to two places, so 2/3 reads 0.67. The set name is added only when it
    // is not empty. An error without text still counts as an error and leaves the bare prefix.
    const Fall faelle[] = {
        {"Gesichert.", {A::verweigert, {}}, 4.5, "", "Gesichert."},
        {"", {A::offen, {}}, 4.5, "", "Warte auf die Mikrofon-Freigabe … Wiedergabe und Metronom laufen schon."},
        {"", {A::erlaubt, {}}, 0.0, "", "Bereit. Klick auf einen Teller startet die Aufnahme."},
        {"", {A::erlaubt, {}}, 4.5, "", "Hauptschleife 4.50 s"},
        {"", {A::erlaubt, {}}, 4.5, "Probe", "Hauptschleife 4.50 s · Set „Probe“"},
        {"", {A::erlaubt, {}}, 2.0 / 3.0, "", "Hauptschleife 0.67 s"},
        {"", {A::verweigert, {}}, 4.5, "", "Mikrofon nicht erlaubt: Wiedergabe und Metronom gehen, Aufnahme nicht."},
        {"", S::fehler("Gerät weg"), 4.5, "", "Tonfehler: Gerät weg"},
        {"", S::fehler(""), 0.0, "", "Tonfehler: "},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Statuszeile::statusText(QString::fromUtf8(f.meldung), f.status, f.sekunden, QString::fromUtf8(f.set)),
                  QString::fromUtf8(f.erwartet));
}

}  // namespace
