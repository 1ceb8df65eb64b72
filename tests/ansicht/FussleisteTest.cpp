// The footer: the level bars' width for a level, that they appear only
// while the fluorescent meter is off, the status line with the model's
// message and set name, and the gesture hint.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>

#include "AnsichtHilfen.h"
#include "Einstellungen.h"
#include "Fussleiste.h"
#include "Pegelbalken.h"
#include "Statuszeile.h"

namespace {

// The rows fix the width as three times the level, limited to 0 to 1, times 90 points: 0.2 gives
// 0.6 and so 54, one third just fills the bar, and 4.0 stays at 90. A negative or NaN level must
// give an empty bar.
TEST(Pegelbalken, BreiteFuerEinenPegel) {
    const struct {
        float wert;
        double breite;
    } faelle[] = {{0.0f, 0.0}, {0.2f, 54.0}, {0.1f, 27.0}, {1.0f / 3.0f, 90.0}, {0.5f, 90.0}, {4.0f, 90.0},
                  {-0.3f, 0.0}, {std::nanf(""), 0.0}};
    // One bar serves all rows, so a row also shows that the level before it leaves no trace: after
    // 4.0 the bar must drop from 90 back to 0.
    Pegelbalken b(QStringLiteral("Eingang"), Qt::red);
    for (const auto& f : faelle) {
        b.wertSetzen(f.wert);
        EXPECT_NEAR(b.fuellBreite(), f.breite, 1e-4) << f.wert;
    }
    EXPECT_EQ(b.balkenFeld().size(), QSizeF(90, 8));

    // The last row left a NaN level behind, hence the new one. Assistive technology reads the
    // filled share, not the raw level: 0.2 is reported as 0.6 of a maximum of 1.0.
    b.wertSetzen(0.2f);
    QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(&b);
    ASSERT_NE(zugang, nullptr);
    EXPECT_EQ(zugang->role(), QAccessible::ProgressBar);
    EXPECT_EQ(zugang->text(QAccessible::Name), QStringLiteral("Eingang"));
    ASSERT_NE(zugang->valueInterface(), nullptr);
    EXPECT_NEAR(zugang->valueInterface()->currentValue().toDouble(), 0.6, 1e-6);
    EXPECT_EQ(zugang->valueInterface()->maximumValue().toDouble(), 1.0);
}

TEST(Fussleiste, PegelNurOhneFluoreszenz) {
    ansicht::Modell a;
    Fussleiste f(*a.m);
    f.resize(1000, 60);
    f.show();
    QCoreApplication::processEvents();
    QWidget* paar = ansicht::finde(f, QStringLiteral("pegelbalken"));
    auto* status = ansicht::finde<Statuszeile>(f, QStringLiteral("status"));
    ASSERT_TRUE(paar && status);
    EXPECT_FALSE(paar->isVisible()) << "the level meter is on by default";
    EXPECT_EQ(f.inhalt()->height(), 34);
    // Kept as the reference for both moves below. mapTo gives the position in the footer's own
    // coordinates, whichever widget holds the status line.
    const int linksMitMeter = status->mapTo(&f, QPoint(0, 0)).x();

    Einstellungen::fluoreszenz.schreiben(false);
    // Qt posts layout requests as events, so the new positions can be read only after these have
    // run.
    QCoreApplication::processEvents();
    ASSERT_TRUE(paar->isVisible());
    EXPECT_GT(status->mapTo(&f, QPoint(0, 0)).x(), linksMitMeter + 180) << "two bars of 90 and the spacing";

    // The bars show the tick's latest live values.
    a.m->live().eingang = 0.2f;
    a.m->live().summe = 0.5f;
    // The tick is called by hand, so the result does not hang on a timer. The sum's 0.5 would be
    // 1.5 bars and is cut to exactly 90.
    f.pegelTakt();
    EXPECT_NEAR(f.eingang()->fuellBreite(), 54.0, 1e-4);
    EXPECT_EQ(f.summe()->fuellBreite(), 90.0);
    EXPECT_EQ(f.eingang()->titel().toStdString(), "Eingang");
    EXPECT_EQ(f.summe()->titel().toStdString(), "Summe");

    Einstellungen::fluoreszenz.schreiben(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(paar->isVisible());
    EXPECT_EQ(status->mapTo(&f, QPoint(0, 0)).x(), linksMitMeter);
}

TEST(Fussleiste, StatuszeileUndHinweis) {
    ansicht::Modell a;
    Fussleiste f(*a.m);
    f.resize(1000, 60);
    f.show();
    auto* status = ansicht::finde<Statuszeile>(f, QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().toStdString(), "Bereit. Klick auf einen Teller startet die Aufnahme.");
    a.spielt(0, 4.5);
    EXPECT_EQ(status->text().toStdString(), "Hauptschleife 4.50 s");
    // A message only covers the loop length. Clearing it with an empty string must bring the same
    // line back.
    a.m->meldungSetzen(QStringLiteral("Gesichert."));
    EXPECT_EQ(status->text().toStdString(), "Gesichert.");
    a.m->meldungSetzen(QString());
    EXPECT_EQ(status->text().toStdString(), "Hauptschleife 4.50 s");

    EXPECT_EQ(f.hinweis()->text().toStdString(),
              "Klick: aufnehmen → abspielen → Pause · Ziehen: scratchen · Umschalt-Klick Overdub · Alt-Klick löschen · "
              "Tasten 1–4 · Strg+S sichern · Kopfhörer empfohlen");
}

}  // namespace
