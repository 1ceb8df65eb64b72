/*
 * Encodes mono float samples into an audio file. Samples collect in one reusable frame; each full
 * frame goes to the encoder, and the packets that come back are muxed and written to a descriptor
 * through the two static callbacks. The constructor prepares encoder, container and file and
 * writes the header, `schreibe` may then follow any number of times, and `abschliessen` sends the
 * partial frame, drains the encoder and writes the trailer. A failing FFmpeg step ends in
 * `scheitern`, which frees everything and throws, so no code after such a call runs. Destroying
 * the writer without `abschliessen` only releases resources and leaves the file without its
 * trailer.
 */
#include "FFmpegSchreiber.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "Privatordner.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include "FFmpegLaden.h"

namespace {

constexpr int kPufferBytes = 1 << 16;
constexpr int kPcmRahmen = 4096;  // PCM has no frame size of its own

std::string ffmpegText(int fehler) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff::av_strerror(fehler, text, sizeof text);
    return text;
}

// Non-finite to 0, then into -1 ... 1.
inline float saeubern(float x) {
    // NaN fails both comparisons below and would pass through unchanged, so it is caught first; an
    // infinity is clamped to -1 or 1.
    if (std::isnan(x)) return 0.0f;
    return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
}

// A 24-bit sample, rounded half away from zero, left-aligned in 32 bits as
// FFmpeg's 24-bit encoders expect it.
inline int32_t als24(float x) {
    // Full scale is 2^23: 1.0 gives 8388608, one more than 24 bits hold, and is capped, while -1.0
    // gives -8388608, which fits. The factor 256 moves the value into the upper 24 bits, so 0.5
    // becomes 4194304 * 256 = 1073741824.
    float v = std::round(saeubern(x) * 8388608.0f);
    if (v > 8388607.0f) v = 8388607.0f;
    return static_cast<int32_t>(v) * 256;
}

struct Wahl {
    const char* behaelter;
    AVCodecID kodierer;
    AVSampleFormat probenformat;
};

// The sample formats must match what `schreibe` stores: floats for AAC, 32-bit integers for the
// rest. Planar and interleaved need no distinction there, because a single channel lies in
// `data[0]` either way. WAV has no entry, and its null container name makes the constructor throw.
Wahl wahl(Audioformat f) {
    switch (f) {
        case Audioformat::aiff: return {"aiff", AV_CODEC_ID_PCM_S24BE, AV_SAMPLE_FMT_S32};
        case Audioformat::flac: return {"flac", AV_CODEC_ID_FLAC, AV_SAMPLE_FMT_S32};
        case Audioformat::alac: return {"ipod", AV_CODEC_ID_ALAC, AV_SAMPLE_FMT_S32P};
        case Audioformat::aac: return {"ipod", AV_CODEC_ID_AAC, AV_SAMPLE_FMT_FLTP};
        case Audioformat::wav: break;
    }
    return {nullptr, AV_CODEC_ID_NONE, AV_SAMPLE_FMT_NONE};
}

}  // namespace

FFmpegSchreiber::FFmpegSchreiber(Audioformat format, int abtastrate, std::filesystem::path nach,
                                 mode_t modus)
    : format_(format), pfad_(std::move(nach)) {
    const Wahl w = wahl(format);
    if (!w.behaelter) throw AudioschreibFehler::kodierer("kein Kodierer für dieses Format");

    // FFmpeg's own AAC encoder, not whatever else may be registered for AAC.
    const AVCodec* codec =
        format == Audioformat::aac ? ff::avcodec_find_encoder_by_name("aac") : ff::avcodec_find_encoder(w.kodierer);
    if (!codec) throw AudioschreibFehler::kodierer("Kodierer nicht vorhanden");
    // The list ends with 0; a null list means the encoder names no restriction, and opening it
    // decides.
    if (codec->supported_samplerates) {
        bool passt = false;
        for (const int* r = codec->supported_samplerates; *r; ++r) passt = passt || *r == abtastrate;
        if (!passt) throw AudioschreibFehler::abtastrate(format, abtastrate);
    }

    // A constructor that throws gets no destructor call, so the catch block below must release
    // what was built so far. After `scheitern` this is a second release, which finds only cleared
    // pointers.
    try {
        int r = ff::avformat_alloc_output_context2(&behaelter_, nullptr, w.behaelter, pfad_.c_str());
        if (r < 0 || !behaelter_) scheitern(r < 0 ? r : AVERROR(ENOMEM), "Behälter");
        behaelter_->flags |= AVFMT_FLAG_BITEXACT;  // the same signal gives the same file

        kodierer_ = ff::avcodec_alloc_context3(codec);
        if (!kodierer_) scheitern(AVERROR(ENOMEM), "Kodierer");
        kodierer_->sample_rate = abtastrate;
        kodierer_->time_base = AVRational{1, abtastrate};
        kodierer_->sample_fmt = w.probenformat;
        ff::av_channel_layout_default(&kodierer_->ch_layout, 1);
        kodierer_->thread_count = 1;
        kodierer_->flags |= AV_CODEC_FLAG_BITEXACT;
        // The samples come in 32-bit words, so the encoder is told that only 24 of the bits carry
        // signal.
        if (format == Audioformat::flac || format == Audioformat::alac) kodierer_->bits_per_raw_sample = 24;
        if (format == Audioformat::aac) kodierer_->bit_rate = 256000;
        // Such containers keep the codec's setup data in their own header instead of in the
        // packets. The flag has to be set before the encoder is opened.
        if (behaelter_->oformat->flags & AVFMT_GLOBALHEADER) kodierer_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        r = ff::avcodec_open2(kodierer_, codec, nullptr);
        if (r < 0) scheitern(r, "Kodierer öffnen");

        strom_ = ff::avformat_new_stream(behaelter_, nullptr);
        if (!strom_) scheitern(AVERROR(ENOMEM), "Strom");
        r = ff::avcodec_parameters_from_context(strom_->codecpar, kodierer_);
        if (r < 0) scheitern(r, "Stromparameter");
        strom_->time_base = kodierer_->time_base;

        // The encoder settles its frame size while opening, so this cannot be read earlier.
        rahmenGroesse_ = kodierer_->frame_size > 0 ? kodierer_->frame_size : kPcmRahmen;
        rahmen_ = ff::av_frame_alloc();
        paket_ = ff::av_packet_alloc();
        if (!rahmen_ || !paket_) scheitern(AVERROR(ENOMEM), "Puffer");
        rahmen_->nb_samples = rahmenGroesse_;
        rahmen_->format = kodierer_->sample_fmt;
        rahmen_->sample_rate = abtastrate;
        r = ff::av_channel_layout_copy(&rahmen_->ch_layout, &kodierer_->ch_layout);
        if (r < 0) scheitern(r, "Puffer");
        r = ff::av_frame_get_buffer(rahmen_, 0);
        if (r < 0) scheitern(r, "Puffer");

        ::unlink(pfad_.c_str());  // a failure is decided by the exclusive create
        try {
            // The file is touched only after the encoder has opened, so a refused rate or setting
            // leaves an existing file at this path as it was.
            fd_ = neueDateiExklusiv(pfad_, modus);
        } catch (const std::system_error& e) {
            throw AudioschreibFehler::anlegen(pfad_, e.code().message());
        }
        auto* puffer = static_cast<unsigned char*>(ff::av_malloc(kPufferBytes));
        if (!puffer) scheitern(AVERROR(ENOMEM), "Puffer");
        // `this` comes back as `selbst` in both callbacks. From here on the buffer belongs to the
        // I/O context, which may replace it; `freigeben` therefore frees `pb->buffer` and not this
        // pointer.
        behaelter_->pb =
            ff::avio_alloc_context(puffer, kPufferBytes, 1, this, nullptr, &schreibRueckruf, &sucheRueckruf);
        if (!behaelter_->pb) {
            ff::av_free(puffer);
            scheitern(AVERROR(ENOMEM), "Puffer");
        }
        behaelter_->flags |= AVFMT_FLAG_CUSTOM_IO;

        // The M4A edit list states the true length (without the encoder's
        // priming and padding); at the default 1/1000 s it would be rounded.
        AVDictionary* optionen = nullptr;
        if (format == Audioformat::alac || format == Audioformat::aac)
            ff::av_dict_set_int(&optionen, "movie_timescale", abtastrate, 0);
        // The muxer may change the stream's time base here, which is why `paketeAbholen` rescales
        // every packet. `ioFehler_` is checked as well, since a failed write need not show in the
        // return value.
        r = ff::avformat_write_header(behaelter_, &optionen);
        ff::av_dict_free(&optionen);
        if (r < 0 || ioFehler_) scheitern(r, "Dateikopf");
    } catch (...) {
        freigeben();
        throw;
    }
}

FFmpegSchreiber::~FFmpegSchreiber() { freigeben(); }

// Can be called repeatedly, on a half-built object too. The buffer goes before its I/O context,
// which does not free it, and both go before the container, which takes the stream with it. Bytes
// still buffered are dropped, not written.
void FFmpegSchreiber::freigeben() {
    if (behaelter_) {
        if (behaelter_->pb) {
            ff::av_freep(&behaelter_->pb->buffer);
            ff::avio_context_free(&behaelter_->pb);
        }
        ff::avformat_free_context(behaelter_);
        behaelter_ = nullptr;
    }
    ff::avcodec_free_context(&kodierer_);
    ff::av_frame_free(&rahmen_);
    ff::av_packet_free(&paket_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// A recorded write error wins over FFmpeg's code, so a full disk is reported as such and not as an
// encoder failure; `fehler` may then even be 0. `kaputt_` keeps later calls away from the freed
// objects.
void FFmpegSchreiber::scheitern(int fehler, const char* schritt) {
    kaputt_ = true;
    const int io = ioFehler_;
    freigeben();
    if (io) throw AudioschreibFehler::schreiben(pfad_, std::strerror(io));
    throw AudioschreibFehler::kodierer(std::string(schritt) + ": " + ffmpegText(fehler));
}

// Returns only when all bytes are written or an error is recorded. A short write continues with
// the remainder: if 40000 of 65536 bytes were taken, 25536 follow. Once a write has failed, later
// calls return the same error without touching the file. A result of 0 sets no errno and counts as
// a full disk, which also keeps the loop from spinning.
int FFmpegSchreiber::schreibRueckruf(void* selbst, uint8_t* daten, int laenge) {
    auto* s = static_cast<FFmpegSchreiber*>(selbst);
    if (s->ioFehler_) return AVERROR(s->ioFehler_);
    int rest = laenge;
    while (rest > 0) {
        const ssize_t n = ::write(s->fd_, daten, static_cast<size_t>(rest));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            s->ioFehler_ = n < 0 ? errno : ENOSPC;
            return AVERROR(s->ioFehler_);
        }
        daten += n;
        rest -= static_cast<int>(n);
    }
    return laenge;
}

// Muxers jump back to fill in lengths known only at the end. `AVSEEK_SIZE` asks for the file size
// without moving the position, and `AVSEEK_FORCE` is stripped because `lseek` does not know it.
int64_t FFmpegSchreiber::sucheRueckruf(void* selbst, int64_t stelle, int woher) {
    auto* s = static_cast<FFmpegSchreiber*>(selbst);
    if (woher & AVSEEK_SIZE) {
        struct stat info {};
        if (::fstat(s->fd_, &info) != 0) return AVERROR(errno);
        return info.st_size;
    }
    const off_t r = ::lseek(s->fd_, static_cast<off_t>(stelle), woher & ~AVSEEK_FORCE);
    if (r < 0) return AVERROR(errno);
    return r;
}

void FFmpegSchreiber::schreibe(std::span<const float> werte) {
    if (werte.empty()) return;
    if (kaputt_ || fertig_)
        throw AudioschreibFehler::schreiben(pfad_, kaputt_ ? "bereits fehlgeschlagen" : "bereits abgeschlossen");
    // Checked before any sample is taken, so a refused chunk leaves the writer usable. Subtracting
    // on the right avoids an overflow in the sum.
    if (static_cast<int64_t>(werte.size()) > Audioformate::hoechsteAnzahl(format_) - anzahl_)
        throw AudioschreibFehler::zuLang(format_);
    size_t i = 0;
    while (i < werte.size()) {
        if (imRahmen_ == 0) {
            const int r = ff::av_frame_make_writable(rahmen_);  // the encoder may still hold the last one
            if (r < 0) scheitern(r, "Puffer");
        }
        // Chunk sizes need not match frames. With frames of 4096 and chunks of 3000, the second
        // chunk adds 1096, sends the full frame and leaves 1904 in the next.
        const size_t n = std::min(static_cast<size_t>(rahmenGroesse_ - imRahmen_), werte.size() - i);
        if (format_ == Audioformat::aac) {
            float* ziel = reinterpret_cast<float*>(rahmen_->data[0]) + imRahmen_;
            for (size_t k = 0; k < n; ++k) ziel[k] = saeubern(werte[i + k]);
        } else {
            int32_t* ziel = reinterpret_cast<int32_t*>(rahmen_->data[0]) + imRahmen_;
            for (size_t k = 0; k < n; ++k) ziel[k] = als24(werte[i + k]);
        }
        imRahmen_ += static_cast<int>(n);
        i += n;
        if (imRahmen_ == rahmenGroesse_) rahmenSenden(false);
    }
    anzahl_ += static_cast<int64_t>(werte.size());
}

// `schreibe` sends only full frames, so a shorter one can occur only as the last, where encoders
// with a fixed frame size accept it. `pts` counts samples, matching the time base of 1/rate.
void FFmpegSchreiber::rahmenSenden(bool letzter) {
    if (imRahmen_ > 0) {
        rahmen_->nb_samples = imRahmen_;
        rahmen_->pts = zeit_;
        const int r = ff::avcodec_send_frame(kodierer_, rahmen_);
        if (r < 0) scheitern(r, "Kodieren");
        zeit_ += imRahmen_;
        imRahmen_ = 0;
        paketeAbholen();
    }
    if (letzter) {
        // A null frame starts the drain: the encoder gives out what it held back and accepts no
        // more input.
        const int r = ff::avcodec_send_frame(kodierer_, nullptr);
        if (r < 0) scheitern(r, "Kodieren");
        paketeAbholen();
    }
}

// Empties the encoder after every send; otherwise a later send could be refused with EAGAIN, which
// `rahmenSenden` treats as a failure. EAGAIN here only means that more input is needed, and EOF
// that the drain is complete.
void FFmpegSchreiber::paketeAbholen() {
    for (;;) {
        int r = ff::avcodec_receive_packet(kodierer_, paket_);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
        if (r < 0) scheitern(r, "Kodieren");
        ff::av_packet_rescale_ts(paket_, kodierer_->time_base, strom_->time_base);
        paket_->stream_index = strom_->index;
        r = ff::av_write_frame(behaelter_, paket_);
        // `av_write_frame` leaves the packet's data with the caller, so it is released here,
        // before the error check can throw.
        ff::av_packet_unref(paket_);
        if (r < 0 || ioFehler_) scheitern(r, "Schreiben");
    }
}

void FFmpegSchreiber::abschliessen() {
    if (fertig_) return;
    if (kaputt_) throw AudioschreibFehler::schreiben(pfad_, "bereits fehlgeschlagen");
    rahmenSenden(true);
    int r = ff::av_write_trailer(behaelter_);
    if (r < 0 || ioFehler_) scheitern(r, "Dateiende");
    // The trailer may still sit in the I/O buffer; flushing now brings a late write error to light
    // while it can still be reported.
    ff::avio_flush(behaelter_->pb);
    if (behaelter_->pb->error < 0 || ioFehler_) scheitern(behaelter_->pb->error, "Schreiben");
    // Taken out of `fd_` so that `freigeben`, which ignores the result of `close`, does not close
    // it; an error reported only on closing must still reach the caller.
    const int fd = fd_;
    fd_ = -1;
    fertig_ = true;
    freigeben();
    if (::close(fd) != 0) {
        kaputt_ = true;
        throw AudioschreibFehler::schreiben(pfad_, std::strerror(errno));
    }
}
