// One crate slot on its own: what a click does in each state, the context
// menu's entries, the hover look and its spring, the loaded slot's dot and
// label, and what assistive technology is told.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMenu>

#include <string>
#include <vector>

#include "AnsichtHilfen.h"
#include "PlattenFach.h"
#include "Plattenkiste.h"
#include "Studio.h"

namespace {

namespace fs = std::filesystem;

// Every action call, in order ("laden", "zuweisen", "leeren", "ablegen N").
struct Aufrufe {
    std::vector<std::string> liste;
    PlattenFach::Aktionen aktionen() {
        // The callbacks are matched by position, so their order must follow Aktionen. They capture
        // this, which is why the tests declare the recorder before the slot. The turntable number
        // is logged as passed, counted from 0.
        return {[this] { liste.push_back("laden"); }, [this] { liste.push_back("zuweisen"); },
                [this] { liste.push_back("leeren"); },
                [this](int64_t t) { liste.push_back("ablegen " + std::to_string(t)); }};
    }
};

std::vector<std::string> eintraege(QMenu* menue) {
    std::vector<std::string> e;
    // A separator has no useful text; the dash makes its position in the menu comparable.
    for (QAction* a : menue->actions()) e.push_back(a->isSeparator() ? "—" : a->text().toStdString());
    return e;
}

void schweben(QWidget* w, bool an) {
    if (an) {
        // The event is sent straight to the widget and handled before sendEvent() returns, so the
        // real mouse pointer plays no part.
        QEnterEvent e(QPointF(10, 10), QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
}

// The widget and its children on a transparent image (no window background).
QImage bildVon(QWidget& w) {
    QImage bild(w.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it to transparent lets the tests read from the
    // alpha what the slot itself has painted.
    bild.fill(Qt::transparent);
    w.render(&bild, QPoint(), QRegion(), QWidget::DrawChildren);
    return bild;
}

// Keeps the event loop turning for at least `ms` milliseconds, so that timers and animations
// advance; a plain sleep would freeze them.
void warten(int ms) {
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(PlattenFach, KlickJeNachZustand) {
    // The first case sets both flags: a record in the slot wins over filing directly, so the click
    // loads.
    const struct {
        const char* name;
        bool platte, direkt;
        const char* aufruf;
        const char* hilfe;
    } faelle[] = {
        {"Platte", true, true, "laden",
         "Klick legt die Platte auf (Autoslice aus). Rechtsklick: Schleife eines Tellers hier ablegen, ersetzen oder "
         "leeren"},
        {"leer, eigene Schleife", false, true, "ablegen 2",
         "Leeres Fach: Klick legt die Aufnahme dieses Tellers hier ab (als WAV in der Kiste gespeichert). Rechtsklick: "
         "WAV-Datei zuweisen"},
        {"leer", false, false, "zuweisen",
         "Leeres Fach: Klick weist eine WAV zu. Rechtsklick: Schleife eines Tellers hier ablegen"},
    };
    for (const auto& f : faelle) {
        Aufrufe a;
        // Slot index 4 becomes "fach5", turntable index 2 is what "ablegen 2" reports, and 76 is
        // the side of the record's square in pixels.
        PlattenFach fach(4, 2, 76, a.aktionen());
        PlattenFach::Stand s;
        if (f.platte) s.datei = fs::path("/kiste/Teller 3/Fach 5/Bass.wav");
        s.direktAblegen = f.direkt;
        fach.standSetzen(s);
        fach.show();
        EXPECT_EQ(fach.objectName().toStdString(), "fach5");
        ansicht::klicken(&fach);
        // The default action never files a loop.
        fach.standardAktion();
        // Only the record decides here. With a loop of its own and no record, the click files
        // ("ablegen 2") but the default action assigns.
        const std::string standard = f.platte ? "laden" : "zuweisen";
        // Comparing the whole list also proves that click and default action each made exactly one
        // call, in this order.
        EXPECT_EQ(a.liste, (std::vector<std::string>{f.aufruf, standard})) << f.name;
        EXPECT_EQ(fach.toolTip().toStdString(), f.hilfe) << f.name;
        EXPECT_EQ(fach.platte() != nullptr, f.platte) << f.name;
        // A right click does nothing but the menu.
        a.liste.clear();
        ansicht::maus(&fach, QEvent::MouseButtonPress, QPointF(40, 40), Qt::NoModifier, Qt::RightButton);
        ansicht::maus(&fach, QEvent::MouseButtonRelease, QPointF(40, 40), Qt::NoModifier, Qt::RightButton);
        EXPECT_TRUE(a.liste.empty()) << f.name;
    }
}

TEST(PlattenFach, KontextmenueInDieserReihenfolge) {
    Aufrufe a;
    PlattenFach fach(0, 0, 76, a.aktionen());
    PlattenFach::Stand s;
    // Counted from 0, while the menu counts from 1: 0, 2 and 4 appear as Teller 1, 3 and 5.
    s.belegteTeller = {0, 2, 4};
    fach.standSetzen(s);
    QWidget eltern;
    QMenu* menue = fach.kontextMenue(&eltern);
    EXPECT_EQ(eintraege(menue),
              (std::vector<std::string>{"Schleife von Teller 1 hier ablegen", "Schleife von Teller 3 hier ablegen",
                                        "Schleife von Teller 5 hier ablegen", "—", "WAV zuweisen …"}));
    // Positions include the separator: 1 is Teller 3, reported as index 2; 3 is the dash; 4 is the
    // WAV entry.
    menue->actions().at(1)->trigger();
    menue->actions().at(4)->trigger();
    EXPECT_EQ(a.liste, (std::vector<std::string>{"ablegen 2", "zuweisen"}));

    // With a record and no turntable playing.
    s.belegteTeller.clear();
    s.datei = fs::path("/kiste/Teller 1/Fach 1/Beat.wav");
    fach.standSetzen(s);
    // The entries come from the state at the time of the call, so a new menu is needed after
    // standSetzen().
    menue = fach.kontextMenue(&eltern);
    // With no loop to file, the separator goes as well.
    EXPECT_EQ(eintraege(menue),
              (std::vector<std::string>{"Andere WAV zuweisen …", "Fach leeren", "Im Dateimanager zeigen"}));
    a.liste.clear();
    menue->actions().at(1)->trigger();
    EXPECT_EQ(a.liste, (std::vector<std::string>{"leeren"}));
}

TEST(PlattenFach, SchwebenHebtUndDreht) {
    // look() needs no slot. It is checked at both ends of the hover value, between which the
    // spring below moves.
    const PlattenFach::Look ruhe = PlattenFach::look(0.0), ueber = PlattenFach::look(1.0);
    EXPECT_DOUBLE_EQ(ruhe.ring, 0.55);
    EXPECT_DOUBLE_EQ(ruhe.fuellung, 0.06);
    EXPECT_DOUBLE_EQ(ruhe.symbol, 0.75);
    EXPECT_DOUBLE_EQ(ruhe.massstab, 1.0);
    EXPECT_DOUBLE_EQ(ueber.ring, 0.95);
    EXPECT_DOUBLE_EQ(ueber.fuellung, 0.14);
    EXPECT_DOUBLE_EQ(ueber.symbol, 1.0);
    EXPECT_DOUBLE_EQ(ueber.massstab, 1.06);

    Aufrufe a;
    PlattenFach fach(1, 0, 76, a.aktionen());
    PlattenFach::Stand s;
    s.datei = fs::path("/kiste/Teller 1/Fach 2/Kick.wav");
    fach.standSetzen(s);
    fach.show();
    ASSERT_NE(fach.platte(), nullptr);
    EXPECT_EQ(fach.platte()->width(), 76);
    EXPECT_EQ(fach.cursor().shape(), Qt::PointingHandCursor);

    schweben(&fach, true);
    EXPECT_TRUE(fach.ueber());
    // The record turns as soon as the pointer enters, before any event has moved the spring.
    EXPECT_TRUE(fach.platte()->dreht());
    // The spring overshoots a little (damping 0.72) and settles on 1.
    double hoechste = 0.0;
    QElapsedTimer uhr;
    uhr.start();
    // The loop ends once the spring rests exactly on 1, or after 1.5 seconds. The test on hoechste
    // forces at least one sample.
    while (uhr.elapsed() < 1500 && (fach.schwebe() != 1.0 || hoechste == 0.0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        hoechste = std::max(hoechste, fach.schwebe());
    }
    EXPECT_EQ(fach.schwebe(), 1.0);
    // A spring released from rest with damping 0.72 overshoots by about 4 percent, so the peak is
    // expected near 1.04.
    EXPECT_GT(hoechste, 1.0);
    EXPECT_LT(hoechste, 1.1);
    // 76 * 1.06 is 80.56; the widget's width is a whole number, so 80 and 81 both pass.
    EXPECT_NEAR(fach.platte()->width(), 76 * 1.06, 1.0);

    schweben(&fach, false);
    EXPECT_FALSE(fach.platte()->dreht());
    // Spinning is switched off at once, but the hover value needs time to spring back to exactly
    // 0.
    warten(900);
    EXPECT_EQ(fach.schwebe(), 0.0);

    // Closing under the pointer leaves it at rest.
    schweben(&fach, true);
    // No Leave is sent and no events run before the checks, so hiding itself must reset the slot,
    // and the hover value must jump to 0 instead of springing.
    fach.hide();
    EXPECT_FALSE(fach.ueber());
    EXPECT_FALSE(fach.platte()->dreht());
    EXPECT_EQ(fach.schwebe(), 0.0);
}

TEST(PlattenFach, GeladenUndBeschriftung) {
    Aufrufe a;
    PlattenFach fach(2, 0, 76, a.aktionen());
    fach.show();
    EXPECT_EQ(fach.beschriftung().toStdString(), "Fach 3");
    EXPECT_EQ(fach.accessibleName().toStdString(), "Fach 3, leer");
    EXPECT_TRUE(fach.accessibleDescription().isEmpty());
    EXPECT_EQ(fach.ladepunkt(), nullptr);

    PlattenFach::Stand s;
    s.datei = fs::path("/kiste/Teller 1/Fach 3/Ein sehr langer Name fuer eine Platte mit Ende.wav");
    s.geladen = true;
    fach.standSetzen(s);
    // Assistive technology gets the full file name without its extension, even though the visible
    // label is shortened.
    EXPECT_EQ(fach.accessibleName().toStdString(), "Fach 3: Ein sehr langer Name fuer eine Platte mit Ende");
    EXPECT_EQ(fach.accessibleDescription().toStdString(), "liegt auf dem Teller");
    ASSERT_NE(fach.ladepunkt(), nullptr);
    // The dot sits on the square's bottom-right corner, over the record.
    const QRect platte = fach.platte()->geometry();
    const QPoint punktMitte = fach.ladepunkt()->geometry().center();
    // The centre lies 6 pixels inside the edges. QRect::right() is left + width - 1, so a record
    // at 0 with width 76 puts it near x = 69.
    EXPECT_NEAR(punktMitte.x(), platte.right() - 6, 2);
    EXPECT_NEAR(punktMitte.y(), platte.bottom() - 6, 2);
    // Qt paints sibling widgets in child order, so the last child lies on top.
    EXPECT_EQ(fach.children().indexOf(fach.ladepunkt()), fach.children().size() - 1) << "drawn last";
    // Shortened in the middle: beginning and end stay visible.
    const QString gezeigt = fach.gezeigteBeschriftung();
    EXPECT_TRUE(gezeigt.startsWith(QStringLiteral("Ein"))) << gezeigt.toStdString();
    EXPECT_TRUE(gezeigt.endsWith(QStringLiteral("Ende"))) << gezeigt.toStdString();
    EXPECT_TRUE(gezeigt.contains(QChar(0x2026))) << gezeigt.toStdString();

    // The label in the slot colour, semibold: sampled under the square.
    const QImage bild = bildVon(fach);
    const QColor c = Plattenkiste::farbe(2);
    bool farbig = false;
    // The square covers y from 4 to 80; starting at 84 leaves out the record and its dot.
    for (int y = 84; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x) {
            const QColor p = bild.pixelColor(x, y);
            // The alpha limit skips the soft edges of the letters; one solid pixel close to the
            // slot colour is enough.
            if (p.alpha() > 200 && std::abs(p.red() - c.red()) < 20 && std::abs(p.green() - c.green()) < 20 &&
                std::abs(p.blue() - c.blue()) < 20)
                farbig = true;
        }
    EXPECT_TRUE(farbig);

    // Emptied: no dot, no record.
    fach.standSetzen({});
    EXPECT_EQ(fach.ladepunkt(), nullptr);
    EXPECT_EQ(fach.platte(), nullptr);
}

TEST(PlattenFach, LeererRingAnMesspunkten) {
    Aufrufe a;
    PlattenFach fach(5, 0, 76, a.aktionen());
    fach.show();
    const QImage bild = bildVon(fach);
    // The plus in the middle of the square, in the slot colour (slot 5 is blue).
    const QRectF q((fach.width() - 76) / 2.0, 4, 76, 76);
    const QColor mitte = bild.pixelColor(q.center().toPoint());
    EXPECT_GT(mitte.blue(), 150);
    EXPECT_LT(mitte.red(), 80);
    // The faint fill between ring and symbol, and nothing outside the ring.
    const QColor fuellung = bild.pixelColor(QPoint(static_cast<int>(q.center().x() + 20), static_cast<int>(q.center().y() + 20)));
    // The point is about 28 pixels from the centre, inside the ring's radius of roughly 38. A fill
    // of 0.06 gives an alpha near 15 of 255.
    EXPECT_GT(fuellung.alpha(), 5);
    EXPECT_LT(fuellung.alpha(), 30);
    // Two pixels in from the corner is about 51 pixels from the centre, well beyond the ring.
    EXPECT_EQ(bild.pixelColor(q.topLeft().toPoint() + QPoint(2, 2)).alpha(), 0);

    // The arrow replaces the plus: its left arm is gone at the plus's left end.
    PlattenFach::Stand s;
    s.direktAblegen = true;
    fach.standSetzen(s);
    const QImage pfeil = bildVon(fach);
    const QPoint links = q.center().toPoint() - QPoint(6, 0);
    // Six pixels left of the centre lies on the plus's horizontal arm; the picture taken before
    // the state change serves as the comparison.
    EXPECT_GT(bild.pixelColor(links).alpha(), 150);
    EXPECT_LT(pfeil.pixelColor(links).alpha(), 40);
}

TEST(PlattenFach, ZugangMitAktionen) {
    Aufrufe a;
    PlattenFach fach(0, 0, 76, a.aktionen());
    PlattenFach::Stand s;
    // With this state a mouse click would file the loop, which makes the difference to the
    // accessible press visible.
    s.direktAblegen = true;
    fach.standSetzen(s);
    fach.show();
    QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(&fach);
    ASSERT_NE(zugang, nullptr);
    EXPECT_EQ(zugang->role(), QAccessible::Button);
    EXPECT_EQ(zugang->childCount(), 0);
    EXPECT_EQ(zugang->text(QAccessible::Name).toStdString(), "Fach 1, leer");
    QAccessibleActionInterface* aktionen = zugang->actionInterface();
    ASSERT_NE(aktionen, nullptr);
    EXPECT_EQ(aktionen->actionNames().size(), 2);
    EXPECT_EQ(aktionen->actionNames().at(1).toStdString(), "WAV zuweisen …");
    aktionen->doAction(QAccessibleActionInterface::pressAction());
    aktionen->doAction(QStringLiteral("WAV zuweisen …"));
    // Both calls end in assigning: pressing runs the default action, which does not file, and the
    // named action carries the menu entry's text.
    EXPECT_EQ(a.liste, (std::vector<std::string>{"zuweisen", "zuweisen"}));
}

}  // namespace
