// The video turntable's budgets, each reported against its goal measured in
// the same run:
// - reading the longest section (30 s of a 384 x 216 clip with sound) at
//   least 20 times faster than real time ("xEchtzeit/20" at least 1);
// - a frame lookup at most 50 microseconds ("Suche/50us" at most 1);
// - the effect worker's cost per frame beyond the effect itself (queue hop,
//   picture conversion, hand-over) at most 2 ms at 384 x 288
//   ("Ueberschuss/2ms" at most 1), with "Blur" as the effect;
// - hostile but plausible files (Video/Feindlich/...): each case opened as
//   the model does (duration, then the default section) with its wall time,
//   its peak memory and whether it was read or refused, beside a normal
//   8 s clip; the budget is 10 s and 500 MB ("Zeit/10s", "Spitze/500MB" at
//   most 1).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QPainter>

#include "BenchHilfen.h"
#include "Effektfamilien.h"
#include "Testvideo.h"
#include "Videobildgeber.h"
#include "Videodatei.h"
#include "Videoplatte.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using Uhr = std::chrono::steady_clock;

// A moving diagonal pattern, so the coder has real work.
void muster(int i, QImage& q) {
    for (int y = 0; y < q.height(); ++y) {
        auto* z = reinterpret_cast<uint32_t*>(q.scanLine(y));
        for (int x = 0; x < q.width(); ++x) {
            const int v = (x + y + 4 * i) & 255;
            z[x] = qRgb(v, (x * 3 + i) & 255, (y * 5) & 255);
        }
    }
}

// The 30 s clip, written once per run.
const std::filesystem::path& langerClip() {
    static testvideo::Ordner ordner;
    static const std::filesystem::path datei = [] {
        testvideo::Beschreibung b;
        b.breite = 384;
        b.hoehe = 216;
        b.fps = 30;
        b.bilder = 30 * 30;
        b.tonrate = 48000;
        b.tonSekunden = 30.0;
        b.malen = muster;
        const auto p = ordner / "lang.avi";
        testvideo::schreiben(p, b);
        return p;
    }();
    return datei;
}

// The peer: FFmpeg alone demuxing and decoding every picture of the same
// file, with nothing converted, kept or heard.
double nurDekodieren(const std::filesystem::path& datei) {
    const auto t0 = Uhr::now();
    AVFormatContext* b = nullptr;
    if (avformat_open_input(&b, datei.c_str(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(b, nullptr);
    const int index = av_find_best_stream(b, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* c = avcodec_find_decoder(b->streams[index]->codecpar->codec_id);
    AVCodecContext* d = avcodec_alloc_context3(c);
    avcodec_parameters_to_context(d, b->streams[index]->codecpar);
    d->thread_count = 4;
    avcodec_open2(d, c, nullptr);
    AVPacket* p = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    while (av_read_frame(b, p) >= 0) {
        if (p->stream_index == index && avcodec_send_packet(d, p) >= 0)
            while (avcodec_receive_frame(d, f) >= 0) av_frame_unref(f);
        av_packet_unref(p);
    }
    avcodec_send_packet(d, nullptr);
    while (avcodec_receive_frame(d, f) >= 0) av_frame_unref(f);
    av_frame_free(&f);
    av_packet_free(&p);
    avcodec_free_context(&d);
    avformat_close_input(&b);
    return std::chrono::duration<double>(Uhr::now() - t0).count();
}

void abschnittLesen(benchmark::State& state) {
    const auto& datei = langerClip();
    size_t bilder = 0;
    double lesen = 0.0, peer = 0.0;
    for (auto _ : state) {
        const auto t0 = Uhr::now();
        const auto e = Videodatei::lesen(datei, 0, 30.0, 48000);
        const double s = std::chrono::duration<double>(Uhr::now() - t0).count();
        bilder = e.bilder.size();
        benchmark::DoNotOptimize(e.ton.data());
        state.SetIterationTime(s);
        lesen += s;
        peer += nurDekodieren(datei);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["Bilder"] = static_cast<double>(bilder);
    state.counters["xEchtzeit"] = 30.0 * n / lesen;
    state.counters["xEchtzeit/20"] = 30.0 * n / lesen / 20.0;
    state.counters["Lesen/NurDekodieren"] = lesen / peer;
}
BENCHMARK(abschnittLesen)
    ->Name("Video/Abschnitt30sLesen")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinWarmUpTime(1.0)
    ->MinTime(3.0);

// The pictures of the longest section: 600 at 384 x 216.
Videoplatte langePlatte() {
    std::vector<QImage> bilder(600);
    for (auto& b : bilder) {
        b = QImage(384, 216, QImage::Format_RGB32);
        b.fill(Qt::gray);
    }
    return Videoplatte(std::move(bilder), "Bench");
}

void bildSuchen(benchmark::State& state) {
    const Videoplatte platte = langePlatte();
    double x = -3.3;
    for (auto _ : state) {
        auto t = platte.bild(x);
        benchmark::DoNotOptimize(t);
        x += 0.01237;
    }
}
BENCHMARK(bildSuchen)->Name("Video/Bildsuche")->UseRealTime();

// The lookup against its 50 microseconds, timed in bulk.
void bildSuchenGegenZiel(benchmark::State& state) {
    const Videoplatte platte = langePlatte();
    constexpr int kSuchen = 100000;
    double sekunden = 0.0;
    for (auto _ : state) {
        const auto t0 = Uhr::now();
        double x = -3.3;
        for (int i = 0; i < kSuchen; ++i) {
            auto t = platte.bild(x);
            benchmark::DoNotOptimize(t);
            x += 0.01237;
        }
        sekunden += std::chrono::duration<double>(Uhr::now() - t0).count();
    }
    const double proSuche = sekunden / (static_cast<double>(state.iterations()) * kSuchen);
    state.counters["Suche_us"] = proSuche * 1e6;
    state.counters["Suche/50us"] = proSuche / 50e-6;
}
BENCHMARK(bildSuchenGegenZiel)->Name("Video/BildsucheGegenZiel")->Unit(benchmark::kMillisecond);

void effektarbeiter(benchmark::State& state) {
    Effektliste nur;
    for (const Effektfabrik& f : alleEffekte())
        if (f()->name() == "Blur") nur.push_back(f);
    Videobildgeber geber([nur] { return std::make_unique<Videoeffekte>(nur); },
                         [](std::function<void()> f) { f(); });
    std::promise<size_t> bereit;
    geber.vorbereiten([&](Videobildgeber::Liste l) { bereit.set_value(l.size()); });
    if (bereit.get_future().get() == 0) {
        state.SkipWithError("no GPU device");
        return;
    }
    QImage bild(384, 288, QImage::Format_RGB32);
    muster(0, bild);
    const std::optional<std::string> effekt = "Blur";
    const Vier ton{0.5f, 0.3f, 0.2f, 0.1f};
    for (int i = 0; i < 5; ++i) {  // the first frames compile
        geber.bild(bild, effekt, 1.0f, i / 30.0, ton);
        geber.abwarten();
    }
    const auto vorher = geber.zaehler();
    double gesamt = 0.0;
    int64_t bilder = 0;
    for (auto _ : state) {
        const auto t0 = Uhr::now();
        geber.bild(bild, effekt, 1.0f, bilder / 30.0, ton);
        geber.abwarten();
        const double s = std::chrono::duration<double>(Uhr::now() - t0).count();
        state.SetIterationTime(s);
        gesamt += s;
        ++bilder;
    }
    const auto nachher = geber.zaehler();
    const double effekt_s = nachher.effektSekunden - vorher.effektSekunden;
    const double ueberschuss_ms = bilder > 0 ? (gesamt - effekt_s) / static_cast<double>(bilder) * 1000.0 : 0.0;
    state.counters["Effekt_ms"] = bilder > 0 ? effekt_s / static_cast<double>(bilder) * 1000.0 : 0.0;
    state.counters["Ueberschuss_ms"] = ueberschuss_ms;
    state.counters["Ueberschuss/2ms"] = ueberschuss_ms / 2.0;
}
BENCHMARK(effektarbeiter)->Name("Video/Effektarbeiter384x288")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The hostile files, written once per run into one folder.
struct FeindFall {
    const char* name;
    std::function<std::filesystem::path(const testvideo::Ordner&)> machen;
};

std::filesystem::path clipSchreiben(const testvideo::Ordner& o, const std::string& name, testvideo::Beschreibung b) {
    const auto p = o / name;
    testvideo::schreiben(p, b);
    return p;
}

// A moving bar, cheap to paint at any size.
void balken(int i, QImage& q) {
    q.fill(QColor(60, 60, 60));
    QPainter(&q).fillRect((i * 16) % q.width(), 0, q.width() / 8, q.height(), QColor(200, 180, 40));
}

const std::vector<FeindFall>& feindFaelle() {
    static const std::vector<FeindFall> faelle = {
        {"Normal384x216", [](const testvideo::Ordner& o) {
             testvideo::Beschreibung b;
             b.breite = 384;
             b.hoehe = 216;
             b.fps = 30;
             b.bilder = 240;
             b.tonrate = 48000;
             b.tonSekunden = 8.0;
             b.malen = muster;
             return clipSchreiben(o, "normal.avi", b);
         }},
        // 1 s of Matroska without a length, then zeros to just under 8 GB (sparse).
        {"NullenBis8GB", [](const testvideo::Ordner& o) {
             testvideo::Beschreibung b;
             b.behaelter = "matroska";
             b.optionen = {{"live", "1"}};
             b.fps = 30;
             b.bilder = 30;
             const auto p = clipSchreiben(o, "nullen.mkv", b);
             std::filesystem::resize_file(p, (std::uintmax_t{8} << 30) - 4096);
             return p;
         }},
        // Only the headers of that file, then zeros: no picture at all.
        {"NurKopfBis8GB", [](const testvideo::Ordner& o) {
             testvideo::Beschreibung b;
             b.behaelter = "matroska";
             b.optionen = {{"live", "1"}};
             const auto p = clipSchreiben(o, "nurkopf.mkv", b);
             std::string bytes;
             {
                 std::ifstream f(p, std::ios::binary);
                 bytes.assign(std::istreambuf_iterator<char>(f), {});
             }
             const size_t cluster = bytes.find("\x1F\x43\xB6\x75");
             std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(cluster));
             std::filesystem::resize_file(p, (std::uintmax_t{8} << 30) - 4096);
             return p;
         }},
        {"Hoch384x8192", [](const testvideo::Ordner& o) {
             testvideo::Beschreibung b;
             b.bild = AV_CODEC_ID_MJPEG;  // MPEG-4 part 2 stops below 8192 rows
             b.breite = 384;
             b.hoehe = 8192;
             b.fps = 30;
             b.bilder = 240;
             b.tonSekunden = 8.0;
             b.malen = balken;
             return clipSchreiben(o, "hoch.avi", b);
         }},
        // Refused before decoding: one picture carries the header's size and rate.
        {"Quadrat8192Mit30", [](const testvideo::Ordner& o) {
             testvideo::Beschreibung b;
             b.bild = AV_CODEC_ID_MJPEG;
             b.breite = 8192;
             b.hoehe = 8192;
             b.fps = 30;
             b.bilder = 1;
             return clipSchreiben(o, "quadrat30.avi", b);
         }},
        {"Breit3840x2176Mit250", [](const testvideo::Ordner& o) {
             testvideo::Beschreibung b;
             b.breite = 3840;
             b.hoehe = 2176;
             b.fps = 250;
             b.bilder = 1;
             return clipSchreiben(o, "schnell250.avi", b);
         }},
        // The most the budget lets through: 3840 x 2160 at 60 a second, 8 s.
        {"Grenzfall3840x2160Mit60", [](const testvideo::Ordner& o) {
             testvideo::Beschreibung b;
             b.breite = 3840;
             b.hoehe = 2160;
             b.fps = 60;
             b.bilder = 480;
             b.tonrate = 48000;
             b.tonSekunden = 8.0;
             b.malen = balken;
             return clipSchreiben(o, "grenzfall.avi", b);
         }},
        // Motion JPEG at 250 a second: only the shown pictures are decoded.
        {"Mjpeg1280x720Mit250", [](const testvideo::Ordner& o) {
             testvideo::Beschreibung b;
             b.bild = AV_CODEC_ID_MJPEG;
             b.breite = 1280;
             b.hoehe = 720;
             b.fps = 250;
             b.bilder = 2000;
             b.tonSekunden = 8.0;
             b.malen = balken;
             return clipSchreiben(o, "mjpeg250.avi", b);
         }},
    };
    return faelle;
}

const std::filesystem::path& feindDatei(size_t i) {
    static testvideo::Ordner ordner;
    static std::vector<std::filesystem::path> dateien(feindFaelle().size());
    if (dateien[i].empty()) dateien[i] = feindFaelle()[i].machen(ordner);
    return dateien[i];
}

void feindlich(benchmark::State& state) {
    const auto i = static_cast<size_t>(state.range(0));
    const auto& datei = feindDatei(i);
    double zeit = 0.0, spitze = 0.0, bilder = 0.0, gelesen = 0.0, bytes = 0.0;
    std::string grund;
    for (auto _ : state) {
        Speicherspitze messung;
        const auto t0 = Uhr::now();
        try {
            const double d = Videodatei::dauer(datei);
            const auto e = Videodatei::lesen(datei, 0, std::min(8.0, d), 48000);
            bilder = static_cast<double>(e.bilder.size());
            gelesen = 1.0;
            // A picture shown at several outputs is held once.
            std::set<qint64> gesehen;
            bytes = 0.0;
            for (const QImage& q : e.bilder)
                if (gesehen.insert(q.cacheKey()).second) bytes += static_cast<double>(q.sizeInBytes());
        } catch (const Videofehler& f) {
            grund = f.beschreibung();
            bilder = 0.0;
            gelesen = 0.0;
        }
        const double s = std::chrono::duration<double>(Uhr::now() - t0).count();
        state.SetIterationTime(s);
        zeit = std::max(zeit, s);
        spitze = std::max(spitze, messung.mb());
    }
    state.counters["Bilder"] = bilder;
    state.counters["Bilder_MB"] = bytes / (1 << 20);
    state.counters["gelesen"] = gelesen;
    state.counters["Zeit_s"] = zeit;
    state.counters["Zeit/10s"] = zeit / 10.0;
    state.counters["Spitze_MB"] = spitze;
    state.counters["Spitze/500MB"] = spitze / 500.0;
    state.SetLabel(gelesen > 0 ? "gelesen" : grund);
}

// Named per case, so the report says which file each line is.
const int feindlichAngemeldet = [] {
    for (size_t i = 0; i < feindFaelle().size(); ++i)
        benchmark::RegisterBenchmark((std::string("Video/Feindlich/") + feindFaelle()[i].name).c_str(), feindlich)
            ->Arg(static_cast<int64_t>(i))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    return 0;
}();

}  // namespace
