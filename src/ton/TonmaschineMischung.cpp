// The offline mixdown and the loop as it plays: rendered outside the lock
// from copies taken under it, so neither the render thread nor a concurrent
// edit is held up or read half-way.

#include <cmath>
#include <future>
#include <utility>

#include "Tonmaschine.h"
#include "Zahlen.h"

Tonmaschine::Spurkopie Tonmaschine::spurKopieren(int64_t i) {
    Spurkopie k;
    k.werte = abtastwerte(i).werte;
    k.plan = planKopieren(i);
    bool mitPlan = false;
    {
        std::lock_guard g(schloss_);
        const Schleifenspur& s = spur(i);
        mitPlan = s.leser().hatPlan();
        k.plattenFaktor = s.plattenFaktor();
        k.zeitdehnen = s.zeitdehnen();
    }
    if (!mitPlan) k.plan.reset();
    return k;
}

std::vector<float> Tonmaschine::rendern(int64_t i, const Spurkopie& k, double rate,
                                        std::optional<int64_t> anzahl) const {
    if (k.werte.empty()) return {};
    // A stand-in track just large enough for the copy renders it exactly as
    // the live one would.
    const double sekunden = (static_cast<double>(k.werte.size()) + 0.5) / abtastrate_;
    Schleifenspur s(i, abtastrate_, sekunden);
    s.setzeInhalt(k.werte);
    s.zeitdehnenSetzen(k.zeitdehnen);
    s.plattenFaktorSetzen(k.plattenFaktor);
    if (k.plan) s.schnittplanSetzen(k.plan);
    return s.gerendert(rate, anzahl);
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
    {
        std::lock_guard g(schloss_);
        for (int64_t i = 0; i < verbund_->anzahl(); ++i) {
            const Schleifenspur& s = spur(i);
            if (s.laenge() <= 0 || s.zustand() == Spurzustand::leer) continue;
            const double r = verbund_->rate(s);
            beitraege.push_back({i, s.lautstaerke(), s.effektAnteil(), s.effektArt(), r,
                                 filter_[static_cast<size_t>(i)].wert()});
            laenge = std::max(laenge, Zahl::gerundet(static_cast<double>(s.laenge()) / r));
        }
        tempo = verbund_->tempo();
    }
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

    // Every copy is taken before any rendering starts: the copies lock in
    // many short regions, and a busy helper of this very process would
    // otherwise use up the time slice of a thread inside one of them.
    std::vector<Spurkopie> kopien;
    kopien.reserve(beitraege.size());
    for (const Beitrag& b : beitraege) kopien.push_back(spurKopieren(b.spur));

    // The tracks do not meet before they are summed: each is rendered and
    // run through its effect and filter on a thread of its own.
    std::vector<std::vector<float>> ton(beitraege.size());
    std::vector<std::future<void>> arbeiten;
    for (size_t j = 0; j < beitraege.size(); ++j) {
        arbeiten.push_back(std::async(std::launch::async, [&, j] {
            const Beitrag& b = beitraege[j];
            std::vector<float> t = rendern(b.spur, std::exchange(kopien[j], {}), b.rate, laenge);
            t.resize(static_cast<size_t>(laenge), 0.0f);  // emptied since the first look: silence
            Effekt& e = *effekte[j];
            DJFilter& f = filter[j];
            for (int64_t w = 0; w < laenge; ++w) {
                // Driven in blocks of 512 as in a live render.
                if (w % 512 == 0) f.blockAnfang(512);
                const auto i = static_cast<size_t>(w);
                t[i] = f.verarbeite(e.verarbeite(t[i] * b.lautstaerke, b.anteil));
            }
            ton[j] = std::move(t);
        }));
    }
    for (auto& a : arbeiten) a.get();

    // Summed in track order, sample by sample, as a single pass would.
    std::vector<float> aus(static_cast<size_t>(laenge), 0.0f);
    for (const auto& t : ton)
        for (size_t w = 0; w < aus.size(); ++w) aus[w] += t[w];
    return aus;
}
