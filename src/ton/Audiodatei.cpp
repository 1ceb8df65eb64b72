#include "Audiodatei.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <semaphore>

#include <sys/mman.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "FFmpegLaden.h"

#include "Echtzeit.h"
#include "Lesedatei.h"
#include "Tonprotokoll.h"

AudiodateiFehler AudiodateiFehler::unlesbar(const std::filesystem::path& datei) {
    std::string name = datei.filename().string();
    return {Art::unlesbar, name, "„" + name + "“ ist keine lesbare Audiodatei."};
}

AudiodateiFehler AudiodateiFehler::lesefehler(std::string text) {
    return {Art::lesefehler, {}, std::move(text)};
}

AudiodateiFehler AudiodateiFehler::zuVielSpeicher(const std::filesystem::path& datei) {
    std::string name = datei.filename().string();
    return {Art::zuAufwendig, name, "„" + name + "“ verlangt beim Lesen mehr Speicher, als eine Audiodatei darf."};
}

AudiodateiFehler AudiodateiFehler::zuLangsam(const std::filesystem::path& datei) {
    std::string name = datei.filename().string();
    return {Art::zuAufwendig, name, "„" + name + "“ braucht zum Lesen länger, als eine Audiodatei darf."};
}

namespace Audiodatei {

namespace {

constexpr const char* kProbeBytes = "2097152";   // 2 MiB
constexpr const char* kProbeDauer = "2000000";   // 2 s of audio, in microseconds
constexpr const char* kHoechstensStroeme = "16";
// The most samples reserved on a header's word (see `mitFFmpeg`).
constexpr int64_t kReserveHoechstens = int64_t{1} << 25;  // every stream costs FFmpeg memory while probing

// How long one import may take: the probe (opening the container and
// finding its streams) as a whole, and while decoding, each stretch without
// a new sample.
constexpr std::chrono::milliseconds kProbeZeit{2000};
constexpr std::chrono::milliseconds kStillstand{2000};
// No FFmpeg import takes longer than this, however steadily it progresses.
constexpr std::chrono::seconds kLeseZeit{30};

// Holds back a sixth FFmpeg import while five run.
std::counting_semaphore<kGleichzeitigFFmpeg>& ffmpegPlaetze() {
    static std::counting_semaphore<kGleichzeitigFFmpeg> plaetze(kGleichzeitigFFmpeg);
    return plaetze;
}

struct Platz {
    Platz() { ffmpegPlaetze().acquire(); }
    ~Platz() { ffmpegPlaetze().release(); }
    Platz(const Platz&) = delete;
    Platz& operator=(const Platz&) = delete;
};

// FFmpeg keeps its allocation limit and its log level in process-wide
// values; both are set once, before the first import, and never changed
// back. FFmpeg's own lines about a damaged file (a search through gigabytes
// of zeros writes hundreds of thousands) would flood the terminal and the
// journal; the import reports with its own errors.
void ffmpegEinrichten() {
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        ff::av_max_alloc(kGroessterFFmpegBlock);
        ff::av_log_set_level(AV_LOG_QUIET);
    });
}

// When the reading has to stop. FFmpeg asks through the interrupt callback
// in its own loops, and the file reads below ask before every read.
struct Frist {
    using Uhr = std::chrono::steady_clock;
    Uhr::time_point anfang = Uhr::now();
    Uhr::time_point bis = anfang + kProbeZeit;
    bool abgelaufen = false;

    bool pruefen() {
        if (!abgelaufen && Uhr::now() > bis) abgelaufen = true;
        return abgelaufen;
    }
    // Decoding made progress: the next stretch may be as long again, never
    // past the whole read's limit.
    void fortschritt() { bis = std::min(Uhr::now() + kStillstand, anfang + kLeseZeit); }
};

int fristAbgelaufen(void* frist) { return static_cast<Frist*>(frist)->pruefen() ? 1 : 0; }

// FFmpeg reads the file through this and nothing else: the file opened and
// checked by Lesedatei, no name FFmpeg could open itself.
struct Eingabe {
    Lesedatei datei;
    Frist& frist;
    uint64_t pos = 0;
    AVIOContext* io = nullptr;

    Eingabe(const std::filesystem::path& pfad, Frist& f) : datei(pfad, "Audiodatei nicht lesbar"), frist(f) {}
    ~Eingabe() {
        if (io) ff::av_freep(&io->buffer);
        ff::avio_context_free(&io);
    }
    Eingabe(const Eingabe&) = delete;
    Eingabe& operator=(const Eingabe&) = delete;

    static int lesen(void* selbst, uint8_t* ziel, int n) {
        auto* e = static_cast<Eingabe*>(selbst);
        if (e->frist.pruefen()) return AVERROR_EXIT;
        if (n <= 0) return 0;
        try {
            const size_t k = e->datei.liesBis(e->pos, ziel, static_cast<size_t>(n));
            if (k == 0) return AVERROR_EOF;
            e->pos += k;
            return static_cast<int>(k);
        } catch (const std::exception&) {
            return AVERROR(EIO);
        }
    }

    static int64_t suchen(void* selbst, int64_t stelle, int woher) {
        auto* e = static_cast<Eingabe*>(selbst);
        const auto groesse = static_cast<int64_t>(e->datei.groesse());
        int64_t basis = 0;
        switch (woher & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return groesse;
            case SEEK_SET: basis = 0; break;
            case SEEK_CUR: basis = static_cast<int64_t>(e->pos); break;
            case SEEK_END: basis = groesse; break;
            default: return AVERROR(EINVAL);
        }
        // The offset comes from the file's own fields: any value.
        int64_t ziel = 0;
        if (__builtin_add_overflow(basis, stelle, &ziel) || ziel < 0) return AVERROR(EINVAL);
        e->pos = static_cast<uint64_t>(ziel);
        return ziel;
    }
};

// A demuxer that wants to open a further file (a playlist entry, a
// reference in a container) is refused.
int keineWeitereDatei(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

std::string ffmpegText(int fehler) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff::av_strerror(fehler, text, sizeof text);
    return text;
}

struct Behaelter {
    AVFormatContext* p = nullptr;
    ~Behaelter() { ff::avformat_close_input(&p); }
};
struct Dekoder {
    AVCodecContext* p = nullptr;
    ~Dekoder() { ff::avcodec_free_context(&p); }
};
struct Paket {
    AVPacket* p = ff::av_packet_alloc();
    ~Paket() { ff::av_packet_free(&p); }
};
struct Rahmen {
    AVFrame* p = ff::av_frame_alloc();
    ~Rahmen() { ff::av_frame_free(&p); }
};
struct Optionen {
    AVDictionary* p = nullptr;
    ~Optionen() { ff::av_dict_free(&p); }
};

// Samples at `rate` that cover the duration of `grenze`; unlimited without one.
int64_t grenzeBei(const std::optional<Grenze>& grenze, double rate) {
    if (!grenze) return std::numeric_limits<int64_t>::max();
    if (grenze->werte <= 0) return 0;
    if (!(grenze->abtastrate > 0) || !(rate > 0)) return grenze->werte;
    const double n = std::ceil(static_cast<double>(grenze->werte) * rate / grenze->abtastrate);
    return n >= 9.0e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(n);
}

template <typename T>
float wert(T v);
template <> inline float wert(uint8_t v) { return (static_cast<float>(v) - 128.0f) * (1.0f / 128.0f); }
template <> inline float wert(int16_t v) { return static_cast<float>(v) * (1.0f / 32768.0f); }
template <> inline float wert(int32_t v) { return static_cast<float>(v) * (1.0f / 2147483648.0f); }
template <> inline float wert(int64_t v) { return static_cast<float>(static_cast<double>(v) * (1.0 / 9223372036854775808.0)); }
template <> inline float wert(float v) { return v; }
template <> inline float wert(double v) { return static_cast<float>(v); }

// Channel by channel into `ziel` (n samples), like the design's mix-down
// of zeros plus every channel: the first channel is written as 0 + x (the
// same values, a negative zero included), the others are added.
template <typename T>
void summiere(const AVFrame* f, int kanaele, int n, bool planar, float* ziel) {
    for (int k = 0; k < kanaele; ++k) {
        if (planar) {
            const T* q = reinterpret_cast<const T*>(f->extended_data[k]);
            if (k == 0) {
                for (int i = 0; i < n; ++i) ziel[i] = 0.0f + wert<T>(q[i]);
            } else {
                for (int i = 0; i < n; ++i) ziel[i] += wert<T>(q[i]);
            }
        } else {
            const T* q = reinterpret_cast<const T*>(f->extended_data[0]) + k;
            const auto s = static_cast<size_t>(kanaele);
            if (k == 0) {
                for (int i = 0; i < n; ++i) ziel[i] = 0.0f + wert<T>(q[static_cast<size_t>(i) * s]);
            } else {
                for (int i = 0; i < n; ++i) ziel[i] += wert<T>(q[static_cast<size_t>(i) * s]);
            }
        }
    }
}

// The list's room made present a few MiB ahead of the decoder: one system
// call instead of a fault per page (a first touch is costly on a virtual
// machine, and a ten-minute file has tens of thousands of pages), in huge
// pages where the system grants them on request. Only the room decoded
// samples are about to fill is made present, so a header that lies about
// the length still costs no memory.
class Vorbelegung {
public:
    // Room for `bis` samples in `werte`, present; beyond the reservation the
    // list grows by doubling.
    void vor(std::vector<float>& werte, size_t bis) {
        if (bis > werte.capacity()) werte.reserve(std::max(bis, 2 * werte.capacity()));
        if (werte.data() != basis_) {
            // New storage: what the list holds was copied in, so it is present.
            basis_ = werte.data();
            belegt_ = werte.size();
            grossSeiten(werte);
        }
        if (bis <= belegt_) return;
        const size_t neu = std::min(werte.capacity(), std::max(bis, belegt_ + kSchritt));
        seitenBelegen(std::span<const float>(basis_ + belegt_, neu - belegt_));
        belegt_ = neu;
    }

private:
    static constexpr size_t kSchritt = size_t{1} << 20;  // samples, 4 MiB

    static void grossSeiten(const std::vector<float>& werte) {
#ifdef MADV_HUGEPAGE
        constexpr uintptr_t seite = uintptr_t{1} << 21;
        const auto anfang = (reinterpret_cast<uintptr_t>(werte.data()) + seite - 1) & ~(seite - 1);
        const auto ende = reinterpret_cast<uintptr_t>(werte.data() + werte.capacity()) & ~(seite - 1);
        if (ende > anfang) madvise(reinterpret_cast<void*>(anfang), ende - anfang, MADV_HUGEPAGE);
#else
        (void)werte;
#endif
    }

    const float* basis_ = nullptr;
    size_t belegt_ = 0;
};

// Appends the frame's mono average; false for a sample format we do not know.
bool anhaengen(const AVFrame* f, std::vector<float>& werte, int64_t hoechstens, Vorbelegung& vorbelegung) {
    const int kanaele = f->ch_layout.nb_channels;
    int n = f->nb_samples;
    if (kanaele < 1 || n <= 0) return true;
    const int64_t platz = hoechstens - static_cast<int64_t>(werte.size());
    if (platz <= 0) return true;
    if (n > platz) n = static_cast<int>(platz);
    const size_t anfang = werte.size();
    vorbelegung.vor(werte, anfang + static_cast<size_t>(n));
    werte.resize(anfang + static_cast<size_t>(n));
    float* ziel = werte.data() + anfang;
    const auto format = static_cast<AVSampleFormat>(f->format);
    const bool planar = ff::av_sample_fmt_is_planar(format) != 0;
    switch (ff::av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8: summiere<uint8_t>(f, kanaele, n, planar, ziel); break;
        case AV_SAMPLE_FMT_S16: summiere<int16_t>(f, kanaele, n, planar, ziel); break;
        case AV_SAMPLE_FMT_S32: summiere<int32_t>(f, kanaele, n, planar, ziel); break;
        case AV_SAMPLE_FMT_S64: summiere<int64_t>(f, kanaele, n, planar, ziel); break;
        case AV_SAMPLE_FMT_FLT: summiere<float>(f, kanaele, n, planar, ziel); break;
        case AV_SAMPLE_FMT_DBL: summiere<double>(f, kanaele, n, planar, ziel); break;
        default: werte.resize(anfang); return false;
    }
    if (kanaele != 1) {
        const float teil = 1.0f / static_cast<float>(kanaele);
        for (int i = 0; i < n; ++i) ziel[i] *= teil;
    }
    return true;
}

// The refusal for an FFmpeg result: memory and time limits get their own
// words, everything else is an unreadable file.
[[noreturn]] void ablehnen(int ergebnis, const Frist& frist, const std::filesystem::path& datei) {
    if (frist.abgelaufen || ergebnis == AVERROR_EXIT) throw AudiodateiFehler::zuLangsam(datei);
    if (ergebnis == AVERROR(ENOMEM)) throw AudiodateiFehler::zuVielSpeicher(datei);
    throw AudiodateiFehler::unlesbar(datei);
}

Inhalt mitFFmpeg(const std::filesystem::path& datei, const std::optional<Grenze>& grenze) {
    ffmpegEinrichten();
    const Platz platz;
    Frist frist;
    std::unique_ptr<Eingabe> eingabe;
    try {
        eingabe = std::make_unique<Eingabe>(datei, frist);
    } catch (const std::filesystem::filesystem_error&) {
        throw AudiodateiFehler::unlesbar(datei);
    }
    constexpr int kPuffer = 64 * 1024;
    auto* puffer = static_cast<uint8_t*>(ff::av_malloc(kPuffer));
    if (!puffer) throw AudiodateiFehler::zuVielSpeicher(datei);
    eingabe->io = ff::avio_alloc_context(puffer, kPuffer, 0, eingabe.get(), &Eingabe::lesen, nullptr, &Eingabe::suchen);
    if (!eingabe->io) {
        ff::av_free(puffer);
        throw AudiodateiFehler::zuVielSpeicher(datei);
    }

    Optionen optionen;
    ff::av_dict_set(&optionen.p, "protocol_whitelist", "file", 0);
    ff::av_dict_set(&optionen.p, "format_whitelist", kErlaubteAudioBehaelter, 0);
    ff::av_dict_set(&optionen.p, "probesize", kProbeBytes, 0);
    ff::av_dict_set(&optionen.p, "analyzeduration", kProbeDauer, 0);
    ff::av_dict_set(&optionen.p, "max_streams", kHoechstensStroeme, 0);

    Behaelter behaelter;
    behaelter.p = ff::avformat_alloc_context();
    if (!behaelter.p) throw AudiodateiFehler::zuVielSpeicher(datei);
    behaelter.p->pb = eingabe->io;
    behaelter.p->flags |= AVFMT_FLAG_CUSTOM_IO;
    behaelter.p->interrupt_callback = AVIOInterruptCB{&fristAbgelaufen, &frist};
    behaelter.p->io_open = &keineWeitereDatei;
    // The name only lets FFmpeg guess the container from the extension.
    const std::string name = datei.filename().string();
    if (const int r = ff::avformat_open_input(&behaelter.p, name.c_str(), nullptr, &optionen.p); r < 0)
        ablehnen(r, frist, datei);  // a failed open has freed the context
    if (const int r = ff::avformat_find_stream_info(behaelter.p, nullptr); r < 0) ablehnen(r, frist, datei);
    frist.fortschritt();

    const AVCodec* codec = nullptr;
    const int index = ff::av_find_best_stream(behaelter.p, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) throw AudiodateiFehler::unlesbar(datei);
    for (unsigned s = 0; s < behaelter.p->nb_streams; ++s)
        if (static_cast<int>(s) != index) behaelter.p->streams[s]->discard = AVDISCARD_ALL;
    AVStream* strom = behaelter.p->streams[index];

    Dekoder dekoder;
    dekoder.p = ff::avcodec_alloc_context3(codec);
    if (!dekoder.p || ff::avcodec_parameters_to_context(dekoder.p, strom->codecpar) < 0)
        throw AudiodateiFehler::unlesbar(datei);
    dekoder.p->thread_count = 1;
    if (const int r = ff::avcodec_open2(dekoder.p, codec, nullptr); r < 0) ablehnen(r, frist, datei);

    double rate = dekoder.p->sample_rate;
    if (!(rate >= WavDatei::kKleinsteRate && rate <= WavDatei::kGroessteRate)) throw AudiodateiFehler::unlesbar(datei);
    const int64_t hoechstens = grenzeBei(grenze, rate);

    Inhalt inhalt;
    inhalt.abtastrate = rate;
    if (strom->duration > 0 && strom->duration != AV_NOPTS_VALUE) {
        const int64_t erwartet =
            ff::av_rescale_q(strom->duration, strom->time_base, AVRational{1, static_cast<int>(rate)});
        // The list is sized from the header's length, so a long file is
        // neither copied nor faulted in twice while it grows. That length is
        // only a hint from the file: at most 2^25 samples (128 MB, over ten
        // minutes at 48 kHz) are reserved on it. A reservation is address
        // space; a page costs memory only once a decoded sample lands on it,
        // so a header that lies costs no memory.
        inhalt.werte.reserve(static_cast<size_t>(
            std::clamp<int64_t>(erwartet + 4096, 0, std::min<int64_t>(hoechstens, kReserveHoechstens))));
    }

    Paket paket;
    Rahmen rahmen;
    if (!paket.p || !rahmen.p) throw AudiodateiFehler::zuVielSpeicher(datei);
    // A failure while decoding: the decoder's own words unless a limit hit.
    auto fehlschlag = [&](int r) {
        if (frist.abgelaufen || r == AVERROR_EXIT) throw AudiodateiFehler::zuLangsam(datei);
        if (r == AVERROR(ENOMEM)) throw AudiodateiFehler::zuVielSpeicher(datei);
        throw AudiodateiFehler::lesefehler(ffmpegText(r));
    };

    Vorbelegung vorbelegung;
    bool voll = false;
    auto abholen = [&] {
        for (;;) {
            const int r = ff::avcodec_receive_frame(dekoder.p, rahmen.p);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r == AVERROR_INVALIDDATA) continue;  // a damaged frame is left out
            if (r < 0) fehlschlag(r);
            const bool bekannt = anhaengen(rahmen.p, inhalt.werte, hoechstens, vorbelegung);
            ff::av_frame_unref(rahmen.p);
            if (!bekannt) throw AudiodateiFehler::unlesbar(datei);
            frist.fortschritt();
            if (static_cast<int64_t>(inhalt.werte.size()) >= hoechstens) {
                voll = true;
                return;
            }
        }
    };

    while (!voll) {
        if (frist.pruefen()) throw AudiodateiFehler::zuLangsam(datei);
        const int r = ff::av_read_frame(behaelter.p, paket.p);
        if (r == AVERROR_EOF || r == AVERROR_INVALIDDATA) break;  // end, or a damaged tail
        if (r < 0) fehlschlag(r);
        if (paket.p->stream_index == index) {
            const int s = ff::avcodec_send_packet(dekoder.p, paket.p);
            ff::av_packet_unref(paket.p);
            if (s < 0 && s != AVERROR_INVALIDDATA && s != AVERROR(EAGAIN)) fehlschlag(s);
            abholen();
        } else {
            ff::av_packet_unref(paket.p);
        }
    }
    if (!voll) {
        if (ff::avcodec_send_packet(dekoder.p, nullptr) >= 0) abholen();
    }
    // A read cut off by the limit can look like the end of the file.
    if (frist.abgelaufen) throw AudiodateiFehler::zuLangsam(datei);

    // AAC decoders return the encoder's padding after the signal; the
    // container knows the true length. Trimmed so a loop stays seamless.
    if (dekoder.p->codec_id == AV_CODEC_ID_AAC && strom->duration > 0 &&
        strom->duration != AV_NOPTS_VALUE &&
        behaelter.p->duration_estimation_method == AVFMT_DURATION_FROM_STREAM) {
        const int64_t laenge =
            ff::av_rescale_q(strom->duration, strom->time_base, AVRational{1, static_cast<int>(rate)});
        if (laenge > 0 && laenge < static_cast<int64_t>(inhalt.werte.size()))
            inhalt.werte.resize(static_cast<size_t>(laenge));
    }

    if (inhalt.werte.empty()) throw AudiodateiFehler::unlesbar(datei);
    return inhalt;
}


// Not-a-number or infinite samples would silence the whole mix each time
// they play; they become 0 here, once, and the log says so.
void bereinigen(Inhalt& inhalt, const std::filesystem::path& datei) {
    int64_t ersetzt = 0;
    for (float& w : inhalt.werte) {
        if (!std::isfinite(w)) {
            w = 0.0f;
            ++ersetzt;
        }
    }
    if (ersetzt > 0)
        Tonprotokoll::schreibe("Audiodatei „" + datei.filename().string() + "“: " + std::to_string(ersetzt) +
                               " ungültige Abtastwerte (NaN oder unendlich) durch 0 ersetzt");
}

Inhalt lesen(const std::filesystem::path& datei, const std::optional<Grenze>& grenze) {
    try {
        // The core reader's cap is counted at the file's rate, which is not
        // known yet: ask for the most any rate could need, then cut exactly.
        std::optional<int64_t> wavGrenze;
        if (grenze) wavGrenze = grenzeBei(grenze, WavDatei::kGroessteRate);
        Inhalt inhalt = WavDatei::lese(datei, wavGrenze);
        const int64_t genau = grenzeBei(grenze, inhalt.abtastrate);
        if (static_cast<int64_t>(inhalt.werte.size()) > genau) inhalt.werte.resize(static_cast<size_t>(genau));
        return inhalt;
    } catch (...) {
        // Anything the core reader refuses goes to FFmpeg.
    }
    try {
        return mitFFmpeg(datei, grenze);
    } catch (const std::bad_alloc&) {
        throw AudiodateiFehler::lesefehler("Nicht genug Speicher für „" + datei.filename().string() + "“");
    }
}

}  // namespace

bool akzeptiert(const std::filesystem::path& datei) {
    std::string e = datei.extension().string();
    if (e.empty()) return false;
    e.erase(0, 1);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(endungen.begin(), endungen.end(), e) != endungen.end();
}

Inhalt lese(const std::filesystem::path& datei, std::optional<Grenze> grenze) {
    Inhalt inhalt = lesen(datei, grenze);
    bereinigen(inhalt, datei);
    return inhalt;
}

}  // namespace Audiodatei
