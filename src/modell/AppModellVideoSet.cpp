// The video turntable's pictures in a set folder: the subfolder "video"
// with one JPEG file per frame ("0001.jpg", ...) and "quelle.txt", the name
// of the frames' source.
//
// Frames are encoded into memory and written with checked system calls, so
// a frame the disk refuses is noticed, counted and reported, never lost in
// silence. Encoding and decoding run on a few threads at once; the main
// thread only waits for them. A set folder may come from anywhere: only
// regular files are read, each at most `kHoechstensBytes`, at most
// `kHoechstensBilder` of them (the rest are counted), pictures wider or
// taller than the turntable keeps are scaled down while they are decoded,
// and a picture the decoder reports damaged counts as unreadable.

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>

#include "AppModell.h"
#include "Jpegbild.h"
#include "ModellTexte.h"
#include "Plattenkiste.h"
#include "Videodatei.h"
#include "Videoplatte.h"

namespace fs = std::filesystem;

namespace {

// The JPEG quality of a frame (0.85 on the scale 0 ... 1).
constexpr int kQualitaet = 85;
// More frames than any section or recording holds are not read.
constexpr size_t kHoechstensBilder = Videodatei::kHoechstePaare + 1;
constexpr int64_t kHoechstensBytes = int64_t{16} << 20;
constexpr int64_t kHoechstensQuelle = 4096;
constexpr size_t kFaeden = 4;

fs::path bildName(const fs::path& d, size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "%04zu.jpg", i + 1);
    return d / name;
}

// Writes `bytes` to a new file; false (and no file left) when any step fails.
bool neueDatei(const fs::path& p, const char* daten, qsizetype anzahl) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool gut = true;
    while (gut && anzahl > 0) {
        const ssize_t n = ::write(fd, daten, static_cast<size_t>(anzahl));
        if (n < 0 && errno == EINTR) continue;
        gut = n > 0;
        if (gut) {
            daten += n;
            anzahl -= n;
        }
    }
    gut = (::close(fd) == 0) && gut;
    if (!gut) ::unlink(p.c_str());
    return gut;
}

bool bildSchreiben(const QImage& bild, const fs::path& p) {
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    QImageWriter schreiber(&puffer, "jpeg");
    schreiber.setQuality(kQualitaet);
    if (!schreiber.write(bild)) return false;
    return neueDatei(p, bytes.constData(), bytes.size());
}

bool regulaer(const fs::path& p, int64_t hoechstens) {
    std::error_code ec;
    const fs::file_status s = fs::symlink_status(p, ec);
    if (ec || !fs::is_regular_file(s)) return false;
    const auto groesse = fs::file_size(p, ec);
    return !ec && static_cast<int64_t>(groesse) <= hoechstens;
}

// The whole file, when it is a regular file of at most `hoechstens` bytes
// (a link is not followed).
std::optional<QByteArray> dateiLesen(const fs::path& p, int64_t hoechstens) {
    if (!regulaer(p, hoechstens)) return std::nullopt;
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > hoechstens) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than the file holds shows whether it grew meanwhile.
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype n = 0;
    bool gut = true;
    while (gut && n < bytes.size()) {
        const ssize_t r = ::read(fd, bytes.data() + n, static_cast<size_t>(bytes.size() - n));
        if (r < 0 && errno == EINTR) continue;
        gut = r >= 0;
        if (r <= 0) break;
        n += r;
    }
    ::close(fd);
    if (!gut || n > st.st_size) return std::nullopt;
    bytes.truncate(n);
    return bytes;
}

// A frame at the turntable's size; a damaged one counts as unreadable.
QImage bildLesen(const fs::path& p) {
    const std::optional<QByteArray> bytes = dateiLesen(p, kHoechstensBytes);
    if (!bytes) return {};
    return jpegbildLesen(*bytes, Videodatei::Grenzen{}.seite);
}

std::string quelleLesen(const fs::path& p) {
    std::optional<QByteArray> bytes = dateiLesen(p, kHoechstensQuelle);
    if (!bytes) return "Set";
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError()) return "Set";
    return text.toStdString();
}

// Runs `arbeit(i)` for every i below `anzahl`, spread over a few threads.
template <class Arbeit>
void verteilt(size_t anzahl, Arbeit&& arbeit) {
    const size_t faeden = std::clamp<size_t>(anzahl / 16, 1, kFaeden);
    std::vector<std::future<void>> laeufe;
    for (size_t t = 1; t < faeden; ++t)
        laeufe.push_back(std::async(std::launch::async, [&, t] {
            for (size_t i = t; i < anzahl; i += faeden) arbeit(i);
        }));
    for (size_t i = 0; i < anzahl; i += faeden) arbeit(i);
    for (auto& l : laeufe) l.get();
}

}  // namespace

int64_t AppModell::videoInsSet(const fs::path& ordner) {
    const fs::path d = ordner / "video";
    std::error_code ec;
    if (fs::exists(fs::symlink_status(d, ec)) && !Plattenkiste::wegwerfen(d))
        throw std::runtime_error(
            Modelltext::satz("Der alte Ordner „video“ lässt sich nicht in den Papierkorb legen.").toStdString());
    if (!video_) return 0;
    fs::create_directories(d);

    const std::vector<QImage>& bilder = video_->bilder();
    std::vector<char> geschrieben(bilder.size(), 0);
    verteilt(bilder.size(), [&](size_t i) { geschrieben[i] = bildSchreiben(bilder[i], bildName(d, i)) ? 1 : 0; });
    const auto verloren = static_cast<int64_t>(std::count(geschrieben.begin(), geschrieben.end(), 0));

    const std::string& quelle = video_->quelle();
    const fs::path q = d / "quelle.txt";
    if (!neueDatei(q, quelle.data(), static_cast<qsizetype>(quelle.size())))
        throw fs::filesystem_error("quelle.txt", q, std::error_code(errno, std::generic_category()));
    if (verloren > 0)
        protokoll("Set: " + std::to_string(verloren) + " von " + std::to_string(bilder.size()) +
                  " Videobildern nicht geschrieben");
    return verloren;
}

std::optional<AppModell::SetVideo> AppModell::videoAusSetLesen(const fs::path& ordner) {
    const fs::path d = ordner / "video";
    std::error_code ec;
    fs::directory_iterator it(d, ec);
    if (ec) return std::nullopt;
    std::vector<std::string> namen;
    for (const fs::directory_iterator ende; it != ende; it.increment(ec)) {
        if (ec) return std::nullopt;
        std::string name = it->path().filename().string();
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) namen.push_back(std::move(name));
    }
    std::sort(namen.begin(), namen.end());

    SetVideo v;
    const size_t anzahl = std::min(namen.size(), kHoechstensBilder);
    v.zuviel = static_cast<int64_t>(namen.size() - anzahl);
    std::vector<QImage> gelesen(anzahl);
    verteilt(anzahl, [&](size_t i) { gelesen[i] = bildLesen(d / namen[i]); });
    for (QImage& b : gelesen) {
        if (b.isNull())
            ++v.unlesbar;
        else
            v.bilder.push_back(std::move(b));
    }
    v.quelle = quelleLesen(d / "quelle.txt");
    return v;
}

void AppModell::videoAusSet(const fs::path& ordner) { videoAusSetUebernehmen(videoAusSetLesen(ordner)); }

void AppModell::videoAusSetUebernehmen(std::optional<SetVideo> gelesen) {
    if (!gelesen) {
        setzen(video_, std::shared_ptr<const Videoplatte>(), &AppModell::videoGeaendert);
        return;
    }
    // Every frame left out, for whatever reason, is reported in one line.
    if (gelesen->unlesbar > 0 || gelesen->zuviel > 0) {
        std::string zeile = "Set: ";
        if (gelesen->unlesbar > 0) zeile += std::to_string(gelesen->unlesbar) + " Videobilder nicht lesbar";
        if (gelesen->unlesbar > 0 && gelesen->zuviel > 0) zeile += ", ";
        if (gelesen->zuviel > 0)
            zeile += std::to_string(gelesen->zuviel) + " Videobilder über " + std::to_string(kHoechstensBilder) +
                     " hinaus";
        protokoll(zeile + ", übersprungen");
    }
    std::shared_ptr<const Videoplatte> neu;
    if (!gelesen->bilder.empty())
        neu = std::make_shared<Videoplatte>(std::move(gelesen->bilder), std::move(gelesen->quelle));
    setzen(video_, std::move(neu), &AppModell::videoGeaendert);
    videoAntrieb_.zuruecksetzen();
}
