/*
 * Turns a Beschreibung into a finished container file. schreiben opens one encoder per wanted
 * stream, writes the header, then makes picture and sound frames in order of their time and hands
 * each to schreibePakete, which encodes, retimes and muxes it. After the last frame both encoders
 * are drained before the trailer is written. Negative FFmpeg results become exceptions through
 * pruefen. Ordner gives a caller the place for such files and has to outlive their use.
 */
#pragma once
// Small video files made at test time with FFmpeg's own encoders and
// muxers (MPEG-4 part 2 or Motion JPEG pictures, PCM sound), and a private
// folder that removes itself. Shared by the video tests and benchmarks.

#include <QColor>
#include <QImage>
#include <QPainter>

#include <stdlib.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace testvideo {

// A private folder (mkdtemp, 0700) that is removed with everything in it.
class Ordner {
public:
    Ordner() {
        std::string muster = (std::filesystem::temp_directory_path() / "vindora-video-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the string's own writable buffer; pfad_
        // is taken from it only afterwards.
        if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp");
        pfad_ = muster;
    }
    ~Ordner() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code fc;
        std::filesystem::remove_all(pfad_, fc);
    }
    // A copy would name the same folder, and whichever object died first would delete it under the
    // other.
    Ordner(const Ordner&) = delete;
    Ordner& operator=(const Ordner&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return pfad_ / name; }
    const std::filesystem::path& pfad() const { return pfad_; }

private:
    std::filesystem::path pfad_;
};

// The grey level of picture i of n: 20 ... 220, far enough apart to tell
// pictures apart after lossy coding.
inline int grauVon(int i, int n) { return n > 1 ? 20 + 200 * i / (n - 1) : 120; }

// The defaults give ten pictures at ten a second and one second of sound, so both streams last 1
// s. Tests that pass {} count on these values.
struct Beschreibung {
    std::string behaelter = "avi";             // muxer: avi, mov, wav, matroska
    // Options of the muxer, e.g. {"live", "1"} for a Matroska file without a length.
    std::vector<std::pair<std::string, std::string>> optionen;
    AVCodecID bild = AV_CODEC_ID_MPEG4;        // AV_CODEC_ID_NONE: no picture stream
    int breite = 64;
    int hoehe = 48;
    int fps = 10;
    int bilder = 10;
    // Unset writes no matrix at all, while 0 writes one that turns by nothing.
    std::optional<int> drehung;                // display matrix, degrees clockwise
    // Paints picture i (Format_RGB32, filled black); default: flat grauVon(i).
    std::function<void(int, QImage&)> malen;
    AVCodecID ton = AV_CODEC_ID_PCM_S16LE;     // AV_CODEC_ID_NONE: no sound
    int tonrate = 8000;
    int kanaele = 1;
    double tonSekunden = 1.0;
    double frequenz = 440.0;
    // Amplitude per channel (missing channels get the first value).
    std::vector<double> pegel = {0.5};
};

namespace intern {

// Only negative values are errors in FFmpeg; zero and positive results pass.
inline void pruefen(int r, const char* was) {
    if (r < 0) throw std::runtime_error(std::string("testvideo: ") + was);
}

// The stream belongs to the format context and is freed with it; only the codec context is owned
// here.
struct Strom {
    AVStream* strom = nullptr;
    AVCodecContext* ctx = nullptr;
    ~Strom() { avcodec_free_context(&ctx); }
};

// One frame may yield no packet or several, so packets are fetched until the encoder has none
// left. A null frame starts the drain, after which the encoder takes no more frames.
inline void schreibePakete(AVFormatContext* oc, Strom& s, const AVFrame* f) {
    pruefen(avcodec_send_frame(s.ctx, f), "send_frame");
    AVPacket* p = av_packet_alloc();
    for (;;) {
        const int r = avcodec_receive_packet(s.ctx, p);
        // EAGAIN means the encoder wants another frame, EOF that it is drained; both are ordinary
        // ends of the loop.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        pruefen(r, "receive_packet");
        // Every picture lasts one period, so a file's duration counts its last one.
        if (p->duration == 0 && s.ctx->codec_type == AVMEDIA_TYPE_VIDEO) p->duration = 1;
        // Writing the header may change the stream's time base, so it is read here for each
        // packet. With ten pictures a second and a stream counting milliseconds, picture 3 goes
        // from 3 to 300 and its duration from 1 to 100.
        av_packet_rescale_ts(p, s.ctx->time_base, s.strom->time_base);
        p->stream_index = s.strom->index;
        // The muxer takes over the packet's data and leaves p blank, ready for the next round.
        pruefen(av_interleaved_write_frame(oc, p), "write_frame");
    }
    av_packet_free(&p);
}

}  // namespace intern

// The readers cap FFmpeg's largest block for the whole process (64 MiB);
// encoding a large test picture needs more. Lifted while writing, the cap
// is back afterwards.
struct BlockgrenzeGehoben {
    BlockgrenzeGehoben() { av_max_alloc(INT_MAX); }
    ~BlockgrenzeGehoben() { av_max_alloc(size_t{64} << 20); }
};

// Needs a positive fps and, where there is sound, a positive tonrate and at least one value in
// pegel. An existing file of that name is overwritten.
inline void schreiben(const std::filesystem::path& datei, const Beschreibung& b) {
    using namespace intern;
    const BlockgrenzeGehoben gehoben;
    AVFormatContext* oc = nullptr;
    pruefen(avformat_alloc_output_context2(&oc, nullptr, b.behaelter.c_str(), datei.c_str()), "output");
    Strom bild, ton;
    SwsContext* sws = nullptr;
    AVFrame* rahmen = av_frame_alloc();
    try {
        if (b.bild != AV_CODEC_ID_NONE) {
            const AVCodec* c = avcodec_find_encoder(b.bild);
            if (!c) throw std::runtime_error("testvideo: no picture encoder");
            bild.strom = avformat_new_stream(oc, nullptr);
            bild.ctx = avcodec_alloc_context3(c);
            bild.ctx->width = b.breite;
            bild.ctx->height = b.hoehe;
            bild.ctx->time_base = {1, b.fps};
            bild.ctx->framerate = {b.fps, 1};
            bild.ctx->pix_fmt = b.bild == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
            bild.ctx->gop_size = 12;
            // Without B-frames the packets leave the encoder in display order.
            bild.ctx->max_b_frames = 0;
            // With this flag the encoder works at the fixed quality given below, a quantiser of 2
            // in lambda units, which keeps decoded greys close to the painted ones.
            bild.ctx->flags |= AV_CODEC_FLAG_QSCALE;
            bild.ctx->global_quality = FF_QP2LAMBDA * 2;
            bild.ctx->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
            // Such containers keep the codec's headers in their own header. The flag has to be set
            // before the encoder is opened, and the parameters are copied after that, so that they
            // include those headers.
            if (oc->oformat->flags & AVFMT_GLOBALHEADER) bild.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            pruefen(avcodec_open2(bild.ctx, c, nullptr), "open picture encoder");
            pruefen(avcodec_parameters_from_context(bild.strom->codecpar, bild.ctx), "picture parameters");
            bild.strom->time_base = bild.ctx->time_base;
            if (b.drehung) {
                auto* m = reinterpret_cast<int32_t*>(
                    av_stream_new_side_data(bild.strom, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
                if (!m) throw std::runtime_error("testvideo: side data");
                av_display_rotation_set(m, static_cast<double>(*b.drehung));  // clockwise on screen
            }
        }
        if (b.ton != AV_CODEC_ID_NONE) {
            const AVCodec* c = avcodec_find_encoder(b.ton);
            if (!c) throw std::runtime_error("testvideo: no sound encoder");
            ton.strom = avformat_new_stream(oc, nullptr);
            ton.ctx = avcodec_alloc_context3(c);
            ton.ctx->sample_fmt = AV_SAMPLE_FMT_S16;
            ton.ctx->sample_rate = b.tonrate;
            av_channel_layout_default(&ton.ctx->ch_layout, b.kanaele);
            // One tick is one sample, so a sound frame's pts is simply the number of samples
            // written before it.
            ton.ctx->time_base = {1, b.tonrate};
            pruefen(avcodec_open2(ton.ctx, c, nullptr), "open sound encoder");
            pruefen(avcodec_parameters_from_context(ton.strom->codecpar, ton.ctx), "sound parameters");
            ton.strom->time_base = ton.ctx->time_base;
        }
        pruefen(avio_open(&oc->pb, datei.c_str(), AVIO_FLAG_WRITE), "avio_open");
        AVDictionary* optionen = nullptr;
        for (const auto& [name, wert] : b.optionen) av_dict_set(&optionen, name.c_str(), wert.c_str(), 0);
        const int kopf = avformat_write_header(oc, &optionen);
        // Freed before the result is checked, because pruefen may throw and the catch block does
        // not know this dictionary.
        av_dict_free(&optionen);
        pruefen(kopf, "header");

        const int64_t tonGesamt = b.ton != AV_CODEC_ID_NONE ? std::llround(b.tonSekunden * b.tonrate) : 0;
        int64_t tonGeschrieben = 0;
        // Without a picture stream the counter starts at its end, so the loop sees only sound.
        int bildNr = b.bild != AV_CODEC_ID_NONE ? 0 : b.bilder;
        constexpr int kBlock = 1024;
        while (bildNr < b.bilder || tonGeschrieben < tonGesamt) {
            // The stream that is behind goes next, pictures first on a tie; 1e300 takes a finished
            // stream out of the comparison. With the defaults: picture 0, sound from 0 s, picture
            // 1 at 0.1 s, sound from 0.128 s.
            const double tBild = bildNr < b.bilder ? static_cast<double>(bildNr) / b.fps : 1e300;
            const double tTon = tonGeschrieben < tonGesamt ? static_cast<double>(tonGeschrieben) / b.tonrate : 1e300;
            // Lets go of the previous frame's buffers and fields, since the frame serves pictures
            // and sound in turn.
            av_frame_unref(rahmen);
            if (tBild <= tTon) {
                QImage q(b.breite, b.hoehe, QImage::Format_RGB32);
                q.fill(Qt::black);
                if (b.malen) b.malen(bildNr, q);
                else {
                    const int g = grauVon(bildNr, b.bilder);
                    q.fill(QColor(g, g, g));
                }
                rahmen->format = bild.ctx->pix_fmt;
                rahmen->width = b.breite;
                rahmen->height = b.hoehe;
                pruefen(av_frame_get_buffer(rahmen, 0), "picture buffer");
                // Format_RGB32 lies in memory as B, G, R, A on little-endian machines. The size
                // stays the same, so point sampling is enough, and the context is reused from
                // picture to picture.
                sws = sws_getCachedContext(sws, b.breite, b.hoehe, AV_PIX_FMT_BGRA, b.breite, b.hoehe,
                                           bild.ctx->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
                const uint8_t* quelle[4] = {q.constBits(), nullptr, nullptr, nullptr};
                const int linien[4] = {static_cast<int>(q.bytesPerLine()), 0, 0, 0};
                sws_scale(sws, quelle, linien, 0, b.hoehe, rahmen->data, rahmen->linesize);
                rahmen->pts = bildNr++;
                schreibePakete(oc, bild, rahmen);
            } else {
                // 8000 samples make seven blocks of 1024 and a last one of 832.
                const int n = static_cast<int>(std::min<int64_t>(kBlock, tonGesamt - tonGeschrieben));
                rahmen->format = AV_SAMPLE_FMT_S16;
                rahmen->sample_rate = b.tonrate;
                rahmen->nb_samples = n;
                pruefen(av_channel_layout_copy(&rahmen->ch_layout, &ton.ctx->ch_layout), "layout");
                pruefen(av_frame_get_buffer(rahmen, 0), "sound buffer");
                auto* d = reinterpret_cast<int16_t*>(rahmen->data[0]);
                for (int i = 0; i < n; ++i) {
                    // Time counts from the start of the file, not of the block, so the sine runs
                    // on without a jump at block borders.
                    const double t = static_cast<double>(tonGeschrieben + i) / b.tonrate;
                    const double s = std::sin(2.0 * M_PI * b.frequenz * t);
                    for (int k = 0; k < b.kanaele; ++k) {
                        const double p = k < static_cast<int>(b.pegel.size()) ? b.pegel[k] : b.pegel.front();
                        // Channels are interleaved: in stereo, sample 3 fills d[6] and d[7].
                        // Levels must stay within -1 to 1 to fit 16 bits.
                        d[i * b.kanaele + k] = static_cast<int16_t>(std::lround(32767.0 * p * s));
                    }
                }
                rahmen->pts = tonGeschrieben;
                tonGeschrieben += n;
                schreibePakete(oc, ton, rahmen);
            }
        }
        // Packets still held by an encoder have to reach the muxer before the trailer closes the
        // file.
        if (bild.ctx) schreibePakete(oc, bild, nullptr);
        if (ton.ctx) schreibePakete(oc, ton, nullptr);
        pruefen(av_write_trailer(oc), "trailer");
    } catch (...) {
        av_frame_free(&rahmen);
        sws_freeContext(sws);
        // pb is still null when the failure came before avio_open.
        if (oc->pb) avio_closep(&oc->pb);
        avformat_free_context(oc);
        throw;
    }
    av_frame_free(&rahmen);
    sws_freeContext(sws);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

}  // namespace testvideo
