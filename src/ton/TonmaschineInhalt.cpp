// Loop content: copies and edits in pieces of `stueck` samples
// (`stueckweise`), with the heavy work on copies outside the lock; whole
// loops change by exchanging storage prepared outside it. Main thread.

#include <algorithm>
#include <chrono>

#include "Normalisierung.h"
#include "Tonmaschine.h"
#include "Zahlen.h"

namespace {

// A copy that keeps changing underneath (an overdub writes every input
// block) is taken at most this often; the last try is returned as it is.
constexpr int kVersuche = 3;

}  // namespace

bool Tonmaschine::kopieren(int64_t i, Quelle quelle, Inhalt& k) {
    pruefe(i);
    const auto ansicht = [&]() -> std::optional<std::span<const float>> {
        const Schleifenspur& s = spur(i);
        return quelle == Quelle::werte ? std::optional(s.inhalt()) : s.sicherungAnsicht();
    };
    const auto f = static_cast<size_t>(i);
    for (int versuch = 1;; ++versuch) {
        size_t n = 0;
        k.stetig = true;
        const bool da = imSchloss([&] {
            const auto q = ansicht();
            if (!q) return false;
            n = q->size();
            k.fassung = fassungen_[f];
            return true;
        });
        if (!da) return false;
        // Sized (and its pages touched) outside the lock, so the pieces
        // copy without allocating or faulting inside it.
        k.werte.resize(n);
        stueckweise(static_cast<int64_t>(n), [&](int64_t von, int64_t zu) {
            const auto ab = static_cast<size_t>(von);
            const auto bis = static_cast<size_t>(zu);
            const auto q = ansicht();
            const size_t da = q ? std::min(q->size(), bis) : 0;
            if (fassungen_[f] != k.fassung || !q || q->size() != n) k.stetig = false;
            // A loop that got shorter meanwhile leaves silence.
            if (da > ab) std::copy(q->begin() + static_cast<std::ptrdiff_t>(ab), q->begin() + static_cast<std::ptrdiff_t>(da),
                                   k.werte.begin() + static_cast<std::ptrdiff_t>(ab));
            if (da < bis) std::fill(k.werte.begin() + static_cast<std::ptrdiff_t>(std::max(da, ab)),
                                    k.werte.begin() + static_cast<std::ptrdiff_t>(bis), 0.0f);
            return true;
        });
        if (k.stetig || versuch == kVersuche) return true;
    }
}

std::optional<Tonmaschine::Inhalt> Tonmaschine::kopieren(int64_t i, Quelle quelle) {
    Inhalt k;
    if (!kopieren(i, quelle, k)) return std::nullopt;
    return k;
}

void Tonmaschine::schreiben(int64_t i, std::span<const float> werte, bool ueberschreiben) {
    stueckweise(static_cast<int64_t>(werte.size()), [&](int64_t ab, int64_t bis) {
        const auto teil = werte.subspan(static_cast<size_t>(ab), static_cast<size_t>(bis - ab));
        if (ueberschreiben) spur(i).teilUeberschreiben(teil, ab);
        else spur(i).teilSchreiben(teil, ab);
        return true;
    });
}

std::optional<Schnittplan> Tonmaschine::planKopieren(int64_t i) {
    pruefe(i);
    for (;;) {
        size_t n = 0;
        const bool da = imSchloss([&] {
            const Schnittplan* p = spur(i).schnittplan();
            if (p == nullptr) return false;
            n = p->ziele.size();
            return true;
        });
        if (!da) return std::nullopt;
        Schnittplan k;
        for (auto* v : {&k.ziele, &k.quellen, &k.laengen}) {
            v->resize(n);  // touched here, so the copy below writes to present pages
            v->clear();
        }
        enum class Ergebnis { keiner, gewachsen, kopiert };
        const Ergebnis e = imSchloss([&] {
            const Schnittplan* p = spur(i).schnittplan();
            if (p == nullptr) return Ergebnis::keiner;
            // A plan that grew meanwhile (another thread installed one) is measured again.
            if (p->ziele.size() > n || p->quellen.size() > n || p->laengen.size() > n) return Ergebnis::gewachsen;
            k.ziele.assign(p->ziele.begin(), p->ziele.end());
            k.quellen.assign(p->quellen.begin(), p->quellen.end());
            k.laengen.assign(p->laengen.begin(), p->laengen.end());
            return Ergebnis::kopiert;
        });
        if (e == Ergebnis::keiner) return std::nullopt;
        if (e == Ergebnis::kopiert) return k;
    }
}

// --- Spare storage

Nullpuffer Tonmaschine::vorratNehmen() {
    ersteBelegung();
    if (vorrat_ && vorrat_->size() == speicherGroesse_) {
        Nullpuffer p = std::move(*vorrat_);
        vorrat_.reset();
        return p;
    }
    Nullpuffer p(speicherGroesse_);
    if (!seitenBelegen(p)) p.anfassen();
    return p;
}

void Tonmaschine::saeubern(Schleifenspur& s, Nullpuffer& sauber) {
    if (s.zustand() == Spurzustand::leer && s.speicher().nullAb() > 0) s.speicherTauschen(sauber);
}

Nullpuffer Tonmaschine::vorratMit(std::span<const float> werte) {
    Nullpuffer p = vorratNehmen();
    const size_t n = std::min(werte.size(), p.size());
    std::copy_n(werte.begin(), n, p.begin());
    p.beschrieben(n);
    return p;
}

void Tonmaschine::vorratZurueck(Nullpuffer p) {
    if (p.size() != speicherGroesse_) return;
    p.nullen();
    vorrat_ = std::move(p);
}

Tonmaschine::Inhalt Tonmaschine::abtastwerte(int64_t i) { return *kopieren(i, Quelle::werte); }

void Tonmaschine::abtastwerte(int64_t i, Inhalt& ziel) { kopieren(i, Quelle::werte, ziel); }

std::optional<Tonmaschine::Inhalt> Tonmaschine::sicherung(int64_t i) { return kopieren(i, Quelle::sicherung); }

void Tonmaschine::laden(int64_t i, std::span<const float> werte, bool pausiert) {
    pruefe(i);
    // Nothing to load leaves the track empty: it gets clean storage in the
    // clearing region, as `loeschen` gives it.
    std::optional<Nullpuffer> sauber;
    if (werte.empty()) sauber = vorratNehmen();
    {
        std::optional<std::vector<float>> alt;  // freed after the lock
        imSchloss([&] {
            nahtVerwerfen(i);
            alt = spur(i).sicherungNehmen();
            spur(i).loeschen();
            if (sauber) saeubern(spur(i), *sauber);
        });
    }
    if (sauber) vorratZurueck(std::move(*sauber));
    schreiben(i, werte, false);
    imSchloss([&] {
        Schleifenspur& s = spur(i);
        s.teilAbschliessen(static_cast<int64_t>(werte.size()));
        s.aufnahmeTempoSetzen(verbund_->referenzTempo() ? verbund_->referenzTempo() : verbund_->tempo());
        // The loop's own length: a list longer than the track was cut.
        if (s.laenge() > 0 && verbund_->hauptLaenge() == 0) verbund_->hauptSetzen(s.laenge());
        s.antrieb().sollRateSetzen(verbund_->rate(s));
        s.antrieb().starten();
        if (pausiert) s.pause();
        fassungen_[static_cast<size_t>(i)] += 1;
    });
}

void Tonmaschine::inhaltNeu(int64_t i, std::span<const float> werte, bool frei) {
    pruefe(i);
    Spurzustand alt;
    std::optional<double> altesTempo;
    imSchloss([&] {
        alt = spur(i).zustand();
        altesTempo = spur(i).aufnahmeTempo();
    });
    laden(i, werte, false);
    imSchloss([&] {
        Schleifenspur& s = spur(i);
        if (altesTempo) s.aufnahmeTempoSetzen(altesTempo);
        if (frei) verbund_->hauptSetzen(s.laenge());
        s.antrieb().sollRateSetzen(verbund_->rate(s));
        if (alt == Spurzustand::pause) s.pause();
        else phaseAngleichen(i);
    });
}

void Tonmaschine::inhaltEinsetzen(int64_t i, Nullpuffer& neu, double tempo, bool haupt,
                                  std::optional<std::vector<float>>& alt) {
    Schleifenspur& s = spur(i);
    alt = s.sicherungNehmen();
    s.loeschen();
    if (!s.inhaltTauschen(neu, static_cast<int64_t>(neu.nullAb()))) Zahl::abbruch("Tonmaschine: Speicher passt nicht zur Spur");
    if (haupt || !verbund_->hatHaupt()) verbund_->hauptSetzen(s.laenge());
    s.aufnahmeTempoSetzen(tempo);
    aufSollRate(s);
    phaseAngleichen(i);
    fassungen_[static_cast<size_t>(i)] += 1;
}

void Tonmaschine::tauschen(int64_t i, std::span<const float> werte, double tempo, bool haupt) {
    pruefe(i);
    // The new loop goes into spare storage outside the lock; the region
    // only exchanges storage, so the record change falls between two render
    // blocks without the render thread waiting for a copy.
    Nullpuffer neu = vorratMit(werte);
    std::optional<std::vector<float>> alt;  // freed after the lock
    imSchloss([&] {
        nahtVerwerfen(i);
        inhaltEinsetzen(i, neu, tempo, haupt, alt);
    });
    vorratZurueck(std::move(neu));  // the old loop's storage, cleared after the lock
}

void Tonmaschine::tauschenAmEnde(int64_t i, std::span<const float> werte, double tempo) {
    pruefe(i);
    Nullpuffer neu = vorratMit(werte);
    // Whatever an earlier swap left there leaves the region before it is
    // freed or taken back.
    std::optional<Nullpuffer> vorher;
    std::optional<std::vector<float>> alt;
    imSchloss([&] {
        Nahtauftrag& a = naht_[static_cast<size_t>(i)];
        std::swap(vorher, a.puffer);
        std::swap(alt, a.alt);
        a.puffer = std::move(neu);
        a.tempo = tempo;
        a.vorige = spur(i).stellung();
        a.bericht = {Nahttausch::Stand::gespannt};
    });
    if (vorher) vorratZurueck(std::move(*vorher));
}

Tonmaschine::Nahttausch Tonmaschine::nahttausch(int64_t i) { return nahtAbholen(i, false); }

Tonmaschine::Nahttausch Tonmaschine::nahttauschAbbrechen(int64_t i) {
    const Nahttausch b = nahtAbholen(i, true);
    // Dropped here on request: nothing happened.
    if (b.stand == Nahttausch::Stand::verworfen) return {};
    return b;
}

Tonmaschine::Nahttausch Tonmaschine::nahtAbholen(int64_t i, bool abbrechen) {
    pruefe(i);
    std::optional<Nullpuffer> puffer;  // taken back after the lock
    std::optional<std::vector<float>> alt;  // freed after the lock
    const Nahttausch b = imSchloss([&] {
        if (abbrechen) nahtVerwerfen(i);
        Nahtauftrag& a = naht_[static_cast<size_t>(i)];
        const Nahttausch bericht = a.bericht;
        if (bericht.stand == Nahttausch::Stand::getauscht || bericht.stand == Nahttausch::Stand::verworfen) {
            std::swap(puffer, a.puffer);
            std::swap(alt, a.alt);
            a.bericht = {};
        }
        return bericht;
    });
    if (puffer) vorratZurueck(std::move(*puffer));
    return b;
}

void Tonmaschine::nahtVerwerfen(int64_t i) {
    Nahtauftrag& a = naht_[static_cast<size_t>(i)];
    if (a.bericht.stand == Nahttausch::Stand::gespannt) a.bericht.stand = Nahttausch::Stand::verworfen;
}

void Tonmaschine::nahtPruefen(int64_t n) noexcept {
    const int64_t spuren = verbund_->anzahl();
    for (int64_t i = 0; i < spuren; ++i) {
        Nahtauftrag& a = naht_[static_cast<size_t>(i)];
        if (a.bericht.stand != Nahttausch::Stand::gespannt) continue;
        Schleifenspur& s = spur(i);
        if (s.zustand() != Spurzustand::wiedergabe || s.laenge() <= 0 || !a.puffer ||
            a.puffer->size() != s.speicher().size()) {
            a.bericht.stand = Nahttausch::Stand::verworfen;
            continue;
        }
        const double stellung = s.stellung();
        const auto laenge = static_cast<double>(s.laenge());
        const double rate = s.antrieb().istRate();
        // A jump back by more than half the loop between two block starts
        // is the wrap at the seam; a scratch or a slow-down moves far less.
        const bool gewickelt = a.vorige - stellung > 0.5 * laenge;
        a.vorige = stellung;
        // The seam falls in the first half of this block: it is nearer this
        // block start than the next one.
        const bool nah = rate > 0.05 && (laenge - stellung) / rate <= 0.5 * static_cast<double>(n);
        if (!gewickelt && !nah) continue;
        bool haupt = true;
        for (int64_t j = 0; j < spuren; ++j) {
            const Spurzustand z = spur(j).zustand();
            if (j != i && (z == Spurzustand::aufnahme || z == Spurzustand::wiedergabe || z == Spurzustand::pause))
                haupt = false;
        }
        a.bericht = {Nahttausch::Stand::getauscht, stellung, s.laenge(), rate};
        inhaltEinsetzen(i, *a.puffer, a.tempo, haupt, a.alt);
    }
}

void Tonmaschine::overdub(int64_t i, bool an) {
    pruefe(i);
    if (!an) {
        imSchloss([&] {
            spur(i).overdubSetzen(false);
            fassungen_[static_cast<size_t>(i)] += 1;
        });
        return;
    }
    Inhalt kopie = abtastwerte(i);
    std::optional<std::vector<float>> alt;  // freed after the lock
    imSchloss([&] {
        Schleifenspur& s = spur(i);
        alt = s.sicherungNehmen();
        s.sicherungSetzen(std::move(kopie.werte));
        s.overdubSetzen(s.zustand() == Spurzustand::wiedergabe);
    });
}

bool Tonmaschine::rueckgaengig(int64_t i) {
    pruefe(i);
    int64_t n = 0;
    const bool da = imSchloss([&] {
        if (!spur(i).hatSicherung()) return false;
        n = spur(i).laenge();
        return true;
    });
    if (!da) return false;
    if (!stueckweise(n, [&](int64_t ab, int64_t) { return spur(i).rueckgaengigTeil(ab, ab + stueck); })) return false;
    std::optional<std::vector<float>> alt;  // freed after the lock
    return imSchloss([&]() -> bool {
        alt = spur(i).sicherungNehmen();
        spur(i).rueckgaengigAbschliessen();
        fassungen_[static_cast<size_t>(i)] += 1;
        return true;
    });
}

void Tonmaschine::ausrichten(int64_t i, int64_t um) {
    Inhalt& k = arbeit_;
    abtastwerte(i, k);
    if (k.werte.empty()) return;
    // Rotated in place: a second loop-sized buffer costs more than the rotation.
    const auto n = static_cast<int64_t>(k.werte.size());
    std::rotate(k.werte.begin(), k.werte.begin() + static_cast<std::ptrdiff_t>(Zahl::modulo(um, n)), k.werte.end());
    schreiben(i, k.werte, true);
    imSchloss([&] {
        fassungen_[static_cast<size_t>(i)] += 1;
    });
}

std::optional<Tonmaschine::Normalisiert> Tonmaschine::normalisieren(int64_t i) {
    Inhalt& k = arbeit_;
    abtastwerte(i, k);
    const std::optional<float> faktor =
        Normalisierung::faktor(Normalisierung::spitze(k.werte), Normalisierung::ziel);
    if (!faktor) return std::nullopt;
    if (std::abs(*faktor - 1.0f) <= 0.001f) return Normalisiert{*faktor, false};
    stueckweise(static_cast<int64_t>(k.werte.size()), [&](int64_t ab, int64_t) {
        spur(i).skalieren(ab, ab + stueck, *faktor);
        return true;
    });
    return imSchloss([&]() -> std::optional<Normalisiert> {
        fassungen_[static_cast<size_t>(i)] += 1;
        return Normalisiert{*faktor, true};
    });
}

Tonmaschine::Drehung Tonmaschine::drehungSetzen(int64_t i, std::span<const float> werte,
                                                std::optional<std::vector<float>> sicherung, double um,
                                                const std::optional<Schnittplan>& neuerPlan,
                                                std::optional<int64_t> fassung) {
    pruefe(i);
    // Laid out in spare storage outside the lock, exchanged inside it.
    Nullpuffer neu = vorratMit(werte);
    std::optional<std::vector<float>> alt;  // freed after the lock, as is what `sicherung` gets back
    Drehung d;
    imSchloss([&] {
        const auto t0 = std::chrono::steady_clock::now();
        Schleifenspur& s = spur(i);
        const bool aktuell = !fassung || *fassung == fassungen_[static_cast<size_t>(i)];
        if (aktuell && s.laenge() > 0 && static_cast<int64_t>(werte.size()) == s.laenge()) {
            d.nahtlos = s.zustand() == Spurzustand::wiedergabe && verbund_->taktgeber(i) == nullptr;
            // The old undo copy leaves now and dies after the lock; an empty
            // stand-in tells the track that there is one to replace.
            alt = s.sicherungNehmen();
            if (alt) s.sicherungSetzen(std::vector<float>{});
            d.gesetzt = s.gedrehtTauschen(neu, sicherung, d.nahtlos ? std::optional<double>(um) : std::nullopt);
            if (!d.gesetzt) Zahl::abbruch("Tonmaschine: Speicher passt nicht zur Spur");
            if (s.schnittplan() != nullptr || neuerPlan) s.schnittplanSetzen(neuerPlan);
            if (d.nahtlos) metronomAnlegen();
            fassungen_[static_cast<size_t>(i)] += 1;
        }
        d.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    });
    vorratZurueck(std::move(neu));  // the old content, or the unused new one
    return d;
}
