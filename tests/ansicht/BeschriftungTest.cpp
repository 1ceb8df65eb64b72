// Titles of menus, buttons and group boxes show an ampersand as written: Qt
// takes a single "&" there for the mark of a shortcut letter ("Rock & Roll"
// would read "Rock _Roll"), and the program uses no such letters.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <memory>

#include "AnsichtHilfen.h"
#include "Beschriftung.h"
#include "Einstellungen.h"
#include "EinstellungenAnsicht.h"
#include "Hauptansicht.h"
#include "Menueleiste.h"
#include "Spurkachel.h"
#include "Videotellerkachel.h"

namespace {

// Whether Qt shows `text` as written: every "&" is doubled.
bool zeigtWoertlich(const QString& text) {
    return !QString(text).remove(QStringLiteral("&&")).contains(QLatin1Char('&'));
}

void menueTexte(const QMenu& menue, QStringList& texte) {
    texte << menue.title();
    for (const QAction* a : menue.actions()) {
        if (a->isSeparator()) continue;
        texte << a->text();
        if (a->menu()) menueTexte(*a->menu(), texte);
    }
}

// Every title Qt reads for shortcut letters under `wurzel`: buttons, group
// boxes and the labels that name a field (their buddy).
void knopfTexte(const QWidget& wurzel, QStringList& texte) {
    for (const QAbstractButton* b : wurzel.findChildren<QAbstractButton*>()) texte << b->text();
    for (const QGroupBox* g : wurzel.findChildren<QGroupBox*>()) texte << g->title();
    for (const QLabel* l : wurzel.findChildren<QLabel*>())
        if (l->buddy()) texte << l->text();
}

TEST(Beschriftung, KaufmannsUndWirdVerdoppelt) {
    const std::pair<const char*, const char*> tafel[] = {
        {"Retro & VHS", "Retro && VHS"},
        {"Licht & Atmosphäre", "Licht && Atmosphäre"},
        {"A&&B", "A&&&&B"},
        {"&", "&&"},
        {"Kein Effekt", "Kein Effekt"},
        {"", ""},
    };
    for (const auto& [roh, erwartet] : tafel) {
        const QString text = Beschriftung::woertlich(QString::fromUtf8(roh));
        EXPECT_EQ(text, QString::fromUtf8(erwartet)) << roh;
        EXPECT_TRUE(zeigtWoertlich(text)) << roh;
    }
}

// The whole window, its menus, the tiles' context menus and the settings,
// with an audio device whose name holds an ampersand.
TEST(Beschriftung, JedesMenueUndJederKnopfZeigtDasUnd) {
    ansicht::Modell m(false, [](AppModell::Umfeld& u) {
        u.geraete = [] { return std::vector<Audiogeraet>{{7, "ALSA:Rock", "Rock & Roll Interface", 2, 2}}; };
    });
    // The video turntable's own menus are drawn in its test; here its tile
    // alone, without building the effect library.
    Einstellungen::videoTeller.schreiben(false);
    Startwache wache;
    QMainWindow haupt;
    auto* ansicht = new Hauptansicht(*m.m, {{}, [] { return true; }, &wache});
    haupt.setCentralWidget(ansicht);
    auto* menues = new Menueleiste(*m.m, *haupt.menuBar(), {}, &haupt);
    haupt.resize(1040, 840);
    haupt.show();
    QCoreApplication::processEvents();
    EinstellungenAnsicht einstellungen(*m.m);

    QStringList texte;
    for (QMenu* menue : {menues->datei(), menues->bearbeiten(), menues->audio(), menues->spuren(), menues->hilfe()}) {
        emit menue->aboutToShow();  // the menus fill as they open
        menueTexte(*menue, texte);
    }
    for (int64_t i = 0; i < 4; ++i) {
        auto* kachel = qobject_cast<Spurkachel*>(ansicht->kachel(i));
        ASSERT_NE(kachel, nullptr) << i;
        std::unique_ptr<QMenu> menue(kachel->kontextMenue(m.m->spur(i), nullptr));
        menueTexte(*menue, texte);
    }
    Videotellerkachel video(*m.m);
    std::unique_ptr<QMenu> videoMenue(video.kontextMenue(nullptr));
    menueTexte(*videoMenue, texte);
    knopfTexte(haupt, texte);
    knopfTexte(einstellungen, texte);

    ASSERT_GT(texte.size(), 60);
    for (const QString& t : texte) EXPECT_TRUE(zeigtWoertlich(t)) << t.toStdString();
    // The device appears in the audio menu as written.
    EXPECT_TRUE(texte.contains(QStringLiteral("Rock && Roll Interface")));
    haupt.close();
    ansicht::einstellungenLeeren();
}

}  // namespace
