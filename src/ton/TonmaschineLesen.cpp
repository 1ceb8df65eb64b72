// Reads for the tick, the watchdog and the bar-line code, and the session
// ring. Main thread; each read one locked region.

#include <algorithm>
#include <cmath>

#include "Tonmaschine.h"
#include "Zahlen.h"

namespace {

// Longest run of session samples copied in one locked region (about 30 us).
constexpr int64_t kRingStueck = 65536;

double schlagLaengeVon(const Metronom& m) { return std::max(1.0, m.abtastrate() * 60.0 / m.bpm()); }

// An empty list with room for `n`; new room is written once here.
template <class T>
void platz(std::vector<T>& v, size_t n) {
    v.clear();
    if (v.capacity() >= n) return;
    v.resize(n);
    v.clear();
}

}  // namespace

Tonmaschine::Momentaufnahme Tonmaschine::momentaufnahme() {
    Momentaufnahme a;
    momentaufnahme(a);
    return a;
}

void Tonmaschine::momentaufnahme(Momentaufnahme& a) {
    const auto n = fassungen_.size();
    // Room is made (and written once) before the lock, so the region only
    // fills present pages.
    platz(a.spuren, n);
    platz(a.istRaten, n);
    platz(a.sicherungen, n);
    platz(a.tempoFaktoren, n);
    platz(a.aufnahmenFertig, n);
    platz(a.kunststuecke, n);
    platz(a.einsaetze, einsatzRing_.kapazitaet());
    a.referenzTempo.reset();
    a.wiedergabeRate = 1.0;

    imSchloss([&] {
        Schleifenverbund& v = *verbund_;
        for (int64_t i = 0; i < v.anzahl(); ++i) {
            const Schleifenspur& s = v.spur(i);
            const auto j = static_cast<size_t>(i);
            const bool still = s.zustand() == Spurzustand::wartet || s.zustand() == Spurzustand::aufnahme;
            a.spuren.push_back({s.zustand(), still ? 0.0 : s.anteil(), s.laenge(), std::sqrt(pegelQuadrat_[j]),
                                s.overdub(), fassungen_[j]});
            a.istRaten.push_back(s.antrieb().istRate());
            a.sicherungen.push_back(s.hatSicherung());
            a.tempoFaktoren.push_back(s.tempoFaktor());
            a.aufnahmenFertig.push_back(s.aufnahmenFertig());
            a.kunststuecke.push_back(s.kunststueck());
        }
        // Fits: the ring never holds more than the room made above.
        a.einsaetze.resize(einsatzRing_.verfuegbar());
        a.einsaetze.resize(einsatzRing_.lies(a.einsaetze));
        a.summe = std::sqrt(summeQuadrat_);
        a.eingang = std::sqrt(eingangQuadrat_.load(std::memory_order_relaxed));
        a.zaehler = zaehler();
        a.schlagLaenge = schlagLaengeVon(*metronom_);
        a.schlagPhase = metronom_->phase();
        a.hauptSekunden = static_cast<double>(v.hauptLaenge()) / abtastrate_;
        const std::optional<double> t = v.tempo();
        a.referenzTempo = v.referenzTempo();
        if (t && a.referenzTempo && *a.referenzTempo > 0.0) {
            a.wiedergabeRate = std::min(*t / *a.referenzTempo, 4.0);
            if (a.wiedergabeRate < 0.25) a.wiedergabeRate = 0.25;
        }
        a.baender = baender_->pegel();
    });
}

Tonmaschine::Taktdaten Tonmaschine::taktdaten(int64_t i) {
    pruefe(i);
    return imSchloss([&]() -> Taktdaten {
        const Schleifenspur& s = spur(i);
        return {s.stellung(), s.laenge(), s.antrieb().istRate(), zaehler(), metronom_->phase(), schlagLaengeVon(*metronom_)};
    });
}

Tonmaschine::Gesundheit Tonmaschine::gesundheit() {
    Gesundheit h;
    // Asked outside the lock: the driver may take locks of its own.
    h.laeuft = treiber_.laeuft();
    int64_t warte = 0;
    int64_t rechne = 0;
    imSchloss([&] {
        h.aufrufe = renderAufrufe_;
        warte = groessteWarte_;
        rechne = groessteRender_;
        h.ungueltige = ungueltige_;
        renderAufrufe_ = groessteWarte_ = groessteRender_ = ungueltige_ = 0;
    });
    h.wartenMs = static_cast<double>(warte) / 1e6;
    h.rechnenMs = static_cast<double>(rechne) / 1e6;
    return h;
}

double Tonmaschine::aufnahmeSekunden(int64_t i) {
    pruefe(i);
    return imSchloss([&]() -> double {
        const Schleifenspur& s = spur(i);
        if (s.zustand() != Spurzustand::aufnahme) return 0.0;
        return static_cast<double>(Zahl::abgeschnitten(s.stellung())) / abtastrate_;
    });
}

std::vector<Schleifenspur::Kunststueck> Tonmaschine::kunststuecke() {
    std::vector<Schleifenspur::Kunststueck> k;
    platz(k, fassungen_.size());
    imSchloss([&] {
        for (int64_t i = 0; i < verbund_->anzahl(); ++i) k.push_back(spur(i).kunststueck());
    });
    return k;
}

// --- Session ring

void Tonmaschine::sessionStarten() {
    imSchloss([&] {
        sessionUeberlauf_ = 0;
        sessionSchreib_ = 0;
        sessionLese_ = 0;
        sessionAktiv_ = true;
    });
}

Tonmaschine::Leerung Tonmaschine::sessionStoppen() {
    imSchloss([&] {
        sessionAktiv_ = false;
    });
    return ringLeeren();
}

Tonmaschine::Leerung Tonmaschine::sessionLeeren() { return ringLeeren(); }

Tonmaschine::Leerung Tonmaschine::ringLeeren() {
    // The samples written before the first region are the ones returned; a
    // long backlog is copied in several regions. Samples the render thread
    // drops meanwhile (a full ring) are the oldest ones, those still owed
    // here, and are counted as lost.
    const int64_t maske = kRingGroesse - 1;
    int64_t offen = 0;
    int64_t ueberlauf = 0;
    imSchloss([&] {
        offen = (sessionSchreib_ - sessionLese_) & maske;
        ueberlauf = sessionUeberlauf_;
    });
    Leerung l;
    l.werte.resize(static_cast<size_t>(offen));  // outside the lock; cut to what came at the end
    size_t geschrieben = 0;
    for (bool fertig = false; !fertig;) {
        fertig = imSchloss([&] {
            offen -= std::min(offen, sessionUeberlauf_ - ueberlauf);
            ueberlauf = sessionUeberlauf_;
            int64_t anzahl = std::min(offen, kRingStueck);
            offen -= anzahl;
            while (anzahl > 0) {
                // At most two runs: up to the ring's end, then from its start.
                const int64_t lauf = std::min(anzahl, kRingGroesse - sessionLese_);
                std::copy_n(sessionRing_.begin() + sessionLese_, lauf,
                            l.werte.begin() + static_cast<std::ptrdiff_t>(geschrieben));
                geschrieben += static_cast<size_t>(lauf);
                sessionLese_ = (sessionLese_ + lauf) & maske;
                anzahl -= lauf;
            }
            if (offen != 0) return false;
            l.verloren = sessionUeberlauf_;
            sessionUeberlauf_ = 0;
            return true;
        });
    }
    l.werte.resize(geschrieben);
    return l;
}

size_t Tonmaschine::videoTon(std::span<float> ziel) const {
    static_assert((kVideoRing & (kVideoRing - 1)) == 0 && kVideoRing >= 2 * kVideoTonGroesse);
    for (int versuch = 0; versuch < 4; ++versuch) {
        const uint64_t ende = videoGeschrieben_.load(std::memory_order_acquire);
        const size_t n = static_cast<size_t>(std::min<uint64_t>({ziel.size(), kVideoTonGroesse, ende}));
        const uint64_t anfang = ende - n;
        for (size_t i = 0; i < n; ++i)
            ziel[i] = videoRing_[(anfang + i) & (kVideoRing - 1)].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // Slot k is rewritten for sample k + kVideoRing; none of ours may be announced yet.
        if (videoReserviert_.load(std::memory_order_relaxed) <= anfang + kVideoRing) return n;
    }
    return 0;
}
