// The audio-file import on any bytes: the core WAV reader, then FFmpeg.
// Whatever the bytes, the import ends in samples or an AudiodateiFehler,
// never a crash; its samples are finite and within the caller's limit.
// libFuzzer's -malloc_limit_mb and -rss_limit_mb (set by laufen.sh) catch an
// allocation or a memory peak past FFmpeg's cap, -timeout a read that the
// import's own time limits do not stop.

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

#include "Audiodatei.h"
#include "Speicherdatei.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t n) {
    static Speicherdatei datei("import");
    datei.fuellen(daten, n);
    // Ten seconds at 48 kHz: the duration cap holds at every rate.
    const Audiodatei::Grenze grenze{480000, 48000.0};
    try {
        const Audiodatei::Inhalt inhalt = Audiodatei::lese(datei.pfad(), grenze);
        if (!(inhalt.abtastrate >= WavDatei::kKleinsteRate && inhalt.abtastrate <= WavDatei::kGroessteRate))
            std::abort();
        const double hoechstens = std::ceil(10.0 * inhalt.abtastrate);
        if (static_cast<double>(inhalt.werte.size()) > hoechstens) std::abort();
        for (const float w : inhalt.werte)
            if (!std::isfinite(w)) std::abort();
    } catch (const AudiodateiFehler&) {
    }
    return 0;
}
