/*
 * Pulls the onsets of a loop onto a beat grid by cutting the loop at its onsets and laying the
 * pieces down at new positions. quantisieren collects the onsets, adds valid bar lines as the
 * strongest entries, chooses a target for each by strength, and derives a cut plan and, if wanted,
 * rendered samples. With bar lines, positions are first mapped so that each bar takes an equal
 * share of the loop. Positions are samples that wrap at the loop length; e stays sorted by
 * position, and ziel and stuecke use its indices.
 */
#include "Quantisierung.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "Schlagraster.h"
#include "Zahlen.h"

namespace Schlaganalyse {

namespace {

size_t idx(int64_t i) { return static_cast<size_t>(i); }

// verzerrt for a list already known to be valid for `laenge`.
double verzerrtGueltig(int64_t position, std::span<const int64_t> s, int64_t laenge) {
    const int64_t c = s.front();
    // c + ((p - c) mod L) without forming p - c; c + L is representable in a valid list.
    const int64_t g = c + Zahl::modulo(Zahl::modulo(position, laenge) - Zahl::modulo(c, laenge), laenge);
    // The last bar line at or before g. Since g is never below the first line, k is at least 0.
    const auto k = static_cast<int64_t>(std::upper_bound(s.begin(), s.end(), g) - s.begin()) - 1;
    const int64_t n = static_cast<int64_t>(s.size());
    const double m = static_cast<double>(s[idx(k)]);
    const double f = static_cast<double>(k + 1 < n ? s[idx(k + 1)] : c + laenge);
    const double l = static_cast<double>(laenge);
    // Bar k is mapped linearly onto its equal share of the loop, counted from the first line. With
    // length 100 and lines at 0 and 40, g = 70 is halfway through bar 1, whose share is 50 to 100,
    // so the result is 75.
    const double o0 = l * static_cast<double>(k) / static_cast<double>(n);
    const double o1 = l * static_cast<double>(k + 1) / static_cast<double>(n);
    return (o1 - o0) * (static_cast<double>(g) - m) / (f - m) + o0;
}

// A whole number of samples derived from the rate: NaN and negatives count as 0.
int64_t proben(double x) { return x >= 1 ? Zahl::abgeschnitten(std::min(x, 1e15)) : 0; }

struct Eintrag {
    int64_t position;
    float staerke;
    int64_t strich;  // index of the bar line of a pseudo-onset, -1 for a real onset
};

}  // namespace

double verzerrt(int64_t position, std::span<const int64_t> taktstriche, int64_t laenge) {
    // quantisieren checks its list once and then calls the inner function directly, sparing this
    // test for each position.
    if (!taktstricheGueltig(taktstriche, laenge)) return static_cast<double>(position);
    return verzerrtGueltig(position, taktstriche, laenge);
}

Quantisierung quantisieren(std::span<const float> werte, double abtastrate, double bpm, int64_t rasterJeSchlag,
                           double hoechstens, const Feinheit& feinheit, bool rasterSchnitte,
                           std::optional<int64_t> schnitteJeSchlag,
                           std::optional<std::span<const Einsatz>> einsaetzeVorgabe,
                           std::optional<std::span<const int64_t>> taktstricheVorgabe, bool nurPlan) {
    const int64_t n = static_cast<int64_t>(werte.size());
    Quantisierung q;

    std::vector<Eintrag> e;
    {
        std::vector<Einsatz> gefunden;
        std::span<const Einsatz> quelle;
        if (einsaetzeVorgabe) {
            quelle = *einsaetzeVorgabe;
        } else {
            gefunden = einsaetze(werte, abtastrate, feinheit);
            quelle = gefunden;
        }
        e.reserve(quelle.size());
        // An empty loop has no length to wrap by, so positions stay as given; only their number is
        // reported then.
        for (const Einsatz& x : quelle) e.push_back({n > 0 ? Zahl::modulo(x.position, n) : x.position, x.staerke, -1});
        // Given onsets are meant to be sorted and inside the loop; make sure.
        std::stable_sort(e.begin(), e.end(), [](const Eintrag& a, const Eintrag& b) { return a.position < b.position; });
    }
    q.erkannt = static_cast<int64_t>(e.size());

    std::span<const int64_t> striche;
    // An invalid list is ignored, and the run continues as if no bar lines had been given.
    if (taktstricheVorgabe && taktstricheGueltig(*taktstricheVorgabe, n)) striche = *taktstricheVorgabe;
    const bool mitStrichen = !striche.empty();

    const int64_t raster = std::max<int64_t>(1, rasterJeSchlag);
    // At 48000 Hz, 120 bpm and 4 grid steps per beat, a beat has 24000 samples and a step 6000.
    const double schlag = 60 * abtastrate / bpm;
    const double schritt = schlag / static_cast<double>(raster);
    // A grid step below one sample (or no finite step at all) has nothing to snap to.
    if (!(bpm > 0) || (static_cast<int64_t>(e.size()) < mindestEinsaetze && !mitStrichen) || n == 0 ||
        !(schritt >= 1) || !std::isfinite(schritt))
        return q;

    const int64_t halb = n / 2;
    if (mitStrichen) {
        const double grenze = 0.01 * abtastrate;
        std::erase_if(e, [&](const Eintrag& x) {
            for (int64_t s : striche) {
                int64_t d = Zahl::modulo(x.position - Zahl::modulo(s, n), n);
                if (d > halb) d -= n;
                if (std::fabs(static_cast<double>(d)) < grenze) return true;
            }
            return false;
        });
        for (size_t k = 0; k < striche.size(); ++k)
            e.push_back({Zahl::modulo(striche[k], n), std::numeric_limits<float>::max(), static_cast<int64_t>(k)});
        std::stable_sort(e.begin(), e.end(), [](const Eintrag& a, const Eintrag& b) { return a.position < b.position; });
    }
    const auto lage = [&](int64_t p) { return mitStrichen ? verzerrtGueltig(p, striche, n) : static_cast<double>(p); };

    const int64_t punkte = std::max<int64_t>(1, Zahl::gerundet(static_cast<double>(n) / schritt));
    q.rasterPunkte = punkte;
    {
        std::vector<int64_t> belegt;
        belegt.reserve(e.size());
        // The modulo joins the end of the loop to its start: with 16 points of 6000 samples, an
        // onset at 95000 rounds to point 16 and counts as point 0.
        for (const Eintrag& x : e) belegt.push_back(Zahl::modulo(Zahl::gerundet(lage(x.position) / schritt), punkte));
        std::sort(belegt.begin(), belegt.end());
        q.rasterMitSchlag = std::unique(belegt.begin(), belegt.end()) - belegt.begin();
    }

    double o = 0;
    if (!mitStrichen) {
        std::vector<Einsatz> echte;
        echte.reserve(e.size());
        for (const Eintrag& x : e) echte.push_back({x.position, x.staerke});
        // A common offset is taken out only when the onsets agree on it and it exceeds half a
        // step, where snapping would pick a neighbouring point. With a beat of 24000 and a step of
        // 6000, the spread may reach 1500 and the offset must be above 3000.
        if (const auto v = versatz(echte, schlag / 2);
            v && v->streuung <= schlag / 2 * 0.125 && std::fabs(v->versatz) > schritt / 2)
            o = v->versatz;
    }

    // Targets, strongest first: a weaker onset never takes a target that a
    // stronger one holds (bar lines come first, being the strongest).
    const int64_t m = static_cast<int64_t>(e.size());
    // Sorting indices leaves e in position order, which the pieces below rely on. Equal strengths
    // are served in order of position.
    std::vector<int64_t> reihe(idx(m));
    for (int64_t i = 0; i < m; ++i) reihe[idx(i)] = i;
    std::stable_sort(reihe.begin(), reihe.end(),
                     [&](int64_t a, int64_t b) { return e[idx(a)].staerke > e[idx(b)].staerke; });
    std::vector<int64_t> ziel(idx(m));
    std::unordered_set<int64_t> vergeben;
    vergeben.reserve(idx(m));
    const double linien = static_cast<double>(striche.size());
    for (int64_t i : reihe) {
        const Eintrag& x = e[idx(i)];
        int64_t z;
        if (x.strich >= 0) {
            z = Zahl::modulo(Zahl::gerundet(static_cast<double>(n) * static_cast<double>(x.strich) / linien), n);
        } else {
            const double w = lage(x.position);
            // The offset is removed before rounding and not added back, so the onsets land on the
            // grid itself. With o = 0 and a step of 6000, w = 7000 snaps to 6000; that shift of
            // 1000 is allowed from hoechstens = 1/6 upwards.
            const double punkt = static_cast<double>(Zahl::gerundet((w - o) / schritt)) * schritt;
            const bool darf = std::fabs(punkt - (w - o)) <= hoechstens * schritt &&
                              (mitStrichen || std::fabs(punkt - w) >= 0.001 * abtastrate);
            const int64_t aufPunkt = Zahl::modulo(Zahl::gerundet(punkt), n);
            // An onset that may not snap, or finds its point taken, keeps its own place; with bar
            // lines that is its mapped position, so it still follows its bar.
            z = darf && !vergeben.contains(aufPunkt) ? aufPunkt : Zahl::modulo(Zahl::gerundet(w), n);
        }
        vergeben.insert(z);
        ziel[idx(i)] = z;
    }

    double korrektur = 0;
    for (int64_t i = 0; i < m; ++i) {
        if (ziel[idx(i)] == e[idx(i)].position) continue;
        // The shift is counted the short way round: in a loop of 1000, from 990 to 10 is +20, not
        // -980.
        int64_t t = ziel[idx(i)] - e[idx(i)].position;
        if (t > halb) t -= n;
        else if (t < -halb) t += n;
        ++q.verschoben;
        korrektur += std::fabs(static_cast<double>(t)) / abtastrate * 1000;
    }
    q.mittlereKorrekturMs = q.verschoben > 0 ? korrektur / static_cast<double>(q.verschoben) : 0;

    // Slices start a little before their onset so the attack is kept whole.
    const int64_t vorlauf = proben(0.002 * abtastrate);
    // These positions stay unwrapped: the lead can take a start below 0 and an end can pass n, so
    // plain differences give the lengths.
    struct Stueck { int64_t quelle, quelleNaechste, ziel, zielNaechste; };
    std::vector<Stueck> stuecke(idx(m));
    for (int64_t i = 0; i < m; ++i) {
        const int64_t naechste = i + 1 < m ? i + 1 : 0;
        const bool letzte = i + 1 == m;
        Stueck& st = stuecke[idx(i)];
        st.quelle = e[idx(i)].position - vorlauf;
        st.ziel = ziel[idx(i)] - vorlauf;
        st.quelleNaechste = e[idx(naechste)].position - vorlauf;
        // The last piece runs past the loop end to the first onset. A single onset therefore
        // yields one piece as long as the loop.
        if (letzte || st.quelle >= st.quelleNaechste) st.quelleNaechste += n;
        st.zielNaechste = ziel[idx(naechste)] - vorlauf;
        if (letzte || st.ziel >= st.zielNaechste) st.zielNaechste += n;
    }

    struct Scheibe { int64_t ziel, quelle, laenge; };
    std::vector<Scheibe> scheiben;
    scheiben.reserve(idx(m));
    for (const Stueck& st : stuecke)
        scheiben.push_back({Zahl::modulo(st.ziel, n), Zahl::modulo(st.quelle, n), st.quelleNaechste - st.quelle});

    if (rasterSchnitte) {
        int64_t teilung = raster;
        // The caller can make the cuts finer than the grid, not coarser.
        if (schnitteJeSchlag) teilung = std::max(raster, *schnitteJeSchlag);
        // Subdivisions finer than a sample would only repeat slices.
        const double u = std::max(schlag / static_cast<double>(teilung), 1.0);
        for (const Stueck& st : stuecke) {
            const int64_t quellLaenge = st.quelleNaechste - st.quelle;
            const double r =
                static_cast<double>(std::min(st.zielNaechste - st.ziel, quellLaenge)) - u / 2;
            // Cuts stop half a subdivision before the end, so no sliver is left over. A piece of
            // 24000 with u = 6000 has r = 21000 and is cut at 6000, 12000 and 18000.
            for (int64_t j = 1; static_cast<double>(j) * u < r; ++j) {
                const int64_t sprung = Zahl::gerundet(static_cast<double>(j) * u);
                // Source and target advance together, and the length is what remains of the source
                // piece from this cut on.
                scheiben.push_back({Zahl::modulo(st.ziel + sprung, n), Zahl::modulo(st.quelle + sprung, n),
                                    quellLaenge - sprung});
                ++q.rasterStuecke;
            }
        }
    }

    // The plan's three lists run in parallel, ordered by target. The sort is stable and onset
    // slices were added first, so they precede grid slices with the same target.
    std::stable_sort(scheiben.begin(), scheiben.end(),
                     [](const Scheibe& a, const Scheibe& b) { return a.ziel < b.ziel; });
    Schnittplan plan;
    plan.ziele.reserve(scheiben.size());
    plan.quellen.reserve(scheiben.size());
    plan.laengen.reserve(scheiben.size());
    for (const Scheibe& s : scheiben) {
        plan.ziele.push_back(s.ziel);
        plan.quellen.push_back(s.quelle);
        plan.laengen.push_back(s.laenge);
    }
    q.plan = std::move(plan);

    // The plan is complete here. When no onset moved, no samples are rendered either.
    if (nurPlan || q.verschoben == 0) return q;

    std::vector<float> aus(idx(n), 0.0f);
    // About 24 and 192 samples at 48000 Hz, and at least 1 because both serve as divisors below.
    const int64_t ein = std::max<int64_t>(1, proben(0.0005 * abtastrate));
    const int64_t ausblende = std::max<int64_t>(1, proben(0.004 * abtastrate));
    for (const Stueck& st : stuecke) {
        const int64_t quellLaenge = st.quelleNaechste - st.quelle;
        const int64_t zielLaenge = std::max<int64_t>(0, st.zielNaechste - st.ziel);
        // A source piece of 8000 in a gap of 6000 plays 6000 samples and fades out; in a gap of
        // 10000 it plays whole and adds nothing to the last 2000.
        const int64_t anzahl = std::min(zielLaenge, quellLaenge);
        const bool gekuerzt = zielLaenge < quellLaenge;
        int64_t von = Zahl::modulo(st.quelle, n);
        int64_t nach = Zahl::modulo(st.ziel, n);
        for (int64_t j = 0; j < anzahl; ++j) {
            float g = j < ein ? static_cast<float>(j) / static_cast<float>(ein) : 1.0f;
            if (gekuerzt && j >= anzahl - ausblende)
                g *= static_cast<float>(anzahl - j) / static_cast<float>(ausblende);
            // Added rather than assigned, because pieces can overlap when the targets are in a
            // different order than the onsets.
            aus[idx(nach)] += g * werte[idx(von)];
            if (++von == n) von = 0;
            if (++nach == n) nach = 0;
        }
    }
    q.werte = std::move(aus);
    return q;
}

}  // namespace Schlaganalyse
