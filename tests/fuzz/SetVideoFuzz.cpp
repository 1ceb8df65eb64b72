// A set folder's "video" folder on any content: the bytes are "quelle.txt",
// then, after each line "--bild", the next frame ("0001.jpg", "0002.jpg",
// ...). Reading it ends in pictures or none, never a crash: every frame is
// either a picture within the turntable's caps or counted unreadable, and
// the source name is bounded.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "AppModell.h"
#include "PrivatesHeim.h"
#include "Videodatei.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSetVideoTrenner = "\n--bild\n";
// More frames than this in one input only cost time.
constexpr int kSetVideoHoechstens = 16;

const fs::path& setVideoOrdner() {
    static const fs::path ordner = [] {
        // Inside the runner's scratch folder (TMPDIR), which goes when the run ends.
        const char* tmp = std::getenv("TMPDIR");
        const std::string heim = privatesHeim(std::string(tmp && *tmp ? tmp : "/tmp") + "/vindora-fuzz-XXXXXX");
        if (heim.empty()) std::abort();
        const fs::path o = fs::path(heim) / "Set.vindora";
        fs::create_directories(o / "video");
        return o;
    }();
    return ordner;
}

void setVideoSchreiben(const fs::path& p, std::string_view inhalt) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t n) {
    const fs::path& ordner = setVideoOrdner();
    const fs::path d = ordner / "video";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(d, ec)) fs::remove(e.path(), ec);

    const std::string_view alles(reinterpret_cast<const char*>(daten), n);
    size_t anfang = 0;
    int bilder = 0;
    for (int teil = 0; teil <= kSetVideoHoechstens; ++teil) {
        const size_t ende = alles.find(kSetVideoTrenner, anfang);
        const std::string_view stueck =
            alles.substr(anfang, ende == std::string_view::npos ? std::string_view::npos : ende - anfang);
        if (teil == 0) {
            setVideoSchreiben(d / "quelle.txt", stueck);
        } else {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.jpg", teil);
            setVideoSchreiben(d / name, stueck);
            ++bilder;
        }
        if (ende == std::string_view::npos) break;
        anfang = ende + kSetVideoTrenner.size();
    }

    const std::optional<AppModell::SetVideo> v = AppModell::videoAusSetLesen(ordner);
    if (!v) std::abort();  // the folder is there
    if (v->zuviel != 0 || v->unlesbar < 0 ||
        static_cast<int64_t>(v->bilder.size()) + v->unlesbar != static_cast<int64_t>(bilder))
        std::abort();
    if (v->quelle.size() > 4096) std::abort();
    for (const QImage& b : v->bilder)
        if (b.isNull() || b.format() != QImage::Format_RGB32 || b.width() > Videodatei::kBreite ||
            b.height() > Videodatei::kHoehe)
            std::abort();
    return 0;
}
