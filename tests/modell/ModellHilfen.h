#pragma once
// The whole application model on the offline driver, with an environment, a
// media clock, a device list and an audio log of its own, for the model
// tests. The timer and the monitors stay off: tests call tick() by hand.

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppModell.h"
#include "OfflineTreiber.h"
#include "Videobildgeber.h"

namespace modell {

// Every model test starts and ends with an empty settings store.
inline void einstellungenLeeren() {
    QSettings s(QStringLiteral("Vindora"), QStringLiteral("Vindora"));
    s.clear();
    s.sync();
}

inline void rohSetzen(const char* schluessel, const QVariant& wert) {
    QSettings s(QStringLiteral("Vindora"), QStringLiteral("Vindora"));
    s.setValue(QString::fromUtf8(schluessel), wert);
    s.sync();
}

struct Aufbau {
    // `anpassen` may fill in more of the surroundings (panels, questions,
    // the preview device, the wait for a loop end) before the model is made.
    explicit Aufbau(double rate = 48000.0, std::map<std::string, std::string> env = {},
                    const std::function<void(AppModell::Umfeld&)>& anpassen = {})
        : umgebung(std::move(env)) {
        auto t = std::make_unique<OfflineTreiber>();
        treiber = t.get();
        treiber->lage.ausgangRate = rate;
        treiber->lage.eingangRate = rate;
        AppModell::Umfeld u;
        u.protokoll = [this](std::string_view z) { protokoll.emplace_back(z); };
        u.umgebung = [this](std::string_view n) -> std::optional<std::string> {
            const auto it = umgebung.find(std::string(n));
            if (it == umgebung.end()) return std::nullopt;
            return it->second;
        };
        u.umgebungsNamen = [this] {
            std::vector<std::string> namen;
            for (const auto& [n, w] : umgebung) namen.push_back(n);
            return namen;
        };
        u.uhr = [this] { return zeit; };
        u.wenigerBewegung = [this] { return wenigerBewegung; };
        u.geraete = [this] { return geraete; };
        u.geraeteBeobachten = [this](std::function<void()> h) {
            beobachtungen += 1;
            geraeteGeaendert = std::move(h);
        };
        u.taktStarten = false;
        u.monitoreInstallieren = false;
        // No GPU for the model: the effect list stays empty unless a test hands in effects.
        u.videoBildgeber = [] {
            return std::make_shared<Videobildgeber>(
                []() -> std::unique_ptr<Videoeffekte> { throw std::runtime_error("keine Effekte im Modelltest"); });
        };
        if (anpassen) anpassen(u);
        m = std::make_unique<AppModell>(std::move(t), std::move(u));
    }

    // Runs the start-up (queued on the main thread) to its end.
    void starten() {
        m->starten();
        QCoreApplication::processEvents();
    }

    // `n` frames of the left output channel, in blocks; the media clock
    // moves on with the audio.
    std::vector<float> spielen(int64_t n, int64_t block = 512) {
        std::vector<float> aus;
        aus.reserve(static_cast<size_t>(n));
        for (int64_t ab = 0; ab < n; ab += block) {
            const auto b = treiber->ausgabe(std::min(block, n - ab));
            aus.insert(aus.end(), b.begin(), b.end());
        }
        return aus;
    }

    // Input and output side by side, block by block, as the streams run.
    std::vector<float> spielenMitEingang(std::span<const float> eingang, int64_t block = 512) {
        std::vector<float> aus;
        for (size_t ab = 0; ab < eingang.size(); ab += static_cast<size_t>(block)) {
            const size_t n = std::min(static_cast<size_t>(block), eingang.size() - ab);
            treiber->eingabe(eingang.subspan(ab, n));
            const auto b = treiber->ausgabe(static_cast<int64_t>(n));
            aus.insert(aus.end(), b.begin(), b.end());
        }
        return aus;
    }

    bool protokolliert(const std::string& zeile) const {
        return std::find(protokoll.begin(), protokoll.end(), zeile) != protokoll.end();
    }
    int64_t zaehle(const std::string& anfang) const {
        return std::count_if(protokoll.begin(), protokoll.end(),
                             [&](const std::string& z) { return z.rfind(anfang, 0) == 0; });
    }
    std::string meldung() const { return m->meldung().toStdString(); }

    std::map<std::string, std::string> umgebung;
    std::vector<std::string> protokoll;
    double zeit = 1000.0;
    bool wenigerBewegung = false;
    std::vector<Audiogeraet> geraete{{1, "ALSA:Eins", "Eins", 2, 2}};
    std::function<void()> geraeteGeaendert;
    int beobachtungen = 0;
    OfflineTreiber* treiber = nullptr;
    std::unique_ptr<AppModell> m;
};

// A started model without a start tempo and with the introduction closed.
inline std::unique_ptr<Aufbau> gestartet(double rate = 48000.0, std::map<std::string, std::string> env = {}) {
    env.emplace("VINDORA_OHNE_STARTTEMPO", "1");
    auto a = std::make_unique<Aufbau>(rate, std::move(env));
    a->starten();
    a->m->einfuehrungSchliessen();
    return a;
}

// The same samples bit for bit (NaN included). std::equal on the bytes, not
// memcmp: an empty vector's data() may be null, and memcmp must not get null.
inline bool gleicheBits(const std::vector<float>& a, const std::vector<float>& b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    return a.size() == b.size() && std::equal(x, x + a.size() * sizeof(float), y);
}

// A signal that is never silent and easy to follow: noise.
inline std::vector<float> rauschen(int64_t n, uint32_t x = 7, float hoehe = 0.5f) {
    std::vector<float> w(static_cast<size_t>(n));
    for (auto& v : w) {
        x = x * 1664525u + 1013904223u;
        v = (static_cast<float>(x >> 8) / 16777216.0f - 0.5f) * 2.0f * hoehe;
    }
    return w;
}

// Counts the emissions of one of the model's argument-free signals.
template <class Signal>
std::shared_ptr<int64_t> mitzaehlen(AppModell& m, Signal signal) {
    auto n = std::make_shared<int64_t>(0);
    QObject::connect(&m, signal, &m, [n] { ++*n; });
    return n;
}

// Counts the per-track announcements, by track.
inline std::shared_ptr<std::vector<int64_t>> spurenZaehlen(AppModell& m) {
    auto n = std::make_shared<std::vector<int64_t>>(5, 0);
    QObject::connect(&m, &AppModell::spurGeaendert, &m, [n](int i) { ++(*n)[static_cast<size_t>(i)]; });
    return n;
}

}  // namespace modell
