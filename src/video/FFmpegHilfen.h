#pragma once
// Inside the video room only: owners for FFmpeg's objects, and the one safe
// way the file reader opens a file (see Videodatei.h).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "FFmpegLaden.h"

#include "Videodatei.h"

namespace ffmpeg {

// Bounds how much a demuxer reads without bringing anything the reader
// wants (see `wacheScharf`); lives as long as its container.
struct Lesewache {
    AVFormatContext* behaelter = nullptr;
    int64_t grenze = -1;  // bytes; below 0 the watch is off
    int64_t marke = 0;    // bytes read when the last useful thing came
    bool ausgeloest = false;
};

struct BehaelterZu {
    void operator()(AVFormatContext* p) const {
        auto* wache = static_cast<Lesewache*>(p->opaque);
        ff::avformat_close_input(&p);
        delete wache;
    }
};
struct DekoderZu {
    void operator()(AVCodecContext* p) const { ff::avcodec_free_context(&p); }
};
struct PaketZu {
    void operator()(AVPacket* p) const { ff::av_packet_free(&p); }
};
struct RahmenZu {
    void operator()(AVFrame* p) const { ff::av_frame_free(&p); }
};
struct SkaliererZu {
    void operator()(SwsContext* p) const { ff::sws_freeContext(p); }
};
struct WandlerZu {
    void operator()(SwrContext* p) const { ff::swr_free(&p); }
};
using Behaelter = std::unique_ptr<AVFormatContext, BehaelterZu>;
using Dekoder = std::unique_ptr<AVCodecContext, DekoderZu>;
using Paket = std::unique_ptr<AVPacket, PaketZu>;
using Rahmen = std::unique_ptr<AVFrame, RahmenZu>;
using Skalierer = std::unique_ptr<SwsContext, SkaliererZu>;
using Wandler = std::unique_ptr<SwrContext, WandlerZu>;

// An options dictionary that frees what FFmpeg left in it.
struct Optionen {
    AVDictionary* p = nullptr;
    ~Optionen() { ff::av_dict_free(&p); }
    void setzen(const char* schluessel, const char* wert) { ff::av_dict_set(&p, schluessel, wert, 0); }
};

// Opens a video file from outside with its streams probed: a regular file
// within the size cap, through the "file" protocol and the allowed
// demuxers only. Throws Videofehler::keinLeser with a German reason.
Behaelter dateiOeffnen(const std::filesystem::path& datei, const Videodatei::Grenzen& grenzen);

// The watch of a container opened by `dateiOeffnen`. A demuxer that finds no
// packet in a zero-filled or sparse tail scans on byte by byte; with the
// watch on, FFmpeg's reads stop (av_read_frame fails) once more than
// `bytes` have been read since the last call of `wacheNuetzlich`.
void wacheScharf(AVFormatContext* behaelter, int64_t bytes);
void wacheNuetzlich(AVFormatContext* behaelter);
bool wacheAusgeloest(const AVFormatContext* behaelter);
// The error of a file that gave no picture within `bytes`.
Videofehler ohneDaten(int64_t bytes);

// "16 MB", "512 Bytes": a size for a message.
std::string menge(int64_t bytes);

// The first video stream that is not a cover picture; -1 when there is none.
int ersterBildstrom(const AVFormatContext* behaelter);

// The time origin of the file's streams in seconds (its start time, or 0).
double ursprung(const AVFormatContext* behaelter);

// A decoder for the stream, opened; nothing when FFmpeg has none or it
// cannot be opened.
Dekoder dekoderOeffnen(const AVStream* strom, int faeden);

// Makes `skalierer` convert pictures like `f` to BGRA at w x h with the
// picture's own colour matrix and range (full-range "J" formats included);
// false when FFmpeg cannot.
bool bgraWandlerFuer(Skalierer& skalierer, const AVFrame* f, int w, int h, int flags);

// Scales `f` through `skalierer` into `ziel` (BGRA, the scaler's output
// size, rows back to back). swscale's vector code may write past the end of
// the last row (a hostile video's small pictures showed it), so it writes
// into `platz`, which has room for that, and the rows are copied over.
// False when swscale gives nothing.
bool bgraSkalieren(SwsContext* skalierer, const AVFrame* f, QImage& ziel, std::vector<uint8_t>& platz);

// FFmpeg's own text for an error code.
std::string text(int fehler);

// The section's sound, mono at `abtastrate`, exactly `n` samples
// (VideodateiTon.cpp). Throws only when the file cannot be opened again.
std::vector<float> tonLesen(const std::filesystem::path& datei, double start, double sekunden, double abtastrate,
                            int64_t n, const Videodatei::Grenzen& grenzen);

}  // namespace ffmpeg
