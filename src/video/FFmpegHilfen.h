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

#include "Videodatei.h"

namespace ffmpeg {

struct BehaelterZu {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct DekoderZu {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct PaketZu {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct RahmenZu {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct SkaliererZu {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct WandlerZu {
    void operator()(SwrContext* p) const { swr_free(&p); }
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
    ~Optionen() { av_dict_free(&p); }
    void setzen(const char* schluessel, const char* wert) { av_dict_set(&p, schluessel, wert, 0); }
};

// Opens a video file from outside with its streams probed: a regular file
// within the size cap, through the "file" protocol and the allowed
// demuxers only. Throws Videofehler::keinLeser with a German reason.
Behaelter dateiOeffnen(const std::filesystem::path& datei, const Videodatei::Grenzen& grenzen);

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

// FFmpeg's own text for an error code.
std::string text(int fehler);

// The section's sound, mono at `abtastrate`, exactly `n` samples
// (VideodateiTon.cpp). Throws only when the file cannot be opened again.
std::vector<float> tonLesen(const std::filesystem::path& datei, double start, double sekunden, double abtastrate,
                            int64_t n, const Videodatei::Grenzen& grenzen);

}  // namespace ffmpeg
