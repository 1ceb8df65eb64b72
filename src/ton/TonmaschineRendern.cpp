// The render callback: every output sample of the instrument. Render
// thread; allocates nothing, no I/O, no logging, only the engine lock.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Tonmaschine.h"
#include "Zahlen.h"

namespace {

int64_t jetztNs() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Tonmaschine::ausgabe(float* links, float* rechts, int64_t n) noexcept {
    if (links == nullptr) return;
    const Nullungsschutz nullung;
    const int64_t t0 = jetztNs();
    schloss_.lockEchtzeit();
    const int64_t t1 = jetztNs();

    Schleifenverbund& v = *verbund_;
    Metronom& m = *metronom_;
    const int64_t spuren = v.anzahl();

    std::fill(quadrate_.begin(), quadrate_.end(), 0.0f);
    const int64_t wartende = v.wartende();
    for (DJFilter& f : filter_) f.blockAnfang(n);

    bool einsOffen = false;
    for (int64_t i = 0; i < spuren; ++i) {
        Schleifenspur& s = v.spur(i);
        rtSpuren_[static_cast<size_t>(i)] = &s;
        rtEffekte_[static_cast<size_t>(i)] =
            effekte_[static_cast<size_t>(i)][s.effektArt() == EffektArt::delay ? 0 : 1].get();
        rtLaut_[static_cast<size_t>(i)] = s.lautstaerke();
        rtAnteil_[static_cast<size_t>(i)] = s.effektAnteil();
        einsOffen = einsOffen || s.wartetAufEins();
    }
    for (const bool t : taktAufEins_) einsOffen = einsOffen || t;

    if (n > 0) {
        const float k = static_cast<float>(1.0 / (abtastrate_ * 0.001));
        const float laut = hauptlautstaerke_;
        const int64_t maske = ringGroesse - 1;
        float blockSumme = 0.0f;
        bool ungueltig = false;
        int64_t z = zaehler_.load(std::memory_order_relaxed);

        for (int64_t s = 0; s < n; ++s) {
            // The beat test only where it is needed: it is the metronome's costliest step.
            if (wartende >= 1 || einsOffen) {
                const std::optional<int64_t> schlag = m.schlag(z);
                if (wartende >= 1) v.nachAbtastwert(schlag.has_value());
                if (einsOffen && schlag == 0) {
                    for (int64_t i = 0; i < spuren; ++i)
                        if (rtSpuren_[static_cast<size_t>(i)]->wartetAufEins()) rtSpuren_[static_cast<size_t>(i)]->einsetzen();
                    for (int64_t i = 0; i < tellerSpuren && i < spuren; ++i) {
                        if (!taktAufEins_[static_cast<size_t>(i)]) continue;
                        taktAufEins_[static_cast<size_t>(i)] = false;
                        Schleifenspur& sp = *rtSpuren_[static_cast<size_t>(i)];
                        if (sp.zustand() != Spurzustand::wiedergabe) continue;
                        sp.einsetzen();
                        const double r = v.rate(sp);
                        double p = 0.0;
                        if (sp.laenge() >= 1 && r > 0.0)
                            p = Zahl::modulo(r * static_cast<double>(z - m.phase()), static_cast<double>(sp.laenge()));
                        sp.springen(p);
                    }
                    einsOffen = false;
                }
            }

            seitenIst_[0] += (seitenZiel_[0] - seitenIst_[0]) * k;
            seitenIst_[1] += (seitenZiel_[1] - seitenIst_[1]) * k;

            float mix = 0.0f;
            for (int64_t i = 0; i < spuren; ++i) {
                const auto j = static_cast<size_t>(i);
                float x = rtSpuren_[j]->naechsterWert();
                x *= rtLaut_[j];
                x = rtEffekte_[j]->verarbeite(x, rtAnteil_[j]);
                x = filter_[j].verarbeite(x);
                quadrate_[j] += x * x;  // the track level is taken before the crossfader
                mix += x * (i < tellerSpuren ? seitenIst_[j & 1] : 1.0f);
            }

            if (sessionAktiv_) {
                sessionRing_[static_cast<size_t>(sessionSchreib_)] = std::isfinite(mix) ? mix : 0.0f;
                sessionSchreib_ = (sessionSchreib_ + 1) & maske;
                if (sessionSchreib_ == sessionLese_) {
                    sessionLese_ = (sessionLese_ + 1) & maske;  // the oldest sample goes
                    sessionUeberlauf_ += 1;
                }
            }

            baender_->verarbeite(mix);

            float y = m.wert(z) + mix;
            if (std::isfinite(y)) {
                blockSumme += std::min(y * y, 1.0f);
            } else {
                y = 0.0f;
                ungueltig = true;
            }
            const float aus = std::max(std::min(y * laut, 1.0f), -1.0f);
            links[s] = aus;
            if (rechts != nullptr) rechts[s] = aus;
            z += 1;
        }
        zaehler_.store(z, std::memory_order_relaxed);

        const float nf = static_cast<float>(n);
        for (size_t i = 0; i < pegelQuadrat_.size(); ++i) {
            // A broken sample must not freeze the track's meter at NaN for good.
            const float q = std::isfinite(quadrate_[i]) ? quadrate_[i] : 0.0f;
            pegelQuadrat_[i] = 0.6f * pegelQuadrat_[i] + 0.4f * (q / nf);
        }
        summeQuadrat_ = 0.6f * summeQuadrat_ + 0.4f * (blockSumme / nf);
        baender_->blockEnde(n);
        gerendert_ += n;
        if (ungueltig) {
            // A non-finite sample would ring on in the delay and reverb forever.
            for (auto& jeSpur : effekte_)
                for (auto& e : jeSpur) e->zuruecksetzen();
            ungueltige_ += 1;
        }
    }

    const int64_t t2 = jetztNs();
    renderAufrufe_ += 1;
    groessteWarte_ = std::max(groessteWarte_, t1 - t0);
    groessteRender_ = std::max(groessteRender_, t2 - t1);
    letzteWarte_.store(t1 - t0, std::memory_order_relaxed);
    letzteRechnung_.store(t2 - t1, std::memory_order_relaxed);
    schloss_.unlock();
}
