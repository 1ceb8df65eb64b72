#pragma once
// A whole engine host on the offline driver, with settings, environment,
// clock and audio log of its own, for the host tests. The settings serve
// the stress test and the benchmarks as well.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Behaelter.h"
#include "OfflineTreiber.h"
#include "SpurHilfen.h"
#include "TonEinstellungen.h"
#include "Tonmaschine.h"

namespace maschine {

struct Einstellungen final : TonEinstellungen {
    std::string ausgang, eingang, kanaele = "1+2";
    int64_t pufferWert = 0;
    bool echo = false;
    double latenz = -1.0;
    bool dehnen = true, slipAn = true;
    double anlauf = 0.35, still = 0.06, metronom = 0.6;

    std::string ausgangGeraet() const override { return ausgang; }
    std::string eingangGeraet() const override { return eingang; }
    int64_t puffer() const override { return pufferWert; }
    bool echoUnterdruecken() const override { return echo; }
    std::string eingangKanaele() const override { return kanaele; }
    double latenzMs() const override { return latenz; }
    bool zeitdehnen() const override { return dehnen; }
    bool slip() const override { return slipAn; }
    double anlaufZeit() const override { return anlauf; }
    double handStillNach() const override { return still; }
    double metronomLautstaerke() const override { return metronom; }
};

// The host with everything it needs; `umgebung` holds the environment it
// sees, `protokoll` every log line, `jetzt` its clock.
struct Aufbau {
    explicit Aufbau(double rate = 48000.0, double maxSekunden = 60.0, int64_t spuren = 5) {
        treiber.lage.ausgangRate = rate;
        treiber.lage.eingangRate = rate;
        Tonmaschine::Umfeld u;
        u.protokoll = [this](std::string_view t) { protokoll.emplace_back(t); };
        u.umgebung = [this](std::string_view n) -> std::optional<std::string> {
            const auto it = umgebung.find(std::string(n));
            if (it == umgebung.end()) return std::nullopt;
            return it->second;
        };
        u.uhr = [this] { return jetzt; };
        m = std::make_unique<Tonmaschine>(behaelter, Kernkonfiguration{rate, spuren, maxSekunden, 64}, treiber,
                                          einstellungen, std::move(u));
    }

    Behaelter behaelter;
    OfflineTreiber treiber;
    Einstellungen einstellungen;
    std::map<std::string, std::string> umgebung;
    std::vector<std::string> protokoll;
    std::chrono::steady_clock::time_point jetzt{std::chrono::seconds(1000)};
    std::unique_ptr<Tonmaschine> m;

    // Renders `n` frames in blocks of `block` (the left channel).
    std::vector<float> spielen(int64_t n, int64_t block = 512) {
        std::vector<float> aus;
        aus.reserve(static_cast<size_t>(n));
        for (int64_t ab = 0; ab < n; ab += block) {
            const auto b = treiber.ausgabe(std::min(block, n - ab));
            aus.insert(aus.end(), b.begin(), b.end());
        }
        return aus;
    }

    bool protokolliert(const std::string& zeile) const {
        for (const auto& z : protokoll)
            if (z == zeile) return true;
        return false;
    }
};

// Settings without a latency and an environment that logs nothing and sees
// no variables: a host that threads of its own drive (stress, real time).
inline Einstellungen ohneLatenz() {
    Einstellungen e;
    e.latenz = 0.0;
    return e;
}
inline Tonmaschine::Umfeld stillesUmfeld() {
    Tonmaschine::Umfeld u;
    u.protokoll = [](std::string_view) {};
    u.umgebung = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    return u;
}

inline std::vector<float> rauschen(int64_t n, uint32_t x = 99) { return SpurHilfen::rauschen(n, x); }

inline std::vector<float> konstant(int64_t n, float wert) { return std::vector<float>(static_cast<size_t>(n), wert); }

}  // namespace maschine
