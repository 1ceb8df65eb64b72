// The model's file work on the offline engine: saving and loading a set of
// five 60 s tracks (as a real-time factor of the audio they hold), and how
// long a ring render holds the engine lock, next to what one piece of a
// loop copy and a whole-loop copy take.

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "AnwendungsHilfen.h"
#include "BenchHilfen.h"
#include "OfflineTreiber.h"
#include "SpurHilfen.h"

namespace {

namespace fs = std::filesystem;

// The engine alone, without the crate and the rest of the start-up.
std::unique_ptr<AppModell> modell() {
    anwendung();
    AppModell::Umfeld u = stillesUmfeld();
    u.uhr = [] { return 100.0; };
    auto m = std::make_unique<AppModell>(std::make_unique<OfflineTreiber>(), u);
    m->tonmaschine().starten();
    return m;
}

struct Ordner {
    Ordner() {
        std::string vorlage = (fs::temp_directory_path() / "vindora-bench-XXXXXX").string();
        pfad = mkdtemp(vorlage.data());
    }
    ~Ordner() {
        std::error_code ec;
        fs::remove_all(pfad, ec);
    }
    fs::path pfad;
};

constexpr int64_t kSpuren = 5;
constexpr double kSekunden = 60.0;

void fuenfSpuren(AppModell& m) {
    const auto n = static_cast<int64_t>(kSekunden * m.tonmaschine().abtastrate());
    for (int64_t i = 0; i < kSpuren; ++i) m.werteLaden(i, SpurHilfen::rauschen(n, static_cast<uint32_t>(i + 1)), false);
}

void BM_SetSichern(benchmark::State& state) {
    auto m = modell();
    fuenfSpuren(*m);
    Ordner o;
    for (auto _ : state) m->setSchreiben(o.pfad / "Set.vindora");
    echtzeitFaktor(state, kSpuren * kSekunden);
}
BENCHMARK(BM_SetSichern)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_SetLaden(benchmark::State& state) {
    auto m = modell();
    fuenfSpuren(*m);
    Ordner o;
    m->setSchreiben(o.pfad / "Set.vindora");
    for (auto _ : state) {
        m->setLaden(o.pfad / "Set.vindora");
        if (m->meldung() != QStringLiteral("Geladen: Set.vindora")) state.SkipWithError("set not loaded");
    }
    const auto n = static_cast<int64_t>(kSekunden * m->tonmaschine().abtastrate());
    for (int64_t i = 0; i < kSpuren; ++i)
        if (m->tonmaschine().abtastwerte(i).werte != SpurHilfen::rauschen(n, static_cast<uint32_t>(i + 1)))
            state.SkipWithError("set loaded wrongly");
    echtzeitFaktor(state, kSpuren * kSekunden);
}
BENCHMARK(BM_SetLaden)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SetLaden)->Name("BM_SetLadenErstesMal")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One ring render of a 60 s loop, from the request to the published image.
// Counters: the longest engine-lock hold during it, the slowest copy of one
// piece (`Tonmaschine::stueck` samples) from memory out of the caches, and
// a whole-loop copy.
void BM_RingSperre(benchmark::State& state) {
    auto m = modell();
    const auto n = static_cast<int64_t>(kSekunden * m->tonmaschine().abtastrate());
    m->werteLaden(0, SpurHilfen::rauschen(n, 9), false);
    const int64_t fassung = m->tonmaschine().momentaufnahme().spuren[0].fassung;
    std::vector<double> sperren;
    for (auto _ : state) {
        m->ringeVeralten();
        m->tonmaschine().laengsteSperre();  // starts a new measurement
        m->ringBerechnen(0, fassung);
        while (m->spur(0).fassung != fassung) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        sperren.push_back(std::chrono::duration<double, std::micro>(m->tonmaschine().laengsteSperre()).count());
    }
    std::sort(sperren.begin(), sperren.end());
    // The same copies without any lock, for scale: pieces from memory that
    // is out of the caches (the slowest a piece can be), and a whole loop.
    const std::vector<float> quelle = SpurHilfen::rauschen(n, 10);
    std::vector<float> ziel(quelle.size());
    std::vector<float> verdraengen(static_cast<size_t>(64) << 20 >> 2, 1.0f);
    double stueckUs = 0.0;
    for (int k = 0; k < 50; ++k) {
        for (size_t i = 0; i < verdraengen.size(); i += 16) verdraengen[i] += 1.0f;
        benchmark::DoNotOptimize(verdraengen.data());
        const auto ab = static_cast<size_t>((int64_t{k} * 7919 * Tonmaschine::stueck) % (n - Tonmaschine::stueck));
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(ziel.data() + ab, quelle.data() + ab, sizeof(float) * Tonmaschine::stueck);
        benchmark::DoNotOptimize(ziel.data());
        stueckUs = std::max(stueckUs, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(ziel.data(), quelle.data(), sizeof(float) * quelle.size());
    benchmark::DoNotOptimize(ziel.data());
    const double ganzUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    // The median run, and the worst (which includes the machine's own
    // hiccups: a holder descheduled by the system holds longer).
    state.counters["sperreMedianUs"] = sperren[sperren.size() / 2];
    state.counters["sperreMaxUs"] = sperren.back();
    state.counters["stueckKaltUs"] = stueckUs;
    state.counters["ganzeKopieUs"] = ganzUs;
}
BENCHMARK(BM_RingSperre)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
