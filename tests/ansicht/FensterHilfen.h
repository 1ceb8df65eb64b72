#pragma once
// A whole application model on the offline driver for the window tests:
// no environment, no timer, no monitors, no devices, a log of its own.

#include <QCoreApplication>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "AppModell.h"
#include "GPU.h"
#include "OfflineTreiber.h"
#include "Videobildgeber.h"
#include "Videoeffekte.h"

namespace fenster {

// A crate root of its own while it lives, so starting a model leaves the
// shared test home as it was.
struct EigeneKiste {
    EigeneKiste() {
        std::string vorlage = std::string(std::getenv("HOME")) + "/fenster-XXXXXX";
        basis = mkdtemp(vorlage.data());
        setenv("VINDORA_ASSIGN", (basis / "Assign").c_str(), 1);
    }
    ~EigeneKiste() {
        unsetenv("VINDORA_ASSIGN");
        std::error_code ec;
        std::filesystem::remove_all(basis, ec);
    }
    EigeneKiste(const EigeneKiste&) = delete;
    EigeneKiste& operator=(const EigeneKiste&) = delete;

    std::filesystem::path basis;
};

inline void einstellungenLeeren() {
    QSettings s(QStringLiteral("Vindora"), QStringLiteral("Vindora"));
    s.clear();
    s.sync();
}

// Without the effect library unless `mitEffekten` (as without a GPU: the
// effect menu stays empty): compiling every kernel on llvmpipe costs each
// window test seconds of processor time that none of them looks at.
struct Modell {
    explicit Modell(std::optional<std::string> oeffnenFehler = std::nullopt, bool mitEffekten = false) {
        auto t = std::make_unique<OfflineTreiber>();
        treiber = t.get();
        treiber->oeffnenFehler = std::move(oeffnenFehler);
        AppModell::Umfeld u;
        u.protokoll = [p = protokoll](std::string_view z) { p->emplace_back(z); };
        // Every turntable starts empty: no start records.
        u.umgebung = [](std::string_view n) -> std::optional<std::string> {
            if (n == "VINDORA_STARTPLATTEN") return "0";
            return std::nullopt;
        };
        u.umgebungsNamen = [] { return std::vector<std::string>{"VINDORA_STARTPLATTEN"}; };
        u.uhr = [] { return 1000.0; };
        u.geraete = [] { return std::vector<Audiogeraet>{}; };
        u.geraeteBeobachten = [](std::function<void()>) {};
        u.standardEingang = [] { return std::optional<uint32_t>{}; };
        u.taktStarten = false;
        u.monitoreInstallieren = false;
        if (!mitEffekten)
            u.videoBildgeber = [] {
                return std::make_shared<Videobildgeber>([]() -> std::unique_ptr<Videoeffekte> {
                    throw GPUFehler(GPUFehler::Fall::keinGeraet, "keine Effekte im Fenstertest");
                });
            };
        m = std::make_unique<AppModell>(std::move(t), std::move(u));
    }

    // Shared with the model, which may outlive this record (`m` can be moved out).
    std::shared_ptr<std::vector<std::string>> protokoll = std::make_shared<std::vector<std::string>>();
    OfflineTreiber* treiber = nullptr;
    std::unique_ptr<AppModell> m;
};

// Lets queued work (the model's start-up, posted layouts) run.
inline void abarbeiten() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace fenster
