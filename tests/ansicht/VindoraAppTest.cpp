#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <link.h>

#include <string>
#include <vector>

#include "Aktualisierung.h"
#include "FensterHilfen.h"
#include "Hauptansicht.h"
#include "KuerzelHilfen.h"
#include "VindoraApp.h"

namespace {

// The app with a test model and a start guard of its own.
struct VindoraAppTestApp {
    explicit VindoraAppTestApp(bool mitEffekten = false)
        : vindora(
              [this, mitEffekten] {
                  auto m = std::make_unique<fenster::Modell>(std::nullopt, mitEffekten);
                  treiber = m->treiber;
                  auto modell = std::move(m->m);
                  return modell;
              },
              Hauptansicht::Umfeld{{}, [] { return true; }, &wache}) {}

    fenster::EigeneKiste kiste;
    Startwache wache;
    OfflineTreiber* treiber = nullptr;
    VindoraApp vindora;
};

// The libraries of the process whose file name contains `teil`.
std::vector<std::string> vindoraAppGeladen(const std::string& teil) {
    std::pair<const std::string*, std::vector<std::string>> suche{&teil, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* daten) {
            auto* s = static_cast<std::pair<const std::string*, std::vector<std::string>>*>(daten);
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find(*s->first) != std::string::npos) s->second.push_back(name);
            return 0;
        },
        &suche);
    return suche.second;
}

// The start needs no vision: OpenCV and dlib (tens of milliseconds of
// loading) come with the vision module only when faces or persons are looked for.
TEST(VindoraApp, ErstesBildOhneOpenCVUndDlib) {
    if (!vindoraAppGeladen("libvindora_sicht").empty()) GTEST_SKIP() << "an earlier test of this process loaded it";
    VindoraAppTestApp a;
    bool gemalt = false;
    QObject::connect(&a.vindora.hauptansicht(), &Hauptansicht::erstesBild, [&] { gemalt = true; });
    a.vindora.hauptfensterZeigen();
    for (int i = 0; i < 50 && !gemalt; ++i) fenster::abarbeiten();
    EXPECT_TRUE(gemalt);
    for (const char* teil : {"libopencv_", "libdlib", "libvindora_sicht"})
        EXPECT_EQ(vindoraAppGeladen(teil), std::vector<std::string>{}) << teil;
    a.vindora.hauptfenster().close();
}

// With the effect library: the window closes while its kernels compile.
TEST(VindoraApp, HauptfensterGroesseUndTitel) {
    VindoraAppTestApp a(true);
    a.vindora.hauptfensterZeigen();
    QMainWindow& f = a.vindora.hauptfenster();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Vindora"));
    EXPECT_EQ(f.size(), QSize(1040, 840));

    // The main view keeps the window from getting smaller than 1020 x 760.
    f.resize(600, 400);
    fenster::abarbeiten();
    EXPECT_GE(f.width(), 1020);
    EXPECT_GE(f.height(), 760);
    EXPECT_GE(a.vindora.hauptansicht().width(), 1020);
    EXPECT_GE(a.vindora.hauptansicht().height(), 760);
    // On Linux the menu bar lies inside the window, above the main view.
    const int leiste = f.menuBar()->sizeHint().height();
    f.resize(1020, 760 + leiste);
    EXPECT_EQ(f.size(), QSize(1020, 760 + leiste));
    EXPECT_EQ(a.vindora.hauptansicht().size(), QSize(1020, 760));
    f.close();
}

TEST(VindoraApp, HilfefensterZweimalGeoeffnetIstEinFenster) {
    VindoraAppTestApp a;
    QWidget& erstes = a.vindora.hilfeOeffnen();
    EXPECT_EQ(erstes.windowTitle(), QStringLiteral("Vindora-Hilfe"));
    EXPECT_EQ(erstes.size(), QSize(560, 640));
    EXPECT_TRUE(erstes.isVisible());

    QWidget& zweites = a.vindora.hilfeOeffnen();
    EXPECT_EQ(&zweites, &erstes);
    // Closed and opened again: still the same window, shown again.
    erstes.close();
    EXPECT_FALSE(erstes.isVisible());
    EXPECT_EQ(&a.vindora.hilfeOeffnen(), &erstes);
    EXPECT_TRUE(erstes.isVisible());

    int hilfen = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("hilfe")) ++hilfen;
    EXPECT_EQ(hilfen, 1);
    erstes.close();
}

TEST(VindoraApp, EinModellFuerAlleFensterUndDerDelegatKenntEs) {
    fenster::EigeneKiste kiste;
    int gebaut = 0;
    Startwache wache;
    VindoraApp vindora(
        [&gebaut] {
            ++gebaut;
            return std::move(fenster::Modell().m);
        },
        Hauptansicht::Umfeld{{}, [] { return true; }, &wache});
    EXPECT_EQ(gebaut, 0);  // made when the windows first need it
    vindora.hauptfensterZeigen();
    vindora.einstellungenOeffnen();
    vindora.hilfeOeffnen();
    vindora.hauptfenster().resize(1300, 900);
    fenster::abarbeiten();
    EXPECT_EQ(gebaut, 1);
    EXPECT_EQ(vindora.appDelegat().modell(), &vindora.modell());
    EXPECT_EQ(AppDelegat::aktuell(), &vindora.appDelegat());
    EXPECT_TRUE(vindora.modell().laeuft());
    EXPECT_TRUE(Aktualisierung::gemacht()) << "made at the main window's first appearance";
    for (QWidget* w : {static_cast<QWidget*>(&vindora.hauptfenster()), vindora.einstellungsfenster(),
                       vindora.hilfefenster()})
        w->close();
}

// Escape and Ctrl+W close the help and the settings window, each while it
// is the active one; the main window stays.
TEST(VindoraApp, EscapeUndStrgWSchliessenHilfeUndEinstellungen) {
    VindoraAppTestApp a;
    a.vindora.hauptfensterZeigen();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> tasten[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                                {Qt::Key_W, Qt::ControlModifier}};
    for (const auto& [taste, mods] : tasten) {
        for (auto oeffnen : {&VindoraApp::hilfeOeffnen, &VindoraApp::einstellungenOeffnen}) {
            QWidget& fenster = (a.vindora.*oeffnen)();
            fenster.activateWindow();
            fenster::abarbeiten();
            ASSERT_TRUE(fenster.isVisible());
            QWidget* fokus = QApplication::focusWidget();
            QWidget* ziel = fokus && fokus->window() == &fenster ? fokus : &fenster;
            const QString text = taste == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("w");
            EXPECT_TRUE(kuerzel::druecken(ziel, taste, mods, text)) << fenster.objectName().toStdString();
            EXPECT_FALSE(fenster.isVisible()) << fenster.objectName().toStdString() << " " << taste;
        }
    }
    EXPECT_TRUE(a.vindora.hauptfenster().isVisible());
    a.vindora.hauptfenster().close();
}

}  // namespace
