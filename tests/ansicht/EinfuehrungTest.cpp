// The introduction: its eight pages, the card following the model's page and
// its buttons, dots and check box, the backdrop that swallows clicks, keys
// through the key monitor with the card on screen, and the start-up rule.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QImage>
#include <QPushButton>
#include <QVariantAnimation>

#include <map>
#include <string>

#include "AnsichtHilfen.h"
#include "Einfuehrung.h"
#include "EinfuehrungAnsicht.h"
#include "Einstellungen.h"
#include "ModellHilfen.h"
#include "TastenHilfen.h"

namespace {

// Lets the card's entrance or exit run to its end.
void auftrittBeenden(EinfuehrungAnsicht& karte) {
    QVariantAnimation* a = karte.auftritt();
    if (a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->duration());
}

TEST(Einfuehrung, AchtSeiten) {
    const auto& seiten = Einfuehrung::seiten();
    ASSERT_EQ(static_cast<int64_t>(seiten.size()), AppModell::kEinfuehrungSeiten);
    for (const auto& s : seiten) {
        EXPECT_GE(s.punkte.size(), 3) << s.titel.toStdString();
        EXPECT_LE(s.punkte.size(), 4) << s.titel.toStdString();
    }
    EXPECT_EQ(seiten[0].titel, "Was Vindora anders macht");
    EXPECT_EQ(seiten[1].punkte[3], "Umschalt-Klick: Overdub · Alt-Klick: Teller löschen · Strg+Z: zurück");
    EXPECT_EQ(seiten[2].punkte[0], "▶ Alle oben in der Kopfleiste (oder Strg+⏎) startet alle gemeinsam");
    EXPECT_EQ(seiten[7].punkte[3], "Diese Einführung jederzeit wieder: Menü Hilfe › Einführung …");
}

TEST(EinfuehrungAnsicht, BlaetternUndSchliessen) {
    ansicht::Modell m;
    EinfuehrungAnsicht karte(*m.m);
    karte.resize(1040, 800);
    EXPECT_TRUE(karte.isHidden());
    m.m->einfuehrungZeigen();
    ASSERT_FALSE(karte.isHidden());
    EXPECT_EQ(karte.zaehler()->text(), "1 / 8");
    EXPECT_TRUE(karte.zurueck()->isHidden()) << "no way back from page 1";
    EXPECT_EQ(karte.weiter()->text(), "Weiter");
    EXPECT_EQ(karte.titel()->text(), "Was Vindora anders macht");
    EXPECT_EQ(karte.punkte().size(), 4);
    EXPECT_EQ(karte.schliessen()->toolTip(), "Einführung schliessen (Esc)");

    for (int i = 0; i < 7; ++i) ansicht::klicken(karte.weiter());
    EXPECT_EQ(karte.zaehler()->text(), "8 / 8");
    EXPECT_EQ(karte.weiter()->text(), "Los geht’s");
    EXPECT_FALSE(karte.zurueck()->isHidden());
    EXPECT_EQ(karte.titel()->text(), "Mitschneiden und Hilfe");
    EXPECT_EQ(karte.punkte().size(), 4);
    EXPECT_EQ(karte.punkte()[2], "Knopf Handbuch rechts: alles ausführlich als PDF");
    ansicht::klicken(karte.zurueck());
    EXPECT_EQ(m.m->einfuehrungSeite(), 6);
    ansicht::klicken(karte.weiter());
    ansicht::klicken(karte.weiter());
    EXPECT_FALSE(m.m->einfuehrungOffen()) << "the last page's button closes";
    auftrittBeenden(karte);
    EXPECT_TRUE(karte.isHidden());
    EXPECT_EQ(m.m->einfuehrungSeite(), 7) << "closing keeps the page";

    // Opening again starts at page 1; the close button closes.
    m.m->einfuehrungZeigen();
    EXPECT_EQ(karte.zaehler()->text(), "1 / 8");
    ansicht::klicken(karte.schliessen());
    EXPECT_FALSE(m.m->einfuehrungOffen());
}

TEST(EinfuehrungAnsicht, PunkteUndHintergrund) {
    ansicht::Modell m;
    QWidget fenster;
    fenster.resize(1040, 800);
    int klicks = 0;
    struct Zaehler : QObject {
        int& n;
        explicit Zaehler(int& z) : n(z) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress) ++n;
            return false;
        }
    } zaehler(klicks);
    fenster.installEventFilter(&zaehler);
    auto* karte = new EinfuehrungAnsicht(*m.m, &fenster);
    karte->setGeometry(fenster.rect());
    m.m->einfuehrungZeigen();
    fenster.show();
    QCoreApplication::processEvents();

    // The dot of page 6 jumps there directly, and back to the first.
    QWidget* leiste = karte->punkteLeiste();
    const double mitte = leiste->width() / 2.0;
    // With page 1 current: 18 + 7 × 6 + 6 × 7 = 102 wide; page 6's dot starts
    // 18 + 6 + 4 × 13 = 76 in.
    ansicht::klicken(leiste, QPointF(mitte - 51 + 76 + 3.5, 17.5));
    EXPECT_EQ(m.m->einfuehrungSeite(), 5);
    EXPECT_EQ(karte->zaehler()->text(), "6 / 8");
    ansicht::klicken(leiste, QPointF(mitte - 51 + 3.5, 17.5));
    EXPECT_EQ(m.m->einfuehrungSeite(), 0);

    // A click beside the card does nothing and reaches nothing below.
    ansicht::klicken(karte, QPointF(20, 20));
    EXPECT_TRUE(m.m->einfuehrungOffen());
    EXPECT_EQ(klicks, 0);
    EXPECT_EQ(m.m->einfuehrungSeite(), 0);

    // The check box stores the opposite of what it shows.
    EXPECT_FALSE(karte->nichtMehr()->isChecked());
    karte->nichtMehr()->click();
    EXPECT_FALSE(Einstellungen::einfuehrung.lesen());
    EXPECT_TRUE(m.m->einfuehrungOffen()) << "ticking it does not close the card";
    karte->nichtMehr()->click();
    EXPECT_TRUE(Einstellungen::einfuehrung.lesen());
}

// The card enters in 0.25 s and leaves in 0.2 s, easing out: ahead of a
// linear fade halfway, the backdrop and the card fading together, the card
// scaled from 0.96. While it leaves it is still drawn but lets clicks
// through; opening again while it leaves turns it round from where it is.
TEST(EinfuehrungAnsicht, EinUndAusblendenMitAusklingen) {
    // The ease-out curve against its Bézier (0, 0), (0.58, 1), (1, 1), solved here by bisection.
    // x(t) = 3(1-t)t² 0.58 + t³, y(t) = 3(1-t)t² + t³.
    const auto bezier = [](double x) {
        double lo = 0, hi = 1;
        for (int i = 0; i < 60; ++i) {
            const double t = (lo + hi) / 2;
            const double xt = 3 * (1 - t) * t * t * 0.58 + t * t * t;
            (xt < x ? lo : hi) = t;
        }
        const double t = (lo + hi) / 2;
        return 3 * (1 - t) * t * t + t * t * t;
    };
    const QEasingCurve k = EinfuehrungAnsicht::ausklingen();
    for (const double x : {0.1, 0.25, 0.5, 0.75, 0.9}) {
        EXPECT_NEAR(k.valueForProgress(x), bezier(x), 1e-3) << x;
        EXPECT_GT(k.valueForProgress(x), x) << "ahead of linear";
    }
    EXPECT_NEAR(k.valueForProgress(0.0), 0.0, 1e-9);
    EXPECT_NEAR(k.valueForProgress(1.0), 1.0, 1e-9);

    ansicht::Modell m;
    QWidget fenster;
    fenster.resize(1040, 800);
    auto* karte = new EinfuehrungAnsicht(*m.m, &fenster);
    karte->setGeometry(fenster.rect());
    fenster.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(karte->isHidden());

    const auto bild = [&] {
        QImage b(fenster.size(), QImage::Format_ARGB32_Premultiplied);
        b.fill(Qt::white);
        karte->render(&b, karte->pos(), QRegion(), QWidget::DrawChildren);
        return b;
    };
    m.m->einfuehrungZeigen();
    QVariantAnimation* a = karte->auftritt();
    ASSERT_FALSE(karte->isHidden());
    ASSERT_EQ(a->state(), QAbstractAnimation::Running);
    EXPECT_EQ(a->duration(), 250);
    EXPECT_EQ(karte->sichtbarkeit(), 0.0);
    EXPECT_EQ(bild().pixel(20, 20), qRgb(255, 255, 255)) << "the backdrop starts clear";
    a->setCurrentTime(125);
    EXPECT_NEAR(karte->sichtbarkeit(), bezier(0.5), 1e-3);
    // The backdrop at 0.55 x the entrance: white under black of that alpha.
    const int halb = qRed(bild().pixel(20, 20));
    EXPECT_NEAR(halb, 255 * (1 - 0.55 * bezier(0.5)), 3);
    EXPECT_TRUE(karte->karte()->isHidden()) << "the card enters as a picture";
    a->setCurrentTime(250);
    EXPECT_EQ(a->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(karte->sichtbarkeit(), 1.0);
    EXPECT_FALSE(karte->karte()->isHidden());
    EXPECT_NEAR(qRed(bild().pixel(20, 20)), 255 * 0.45, 3);

    m.m->einfuehrungSchliessen();
    ASSERT_EQ(a->state(), QAbstractAnimation::Running);
    EXPECT_EQ(a->duration(), 200);
    EXPECT_FALSE(karte->isHidden()) << "still fading out";
    EXPECT_TRUE(karte->testAttribute(Qt::WA_TransparentForMouseEvents));
    a->setCurrentTime(100);
    EXPECT_NEAR(karte->sichtbarkeit(), 1.0 - bezier(0.5), 1e-3);
    // Opened again halfway out: back in from there.
    m.m->einfuehrungZeigen();
    EXPECT_EQ(a->state(), QAbstractAnimation::Running);
    EXPECT_NEAR(a->startValue().toDouble(), 1.0 - bezier(0.5), 1e-3);
    EXPECT_FALSE(karte->testAttribute(Qt::WA_TransparentForMouseEvents));
    a->setCurrentTime(250);
    EXPECT_EQ(karte->sichtbarkeit(), 1.0);
    m.m->einfuehrungSchliessen();
    a->setCurrentTime(200);
    EXPECT_TRUE(karte->isHidden());
    EXPECT_EQ(karte->sichtbarkeit(), 0.0);
}

// Keys go through the application's filter to the model while the card
// shows; the card follows.
TEST_F(Monitore, EinfuehrungskarteFolgtDenTasten) {
    a->m->einfuehrungAnsichtSetzen(false);
    EinfuehrungAnsicht karte(*a->m);
    ASSERT_TRUE(a->m->einfuehrungOffen());
    ASSERT_FALSE(karte.isHidden());
    EXPECT_TRUE(taste(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_EQ(karte.zaehler()->text(), "2 / 8");
    EXPECT_TRUE(taste(Qt::Key_Right, {}));
    EXPECT_TRUE(taste(Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier));
    EXPECT_EQ(karte.zaehler()->text(), "4 / 8");
    EXPECT_TRUE(taste(Qt::Key_Left, {}));
    EXPECT_EQ(karte.zaehler()->text(), "3 / 8");
    // Digits and the space bar are swallowed: no recording, no tap.
    EXPECT_TRUE(taste(Qt::Key_1, QStringLiteral("1")));
    EXPECT_TRUE(taste(Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_TRUE(taste(Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::leer);
    EXPECT_EQ(karte.zaehler()->text(), "3 / 8");
    // Strg shortcuts pass on to the menus.
    EXPECT_FALSE(taste(Qt::Key_S, QStringLiteral("s"), Qt::ControlModifier));
    EXPECT_TRUE(a->m->einfuehrungOffen());
    EXPECT_TRUE(taste(Qt::Key_Escape, QStringLiteral("\x1b")));
    auftrittBeenden(karte);
    EXPECT_TRUE(karte.isHidden());
    // Closed: the digit records again.
    EXPECT_TRUE(taste(Qt::Key_1, QStringLiteral("1")));
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::aufnahme);
}

// Whether the card opens at launch, from the environment and the setting.
TEST(Einfuehrung, BeimStart) {
    const struct {
        std::map<std::string, std::string> env;
        bool einstellung;
        bool offen;
    } faelle[] = {
        {{}, true, true},
        {{}, false, false},
        {{{"VINDORA_STUMM", "1"}, {"VINDORA_ASSIGN", "/tmp/x"}}, true, true},
        {{{"VINDORA_STUMM", "1"}, {"VINDORA_ASSIGN", "/tmp/x"}}, false, false},
        {{{"VINDORA_DEMO", "1"}}, true, false},
        {{{"VINDORA_EINFUEHRUNG", "1"}}, false, true},
        {{{"VINDORA_EINFUEHRUNG", "1"}, {"VINDORA_DEMO", "1"}}, true, true},
        {{{"VINDORA_EINFUEHRUNG", "0"}}, true, false},
        {{{"VINDORA_EINFUEHRUNG", ""}}, true, false},
        {{{"VINDORA_EINFUEHRUNG", "ja"}}, true, false},
    };
    for (const auto& f : faelle) {
        modell::einstellungenLeeren();
        Einstellungen::einfuehrung.schreiben(f.einstellung);
        std::string name;
        for (const auto& [k, v] : f.env) name += k + "=" + v + " ";
        modell::Aufbau a(48000.0, f.env);
        a.starten();
        EXPECT_EQ(a.m->einfuehrungWartet(), f.offen) << name << f.einstellung;
        EXPECT_EQ(a.m->einfuehrungSeite(), 0);
    }
    modell::einstellungenLeeren();
}

}  // namespace
