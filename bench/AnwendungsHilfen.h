#pragma once
// For the benchmarks that need Qt: one application object for all of them
// (widgets, text and the model's queued work each need it, and a process
// has only one), and the model's surroundings with nothing in them.

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppModell.h"
#include "OfflineTreiber.h"
#include "PrivatesHeim.h"

// Headless, with a private home so no real settings file is touched; the
// home goes when the process ends.
inline void anwendung() {
    if (QCoreApplication::instance()) return;
    static std::string heim;
    heim = privatesHeim("/tmp/vindora-bench-XXXXXX");
    if (heim.empty()) std::abort();
    std::atexit([] { heimEntfernen(heim); });
    static int argc = 1;
    static char name[] = "vindora_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the process
    QCoreApplication::setOrganizationName("Vindora");
    QCoreApplication::setApplicationName("Vindora");
}

// No log, no environment, no devices, no timer, no monitors; the caller
// sets the clock.
inline AppModell::Umfeld stillesUmfeld() {
    AppModell::Umfeld u;
    u.protokoll = [](std::string_view) {};
    u.umgebung = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    u.umgebungsNamen = [] { return std::vector<std::string>{}; };
    u.wenigerBewegung = [] { return false; };
    u.geraete = [] { return std::vector<Audiogeraet>{}; };
    u.geraeteBeobachten = [](std::function<void()>) {};
    u.taktStarten = false;
    u.monitoreInstallieren = false;
    return u;
}

// A started model on the offline driver without a start tempo, its clock
// standing still; `treiber` gets the driver, for benchmarks that run sound.
inline std::unique_ptr<AppModell> offlineModell(OfflineTreiber** treiber = nullptr) {
    anwendung();
    auto t = std::make_unique<OfflineTreiber>();
    if (treiber) *treiber = t.get();
    AppModell::Umfeld u = stillesUmfeld();
    u.umgebung = [](std::string_view n) -> std::optional<std::string> {
        if (n == "VINDORA_OHNE_STARTTEMPO") return std::string("1");
        return std::nullopt;
    };
    u.uhr = [] { return 1000.0; };
    auto m = std::make_unique<AppModell>(std::move(t), std::move(u));
    m->starten();
    QCoreApplication::processEvents();
    return m;
}
