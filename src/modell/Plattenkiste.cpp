// The crate's reading side: where the tree is, which file is a slot's record,
// the names it writes and reads back, its colours.
#include "Plattenkiste.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <unistd.h>

#include "Zahlen.h"

namespace fs = std::filesystem;

// Each of these factories fixes the kind of failure and builds the finished German sentence around
// the file or folder name; the reason, where one is passed, follows in brackets.
KistenFehler KistenFehler::ordner(const fs::path& ordner, const std::string& grund) {
    return KistenFehler(Art::ordner, "Der Ordner „" + ordner.string() + "“ lässt sich nicht anlegen (" + grund + ").");
}

KistenFehler KistenFehler::lesen(const std::string& name, const std::string& grund) {
    return KistenFehler(Art::lesen, "„" + name + "“ lässt sich nicht lesen (" + grund + ").");
}

KistenFehler KistenFehler::schreiben(const std::string& name, const std::string& grund) {
    return KistenFehler(Art::schreiben, "„" + name + "“ lässt sich nicht schreiben (" + grund + ").");
}

KistenFehler KistenFehler::zuGross(const std::string& name) {
    return KistenFehler(Art::zuGross, "„" + name + "“ ist zu gross für die Plattenkiste.");
}

KistenFehler KistenFehler::ablegen(const std::string& name, const std::string& grund) {
    return KistenFehler(Art::ablegen, "„" + name + "“ lässt sich nicht ins Fach legen (" + grund + ").");
}

KistenFehler KistenFehler::papierkorb(const std::string& name) {
    return KistenFehler(Art::papierkorb,
                        "„" + name + "“ lässt sich nicht in den Papierkorb legen; das Fach behält seine Platte.");
}

namespace Plattenkiste {

namespace {

// encodeName yields the file system's own byte form of the name, which is what a path holds on
// Linux.
fs::path pfadAus(const QString& s) { return fs::path(QFile::encodeName(s).toStdString()); }

// Plain code-point order of the canonically composed name: not locale-aware,
// no case folding, no numeric runs. Equal keys fall back to the raw bytes so
// the choice never depends on the listing order.
struct Sortierschluessel {
    // Composed code points: a "u" with a combining diaeresis compares equal to the single "ü", so
    // both spellings sort to the same place.
    QList<uint> zeichen;
    std::string roh;

    explicit Sortierschluessel(const std::string& name)
        : zeichen(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                      .normalized(QString::NormalizationForm_C)
                      .toUcs4()),
          roh(name) {}

    // By code point "10.wav" comes before "2.wav" and "B.wav" before "a.wav".
    bool operator<(const Sortierschluessel& o) const {
        if (zeichen != o.zeichen)
            return std::lexicographical_compare(zeichen.begin(), zeichen.end(), o.zeichen.begin(), o.zeichen.end());
        return roh < o.roh;
    }
};

// Folds only ASCII letters, by hand, so the locale has no say: "Beat.WAV" counts as a record too.
bool istWav(const fs::path& p) {
    std::string endung = p.extension().string();
    std::transform(endung.begin(), endung.end(), endung.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return endung == ".wav";
}

}  // namespace

// A non-empty environment variable wins; a relative value is resolved against the working
// directory, or stays as given if that fails. Otherwise the tree lies under the first Music folder
// Qt names. Creates nothing.
fs::path ordner() {
    if (const char* wert = std::getenv("VINDORA_ASSIGN"); wert && *wert) {
        std::error_code ec;
        fs::path p = fs::absolute(fs::path(wert), ec);
        return ec ? fs::path(wert) : p;
    }
    // value(0) gives an empty string for an empty list, which the check below relies on.
    QString musik = QStandardPaths::standardLocations(QStandardPaths::MusicLocation).value(0);
    // Without any Music folder the tree must not land in the working directory.
    if (musik.isEmpty()) musik = QDir::homePath() + QStringLiteral("/Music");
    return pfadAus(musik) / "Vindora" / "Assign";
}

// Indices count from 0, folder names from 1: teller 0 and fach 2 give "Teller 1/Fach 3". Neither
// index is checked here.
fs::path fachOrdner(int64_t teller, int64_t fach) {
    return ordner() / ("Teller " + std::to_string(teller + 1)) / ("Fach " + std::to_string(fach + 1));
}

// Picks the visible regular WAV file with the smallest sort key, so a folder holding several gives
// the same answer in whatever order it is listed, as long as it stays within the entry limit. A
// folder that cannot be opened reads as empty.
std::optional<fs::path> platteIn(const fs::path& ordner) {
    std::error_code ec;
    fs::directory_iterator it(ordner, ec);
    if (ec) return std::nullopt;
    std::optional<Sortierschluessel> besterName;
    fs::path bester;
    int64_t gesehen = 0;
    // Hidden files and folders count towards the limit too, which bounds the time spent in a huge
    // folder.
    while (it != fs::directory_iterator() && gesehen < kHoechstensEintraege) {
        ++gesehen;
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        // Keeps is_regular_file from throwing; an entry whose type cannot be read gives false and
        // is passed over.
        std::error_code art;
        // A folder that happens to end in ".wav" is no record; trashing it
        // would take everything inside along.
        if (!name.empty() && name[0] != '.' && istWav(p) && it->is_regular_file(art)) {
            Sortierschluessel schluessel(name);
            if (!besterName || schluessel < *besterName) {
                besterName = std::move(schluessel);
                bester = p;
            }
        }
        // A listing that fails midway ends the search without throwing, and the best name found so
        // far still counts.
        it.increment(ec);
        if (ec) break;
    }
    if (!besterName) return std::nullopt;
    return bester;
}

bool fachGueltig(int64_t fach) { return fach >= 0 && fach < kFaecher; }

// An invalid slot and an empty or missing one both give nullopt, so callers cannot tell them apart
// here.
std::optional<fs::path> datei(int64_t teller, int64_t fach) {
    if (!fachGueltig(fach)) return std::nullopt;
    return platteIn(fachOrdner(teller, fach));
}

// Makes a file name out of any text: " ../Beat" becomes " ..-Beat" and then "-Beat". If nothing is
// left, the substitute name is returned.
std::string sauberName(std::string_view name) {
    QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // A path separator would reach outside the slot folder.
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    // A NUL would end the name early in system calls, which take C strings.
    s.remove(QChar(u'\0'));
    // platteIn passes over names that begin with a dot, so a record stored under one would not be
    // found again.
    qsizetype anfang = 0;
    while (anfang < s.size() && (s[anfang] == QLatin1Char('.') || s[anfang].isSpace())) ++anfang;
    s = s.mid(anfang);

    // Cut at a character boundary so that " 99.wav" still fits a 255-byte name.
    constexpr int64_t hoechstens = 200;
    std::string ergebnis;
    // Goes by whole code points, so no UTF-8 sequence is split: of 150 "ü" at 2 bytes each, 100
    // stay, because one more would make 202 bytes.
    for (const uint u : s.toUcs4()) {
        const char32_t c = u;
        const std::string zeichen = QString::fromUcs4(&c, 1).toStdString();
        if (static_cast<int64_t>(ergebnis.size() + zeichen.size()) > hoechstens) break;
        ergebnis += zeichen;
    }
    if (ergebnis.empty()) return std::string(kErsatzName);
    return ergebnis;
}

// Drops only the last extension: "Mix 2.1.wav" gives "Mix 2.1".
std::string quellName(const fs::path& quelle) { return quelle.filename().stem().string(); }

std::string aufnahmeName(int64_t teller, const QDateTime& zeit, const std::optional<std::string>& tempoText) {
    std::string name = "Aufnahme " + std::to_string(teller + 1) + " " +
                       zeit.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")).toStdString();
    if (tempoText) name += " " + *tempoText + " BPM";
    return name;
}

// Reads the first number standing before "bpm", in upper or lower case: "Loop 92,5 BPM" gives
// 92.5. Of a longer number the last three digits match, so "1120bpm" gives 120. Only this first
// match is tried; a value outside 40 to 300 gives nullopt.
std::optional<double> tempoImNamen(const QString& name) {
    static const QRegularExpression muster(
        QStringLiteral("(\\d{2,3}(?:[.,]\\d+)?)\\s*_?bpm"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch treffer = muster.match(name);
    if (!treffer.hasMatch()) return std::nullopt;
    // The whole match, unit included; the loop stops at the blank, underscore or "b" after the
    // number.
    const QString text = treffer.captured(0);
    std::string zahl;
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(',')) break;
        // Digits of other scripts match the pattern but are no number here.
        if (c.unicode() > 127) return std::nullopt;
        zahl += c == QLatin1Char(',') ? '.' : static_cast<char>(c.unicode());
    }
    double wert = 0;
    // from_chars expects a point whatever the locale, hence the comma replaced above.
    const auto [ende, fehler] = std::from_chars(zahl.data(), zahl.data() + zahl.size(), wert);
    if (fehler != std::errc() || ende != zahl.data() + zahl.size()) return std::nullopt;
    if (!(wert >= 40.0 && wert <= 300.0)) return std::nullopt;
    return wert;
}

// Tells whether the folder can take files or, if it does not exist yet, whether it could be
// created: the nearest existing ancestor decides, and it must be a directory with write and search
// permission. The answer holds only for the moment of the call.
bool beschreibbar(const fs::path& ordner) {
    if (ordner.empty()) return false;
    fs::path p = ordner.lexically_normal();
    // A trailing slash leaves an empty file name; without this step the first climb would only
    // strip the slash.
    if (p.filename().empty()) p = p.parent_path();
    for (;;) {
        std::error_code ec;
        const fs::file_status st = fs::status(p, ec);
        if (fs::exists(st)) return fs::is_directory(st) && ::access(p.c_str(), W_OK | X_OK) == 0;
        // Only a missing entry lets the climb go on; another failure, such as denied access,
        // counts as not writable.
        if (ec && ec != std::errc::no_such_file_or_directory) return false;
        // The root is its own parent and a relative name like "a" has none; both must end the loop
        // here.
        if (!p.has_parent_path() || p.parent_path() == p) return false;
        p = p.parent_path();
    }
}

// The result indexes farben unchecked, so Zahl::modulo has to return 0 to kFaecher - 1 for
// negative numbers too.
QColor farbe(int64_t fach) { return farben[static_cast<size_t>(Zahl::modulo(fach, kFaecher))]; }

// Reads a whole decimal number with an optional sign and returns it minus one: "3" gives 2, "0"
// gives -1. Null, empty text, a lone sign, blanks or a number beyond 64 bits give nullopt. Whether
// the slot exists is not checked here.
std::optional<int64_t> testDrehenAus(const char* wert) {
    if (!wert || !*wert) return std::nullopt;
    std::string_view text(wert);
    bool negativ = false;
    if (text.front() == '+' || text.front() == '-') {
        negativ = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Read as unsigned so that the most negative value still fits.
    uint64_t betrag = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), betrag);
    if (fehler != std::errc() || ende != text.data() + text.size()) return std::nullopt;
    constexpr uint64_t grenzePositiv = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The negative side reaches one further: 9223372036854775808 passes only with a minus sign.
    if (betrag > grenzePositiv + (negativ ? 1 : 0)) return std::nullopt;
    // Subtracting in unsigned arithmetic wraps instead of overflowing: 5 becomes 2^64 - 5, which
    // converts to -5.
    const int64_t zahl = negativ ? static_cast<int64_t>(0 - betrag) : static_cast<int64_t>(betrag);
    // The slot index is the number minus one; the smallest number has none.
    if (zahl == std::numeric_limits<int64_t>::min()) return std::nullopt;
    return zahl - 1;
}

// The environment is read at the first call only; later changes to the variable have no effect in
// this process.
std::optional<int64_t> testDrehen() {
    static const std::optional<int64_t> wert = testDrehenAus(std::getenv("VINDORA_KISTENDREHEN"));
    return wert;
}

}  // namespace Plattenkiste
