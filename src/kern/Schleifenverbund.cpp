#include "Schleifenverbund.h"

#include <cmath>
#include <limits>

#include "Zahlen.h"

namespace {

int64_t schleifenverbundKapazitaetFuer(double abtastrate, double maxSekunden) {
    if (!(abtastrate > 0.0) || !std::isfinite(abtastrate)) Zahl::abbruch("Schleifenverbund: ungueltige Abtastrate");
    const std::optional<int64_t> k = Zahl::abgeschnittenSicher(maxSekunden * abtastrate);
    if (!k || *k < 0 || *k > (int64_t{1} << 40)) Zahl::abbruch("Schleifenverbund: Kapazitaet nicht darstellbar");
    // A track holds one sample even when built with no capacity.
    return *k > 1 ? *k : 1;
}

bool positiv(const std::optional<double>& t) { return t && *t > 0.0; }

// Rates of the group stay within 0.25 ... 4 (a NaN would become 0.25).
double schleifenverbundRateKlemmen(double x) { return x > 4.0 ? 4.0 : (x >= 0.25 ? x : 0.25); }

}  // namespace

Schleifenverbund::Schleifenverbund(int64_t anzahl, double abtastrate, double maxSekunden)
    : abtastrate_(abtastrate), kapazitaet_(schleifenverbundKapazitaetFuer(abtastrate, maxSekunden)) {
    if (anzahl < 0) Zahl::abbruch("Schleifenverbund: negative Spuranzahl");
    spuren_.reserve(static_cast<size_t>(anzahl));
    for (int64_t i = 0; i < anzahl; ++i) spuren_.push_back(std::make_unique<Schleifenspur>(i, abtastrate, maxSekunden));
}

Schleifenspur& Schleifenverbund::geprueft(int64_t i) {
    if (i < 0 || i >= anzahl()) Zahl::abbruch("Schleifenverbund: ungueltiger Spurindex");
    return *spuren_[static_cast<size_t>(i)];
}

Schleifenspur& Schleifenverbund::spur(int64_t i) { return geprueft(i); }

const Schleifenspur& Schleifenverbund::spur(int64_t i) const {
    return const_cast<Schleifenverbund*>(this)->geprueft(i);
}

void Schleifenverbund::wartendeVerringern() {
    wartende_ = wartende_ > 1 ? wartende_ - 1 : 0;
    if (wartende_ == 0) letzteTaktStellung_ = -1;
}

// --- The button

Spurzustand Schleifenverbund::klick(int64_t i) {
    Schleifenspur& s = geprueft(i);
    switch (s.zustand()) {
        case Spurzustand::leer: {
            const Schleifenspur* takt = taktgeber(i);
            if (!quantisieren_ || (!tempo_ && takt == nullptr)) {
                // The skip makes up for the input latency against a playing loop.
                s.aufnahmeStarten(takt != nullptr ? latenzAusgleich_ : 0);
            } else {
                letzteTaktStellung_ = -1;
                s.warten();
                wartende_ += 1;
            }
            break;
        }
        case Spurzustand::wartet:
            s.wartenAbbrechen();
            wartendeVerringern();
            break;
        case Spurzustand::aufnahme:
            if (static_cast<double>(s.position()) / abtastrate_ >= regeln_.mindestDauer) aufnahmeBeenden(i);
            break;
        case Spurzustand::wiedergabe:
            s.pause();
            break;
        case Spurzustand::pause: {
            s.wiedergabe();
            s.antrieb().sollRateSetzen(rate(s));
            s.antrieb().starten();
            // Back in phase with the playing loops, counted in this loop's time base.
            if (const Schleifenspur* takt = taktgeber(i)) {
                if (s.laenge() >= 1) s.stellungSetzen(umrechnen(takt->stellung(), *takt, s));
            }
            break;
        }
    }
    return s.zustand();
}

Schleifenspur* Schleifenverbund::taktgeber(std::optional<int64_t> ausser) noexcept {
    // Only a playing loop of at least one sample counts; a later one must be
    // strictly longer, so the lowest index wins a tie.
    Schleifenspur* beste = nullptr;
    int64_t besteLaenge = 0;
    for (const auto& s : spuren_) {
        const int64_t l = s->zustand() == Spurzustand::wiedergabe ? s->laenge() : 0;
        if (l > besteLaenge && !(ausser && s->index() == *ausser)) {
            beste = s.get();
            besteLaenge = l;
        }
    }
    return beste;
}

bool Schleifenverbund::taktstrichVorbei(const Schleifenspur& takt) noexcept {
    const int64_t l = takt.laenge();
    Taktmass& m = taktmass_;
    if (&takt != m.spur || l != m.laenge || takt.aufnahmeTempo() != m.aufnahmeTempo || hauptLaenge_ != m.haupt ||
        referenzTempo_ != m.referenz)
        taktmassNeu(takt);
    const int64_t g = m.takt;
    // A playing head lies inside its loop, so plain truncation is safe there.
    const double x = takt.stellung();
    const int64_t p = x >= 0.0 && x < static_cast<double>(l) ? static_cast<int64_t>(x) : Zahl::abgeschnitten(x);
    if (!(p >= m.anfang && p - m.anfang < g)) m.anfang = p - Zahl::modulo(p, g);
    const int64_t f = p - m.anfang;
    const int64_t vorher = letzteTaktStellung_;
    letzteTaktStellung_ = f;
    // A bar line is a backward step of more than half a bar; a smaller one
    // is a hand scratching back.
    return vorher >= 0 && f < vorher && vorher - f > g / 2;
}

void Schleifenverbund::nachAbtastwert(bool schlag) noexcept {
    if (wartende_ < 1) return;
    if (const Schleifenspur* takt = taktgeber()) {
        if (!taktstrichVorbei(*takt)) return;
    } else if (!schlag) {
        return;
    }
    wartendeStarten();
}

void Schleifenverbund::taktmassNeu(const Schleifenspur& takt) noexcept {
    // The bar: the main loop at the clock loop's tempo, never longer than
    // the clock loop.
    const int64_t l = takt.laenge();
    const std::optional<double> at = takt.aufnahmeTempo();
    int64_t b = l;
    if (hauptLaenge_ > 0) {
        double h = static_cast<double>(hauptLaenge_);
        if (positiv(referenzTempo_) && positiv(at)) h *= *referenzTempo_ / *at;
        if (h < static_cast<double>(l)) {
            const int64_t r = Zahl::gerundet(h);
            if (r >= 1) b = r;
        }
    }
    taktmass_ = Taktmass{&takt, l, at, hauptLaenge_, referenzTempo_, b > 1 ? b : 1, 0};
}

void Schleifenverbund::wartendeStarten() noexcept {
    for (const auto& s : spuren_)
        if (s->zustand() == Spurzustand::wartet) s->aufnahmeStarten(latenzAusgleich_);
    wartende_ = 0;
    letzteTaktStellung_ = -1;
}

// --- Ending a recording

int64_t Schleifenverbund::zielLaenge(int64_t roh) const noexcept {
    const int64_t kap = kapazitaet_;
    const double kapD = static_cast<double>(kap);
    const double n = static_cast<double>(roh);
    // Without a grid that fits, the recording keeps its own length.
    const int64_t frei = roh < 1 ? 1 : (roh < kap ? roh : kap);

    if (hauptLaenge_ <= 0) {
        if (!positiv(tempo_) || tempoNurVorgabe_) return frei;
        const double schlagL = abtastrate_ * 60.0 / *tempo_;
        if (!(schlagL >= 1.0 && std::round(schlagL) <= kapD)) return frei;
        double k = std::round(n / schlagL);
        if (k < 1.0) k = 1.0;
        if (std::round(k * schlagL) > kapD) {
            // The nearest beat count is too long for the track: the longest that fits.
            k = std::floor(kapD / schlagL);
            if (std::round((k + 1.0) * schlagL) <= kapD) k += 1.0;
        }
        return Zahl::gerundet(k * schlagL);
    }

    // The main loop's length at the current tempo.
    double m = static_cast<double>(hauptLaenge_);
    if (referenzTempo_ && positiv(tempo_)) m *= *referenzTempo_ / *tempo_;
    if (!(m >= 1.0) || !std::isfinite(m)) return frei;
    const double c = n / m;
    // The nearest allowed multiple whose length fits the track; the first of
    // equally near ones wins.
    std::optional<double> wahl;
    double abstand = std::numeric_limits<double>::infinity();
    bool gueltigeDa = false;
    bool passendeDa = false;
    for (const double f : regeln_.rasterFaktoren) {
        if (!(f > 0.0) || !std::isfinite(f)) continue;
        gueltigeDa = true;
        if (!(std::round(m * f) <= kapD)) continue;
        passendeDa = true;
        const double d = std::fabs(std::log(f / c));
        if (d < abstand) {
            abstand = d;
            wahl = f;
        }
    }
    if (!wahl) {
        // No distance below infinity (no factors, or a recording of no
        // length): the main loop itself, when it fits.
        if ((gueltigeDa && !passendeDa) || !(std::round(m) <= kapD)) return frei;
        wahl = 1.0;
    }
    const int64_t z = Zahl::gerundet(m * *wahl);
    return z > 1 ? z : 1;
}

void Schleifenverbund::aufnahmeBeenden(int64_t i) noexcept {
    Schleifenspur& s = geprueft(i);
    if (s.zustand() != Spurzustand::aufnahme) return;
    s.aufnahmeBeenden(zielLaenge(s.position()));
    s.aufnahmeTempoSetzen(tempo_);
    if (hauptLaenge_ == 0) {
        // The first loop is the main loop and belongs to the tempo of its time.
        hauptLaenge_ = s.laenge();
        if (!referenzTempo_ && tempo_) referenzTempo_ = tempo_;
    }
    s.antrieb().sollRateSetzen(rate(s));
    s.antrieb().starten();
}

// --- Rates

double Schleifenverbund::rate(const Schleifenspur& s) const noexcept {
    double x = s.tempoFaktor() * s.plattenFaktor();
    if (tempo_ && positiv(s.aufnahmeTempo())) x *= *tempo_ / *s.aufnahmeTempo();
    return schleifenverbundRateKlemmen(x);
}

void Schleifenverbund::sollRatenSetzen() noexcept {
    for (const auto& s : spuren_) s->antrieb().sollSetzen(rate(*s));
}

// --- Deleting

void Schleifenverbund::loeschen(int64_t i) {
    Schleifenspur& s = geprueft(i);
    if (s.zustand() == Spurzustand::wartet) wartendeVerringern();
    s.loeschen();
    for (const auto& t : spuren_)
        if (t->laenge() > 0) return;
    allesLoeschen();
}

void Schleifenverbund::allesLoeschen() {
    for (const auto& s : spuren_) s->loeschen();
    wartende_ = 0;
    letzteTaktStellung_ = -1;
    hauptLaenge_ = 0;
    referenzTempo_.reset();
    sollRatenSetzen();
}
