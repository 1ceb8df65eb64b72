// The offline mixdown and the loop as it plays: rendered outside the lock
// from copies taken under it, so neither the render thread nor a concurrent
// edit is held up or read half-way.

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <memory>
#include <span>
#include <utility>

#include "Tonmaschine.h"
#include "Zahlen.h"

Tonmaschine::Spurkopie Tonmaschine::spurKopieren(int64_t i) {
    Spurkopie k;
    spurKopieren(i, k);
    return k;
}

void Tonmaschine::spurKopieren(int64_t i, Spurkopie& k) {
    Inhalt inhalt;
    inhalt.werte = std::move(k.werte);
    abtastwerte(i, inhalt);
    k.werte = std::move(inhalt.werte);
    k.plan = planKopieren(i);
    bool mitPlan = false;
    imSchloss([&] {
        const Schleifenspur& s = spur(i);
        mitPlan = s.leser().hatPlan();
        k.plattenFaktor = s.plattenFaktor();
        k.zeitdehnen = s.zeitdehnen();
    });
    if (!mitPlan) k.plan.reset();
}

std::vector<float> Tonmaschine::rendern(int64_t i, const Spurkopie& k, double rate,
                                        std::optional<int64_t> anzahl) const {
    if (k.werte.empty() || !(rate > 0.0) || !std::isfinite(rate)) return {};
    int64_t n = 0;
    if (anzahl) {
        n = std::max<int64_t>(*anzahl, 0);
    } else {
        const std::optional<int64_t> g = Zahl::gerundetSicher(static_cast<double>(k.werte.size()) / rate);
        if (!g) return {};
        n = *g;
    }
    // Rendered straight from the copy, as the live track would play it.
    std::vector<float> aus(static_cast<size_t>(n));
    Schleifenspur::gerendertIn(k.werte, abtastrate_, rate, k.plan ? &*k.plan : nullptr, k.plattenFaktor,
                               k.zeitdehnen, aus);
    return aus;
}

std::vector<float> Tonmaschine::gespielteWerte(int64_t i) {
    pruefe(i);
    Spurkopie k = spurKopieren(i);
    if (!k.plan) return std::move(k.werte);
    return rendern(i, k, 1.0, std::nullopt);
}

std::vector<float> Tonmaschine::mischung() {
    struct Beitrag {
        int64_t spur;
        float lautstaerke;
        float anteil;
        EffektArt art;
        double rate;
        double filterWert;
    };
    std::vector<Beitrag> beitraege;
    beitraege.reserve(fassungen_.size());
    int64_t laenge = 0;
    std::optional<double> tempo;
    imSchloss([&] {
        for (int64_t i = 0; i < verbund_->anzahl(); ++i) {
            const Schleifenspur& s = spur(i);
            if (s.laenge() <= 0 || s.zustand() == Spurzustand::leer) continue;
            const double r = verbund_->rate(s);
            beitraege.push_back({i, s.lautstaerke(), s.effektAnteil(), s.effektArt(), r,
                                 filter_[static_cast<size_t>(i)].wert()});
            laenge = std::max(laenge, Zahl::gerundet(static_cast<double>(s.laenge()) / r));
        }
        tempo = verbund_->tempo();
    });
    if (laenge < 1) return {};

    // Fresh effects and filters, made first so a missing factory throws
    // before any work starts.
    std::vector<std::unique_ptr<Effekt>> effekte;
    std::vector<DJFilter> filter;
    for (const Beitrag& b : beitraege) {
        auto e = behaelter_.aufloese<EffektFabrik>(b.art == EffektArt::hall ? "hall" : "delay")->erzeuge(abtastrate_);
        e->tempoSetzen(tempo);
        effekte.push_back(std::move(e));
        DJFilter f(abtastrate_);
        f.wertSetzen(b.filterWert);
        f.zuruecksetzen();  // full filter from the first sample, no glide
        filter.push_back(f);
    }

    std::lock_guard speicher(mischSchloss_);
    if (mischSpuren_.size() < beitraege.size()) mischSpuren_.resize(beitraege.size());

    // Every copy is taken before any rendering starts: the copies lock in
    // many short regions, and a busy helper of this very process would
    // otherwise use up the time slice of a thread inside one of them.
    for (size_t j = 0; j < beitraege.size(); ++j) spurKopieren(beitraege[j].spur, mischSpuren_[j].kopie);

    // The tracks do not meet before they are summed: each is rendered and
    // run through its effect and filter on a thread of its own, 512 samples
    // at a time while they are in the cache, into storage that is written
    // before it is read (no zero fill).
    const auto l = static_cast<size_t>(laenge);
    std::vector<std::future<void>> arbeiten;
    for (size_t j = 0; j < beitraege.size(); ++j) {
        arbeiten.push_back(std::async(std::launch::async, [&, j] {
            // The render thread's floating-point mode: a decaying reverb
            // tail must not fall into slow denormal arithmetic.
            const Nullungsschutz nullung;
            const Beitrag& b = beitraege[j];
            Mischspur& m = mischSpuren_[j];
            if (m.platz < l) {
                m.ton.reset();
                m.ton.reset(new float[l]);
                m.platz = l;
                seitenBelegen(std::span<const float>(m.ton.get(), l));
            }
            const Spurkopie& k = m.kopie;
            // A track emptied since the first look renders silence.
            Schleifenspur::Abspielung abspielung(k.werte, abtastrate_, b.rate, k.plan ? &*k.plan : nullptr,
                                                 k.plattenFaktor, k.zeitdehnen);
            Effekt& e = *effekte[j];
            DJFilter& f = filter[j];
            // Driven in blocks of 512 as in a live render.
            for (size_t w = 0; w < l; w += 512) {
                const size_t n = std::min<size_t>(512, l - w);
                float* x = m.ton.get() + w;
                abspielung.weiter(std::span<float>(x, n));
                f.blockAnfang(512);
                for (size_t q = 0; q < n; ++q) x[q] *= b.lautstaerke;
                e.verarbeiteBlock(x, static_cast<int64_t>(n), b.anteil);
                f.verarbeiteBlock(x, static_cast<int64_t>(n));
            }
        }));
    }
    for (auto& a : arbeiten) a.get();

    // Summed in track order, sample by sample, as a single pass would; the
    // result is written once, never zero-filled first.
    std::vector<float> aus;
    aus.reserve(l);
    seitenBelegen(std::span<const float>(aus.data(), l));
    std::array<float, 512> stueck{};
    for (size_t w = 0; w < l; w += stueck.size()) {
        const size_t n = std::min(stueck.size(), l - w);
        const float* t0 = mischSpuren_[0].ton.get() + w;
        for (size_t q = 0; q < n; ++q) stueck[q] = 0.0f + t0[q];
        for (size_t j = 1; j < beitraege.size(); ++j) {
            const float* t = mischSpuren_[j].ton.get() + w;
            for (size_t q = 0; q < n; ++q) stueck[q] += t[q];
        }
        aus.insert(aus.end(), stueck.begin(), stueck.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return aus;
}
