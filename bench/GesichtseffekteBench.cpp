// The face effects on a photographed face (opencv-doc) at 384 x 288 and
// 640 x 480, with the program's face finder on its own serial queue
// ("gesichter.erkennung") and the tracker in the loop: median and p95 per
// frame (upload, effect, read-back) over one whole loop of the effect, and
// over the frames in which the effect changed the picture ("aktiv"). The
// effect clock steps 1/30 s per frame. "p95/Budget" is the p95 of the active
// frames against the 25 ms an effect may take per frame at 384 x 288;
// "Blur" on the same frames in the same run is the peer for a shared machine,
// and "CPU" is the processor time of the whole process per frame (every
// llvmpipe thread and the detection worker), which a busy machine does not
// inflate the way it inflates wall time.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "Befehlspuffer.h"
#include "Effektmessung.h"
#include "GesichtsSchleife.h"
#include "NativBlur.h"
#include "NativeBildeffekte.h"
#include "SehHilfen.h"

void familie_gesichter(Effektliste&);

namespace {

double prozessSekunden() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// The photograph fitted into w x h, as the effects' picture.
std::shared_ptr<BGRABild> fotoBild(int w, int h) {
    const cv::Mat foto = SehHilfen::ladeFoto(SehHilfen::mann1.datei);
    if (foto.empty()) return nullptr;
    cv::Mat leinwand(h, w, CV_8UC3, cv::Scalar(120, 120, 120));
    const float skala = std::min(static_cast<float>(w) / static_cast<float>(foto.cols),
                                 static_cast<float>(h) / static_cast<float>(foto.rows));
    SehHilfen::einsetzen(leinwand, foto, skala, {(static_cast<float>(w) - foto.cols * skala) / 2.0f, 0.0f});
    cv::Mat bgra;
    cv::cvtColor(leinwand, bgra, cv::COLOR_BGR2BGRA);
    auto b = std::make_shared<BGRABild>(w, h);
    std::memcpy(b->daten.data(), bgra.data, b->daten.size());
    return b;
}

struct Stand {
    GPU gpu;
    NativeBildeffekte nativ;
    explicit Stand(const Effektliste& l) : nativ(gpu, l) {}
};

Stand* stand() {
    static std::unique_ptr<Stand> s = []() -> std::unique_ptr<Stand> {
        try {
            Effektliste l;
            familie_gesichter(l);
            effektAnmelden<NativBlur>(l);
            return std::make_unique<Stand>(l);
        } catch (const GPUFehler&) {
            return nullptr;
        }
    }();
    return s.get();
}

void gesichtseffekt(benchmark::State& state, std::string name, int w, int h) {
    Stand* st = stand();
    const auto bild = fotoBild(w, h);
    if (!st || !bild) {
        state.SkipWithError(!st ? "no GPU device" : "photograph missing (opencv-doc)");
        return;
    }
    auto* effekt = dynamic_cast<GesichtsSchleife*>(st->nativ.effekt(name));
    double uhr = 0.0;
    st->gpu.aktivieren();
    Textur ziel = st->gpu.zielTextur(w, h, true);
    st->nativ.eingangsPufferSetzen(bild);
    using effektmessung::quantil;
    if (!effekt) {
        // The peer: 10 warm-up frames, then 60.
        std::vector<double> mal, cpu;
        for (auto _ : state)
            for (int i = 0; i < 70; ++i) {
                const auto anfang = std::chrono::steady_clock::now();
                const double cpuAnfang = prozessSekunden();
                Befehlspuffer cb;
                st->nativ.rendern(cb, ziel, {name}, i / 30.0, Vier{}, 1.0f, {});
                cb.abschliessen();
                const BGRABild aus = ziel.auslesen();
                if (i < 10) continue;
                mal.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count());
                cpu.push_back(prozessSekunden() - cpuAnfang);
            }
        state.counters["CPU_med_ms"] = quantil(cpu, 0.5) * 1000.0;
        state.counters["Bild_med_ms"] = quantil(mal, 0.5) * 1000.0;
        state.counters["Bild_p95_ms"] = quantil(mal, 0.95) * 1000.0;
        return;
    }
    effekt->uhr = [&uhr] { return uhr; };
    std::vector<double> alle, aktiv, cpu;
    int bilder = 0;
    for (auto _ : state) {
        effekt->aktivieren();
        alle.clear();
        aktiv.clear();
        cpu.clear();
        // Until the face is followed (the first detection loads the landmark
        // model: up to 20 s), then one whole loop.
        std::optional<double> start;
        const auto suche = std::chrono::steady_clock::now();
        for (int i = 0; !start || uhr < *start + effekt->zyklus(); ++i) {
            uhr = 1000.0 + i / 30.0;
            const auto anfang = std::chrono::steady_clock::now();
            const double cpuAnfang = prozessSekunden();
            Befehlspuffer cb;
            st->nativ.rendern(cb, ziel, {name}, uhr, Vier{}, 1.0f, {});
            cb.abschliessen();
            const BGRABild aus = ziel.auslesen();
            const double dauer = std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
            if (!start && effekt->verfolger.seit()) start = uhr;
            if (!start) {
                if (std::chrono::steady_clock::now() - suche > std::chrono::seconds(20)) break;
                continue;
            }
            alle.push_back(dauer);
            if (aus.daten != bild->daten) {
                aktiv.push_back(dauer);
                cpu.push_back(prozessSekunden() - cpuAnfang);
            }
        }
        bilder = static_cast<int>(alle.size());
        if (!start) state.SkipWithError("no face found");
    }
    state.counters["Bilder"] = bilder;
    state.counters["Aktiv"] = static_cast<double>(aktiv.size());
    state.counters["Bild_med_ms"] = quantil(alle, 0.5) * 1000.0;
    state.counters["Bild_p95_ms"] = quantil(alle, 0.95) * 1000.0;
    state.counters["Aktiv_med_ms"] = quantil(aktiv, 0.5) * 1000.0;
    state.counters["Aktiv_p95_ms"] = quantil(aktiv, 0.95) * 1000.0;
    state.counters["CPU_med_ms"] = quantil(cpu, 0.5) * 1000.0;
    state.counters["p95/Budget"] = quantil(aktiv, 0.95) / 0.025;
}

const bool angemeldet = [] {
    Effektliste l;
    familie_gesichter(l);
    effektAnmelden<NativBlur>(l);
    for (const Effektfabrik& f : l) {
        const std::string n = f()->name();
        for (const auto& [w, h] : {std::pair{384, 288}, std::pair{640, 480}})
            benchmark::RegisterBenchmark(("Gesichtseffekte/" + n + "/" + std::to_string(w) + "x" + std::to_string(h)).c_str(),
                                         [n, w = w, h = h](benchmark::State& s) { gesichtseffekt(s, n, w, h); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    return true;
}();

}  // namespace
