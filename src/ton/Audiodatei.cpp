#include "Audiodatei.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

AudiodateiFehler AudiodateiFehler::unlesbar(const std::filesystem::path& datei) {
    std::string name = datei.filename().string();
    return {Art::unlesbar, name, "„" + name + "“ ist keine lesbare Audiodatei."};
}

AudiodateiFehler AudiodateiFehler::lesefehler(std::string text) {
    return {Art::lesefehler, {}, std::move(text)};
}

namespace Audiodatei {

namespace {

constexpr const char* kProbeBytes = "2097152";   // 2 MiB
constexpr const char* kProbeDauer = "2000000";   // 2 s, in microseconds

std::string ffmpegText(int fehler) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(fehler, text, sizeof text);
    return text;
}

struct Behaelter {
    AVFormatContext* p = nullptr;
    ~Behaelter() { avformat_close_input(&p); }
};
struct Dekoder {
    AVCodecContext* p = nullptr;
    ~Dekoder() { avcodec_free_context(&p); }
};
struct Paket {
    AVPacket* p = av_packet_alloc();
    ~Paket() { av_packet_free(&p); }
};
struct Rahmen {
    AVFrame* p = av_frame_alloc();
    ~Rahmen() { av_frame_free(&p); }
};
struct Optionen {
    AVDictionary* p = nullptr;
    ~Optionen() { av_dict_free(&p); }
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

// Adds channel by channel into `ziel` (n samples), like the design's mix-down.
template <typename T>
void summiere(const AVFrame* f, int kanaele, int n, bool planar, float* ziel) {
    for (int k = 0; k < kanaele; ++k) {
        if (planar) {
            const T* q = reinterpret_cast<const T*>(f->extended_data[k]);
            for (int i = 0; i < n; ++i) ziel[i] += wert<T>(q[i]);
        } else {
            const T* q = reinterpret_cast<const T*>(f->extended_data[0]) + k;
            for (int i = 0; i < n; ++i) ziel[i] += wert<T>(q[static_cast<size_t>(i) * kanaele]);
        }
    }
}

// Appends the frame's mono average; false for a sample format we do not know.
bool anhaengen(const AVFrame* f, std::vector<float>& werte, int64_t hoechstens) {
    const int kanaele = f->ch_layout.nb_channels;
    int n = f->nb_samples;
    if (kanaele < 1 || n <= 0) return true;
    const int64_t platz = hoechstens - static_cast<int64_t>(werte.size());
    if (platz <= 0) return true;
    if (n > platz) n = static_cast<int>(platz);
    const size_t anfang = werte.size();
    werte.resize(anfang + static_cast<size_t>(n), 0.0f);
    float* ziel = werte.data() + anfang;
    const auto format = static_cast<AVSampleFormat>(f->format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    switch (av_get_packed_sample_fmt(format)) {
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

Inhalt mitFFmpeg(const std::filesystem::path& datei, const std::optional<Grenze>& grenze) {
    Optionen optionen;
    av_dict_set(&optionen.p, "protocol_whitelist", "file", 0);
    av_dict_set(&optionen.p, "format_whitelist", erlaubteBehaelter, 0);
    av_dict_set(&optionen.p, "probesize", kProbeBytes, 0);
    av_dict_set(&optionen.p, "analyzeduration", kProbeDauer, 0);

    // The "file:" prefix keeps a colon in the name from reading as a protocol.
    std::error_code fehlerCode;
    const std::filesystem::path absolut = std::filesystem::absolute(datei, fehlerCode);
    const std::string adresse = "file:" + (fehlerCode ? datei : absolut).string();

    Behaelter behaelter;
    if (avformat_open_input(&behaelter.p, adresse.c_str(), nullptr, &optionen.p) < 0)
        throw AudiodateiFehler::unlesbar(datei);
    if (avformat_find_stream_info(behaelter.p, nullptr) < 0) throw AudiodateiFehler::unlesbar(datei);

    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(behaelter.p, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) throw AudiodateiFehler::unlesbar(datei);
    for (unsigned s = 0; s < behaelter.p->nb_streams; ++s)
        if (static_cast<int>(s) != index) behaelter.p->streams[s]->discard = AVDISCARD_ALL;
    AVStream* strom = behaelter.p->streams[index];

    Dekoder dekoder;
    dekoder.p = avcodec_alloc_context3(codec);
    if (!dekoder.p || avcodec_parameters_to_context(dekoder.p, strom->codecpar) < 0)
        throw AudiodateiFehler::unlesbar(datei);
    dekoder.p->thread_count = 1;
    if (avcodec_open2(dekoder.p, codec, nullptr) < 0) throw AudiodateiFehler::unlesbar(datei);

    double rate = dekoder.p->sample_rate;
    if (!(rate >= WavDatei::kleinsteRate && rate <= WavDatei::groessteRate)) throw AudiodateiFehler::unlesbar(datei);
    const int64_t hoechstens = grenzeBei(grenze, rate);

    Inhalt inhalt;
    inhalt.abtastrate = rate;
    if (strom->duration > 0 && strom->duration != AV_NOPTS_VALUE) {
        const int64_t erwartet = av_rescale_q(strom->duration, strom->time_base, AVRational{1, static_cast<int>(rate)});
        // The header's length is only a hint: never reserve more than 64 MB on it.
        inhalt.werte.reserve(static_cast<size_t>(std::clamp<int64_t>(erwartet + 4096, 0, std::min<int64_t>(hoechstens, int64_t{1} << 24))));
    }

    Paket paket;
    Rahmen rahmen;
    if (!paket.p || !rahmen.p) throw AudiodateiFehler::lesefehler(ffmpegText(AVERROR(ENOMEM)));

    bool voll = false;
    auto abholen = [&] {
        for (;;) {
            const int r = avcodec_receive_frame(dekoder.p, rahmen.p);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r == AVERROR_INVALIDDATA) continue;  // a damaged frame is left out
            if (r < 0) throw AudiodateiFehler::lesefehler(ffmpegText(r));
            const bool bekannt = anhaengen(rahmen.p, inhalt.werte, hoechstens);
            av_frame_unref(rahmen.p);
            if (!bekannt) throw AudiodateiFehler::unlesbar(datei);
            if (static_cast<int64_t>(inhalt.werte.size()) >= hoechstens) {
                voll = true;
                return;
            }
        }
    };

    while (!voll) {
        const int r = av_read_frame(behaelter.p, paket.p);
        if (r == AVERROR_EOF || r == AVERROR_INVALIDDATA) break;  // end, or a damaged tail
        if (r < 0) throw AudiodateiFehler::lesefehler(ffmpegText(r));
        if (paket.p->stream_index == index) {
            const int s = avcodec_send_packet(dekoder.p, paket.p);
            av_packet_unref(paket.p);
            if (s < 0 && s != AVERROR_INVALIDDATA && s != AVERROR(EAGAIN))
                throw AudiodateiFehler::lesefehler(ffmpegText(s));
            abholen();
        } else {
            av_packet_unref(paket.p);
        }
    }
    if (!voll) {
        if (avcodec_send_packet(dekoder.p, nullptr) >= 0) abholen();
    }

    // AAC decoders return the encoder's padding after the signal; the
    // container knows the true length. Trimmed so a loop stays seamless.
    if (dekoder.p->codec_id == AV_CODEC_ID_AAC && strom->duration > 0 &&
        strom->duration != AV_NOPTS_VALUE &&
        behaelter.p->duration_estimation_method == AVFMT_DURATION_FROM_STREAM) {
        const int64_t laenge =
            av_rescale_q(strom->duration, strom->time_base, AVRational{1, static_cast<int>(rate)});
        if (laenge > 0 && laenge < static_cast<int64_t>(inhalt.werte.size()))
            inhalt.werte.resize(static_cast<size_t>(laenge));
    }

    if (inhalt.werte.empty()) throw AudiodateiFehler::unlesbar(datei);
    return inhalt;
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
    try {
        // The core reader's cap is counted at the file's rate, which is not
        // known yet: ask for the most any rate could need, then cut exactly.
        std::optional<int64_t> wavGrenze;
        if (grenze) wavGrenze = grenzeBei(grenze, WavDatei::groessteRate);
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

}  // namespace Audiodatei
