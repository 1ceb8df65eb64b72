/*
 * Relates a loop's onsets to a beat grid and derives offset, bar lines and tempo from that; a few
 * helpers cut and turn loops together with their lines and onsets. The measuring functions share
 * one method: take each onset's signed distance to the nearest grid point, find the median
 * weighted by onset strength, then judge how widely the distances scatter around it. Results that
 * scatter too much or rest on too few onsets are withheld or replaced by an even grid. Lengths and
 * offsets are in samples unless converted at the end.
 */
#include "Schlagraster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "SchlaganalyseIntern.h"
#include "Zahlen.h"

namespace Schlaganalyse {

namespace {

// Signed distance of a position from the nearest point of a grid.
double rasterAbstand(double position, double raster) {
    // For positions from 0 up the result lies above -raster / 2 and at most at raster / 2. With a
    // raster of 1000, position 1030 gives 30 and 1970 gives -30.
    double d = std::fmod(position, raster);
    if (d > raster / 2) d -= raster;
    return d;
}

size_t schlagrasterIdx(int64_t i) { return static_cast<size_t>(i); }

}  // namespace

namespace intern {

// Takes the pairs by value because it sorts them; callers that still need their own order pass a
// copy. Values -5, 2 and 10 with weights 1, 3 and 1 have half weight 2.5, which the running sum
// reaches at 2.
double gewichteterMedian(std::vector<std::pair<double, double>> paare) {
    if (paare.empty()) return 0;
    std::stable_sort(paare.begin(), paare.end(), [](const auto& a, const auto& b) {
        if (std::isnan(a.first)) return false;
        return std::isnan(b.first) || a.first < b.first;
    });
    double gesamt = 0;
    for (const auto& p : paare) gesamt += p.second;
    const double haelfte = gesamt / 2;
    double laufend = 0;
    for (const auto& p : paare) {
        laufend += p.second;
        if (laufend >= haelfte) return p.first;
    }
    return paare.back().first;
}

}  // namespace intern

std::optional<Versatz> versatz(std::span<const Einsatz> einsaetze, double raster) {
    if (static_cast<int64_t>(einsaetze.size()) < mindestEinsaetze || !(raster > 1)) return std::nullopt;
    std::vector<std::pair<double, double>> paare;
    paare.reserve(einsaetze.size());
    for (const Einsatz& e : einsaetze)
        paare.emplace_back(rasterAbstand(static_cast<double>(e.position), raster), static_cast<double>(e.staerke));
    // The second median, over the distances from the first, is the scatter. Equally strong onsets
    // at 10, 20, 20 and 100 give offset 20 and scatter 0, so a single stray onset does not spoil
    // the measurement.
    const double v = intern::gewichteterMedian(paare);
    for (auto& p : paare) p.first = std::fabs(p.first - v);
    const double s = intern::gewichteterMedian(std::move(paare));
    return Versatz{v, s, static_cast<int64_t>(einsaetze.size())};
}

std::optional<int64_t> ausrichtung(std::span<const float> werte, double abtastrate, double bpm) {
    if (!(bpm > 0)) return std::nullopt;
    const std::vector<Einsatz> e = einsaetze(werte, abtastrate, Feinheit::standard);
    const double g = 60 * abtastrate / bpm * 0.25;
    const auto v = versatz(e, g);
    // The grid is a quarter beat, 5512.5 samples at 120 bpm and 44100 Hz, and a scatter above an
    // eighth of it (689) gives no answer. An offset under 1 ms is reported as 0, which differs
    // from no answer: the loop was measured and already fits.
    if (!v || v->streuung > g * 0.125) return std::nullopt;
    if (std::fabs(v->versatz) < 0.001 * abtastrate) return 0;
    return Zahl::gerundetSicher(v->versatz);
}

std::vector<int64_t> taktstricheVorschlag(std::span<const Einsatz> einsaetze, int64_t laenge, double abtastrate,
                                          double bpm, int64_t rasterJeSchlag) {
    if (!(bpm > 0) || laenge <= 0) return {};
    const double schlag = abtastrate * 60 / bpm;
    const auto gerundeteZahl = Zahl::gerundetSicher(static_cast<double>(laenge) / schlag);
    if (!gerundeteZahl) return {};
    const int64_t n = std::max<int64_t>(1, *gerundeteZahl);
    // More lines than samples can never be a valid list.
    if (n > laenge) return {};
    const double schritt = schlag / static_cast<double>(std::max<int64_t>(1, rasterJeSchlag));
    const double fenster = schritt / 2;

    double o = 0;
    // A common offset is used when the onsets agree on it and it lies outside the search window.
    // Smaller offsets need no shift, as the window around each even line already reaches them.
    if (const auto v = versatz(einsaetze, schlag / 2);
        v && v->streuung <= schlag / 2 * 0.125 && std::fabs(v->versatz) > fenster)
        o = v->versatz;

    const double l = static_cast<double>(laenge);
    const int64_t halb = laenge / 2;
    std::vector<int64_t> striche;
    striche.reserve(schlagrasterIdx(n));
    for (int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * l / static_cast<double>(n);
        const int64_t c = Zahl::gerundet(t);
        std::optional<int64_t> bester;
        float besteStaerke = 0;
        for (const Einsatz& e : einsaetze) {
            const auto unterschied = Zahl::differenz(e.position, c);
            if (!unterschied) continue;
            int64_t d = *unterschied % laenge;
            if (d > halb) d -= laenge;
            else if (d < -halb) d += laenge;
            if (!(std::fabs(static_cast<double>(d) - o) <= fenster)) continue;
            if (!bester || e.staerke > besteStaerke) {
                bester = d;
                besteStaerke = e.staerke;
            }
        }
        const auto strich = Zahl::gerundetSicher(bester ? static_cast<double>(*bester) + t : t + o);
        if (!strich) return {};
        striche.push_back(*strich);
    }
    // Neighbouring lines can pick the same onset or cross, which breaks the strict order. All
    // picks are then dropped for evenly spaced lines moved by o.
    if (taktstricheGueltig(striche, laenge)) return striche;

    for (int64_t i = 0; i < n; ++i) {
        const auto strich = Zahl::gerundetSicher(static_cast<double>(i) * l / static_cast<double>(n) + o);
        if (!strich) return {};
        striche[schlagrasterIdx(i)] = *strich;
    }
    return striche;
}

bool taktstricheGueltig(std::span<const int64_t> taktstriche, int64_t laenge) {
    if (taktstriche.empty() || laenge <= 0) return false;
    for (size_t i = 1; i < taktstriche.size(); ++i)
        if (!(taktstriche[i - 1] < taktstriche[i])) return false;
    // The lines must fit within one round counted from the first, wherever that starts: for length
    // 1000, -50 and 940 are valid, -50 and 950 are not.
    const auto ende = Zahl::summe(taktstriche.front(), laenge);
    return ende && taktstriche.back() < *ende;
}

int64_t schlaegeJeRunde(int64_t laenge, double abtastrate, double bpm) {
    if (!(bpm > 0) || laenge <= 0) return 1;
    const auto n = Zahl::gerundetSicher(static_cast<double>(laenge) / (abtastrate * 60 / bpm));
    return n ? std::max<int64_t>(1, *n) : 1;
}

std::optional<double> tempoAusLaenge(double sekunden, double vorgabe) {
    if (!(sekunden > 0) || !(vorgabe > 0)) return std::nullopt;
    // The loop is taken to hold a whole number of beats, the one closest to the given tempo: 4.1 s
    // at 120 bpm is 8.2 beats, so 8 beats and 117.07 bpm.
    const auto k = Zahl::gerundetSicher(vorgabe * sekunden / 60);
    if (!k) return std::nullopt;
    const double t = static_cast<double>(std::max<int64_t>(*k, 1)) * 60 / sekunden;
    if (t >= 30 && t <= 300) return t;
    return std::nullopt;
}

std::optional<double> tempo(std::span<const float> werte, double abtastrate) {
    const std::vector<Einsatz> e = einsaetze(werte, abtastrate, Feinheit::standard);
    if (e.size() <= 5) return std::nullopt;
    const double dauer = static_cast<double>(werte.size()) / abtastrate;

    double staerken = 0;
    for (const Einsatz& x : e) staerken += static_cast<double>(x.staerke);

    struct Kandidat { double tempo; double wertung; };
    std::vector<Kandidat> kandidaten;
    std::vector<std::pair<double, double>> paare(e.size());
    // Each k is a guess at the beats in the loop. For 4 s, 4, 6, 8 and 12 stay, giving 60, 90, 120
    // and 180 bpm.
    for (int k : {2, 3, 4, 6, 8, 12, 16, 24, 32}) {
        const double t = static_cast<double>(k) * 60 / dauer;
        if (!(t >= 60 && t <= 200)) continue;
        const double g = abtastrate * 60 / t * 0.5;
        for (size_t i = 0; i < e.size(); ++i)
            paare[i] = {rasterAbstand(static_cast<double>(e[i].position), g), static_cast<double>(e[i].staerke)};
        const double mitte = intern::gewichteterMedian(paare);
        const double sigma = 0.08 * g;
        double wertung = 0;
        if (staerken > 0) {
            double summe = 0;
            for (size_t i = 0; i < e.size(); ++i) {
                // Subtracting the median can leave the half-grid range, so the distance is wrapped
                // once more. An onset exactly on the shifted grid scores 1, one sigma away about
                // 0.61.
                double a = rasterAbstand(static_cast<double>(e[i].position), g) - mitte;
                if (a > g / 2) a -= g;
                else if (a < -g / 2) a += g;
                summe += static_cast<double>(e[i].staerke) * std::exp(-0.5 * (a / sigma) * (a / sigma));
            }
            wertung = summe / staerken;
        }
        kandidaten.push_back({t, wertung});
    }
    if (kandidaten.empty()) return std::nullopt;
    double bestes = kandidaten.front().wertung;
    for (const auto& k : kandidaten)
        if (k.wertung > bestes) bestes = k.wertung;
    if (!(bestes > 0.5)) return std::nullopt;

    std::optional<double> wahl;
    double naehe = std::numeric_limits<double>::infinity();
    for (const auto& k : kandidaten) {
        // Onsets lying on a coarse grid also lie on one twice as fine, so related tempos can score
        // alike. Among those close to the best, the one nearest 115 on a logarithmic scale wins:
        // 120 before 60 or 180.
        if (!(k.wertung >= 0.85 * bestes)) continue;
        const double abstand = std::fabs(std::log(k.tempo / 115));
        if (!wahl || abstand < naehe) {
            wahl = k.tempo;
            naehe = abstand;
        }
    }
    return std::round(100 * *wahl) / 100;
}

std::optional<Taktvergleich> taktvergleich(std::span<const Einsatz> einsaetze, int64_t laenge, double stellung,
                                           double rate, int64_t zaehler, int64_t phase, double schlagLaenge,
                                           double abtastrate, int64_t rasterJeSchlag) {
    if (rasterJeSchlag <= 0 || !(schlagLaenge > 0) || !(rate > 0) || laenge <= 0 ||
        static_cast<int64_t>(einsaetze.size()) < mindestEinsaetze)
        return std::nullopt;
    const double g = schlagLaenge / static_cast<double>(rasterJeSchlag);
    const double l = static_cast<double>(laenge);
    std::vector<std::pair<double, double>> paare;
    paare.reserve(einsaetze.size());
    for (const Einsatz& e : einsaetze) {
        // h is how far the onset lies ahead of stellung, wrapped into the loop. Dividing by rate
        // turns loop samples into elapsed ones: 1000 ahead at rate 2 is 500. A positive result
        // means the onset falls after its grid point.
        double h = std::fmod(static_cast<double>(e.position) - stellung, l);
        if (h < 0) h += l;
        const double u = h / rate + static_cast<double>(zaehler) - static_cast<double>(phase);
        double d = std::fmod(u, g);
        if (d < 0) d += g;
        if (d > g / 2) d -= g;
        paare.emplace_back(d, static_cast<double>(e.staerke));
    }
    const double v = intern::gewichteterMedian(paare);
    for (auto& p : paare) p.first = std::fabs(p.first - v);
    const double sp = intern::gewichteterMedian(std::move(paare));
    return Taktvergleich{v / abtastrate * 1000, sp / abtastrate * 1000, l / rate / schlagLaenge,
                         static_cast<int64_t>(einsaetze.size())};
}

std::vector<float> drehen(std::span<const float> werte, int64_t um) {
    const int64_t n = static_cast<int64_t>(werte.size());
    std::vector<float> ergebnis(werte.begin(), werte.end());
    if (n == 0) return ergebnis;
    // The sample at um becomes the first; a negative um turns the other way, so -1 brings the last
    // sample to the front.
    const int64_t k = Zahl::modulo(um, n);
    std::rotate(ergebnis.begin(), ergebnis.begin() + k, ergebnis.end());
    return ergebnis;
}

std::vector<float> ausschneiden(std::span<const float> werte, int64_t von, int64_t bis, double abtastrate,
                                std::optional<int64_t> laenge) {
    const int64_t n = static_cast<int64_t>(werte.size());
    const int64_t a = std::clamp<int64_t>(von, 0, n);
    const int64_t b = std::min(bis, n);
    // An end at or before the start makes the removed range empty, and the samples then stay as
    // they are, without fades.
    const int64_t e = std::max(a, b);
    std::vector<float> ergebnis;
    ergebnis.reserve(schlagrasterIdx(std::max(n - (e - a), laenge.value_or(0))));
    ergebnis.insert(ergebnis.end(), werte.begin(), werte.begin() + a);
    ergebnis.insert(ergebnis.end(), werte.begin() + e, werte.end());

    const int64_t rest = static_cast<int64_t>(ergebnis.size());
    if (a < b && rest > 0) {
        const double proben = 0.003 * abtastrate;
        const int64_t h = proben >= 1 ? Zahl::abgeschnitten(std::min(proben, 1e15)) : 1;
        const float hf = static_cast<float>(h);
        // Both sides of the join fade linearly to 0 over 3 ms, 132 samples at 44100 Hz, so the cut
        // does not click. The min limits keep the fades inside short remainders.
        for (int64_t i = 1; i <= std::min(a, h); ++i) ergebnis[schlagrasterIdx(a - i)] *= static_cast<float>(i - 1) / hf;
        for (int64_t i = 0; i < std::min(rest - a, h); ++i) ergebnis[schlagrasterIdx(a + i)] *= static_cast<float>(i) / hf;
    }
    if (laenge && rest < *laenge) ergebnis.resize(schlagrasterIdx(*laenge), 0.0f);
    return ergebnis;
}

std::vector<int64_t> taktstricheGedreht(std::span<const int64_t> taktstriche, int64_t eins, int64_t laenge) {
    const int64_t n = static_cast<int64_t>(taktstriche.size());
    std::vector<int64_t> unveraendert(taktstriche.begin(), taktstriche.end());
    if (n == 0 || eins < 0 || eins >= n || laenge <= 0) return unveraendert;
    const int64_t basis = taktstriche[schlagrasterIdx(eins)];
    std::vector<int64_t> ergebnis(schlagrasterIdx(n));
    for (int64_t i = 0; i < n; ++i) {
        const int64_t j = eins + i;
        auto wert = Zahl::differenz(taktstriche[schlagrasterIdx(j % n)], basis);
        // Lines before eins come round again one length later: 0, 100, 210, 300 with eins = 2 and
        // length 400 become 0, 90, 190, 290.
        if (wert && j >= n) wert = Zahl::summe(*wert, laenge);
        if (!wert) return unveraendert;
        ergebnis[schlagrasterIdx(i)] = *wert;
    }
    return ergebnis;
}

std::vector<Einsatz> einsaetzeGedreht(std::span<const Einsatz> einsaetze, int64_t um, int64_t laenge) {
    std::vector<Einsatz> ergebnis(einsaetze.begin(), einsaetze.end());
    if (laenge <= 0) return ergebnis;
    // (p - um) mod laenge, without forming p - um.
    const int64_t verschiebung = Zahl::modulo(um, laenge);
    // Both operands are already within one loop, so their difference cannot overflow. Turning by
    // 300 in a loop of 1000 moves 100 to 800 and 900 to 600, hence the sort afterwards.
    for (Einsatz& e : ergebnis) e.position = Zahl::modulo(Zahl::modulo(e.position, laenge) - verschiebung, laenge);
    std::stable_sort(ergebnis.begin(), ergebnis.end(),
                     [](const Einsatz& a, const Einsatz& b) { return a.position < b.position; });
    return ergebnis;
}

}  // namespace Schlaganalyse
