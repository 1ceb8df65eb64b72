// Redraw costs of the track tile and the rotary knob, painted offscreen the
// way the window's backing store paints them.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AppModell.h"
#include "Drehregler.h"
#include "Einstellungen.h"
#include "OfflineTreiber.h"
#include "Spurkachel.h"

namespace {

// One application object for all view benchmarks, headless, with a private
// home so no real settings file is touched.
void anwendung() {
    if (QApplication::instance()) return;
    static char vorlage[] = "/tmp/vindora-bench-XXXXXX";
    const char* heim = mkdtemp(vorlage);
    if (!heim) std::abort();
    const std::string h = heim;
    for (const char* unter : {"/config", "/data", "/state", "/cache", "/run", "/Music"})
        std::filesystem::create_directories(h + unter);
    std::filesystem::permissions(h + "/run", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    setenv("HOME", heim, 1);
    setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (h + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
    setenv("XDG_MUSIC_DIR", (h + "/Music").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vindora_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vindora");
    QCoreApplication::setApplicationName("Vindora");
}

std::unique_ptr<AppModell> modell() {
    anwendung();
    auto t = std::make_unique<OfflineTreiber>();
    AppModell::Umfeld u;
    u.protokoll = [](std::string_view) {};
    u.umgebung = [](std::string_view n) -> std::optional<std::string> {
        if (n == "VINDORA_OHNE_STARTTEMPO") return std::string("1");
        return std::nullopt;
    };
    u.umgebungsNamen = [] { return std::vector<std::string>{}; };
    u.uhr = [] { return 1000.0; };
    u.wenigerBewegung = [] { return false; };
    u.geraete = [] { return std::vector<Audiogeraet>{}; };
    u.geraeteBeobachten = [](std::function<void()>) {};
    u.taktStarten = false;
    u.monitoreInstallieren = false;
    auto m = std::make_unique<AppModell>(std::move(t), std::move(u));
    m->starten();
    QCoreApplication::processEvents();
    return m;
}

// One beat-pulse redraw of a shown tile through the window's backing store:
// its background with the pulse and every control on it (the turntable's
// place is empty here; the turntable paints on its own schedule). Arg: the
// tile's side.
void BM_KachelPuls(benchmark::State& state) {
    auto m = modell();
    Einstellungen::kachelPuls.schreiben(true);
    Spurkachel kachel(*m, 0);
    kachel.setGeometry(Spurkachel::rahmen(QPointF(300, 300), static_cast<double>(state.range(0))));
    kachel.show();
    QCoreApplication::processEvents();
    const QRect bereich = kachel.quadrat().toAlignedRect();
    double puls = 1.0;
    for (auto _ : state) {
        puls = puls > 0.05 ? puls * 0.9 : 1.0;
        m->live().schlagPuls = puls;
        kachel.repaint(bereich);
    }
    Einstellungen::kachelPuls.schreiben(false);
}
BENCHMARK(BM_KachelPuls)->Arg(400)->Arg(344)->Unit(benchmark::kMicrosecond);

// One redraw of a shown knob whose value changed (normal and compact size).
void BM_Drehregler(benchmark::State& state) {
    anwendung();
    const double d = static_cast<double>(state.range(0));
    Drehregler knopf(QStringLiteral("Filter"), QColor(240, 160, 60), false, true, d == 44 ? 58 : 44, d);
    knopf.show();
    QCoreApplication::processEvents();
    float wert = 0.0f;
    for (auto _ : state) {
        wert = wert < 1.0f ? wert + 0.01f : 0.0f;
        knopf.wertSetzen(wert);
        knopf.repaint();
    }
}
BENCHMARK(BM_Drehregler)->Arg(44)->Arg(34)->Unit(benchmark::kMicrosecond);

}  // namespace
