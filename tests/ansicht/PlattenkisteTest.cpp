// The crate button and its popover on the model, with a crate of the test's
// own: drops, a full crate, one popover at a time, picking a record (at
// once or at the loop end), filing a loop, and the file panel.

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>

#include <cmath>
#include <optional>

#include "AnsichtHilfen.h"
#include "DateiHilfen.h"
#include "Hauptansicht.h"
#include "PlattenFach.h"
#include "PlattenkisteAnsicht.h"
#include "PlattenkisteKnopf.h"
#include "Plattenkiste.h"
#include "Studio.h"
#include "WavDatei.h"

namespace {

namespace fs = std::filesystem;

std::vector<float> ton(int64_t n, float hoehe = 0.2f) {
    std::vector<float> w(static_cast<size_t>(n));
    for (size_t i = 0; i < w.size(); ++i) w[i] = hoehe * static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    return w;
}

fs::path wav(const fs::path& p, int64_t n = 24000, float hoehe = 0.2f) {
    fs::create_directories(p.parent_path());
    WavDatei::schreibe(ton(n, hoehe), 48000.0, p);
    return p;
}

QUrl url(const fs::path& p) { return QUrl::fromLocalFile(QString::fromStdString(p.string())); }

void ereignisse(int ms) {
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A click on the crate button; the popover opens on the next turn of the loop.
void auf(PlattenkisteKnopf* knopf) {
    ansicht::klicken(knopf);
    QCoreApplication::processEvents();
}

template <class Bedingung>
bool bis(Bedingung b, int ms = 3000) {
    QElapsedTimer uhr;
    uhr.start();
    while (!b() && uhr.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return b();
}

TEST(Plattenkiste, DropFuelltDieNaechstenFaecher) {
    dateien::Ordner o;
    wav(o.fach(1, 0) / "Eins.wav");
    wav(o.fach(1, 1) / "Zwei.wav");
    ansicht::Modell a;
    a.m->kisteLesen();
    PlattenkisteKnopf knopf(*a.m, 1);
    knopf.show();
    EXPECT_EQ(knopf.objectName().toStdString(), "kiste2");
    EXPECT_EQ(knopf.accessibleName().toStdString(), "Plattenkiste Teller 2");
    EXPECT_EQ(knopf.toolTip().toStdString(), "Plattenkiste: acht WAVs je Teller, ein Klick legt auf");
    EXPECT_EQ(knopf.size(), QSize(28, 28));

    const fs::path drei = wav(o.basis / "Drei.WAV"), vier = wav(o.basis / "Vier.wav"), fuenf = wav(o.basis / "Fuenf.wav");
    dateien::legen(o.basis / "Handbuch.pdf", "%PDF-1.4\n");
    QMimeData daten;
    daten.setUrls({url(drei), url(o.basis / "Handbuch.pdf"), QUrl(QStringLiteral("https://example.org/Sechs.wav")),
                   url(vier), url(fuenf)});

    // Hovering files light the outline; leaving puts it out.
    QDragEnterEvent rein(QPoint(14, 14), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&knopf, &rein);
    EXPECT_TRUE(rein.isAccepted());
    EXPECT_TRUE(knopf.zieltreffer());
    QDragLeaveEvent raus;
    QCoreApplication::sendEvent(&knopf, &raus);
    EXPECT_FALSE(knopf.zieltreffer());

    QCoreApplication::sendEvent(&knopf, &rein);
    QDropEvent drop(QPointF(14, 14), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&knopf, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(knopf.zieltreffer());
    const auto& reihe = a.m->kiste()[1];
    EXPECT_EQ(reihe[2], o.fach(1, 2) / "Drei.wav");
    EXPECT_EQ(reihe[3], o.fach(1, 3) / "Vier.wav");
    EXPECT_EQ(reihe[4], o.fach(1, 4) / "Fuenf.wav");
    for (size_t f = 5; f < 8; ++f) EXPECT_FALSE(reihe[f].has_value()) << f;
    EXPECT_FALSE(fs::exists(o.fach(1, 5))) << "neither the PDF nor the web address went in";

    // A drop of nothing usable is refused.
    QMimeData nurPdf;
    nurPdf.setUrls({url(o.basis / "Handbuch.pdf")});
    EXPECT_FALSE(knopf.dateienAblegen(nurPdf.urls()));
}

// "P<f>.wav", appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "P" + string.
std::string plattenName(int f) {
    std::string n = "P";
    n += std::to_string(f);
    n += ".wav";
    return n;
}

TEST(Plattenkiste, VolleKisteNimmtNichts) {
    dateien::Ordner o;
    for (int f = 0; f < 8; ++f) wav(o.fach(0, f) / plattenName(f), 100);
    ansicht::Modell a;
    a.m->kisteLesen();
    PlattenkisteKnopf knopf(*a.m, 0);
    knopf.show();
    const fs::path neu = wav(o.basis / "Neu.wav");
    QMimeData daten;
    daten.setUrls({url(neu)});
    QDragEnterEvent rein(QPoint(14, 14), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&knopf, &rein);
    QDropEvent drop(QPointF(14, 14), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&knopf, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(a.m->meldung().toStdString(), "Plattenkiste Teller 1 ist voll. Rechtsklick auf eine Platte ersetzt sie.");
    for (int f = 0; f < 8; ++f) EXPECT_EQ(a.m->kiste()[0][static_cast<size_t>(f)]->filename().string(), plattenName(f));
}

TEST(Plattenkiste, EinPopoverZurZeit) {
    dateien::Ordner o;
    wav(o.fach(0, 0) / "Eins.wav");
    ansicht::Modell a;
    // In an active window, as in the program: a popover closing hands the
    // activation back to it (with no active window at all, the platform
    // would close every popover).
    QWidget fenster;
    auto* k1 = new PlattenkisteKnopf(*a.m, 0, 28.0, &fenster);
    auto* k3 = new PlattenkisteKnopf(*a.m, 2, 28.0, &fenster);
    k3->move(0, 40);
    fenster.show();
    fenster.activateWindow();
    QCoreApplication::processEvents();
    auf(k1);
    EXPECT_EQ(a.m->kisteOffen(), 0);
    ASSERT_NE(k1->popover(), nullptr);
    EXPECT_TRUE(k1->popover()->isVisible());
    ASSERT_NE(k1->ansicht(), nullptr);
    // Shown: the crate was read again, the slots show it.
    EXPECT_EQ(k1->ansicht()->fach(0)->stand().datei, o.fach(0, 0) / "Eins.wav");
    EXPECT_FALSE(k1->ansicht()->fach(1)->stand().datei.has_value());
    EXPECT_EQ(k1->ansicht()->hinweis(), PlattenkisteAnsicht::hinweisOhnePfeil());
    EXPECT_EQ(k1->ansicht()->findChild<QLabel*>(QStringLiteral("kistenTeller"))->text().toStdString(), "Teller 1");
    EXPECT_LE(k1->ansicht()->findChild<QLabel*>(QStringLiteral("kistenHinweis"))->maximumWidth(), 388);

    // Another crate from its context menu entry: the first popover goes.
    a.m->kisteOffenSetzen(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(k1->popover(), nullptr);
    ASSERT_NE(k3->popover(), nullptr);
    EXPECT_EQ(a.m->kisteOffen(), 2);

    // The popover closing itself (Escape, a click outside) clears the state.
    ansicht::taste(k3->popover(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(k3->popover(), nullptr);
    EXPECT_EQ(a.m->kisteOffen(), std::nullopt);
}

TEST(Plattenkiste, PlatteAufnehmenSofortOderAmSchleifenende) {
    dateien::Ordner o;
    wav(o.fach(0, 0) / "Eins.wav", 48000, 0.3f);
    wav(o.fach(0, 1) / "Zwei.wav", 48000, 0.5f);
    wav(o.fach(0, 2) / "Drei.wav", 48000, 0.7f);
    // The loop-end wait is held; the test runs that much audio.
    std::optional<std::pair<double, std::function<void()>>> schlaf;
    ansicht::Modell a(false, [&](AppModell::Umfeld& u) {
        u.warten = [&](double s, std::function<void()> w) { schlaf.emplace(s, std::move(w)); };
    });
    PlattenkisteKnopf knopf(*a.m, 0);
    knopf.show();
    EXPECT_EQ(knopf.plattenFarbe(), Studio::grau(0.55));

    // An empty turntable takes the record at once and plays it.
    auf(&knopf);
    ASSERT_NE(knopf.ansicht(), nullptr);
    ansicht::klicken(knopf.ansicht()->fach(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(a.m->kisteOffen(), std::nullopt) << "the popover closes once a record is put on";
    EXPECT_EQ(knopf.popover(), nullptr);
    a.m->tick();
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::wiedergabe);
    EXPECT_EQ(a.m->kisteGeladen()[0], 0);
    EXPECT_EQ(knopf.plattenFarbe(), Plattenkiste::farbe(0));

    // Playing: a pick waits for the loop end; a later pick replaces it.
    auf(&knopf);
    ansicht::klicken(knopf.ansicht()->fach(1));
    EXPECT_EQ(a.m->kisteWartet()[0], 1);
    EXPECT_EQ(a.m->meldung().toStdString(), "Teller 1: „Zwei.wav“ kommt am Schleifenende.");
    auf(&knopf);
    ansicht::klicken(knopf.ansicht()->fach(2));
    EXPECT_EQ(a.m->kisteWartet()[0], 2);
    // The superseded pick may have started its wait already; only the new one counts.
    schlaf.reset();
    ASSERT_TRUE(bis([&] { return schlaf.has_value(); }));
    for (int i = 0; i < 50 && schlaf; ++i) {
        auto s = std::move(*schlaf);
        schlaf.reset();
        a.laufen(std::max<int64_t>(512, std::llround(s.first * 48000.0)), true);
        s.second();
    }
    EXPECT_EQ(a.m->kisteWartet()[0], std::nullopt);
    EXPECT_EQ(a.m->kisteGeladen()[0], 2);
    EXPECT_EQ(knopf.plattenFarbe(), Plattenkiste::farbe(2));

    // An immediate load cancels a pending swap.
    auf(&knopf);
    ansicht::klicken(knopf.ansicht()->fach(1));
    EXPECT_EQ(a.m->kisteWartet()[0], 1);
    a.m->platteLaden(0, 0, false);
    EXPECT_EQ(a.m->kisteWartet()[0], std::nullopt);
    EXPECT_EQ(a.m->kisteGeladen()[0], 0);
    ereignisse(50);
    EXPECT_EQ(a.m->kisteGeladen()[0], 0) << "the superseded swap does nothing when its file is read";
}

TEST(Plattenkiste, EigeneSchleifeAblegen) {
    dateien::Ordner o;
    wav(o.fach(0, 0) / "Eins.wav");
    ansicht::Modell a;
    a.spielt(0);
    a.spielt(2);
    PlattenkisteKnopf knopf(*a.m, 0);
    knopf.show();
    auf(&knopf);
    PlattenkisteAnsicht* kiste = knopf.ansicht();
    ASSERT_NE(kiste, nullptr);
    EXPECT_EQ(kiste->hinweis(), PlattenkisteAnsicht::hinweisMitPfeil());
    PlattenFach* leer = kiste->fach(1);
    EXPECT_TRUE(leer->stand().direktAblegen);
    EXPECT_EQ(leer->stand().belegteTeller, (std::vector<int64_t>{0, 2}));

    ansicht::klicken(leer);
    const std::optional<fs::path> datei = a.m->kiste()[0][1];
    ASSERT_TRUE(datei.has_value());
    EXPECT_EQ(datei->parent_path(), o.fach(0, 1));
    const QRegularExpression name(QStringLiteral(R"(^Aufnahme 1 \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d( [0-9.]+ BPM)?\.wav$)"));
    EXPECT_TRUE(name.match(QString::fromStdString(datei->filename().string())).hasMatch()) << *datei;
    EXPECT_EQ(WavDatei::lese(*datei).werte.size(), 96000u);
    // It stays open and shows the filed record as the loaded one.
    EXPECT_EQ(a.m->kisteOffen(), 0);
    EXPECT_EQ(kiste->fach(1)->stand().datei, datei);
    EXPECT_TRUE(kiste->fach(1)->stand().geladen);
    EXPECT_FALSE(kiste->fach(2)->stand().direktAblegen);
    EXPECT_EQ(kiste->hinweis(), PlattenkisteAnsicht::hinweisOhnePfeil());
    EXPECT_EQ(knopf.plattenFarbe(), Plattenkiste::farbe(1));

    // Turntable 3's loop into slot 3 through the context menu.
    QMenu* menue = kiste->fach(2)->kontextMenue(kiste);
    ASSERT_GE(menue->actions().size(), 2);
    EXPECT_EQ(menue->actions().at(1)->text().toStdString(), "Schleife von Teller 3 hier ablegen");
    menue->actions().at(1)->trigger();
    ASSERT_TRUE(a.m->kiste()[0][2].has_value());
    EXPECT_EQ(a.m->kiste()[0][2]->filename().string().rfind("Aufnahme 3 ", 0), 0u);
    EXPECT_EQ(a.m->kisteGeladen()[0], 1);

    // Emptying the filed slot: to the Trash, and the button goes grey.
    kiste->fach(1)->kontextMenue(kiste)->actions().at(4)->trigger();
    EXPECT_FALSE(a.m->kiste()[0][1].has_value());
    EXPECT_EQ(a.m->meldung().toStdString(), "Teller 1, Fach 2 ist leer (Datei im Papierkorb).");
    EXPECT_EQ(knopf.plattenFarbe(), Studio::grau(0.55));
}

TEST(Plattenkiste, DateiZuweisenUeberDasPanel) {
    dateien::Ordner o;
    ansicht::Modell a;
    PlattenkisteKnopf knopf(*a.m, 3);
    knopf.show();
    const fs::path quelle = wav(o.basis / "Gewaehlt.wav");
    std::optional<fs::path> antwort = quelle;
    int gefragt = 0;
    knopf.dateiwahlSetzen([&] {
        ++gefragt;
        return antwort;
    });

    auf(&knopf);
    ansicht::klicken(knopf.ansicht()->fach(5));
    // The popover closes first; the panel follows a quarter second later.
    EXPECT_EQ(a.m->kisteOffen(), std::nullopt);
    EXPECT_EQ(knopf.zielFach(), 5);
    EXPECT_EQ(gefragt, 0);
    ASSERT_TRUE(bis([&] { return gefragt == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(a.m->kiste()[3][5], o.fach(3, 5) / "Gewaehlt.wav");
    EXPECT_EQ(a.m->kisteOffen(), 3) << "reopened with the new record";
    EXPECT_EQ(knopf.zielFach(), std::nullopt);
    ASSERT_NE(knopf.ansicht(), nullptr);
    EXPECT_TRUE(knopf.ansicht()->fach(5)->stand().datei.has_value());

    // Cancelled: the crate stays closed.
    antwort.reset();
    knopf.ansicht()->fach(6)->zuweisen();
    ASSERT_TRUE(bis([&] { return gefragt == 2; }));
    EXPECT_EQ(a.m->kisteOffen(), std::nullopt);
    EXPECT_EQ(knopf.zielFach(), std::nullopt);
    EXPECT_FALSE(fs::exists(o.fach(3, 6)));

    // Unreadable: refused with the model's message, nothing in the slot.
    dateien::legen(o.basis / "kaputt.wav", std::string(3000, 'x'));
    antwort = o.basis / "kaputt.wav";
    a.m->kisteOffenSetzen(3);
    QCoreApplication::processEvents();
    knopf.ansicht()->fach(6)->zuweisen();
    ASSERT_TRUE(bis([&] { return gefragt == 3; }));
    EXPECT_EQ(a.m->meldung().toStdString(), "„kaputt.wav“ ist keine lesbare Audiodatei.");
    EXPECT_EQ(a.m->kisteOffen(), std::nullopt);
    EXPECT_FALSE(a.m->kiste()[3][6].has_value());
}

TEST(Plattenkiste, ImFensterNebenJedemTeller) {
    dateien::Ordner o;
    wav(o.fach(3, 0) / "Vier.wav");
    ansicht::Modell a;
    Startwache wache;
    wache.einmal(*a.m);  // started already
    Hauptansicht::Umfeld u;
    u.umgebung = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    u.wenigerBewegung = [] { return true; };
    u.wache = &wache;
    Hauptansicht fenster(*a.m, u);
    fenster.resize(1200, 860);
    fenster.show();
    fenster.activateWindow();
    QCoreApplication::processEvents();
    for (int t = 1; t <= 4; ++t) {
        auto* knopf = fenster.findChild<PlattenkisteKnopf*>(QStringLiteral("kiste") + QString::number(t));
        ASSERT_NE(knopf, nullptr) << t;
        EXPECT_EQ(knopf->teller(), t - 1);
        EXPECT_TRUE(knopf->isVisible()) << t;
    }
    // The fourth turntable's crate from its button, and a record from it.
    auto* knopf = fenster.findChild<PlattenkisteKnopf*>(QStringLiteral("kiste4"));
    auf(knopf);
    ASSERT_NE(knopf->ansicht(), nullptr);
    EXPECT_EQ(knopf->ansicht()->fach(0)->stand().datei, o.fach(3, 0) / "Vier.wav");
    ansicht::klicken(knopf->ansicht()->fach(0));
    QCoreApplication::processEvents();
    a.m->tick();
    EXPECT_EQ(a.m->spur(3).zustand, Spurzustand::wiedergabe);
    EXPECT_EQ(a.m->kisteGeladen()[3], 0);
    EXPECT_EQ(knopf->popover(), nullptr);
}

}  // namespace
