#include "Zeitdehnung.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Zahlen.h"

namespace {

// Far beyond any rate the track produces; keeps the ideal grain start and the
// slice timing representable whatever a caller passes.
constexpr double kHoechstSchritt = 1.0e6;

int64_t sprungFuer(double abtastrate) {
    if (!(abtastrate > 0.0) || !std::isfinite(abtastrate)) Zahl::abbruch("Dehnleser: ungueltige Abtastrate");
    const int64_t s = Zahl::abgeschnitten(0.02 * abtastrate);
    if (s > (int64_t{1} << 24)) Zahl::abbruch("Dehnleser: Sprung nicht darstellbar");
    return s > 64 ? s : 64;
}

int64_t mindestensEins(double x) {
    const int64_t n = Zahl::abgeschnitten(x);
    return n > 1 ? n : 1;
}

// Steps a read index on by `schritt` (0 <= schritt) inside [0, laenge).
inline int64_t weiter(int64_t i, int64_t schritt, int64_t laenge) {
    i += schritt;
    while (i >= laenge) i -= laenge;
    return i;
}

// Scores kSpuren candidates at once: lane k sums zeile(j)[k] * ref[j] and
// zeile(j)[k]^2 over j in order, exactly as one candidate alone would, and
// gets the score sum / sqrt(1e-9 + squares). Sixteen independent sums per
// product keep the adds from waiting on each other.
constexpr int64_t kSpuren = 16;

template <class Zeile>
inline void wertungenImBlock(Zeile zeile, const float* ref, int64_t proben, float* wertungen) {
    // Written with vector types, so every build keeps one lane per
    // candidate (a compiler left alone may vectorise along the sum instead).
    using Acht = float __attribute__((vector_size(32)));
    static_assert(kSpuren == 16);
    Acht zaehler[2] = {};
    Acht nenner[2] = {};
    for (int64_t j = 0; j < proben; ++j) {
        const float* a = zeile(j);
        const float b = ref[j];
        for (int h = 0; h < 2; ++h) {
            Acht x;
            std::memcpy(&x, a + 8 * h, sizeof x);
            zaehler[h] += x * b;
            nenner[h] += x * x;
        }
    }
    for (int64_t k = 0; k < kSpuren; ++k)
        wertungen[k] = zaehler[k / 8][k % 8] / std::sqrt(1e-9f + nenner[k / 8][k % 8]);
}

// The coarse scores of `bloecke` blocks of candidates into `wertungen`
// (see `besterStart`), and the fine block read from the unwrapped copy.
// Built twice where the compiler can: with the wider vectors of AVX2 and
// for plain x86-64; each lane's products and sums are the same operations
// in the same order, so both give the same bits (no fused multiply-add).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define VINDORA_BREITER __attribute__((target_clones("avx2", "default")))
#else
#define VINDORA_BREITER
#endif

VINDORA_BREITER
void grobWerten(const float* ev, const float* od, const float* ref, int64_t proben, int64_t bloecke,
                float* wertungen) {
    for (int64_t m0 = 0; m0 < bloecke; m0 += kSpuren)
        wertungenImBlock([&](int64_t j) { return ((j & 1) ? od : ev) + m0 + (j >> 1); }, ref, proben,
                         wertungen + m0);
}

VINDORA_BREITER
void feinWerten(const float* lin, const float* ref, int64_t proben, float* wertungen) {
    wertungenImBlock([&](int64_t j) { return lin + 4 * j; }, ref, proben, wertungen);
}

}  // namespace

Dehnleser::Dehnleser(double abtastrate, int64_t hoechstStuecke)
    : abtastrate_(abtastrate),
      sprung_(sprungFuer(abtastrate)),
      suche_(sprung_ / 2),
      kapazitaet_(hoechstStuecke),
      mischSchritt_(static_cast<float>(1.0 / (0.01 * abtastrate))),
      ausblenden_(mindestensEins(0.004 * abtastrate)),
      einblenden_(mindestensEins(0.0005 * abtastrate)) {
    if (hoechstStuecke < 0 || hoechstStuecke > (int64_t{1} << 40)) Zahl::abbruch("Dehnleser: Kapazitaet nicht darstellbar");

    fenster_.resize(static_cast<size_t>(2 * sprung_));
    const double pi = std::acos(-1.0);
    for (int64_t i = 0; i < 2 * sprung_; ++i) {
        const double s = std::sin(pi * static_cast<double>(i) / static_cast<double>(2 * sprung_));
        fenster_[static_cast<size_t>(i)] = static_cast<float>(s * s);
    }

    // Reserved and written once, so installing a plan later neither
    // allocates nor faults in fresh pages.
    for (auto* v : {&plan_.ziele, &plan_.quellen, &plan_.laengen}) {
        v->resize(static_cast<size_t>(kapazitaet_));
        v->clear();
    }

    proben_ = (sprung_ + 3) / 4;
    grob_ = (2 * suche_) / 8 + 1;
    grobBloecke_ = (grob_ + kSpuren - 1) / kSpuren * kSpuren;
    linear_.assign(static_cast<size_t>(4 * proben_ + kSpuren), 0.0f);
    gerade_.assign(static_cast<size_t>(grobBloecke_ + proben_ + kSpuren), 0.0f);
    ungerade_.assign(static_cast<size_t>(grobBloecke_ + proben_ + kSpuren), 0.0f);
    referenz_.assign(static_cast<size_t>(proben_), 0.0f);
    grobWertungen_.assign(static_cast<size_t>(grobBloecke_), 0.0f);
}

void Dehnleser::planSetzen(const Schnittplan* plan) {
    if (plan != nullptr && plan->anzahl() >= 2) {
        const int64_t n = plan->anzahl() < kapazitaet_ ? plan->anzahl() : kapazitaet_;
        if (static_cast<int64_t>(plan->quellen.size()) < n || static_cast<int64_t>(plan->laengen.size()) < n)
            Zahl::abbruch("Schnittplan mit zu kurzen Quellen oder Laengen");
        // Within the reserved capacity assign() copies without reallocating.
        plan_.ziele.assign(plan->ziele.begin(), plan->ziele.begin() + n);
        plan_.quellen.assign(plan->quellen.begin(), plan->quellen.begin() + n);
        plan_.laengen.assign(plan->laengen.begin(), plan->laengen.begin() + n);
        planAnzahl_ = n;
        planDa_ = true;
    } else {
        plan_.ziele.clear();
        plan_.quellen.clear();
        plan_.laengen.clear();
        planAnzahl_ = 0;
        planDa_ = false;
    }
    aktiv_ = false;
}

float Dehnleser::wertGemischt(std::span<const float> puffer, int64_t laenge, double s, double r, float e,
                                bool gedehnt) {
    const int64_t l = laenge;
    if (l < 1 || static_cast<int64_t>(puffer.size()) < l) {
        unterbrechen();
        return e;
    }
    if (!std::isfinite(r)) r = 0.0;
    if (r > kHoechstSchritt) r = kHoechstSchritt;
    if (r < -kHoechstSchritt) r = -kHoechstSchritt;

    float z;
    if (gedehnt && l >= 4 * sprung_) {
        z = 1.0f;
    } else {
        if (misch_ == 0.0f) {
            aktiv_ = false;
            return e;
        }
        z = 0.0f;
    }
    if (misch_ < z) {
        misch_ += mischSchritt_;
        if (misch_ > z) misch_ = z;
    } else if (misch_ > z) {
        misch_ -= mischSchritt_;
        if (misch_ < z) misch_ = z;
    }

    if (l != letzteLaenge_) {
        aktiv_ = false;
        letzteLaenge_ = l;
    }
    const double ld = static_cast<double>(l);
    if (aktiv_) {
        double d = s - erwartet_;
        if (d > ld / 2.0) d -= ld;
        else if (d < -ld / 2.0) d += ld;
        if (std::fabs(d) > 2.0) aktiv_ = false;
    }
    const bool stetig = aktiv_;
    erwartet_ = s + r;
    if (erwartet_ >= ld) erwartet_ -= ld;

    const float o = planAnzahl_ >= 2 ? stueckWert(puffer, l, s, r, stetig) : kornWert(puffer, l, s, r, stetig);
    return e + (o - e) * misch_;
}

void Dehnleser::werteBlock(std::span<const float> puffer, int64_t laenge, const double* stellungen, double schritt,
                           float* werte, int64_t anzahl, bool gedehnt) {
    // Idle and not asked to stretch stays so for the whole block: the plain samples.
    if (misch_ == 0.0f && !(gedehnt && laenge >= 4 * sprung_)) {
        if (anzahl > 0) aktiv_ = false;
        return;
    }
    const int64_t l = laenge;
    const double ld = static_cast<double>(l);
    // Grains or slices at full weight with a rate that needs no clamping: a
    // run of samples whose play head follows on goes through in one loop.
    const bool lauf = gedehnt && l >= 4 * sprung_ && static_cast<int64_t>(puffer.size()) >= l &&
                      std::isfinite(schritt) && schritt <= kHoechstSchritt && schritt >= -kHoechstSchritt;
    int64_t k = 0;
    while (k < anzahl) {
        if (lauf && misch_ == 1.0f && aktiv_ && letzteLaenge_ == l) {
            // The samples from k on that `wertGemischt` would find steady.
            int64_t e = k;
            double erwartet = erwartet_;
            while (e < anzahl) {
                double d = stellungen[e] - erwartet;
                if (d > ld / 2.0) d -= ld;
                else if (d < -ld / 2.0) d += ld;
                if (std::fabs(d) > 2.0) break;
                erwartet = stellungen[e] + schritt;
                if (erwartet >= ld) erwartet -= ld;
                ++e;
            }
            if (e > k) {
                if (planAnzahl_ >= 2) stueckeLaufen(puffer, l, stellungen, schritt, werte, k, e);
                else koernerLaufen(puffer, l, stellungen, schritt, werte, k, e);
                erwartet_ = erwartet;
                k = e;
                continue;
            }
        }
        werte[k] = wertGemischt(puffer, l, stellungen[k], schritt, werte[k], gedehnt);
        ++k;
    }
}

void Dehnleser::koernerLaufen(std::span<const float> puffer, int64_t l, const double* stellungen, double r,
                              float* werte, int64_t von, int64_t bis) {
    // `kornWert` for steady samples, in pieces between grain starts, grain
    // ends and read wraps; inside a piece each sample takes the same
    // operations in the same order.
    const float* p = puffer.data();
    const float* w = fenster_.data();
    const int64_t dauer = 2 * sprung_;
    const float mi = misch_;
    int64_t k = von;
    while (k < bis) {
        if (bisKorn_ <= 0) {
            kornStarten(puffer, l, stellungen[k], r);
            bisKorn_ = sprung_;
        }
        int64_t m = std::min(bis - k, bisKorn_);
        if (an0_) m = std::min(m, std::min(dauer - alter0_, l - lese0_));
        if (an1_) m = std::min(m, std::min(dauer - alter1_, l - lese1_));
        float* aus = werte + k;
        const float* p0 = an0_ ? p + lese0_ : p;
        const float* w0 = an0_ ? w + alter0_ : w;
        const float* p1 = an1_ ? p + lese1_ : p;
        const float* w1 = an1_ ? w + alter1_ : w;
        const auto stueck = [&]<bool A0, bool A1>() {
            for (int64_t j = 0; j < m; ++j) {
                float o = 0.0f;
                if constexpr (A0) o += p0[j] * w0[j];
                if constexpr (A1) o += p1[j] * w1[j];
                aus[j] = aus[j] + (o - aus[j]) * mi;
            }
        };
        if (an0_ && an1_) stueck.template operator()<true, true>();
        else if (an0_) stueck.template operator()<true, false>();
        else if (an1_) stueck.template operator()<false, true>();
        else stueck.template operator()<false, false>();
        if (an0_) {
            lese0_ += m;
            if (lese0_ >= l) lese0_ = 0;
            alter0_ += m;
            if (alter0_ >= dauer) an0_ = false;
        }
        if (an1_) {
            lese1_ += m;
            if (lese1_ >= l) lese1_ = 0;
            alter1_ += m;
            if (alter1_ >= dauer) an1_ = false;
        }
        bisKorn_ -= m;
        k += m;
    }
}

void Dehnleser::stueckeLaufen(std::span<const float> puffer, int64_t l, const double* stellungen, double r,
                              float* werte, int64_t von, int64_t bis) {
    // `stueckWert` for steady samples with the reader's state in locals.
    StueckStand z = stueckStand(l);
    const float* p = puffer.data();
    const float mi = misch_;
    for (int64_t k = von; k < bis; ++k) {
        const float e = werte[k];
        const float o = stueckSchritt(z, p, l, stellungen[k], r);
        werte[k] = e + (o - e) * mi;
    }
    stueckUebernehmen(z);
}

float Dehnleser::kornWert(std::span<const float> puffer, int64_t l, double s, double r, bool stetig) {
    if (!stetig) {
        // Grain 0 plays on from the play head at full weight and fades out.
        lese0_ = Zahl::modulo(Zahl::abgeschnitten(s), l);
        alter0_ = sprung_;
        an0_ = true;
        an1_ = false;
        aktiv_ = true;
        kornStarten(puffer, l, s, r);
        bisKorn_ = sprung_;
    } else if (bisKorn_ <= 0) {
        kornStarten(puffer, l, s, r);
        bisKorn_ = sprung_;
    }
    bisKorn_ -= 1;

    const float* p = puffer.data();
    const float* w = fenster_.data();
    const int64_t dauer = 2 * sprung_;
    float o = 0.0f;
    if (an0_) {
        o += p[lese0_] * w[alter0_];
        if (++lese0_ >= l) lese0_ = 0;
        if (++alter0_ >= dauer) an0_ = false;
    }
    if (an1_) {
        o += p[lese1_] * w[alter1_];
        if (++lese1_ >= l) lese1_ = 0;
        if (++alter1_ >= dauer) an1_ = false;
    }
    return o;
}

void Dehnleser::kornStarten(std::span<const float> puffer, int64_t l, double s, double r) {
    // The content the new grain must play when it reaches full weight one hop later.
    const int64_t c = Zahl::gerundet(s + static_cast<double>(sprung_) * (r - 1.0));

    int referenz = -1;  // the younger running grain; grain 1 on equal ages
    if (an0_ && an1_) referenz = alter1_ <= alter0_ ? 1 : 0;
    else if (an0_) referenz = 0;
    else if (an1_) referenz = 1;

    const int64_t start = referenz < 0 ? Zahl::modulo(c, l) : besterStart(puffer, l, c, referenz == 0 ? lese0_ : lese1_);

    if (!an0_ || (an1_ && alter0_ >= alter1_)) {
        lese0_ = start;
        alter0_ = 0;
        an0_ = true;
    } else {
        lese1_ = start;
        alter1_ = 0;
        an1_ = true;
    }
}

int64_t Dehnleser::besterStart(std::span<const float> puffer, int64_t l, int64_t c, int64_t q) {
    const float* p = puffer.data();
    const int64_t j4 = proben_;
    float* ref = referenz_.data();
    for (int64_t j = 0, i = Zahl::modulo(q, l); j < j4; ++j, i = weiter(i, 4, l)) ref[j] = p[i];

    // Coarse candidate m starts at c - suche + 8m; its j-th product reads the
    // sample 4j further on. Even j read gerade_[m + j/2], odd j ungerade_[m + j/2],
    // so a block of neighbouring candidates reads one contiguous run per product.
    float* ev = gerade_.data();
    float* od = ungerade_.data();
    const int64_t felder = static_cast<int64_t>(gerade_.size());
    for (int64_t t = 0, i = Zahl::modulo(c - suche_, l); t < felder; ++t) {
        ev[t] = p[i];
        i = weiter(i, 4, l);
        od[t] = p[i];
        i = weiter(i, 4, l);
    }

    float best = -3.4028235e38f;
    int64_t pos = c;
    float* grobe = grobWertungen_.data();
    grobWerten(ev, od, ref, j4, grobBloecke_, grobe);
    for (int64_t m = 0; m < grob_; ++m) {
        if (grobe[m] > best) {
            best = grobe[m];
            pos = c - suche_ + 8 * m;
        }
    }
    float wertungen[kSpuren];

    // Fine search: the 14 neighbours of the coarse best from an unwrapped
    // copy; lane k reads the candidate grob - 7 + k (lanes 7 and 15 unused).
    const int64_t grob = pos;
    float* lin = linear_.data();
    const int64_t n = static_cast<int64_t>(linear_.size());
    for (int64_t t = 0, i = Zahl::modulo(grob - 7, l); t < n; ++t, i = weiter(i, 1, l)) lin[t] = p[i];
    feinWerten(lin, ref, j4, wertungen);
    for (int64_t k = 0; k < 15; ++k) {
        if (k == 7) continue;
        if (wertungen[k] > best) {
            best = wertungen[k];
            pos = grob - 7 + k;
        }
    }
    return Zahl::modulo(pos, l);
}

float Dehnleser::stueckWert(std::span<const float> puffer, int64_t l, double s, double r, bool stetig) {
    if (!stetig) stueckAnsetzen(s, r, l);
    StueckStand z = stueckStand(l);
    const float o = stueckSchritt(z, puffer.data(), l, s, r);
    stueckUebernehmen(z);
    return o;
}

Dehnleser::StueckStand Dehnleser::stueckStand(int64_t l) const {
    return {stLese_, stZaehler_, stLaenge_, naechster_, stEinblenden_,
            Zahl::modulo(plan_.quellen[static_cast<size_t>(naechster_)] - stLese_, l)};
}

void Dehnleser::stueckUebernehmen(const StueckStand& z) {
    stLese_ = z.lese;
    stZaehler_ = z.zaehler;
    stLaenge_ = z.laenge;
    naechster_ = z.naechster;
    stEinblenden_ = z.einblenden;
}

inline float Dehnleser::stueckSchritt(StueckStand& z, const float* p, int64_t l, double s, double r) const {
    const int64_t anzahl = planAnzahl_;
    const int64_t* pz = plan_.ziele.data();
    const int64_t* pq = plan_.quellen.data();
    const int64_t* pl = plan_.laengen.data();
    const double ld = static_cast<double>(l);
    const double takt = r > 0.01 ? r : 0.01;

    const int64_t n = z.naechster;
    double t = static_cast<double>(pz[n]) - s;
    if (t < -ld / 2.0) t += ld;
    if (t >= 0.0 && t < r) {
        // The next slice starts within this sample.
        const int64_t sprungweite = std::llabs(z.lese - pq[n]);
        z.einblenden = sprungweite >= 2 && sprungweite < l - 1;
        // A plan made for another loop length must not read outside this one.
        z.lese = pq[n] >= 0 && pq[n] < l ? pq[n] : Zahl::modulo(pq[n], l);
        z.zaehler = 0;
        z.laenge = pl[n];
        z.naechster = (n + 1) % anzahl;
        t = static_cast<double>(pz[z.naechster]) - s;
        if (t < 0.0) t += ld;
        z.abstand = Zahl::modulo(pq[z.naechster] - z.lese, l);
    }

    const int64_t rest = z.laenge - z.zaehler;
    if (rest <= 0) return 0.0f;  // silence until the next slice starts

    float gain = 1.0f;
    if (z.einblenden && z.zaehler < einblenden_) gain = static_cast<float>(z.zaehler) / static_cast<float>(einblenden_);
    const double a = (t < 0.0 ? t + ld : t) / takt;
    const double quellAbstand = static_cast<double>(z.abstand);
    const bool nahtlos = static_cast<double>(rest) >= a - 1.5 && std::fabs(quellAbstand - a) < 1.5;
    if (!nahtlos) {
        if (static_cast<double>(ausblenden_) > a) gain *= static_cast<float>(a / static_cast<double>(ausblenden_));
        if (rest < ausblenden_) gain *= static_cast<float>(rest) / static_cast<float>(ausblenden_);
    }

    const float o = gain * p[z.lese];
    if (++z.lese >= l) z.lese = 0;
    // The read index stepped on by one: the distance to the next source
    // shrinks by one, wrapping at the loop (the same whole number the
    // remainder would give).
    z.abstand = z.abstand == 0 ? l - 1 : z.abstand - 1;
    z.zaehler += 1;
    return o;
}

void Dehnleser::stueckAnsetzen(double s, double r, int64_t l) {
    const int64_t anzahl = planAnzahl_;
    const int64_t* pz = plan_.ziele.data();
    int64_t g;
    if (s < static_cast<double>(pz[0])) {
        g = anzahl - 1;  // before the first target: the last slice, wrapping into the loop start
    } else {
        int64_t lo = 0, hi = anzahl - 1;
        while (lo < hi) {
            const int64_t mitte = (lo + hi + 1) / 2;
            if (static_cast<double>(pz[mitte]) <= s) lo = mitte;
            else hi = mitte - 1;
        }
        g = lo;
    }
    double seit = s - static_cast<double>(pz[g]);
    if (seit < 0.0) seit += static_cast<double>(l);
    const int64_t t = Zahl::abgeschnitten(seit / (r > 0.01 ? r : 0.01));
    stLese_ = Zahl::modulo(plan_.quellen[static_cast<size_t>(g)] + t, l);
    stZaehler_ = t;
    stLaenge_ = plan_.laengen[static_cast<size_t>(g)];
    stEinblenden_ = true;
    naechster_ = (g + 1) % anzahl;
    aktiv_ = true;
}

std::vector<Einsatz> Schnittplan::abbilden(std::span<const Einsatz> einsaetze, int64_t laenge,
                                           int64_t toleranz) const {
    std::vector<Einsatz> ergebnis(einsaetze.begin(), einsaetze.end());
    if (laenge <= 0) return ergebnis;
    size_t stuecke = ziele.size();
    if (quellen.size() < stuecke) stuecke = quellen.size();
    if (laengen.size() < stuecke) stuecke = laengen.size();
    for (Einsatz& e : ergebnis) {
        bool gefunden = false;
        size_t bestes = 0;
        int64_t besterAbstand = 0;
        for (size_t j = 0; j < stuecke; ++j) {
            int64_t d = e.position - quellen[j];
            if (d < 0) d += laenge;
            if (d > laengen[j] + toleranz) continue;
            if (!gefunden || d < besterAbstand) {
                gefunden = true;
                bestes = j;
                besterAbstand = d;
            }
        }
        if (gefunden) e.position = Zahl::modulo(ziele[bestes] + besterAbstand, laenge);
    }
    return ergebnis;
}
