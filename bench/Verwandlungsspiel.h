#pragma once
// A transformation while it plays, for the benchmarks: the person analysis
// is a fixed mask of the drawn figure and runs on the family's queues; the
// scene is frozen and analysed first, then the frames are measured with the
// host clock stepped as given.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Effektmessung.h"
#include "Figurszene.h"
#include "NativBlur.h"
#include "NativVerwandlungen.h"
#include "VwVerwandlung.h"
#include "Zeit.h"

namespace verwandlungsspiel {

inline std::vector<uint8_t> figurMaske(int b, int h) {
    std::vector<uint8_t> m(size_t(b) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            if (figurszene::inFigur(x, y, b, h)) m[size_t(y) * b + x] = 255;
    return m;
}

inline std::shared_ptr<const VwDienste> dienste() {
    static VwPlatte platte;
    auto d = std::make_shared<VwDienste>();
    d->analyse = std::make_shared<Arbeitsfaden>("vw-analyse");
    d->live = std::make_shared<Arbeitsfaden>("vw-live");
    d->portrait = [](const std::vector<uint8_t>&, int b, int h, bool) {
        VwVision::Portrait p;
        p.maske = figurMaske(b, h);
        return VwVision::Ergebnis::person(std::move(p));
    };
    d->personMaske = [](const std::vector<uint8_t>&, int b, int h) {
        return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>(size_t(b) * h, 0));
    };
    d->platte = &platte;
    return d;
}

// Freezes the scene, waits for the analysis, then renders `warm` frames and
// measures `gemessen` more, the host clock stepped `schritt` seconds a
// frame. The effect's services must be set. An error text when the effect
// did not start or gave no picture.
inline std::optional<std::string> spielen(Videoeffekte& v, VwVerwandlung& e, const std::string& name, int w, int h,
                                          double schritt, int warm, int gemessen, effektmessung::Zahlen& z) {
    Zeit::Ersatz uhr(1000.0);
    std::vector<BGRABild> bilder;
    for (int i = 0; i < 8; ++i) bilder.push_back(figurszene::szene(w, h, i * 4));
    int n = 0;
    for (; n < 200 && e.phase() != VwVerwandlung::Phase::spielen; ++n) {
        if (!v.anwenden(bilder[size_t(n) % bilder.size()], name, 1.0f, n / 30.0, {})) break;
        NativVerwandlungen::arbeit().warten(std::chrono::seconds(20));
    }
    if (e.phase() != VwVerwandlung::Phase::spielen) return "the transformation did not start";
    v.genauMessen(true);
    for (int i = 0; i < warm + gemessen; ++i, ++n) {
        if (!v.anwenden(bilder[size_t(n) % bilder.size()], name, 1.0f, n / 30.0, {}))
            return "the effect gave no picture";
        uhr.weiter(schritt);
        if (i < warm) continue;
        const auto& m = v.letzteMessung();
        z.gesamt.push_back(m.hochladen + m.rechnen + m.auslesen);
        z.rechnen.push_back(m.rechnen);
    }
    return std::nullopt;
}

// Blur (the peer) and the family.
inline Effektliste liste() {
    Effektliste l;
    effektAnmelden<NativBlur>(l);
    for (const Effektfabrik& f : NativVerwandlungen::effekte()) l.push_back(f);
    return l;
}

// One benchmark row: transformation `name` at w x h on an engine of its own
// against `budget` seconds a frame, with Blur measured in the same run.
inline void budgetLauf(benchmark::State& state, const std::string& name, int w, int h, double budget) {
    std::unique_ptr<Videoeffekte> v = effektmessung::maschine(state, liste());
    if (!v) return;
    v->vorbereiten();
    auto* e = dynamic_cast<VwVerwandlung*>(v->nativ().effekt(name));
    if (!e) {
        state.SkipWithError("no such transformation");
        return;
    }
    e->diensteSetzen(dienste());
    for (auto _ : state) {
        // Blur first, in the same context and run.
        const effektmessung::Zahlen blur = effektmessung::messen(*v, "Blur", w, h, 10, 60);
        effektmessung::Zahlen z;
        if (const auto fehler = spielen(*v, *e, name, w, h, 0.1, 10, 60, z)) {
            state.SkipWithError(fehler->c_str());
            return;
        }
        effektmessung::budgetZahlen(state, z, blur, budget);
    }
    NativVerwandlungen::arbeit().warten(std::chrono::seconds(20));
}

}  // namespace verwandlungsspiel
