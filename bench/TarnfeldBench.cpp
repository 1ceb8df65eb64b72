// The camouflage ("Tarnfeld") beside "Blur" in the same run, at 384 x 288
// and 640 x 480 (working size 512 x 384), with the program's person
// segmentation and a private background plate, taught by the effect's own
// analyses. A still room is shown until the plate trusts it, then a
// photographed player steps in; once the camouflage has its data, 10 warm-up and 60 measured
// frames follow with the clock stepped 0.1 s a frame (the end of the
// engage, the engaged state, and a glitch when one falls in).
//
// The analyses run back to back on the live queue while the frames render,
// as in use. Reported: the frame against the 25 ms budget and against
// Blur's median; the analysis per job (wall and thread CPU time, median);
// and "Kern_Anteil", the live queue's CPU time over the measured frames'
// wall time: how much of one core the analyses take. A second benchmark
// times the three stages of one analysis alone (mask, plate, scene data).

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "Effektbench.h"
#include "Effektmessung.h"
#include "Figurszene.h"
#include "SehHilfen.h"
#include "NativBlur.h"
#include "NativPredatorTarnung.h"
#include "NativVerwandlungen.h"
#include "VwVerwandlung.h"
#include "VwVision.h"
#include "Zeit.h"

namespace {

constexpr double kBudget = 0.025;
const std::string kName = "Predator-Tarnung";

double fadenCPU() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The live queue with a stopwatch: wall and thread CPU time of every job.
class MessFaden final : public Arbeiter {
public:
    void einreihen(std::function<void()> arbeit) override {
        faden_.einreihen([this, arbeit = std::move(arbeit)] {
            const auto w0 = std::chrono::steady_clock::now();
            const double c0 = fadenCPU();
            arbeit();
            const double cpu = fadenCPU() - c0;
            const double wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
            std::lock_guard<std::mutex> l(m_);
            cpu_.push_back(cpu);
            wand_.push_back(wand);
            cpuSumme_ += cpu;
        });
    }
    double cpuSumme() {
        std::lock_guard<std::mutex> l(m_);
        return cpuSumme_;
    }
    std::pair<std::vector<double>, std::vector<double>> jobs() {
        std::lock_guard<std::mutex> l(m_);
        return {wand_, cpu_};
    }
    void leeren() {
        std::lock_guard<std::mutex> l(m_);
        wand_.clear();
        cpu_.clear();
    }

private:
    Arbeitsfaden faden_{"vw-live"};
    std::mutex m_;
    std::vector<double> wand_, cpu_;
    double cpuSumme_ = 0.0;
};

// The benchmark's pattern, standing still, optionally with a photographed
// player in the middle (the segmentation needs a person to find).
BGRABild raum(int w, int h, bool mitFigur) {
    BGRABild b = effektmessung::muster(w, h, 0);
    if (!mitFigur) return b;
    const cv::Mat foto = SehHilfen::ladeFoto(SehHilfen::mann2.datei);
    if (foto.empty()) return figurszene::szene(w, h, 0);
    cv::Mat leinwand(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) leinwand.at<cv::Vec3b>(y, x) = {b.pixel(x, y)[0], b.pixel(x, y)[1], b.pixel(x, y)[2]};
    const float skala = 0.9f * float(h) / float(foto.rows);
    SehHilfen::einsetzen(leinwand, foto, skala, {(float(w) - float(foto.cols) * skala) / 2.0f, float(h) - float(foto.rows) * skala});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const cv::Vec3b v = leinwand.at<cv::Vec3b>(y, x);
            b.pixel(x, y)[0] = v[0];
            b.pixel(x, y)[1] = v[1];
            b.pixel(x, y)[2] = v[2];
        }
    return b;
}

std::vector<uint8_t> alsRGB(const BGRABild& b) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(b.breite) * b.hoehe * 3);
    for (int y = 0; y < b.hoehe; ++y)
        for (int x = 0; x < b.breite; ++x) rgb.insert(rgb.end(), {b.pixel(x, y)[2], b.pixel(x, y)[1], b.pixel(x, y)[0]});
    return rgb;
}

double median(std::vector<double> v) { return v.empty() ? 0.0 : effektmessung::quantil(std::move(v), 0.5); }

void spielen(benchmark::State& state, int w, int h) {
    Effektliste l;
    effektAnmelden<NativBlur>(l);
    effektAnmelden<NativPredatorTarnung>(l);
    const std::unique_ptr<Videoeffekte> v = effektmessung::maschine(state, l);
    if (!v) return;
    v->vorbereiten();
    auto* e = dynamic_cast<NativPredatorTarnung*>(v->nativ().effekt(kName));
    if (!e) {
        state.SkipWithError("no camouflage");
        return;
    }
    auto platte = std::make_shared<VwPlatte>();
    auto faden = std::make_shared<MessFaden>();
    auto d = std::make_shared<VwDienste>();
    d->live = faden;
    d->analyse = std::make_shared<Arbeitsfaden>("vw-analyse");
    const VwVision::Umgebung umgebung = VwVision::Umgebung::standard();
    d->personMaske = [umgebung](const std::vector<uint8_t>& rgb, int b, int hh) {
        return VwVision::personMaske(rgb, b, hh, umgebung);
    };
    d->platte = platte.get();
    e->diensteSetzen(d);
    const BGRABild leer = raum(w, h, false), figur = raum(w, h, true);

    for (auto _ : state) {
        const effektmessung::Zahlen blur = effektmessung::messen(*v, "Blur", w, h, 10, 60);
        Zeit::Ersatz uhr(1000.0);
        int n = 0;
        auto bild = [&](const BGRABild& b) { return v->anwenden(b, kName, 1.0f, n++ / 30.0, {}).has_value(); };
        // The empty room until the plate trusts it, each analysis awaited.
        for (int i = 0; i < 6; ++i) {
            if (!bild(leer)) break;
            NativVerwandlungen::arbeit().warten(std::chrono::seconds(20));
        }
        // The figure steps in.
        for (int i = 0; i < 40 && !e->daten(); ++i) {
            if (!bild(figur)) break;
            NativVerwandlungen::arbeit().warten(std::chrono::seconds(20));
        }
        if (!e->daten()) {
            state.SkipWithError("the camouflage found nobody");
            return;
        }
        faden->leeren();
        effektmessung::Zahlen z;
        v->genauMessen(true);
        double cpu0 = 0.0;
        std::chrono::steady_clock::time_point t0;
        int glitches = 0;
        for (int i = 0; i < 70; ++i) {
            if (i == 10) {
                cpu0 = faden->cpuSumme();
                t0 = std::chrono::steady_clock::now();
            }
            if (!bild(figur)) {
                state.SkipWithError("the effect gave no picture");
                return;
            }
            uhr.weiter(0.1);
            if (i < 10) continue;
            glitches += e->param().glitch;
            const auto& m = v->letzteMessung();
            z.gesamt.push_back(m.hochladen + m.rechnen + m.auslesen);
            z.rechnen.push_back(m.rechnen);
        }
        const double wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double kern = (faden->cpuSumme() - cpu0) / std::max(1e-9, wand);
        const auto [jobWand, jobCPU] = faden->jobs();
        effektmessung::budgetZahlen(state, z, blur, kBudget);
        const auto ms = [](double s) { return s * 1000.0; };
        state.counters["Analyse_med_ms"] = ms(median(jobWand));
        state.counters["Analyse_CPU_med_ms"] = ms(median(jobCPU));
        state.counters["Analysen"] = static_cast<double>(jobWand.size());
        state.counters["Kern_Anteil"] = kern;
        state.counters["Aussetzerbilder"] = glitches;
    }
    NativVerwandlungen::arbeit().warten(std::chrono::seconds(20));
}

// One analysis alone, stage by stage, on the working picture with a trusted plate.
void analyse(benchmark::State& state, int w, int h) {
    const auto [b, hh] = VwVerwandlung::arbeitsGroesse(w, h);
    const std::vector<uint8_t> leer = alsRGB(raum(b, hh, false)), figur = alsRGB(raum(b, hh, true));
    VwPlatte platte;
    const VwVision::Umgebung umgebung = VwVision::Umgebung::standard();
    for (int i = 0; i < 4; ++i) platte.lernen(leer, b, hh, std::vector<uint8_t>(size_t(b) * hh, 0));
    std::vector<double> maske, lernen, daten;
    for (auto _ : state) {
        VwPlatte kopie;  // the plate learns on a copy, so every round starts alike
        for (int i = 0; i < 4; ++i) kopie.lernen(leer, b, hh, std::vector<uint8_t>(size_t(b) * hh, 0));
        auto t0 = std::chrono::steady_clock::now();
        const auto m = VwVision::personMaske(figur, b, hh, umgebung);
        auto t1 = std::chrono::steady_clock::now();
        if (!m) {
            state.SkipWithError("no mask");
            return;
        }
        kopie.lernen(figur, b, hh, *m);
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(NativPredatorTarnung::vorbereiten(figur, b, hh, *m, kopie.stand()));
        auto t3 = std::chrono::steady_clock::now();
        maske.push_back(std::chrono::duration<double>(t1 - t0).count());
        lernen.push_back(std::chrono::duration<double>(t2 - t1).count());
        daten.push_back(std::chrono::duration<double>(t3 - t2).count());
    }
    const auto ms = [](double s) { return s * 1000.0; };
    state.counters["Maske_med_ms"] = ms(median(maske));
    state.counters["Platte_med_ms"] = ms(median(lernen));
    state.counters["Daten_med_ms"] = ms(median(daten));
    state.counters["Summe/Budget"] = (median(maske) + median(lernen) + median(daten)) / kBudget;
}

const bool angemeldet = [] {
    for (const auto& [w, h] : {std::pair{384, 288}, std::pair{640, 480}}) {
        const std::string mass = std::to_string(w) + "x" + std::to_string(h);
        benchmark::RegisterBenchmark(("Tarnfeld/" + mass).c_str(), [w = w, h = h](benchmark::State& s) { spielen(s, w, h); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Tarnfeld/Analyse/" + mass).c_str(),
                                     [w = w, h = h](benchmark::State& s) { analyse(s, w, h); })
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
