// The track tile on the model: its layout, the context menu for each track
// state, clicks with modifiers, the pulse colour, the turntable centres,
// that a change of one track repaints only that track's tile, the colours
// the turntable gets, and a whole round played through the tile.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QContextMenuEvent>
#include <QMenu>

#include <map>
#include <set>

#include "AnsichtHilfen.h"
#include "DateiHilfen.h"
#include "Drehregler.h"
#include "Einstellungen.h"
#include "Plattenkiste.h"
#include "Schaltknopf.h"
#include "Segmentwahl.h"
#include "Plattenteller.h"
#include "Spurkachel.h"
#include "Studio.h"

namespace {

// Puts the tile around the fixed centre (300, 300) with the given side. The geometry is set before
// show(), and one pass of the event loop then delivers the pending events, so callers can read
// child geometry and visibility straight afterwards.
void zeigen(Spurkachel& k, double seite) {
    k.setGeometry(Spurkachel::rahmen(QPointF(300, 300), seite));
    k.show();
    QCoreApplication::processEvents();
}

TEST(Spurkachel, KompaktUnterDerSchwelle) {
    ansicht::Modell a;
    // One row per side length: whether the tile is compact, then the width and diameter of its
    // three knobs, and in wahl the width shared by the effect selector and the normalise button.
    struct Fall {
        double seite;
        bool kompakt;
        double breite, durchmesser, wahl;
    };
    // The pair 344/345 pins the switch to the exact pixel. 300 and 420 lie further out on either
    // side and expect the same sizes as their neighbours, so the controls jump between two fixed
    // sets and do not scale with the tile.
    const Fall faelle[] = {
        {344, true, 44, 34, 80}, {345, false, 58, 44, 100}, {300, true, 44, 34, 80}, {420, false, 58, 44, 100}};
    for (const Fall& f : faelle) {
        Spurkachel k(*a.m, 0);
        zeigen(k, f.seite);
        EXPECT_EQ(k.seite(), f.seite);
        EXPECT_EQ(k.kompakt(), f.kompakt) << f.seite;
        // Object names carry the track number counted from 1, while the constructor takes it from
        // 0: the tile for track 0 holds "lautstaerke1".
        for (const char* name : {"lautstaerke1", "effekt1", "filter1"}) {
            auto* r = ansicht::finde<Drehregler>(k, QLatin1String(name));
            EXPECT_EQ(r->breite(), f.breite) << name << " " << f.seite;
            EXPECT_EQ(r->durchmesser(), f.durchmesser) << name << " " << f.seite;
        }
        auto* wahl = ansicht::finde<Segmentwahl>(k, QStringLiteral("effektart1"));
        EXPECT_EQ(wahl->width(), f.wahl);
        // Compact tiles replace the row of segments with a menu and reduce the autoslice button to
        // its title, so both flags must follow kompakt.
        EXPECT_EQ(wahl->menue(), f.kompakt);
        EXPECT_EQ(ansicht::finde(k, QStringLiteral("normalisieren1"))->width(), f.wahl);
        EXPECT_EQ(ansicht::finde<Schaltknopf>(k, QStringLiteral("autoslice1"))->nurTitel(), f.kompakt);
        // The turntable gets what the fixed heights leave.
        EXPECT_EQ(k.teller()->width(), f.seite - 115);
        // Width and height shrink by the same 115, which keeps the turntable square: a side of 344
        // leaves 229, a side of 420 leaves 305.
        EXPECT_EQ(k.teller()->height(), f.seite - 115);
    }
}

TEST(Spurkachel, OhneTempoSchieberBleibtDerTellerStehen) {
    ansicht::Modell a;
    QRect mit, ohne;
    for (const bool schieber : {true, false}) {
        // Written before the tile is built, so each pass starts with a new tile that finds the
        // setting already in place.
        Einstellungen::tempoSchieber.schreiben(schieber);
        Spurkachel k(*a.m, 2);
        zeigen(k, 360);
        QWidget* tempo = ansicht::finde(k, QStringLiteral("tempo3"));
        EXPECT_EQ(tempo->isVisible(), schieber);
        // The hidden slider must keep its width of 34. That reserved strip is why the turntable
        // geometry compared after the loop is the same with and without it.
        EXPECT_EQ(tempo->width(), 34);
        (schieber ? mit : ohne) = k.teller()->geometry();
    }
    EXPECT_EQ(mit, ohne);
}

// The enabled entries of the context menu, by track state; "-" marks a rule.
TEST(Spurkachel, KontextmenueJeZustand) {
    ansicht::Modell a;
    Spurkachel k(*a.m, 1);
    // The complete menu in its exact order, rules included. Positions matter beyond this test:
    // PlattengeschwindigkeitImMenue reaches the speed submenu as entry 8 of this list, so
    // inserting something above it means changing the index there too.
    const std::vector<std::string> reihe = {"Overdub",
                                            "Overdub rückgängig",
                                            "-",
                                            "Taktstriche …",
                                            "Eins an die Nadel",
                                            "-",
                                            "Bremsen / wieder anwerfen",
                                            "Backspin",
                                            "Plattengeschwindigkeit",
                                            "-",
                                            "Spur exportieren …",
                                            "Audiodatei laden …",
                                            "Plattenkiste …",
                                            "In die Plattenkiste legen",
                                            "-",
                                            "Löschen"};
    struct Fall {
        Spurzustand zustand;
        bool overdub, sicherung;
        double sekunden;
        std::set<std::string> an;  // the enabled entries
    };
    // Entries that must be enabled in every state, even on an empty track. The helper below takes
    // its set by value and merges these in, so the table rows list only what a state adds.
    const std::set<std::string> immer = {"Plattengeschwindigkeit", "Audiodatei laden …", "Plattenkiste …"};
    auto mit = [&](std::set<std::string> mehr) {
        mehr.insert(immer.begin(), immer.end());
        return mehr;
    };
    // Some rows differ in a single point. An empty track with a backup can still undo its overdub;
    // a waiting one can only be deleted; a recording one can already be exported, here with 1.3
    // seconds on it. Pause loses overdub, braking and backspin compared with playback, but keeps
    // the bar lines and the crate.
    const Fall faelle[] = {
        {Spurzustand::leer, false, false, 0.0, mit({})},
        {Spurzustand::leer, false, true, 0.0, mit({"Overdub rückgängig"})},
        {Spurzustand::wartet, false, false, 0.0, mit({"Löschen"})},
        {Spurzustand::aufnahme, false, false, 1.3, mit({"Löschen", "Spur exportieren …"})},
        {Spurzustand::wiedergabe, false, false, 2.0,
         mit({"Overdub", "Taktstriche …", "Eins an die Nadel", "Bremsen / wieder anwerfen", "Backspin",
              "Spur exportieren …", "In die Plattenkiste legen", "Löschen"})},
        {Spurzustand::wiedergabe, true, true, 2.0,
         mit({"Overdub", "Overdub rückgängig", "Taktstriche …", "Eins an die Nadel", "Bremsen / wieder anwerfen",
              "Backspin", "Spur exportieren …", "In die Plattenkiste legen", "Löschen"})},
        {Spurzustand::pause, false, false, 2.0,
         mit({"Taktstriche …", "Eins an die Nadel", "Spur exportieren …", "In die Plattenkiste legen", "Löschen"})},
    };
    for (const Fall& f : faelle) {
        // The state is made up by hand and handed to kontextMenue, so no track has to be driven
        // into it. The model behind the tile stays empty throughout.
        SpurAnzeige s;
        s.id = 1;
        s.zustand = f.zustand;
        s.overdub = f.overdub;
        s.hatSicherung = f.sicherung;
        s.sekunden = f.sekunden;
        // Built without a parent, so no widget would delete the menu; the unique_ptr does it at
        // the end of each pass.
        std::unique_ptr<QMenu> menue(k.kontextMenue(s, nullptr));
        const QList<QAction*> eintraege = menue->actions();
        // Has to be an ASSERT: the loop below indexes eintraege by positions of reihe and would
        // run past the end of a shorter menu.
        ASSERT_EQ(eintraege.size(), static_cast<qsizetype>(reihe.size()));
        for (size_t i = 0; i < reihe.size(); ++i) {
            const QAction* e = eintraege[static_cast<qsizetype>(i)];
            if (reihe[i] == "-") {
                EXPECT_TRUE(e->isSeparator()) << i;
                continue;
            }
            std::string text = e->text().toStdString();
            // The label names what the click will do, not the present state: with overdub running
            // it reads "Overdub aus". Once that is checked, text is reset to the neutral name so
            // that the common comparison below also fits this entry.
            if (reihe[i] == "Overdub") {
                EXPECT_EQ(text, f.overdub ? "Overdub aus" : "Overdub an");
                text = "Overdub";
            }
            EXPECT_EQ(text, reihe[i]);
            // Compares in both directions: an entry missing from the set must be disabled, so a
            // wrongly enabled one fails just like a wrongly disabled one.
            EXPECT_EQ(e->isEnabled(), f.an.count(reihe[i]) == 1) << reihe[i] << " in state " << zustandsName(f.zustand);
        }
    }
}

TEST(Spurkachel, PlattengeschwindigkeitImMenue) {
    ansicht::Modell a;
    Spurkachel k(*a.m, 0);
    struct Fall {
        double platte;
        const char* gewaehlt;  // "" = none
    };
    // 1.2 matches none of the offered speeds, so no entry may be checked; the menu must not pick
    // the nearest one.
    for (const Fall& f : {Fall{1.0, "33"}, Fall{1.35, "45"}, Fall{0.5, "½"}, Fall{1.2, ""}}) {
        SpurAnzeige s;
        s.platte = f.platte;
        std::unique_ptr<QMenu> menue(k.kontextMenue(s, nullptr));
        QMenu* platte = menue->actions()[8]->menu();
        ASSERT_NE(platte, nullptr);
        // Collects the labels of all checked entries. Two checks at once would give a joined text
        // such as "3345" and fail, so this also proves that at most one is set.
        std::string gewaehlt;
        for (const QAction* w : platte->actions())
            if (w->isChecked()) gewaehlt += w->text().toStdString();
        EXPECT_EQ(gewaehlt, f.gewaehlt) << f.platte;
    }
    // Choosing a speed calls the model with its factor.
    a.spielt(0);
    // This time the menu is built from the model's own track. Triggering the third speed must
    // write the factor 0.5 back to track 0.
    std::unique_ptr<QMenu> menue(k.kontextMenue(a.m->spur(0), nullptr));
    menue->actions()[8]->menu()->actions()[2]->trigger();
    EXPECT_EQ(a.m->spur(0).platte, 0.5);
}

TEST(Spurkachel, RechtsklickOeffnetDasMenue) {
    ansicht::Modell a;
    Spurkachel k(*a.m, 3);
    zeigen(k, 360);
    QWidget* teller = ansicht::finde(k, QStringLiteral("teller4"));
    const QPoint mitte = teller->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, mitte, teller->mapToGlobal(mitte));
    // The event goes to the turntable, not to the tile, because that is where the user clicks; the
    // tile's menu has to open from there. sendEvent must return while the popup is still up, so
    // the menu may not be opened with a blocking exec().
    QCoreApplication::sendEvent(teller, &e);
    auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menue, nullptr);
    QAction* kiste = nullptr;
    for (QAction* e2 : menue->actions())
        if (e2->text() == QStringLiteral("Plattenkiste …")) kiste = e2;
    ASSERT_NE(kiste, nullptr);
    kiste->trigger();
    // The crate remembers the track counted from 0, so the tile with "teller4" reports 3.
    EXPECT_EQ(a.m->kisteOffen(), 3);
    // An open popup would remain the active one and could be picked up by a later test that asks
    // for activePopupWidget().
    menue->close();
    QCoreApplication::processEvents();
}

TEST(Spurkachel, Zusatztasten) {
    struct Fall {
        Qt::KeyboardModifiers tasten;
        int64_t roh;
    };
    // Shift counts 1 and Alt counts 2, so both together give 3. Control and Meta add nothing: Meta
    // with Shift is still 1.
    const Fall faelle[] = {{Qt::NoModifier, 0},
                           {Qt::ShiftModifier, 1},
                           {Qt::AltModifier, 2},
                           {Qt::ShiftModifier | Qt::AltModifier, 3},
                           {Qt::ControlModifier, 0},
                           {Qt::MetaModifier | Qt::ShiftModifier, 1}};
    for (const Fall& f : faelle) EXPECT_EQ(Spurkachel::zusatztasten(f.tasten).roh, f.roh);
}

TEST(Spurkachel, TellermitteErstWennGezeigt) {
    ansicht::Modell a;
    QWidget fenster;
    fenster.resize(1000, 800);
    auto* k = new Spurkachel(*a.m, 1, &fenster);
    k->setGeometry(Spurkachel::rahmen(QPointF(600, 300), 400));
    auto* nie = new Spurkachel(*a.m, 2, &fenster);
    // Showing a parent also shows its children unless they were hidden explicitly. Without this
    // call the second tile would appear with the window and there would be no unshown tile to
    // check.
    nie->hide();
    fenster.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(a.m->tellerMitten().count(1), 1u);
    EXPECT_EQ(a.m->tellerMitten().count(2), 0u);
    // Centres are kept in window coordinates. Half the width and height as floating point gives
    // the true middle; rect().center() works in whole pixels and would be off for even sizes.
    const QPointF erwartet = k->teller()->mapTo(&fenster, QPointF(k->teller()->width() / 2.0, k->teller()->height() / 2.0));
    EXPECT_EQ(a.m->tellerMitten().at(1), erwartet);
    // A moved tile registers its new centre.
    k->move(k->pos() + QPoint(-200, 50));
    // No events are processed between the move and this check, so the tile has to register the new
    // centre during the move itself.
    EXPECT_EQ(a.m->tellerMitten().at(1), erwartet + QPointF(-200, 50));
}

// The colour of a background pixel of the tile with the beat pulse at `puls`.
QColor pulsPixel(ansicht::Modell& a, double puls) {
    // A new tile for every call, so it is built under the settings the test has just written. It
    // is never shown; render() paints it directly.
    Spurkachel k(*a.m, 0);
    k.setGeometry(Spurkachel::rahmen(QPointF(200, 200), 360));
    // Must be set before render(), since the pulse is read from the live values when the
    // background is painted.
    a.m->live().schlagPuls = puls;
    QImage bild(k.size(), QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::black);
    // Without DrawChildren only the tile's own background reaches the image, so no knob or
    // turntable can cover the sampled pixel. That pixel lies 4 to the right of the square's left
    // edge, at half its height.
    k.render(&bild, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QRectF q = k.quadrat();
    return bild.pixelColor(QPoint(static_cast<int>(q.left() + 4), static_cast<int>(q.center().y())));
}

TEST(Spurkachel, PulsInDerKachelfarbe) {
    ansicht::Modell a;
    Einstellungen::kachelPuls.schreiben(true);
    const QColor ruhe = pulsPixel(a, 0.0);
    const QColor farbig = pulsPixel(a, 1.0);
    // Track 1 is light blue: blue rises most, red least.
    EXPECT_GT(farbig.blue() - ruhe.blue(), farbig.red() - ruhe.red() + 10);
    // Without coloured turntables the pulse is white: red now rises clearly too, and red and blue
    // rise by the same amount, give or take 2 for rounding.
    Einstellungen::farbigeTeller.schreiben(false);
    const QColor weiss = pulsPixel(a, 1.0);
    EXPECT_GT(weiss.red(), ruhe.red() + 10);
    EXPECT_NEAR(weiss.red() - ruhe.red(), weiss.blue() - ruhe.blue(), 2);
    // Without the setting the tile does not pulse at all.
    Einstellungen::kachelPuls.schreiben(false);
    // Full pulse, yet exactly the colour of the resting tile: switched off means no trace of it,
    // not merely a weaker one.
    EXPECT_EQ(pulsPixel(a, 1.0), ruhe);
}

// Counts the paint events of a widget and all its children.
class Maler : public QObject {
public:
    explicit Maler(QWidget* wurzel) {
        wurzel->installEventFilter(this);
        // Covers the children that exist at this moment. Widgets added to the tile later would not
        // be counted, so the counter has to be created once the tile is complete.
        for (QWidget* w : wurzel->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    // Keyed by object name, which shows in a debugger which control painted. Widgets without a
    // name share the empty key, but summe() still counts them.
    std::map<QString, int> bilder;
    int summe() const {
        int n = 0;
        for (const auto& [name, z] : bilder) n += z;
        return n;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++bilder[o->objectName()];
        // Only watches: returning false passes the event on, so the widgets paint as usual.
        return false;
    }
};

TEST(Spurkachel, EineSpurZeichnetNurIhreKachelNeu) {
    ansicht::Modell a;
    a.spielt(0);
    QWidget fenster;
    fenster.resize(900, 900);
    std::vector<Spurkachel*> kacheln;
    for (int i = 0; i < 4; ++i) {
        kacheln.push_back(new Spurkachel(*a.m, i, &fenster));
        // A two by two grid with centres at 220 and 660. With a side of 400 the squares are 40
        // apart, so a repaint of one does not spill over into its neighbour.
        kacheln.back()->setGeometry(Spurkachel::rahmen(QPointF(220 + 440 * (i % 2), 220 + 440 * (i / 2)), 400));
    }
    fenster.show();
    // Lets the first paints of the new window run out before the counters are attached. Several
    // passes are used because handling one event can post further ones.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    std::vector<std::unique_ptr<Maler>> maler;
    for (Spurkachel* k : kacheln) maler.push_back(std::make_unique<Maler>(k));

    struct Aenderung {
        const char* was;
        std::function<void()> tun;
    };
    // Each change goes through the model and touches no widget, so the tile has to learn of it
    // from there. They build on each other on the same track; the click comes last, and the tick
    // check below starts from the state it leaves.
    const Aenderung aenderungen[] = {
        {"Lautstärke", [&] { a.m->lautstaerke(0, 0.3f); }},
        {"Filter", [&] { a.m->filterSetzen(0, 0.2f); }},
        {"Effektart", [&] { a.m->effektArt(0, EffektArt::hall); }},
        {"Platte", [&] { a.m->plattenFaktor(0, 1.35); }},
        {"Klick", [&] { a.m->klick(0); }},
    };
    for (const Aenderung& x : aenderungen) {
        // Cleared before every change, so paints caused by the previous one are not credited to
        // this one.
        for (auto& m : maler) m->bilder.clear();
        x.tun();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_GT(maler[0]->summe(), 0) << x.was;
        for (size_t i = 1; i < maler.size(); ++i) EXPECT_EQ(maler[i]->summe(), 0) << x.was << " on tile " << i + 1;
    }
    // A tick that changes nothing repaints nothing.
    for (auto& m : maler) m->bilder.clear();
    a.m->tick();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    for (auto& m : maler) EXPECT_EQ(m->summe(), 0);
}

TEST(Spurkachel, KnoepfeUndSchalterRufenDasModell) {
    ansicht::Modell a;
    a.spielt(0);
    Spurkachel k(*a.m, 0);
    zeigen(k, 400);
    auto* laut = ansicht::finde<Drehregler>(k, QStringLiteral("lautstaerke1"));
    // Upwards is negative y: 30 pixels raise the volume by 0.2. Model and knob are both checked,
    // since the knob could move without passing its value on, or the other way round.
    ansicht::ziehen(laut, laut->knopfFeld().center(), {0, -30});  // 0.8 + 0.2
    EXPECT_FLOAT_EQ(a.m->spur(0).lautstaerke, 1.0f);
    EXPECT_FLOAT_EQ(laut->wert(), 1.0f);
    auto* filter = ansicht::finde<Drehregler>(k, QStringLiteral("filter1"));
    // A click, not a drag: the point lies 4 pixels inside the right edge of the knob at half
    // height, and the filter must jump to a value near the upper end.
    ansicht::klicken(filter, filter->knopfFeld().topLeft() + QPointF(filter->durchmesser() - 4, filter->durchmesser() / 2));
    EXPECT_GT(a.m->spur(0).filter, 0.8f);
    auto* effekt = ansicht::finde<Drehregler>(k, QStringLiteral("effekt1"));
    EXPECT_EQ(effekt->titel().toStdString(), "Delay");
    auto* art = ansicht::finde<Segmentwahl>(k, QStringLiteral("effektart1"));
    ansicht::klicken(art, art->segmentFeld(1).center());
    EXPECT_EQ(a.m->spur(0).effektArt, EffektArt::hall);
    // The knob's title follows the chosen effect, from "Delay" to "Hall", although only the
    // selector was clicked.
    EXPECT_EQ(effekt->titel().toStdString(), "Hall");
    auto* normal = ansicht::finde<Schaltknopf>(k, QStringLiteral("normalisieren1"));
    ansicht::klicken(normal);
    EXPECT_TRUE(a.m->spur(0).normalisieren);
    EXPECT_TRUE(normal->isChecked());
}

// The whole round through tile 1: record from the input, play, overdub with
// Shift, delete with Alt.
// Played once with the stand-in turntable and once with the real one, which
// reports its own clicks: every click must switch the track exactly once.
void ganzeRunde(bool echterTeller) {
    SCOPED_TRACE(echterTeller ? "echter Teller" : "Platzhalter");
    ansicht::Modell a;
    a.m->quantisierenSetzen(false);  // record at the click, not on the beat
    Spurkachel k(*a.m, 0);
    // Swapped in before the tile is shown and before the lookup by name, so "teller1" below finds
    // the real turntable and every click goes to it.
    if (echterTeller) k.tellerEinsetzen(new Plattenteller(*a.m, 0, &k));
    zeigen(k, 400);
    QWidget* teller = ansicht::finde(k, QStringLiteral("teller1"));
    EXPECT_EQ(teller->accessibleName().toStdString(), "Spur 1");

    ansicht::klicken(teller);
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::aufnahme);
    a.laufen(48000);
    ansicht::klicken(teller);
    // The second click does not end the recording at once; the track changes over while audio
    // runs. The wait is limited to 40 blocks of 1600 frames, so a track that never gets there
    // fails the test instead of hanging it.
    for (int i = 0; i < 40 && a.m->spur(0).zustand != Spurzustand::wiedergabe; ++i) a.laufen(1600);
    ASSERT_EQ(a.m->spur(0).zustand, Spurzustand::wiedergabe);
    a.laufen(4800, true);
    // A copy, not a reference: it is compared with the loop after the overdub, which by then has
    // changed.
    const std::vector<float> schleife = a.m->tonmaschine().abtastwerte(0).werte;
    EXPECT_GT(schleife.size(), 40000u);
    EXPECT_GT(a.m->spur(0).sekunden, 0.8);
    // Recorded from the input: noise, not silence.
    float groesste = 0.0f;
    for (float w : schleife) groesste = std::max(groesste, std::abs(w));
    EXPECT_GT(groesste, 0.3f);
    EXPECT_GT(a.m->tonmaschine().stellung(0), 0.0);

    // Screen readers get the same functions as the mouse. The overdub action's name is read again
    // after the Shift-click and must have changed from "Overdub an" to "Overdub aus".
    QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(teller);
    ASSERT_NE(zugang, nullptr);
    ASSERT_NE(zugang->actionInterface(), nullptr);
    EXPECT_TRUE(zugang->actionInterface()->actionNames().contains(QStringLiteral("Overdub an")));

    // Shift-click: overdub.
    ansicht::klicken(teller, Qt::ShiftModifier);
    a.laufen(3200);
    EXPECT_TRUE(a.m->spur(0).overdub);
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::wiedergabe);
    EXPECT_TRUE(zugang->actionInterface()->actionNames().contains(QStringLiteral("Overdub aus")));
    ansicht::klicken(teller, Qt::ShiftModifier);
    a.laufen(3200, true);
    EXPECT_FALSE(a.m->spur(0).overdub);
    EXPECT_NE(a.m->tonmaschine().abtastwerte(0).werte, schleife);  // the overdub went into the loop

    // A press that moves is a scratch, not a click.
    ansicht::ziehen(teller, QRectF(teller->rect()).center(), {20, 0});
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::wiedergabe);

    // A plain click pauses, a second one plays again.
    ansicht::klicken(teller);
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::pause);
    ansicht::klicken(teller);
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::wiedergabe);

    // Alt-click: deleted.
    ansicht::klicken(teller, Qt::AltModifier);
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::leer);
    EXPECT_TRUE(a.m->tonmaschine().abtastwerte(0).werte.empty());
}

TEST(Spurkachel, GanzeRunde) {
    ganzeRunde(false);
    ganzeRunde(true);
}

}  // namespace

namespace {

// The turntable view takes the placeholder's place and gets its wiring.
TEST(Spurkachel, EingesetzterTellerIstVerdrahtet) {
    ansicht::Modell a;
    a.m->quantisierenSetzen(false);
    Spurkachel k(*a.m, 1);
    zeigen(k, 380);
    // Taken from the placeholder before the swap, because afterwards teller() no longer refers to
    // it.
    const QRect ort = k.teller()->geometry();
    // A bare widget with no name, tooltip or click handling of its own. Whatever is found on it
    // below must have come from tellerEinsetzen, and as a child of the tile it is also deleted
    // with it.
    auto* neu = new QWidget;
    k.tellerEinsetzen(neu);
    QCoreApplication::processEvents();
    EXPECT_EQ(ansicht::finde(k, QStringLiteral("teller2")), neu);
    // Exactly one hit means the placeholder no longer answers to this name; otherwise a lookup
    // could return the old widget.
    EXPECT_EQ(k.findChildren<QWidget*>(QStringLiteral("teller2")).size(), 1);
    EXPECT_EQ(neu->geometry(), ort);
    EXPECT_TRUE(neu->isVisible());
    EXPECT_EQ(neu->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(neu->toolTip().toStdString(),
              "Teller: Klick = aufnehmen → abspielen → Pause. Ziehen = scratchen, auch wenn er steht. Umschalt-Klick = "
              "Overdub, Alt-Klick = löschen, Rechtsklick = weitere Funktionen");
    ansicht::klicken(neu);
    EXPECT_EQ(a.m->spur(1).zustand, Spurzustand::aufnahme);
    // The tile has no parent here and is its own window, so the centre is measured relative to k.
    EXPECT_EQ(a.m->tellerMitten().at(1), neu->mapTo(&k, QPointF(neu->width() / 2.0, neu->height() / 2.0)));
}

TEST(Spurkachel, EffektartImKleinenMenue) {
    ansicht::Modell a;
    Spurkachel k(*a.m, 0);
    // 330 is below the threshold of 345, so the selector appears as a menu; the ASSERT below makes
    // sure of that before the click relies on a popup.
    zeigen(k, 330);
    auto* art = ansicht::finde<Segmentwahl>(k, QStringLiteral("effektart1"));
    ASSERT_TRUE(art->menue());
    ansicht::klicken(art);
    auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menue, nullptr);
    ASSERT_EQ(menue->actions().size(), 2);
    EXPECT_TRUE(menue->actions()[0]->isChecked());
    menue->actions()[1]->trigger();
    menue->close();
    EXPECT_EQ(a.m->spur(0).effektArt, EffektArt::hall);
    // The choice has to come back to the selector as well, not just reach the model.
    EXPECT_EQ(art->auswahl().toStdString(), "hall");
}

}  // namespace

// The turntable in the tile shows what the tile's settings and the crate say:
// the track colour while "farbigeTeller" is on, the beat pulse only with
// "taktPuls" as well, and the colour of a crate record waiting for the loop end.
TEST(Spurkachel, TellerBekommtFarbePulsUndWartendePlatte) {
    ansicht::Modell a;
    // All four combinations. The telling one is {false, true}: the pulse setting is on, but
    // without the track colour the turntable must not pulse.
    const struct {
        bool farbig, puls;
    } faelle[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::to_string(f.farbig) + std::to_string(f.puls));
        Einstellungen::farbigeTeller.schreiben(f.farbig);
        Einstellungen::taktPuls.schreiben(f.puls);
        Spurkachel k(*a.m, 2);
        auto* teller = new Plattenteller(*a.m, 2);
        k.tellerEinsetzen(teller);
        EXPECT_EQ(teller->farbe(), f.farbig ? std::optional<QColor>(Studio::spurFarbe(2)) : std::nullopt);
        EXPECT_EQ(teller->pulsAn(), f.farbig && f.puls);
        EXPECT_FALSE(teller->wartendeFarbe());
        // A change of the settings reaches the turntable at once.
        Einstellungen::farbigeTeller.schreiben(!f.farbig);
        EXPECT_EQ(teller->farbe().has_value(), !f.farbig);
        EXPECT_EQ(teller->pulsAn(), !f.farbig && f.puls);
    }

    Einstellungen::farbigeTeller.schreiben(true);
    Spurkachel k(*a.m, 2);
    auto* teller = new Plattenteller(*a.m, 2);
    k.tellerEinsetzen(teller);
    // A record asked for at the loop end: its slot colour until the swap
    // is over (here it fails, the file is not there).
    a.m->platteWechselnAmEnde(2, 5, "/gibt/es/nicht.wav", {});
    EXPECT_EQ(teller->wartendeFarbe(), std::optional<QColor>(Plattenkiste::farbe(5)));
    // The failed swap is reported later, so this waits until the model no longer lists a record
    // for track 2. The waiting colour must be gone by then without any further help.
    EXPECT_TRUE(dateien::warten([&] { return !a.m->kisteWartet()[2].has_value(); }, 5000));
    EXPECT_FALSE(teller->wartendeFarbe());
}
