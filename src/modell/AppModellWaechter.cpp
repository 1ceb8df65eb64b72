// The audio watchdog, once a second from the tick: one status line in the
// audio log, warnings about slow render blocks and caught invalid samples,
// and a restart of the output when it has stopped, with its true outcome in
// the status line.

#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "ModellTexte.h"

namespace {

// A linear level as meter text: whole decibels, or "−∞" for silence.
std::string pegelText(double x) {
    if (!(x > 0.00001)) return "−∞";
    char t[32];
    std::snprintf(t, sizeof t, "%.0f", 20.0 * std::log10(x));
    return t;
}

}  // namespace

void AppModell::tonWaechter() {
    if (umgebungEins("VINDORA_OHNE_TON")) return;
    const Tonmaschine::Gesundheit h = tonmaschine_->gesundheit();
    if (!h.laeuft || h.aufrufe == 0) {
        protokoll(std::string("Wächter: Ausgabe steht (läuft ") + (h.laeuft ? "true" : "false") + ", Aufrufe " +
                  std::to_string(h.laeuft ? 0 : h.aufrufe) + "), Neustart");
        const std::optional<std::string> fehler = tonmaschine_->neustarten();
        setzen(mikrofonStatus_, tonmaschine_->mikrofonStatus(), &AppModell::mikrofonStatusGeaendert);
        // Only a restart that built the output again may say so.
        if (fehler)
            meldungSetzen(Modelltext::satz("Tonausgabe steht, Neustart fehlgeschlagen: %1").arg(Modelltext::text(*fehler)));
        else
            meldungSetzen(Modelltext::satz("Tonausgabe war angehalten und wurde neu gestartet."));
        return;
    }

    std::string spuren;
    for (size_t i = 0; i < spuren_.size(); ++i) {
        if (!spuren.empty()) spuren += " | ";
        const SpurAnzeige& s = spuren_[i];
        char t[160];
        if (s.zustand == Spurzustand::leer) {
            std::snprintf(t, sizeof t, "S%zu leer", i + 1);
        } else {
            const double rate = i < live_.rate.size() ? live_.rate[i] : 0.0;
            const double anteil = i < live_.anteil.size() ? live_.anteil[i] : 0.0;
            const double pegel = i < live_.pegel.size() ? live_.pegel[i] : 0.0;
            std::snprintf(t, sizeof t, "S%zu %s ×%.2f @%.2f %sdB", i + 1, zustandsName(s.zustand), rate, anteil,
                          pegelText(pegel).c_str());
        }
        spuren += t;
    }
    const std::string tempo = bpm_ ? formatiert(*bpm_) : "—";
    const std::string aus = pegelText(live_.summe);
    const std::string ein = pegelText(live_.eingang);
    std::vector<char> zeile(spuren.size() + 256);
    std::snprintf(zeile.data(), zeile.size(),
                  "Ablauf: %s BPM ×%.2f | %s | OUT %s dBFS IN %s dBFS | %lld Aufrufe/s, Warten %.2f ms, Rechnen %.2f ms",
                  tempo.c_str(), wiedergabeRate_, spuren.c_str(), aus.c_str(), ein.c_str(),
                  static_cast<long long>(h.aufrufe), h.wartenMs, h.rechnenMs);
    protokoll(zeile.data());

    if (++taktVergleichTakt_ >= 2) {
        taktVergleichTakt_ = 0;
        for (const std::string& z : taktVergleichZeilen(false)) protokoll(z);
    }
    if (h.wartenMs > 3.0 || h.rechnenMs > 5.0) {
        char t[160];
        std::snprintf(t, sizeof t, "Wächter: langsam – Warten aufs Schloss %.2f ms, Rechnen %.2f ms, %lld Aufrufe/s",
                      h.wartenMs, h.rechnenMs, static_cast<long long>(h.aufrufe));
        protokoll(t);
    }
    if (h.ungueltige > 0)
        protokoll("Wächter: " + std::to_string(h.ungueltige) + " Blöcke mit ungültigen Werten abgefangen, Effekte zurückgesetzt");
}
