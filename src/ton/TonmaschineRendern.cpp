// The render callback: every output sample of the instrument. Render
// thread; allocates nothing, no I/O, no logging, only the engine lock.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Tonmaschine.h"
#include "Zahlen.h"

namespace {

int64_t tonmaschineRendernJetztNs() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Tonmaschine::ausgabe(float* links, float* rechts, int64_t n) noexcept {
    if (links == nullptr) return;
    const Nullungsschutz nullung;
    const int64_t t0 = tonmaschineRendernJetztNs();
    const int64_t fremd = schloss_.lockEchtzeit();
    const int64_t t1 = tonmaschineRendernJetztNs();
    // The input that came since the last block, then the host operations
    // handed over meanwhile, before this block sounds, as if they had taken
    // the lock between the two. Each is a short region that allocates and
    // waits for nothing.
    eingangVerbuchen();
    schloss_.auftraegeAusfuehren();
    nahtPruefen(n);
    letzteUebergabe_.store(tonmaschineRendernJetztNs() - t1, std::memory_order_relaxed);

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
        const int64_t maske = kRingGroesse - 1;
        float blockSumme = 0.0f;
        bool ungueltig = false;
        int64_t z = zaehler_.load(std::memory_order_relaxed);

        // Samples a track pass runs over at most: its scratch lives on the stack.
        constexpr int64_t kStueck = 256;
        float mix[kStueck];
        // Tracks go through in groups of up to eight, so the filters of a
        // group run side by side: one filter alone waits on its own feedback.
        constexpr int64_t kGruppe = 8;
        // Only the first group applies the crossfader sides.
        static_assert(kTellerSpuren <= kGruppe);
        float spur[kGruppe][kStueck];
        float* spurZeiger[kGruppe];
        for (int64_t h = 0; h < kGruppe; ++h) spurZeiger[h] = spur[h];

        // One stretch of samples with no event inside: every track renders
        // its samples, then its volume, effect and filter run over them, and
        // the mix is summed in track order, so each sample gets exactly the
        // arithmetic of a sample-by-sample pass.
        const auto stueckRendern = [&](int64_t ab, int64_t len) {
            if (spuren == 0) {
                for (int64_t q = 0; q < len; ++q) {
                    seitenIst_[0] += (seitenZiel_[0] - seitenIst_[0]) * k;
                    seitenIst_[1] += (seitenZiel_[1] - seitenIst_[1]) * k;
                    mix[q] = 0.0f;
                }
            }
            for (int64_t i0 = 0; i0 < spuren; i0 += kGruppe) {
                const int64_t g = std::min(kGruppe, spuren - i0);
                for (int64_t h = 0; h < g; ++h) {
                    const auto j = static_cast<size_t>(i0 + h);
                    float* x = spur[h];
                    rtSpuren_[j]->naechsteWerte(x, len);
                    const float lautSpur = rtLaut_[j];
                    for (int64_t q = 0; q < len; ++q) x[q] *= lautSpur;
                    rtEffekte_[j]->verarbeiteBlock(x, len, rtAnteil_[j]);
                }
                DJFilter::gruppeVerarbeiten(&filter_[static_cast<size_t>(i0)], spurZeiger, g, len);
                if (kVideoSpur >= i0 && kVideoSpur < i0 + g) {
                    // The picture side's oscilloscope reads these without the lock.
                    const float* x = spur[kVideoSpur - i0];
                    const uint64_t w = videoGeschrieben_.load(std::memory_order_relaxed);
                    videoReserviert_.store(w + static_cast<uint64_t>(len), std::memory_order_relaxed);
                    std::atomic_thread_fence(std::memory_order_release);
                    for (int64_t q = 0; q < len; ++q)
                        videoRing_[(w + static_cast<uint64_t>(q)) & (kVideoRing - 1)].store(x[q], std::memory_order_relaxed);
                    videoGeschrieben_.store(w + static_cast<uint64_t>(len), std::memory_order_release);
                }
                // Track levels (taken before the crossfader) and the mix in
                // one pass; the first group also moves the crossfader sides.
                float* const quadrat = &quadrate_[static_cast<size_t>(i0)];
                const int64_t mitSeite = std::max<int64_t>(0, std::min(g, kTellerSpuren - i0));
                const auto mischen = [&]<int G>() {
                    float qd[G];
                    for (int h = 0; h < G; ++h) qd[h] = quadrat[h];
                    if (i0 == 0) {
                        float s0 = seitenIst_[0], s1 = seitenIst_[1];
                        const float z0 = seitenZiel_[0], z1 = seitenZiel_[1];
                        for (int64_t q = 0; q < len; ++q) {
                            s0 += (z0 - s0) * k;
                            s1 += (z1 - s1) * k;
                            float mx = 0.0f;
                            for (int h = 0; h < G; ++h) {
                                const float x = spur[h][q];
                                qd[h] += x * x;
                                if (h < mitSeite) mx += x * ((h & 1) != 0 ? s1 : s0);
                                else mx += x;
                            }
                            mix[q] = mx;
                        }
                        seitenIst_[0] = s0;
                        seitenIst_[1] = s1;
                    } else {
                        for (int64_t q = 0; q < len; ++q) {
                            float mx = mix[q];
                            for (int h = 0; h < G; ++h) {
                                const float x = spur[h][q];
                                qd[h] += x * x;
                                mx += x;
                            }
                            mix[q] = mx;
                        }
                    }
                    for (int h = 0; h < G; ++h) quadrat[h] = qd[h];
                };
                switch (g) {
                    case 1: mischen.template operator()<1>(); break;
                    case 2: mischen.template operator()<2>(); break;
                    case 3: mischen.template operator()<3>(); break;
                    case 4: mischen.template operator()<4>(); break;
                    case 5: mischen.template operator()<5>(); break;
                    case 6: mischen.template operator()<6>(); break;
                    case 7: mischen.template operator()<7>(); break;
                    default: mischen.template operator()<8>(); break;
                }
            }

            baender_->verarbeiteBlock(mix, len);
            const bool klick = m.an();
            if (sessionAktiv_) {
                for (int64_t q = 0; q < len; ++q) {
                    const float mx = mix[q];
                    sessionRing_[static_cast<size_t>(sessionSchreib_)] = std::isfinite(mx) ? mx : 0.0f;
                    sessionSchreib_ = (sessionSchreib_ + 1) & maske;
                    if (sessionSchreib_ == sessionLese_) {
                        sessionLese_ = (sessionLese_ + 1) & maske;  // the oldest sample goes
                        sessionUeberlauf_ += 1;
                    }
                }
            }
            // The sums in locals, so no store sits in their chains.
            float summe = blockSumme;
            bool kaputt = false;
            float* const li = links + ab;
            float* const re = rechts != nullptr ? rechts + ab : nullptr;
            for (int64_t q = 0; q < len; ++q) {
                // A silent metronome gives 0 without a call.
                float y = (klick ? m.wert(z + q) : 0.0f) + mix[q];
                if (std::isfinite(y)) {
                    summe += std::min(y * y, 1.0f);
                } else {
                    y = 0.0f;
                    kaputt = true;
                }
                const float aus = std::max(std::min(y * laut, 1.0f), -1.0f);
                li[q] = aus;
                if (re != nullptr) re[q] = aus;
            }
            z += len;
            blockSumme = summe;
            ungueltig = ungueltig || kaputt;
        };

        int64_t s = 0;
        while (s < n) {
            // Events on this exact sample, before its tracks play.
            // The beat test only where it is needed: it is the metronome's costliest step.
            if (wartende >= 1 || einsOffen) {
                const std::optional<int64_t> schlag = m.schlag(z);
                if (wartende >= 1) v.nachAbtastwert(schlag.has_value());
                if (einsOffen && schlag == 0) {
                    for (int64_t i = 0; i < spuren; ++i)
                        if (rtSpuren_[static_cast<size_t>(i)]->wartetAufEins()) rtSpuren_[static_cast<size_t>(i)]->einsetzen();
                    for (int64_t i = 0; i < kTellerSpuren && i < spuren; ++i) {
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

            // The stretch runs to the next event. Waiting recordings are
            // tested after every sample (the clock loop's bar line moves with
            // its play head); a pending downbeat splits at the bar's first beat.
            int64_t ende = std::min(n, s + kStueck);
            if (wartende >= 1) {
                ende = s + 1;
            } else if (einsOffen) {
                for (int64_t t = s + 1; t < ende; ++t)
                    if (m.schlag(z + (t - s)) == 0) {
                        ende = t;
                        break;
                    }
            }
            stueckRendern(s, ende - s);
            s = ende;
        }
        zaehler_.store(z, std::memory_order_relaxed);

        const float nf = static_cast<float>(n);
        for (size_t i = 0; i < pegelQuadrat_.size(); ++i) {
            // A broken sample must not freeze the track's meter at NaN for good.
            const float q = std::isfinite(quadrate_[i]) ? quadrate_[i] : 0.0f;
            pegelQuadrat_[i] = 0.6f * pegelQuadrat_[i] + 0.4f * (q / nf);
            energie_[i] += q;
        }
        summeQuadrat_ = 0.6f * summeQuadrat_ + 0.4f * (blockSumme / nf);
        summeEnergie_ += blockSumme;
        baender_->blockEnde(n);
        gerendert_ += n;
        if (ungueltig) {
            // A non-finite sample would ring on in the delay and reverb forever.
            for (auto& jeSpur : effekte_)
                for (auto& e : jeSpur) e->zuruecksetzen();
            ungueltige_ += 1;
        }
    }

    const int64_t t2 = tonmaschineRendernJetztNs();
    renderAufrufe_ += 1;
    groessteWarte_ = std::max(groessteWarte_, t1 - t0);
    groessteRender_ = std::max(groessteRender_, t2 - t1);
    letzteWarte_.store(t1 - t0, std::memory_order_relaxed);
    letzteFremdwarte_.store(fremd, std::memory_order_relaxed);
    letzteRechnung_.store(t2 - t1, std::memory_order_relaxed);
    schloss_.unlock();
}
