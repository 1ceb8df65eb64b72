/*
 * Resolves FFmpeg functions by name at run time. One table holds a file name and a handle for each
 * library: `funktion` opens the library on demand, keeps the handle and looks up the symbol, while
 * `geladen` only reads the handles. Both take the same mutex, since callers on several threads
 * share the table.
 */
#include "FFmpegLaden.h"

#include <dlfcn.h>

#include <array>
#include <mutex>
#include <string>

namespace ff {

namespace {

struct FFmpegLadenBibliothek {
    const char* datei;  // the major version the headers are of
    void* griff = nullptr;
};

#define VINDORA_FF_SO(name, major) "lib" #name ".so." AV_STRINGIFY(major)

std::mutex ffmpegLadenSperre;
// Same order as the enum Bibliothek, whose value is the index here: swscale is 5, the last of the
// 6 entries.
std::array<FFmpegLadenBibliothek, 6> ffmpegLadenBibliotheken{{
    {VINDORA_FF_SO(avutil, LIBAVUTIL_VERSION_MAJOR)},
    {VINDORA_FF_SO(avcodec, LIBAVCODEC_VERSION_MAJOR)},
    {VINDORA_FF_SO(avformat, LIBAVFORMAT_VERSION_MAJOR)},
    {VINDORA_FF_SO(avdevice, LIBAVDEVICE_VERSION_MAJOR)},
    {VINDORA_FF_SO(swresample, LIBSWRESAMPLE_VERSION_MAJOR)},
    {VINDORA_FF_SO(swscale, LIBSWSCALE_VERSION_MAJOR)},
}};

}  // namespace

void* funktion(Bibliothek bib, const char* name) {
    std::lock_guard sperre(ffmpegLadenSperre);
    auto& b = ffmpegLadenBibliotheken[static_cast<size_t>(bib)];
    // A failed open leaves the handle null, so the next call tries again.
    if (!b.griff) {
        // Local: nothing of FFmpeg's (or its codecs') names may take the
        // place of a name the program already resolved.
        b.griff = dlopen(b.datei, RTLD_LAZY | RTLD_LOCAL);
        if (!b.griff) {
            const char* fehler = dlerror();
            throw FFmpegFehlt(std::string("FFmpeg nicht ladbar: ") + (fehler ? fehler : b.datei));
        }
    }
    dlerror();
    void* f = dlsym(b.griff, name);
    if (!f) throw FFmpegFehlt(std::string("FFmpeg ohne ") + name + " in " + b.datei);
    return f;
}

bool geladen() {
    std::lock_guard sperre(ffmpegLadenSperre);
    for (const auto& b : ffmpegLadenBibliotheken)
        if (b.griff) return true;
    return false;
}

}  // namespace ff
