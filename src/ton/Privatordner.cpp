/*
 * Gives a process a folder of its own and lets later processes tell a folder in use from a left
 * one. The constructor makes the folder, then the lock file, then takes the lock, and the object
 * holds that descriptor until it is destroyed. `verlassene` reads the same marks from outside:
 * name, type, owner, mode and finally whether the lock can be had. `entfernen` checks the folder
 * again before it deletes, since time may have passed since the scan.
 */
#include "Privatordner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

namespace {

constexpr const char* kVorsilbe = "Vindora-";
constexpr const char* kSperrdatei = "belegt";

// lstat does not follow links, so a symlink to a private folder is refused. The mask 07777 takes
// in the setuid, setgid and sticky bits: 0700 passes, 01700 does not.
bool istEigenerPrivatordner(const std::filesystem::path& ordner) {
    struct stat info {};
    if (::lstat(ordner.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

// Empty and made less than a minute ago: perhaps a folder another process
// is setting up (its lock file is the first thing in it).
bool werdend(const std::filesystem::path& ordner) {
    struct stat info {};
    // A modification time in the future gives a negative age and so counts as young.
    if (::lstat(ordner.c_str(), &info) != 0 || ::time(nullptr) - info.st_mtime >= 60) return false;
    std::error_code fehler;
    return std::filesystem::is_empty(ordner, fehler) && !fehler;
}

std::system_error systemFehler(int nummer, const std::filesystem::path& datei) {
    return std::system_error(nummer, std::generic_category(), datei.string());
}

}  // namespace

Privatordner& Privatordner::prozess() {
    // When the constructor throws, the static stays unmade and the next call tries again.
    static Privatordner ordner(basis());
    return ordner;
}

Privatordner::Privatordner(const std::filesystem::path& basisOrdner) {
    std::string vorlage = (basisOrdner / (std::string(kVorsilbe) + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X in place, so `vorlage` holds the real path
    // afterwards.
    if (!::mkdtemp(vorlage.data())) throw systemFehler(errno, vorlage);
    pfad_ = vorlage;
    ::chmod(pfad_.c_str(), 0700);  // mkdir honours the umask; the scan relies on exactly 0700
    sperre_ = neueDateiExklusiv(pfad_ / kSperrdatei, 0600);
    if (::flock(sperre_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because the clean-up calls below may overwrite errno.
        const int nummer = errno;
        ::close(sperre_);
        ::unlink((pfad_ / kSperrdatei).c_str());
        ::rmdir(pfad_.c_str());
        throw systemFehler(nummer, pfad_ / kSperrdatei);
    }
}

Privatordner::~Privatordner() {
    ::unlink((pfad_ / kSperrdatei).c_str());
    ::close(sperre_);
    ::rmdir(pfad_.c_str());  // fails, as it should, while rescuable files remain
}

std::filesystem::path Privatordner::basis() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) {
        std::error_code fehler;
        // With an error code instead of an exception, a TMPDIR that cannot be examined counts as
        // no folder and /tmp is used.
        if (std::filesystem::is_directory(tmp, fehler)) return tmp;
    }
    return "/tmp";
}

std::vector<std::filesystem::path> Privatordner::verlassene(const std::filesystem::path& basisOrdner) {
    std::vector<std::filesystem::path> ergebnis;
    std::error_code fehler;
    std::filesystem::directory_iterator it(basisOrdner, fehler);
    if (fehler) return ergebnis;
    const std::string vorsilbe = kVorsilbe;
    for (const auto& eintrag : it) {
        const std::string name = eintrag.path().filename().string();
        // The prefix has 8 characters and mkdtemp fills in 6, so a name must be exactly 14 long.
        if (name.size() != vorsilbe.size() + 6 || name.compare(0, vorsilbe.size(), vorsilbe) != 0) continue;
        if (!istEigenerPrivatordner(eintrag.path())) continue;
        // flock belongs to the open file description, so this fresh open collides with the lock
        // even when the owner is this very process.
        const int fd = ::open((eintrag.path() / kSperrdatei).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            // A live owner (this process included) holds the lock.
            const bool frei = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            if (!frei) continue;
        } else if (errno != ENOENT || werdend(eintrag.path())) {
            // Without a lock file the folder is left over, or another
            // process is making it right now: then it is still empty.
            continue;
        }
        ergebnis.push_back(eintrag.path());
    }
    return ergebnis;
}

void Privatordner::entfernen(const std::filesystem::path& ordner) {
    if (!istEigenerPrivatordner(ordner)) return;
    std::error_code fehler;
    std::filesystem::directory_iterator it(ordner, fehler);
    if (fehler) return;
    for (const auto& eintrag : it) {
        struct stat info {};
        // Subfolders are left alone; with one inside, the rmdir below fails and the folder stays.
        if (::lstat(eintrag.path().c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            ::unlink(eintrag.path().c_str());
    }
    ::rmdir(ordner.c_str());
}

int neueDateiExklusiv(const std::filesystem::path& datei, mode_t modus) {
    for (;;) {
        const int fd = ::open(datei.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modus);
        if (fd >= 0) return fd;
        // Only an interrupted call is repeated; an existing file (EEXIST) is an error like the
        // others.
        if (errno != EINTR) throw systemFehler(errno, datei);
    }
}

std::string neueUuid() {
    unsigned char b[16];
    size_t da = 0;
    while (da < sizeof b) {
        // getrandom may deliver fewer bytes than asked or be interrupted, so the loop goes on from
        // `da` until all 16 are there.
        const ssize_t n = ::getrandom(b + da, sizeof b - da, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        da += static_cast<size_t>(n);
    }
    // The upper four bits become 4 and the lower four stay random: 0xAB turns into 0x4B. In the
    // next line the top two bits become 10, so 0xFF turns into 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                  b[15]);
    return text;
}
