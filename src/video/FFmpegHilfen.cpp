#include "FFmpegHilfen.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

namespace ffmpeg {

namespace {

// Probing reads at most this much of a file before the streams are known.
constexpr const char* kProbeBytes = "10485760";  // 10 MiB
constexpr const char* kProbeDauer = "10000000";  // 10 s, in microseconds

// No single block FFmpeg allocates may be larger (the audio import sets the
// same value; FFmpeg keeps one for the whole process). A file's index may
// name millions of pictures of one size in a few bytes: FFmpeg would
// allocate and fill an entry for each (50 million: 1.2 GB) before the
// reader sees any stream. A decoded picture's plane stays below it up to
// 8000 x 8000 pixels.
constexpr size_t kGroessterBlock = size_t{64} << 20;

// FFmpeg asks this between the reads of its file protocol.
int wacheFragen(void* p) {
    auto* w = static_cast<Lesewache*>(p);
    if (w->grenze < 0 || !w->behaelter->pb) return 0;
    if (w->behaelter->pb->bytes_read - w->marke > w->grenze) w->ausgeloest = true;
    return w->ausgeloest ? 1 : 0;
}

}  // namespace

std::string menge(int64_t bytes) {
    if (bytes >= (int64_t{1} << 30)) return std::to_string(static_cast<long long>(bytes >> 30)) + " GB";
    if (bytes >= (int64_t{1} << 20)) return std::to_string(static_cast<long long>(bytes >> 20)) + " MB";
    return std::to_string(static_cast<long long>(bytes)) + " Bytes";
}

void wacheScharf(AVFormatContext* b, int64_t bytes) {
    auto* w = static_cast<Lesewache*>(b->opaque);
    w->grenze = bytes;
    w->ausgeloest = false;
    wacheNuetzlich(b);
}

void wacheNuetzlich(AVFormatContext* b) {
    auto* w = static_cast<Lesewache*>(b->opaque);
    w->marke = b->pb ? b->pb->bytes_read : 0;
}

bool wacheAusgeloest(const AVFormatContext* b) { return static_cast<const Lesewache*>(b->opaque)->ausgeloest; }

Videofehler ohneDaten(int64_t bytes) { return Videofehler::keinLeser("Datei beschädigt (kein Bild in " + menge(bytes) + ")"); }

bool bgraSkalieren(SwsContext* skalierer, const AVFrame* f, QImage& ziel, std::vector<uint8_t>& platz) {
    if (!skalierer || ziel.isNull()) return false;
    const size_t zeile = static_cast<size_t>(ziel.bytesPerLine());
    const size_t bild = zeile * static_cast<size_t>(ziel.height());
    // Room behind the picture for swscale's overshoot, and for a start on a
    // 64-byte boundary, as its vector code prefers.
    constexpr size_t kAusrichtung = 64;
    const size_t noetig = bild + 2 * zeile + 4096 + kAusrichtung;
    if (platz.size() < noetig) platz.resize(noetig);
    const auto adresse = reinterpret_cast<uintptr_t>(platz.data());
    uint8_t* anfang = platz.data() + ((kAusrichtung - adresse % kAusrichtung) % kAusrichtung);
    uint8_t* ziele[4] = {anfang, nullptr, nullptr, nullptr};
    const int linien[4] = {static_cast<int>(zeile), 0, 0, 0};
    if (ff::sws_scale(skalierer, f->data, f->linesize, 0, f->height, ziele, linien) <= 0) return false;
    std::memcpy(ziel.bits(), anfang, bild);
    return true;
}

std::string text(int fehler) {
    char t[AV_ERROR_MAX_STRING_SIZE] = {};
    ff::av_strerror(fehler, t, sizeof t);
    return t;
}

bool bgraWandlerFuer(Skalierer& skalierer, const AVFrame* f, int w, int h, int flags) {
    auto format = static_cast<AVPixelFormat>(f->format);
    bool voll = f->color_range == AVCOL_RANGE_JPEG;
    // The "J" formats are the plain ones at full range.
    switch (format) {
        case AV_PIX_FMT_YUVJ420P: format = AV_PIX_FMT_YUV420P; voll = true; break;
        case AV_PIX_FMT_YUVJ422P: format = AV_PIX_FMT_YUV422P; voll = true; break;
        case AV_PIX_FMT_YUVJ444P: format = AV_PIX_FMT_YUV444P; voll = true; break;
        case AV_PIX_FMT_YUVJ440P: format = AV_PIX_FMT_YUV440P; voll = true; break;
        case AV_PIX_FMT_YUVJ411P: format = AV_PIX_FMT_YUV411P; voll = true; break;
        default: break;
    }
    skalierer.reset(ff::sws_getCachedContext(skalierer.release(), f->width, f->height, format, w, h, AV_PIX_FMT_BGRA,
                                             flags, nullptr, nullptr, nullptr));
    if (!skalierer) return false;
    // Unlabelled pictures: BT.709 from HD on, BT.601 below, as players do.
    int raum = f->colorspace;
    if (raum == AVCOL_SPC_UNSPECIFIED || raum == AVCOL_SPC_RESERVED)
        raum = f->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_BT470BG;
    int *ein = nullptr, *aus = nullptr;
    int einVoll = 0, ausVoll = 0, hell = 0, kontrast = 0, saettigung = 0;
    const int* soll = ff::sws_getCoefficients(raum);
    // Setting the details rebuilds the colour tables: only when they change.
    if (ff::sws_getColorspaceDetails(skalierer.get(), &ein, &einVoll, &aus, &ausVoll, &hell, &kontrast, &saettigung) >=
            0 &&
        (einVoll != (voll ? 1 : 0) || std::memcmp(ein, soll, 4 * sizeof(int)) != 0))
        ff::sws_setColorspaceDetails(skalierer.get(), soll, voll ? 1 : 0, aus, ausVoll, hell, kontrast, saettigung);
    return true;
}

Behaelter dateiOeffnen(const std::filesystem::path& datei, const Videodatei::Grenzen& grenzen) {
    // A fifo or a device would block the reader or stream without end.
    std::error_code fc;
    const auto status = std::filesystem::status(datei, fc);
    if (fc || !std::filesystem::exists(status)) throw Videofehler::keinLeser("Datei nicht gefunden");
    if (!std::filesystem::is_regular_file(status)) throw Videofehler::keinLeser("keine gewöhnliche Datei");
    const auto bytes = std::filesystem::file_size(datei, fc);
    if (fc) throw Videofehler::keinLeser("Datei nicht lesbar");
    if (static_cast<uint64_t>(bytes) > static_cast<uint64_t>(grenzen.bytes))
        throw Videofehler::keinLeser("Datei größer als " + menge(grenzen.bytes));

    // At every opening: FFmpeg keeps the value for the process (atomically).
    ff::av_max_alloc(kGroessterBlock);

    Optionen optionen;
    optionen.setzen("protocol_whitelist", "file");
    optionen.setzen("format_whitelist", Videodatei::kErlaubteVideoBehaelter);
    optionen.setzen("probesize", kProbeBytes);
    optionen.setzen("analyzeduration", kProbeDauer);

    // The "file:" prefix keeps a colon in the name from reading as a protocol.
    const std::filesystem::path absolut = std::filesystem::absolute(datei, fc);
    const std::string adresse = "file:" + (fc ? datei : absolut).string();

    AVFormatContext* roh = ff::avformat_alloc_context();
    if (!roh) throw std::bad_alloc();
    // The headers and the probing are bounded too: a demuxer scanning a
    // zero-filled tail for its first packet would read on to the end.
    auto* wache = new Lesewache{roh, grenzen.kopf};
    roh->opaque = wache;
    roh->interrupt_callback = {&wacheFragen, wache};
    const int r = ff::avformat_open_input(&roh, adresse.c_str(), nullptr, &optionen.p);
    if (r < 0) {
        const bool ausgeloest = wache->ausgeloest;
        delete wache;  // FFmpeg freed the context
        if (ausgeloest) throw ohneDaten(grenzen.kopf);
        if (r == AVERROR(ENOENT)) throw Videofehler::keinLeser("Datei nicht gefunden");
        if (r == AVERROR(EACCES) || r == AVERROR(EPERM)) throw Videofehler::keinLeser("keine Leseberechtigung");
        throw Videofehler::keinLeser("unbekanntes oder beschädigtes Dateiformat");
    }
    Behaelter behaelter(roh);
    // A container whose headers yield no stream at all is damaged, not silent.
    const int info = ff::avformat_find_stream_info(behaelter.get(), nullptr);
    if (wache->ausgeloest) throw ohneDaten(grenzen.kopf);
    if (info < 0 || behaelter->nb_streams == 0) throw Videofehler::keinLeser("beschädigter Dateikopf");
    wache->grenze = -1;
    return behaelter;
}

int ersterBildstrom(const AVFormatContext* behaelter) {
    for (unsigned i = 0; i < behaelter->nb_streams; ++i) {
        const AVStream* s = behaelter->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

double ursprung(const AVFormatContext* behaelter) {
    if (behaelter->start_time == AV_NOPTS_VALUE) return 0.0;
    return static_cast<double>(behaelter->start_time) / AV_TIME_BASE;
}

Dekoder dekoderOeffnen(const AVStream* strom, int faeden) {
    const AVCodec* codec = ff::avcodec_find_decoder(strom->codecpar->codec_id);
    if (!codec) return {};
    Dekoder d(ff::avcodec_alloc_context3(codec));
    if (!d || ff::avcodec_parameters_to_context(d.get(), strom->codecpar) < 0) return {};
    d->thread_count = faeden;
    d->pkt_timebase = strom->time_base;
    if (ff::avcodec_open2(d.get(), codec, nullptr) < 0) return {};
    return d;
}

}  // namespace ffmpeg
