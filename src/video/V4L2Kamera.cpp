/*
 * Finds the first capture device in a folder, opens it through FFmpeg and turns its packets into
 * mirrored 32-bit pictures. `einrichten` picks the device and already opens it; the first
 * `oeffnen` takes over that stream, and later ones open the same device again. Reading does not
 * block in the device: `lesen` polls it and looks at the interrupt flag between tries.
 */
#include "V4L2Kamera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "FFmpegHilfen.h"
#include "Videofehler.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

using namespace ffmpeg;

// Everything that belongs to one open stream. Members are destroyed in reverse order, so the
// decoder goes before the container it was opened from.
struct V4L2Kamera::Strom {
    Behaelter behaelter;
    Dekoder dekoder;
    Skalierer skalierer;
    std::vector<uint8_t> platz;  // swscale's output, with room behind it
    Paket paket{ff::av_packet_alloc()};
    Rahmen rahmen{ff::av_frame_alloc()};
    int index = 0;
};

namespace {

// How long a read waits before it asks the device again.
constexpr auto kTakt = std::chrono::milliseconds(4);

// `verweigert` is kept apart from `gefunden` so that `einrichten` can tell a forbidden camera from
// a missing one.
struct Fund {
    std::string name;
    bool verweigert = false;
    bool gefunden = false;
};

// Asks the device what it is; a capture device gives its card name.
Fund abfragen(const std::filesystem::path& datei) {
    Fund f;
    const int fd = ::open(datei.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        f.verweigert = errno == EACCES || errno == EPERM;
        return f;
    }
    v4l2_capability cap{};
    if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
        // `capabilities` covers the whole hardware, `device_caps` just this node. One camera can
        // have several nodes, and those that do not capture pictures must not be chosen.
        const uint32_t faehig = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if ((faehig & V4L2_CAP_VIDEO_CAPTURE) && (faehig & (V4L2_CAP_STREAMING | V4L2_CAP_READWRITE))) {
            f.gefunden = true;
            // The length is bounded by the array, in case the name fills it without a terminating
            // zero.
            f.name.assign(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
        }
    }
    ::close(fd);
    return f;
}

// FFmpeg gives up a blocking call when this returns 1. It leaves the flag set; `lesen` is what
// clears it.
int unterbrechung(void* p) { return static_cast<std::atomic<bool>*>(p)->load() ? 1 : 0; }

}  // namespace

V4L2Kamera::V4L2Kamera(std::filesystem::path ordner) : ordner_(std::move(ordner)) {}

V4L2Kamera::~V4L2Kamera() = default;

std::vector<std::filesystem::path> V4L2Kamera::geraetedateien(const std::filesystem::path& ordner) {
    std::vector<std::pair<long, std::filesystem::path>> gefunden;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code fc;
    for (const auto& e : std::filesystem::directory_iterator(ordner, fc)) {
        const std::string name = e.path().filename().string();
        if (name.size() <= 5 || name.compare(0, 5, "video") != 0) continue;
        const std::string nummer = name.substr(5);
        // Six digits at most keep `std::stol` from overflowing; names such as "video1a" are passed
        // over.
        if (nummer.size() > 6 || !std::all_of(nummer.begin(), nummer.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        gefunden.emplace_back(std::stol(nummer), e.path());
    }
    // Sorted by number, so video2 comes before video10, which sorting by name would turn round.
    std::sort(gefunden.begin(), gefunden.end());
    std::vector<std::filesystem::path> dateien;
    for (auto& [n, p] : gefunden) dateien.push_back(std::move(p));
    return dateien;
}

std::string V4L2Kamera::einrichten() {
    bool verweigert = false;
    std::string name;
    for (const auto& datei : geraetedateien(ordner_)) {
        const Fund f = abfragen(datei);
        // Remembered over all devices, but it matters only when none of them turns out to be
        // usable.
        verweigert = verweigert || f.verweigert;
        if (f.gefunden) {
            geraet_ = datei;
            name = f.name.empty() ? datei.filename().string() : f.name;
            break;
        }
    }
    if (geraet_.empty()) throw verweigert ? Videofehler::kameraVerweigert() : Videofehler::keineKamera();
    // Opened here so that a failure reaches the caller of the setup as an exception with its
    // reason; `oeffnen` could only return false.
    const int r = oeffnenIntern();
    if (r == AVERROR(EACCES) || r == AVERROR(EPERM)) throw Videofehler::kameraVerweigert();
    if (r < 0) throw Kamerafehler("Kamera „" + name + "“ lässt sich nicht öffnen (" + text(r) + ").");
    return name;
}

int V4L2Kamera::oeffnenIntern() {
    static std::once_flag angemeldet;
    std::call_once(angemeldet, [] { ff::avdevice_register_all(); });
    const AVInputFormat* format = ff::av_find_input_format("video4linux2");
    if (!format) return AVERROR_DEMUXER_NOT_FOUND;

    // Cleared before opening, because the callback would make FFmpeg abort the open on an old
    // interrupt.
    unterbrochen_ = false;
    AVFormatContext* roh = ff::avformat_alloc_context();
    if (!roh) return AVERROR(ENOMEM);
    // Makes av_read_frame return EAGAIN when no picture is ready, which the polling in `lesen`
    // depends on.
    roh->flags |= AVFMT_FLAG_NONBLOCK;
    roh->interrupt_callback = {&unterbrechung, &unterbrochen_};
    Optionen optionen;
    optionen.setzen("video_size", "640x480");
    optionen.setzen("framerate", "30");
    const int r = ff::avformat_open_input(&roh, geraet_.c_str(), format, &optionen.p);
    if (r < 0) return r;  // FFmpeg has freed the context
    auto s = std::make_unique<Strom>();
    // From here each early return closes the device through the owner. Its deleter takes `opaque`
    // for a Lesewache and deletes it, so nothing else may be stored there.
    s->behaelter.reset(roh);
    const int index = ff::av_find_best_stream(roh, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return index;
    s->index = index;
    s->dekoder = dekoderOeffnen(roh->streams[index], 1);
    if (!s->dekoder) return AVERROR_DECODER_NOT_FOUND;
    if (!s->paket || !s->rahmen) return AVERROR(ENOMEM);
    // Handed over last: a non-null `strom_` means container, decoder, packet and frame are all
    // there.
    strom_ = std::move(s);
    return 0;
}

bool V4L2Kamera::oeffnen() {
    if (strom_) {  // still open from einrichten
        unterbrochen_ = false;
        return true;
    }
    if (geraet_.empty()) return false;
    return oeffnenIntern() == 0;
}

QImage V4L2Kamera::lesen() {
    if (!strom_) return {};
    Strom& s = *strom_;
    for (;;) {
        // Checked on each pass, so an interrupt is noticed after at most one wait of `kTakt` while
        // the device has nothing to give.
        if (unterbrochen_.exchange(false)) return {};
        const int r = ff::av_read_frame(s.behaelter.get(), s.paket.get());
        if (r == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(kTakt);
            continue;
        }
        if (r < 0) return {};
        if (s.paket->stream_index != s.index) {
            ff::av_packet_unref(s.paket.get());
            continue;
        }
        const int gesendet = ff::avcodec_send_packet(s.dekoder.get(), s.paket.get());
        // The decoder keeps its own reference to what it needs, so the packet is released before
        // any of the exits below.
        ff::av_packet_unref(s.paket.get());
        // Damaged data cost one picture and not the stream; other decoder errors end it.
        if (gesendet < 0 && gesendet != AVERROR_INVALIDDATA) return {};
        if (ff::avcodec_receive_frame(s.dekoder.get(), s.rahmen.get()) < 0) continue;  // a damaged frame is dropped
        const AVFrame* f = s.rahmen.get();
        QImage bild;
        // Limits the allocation to 8192 x 8192 x 4 bytes, 256 MB; a larger picture is skipped and
        // reading goes on.
        if (f->width > 0 && f->height > 0 && f->width <= 8192 && f->height <= 8192) {
            // Source and target have the same size, so only the colours are converted and the
            // simplest scaling method will do.
            const bool wandler = bgraWandlerFuer(s.skalierer, f, f->width, f->height, SWS_POINT);
            bild = QImage(f->width, f->height, QImage::Format_RGB32);
            if (wandler && !bild.isNull() && bgraSkalieren(s.skalierer.get(), f, bild, s.platz)) {
                bild = bild.mirrored(true, false);
            } else {
                bild = QImage();
            }
        }
        ff::av_frame_unref(s.rahmen.get());
        if (!bild.isNull()) return bild;
    }
}

void V4L2Kamera::unterbrechen() { unterbrochen_ = true; }

// Dropping the stream closes the device; `geraet_` stays, so the next `oeffnen` finds the same
// camera.
void V4L2Kamera::schliessen() { strom_.reset(); }
