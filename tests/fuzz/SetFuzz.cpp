// The set loader on any folder content: the bytes are "set.json", then, after
// each line "--spur", the next track file ("spur1.wav" ... "spur5.wav").
// Loading ends in "Geladen: " or "Öffnen fehlgeschlagen: ", never a crash;
// afterwards every track holds finite samples within its capacity, and the
// engine renders a block of finite samples.

#include <QGuiApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

extern "C" {
#include <libavutil/log.h>
}

#include "ModellHilfen.h"
#include "PrivatesHeim.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTrenner = "\n--spur\n";

struct Umgebung {
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<modell::Aufbau> aufbau;
    fs::path ordner;
};

Umgebung& umgebung() {
    static Umgebung u = [] {
        Umgebung neu;
        // Inside the runner's scratch folder (TMPDIR), which goes when the run ends.
        const char* tmp = std::getenv("TMPDIR");
        const std::string heim = privatesHeim(std::string(tmp && *tmp ? tmp : "/tmp") + "/vindora-fuzz-XXXXXX");
        if (heim.empty()) std::abort();
        static int argc = 1;
        static char name[] = "set_fuzz";
        static char* argv[] = {name, nullptr};
        neu.app = std::make_unique<QGuiApplication>(argc, argv);
        neu.aufbau = std::make_unique<modell::Aufbau>(48000.0, std::map<std::string, std::string>{
                                                                  {"VINDORA_OHNE_STARTTEMPO", "1"}});
        neu.aufbau->starten();
        neu.ordner = fs::path(heim) / "Set.vindora";
        fs::create_directories(neu.ordner);
        return neu;
    }();
    return u;
}

void schreiben(const fs::path& p, std::string_view inhalt) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t n) {
    Umgebung& u = umgebung();
    modell::Aufbau& a = *u.aufbau;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(u.ordner, ec)) fs::remove(e.path(), ec);

    const std::string_view alles(reinterpret_cast<const char*>(daten), n);
    size_t anfang = 0;
    for (int teil = 0; teil <= 5; ++teil) {
        const size_t ende = alles.find(kTrenner, anfang);
        const std::string_view stueck = alles.substr(anfang, ende == std::string_view::npos ? std::string_view::npos : ende - anfang);
        schreiben(u.ordner / (teil == 0 ? std::string("set.json") : "spur" + std::to_string(teil) + ".wav"), stueck);
        if (ende == std::string_view::npos) break;
        anfang = ende + kTrenner.size();
    }

    a.protokoll.clear();
    a.m->setLaden(u.ordner);
    const std::string meldung = a.meldung();
    if (meldung.rfind("Geladen: ", 0) != 0 && meldung.rfind("Öffnen fehlgeschlagen: ", 0) != 0) std::abort();

    const int64_t kapazitaet = static_cast<int64_t>(a.m->tonmaschine().konfiguration().maxSekunden * 48000.0);
    for (int64_t i = 0; i < 5; ++i) {
        const std::vector<float> w = a.m->tonmaschine().abtastwerte(i).werte;
        if (static_cast<int64_t>(w.size()) > kapazitaet) std::abort();
        for (const float x : w)
            if (!std::isfinite(x)) std::abort();
    }
    a.m->tick();
    for (const float x : a.spielen(512))
        if (!std::isfinite(x)) std::abort();
    return 0;
}
