// The result writer: JSON text, the file, the quit after a result, and the
// text forms of numbers and tricks that results share.

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Selbsttest.h"
#include "Tonprotokoll.h"

namespace Selbsttest {

namespace {

// Two spaces per level. The depth must not be negative, since the cast to size_t would turn it
// into a huge count; callers begin at 0 and only add one.
void einruecken(std::string& aus, int tiefe) { aus.append(static_cast<size_t>(tiefe) * 2, ' '); }

void textSchreiben(std::string& aus, const std::string& s) {
    aus += '"';
    for (const char c : s) {
        switch (c) {
            case '"': aus += "\\\""; break;
            case '\\': aus += "\\\\"; break;
            // JSON allows the slash with or without a backslash, so a path such as a/b is stored
            // as a\/b and a parser reads back the plain slash.
            case '/': aus += "\\/"; break;
            case '\n': aus += "\\n"; break;
            case '\r': aus += "\\r"; break;
            case '\t': aus += "\\t"; break;
            case '\b': aus += "\\b"; break;
            case '\f': aus += "\\f"; break;
            default:
                // The cast matters where char is signed: the UTF-8 byte 0xC3 would be negative
                // there and pass as a control character. As unsigned it is 195 and goes out
                // unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char puffer[8];
                    std::snprintf(puffer, sizeof puffer, "\\u%04x", static_cast<unsigned>(c));
                    aus += puffer;
                } else {
                    aus += c;  // UTF-8 passes through unchanged
                }
        }
    }
    aus += '"';
}

template <class T>
void zahlSchreiben(std::string& aus, T x) {
    // JSON has no notation for NaN or infinity, so both become null.
    if (!std::isfinite(x)) {
        aus += "null";
        return;
    }
    char puffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same value of
    // type T. That is why T stays float for a float: 0.1f gives 0.1, while widened to double it
    // would give 0.10000000149011612. The shortest form fits well within 64 bytes, so the error
    // code is not looked at.
    const auto [ende, f] = std::to_chars(puffer, puffer + sizeof puffer, x);
    aus.append(puffer, ende);
}

// Declared ahead because objects and values call each other: an object writes its values, and a
// value may itself be an object.
void wertSchreiben(std::string& aus, const Wert& w, int tiefe);

template <class Paare>
void objektSchreiben(std::string& aus, const Paare& paare, int tiefe) {
    if (paare.empty()) {
        aus += "{}";
        return;
    }
    aus += "{\n";
    // Sorted by key bytes; equal keys keep their order.
    std::vector<size_t> folge(paare.size());
    // These point into the pairs themselves, so the loop below has to bind by reference; with
    // copies the pointers would dangle. Only the index list is sorted, the caller's pairs stay as
    // they are.
    std::vector<const std::string*> schluessel;
    std::vector<const Wert*> werte;
    for (const auto& [k, v] : paare) {
        schluessel.push_back(&k);
        werte.push_back(&v);
    }
    for (size_t i = 0; i < folge.size(); ++i) folge[i] = i;
    // For the keys b, a, b the order becomes 1, 0, 2. Capitals come before small letters, and "10"
    // comes before "2".
    std::stable_sort(folge.begin(), folge.end(), [&](size_t a, size_t b) { return *schluessel[a] < *schluessel[b]; });
    for (size_t n = 0; n < folge.size(); ++n) {
        einruecken(aus, tiefe + 1);
        textSchreiben(aus, *schluessel[folge[n]]);
        aus += " : ";
        wertSchreiben(aus, *werte[folge[n]], tiefe + 1);
        if (n + 1 < folge.size()) aus += ',';
        aus += '\n';
    }
    einruecken(aus, tiefe);
    aus += '}';
}

// The branch is picked at compile time from the exact type held, so whatever is none of the listed
// types must be iterable as key and value pairs. The caller has already indented the line; `tiefe`
// is the level of the closing bracket, and contents go one deeper.
void wertSchreiben(std::string& aus, const Wert& w, int tiefe) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                aus += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                aus += x ? "true" : "false";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                aus += std::to_string(x);
            } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
                zahlSchreiben(aus, x);
            } else if constexpr (std::is_same_v<T, std::string>) {
                textSchreiben(aus, x);
            } else if constexpr (std::is_same_v<T, Liste>) {
                if (x.empty()) {
                    aus += "[]";
                    return;
                }
                aus += "[\n";
                for (size_t i = 0; i < x.size(); ++i) {
                    einruecken(aus, tiefe + 1);
                    wertSchreiben(aus, x[i], tiefe + 1);
                    if (i + 1 < x.size()) aus += ',';
                    aus += '\n';
                }
                einruecken(aus, tiefe);
                aus += ']';
            } else {
                objektSchreiben(aus, x, tiefe);
            }
        },
        w.inhalt);
}

}  // namespace

// Writes a temporary file beside the target and renames it into place, so a reader sees either the
// old content or the whole new one. Returns nothing on success and the system's error text on
// failure.
std::optional<std::string> dateiSchreiben(const std::filesystem::path& pfad, const std::string& text) {
    if (pfad.filename().empty()) return std::string(std::strerror(ENOENT));
    const std::filesystem::path ordner = pfad.parent_path();
    std::string name = ".";
    name.append(pfad.filename().string()).append(".XXXXXX");
    // The same folder keeps both names on one file system, which rename needs. For out/a.json the
    // template is out/.a.json.XXXXXX.
    std::string vorlage = (ordner / name).string();
    // Replaces the six X in place, so from here on `vorlage` holds the real name that unlink and
    // rename need. The file starts out readable by its owner only, hence the fchmod further down.
    const int fd = ::mkostemp(vorlage.data(), O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));
    // The error number comes in as an argument because close and unlink may overwrite errno before
    // the text is made.
    auto aufgeben = [&](int fehler) {
        ::close(fd);
        ::unlink(vorlage.c_str());
        return std::optional<std::string>(std::strerror(fehler));
    };
    size_t geschrieben = 0;
    // One write may take only part of the text, so the rest is offered again from where it
    // stopped. An empty text skips the loop and leaves an empty file.
    while (geschrieben < text.size()) {
        const ssize_t n = ::write(fd, text.data() + geschrieben, text.size() - geschrieben);
        if (n < 0) {
            if (errno == EINTR) continue;
            return aufgeben(errno);
        }
        geschrieben += static_cast<size_t>(n);
    }
    // Readable like any file the program writes.
    if (::fchmod(fd, 0644) != 0) return aufgeben(errno);
    // A write error may surface only at close. `aufgeben` is not used here because it would close
    // the descriptor a second time.
    if (::close(fd) != 0) {
        const int fehler = errno;
        ::unlink(vorlage.c_str());
        return std::string(std::strerror(fehler));
    }
    if (::rename(vorlage.c_str(), pfad.c_str()) != 0) {
        const int fehler = errno;
        ::unlink(vorlage.c_str());
        return std::string(std::strerror(fehler));
    }
    return std::nullopt;
}

Ergebnis fehler(std::string text) { return {{"fehler", Wert(std::move(text))}}; }

std::string json(const Ergebnis& ergebnis) {
    std::string aus;
    objektSchreiben(aus, ergebnis, 0);
    return aus;
}

// A failure goes to the log with path and reason, and the caller gets false.
bool ablegen(const Ergebnis& ergebnis, const std::filesystem::path& pfad) {
    if (const auto grund = dateiSchreiben(pfad, json(ergebnis))) {
        Tonprotokoll::schreibe("Selbsttest: Ergebnis nicht geschrieben: \"" + pfad.string() + "\": " + *grund);
        return false;
    }
    return true;
}

// The outcome of `ablegen` is ignored, so the quit is also scheduled when the file could not be
// written. The call returns at once; the quit follows half a second later, and only if the
// variable is exactly "1".
void schreibe(const Ergebnis& ergebnis, const std::filesystem::path& pfad) {
    ablegen(ergebnis, pfad);
    const char* beenden = std::getenv("VINDORA_BEENDEN");
    if (beenden && std::string_view(beenden) == "1") {
        spaeter(0.5, [] {
            if (QCoreApplication* app = QCoreApplication::instance()) app->quit();
        });
    }
}

template <class T>
static std::string zahlMitStelle(T wert) {
    if (std::isnan(wert)) return "nan";
    if (std::isinf(wert)) return wert > 0 ? "inf" : "-inf";
    char puffer[64];
    const auto [ende, f] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    std::string s(puffer, ende);
    // Keeps whole numbers recognisable as floating point: 3 becomes 3.0. A text with an exponent,
    // such as 1e+20, is left alone.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string zahlText(double wert) { return zahlMitStelle(wert); }
// A separate overload, so that a float is not widened to double and printed with extra digits.
std::string zahlText(float wert) { return zahlMitStelle(wert); }

std::string kunstText(const Kunststueck& k) {
    switch (k.art) {
        case Kunststueck::Art::bremsen:
            return "bremsen(von: " + zahlText(k.von) + ", rest: " + std::to_string(k.rest) +
                   ", gesamt: " + std::to_string(k.gesamt) + ")";
        case Kunststueck::Art::backspin:
            return "backspin(rest: " + std::to_string(k.rest) + ", gesamt: " + std::to_string(k.gesamt) + ")";
        case Kunststueck::Art::keins: return "keins";
        case Kunststueck::Art::steht: return "steht";
        case Kunststueck::Art::wartetEins: return "wartetEins";
    }
    // Reached only if `art` holds a value that no case lists.
    return "keins";
}

// Halves round away from zero: 0.25 gives 2.5, then 3, then 0.3.
double eineStelle(double wert) { return std::round(wert * 10.0) / 10.0; }

}  // namespace Selbsttest
