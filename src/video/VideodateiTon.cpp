// The sound of a video section: every audio stream decoded, each mixed to
// mono (the plain average of its channels) and converted to the engine's
// rate, the streams added, cut or filled with zeros to exactly n samples.
// Sound problems give silence; only a file that cannot be opened again fails.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "FFmpegHilfen.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace ffmpeg {

namespace {

// Upper limits for a stream's channel count and sample rate. einrichten turns down anything beyond
// them, and that stream then counts as finished and adds only silence.
constexpr int kHoechsteKanaele = 64;
constexpr int kHoechsteRate = 768000;

// Turns the packets of one audio stream into at most n_ mono samples at rate_, with sample 0 lying
// at the section's start. Packets go in through paket, decoded frames come out in abholen, and
// wandeln resamples them into werte_. ende must come once after the last packet, because decoder
// and converter both hold samples back. An error that ends the stream only sets fertig_, so what
// was gathered before stays usable.
class Tonstrom {
public:
    Tonstrom(AVStream* strom, double start, double null, double rate, int64_t n)
        : strom_(strom), start_(start), null_(null), rate_(rate), n_(n) {
        dek_ = dekoderOeffnen(strom, 1);
        if (!dek_) fertig_ = true;  // a stream without a decoder stays silent
        // The reservation stops at 2^24 samples, so a very long section doesn't claim all its
        // memory before any sound has been decoded.
        werte_.reserve(static_cast<size_t>(std::min<int64_t>(n, int64_t{1} << 24)));
    }

    int index() const { return strom_->index; }
    // True also once n_ samples are there, so further packets are dropped without being decoded.
    bool fertig() const { return fertig_ || static_cast<int64_t>(werte_.size()) >= n_; }
    const std::vector<float>& werte() const { return werte_; }

    void paket(const AVPacket* p, AVFrame* rahmen) {
        if (fertig()) return;
        const int s = ff::avcodec_send_packet(dek_.get(), p);
        // A damaged packet is passed over and the stream goes on with the next one. Other errors,
        // apart from EAGAIN, end the stream.
        if (s < 0 && s != AVERROR_INVALIDDATA && s != AVERROR(EAGAIN)) {
            fertig_ = true;
            return;
        }
        abholen(rahmen);
    }

    // The null packet switches the decoder to draining, which releases its delayed frames. The
    // converter is drained after that, since those last frames still pass through it.
    void ende(AVFrame* rahmen) {
        if (fertig()) return;
        if (ff::avcodec_send_packet(dek_.get(), nullptr) >= 0) abholen(rahmen);
        if (wandler_ && !fertig()) wandeln(nullptr, 0);
    }

private:
    void abholen(AVFrame* rahmen) {
        while (!fertig()) {
            const int r = ff::avcodec_receive_frame(dek_.get(), rahmen);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r == AVERROR_INVALIDDATA) continue;
            if (r < 0) {
                fertig_ = true;
                return;
            }
            rahmenNehmen(rahmen);
            ff::av_frame_unref(rahmen);
        }
    }

    void rahmenNehmen(const AVFrame* f) {
        // The converter is built from the first decoded frame, when the actual format, rate and
        // channel layout are known.
        if (!wandler_ && !einrichten(f)) {
            fertig_ = true;
            return;
        }
        if (!begonnen_) {
            begonnen_ = true;
            // Sound that starts late begins with silence; sound before the section is skipped.
            const int64_t ts = f->best_effort_timestamp;
            if (ts != AV_NOPTS_VALUE) {
                // Seconds from the section's start to the frame. At 48000 Hz, a first frame at
                // +0.5 s puts 24000 zeros in front, while one at -0.25 s makes ueberspringen_
                // 12000. Without a timestamp the sound is laid at the section's start.
                const double t = static_cast<double>(ts) * av_q2d(strom_->time_base) - null_ - start_;
                // Clamping before rounding keeps a wild timestamp from overflowing the integer or
                // growing werte_ beyond n_.
                const double versatz = std::clamp(t * rate_, -static_cast<double>(n_), static_cast<double>(n_));
                const int64_t v = std::llround(versatz);
                if (v > 0) werte_.resize(static_cast<size_t>(v), 0.0f);
                else ueberspringen_ = -v;
            }
        }
        wandeln(const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    }

    bool einrichten(const AVFrame* f) {
        if (f->sample_rate <= 0 || f->sample_rate > kHoechsteRate) return false;
        AVChannelLayout ein{};
        // A layout that is unspecified or invalid is replaced by the default one for the same
        // number of channels, since only the count matters for the average.
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || ff::av_channel_layout_check(&f->ch_layout) == 0)
            ff::av_channel_layout_default(&ein, f->ch_layout.nb_channels);
        else if (ff::av_channel_layout_copy(&ein, &f->ch_layout) < 0)
            return false;
        const int kanaele = ein.nb_channels;
        bool gut = kanaele >= 1 && kanaele <= kHoechsteKanaele;
        AVChannelLayout mono{};
        ff::av_channel_layout_default(&mono, 1);
        SwrContext* s = nullptr;
        if (gut)
            gut = ff::swr_alloc_set_opts2(&s, &mono, AV_SAMPLE_FMT_FLT, static_cast<int>(std::lround(rate_)), &ein,
                                          static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) >= 0;
        ff::av_channel_layout_uninit(&ein);
        // The wrapper takes ownership at once, so each early return below frees the converter.
        Wandler w(s);
        if (!gut || !w) return false;
        // The plain average of the channels, whatever their names.
        std::vector<double> matrix(static_cast<size_t>(kanaele), 1.0 / kanaele);
        // The matrix has to be set between allocating and initialising, otherwise swr_init would
        // build its own mix from the channel names. It has one row for the one output: two
        // channels weigh 0.5 each.
        if (ff::swr_set_matrix(w.get(), matrix.data(), kanaele) < 0) return false;
        if (ff::swr_init(w.get()) < 0) return false;
        wandler_ = std::move(w);
        return true;
    }

    void wandeln(const uint8_t** ein, int anzahl) {
        for (;;) {
            // An upper bound that includes samples still buffered in the converter; swr_convert
            // returns how many were really written.
            const int platz = ff::swr_get_out_samples(wandler_.get(), anzahl);
            if (platz <= 0) return;
            puffer_.resize(static_cast<size_t>(platz));
            uint8_t* aus[1] = {reinterpret_cast<uint8_t*>(puffer_.data())};
            const int r = ff::swr_convert(wandler_.get(), aus, platz, ein, anzahl);
            if (r < 0) {
                fertig_ = true;
                return;
            }
            anhaengen(puffer_.data(), r);
            // A drain (no input) repeats until nothing is left.
            if (ein || r == 0 || fertig()) return;
        }
    }

    // Drops what lies before the section, then appends no more than still fits. With 1500 samples
    // to skip and blocks of 1024, the first block vanishes whole, and the second loses 476 and
    // contributes 548.
    void anhaengen(const float* q, int anzahl) {
        int64_t von = std::min<int64_t>(ueberspringen_, anzahl);
        ueberspringen_ -= von;
        const int64_t rest = n_ - static_cast<int64_t>(werte_.size());
        const int64_t bis = std::min<int64_t>(anzahl, von + std::max<int64_t>(rest, 0));
        if (bis > von) werte_.insert(werte_.end(), q + von, q + bis);
    }

    AVStream* strom_;
    double start_, null_, rate_;
    int64_t n_;
    Dekoder dek_;
    Wandler wandler_;
    std::vector<float> werte_;
    std::vector<float> puffer_;
    bool begonnen_ = false;
    bool fertig_ = false;
    // Samples at the output rate still to be dropped, carried from block to block.
    int64_t ueberspringen_ = 0;
};

}  // namespace

std::vector<float> tonLesen(const std::filesystem::path& datei, double start, double sekunden, double abtastrate,
                            int64_t n, const Videodatei::Grenzen& grenzen) {
    // Silence of the full length is the starting value, so every early return and every stream
    // that ends short still gives exactly n samples.
    std::vector<float> ton(static_cast<size_t>(std::max<int64_t>(n, 0)), 0.0f);
    const char* ohneTon = std::getenv("VINDORA_OHNE_TON");
    if (n <= 0 || (ohneTon && std::strcmp(ohneTon, "1") == 0)) return ton;

    Behaelter b = dateiOeffnen(datei, grenzen);
    const double null = ursprung(b.get());
    std::vector<std::unique_ptr<Tonstrom>> stroeme;
    for (unsigned i = 0; i < b->nb_streams; ++i) {
        AVStream* s = b->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            stroeme.push_back(std::make_unique<Tonstrom>(s, start, null, abtastrate, n));
        else
            s->discard = AVDISCARD_ALL;
    }
    if (stroeme.empty()) return ton;
    // The seek goes to a point at or before the start. What is decoded ahead of the section is cut
    // off later through ueberspringen_.
    if (start > 0)
        ff::av_seek_frame(b.get(), -1, static_cast<int64_t>(std::llround((start + null) * AV_TIME_BASE)),
                          AVSEEK_FLAG_BACKWARD);

    Paket paket(ff::av_packet_alloc());
    Rahmen rahmen(ff::av_frame_alloc());
    if (!paket || !rahmen) throw std::bad_alloc();
    auto alleFertig = [&] {
        return std::all_of(stroeme.begin(), stroeme.end(), [](const auto& s) { return s->fertig(); });
    };
    // Counts only samples kept in werte_, so sound skipped ahead of the section doesn't count as
    // progress.
    auto gehoert = [&] {
        size_t n = 0;
        for (const auto& s : stroeme) n += s->werte().size();
        return n;
    };
    // Reading stops after a stretch of data without new sound (a zero-filled tail).
    wacheScharf(b.get(), grenzen.ohneBild);
    size_t bisher = 0;
    while (!alleFertig()) {
        if (ff::av_read_frame(b.get(), paket.get()) < 0) break;  // the end, or sound that cannot be read further
        for (auto& s : stroeme)
            if (s->index() == paket->stream_index) s->paket(paket.get(), rahmen.get());
        ff::av_packet_unref(paket.get());
        if (const size_t n = gehoert(); n != bisher) {
            bisher = n;
            wacheNuetzlich(b.get());
        }
    }
    // Runs after a read error as well, so sound already handed to the decoders is still delivered.
    for (auto& s : stroeme) s->ende(rahmen.get());

    // The streams are added, as a mixer would.
    for (const auto& s : stroeme) {
        const auto& w = s->werte();
        const size_t m = std::min(w.size(), ton.size());
        // The sum is neither scaled nor clipped: 0.7 and 0.6 give 1.3.
        for (size_t i = 0; i < m; ++i) ton[i] += w[i];
    }
    return ton;
}

}  // namespace ffmpeg
