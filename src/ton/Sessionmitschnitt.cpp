/*
 * Records a session as headerless 32-bit floats in the private folder, with the sample rate in a
 * small file beside it, and exports it as a finished audio file. `anhaengen` keeps the sample
 * count and the peak up to date while writing, so `exportieren` knows the gain without a first
 * pass over the data. After a crash, `verwaiste` lists recordings in left folders, and
 * `uebernehmen` moves one into this process's folder and works out count and peak again.
 * Destroying the object deletes its raw file, so an export has to come first.
 */
#include "Sessionmitschnitt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "Audioschreiber.h"
#include "Normalisierung.h"

static_assert(std::endian::native == std::endian::little,
              "the raw session file is little-endian and written as it is in memory");

SessionFehler SessionFehler::anlegen(const std::string& grund) {
    return {Art::anlegen, "Sessiondatei kann nicht angelegt werden: " + grund};
}
SessionFehler SessionFehler::schreiben(const std::string& grund) {
    return {Art::schreiben, "Session-Mitschnitt angehalten, Schreiben fehlgeschlagen: " + grund};
}
SessionFehler SessionFehler::lesen(const std::string& grund) {
    return {Art::lesen, "Sessiondatei nicht lesbar: " + grund};
}

namespace {

constexpr const char* kSessionmitschnittVorsilbe = "Vindora-Session-";
constexpr const char* kRohEndung = ".f32";
constexpr int64_t kBlock = 65536;  // samples per export block (262,144 bytes)
// A fixed name does no harm inside a folder private to one process, and it lets `verwaiste` find
// left previews.
constexpr const char* kVorhoerName = "Vindora-Session-anhoeren.wav";

class Lesedatei {
public:
    explicit Lesedatei(const std::filesystem::path& p)
        : fd_(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) {}
    ~Lesedatei() {
        if (fd_ >= 0) ::close(fd_);  // a read handle: nothing to lose on close
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads exactly `laenge` bytes; false at a premature end (errno 0) or error.
bool liesGanz(int fd, void* ziel, size_t laenge) {
    auto p = static_cast<uint8_t*>(ziel);
    while (laenge > 0) {
        const ssize_t n = ::read(fd, p, laenge);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // read leaves errno alone at the end of a file; 0 lets `fehlerText` tell a short file
            // from a failed read.
            if (n == 0) errno = 0;
            return false;
        }
        p += n;
        laenge -= static_cast<size_t>(n);
    }
    return true;
}

std::string fehlerText(int nummer) { return nummer ? std::strerror(nummer) : "Datei zu kurz"; }

// Looks at the entry itself, so a symlink does not count as a regular file. `info` stays filled
// for callers that need the size.
bool istEigeneDatei(const std::filesystem::path& p, struct stat& info) {
    return ::lstat(p.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid();
}

}  // namespace

// The folder is fetched in a lambda because its exception has to be turned into a SessionFehler
// before the other constructor is entered.
Sessionmitschnitt::Sessionmitschnitt(double abtastrate) : Sessionmitschnitt(abtastrate, [] () -> const Privatordner& {
    try {
        return Privatordner::prozess();
    } catch (const std::system_error& e) {
        throw SessionFehler::anlegen(e.what());
    }
}()) {}

Sessionmitschnitt::Sessionmitschnitt(double abtastrate, const Privatordner& ordner)
    : abtastrate_(abtastrate), ordner_(ordner.pfad()) {
    roh_ = ordner_ / (kSessionmitschnittVorsilbe + neueUuid() + kRohEndung);
    try {
        fd_ = neueDateiExklusiv(roh_, 0600);
    } catch (const std::system_error& e) {
        throw SessionFehler::anlegen(e.what());
    }
    // The destructor does not run when this constructor throws, so the new file is closed and
    // deleted here.
    try {
        rateNotieren();
    } catch (...) {
        ::close(fd_);
        ::unlink(roh_.c_str());
        throw;
    }
}

// Takes over a left recording by renaming it, so no samples are copied however long it is. Count
// and peak are not stored anywhere and are worked out from the file.
Sessionmitschnitt::Sessionmitschnitt(Uebernahme, const Verwaist& verwaist, const Privatordner& ordner)
    : abtastrate_(verwaist.abtastrate), ordner_(ordner.pfad()) {
    roh_ = ordner_ / (kSessionmitschnittVorsilbe + neueUuid() + kRohEndung);
    if (::rename(verwaist.roh.c_str(), roh_.c_str()) != 0) throw SessionFehler::lesen(std::strerror(errno));
    // The old rate note stays in its folder until all this has succeeded; on failure the recording
    // goes back beside it and can be found again.
    try {
        rateNotieren();
        Lesedatei datei(roh_);
        if (datei.fd() < 0) throw SessionFehler::lesen(std::strerror(errno));
        struct stat info {};
        if (::fstat(datei.fd(), &info) != 0) throw SessionFehler::lesen(std::strerror(errno));
        // A torn last sample is not counted: 10 bytes give 2 samples.
        anzahl_ = static_cast<int64_t>(info.st_size) / 4;
        // The peak over the data only: holes of a sparse file read as zeros.
        std::vector<float> block(kBlock);
        const off_t ende = static_cast<off_t>(anzahl_) * 4;
        off_t stelle = 0;
        while (stelle < ende) {
            off_t daten = ::lseek(datei.fd(), stelle, SEEK_DATA);
            // The search for data fails when only a hole is left up to the end; zeros cannot raise
            // the peak, so the scan can stop.
            if (daten < 0 || daten >= ende) break;
            // Back to the start of a sample, so that the floats are read aligned: 4098 becomes
            // 4096.
            daten -= daten % 4;
            off_t loch = ::lseek(datei.fd(), daten, SEEK_HOLE);
            if (loch < 0 || loch > ende) loch = ende;
            // The search for the hole has moved the file position, and `liesGanz` reads from the
            // current one.
            if (::lseek(datei.fd(), daten, SEEK_SET) < 0) throw SessionFehler::lesen(std::strerror(errno));
            for (off_t p = daten; p < loch;) {
                // Rounded up so that a sample reaching into the hole is still read: 10 bytes give
                // 3 samples. The next line keeps this within the whole samples of the file.
                const int64_t n = std::min<int64_t>(kBlock, (loch - p + 3) / 4);
                const int64_t ganz = std::min<int64_t>(n, (ende - p) / 4);
                if (ganz <= 0) break;
                if (!liesGanz(datei.fd(), block.data(), static_cast<size_t>(ganz) * 4))
                    throw SessionFehler::lesen(fehlerText(errno));
                for (int64_t i = 0; i < ganz; ++i) {
                    const float b = std::fabs(block[static_cast<size_t>(i)]);
                    if (b > spitze_) spitze_ = b;
                }
                p += static_cast<off_t>(ganz) * 4;
            }
            stelle = loch;
        }
    } catch (...) {
        ::rename(roh_.c_str(), verwaist.roh.c_str());  // leave it where it was found
        ::unlink(rateDatei(roh_).c_str());
        throw;
    }
    ::unlink(rateDatei(verwaist.roh).c_str());
}

// Removes the recording together with its rate note, whether or not it was exported.
Sessionmitschnitt::~Sessionmitschnitt() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(roh_.c_str());
    ::unlink(rateDatei(roh_).c_str());
}

// Same folder and name with another extension, so either file leads to the other without a list.
std::filesystem::path Sessionmitschnitt::rateDatei(const std::filesystem::path& roh) {
    std::filesystem::path p = roh;
    p.replace_extension(".rate");
    return p;
}

// The raw file has no header; a crashed session is only usable with its rate.
void Sessionmitschnitt::rateNotieren() {
    int fd;
    try {
        fd = neueDateiExklusiv(rateDatei(roh_), 0600);
    } catch (const std::system_error& e) {
        throw SessionFehler::anlegen(e.what());
    }
    char text[64];
    // 17 significant digits bring a double back exactly when it is read again.
    const int laenge = std::snprintf(text, sizeof text, "%.17g\n", abtastrate_);
    const bool gut = laenge > 0 && ::write(fd, text, static_cast<size_t>(laenge)) == laenge;
    // Kept because the close below may overwrite the errno of a failed write.
    const int nummer = errno;
    if (::close(fd) != 0 || !gut) {
        ::unlink(rateDatei(roh_).c_str());
        throw SessionFehler::anlegen(std::strerror(gut ? errno : nummer));
    }
}

// Does nothing once the file is closed, be it by `abschliessen` or by an earlier failure, so a
// write error is thrown once and later calls are quiet. What was written before an error still
// counts and can be exported.
void Sessionmitschnitt::anhaengen(std::span<const float> werte) {
    if (fd_ < 0 || werte.empty()) return;
    const auto* p = reinterpret_cast<const uint8_t*>(werte.data());
    const size_t gesamt = werte.size_bytes();
    size_t geschrieben = 0;
    int fehler = 0;
    while (geschrieben < gesamt) {
        const ssize_t n = ::write(fd_, p + geschrieben, gesamt - geschrieben);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing without an error is treated as a full disk; going on
            // could loop forever.
            fehler = n < 0 ? errno : ENOSPC;
            break;
        }
        geschrieben += static_cast<size_t>(n);
    }
    // If 10 of 16 bytes were written, 2 samples count and the 2 bytes left over are cut off below.
    const size_t ganz = geschrieben / 4;
    for (size_t i = 0; i < ganz; ++i) {
        const float b = std::fabs(werte[i]);
        // A NaN compares false and so does not become the peak.
        if (b > spitze_) spitze_ = b;
    }
    anzahl_ += static_cast<int64_t>(ganz);
    if (!fehler) return;
    // Keep the file exactly `anzahl` samples long: drop a torn last sample.
    if (geschrieben % 4 != 0) ::ftruncate(fd_, static_cast<off_t>(anzahl_) * 4);
    ::close(fd_);
    fd_ = -1;
    throw SessionFehler::schreiben(std::strerror(fehler));
}

void Sessionmitschnitt::abschliessen() {
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before anything can throw, so neither a second call nor the destructor closes the
    // descriptor again.
    fd_ = -1;
    // The first error is the one reported; the file is closed in either case.
    int fehler = ::fdatasync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && !fehler) fehler = errno;
    if (fehler) throw SessionFehler::schreiben(std::strerror(fehler));
}

float Sessionmitschnitt::verstaerkung() const {
    // Where no factor is given, the recording is exported unchanged.
    return Normalisierung::faktor(spitze_, Normalisierung::ziel).value_or(1.0f);
}

void Sessionmitschnitt::exportieren(const std::filesystem::path& nach, Audioformat format) const {
    // Opens the file anew, so reading starts at the first sample and does not touch the writing
    // descriptor.
    Lesedatei datei(roh_);
    if (datei.fd() < 0) throw SessionFehler::lesen(std::strerror(errno));
    // Checked before the writer is made, so a recording too long for the format does not touch the
    // target.
    if (anzahl_ > Audioformate::hoechsteAnzahl(format)) throw AudioschreibFehler::zuLang(format);

    const float faktor = verstaerkung();
    // Files in the private folder stay private; exports elsewhere get the
    // usual permissions.
    const mode_t modus = nach.parent_path() == ordner_ ? 0600 : 0666;
    auto schreiber = Audioformate::stueckSchreiber(format, abtastrate_, nach, modus);
    // No larger than the recording, but at least one element. 150000 samples go out as 65536,
    // 65536 and 18928.
    std::vector<float> block(static_cast<size_t>(std::min<int64_t>(kBlock, std::max<int64_t>(anzahl_, 1))));
    for (int64_t rest = anzahl_; rest > 0;) {
        const int64_t n = std::min<int64_t>(rest, static_cast<int64_t>(block.size()));
        if (!liesGanz(datei.fd(), block.data(), static_cast<size_t>(n) * 4))
            throw SessionFehler::lesen(fehlerText(errno));
        if (faktor != 1.0f)
            for (int64_t i = 0; i < n; ++i) block[static_cast<size_t>(i)] *= faktor;
        schreiber->schreibe(std::span<const float>(block.data(), static_cast<size_t>(n)));
        rest -= n;
    }
    schreiber->abschliessen();
}

std::filesystem::path Sessionmitschnitt::vorhoerDatei() {
    return Privatordner::prozess().pfad() / kVorhoerName;
}

// Besides listing, this clears up: a folder without any recording of this user is removed. One
// whose recording has no usable rate is kept but not listed.
std::vector<Sessionmitschnitt::Verwaist> Sessionmitschnitt::verwaiste(const std::filesystem::path& basis) {
    std::vector<Verwaist> ergebnis;
    const std::string vorsilbe = kSessionmitschnittVorsilbe;
    for (const auto& ordner : Privatordner::verlassene(basis)) {
        // A preview is only a copy of its recording: it goes in any case.
        struct stat vorhoer {};
        const std::filesystem::path vorhoerPfad = ordner / kVorhoerName;
        if (istEigeneDatei(vorhoerPfad, vorhoer)) ::unlink(vorhoerPfad.c_str());
        bool etwas = false;
        std::error_code fehler;
        for (const auto& eintrag : std::filesystem::directory_iterator(ordner, fehler)) {
            const std::filesystem::path& p = eintrag.path();
            const std::string name = p.filename().string();
            if (name.compare(0, vorsilbe.size(), vorsilbe) != 0 || p.extension() != kRohEndung) continue;
            struct stat info {};
            if (!istEigeneDatei(p, info)) continue;
            etwas = true;  // kept even without a readable rate note
            FILE* notiz = std::fopen(rateDatei(p).c_str(), "re");
            double rate = 0;
            if (notiz) {
                if (std::fscanf(notiz, "%lf", &rate) != 1) rate = 0;
                std::fclose(notiz);
            }
            // Written as a negation so that NaN is refused too; infinity is caught by the second
            // test.
            if (!(rate > 0) || !std::isfinite(rate)) continue;
            ergebnis.push_back({p, rate, static_cast<int64_t>(info.st_size) / 4});
        }
        // If the folder could not be listed, `etwas` proves nothing and the folder stays.
        if (!etwas && !fehler) Privatordner::entfernen(ordner);
    }
    return ergebnis;
}

std::unique_ptr<Sessionmitschnitt> Sessionmitschnitt::uebernehmen(const Verwaist& verwaist) {
    const Privatordner* ordner = nullptr;
    try {
        ordner = &Privatordner::prozess();
    } catch (const std::system_error& e) {
        // Reported as a reading error, since the caller wants an existing recording and not a new
        // one.
        throw SessionFehler::lesen(e.what());
    }
    return uebernehmen(verwaist, *ordner);
}

std::unique_ptr<Sessionmitschnitt> Sessionmitschnitt::uebernehmen(const Verwaist& verwaist,
                                                                  const Privatordner& ordner) {
    // If the takeover throws, the code below is not reached and the left folder is not removed.
    auto s = std::unique_ptr<Sessionmitschnitt>(new Sessionmitschnitt(Uebernahme{}, verwaist, ordner));
    // The left folder goes once nothing rescuable is in it any more.
    const std::filesystem::path alt = verwaist.roh.parent_path();
    // Goes by the extension alone, so a recording that `verwaiste` left out for want of a rate
    // keeps the folder too.
    bool weitere = false;
    std::error_code fehler;
    for (const auto& eintrag : std::filesystem::directory_iterator(alt, fehler))
        if (eintrag.path().extension() == kRohEndung) weitere = true;
    if (!weitere && !fehler) Privatordner::entfernen(alt);
    return s;
}
