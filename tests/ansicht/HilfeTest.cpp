// The help: the manual's choice by language, the help window's 34 points,
// the Help menu's items, the help window reused and the rack's manual button.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>

#include <set>

#include "EinfuehrungAnsicht.h"
#include "Exportleiste.h"
#include "FensterHilfen.h"
#include "Handbuch.h"
#include "Hauptansicht.h"
#include "HilfeAnsicht.h"
#include "VindoraApp.h"

namespace {

namespace fs = std::filesystem;

// The first language in the list decides: any German variant takes the Handbuch, and everything
// else, an empty list included, takes the Manual. The fallback works in one direction only.
// English with just the Handbuch present gets that file, whereas German with just the Manual gets
// nothing.
TEST(Handbuch, DateiNachSprache) {
    const struct {
        QStringList sprachen;
        std::set<QString> da;
        const char* erwartet;
    } faelle[] = {
        {{"de-DE", "en-US"}, {"Vindora-Handbuch.pdf", "Vindora-Manual.pdf"}, "Vindora-Handbuch.pdf"},
        {{"de-CH"}, {"Vindora-Handbuch.pdf", "Vindora-Manual.pdf"}, "Vindora-Handbuch.pdf"},
        {{"de"}, {"Vindora-Handbuch.pdf", "Vindora-Manual.pdf"}, "Vindora-Handbuch.pdf"},
        {{"en-US", "de-DE"}, {"Vindora-Handbuch.pdf", "Vindora-Manual.pdf"}, "Vindora-Manual.pdf"},
        {{"fr"}, {"Vindora-Handbuch.pdf", "Vindora-Manual.pdf"}, "Vindora-Manual.pdf"},
        {{}, {"Vindora-Handbuch.pdf", "Vindora-Manual.pdf"}, "Vindora-Manual.pdf"},
        {{"en-GB"}, {"Vindora-Handbuch.pdf"}, "Vindora-Handbuch.pdf"},
        {{"de-AT"}, {"Vindora-Manual.pdf"}, nullptr},
        {{"en"}, {}, nullptr},
    };
    for (const auto& f : faelle) {
        // The set plays the part of the disk: a name in it is found under a made-up folder, any
        // other is missing. No file is touched.
        const auto d = Handbuch::datei(f.sprachen, [&](const QString& name) -> std::optional<fs::path> {
            if (!f.da.count(name)) return std::nullopt;
            return fs::path("/opt/vindora") / name.toStdString();
        });
        const std::string fall = f.sprachen.join(',').toStdString();
        // A null expectation means that no manual may be returned. Going on to the next row here
        // also keeps the null pointer out of the comparison below.
        if (!f.erwartet) {
            EXPECT_FALSE(d.has_value()) << fall;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << fall;
        EXPECT_EQ(d->filename().string(), f.erwartet) << fall;
    }
}

// The two manuals made with the build lie beside the program, where the
// lookup finds each by language; each is a PDF of several pages.
TEST(Handbuch, BeideDateienBeimProgrammUndMehrseitig) {
    // The folder is a macro from the build and must expand to a string literal, since
    // QStringLiteral accepts nothing else.
    const QDir ordner(QStringLiteral(VINDORA_HANDBUCH_ORDNER));
    // The lookup refers to `ordner` by reference and is used only while that lives. isFile() also
    // turns down a folder that happens to bear the manual's name.
    const Handbuch::Suche suche = [&](const QString& name) -> std::optional<fs::path> {
        const QFileInfo f(ordner.filePath(name));
        if (!f.isFile()) return std::nullopt;
        return fs::path(f.absoluteFilePath().toStdString());
    };
    const std::pair<QStringList, const char*> faelle[] = {
        {{"de-DE"}, "Vindora-Handbuch.pdf"}, {{"en-US", "de-DE"}, "Vindora-Manual.pdf"}, {{}, "Vindora-Manual.pdf"}};
    for (const auto& [sprachen, name] : faelle) {
        const std::optional<fs::path> d = Handbuch::datei(sprachen, suche);
        // Asserted, because the path is dereferenced and read from here on.
        ASSERT_TRUE(d.has_value()) << name;
        EXPECT_EQ(d->filename().string(), name);
        QFile f(QString::fromStdString(d->string()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray pdf = f.readAll();
        EXPECT_TRUE(pdf.startsWith("%PDF-1.")) << name;
        // Trimmed first, because a line break may follow the end marker.
        EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF")) << name;
        // The page tree's count and the page objects themselves.
        const QRegularExpression baum(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)"),
                                      QRegularExpression::DotMatchesEverythingOption);
        // Latin-1 turns each byte into exactly one character, so the compressed parts of the PDF
        // cannot upset the conversion and the pattern sees the file byte by byte.
        const QRegularExpressionMatch t = baum.match(QString::fromLatin1(pdf));
        ASSERT_TRUE(t.hasMatch()) << name;
        EXPECT_GE(t.captured(1).toInt(), 2) << name;
        // The lookahead keeps the /Pages tree nodes out, which would otherwise be counted as
        // pages.
        const QRegularExpression seite(QStringLiteral("/Type\\s*/Page(?!s)"));
        EXPECT_GE(QString::fromLatin1(pdf).count(seite), 2) << name;
    }
}

TEST(HilfeAnsicht, VierunddreissigPunkte) {
    HilfeAnsicht hilfe;
    const auto& a = hilfe.abschnitte();
    // Fatal on a mismatch, since the loop and the spot checks below index all five sections.
    ASSERT_EQ(a.size(), 5u);
    const char* titel[] = {"Aufnehmen und abspielen", "Tempo", "Scratchen und Klang", "Sichern und Exportieren",
                           "Tipps"};
    // The points in each section: 6 + 11 + 10 + 5 + 2 = 34, the number of rows expected in the
    // widget further down.
    const size_t zahl[] = {6, 11, 10, 5, 2};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(a[i].first, titel[i]);
        EXPECT_EQ(a[i].second.size(), zahl[i]) << titel[i];
    }
    // Spot checks of single points: `was` holds the gesture or key, `wie` what it does. They are
    // picked by position, so a point inserted before one of them moves the index.
    EXPECT_EQ(a[0].second[0].was, "Klick auf einen Teller oder Taste 1–4");
    EXPECT_EQ(a[0].second[3].was, "Umschalt-Klick");
    EXPECT_EQ(a[0].second[5].was, "Strg+Z");
    EXPECT_EQ(a[1].second[6].wie, "Klick im Takt, die Eins betont (Strg+M).");
    EXPECT_EQ(a[3].second[1].was, "Alle Spuren exportieren (Umschalt+Strg+E)");
    EXPECT_EQ(a[4].second[0].wie, "Mit Lautsprechern nimmt das Mikrofon die laufenden Schleifen mit auf.");
    // Each point is one element for assistive technology, in table order.
    const auto zeilen = hilfe.widget()->findChildren<QWidget*>(QStringLiteral("hilfePunkt"));
    // Must hold before rows 0 and 33 are read.
    ASSERT_EQ(zeilen.size(), 34);
    // The name joins the two parts of a point with a comma, so a screen reader speaks gesture and
    // effect as one sentence.
    EXPECT_EQ(zeilen[0]->accessibleName(),
              "Klick auf einen Teller oder Taste 1–4, Leer: Aufnahme starten. Aufnahme: beenden und abspielen. "
              "Spielt: anhalten. Angehalten: weiterspielen.");
    // Row 33 is the second point of the last section, after 6 + 11 + 10 + 5 + 1 others.
    EXPECT_TRUE(zeilen[33]->accessibleName().startsWith("Mikrofon, "));
    EXPECT_GE(hilfe.minimumWidth(), 420);
    EXPECT_GE(hilfe.minimumHeight(), 400);
}

// The member order matters: the guard is constructed before the app, which receives its address,
// and is destroyed after it. Moving `vindora` up would hand over a guard whose lifetime has not
// begun.
struct HilfeTestApp {
    HilfeTestApp()
        : vindora(
              [] {
                  auto m = std::make_unique<fenster::Modell>();
                  // Only the model leaves the helper, the rest of which is destroyed on return.
                  // The move is written out because a member, unlike a local variable, is not
                  // moved implicitly.
                  return std::move(m->m);
              },
              Hauptansicht::Umfeld{{}, [] { return true; }, &wache}) {}
    fenster::EigeneKiste kiste;
    Startwache wache;
    VindoraApp vindora;
};

// Searches by object name and not by the visible text, so a new wording does not break the lookup.
// The menu and its first entry share the name "menueHilfe"; the type given to findChild tells them
// apart. Null comes back when either the menu or the entry is missing.
QAction* aktion(QMainWindow& f, const char* name) {
    QMenu* menue = f.menuBar()->findChild<QMenu*>(QStringLiteral("menueHilfe"));
    if (!menue) return nullptr;
    return menue->findChild<QAction*>(QString::fromLatin1(name));
}

TEST(HilfeMenue, Eintraege) {
    HilfeTestApp a;
    QMainWindow& f = a.vindora.hauptfenster();
    QMenu* menue = f.menuBar()->findChild<QMenu*>(QStringLiteral("menueHilfe"));
    ASSERT_NE(menue, nullptr);
    EXPECT_EQ(menue->title(), "Hilfe");
    const auto eintraege = menue->actions();
    // The help items, then the update item after a separator.
    ASSERT_EQ(eintraege.size(), 5);
    EXPECT_TRUE(eintraege[3]->isSeparator());
    EXPECT_EQ(eintraege[4]->objectName(), "aktualisierung");
    EXPECT_EQ(eintraege[0]->text(), "Vindora-Hilfe");
    EXPECT_EQ(eintraege[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Question));
    EXPECT_EQ(eintraege[1]->text(), "Einführung …");
    EXPECT_EQ(eintraege[2]->text(), "Handbuch (PDF)");

    // The help window: opened once, then only brought to the front.
    aktion(f, "menueHilfe")->trigger();
    QWidget* hilfe = a.vindora.hilfefenster();
    ASSERT_NE(hilfe, nullptr);
    EXPECT_NE(hilfe->findChild<HilfeAnsicht*>(), nullptr);
    aktion(f, "menueHilfe")->trigger();
    EXPECT_EQ(a.vindora.hilfefenster(), hilfe);
    // Comparing the pointers is not enough, as a second window could exist unnoticed. Counting the
    // top-level widgets with this name finds hidden ones too.
    int fenster = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("hilfe")) ++fenster;
    EXPECT_EQ(fenster, 1);

    // "Einführung …" opens the card at the first page, also from a later one.
    AppModell& m = a.vindora.modell();
    m.einfuehrungZeigen();
    // Leaves the first page on purpose, so that page 0 after the menu entry proves a reset.
    m.einfuehrungBlaettern(3);
    aktion(f, "menueEinfuehrung")->trigger();
    EXPECT_TRUE(m.einfuehrungOffen());
    EXPECT_EQ(m.einfuehrungSeite(), 0);
    // isHidden() asks for the card's own state. isVisible() would also depend on the main window
    // being shown.
    EXPECT_FALSE(a.vindora.hauptansicht().einfuehrung()->isHidden());
    m.einfuehrungSchliessen();

    // "Handbuch (PDF)": the file found is opened; without one nothing happens.
    std::vector<fs::path> geoeffnet;
    // The opener is replaced by one that records the path, so no PDF viewer starts during the
    // test.
    a.vindora.handbuchOeffnen = [&](const fs::path& d) { geoeffnet.push_back(d); };
    a.vindora.handbuchDatei = [] { return std::optional<fs::path>("/opt/vindora/Vindora-Handbuch.pdf"); };
    aktion(f, "menueHandbuch")->trigger();
    ASSERT_EQ(geoeffnet.size(), 1u);
    EXPECT_EQ(geoeffnet[0], fs::path("/opt/vindora/Vindora-Handbuch.pdf"));
    // With an empty result the opener must not be called at all: the list keeps its single entry
    // from before.
    a.vindora.handbuchDatei = [] { return std::optional<fs::path>(); };
    aktion(f, "menueHandbuch")->trigger();
    EXPECT_EQ(geoeffnet.size(), 1u);
}

TEST(HilfeMenue, HandbuchknopfImRack) {
    HilfeTestApp a;
    auto* rack = qobject_cast<Exportleiste*>(a.vindora.hauptansicht().exportleiste());
    ASSERT_NE(rack, nullptr);
    // Both hooks must already be filled in by the time the main view is built; only then are they
    // overwritten below.
    ASSERT_TRUE(rack->handbuchDatei);
    ASSERT_TRUE(rack->oeffnen);
    // The button asks the lookup each time and opens what it finds.
    int gefragt = 0;
    std::vector<fs::path> geoeffnet;
    rack->handbuchDatei = [&] {
        ++gefragt;
        return std::optional<fs::path>("/x/Vindora-Manual.pdf");
    };
    rack->oeffnen = [&](const fs::path& d) { geoeffnet.push_back(d); };
    // Two clicks have to cause two lookups and two openings, so a result remembered from the first
    // click would fail here.
    rack->handbuchKnopf()->click();
    rack->handbuchKnopf()->click();
    EXPECT_EQ(gefragt, 2);
    EXPECT_EQ(geoeffnet.size(), 2u);
}

}  // namespace
