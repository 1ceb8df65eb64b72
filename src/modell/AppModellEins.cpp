// The downbeat: choosing which bar line is the one, and rotating the loop's
// content so the bar starts there.
//
// A rotation is computed from a copy of the loop (the sheet's, or a fresh
// one) outside the lock and swapped in whole. The swap goes in only while
// the loop is still the version the copy was taken from; otherwise the
// loop is copied and analysed again, so an overdub recorded meanwhile is
// rotated with it instead of being written over.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "ModellTexte.h"
#include "Schlagraster.h"
#include "Schlagwahl.h"
#include "Zahlen.h"

using Modelltext::satz;

namespace {

// A loop that keeps changing (an overdub writes every input block) is
// copied this often at most before the choice is given up.
constexpr int kVersuche = 3;

}  // namespace

std::optional<TaktstrichDaten> AppModell::einsDaten(int64_t spur) {
    pruefeSpur(spur);
    const Spurzustand z = spuren_[static_cast<size_t>(spur)].zustand;
    if (z == Spurzustand::wiedergabe || z == Spurzustand::pause) {
        std::optional<TaktstrichDaten> d = taktstrichDaten(spur);
        if (d && !d->striche.empty()) return d;
    }
    meldungSetzen(satz("Eins an die Nadel braucht eine Spur mit Inhalt und ein Tempo."));
    return std::nullopt;
}

void AppModell::einsAnDieNadel(int64_t spur) {
    pruefeSpur(spur);
    std::optional<TaktstrichDaten> d = einsDaten(spur);
    if (!d) return;
    const auto n = static_cast<int64_t>(d->werte.size());
    const auto m = static_cast<int64_t>(d->striche.size());
    double nadel = 0.0;
    if (const auto it = nadelBeimKontext_.find(spur); it != nadelBeimKontext_.end() && jetzt() - it->second.zeit < 30.0)
        nadel = it->second.stellung;
    else
        nadel = tonmaschine_->stellung(spur);
    // What is heard left the turntable the output latency ago.
    const double rate = static_cast<size_t>(spur) < live_.rate.size() ? live_.rate[static_cast<size_t>(spur)] : 1.0;
    nadel -= rate * static_cast<double>(tonmaschine_->latenzAusgleich());

    int64_t strich = 0;
    if (tonmaschine_->schnittplanAnzahl(spur)) {
        // The slices play on an even grid: line k sits at k/m of the loop.
        const std::optional<int64_t> k = Zahl::gerundetSicher(nadel * static_cast<double>(m) / static_cast<double>(n));
        strich = Zahl::modulo(k.value_or(0), m);
    } else {
        double naechste = 0.0;
        for (int64_t k = 0; k < m; ++k) {
            const double a = std::fabs(std::fmod(static_cast<double>(d->striche[static_cast<size_t>(k)]) - nadel,
                                                 static_cast<double>(n)));
            const double abstand = std::min(a, static_cast<double>(n) - a);
            if (k == 0 || abstand < naechste) {
                strich = k;
                naechste = abstand;
            }
        }
    }
    einsSetzen(spur, strich, std::move(d));
}

std::optional<Tonmaschine::Drehung> AppModell::einsSetzen(int64_t spur, int64_t strich,
                                                          std::optional<TaktstrichDaten> daten) {
    pruefeSpur(spur);
    std::optional<TaktstrichDaten> d = daten ? std::move(daten) : einsDaten(spur);
    const double rate = tonmaschine_->abtastrate();
    for (int versuch = 1; d; ++versuch) {
        const auto m = static_cast<int64_t>(d->striche.size());
        if (strich < 0 || strich >= m) return std::nullopt;
        const std::optional<double> tempo = Schlagwahl::tempo(*tonmaschine_, spur, bpm_);
        if (!tempo) return std::nullopt;
        const auto n = static_cast<int64_t>(d->werte.size());
        if (n == 0) return std::nullopt;
        const int64_t um = d->striche[static_cast<size_t>(strich)];
        const std::string name = strichName(strich, m);
        if (Zahl::modulo(um, n) == 0) {
            meldungSetzen(satz("Spur %1: Strich %2 ist schon die Eins.").arg(spur + 1).arg(Modelltext::text(name)));
            return std::nullopt;
        }
        const std::vector<int64_t> neueStriche = Schlaganalyse::taktstricheGedreht(d->striche, strich, n);
        const std::vector<Einsatz> neueEinsaetze = Schlaganalyse::einsaetzeGedreht(d->einsaetze, um, n);
        const std::vector<int64_t> automatisch =
            Schlaganalyse::taktstricheVorschlag(neueEinsaetze, n, rate, *tempo, Schlagwahl::einrasten());
        const double stellungUm = tonmaschine_->schnittplanAnzahl(spur)
                                      ? -static_cast<double>(strich) * static_cast<double>(n) / static_cast<double>(m)
                                      : -static_cast<double>(um);
        const std::optional<std::vector<int64_t>> vorher = spuren_[static_cast<size_t>(spur)].taktstriche;
        std::optional<std::vector<int64_t>> eigene;
        if (neueStriche != automatisch) eigene = neueStriche;

        const Tonmaschine::Drehung r =
            inhaltDrehen(spur, d->werte, um, std::move(eigene), neueEinsaetze, stellungUm, d->fassung);
        if (r.gesetzt) {
            letzterSchrittSetzen(Rueckgaengig{Rueckgaengig::Gedreht{spur, um, vorher, stellungUm}});
            char zeile[256];
            std::snprintf(zeile, sizeof zeile, "Eins Spur %lld: Strich %s (%lld Werte), %s, Schloss %.2f ms",
                          static_cast<long long>(spur + 1), name.c_str(), static_cast<long long>(um),
                          r.nahtlos ? "nahtlos, Metronom folgt" : "Inhalt springt auf die Eins", r.ms);
            protokoll(zeile);
            meldungSetzen(r.nahtlos ? satz("Spur %1: Strich %2 ist jetzt die Eins, das Metronom folgt.")
                                          .arg(spur + 1)
                                          .arg(Modelltext::text(name))
                                    : satz("Spur %1: Strich %2 ist jetzt die Eins und springt auf die Eins des Takts.")
                                          .arg(spur + 1)
                                          .arg(Modelltext::text(name)));
            return r;
        }
        // The loop changed since the copy (an overdub, say): copy and
        // detect again, and choose the same beat on the loop as it is now.
        if (versuch >= kVersuche) break;
        d = einsDaten(spur);
    }
    if (d) {
        protokoll("Eins Spur " + std::to_string(spur + 1) + ": Schleife ändert sich laufend, nicht gedreht");
        meldungSetzen(satz("Spur %1: Die Schleife ändert sich gerade, die Eins bleibt.").arg(spur + 1));
    }
    return std::nullopt;
}

Tonmaschine::Drehung AppModell::inhaltDrehen(int64_t spur, std::span<const float> werte, int64_t um,
                                             std::optional<std::vector<int64_t>> eigene,
                                             std::span<const Einsatz> einsaetze, double stellungUm,
                                             std::optional<int64_t> fassung) {
    pruefeSpur(spur);
    const auto i = static_cast<size_t>(spur);
    // Everything heavy happens here, before the one locked swap.
    const std::vector<float> neu = Schlaganalyse::drehen(werte, um);
    std::optional<std::vector<float>> sicherung;
    if (std::optional<Tonmaschine::Inhalt> s = tonmaschine_->sicherung(spur)) {
        std::vector<float>& w = s->werte;
        if (!w.empty())
            std::rotate(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(Zahl::modulo(um, static_cast<int64_t>(w.size()))),
                        w.end());
        sicherung = std::move(w);
    }

    // The quantisation below reads the new own lines; a refused swap puts
    // the old ones back.
    std::optional<std::vector<int64_t>> alteStriche = spuren_[i].taktstriche;
    std::vector<int64_t> alteAnzeige = spuren_[i].strichAnzeige;
    const int64_t alteLaenge = spuren_[i].strichLaenge;
    spurFeld(spur, &SpurAnzeige::taktstriche, std::move(eigene));
    std::optional<Schnittplan> plan;
    if (tonmaschine_->schnittplanAnzahl(spur)) {
        if (const std::optional<double> tempo = Schlagwahl::tempo(*tonmaschine_, spur, bpm_)) {
            if (auto q = autosliceQuantisierung(spur, neu, einsaetze, *tempo)) plan = std::move(q->first.plan);
            if (!plan) spurFeld(spur, &SpurAnzeige::strichAnzeige, std::vector<int64_t>{});
        }
    }

    const Tonmaschine::Drehung d = tonmaschine_->drehungSetzen(spur, neu, std::move(sicherung), stellungUm, plan, fassung);
    if (!d.gesetzt) {
        spurFeld(spur, &SpurAnzeige::taktstriche, std::move(alteStriche));
        spurFeld(spur, &SpurAnzeige::strichAnzeige, std::move(alteAnzeige));
        spurFeld(spur, &SpurAnzeige::strichLaenge, alteLaenge);
        return d;
    }
    spurEinsaetze_.erase(spur);
    setzen(taktstrichNeu_, taktstrichNeu_ + 1, &AppModell::taktstrichNeuGeaendert);
    return d;
}
