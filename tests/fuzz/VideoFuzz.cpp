// The video file reader on any bytes: the duration, then a section of up to
// a second with its sound, as a load does. Whatever the bytes, each ends in
// a value or a Videofehler, never a crash; a section has exactly the
// pictures and samples its length asks for, all pictures of one even size
// within the turntable's caps, every sample finite. libFuzzer's
// -malloc_limit_mb, -rss_limit_mb and -timeout (set by laufen.sh) catch a
// file that makes the reader allocate or work past its caps.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

#include "FFmpegLaden.h"
#include "Speicherdatei.h"
#include "Videodatei.h"

namespace {

void videoFuzzPruefen(const Videodatei::Ergebnis& e, double sekunden, double abtastrate) {
    const double fps = Videodatei::bildrate(sekunden);
    if (e.bilderJeSekunde != fps) std::abort();
    if (static_cast<int64_t>(e.bilder.size()) != Videodatei::bildanzahl(sekunden, fps)) std::abort();
    const QSize groesse = e.bilder.front().size();
    if (groesse.width() < 2 || groesse.height() < 2 || groesse.width() % 2 != 0 || groesse.height() % 2 != 0 ||
        groesse.width() > Videodatei::kBreite || groesse.height() > Videodatei::kHoehe)
        std::abort();
    for (const QImage& b : e.bilder)
        if (b.size() != groesse || b.format() != QImage::Format_RGB32) std::abort();
    if (static_cast<int64_t>(e.ton.size()) != std::llround(sekunden * abtastrate)) std::abort();
    for (const float w : e.ton)
        if (!std::isfinite(w)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t n) {
    static Speicherdatei datei("video");
    static const bool still = [] {
        ff::av_log_set_level(AV_LOG_QUIET);  // FFmpeg's lines about broken input are no news here
        return true;
    }();
    (void)still;
    datei.fuellen(daten, n);
    double sekunden = 1.0;
    try {
        const double d = Videodatei::dauer(datei.pfad());
        if (!(d >= 0)) std::abort();
        sekunden = std::clamp(d, 0.05, 1.0);
    } catch (const Videofehler&) {
    }
    const double abtastrate = 48000.0;
    try {
        videoFuzzPruefen(Videodatei::lesen(datei.pfad(), 0.0, sekunden, abtastrate), sekunden, abtastrate);
    } catch (const Videofehler&) {
    }
    return 0;
}
