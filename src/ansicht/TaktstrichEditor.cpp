/*
 * Holds a working copy of one track's lines, onsets and samples and applies the sheet's edits to
 * it. Loading replaces the copy, rebuilds the envelope and raises the counter that the drawing
 * compares. A gesture calls `ziehen` repeatedly with the same start point and then `ziehenEnde`
 * once; the first update fixes whether it moves a line or marks a range, and a moved line reaches
 * the model only at the end. The private helpers read `daten_` unchecked, so their callers test it
 * first.
 */
#include "TaktstrichEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Schlagraster.h"

namespace {

// At least one point, so that dividing by it stays finite in an area narrower than its two
// margins; 1036 points leave 1000.
double nutzbreite(double breite) { return std::max(breite - 2 * TaktstrichEditor::rand, 1.0); }

std::string taktstrichEditorFormat(const char* muster, double a, double b) {
    char puffer[160];
    std::snprintf(puffer, sizeof puffer, muster, a, b);
    return puffer;
}

}  // namespace

TaktstrichEditor::TaktstrichEditor(AppModell& modell, int64_t spur, std::function<void()> piepen)
    : modell_(modell), spur_(spur), piepen_(std::move(piepen)) {}

void TaktstrichEditor::laden() {
    std::optional<TaktstrichDaten> d = modell_.taktstrichDaten(spur_);
    if (d) zeigen(std::move(*d));
}

void TaktstrichEditor::zeigen(TaktstrichDaten daten) {
    daten_ = std::move(daten);
    huelleBauen();
    ++stand_;
}

void TaktstrichEditor::neuGeladen() {
    markierung_.reset();
    laden();
}

// Splits the samples into at most 1600 nearly equal buckets: with 4000 samples the first covers 0
// to 1, the second 2 to 4. Shorter loops get one bucket per sample, an empty one none. Each pair
// starts at zero, so a bucket of purely positive samples still reaches down to the centre line.
void TaktstrichEditor::huelleBauen() {
    huelle_.clear();
    const auto& w = daten_->werte;
    const auto L = static_cast<int64_t>(w.size());
    const int64_t K = std::min(L, kHoechstensEimer);
    huelle_.reserve(static_cast<size_t>(K));
    for (int64_t i = 0; i < K; ++i) {
        const int64_t a = L * i / K;
        const int64_t b = std::max(L * (i + 1) / K, a + 1);
        Huellpaar paar;
        for (int64_t j = a; j < b; ++j) {
            paar.minimum = std::min(paar.minimum, w[static_cast<size_t>(j)]);
            paar.maximum = std::max(paar.maximum, w[static_cast<size_t>(j)]);
        }
        huelle_.push_back(paar);
    }
}

// Clamped to 0..n with n included, so the right edge can serve as the open end of a range. With n
// = 48000 and 1036 points, x = 518 gives 24000.
int64_t TaktstrichEditor::stelle(int64_t n, double x, double breite) {
    const double f = std::clamp((x - rand) / nutzbreite(breite), 0.0, 1.0);
    return std::llround(static_cast<double>(n) * f);
}

double TaktstrichEditor::xVon(double p, int64_t n, double breite) {
    if (n <= 0) return rand;
    const double L = static_cast<double>(n);
    // The second fmod lifts negative remainders: -100 in a loop of 1000 lands at 900. Position n
    // itself wraps to the left edge.
    return rand + std::fmod(std::fmod(p, L) + L, L) / L * nutzbreite(breite);
}

std::optional<int64_t> TaktstrichEditor::naechsterStrich(double x, double radius, double breite) const {
    const auto L = static_cast<int64_t>(daten_->werte.size());
    std::optional<int64_t> naechster;
    double bester = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < daten_->striche.size(); ++k) {
        const double a = std::abs(xVon(static_cast<double>(daten_->striche[k]), L, breite) - x);
        if (a <= radius && a < bester) {
            naechster = static_cast<int64_t>(k);
            bester = a;
        }
    }
    return naechster;
}

void TaktstrichEditor::ziehen(QPointF start, QPointF ort, double breite, bool fein) {
    if (!daten_) return;
    auto& striche = daten_->striche;
    const auto L = static_cast<int64_t>(daten_->werte.size());
    const auto n = static_cast<int64_t>(striche.size());

    const std::optional<int64_t> naechster =
        naechsterStrich(start.x(), start.y() <= kObereZone ? kGreifradiusOben : kGreifradiusUnten, breite);

    // The reach is measured from the press point at every update, and a line already dragged away
    // may have left it. Testing `gezogen_` first keeps such a drag from turning into a marking.
    if (!gezogen_ && !markStart_ && !naechster) {
        markStart_ = stelle(L, start.x(), breite);
        gewaehlt_.reset();
    }
    if (markStart_) {
        const int64_t q = stelle(L, ort.x(), breite);
        markierung_ = Bereich{std::min(*markStart_, q), std::max(*markStart_, q)};
        return;
    }
    if (!gezogen_) {
        if (!naechster) return;
        gezogen_ = naechster;
        markierung_.reset();
        gewaehlt_ = naechster;
        // Later updates measure from this fixed origin instead of adding up steps, so rounding
        // does not accumulate and snapping can let go again. Alt scales the whole distance since
        // the press, not just the part after it was held.
        zugStart_ = ZugStart{striche[static_cast<size_t>(*naechster)], start.x()};
        zugAbgelehnt_ = false;
    }
    if (!(breite > 0)) return;

    const int64_t k = *gezogen_;
    const double spp = static_cast<double>(L) / nutzbreite(breite);
    const double d = (ort.x() - zugStart_.x) * spp;
    double P = static_cast<double>(zugStart_.stelle);
    if (fein) {
        P += kFeinFaktor * d;
    } else {
        P += d;
        std::optional<double> fang;
        for (const Einsatz& e : daten_->einsaetze) {
            const double pos = static_cast<double>(e.position);
            // Moves the onset by whole loops to the copy nearest P, since a line may be dragged
            // past either end. With L = 48000 and P = -100, an onset at 47900 becomes -100 and
            // catches the line.
            const double kopie = pos + std::round((P - pos) / static_cast<double>(L)) * static_cast<double>(L);
            const double abstand = std::abs(kopie - P);
            if (abstand <= kEinrastAbstand * spp && (!fang || abstand < std::abs(*fang - P))) fang = kopie;
        }
        if (fang) P = *fang;
    }

    const auto m = static_cast<int64_t>(std::floor(daten_->abtastrate * kNachbarAbstand));
    const int64_t gerundet = std::llround(P);
    int64_t neu = gerundet;
    if (n >= 2) {
        const int64_t vor = k == 0 ? striche.back() - L : striche[static_cast<size_t>(k - 1)];
        const int64_t nach = k == n - 1 ? striche.front() + L : striche[static_cast<size_t>(k + 1)];
        neu = std::min(nach - m, std::max(vor + m, gerundet));
    }
    // Neighbours closer than the gap leave no valid place: the line stays
    // where it was grabbed rather than crossing its neighbour.
    std::vector<int64_t> probe = striche;
    probe[static_cast<size_t>(k)] = neu;
    if (!Schlaganalyse::taktstricheGueltig(probe, L)) {
        striche[static_cast<size_t>(k)] = zugStart_.stelle;
        if (!zugAbgelehnt_ && piepen_) piepen_();
        zugAbgelehnt_ = true;
        return;
    }
    striche[static_cast<size_t>(k)] = neu;
}

void TaktstrichEditor::ziehenEnde() {
    if (markStart_) {
        markStart_.reset();
        // A range this short counts as a slip of the hand: at 48000 Hz, 47 samples are dropped and
        // 48 stay.
        if (markierung_ && daten_ &&
            static_cast<double>(markierung_->bis - markierung_->von) < daten_->abtastrate * kKuerzesteMarkierung)
            markierung_.reset();
        return;
    }
    if (gezogen_ && daten_) {
        const int64_t k = *gezogen_;
        gezogen_.reset();
        const bool unveraendert = daten_->striche[static_cast<size_t>(k)] == zugStart_.stelle;
        // A refused drag that ended where it began has nothing to hand over. One that was refused
        // on the way but then found a valid place is still written.
        if (zugAbgelehnt_ && unveraendert) return;
        if (!Schlaganalyse::taktstricheGueltig(daten_->striche, static_cast<int64_t>(daten_->werte.size()))) return;
        zurueckschreiben();
        return;
    }
    gezogen_.reset();
}

void TaktstrichEditor::zuruecksetzen(double x, double breite) {
    if (!daten_ || daten_->striche.empty()) return;
    const std::optional<int64_t> wahl = naechsterStrich(x, kDoppelklickRadius, breite);
    if (!wahl) return;
    const auto k = static_cast<size_t>(*wahl);
    // Tried on a copy, so a refusal leaves both the lines and the selection untouched.
    std::vector<int64_t> neu = daten_->striche;
    neu[k] = daten_->vorschlag[k];
    if (!Schlaganalyse::taktstricheGueltig(neu, static_cast<int64_t>(daten_->werte.size()))) {
        if (piepen_) piepen_();
        return;
    }
    gewaehlt_ = wahl;
    daten_->striche = std::move(neu);
    zurueckschreiben();
}

void TaktstrichEditor::alleVerschieben(double ms) {
    if (!daten_) return;
    // Rounded once and added to every line, so the gaps stay exact; 1 ms at 44100 Hz is 44
    // samples. Positions may leave 0..L, which `xVon` folds back for drawing.
    const int64_t d = std::llround(ms * daten_->abtastrate / 1000.0);
    for (int64_t& s : daten_->striche) s += d;
    zurueckschreiben();
}

void TaktstrichEditor::zurueckAufAutomatik() {
    if (!daten_) return;
    daten_->striche = daten_->vorschlag;
    modell_.taktstricheSetzen(spur_, std::nullopt, daten_->einsaetze);
}

void TaktstrichEditor::einsSetzen(int64_t strich) { modell_.einsSetzen(spur_, strich, std::nullopt); }

void TaktstrichEditor::markierungLoeschen() {
    if (!markierung_) return;
    const Bereich b = *markierung_;
    // Cleared before the model call, so the mark does not outlive the samples it pointed at.
    markierung_.reset();
    modell_.bereichLoeschen(spur_, b.von, b.bis);
}

bool TaktstrichEditor::eigeneStriche() const { return daten_ && daten_->striche != daten_->vorschlag; }

void TaktstrichEditor::zurueckschreiben() {
    std::optional<std::vector<int64_t>> striche;
    // Lines equal to the suggestion go out as nullopt, so moving the last own line back has the
    // same effect as `zurueckAufAutomatik`.
    if (daten_->striche != daten_->vorschlag) striche = daten_->striche;
    modell_.taktstricheSetzen(spur_, std::move(striche), daten_->einsaetze);
}

std::string TaktstrichEditor::zustandZeile() const {
    if (!daten_) return {};
    const TaktstrichDaten& d = *daten_;
    const auto n = static_cast<int64_t>(d.striche.size());
    if (markierung_) {
        float spitze = 0.0f;
        const auto L = static_cast<int64_t>(d.werte.size());
        for (int64_t j = std::max<int64_t>(markierung_->von, 0); j < std::min(markierung_->bis, L); ++j)
            spitze = std::max(spitze, std::abs(d.werte[static_cast<size_t>(j)]));
        // The floor of 0.000001 keeps the logarithm finite: silence reads -120 dBFS, a peak of 0.5
        // reads -6.
        return taktstrichEditorFormat("Markiert: %.0f ms, Spitze %.0f dBFS. \u232B löscht den Bereich.",
                      static_cast<double>(markierung_->bis - markierung_->von) / d.abtastrate * 1000.0,
                      20.0 * std::log10(std::max(static_cast<double>(spitze), 0.000001)));
    }
    const std::optional<int64_t> c = gewaehlt_ ? gewaehlt_ : gezogen_;
    // A reload keeps the selection, so its index may lie beyond a shorter set of lines; the count
    // below is then shown instead.
    if (c && *c >= 0 && *c < n) {
        const auto i = static_cast<size_t>(*c);
        const double L = static_cast<double>(d.werte.size());
        const double raster = L * static_cast<double>(*c) / static_cast<double>(n);
        return "Strich " + strichName(*c, n) +
               taktstrichEditorFormat(": %+.1f ms gegen das gleichmässige Raster, %+.1f ms gegen den Vorschlag",
                      (static_cast<double>(d.striche[i]) - raster) / d.abtastrate * 1000.0,
                      static_cast<double>(d.striche[i] - d.vorschlag[i]) / d.abtastrate * 1000.0);
    }
    // Compared index by index, which needs a suggestion for every line.
    int64_t k = 0;
    for (size_t i = 0; i < d.striche.size(); ++i)
        if (d.striche[i] != d.vorschlag[i]) ++k;
    if (k > 0) return std::to_string(n) + " Taktstriche, " + std::to_string(k) + " davon selbst gesetzt.";
    return std::to_string(n) + " Taktstriche, alle von der Automatik.";
}
