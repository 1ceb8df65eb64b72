/*
 * Turns a text into one escaped line, sends it to syslog on the caller's thread and leaves the
 * file write to a serial queue. The line is stamped before it is queued, so its time is that of
 * the call and not of the write. The target path is worked out from the environment at first use
 * and then kept, so later changes to the variables have no effect. Path choice, formatting and
 * appending take their input as parameters and touch none of that shared state.
 */
#include "Tonprotokoll.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>
#include <vector>

#include "Warteschlange.h"

namespace Tonprotokoll {

namespace {

// An empty HOME counts as unset; when the password database has no answer either, the current
// directory is the last resort.
std::string heimOrdner(const char* home) {
    if (home && *home) return home;
    // No HOME: ask the password database, as a login shell would.
    std::vector<char> puffer(16384);
    passwd eintrag{};
    passwd* ergebnis = nullptr;
    // `getpwuid_r` also returns 0 when there is no entry, hence the test of `ergebnis`. `pw_dir`
    // points into `puffer`, and the return copies it into a string before the buffer goes.
    if (getpwuid_r(getuid(), &eintrag, puffer.data(), puffer.size(), &ergebnis) == 0 && ergebnis &&
        ergebnis->pw_dir)
        return ergebnis->pw_dir;
    return ".";
}

const Ort& ort() {
    // A function-local static is initialised once even when threads race here, and its address
    // stays valid, so `ordner` and `datei` can hand out references.
    static const Ort o = [] {
        Ort neu = ortAus(std::getenv("VINDORA_PROTOKOLL"), std::getenv("XDG_STATE_HOME"),
                         std::getenv("HOME"));
        if (neu.ordnerAnlegen) {
            std::error_code fehler;
            std::filesystem::create_directories(neu.ordner, fehler);  // failure only loses file lines
        }
        return neu;
    }();
    return o;
}

Warteschlange& warteschlange() {
    static Warteschlange w("tonprotokoll");
    return w;
}

void systemlog(const std::string& text) {
    static std::once_flag einmal;
    // `openlog` may keep the pointer to the ident, so it has to be a string that outlives the
    // call, such as this literal.
    std::call_once(einmal, [] { openlog("Vindora", LOG_PID, LOG_USER); });
    // The text goes in as an argument, never as the format, so a percent sign in it stays plain
    // text.
    syslog(LOG_NOTICE, "%s", text.c_str());
}

}  // namespace

std::string zeitstempel(std::chrono::system_clock::time_point zeit) {
    using namespace std::chrono;
    // `floor` rounds down also before 1970, which keeps the milliseconds within 0 to 999: -0.25 s
    // becomes second -1 plus 750 ms, where a truncating cast would give -250.
    const auto sekunden = floor<seconds>(zeit);
    const auto millis = duration_cast<milliseconds>(zeit - sekunden).count();
    const std::time_t t = system_clock::to_time_t(sekunden);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(millis));
    return text;
}

std::string zeile(std::chrono::system_clock::time_point zeit, std::string_view text) {
    std::string z = zeitstempel(zeit);
    z.reserve(z.size() + 2 + text.size());
    z += ' ';
    z += text;
    z += '\n';
    return z;
}

std::string entschaerft(std::string_view text) {
    std::string aus;
    aus.reserve(text.size());
    char fluchtfolge[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Reads 0 past the end, so a sequence cut off at the end of the text matches no case below
        // and is copied byte by byte.
        const auto naechstes = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
        if (c == '\n') {
            aus += "\\n";
        } else if (c == '\r') {
            aus += "\\r";
        } else if (c == '\t') {
            aus += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(fluchtfolge, sizeof fluchtfolge, "\\x%02X", c);
            aus += fluchtfolge;
        } else if (c == 0xC2 && naechstes(1) >= 0x80 && naechstes(1) <= 0x9F) {
            std::snprintf(fluchtfolge, sizeof fluchtfolge, "\\u%04X", naechstes(1));
            aus += fluchtfolge;
            // Skips the second byte; the loop's own step passes the first.
            i += 1;
        } else if (c == 0xE2 && naechstes(1) == 0x80 && (naechstes(2) == 0xA8 || naechstes(2) == 0xA9)) {
            aus += naechstes(2) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            aus += static_cast<char>(c);
        }
    }
    return aus;
}

Ort ortAus(const char* protokoll, const char* xdgState, const char* home) {
    Ort o;
    if (protokoll) {
        std::error_code fehler;
        // Made absolute at once, so a later change of the working directory does not move the log.
        std::filesystem::path p = std::filesystem::absolute(protokoll, fehler);
        if (fehler) p = protokoll;
        o.datei = p;
        o.ordner = p.parent_path();
        // If the folder is missing, the open in `anhaengen` fails and the lines reach only the
        // system log.
        o.ordnerAnlegen = false;
        return o;
    }
    std::filesystem::path basis;
    if (xdgState && *xdgState && std::filesystem::path(xdgState).is_absolute())
        basis = xdgState;
    else
        basis = std::filesystem::path(heimOrdner(home)) / ".local" / "state";
    o.ordner = basis / "Vindora";
    o.datei = o.ordner / "ton.log";
    o.ordnerAnlegen = true;
    return o;
}

void anhaengen(const std::filesystem::path& datei, std::string_view zeile) {
    struct stat info {};
    if (::stat(datei.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) > kHoechstDateiGroesse)
        ::unlink(datei.c_str());
    // Opened without waiting, then checked: a pipe in the log's place would
    // otherwise hold the log queue (and every `abwarten`) until it is read.
    const int fd = ::open(datei.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat offen {};
    // Checks the object actually opened, since the path may have changed after the `stat` above.
    if (::fstat(fd, &offen) != 0 || !S_ISREG(offen.st_mode)) {
        ::close(fd);
        return;
    }
    const char* p = zeile.data();
    size_t rest = zeile.size();
    // `write` may take only part of the line, so the loop goes on from the first byte not yet
    // written.
    while (rest > 0) {
        const ssize_t n = ::write(fd, p, rest);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // full disk and the like: the line is lost, the log goes on
        p += n;
        rest -= static_cast<size_t>(n);
    }
    ::close(fd);
}

void schreibe(std::string_view text) {
    try {
        const std::string eintrag = entschaerft(text);
        systemlog(eintrag);
        std::string z = zeile(std::chrono::system_clock::now(), eintrag);
        const std::filesystem::path& ziel = datei();
        // The task owns its line but only refers to the path, which works because `datei` returns
        // a reference into a static object, not a temporary.
        warteschlange().asynchron([z = std::move(z), &ziel] { anhaengen(ziel, z); });
    } catch (...) {
        // Out of memory while logging: the line is dropped.
    }
}

const std::filesystem::path& ordner() { return ort().ordner; }

const std::filesystem::path& datei() { return ort().datei; }

void abwarten() { warteschlange().abwarten(); }

}  // namespace Tonprotokoll
