/*
 * Turns a set record into compact JSON and back, and resolves a track's file name to a path inside
 * the set folder. Loading runs from `SetDatei::lesen`, which fetches the bytes, through `aus` to
 * `spurAus` for each track, with small typed readers below that. The first complaint throws a
 * SetFehler, so a caller gets a whole record or none. Optional values that are unset are left out
 * on writing and come back unset. Decoding takes `datei` as mere text; the path check is a
 * separate call to `dateiImOrdner`.
 */
#include "Setdatei.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "Lesedatei.h"

namespace fs = std::filesystem;

SetFehler SetFehler::lesen(const std::string& grund) {
    return SetFehler(Art::lesen, "„set.json“ lässt sich nicht lesen (" + grund + ").");
}

SetFehler SetFehler::format(const std::string& grund) {
    return SetFehler(Art::format, "„set.json“ ist keine gültige Set-Datei (" + grund + ").");
}

SetFehler SetFehler::dateiname(const std::string& name) {
    return SetFehler(Art::dateiname, "„" + name + "“ ist keine Datei in diesem Set-Ordner.");
}

namespace {

// The float's shortest decimal form as a double, so the encoder writes "0.8"
// for 0.8f rather than 0.800000011920929. Taken only when it reads back as
// the same float; otherwise the exact double value of the float.
double kurz(float f) {
    char text[32];
    const auto [ende, fehler] = std::to_chars(text, text + sizeof text, f);
    if (fehler != std::errc()) return static_cast<double>(f);
    double d = 0.0;
    // to_chars writes no terminating NUL, so `ende` bounds the text. For 0.8f it holds "0.8",
    // which reads back as the double 0.8 and narrows to 0.8f again.
    const auto [e, f2] = std::from_chars(text, ende, d);
    if (f2 != std::errc() || e != ende || static_cast<float>(d) != f) return static_cast<double>(f);
    return d;
}

// --- Reading, with the key named in every complaint.

std::string wo(const std::string& ort, const char* schluessel) { return "„" + std::string(schluessel) + "“" + ort; }

// `ort` is empty for top-level keys and " in Spur 2" for those of the second track, so a complaint
// reads "„filter“ in Spur 2 ist keine Zahl".
double setdateiZahl(const QJsonValue& v, const std::string& ort, const char* schluessel) {
    if (!v.isDouble()) throw SetFehler::format(wo(ort, schluessel) + " ist keine Zahl");
    const double d = v.toDouble();
    if (!std::isfinite(d)) throw SetFehler::format(wo(ort, schluessel) + " ist keine endliche Zahl");
    return d;
}

float zahl32(const QJsonValue& v, const std::string& ort, const char* schluessel) {
    const double d = setdateiZahl(v, ort, schluessel);
    const auto f = static_cast<float>(d);
    // 1e39 is finite as a double but beyond the float range of about 3.4e38, so the check is
    // repeated after narrowing.
    if (!std::isfinite(f)) throw SetFehler::format(wo(ort, schluessel) + " passt in keine 32-Bit-Zahl");
    return f;
}

// Absent and null both mean "not given".
bool gegeben(const QJsonObject& o, const char* schluessel) {
    const QJsonValue v = o.value(QLatin1String(schluessel));
    return !v.isUndefined() && !v.isNull();
}

QJsonValue pflicht(const QJsonObject& o, const std::string& ort, const char* schluessel) {
    if (!gegeben(o, schluessel)) throw SetFehler::format(wo(ort, schluessel) + " fehlt");
    return o.value(QLatin1String(schluessel));
}

std::optional<double> kannZahl(const QJsonObject& o, const std::string& ort, const char* schluessel) {
    if (!gegeben(o, schluessel)) return std::nullopt;
    return setdateiZahl(o.value(QLatin1String(schluessel)), ort, schluessel);
}

std::optional<bool> kannSchalter(const QJsonObject& o, const std::string& ort, const char* schluessel) {
    if (!gegeben(o, schluessel)) return std::nullopt;
    const QJsonValue v = o.value(QLatin1String(schluessel));
    if (!v.isBool()) throw SetFehler::format(wo(ort, schluessel) + " ist kein Wahrheitswert");
    return v.toBool();
}

// An empty list gives a set optional with no entries, which is not the same as nullopt; `json`
// keeps the two apart by writing [] or no key. Order and duplicates stay as they are in the file.
std::optional<std::vector<int64_t>> kannStriche(const QJsonObject& o, const std::string& ort) {
    const char* s = "taktstriche";
    if (!gegeben(o, s)) return std::nullopt;
    const QJsonValue v = o.value(QLatin1String(s));
    if (!v.isArray()) throw SetFehler::format(wo(ort, s) + " ist keine Liste");
    const QJsonArray a = v.toArray();
    std::vector<int64_t> striche;
    striche.reserve(static_cast<size_t>(a.size()));
    // toInteger hands this default back for 2.5 or 1e30, so the smallest 64-bit number marks "not
    // whole". That number itself in the list is therefore refused too.
    constexpr qint64 kKein = std::numeric_limits<qint64>::min();
    for (const QJsonValue& e : a) {
        // Whole numbers only; the encoder stores every whole number that
        // fits 64 bits as an integer.
        const qint64 n = e.isDouble() ? e.toInteger(kKein) : kKein;
        if (n == kKein) throw SetFehler::format(wo(ort, s) + " enthält etwas anderes als ganze Zahlen");
        striche.push_back(n);
    }
    return striche;
}

SetDatei::Spur spurAus(const QJsonValue& v, size_t index) {
    const std::string ort = " in Spur " + std::to_string(index + 1);
    if (!v.isObject()) throw SetFehler::format("Spur " + std::to_string(index + 1) + " ist kein Objekt");
    const QJsonObject o = v.toObject();
    SetDatei::Spur s;
    s.lautstaerke = zahl32(pflicht(o, ort, "lautstaerke"), ort, "lautstaerke");
    s.effektAnteil = zahl32(pflicht(o, ort, "effektAnteil"), ort, "effektAnteil");
    const QJsonValue art = pflicht(o, ort, "effektArt");
    if (!art.isString()) throw SetFehler::format(wo(ort, "effektArt") + " ist kein Text");
    // The match is exact: "Hall" with a capital gives delay, and so does any unknown text, which
    // `json` then writes back as "delay".
    s.effektArt = art.toString() == QLatin1String("hall") ? EffektArt::hall : EffektArt::delay;
    if (gegeben(o, "datei")) {
        const QJsonValue d = o.value(QLatin1String("datei"));
        if (!d.isString()) throw SetFehler::format(wo(ort, "datei") + " ist kein Text");
        s.datei = d.toString().toStdString();
    }
    s.normalisieren = kannSchalter(o, ort, "normalisieren");
    s.tempoFaktor = kannZahl(o, ort, "tempoFaktor");
    s.autoslice = kannSchalter(o, ort, "autoslice");
    s.taktstriche = kannStriche(o, ort);
    if (gegeben(o, "filter")) s.filter = zahl32(o.value(QLatin1String("filter")), ort, "filter");
    s.platte = kannZahl(o, ort, "platte");
    return s;
}

}  // namespace

QByteArray SetDatei::json() const {
    QJsonObject wurzel;
    if (bpm) wurzel.insert(QLatin1String("bpm"), *bpm);
    if (referenzTempo) wurzel.insert(QLatin1String("referenzTempo"), *referenzTempo);
    QJsonArray liste;
    for (const Spur& s : spuren) {
        QJsonObject o;
        o.insert(QLatin1String("lautstaerke"), kurz(s.lautstaerke));
        o.insert(QLatin1String("effektAnteil"), kurz(s.effektAnteil));
        o.insert(QLatin1String("effektArt"), s.effektArt == EffektArt::hall ? QLatin1String("hall") : QLatin1String("delay"));
        if (s.datei) o.insert(QLatin1String("datei"), QString::fromStdString(*s.datei));
        if (s.normalisieren) o.insert(QLatin1String("normalisieren"), *s.normalisieren);
        if (s.tempoFaktor) o.insert(QLatin1String("tempoFaktor"), *s.tempoFaktor);
        if (s.autoslice) o.insert(QLatin1String("autoslice"), *s.autoslice);
        if (s.taktstriche) {
            QJsonArray striche;
            // The cast picks QJsonValue's 64-bit integer constructor; where int64_t is `long` the
            // call would otherwise be ambiguous. Stored as integers, values above 2^53 keep every
            // digit.
            for (const int64_t x : *s.taktstriche) striche.append(static_cast<qint64>(x));
            o.insert(QLatin1String("taktstriche"), striche);
        }
        if (s.filter) o.insert(QLatin1String("filter"), kurz(*s.filter));
        if (s.platte) o.insert(QLatin1String("platte"), *s.platte);
        liste.append(o);
    }
    // Written even when empty, since `aus` refuses a record without "spuren".
    wurzel.insert(QLatin1String("spuren"), liste);
    return QJsonDocument(wurzel).toJson(QJsonDocument::Compact);
}

SetDatei SetDatei::aus(const QByteArray& json) {
    QJsonParseError fehler{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &fehler);
    if (fehler.error != QJsonParseError::NoError)
        throw SetFehler::format("JSON: " + fehler.errorString().toStdString() + " bei Zeichen " +
                                std::to_string(fehler.offset));
    if (!doc.isObject()) throw SetFehler::format("kein JSON-Objekt");
    const QJsonObject o = doc.object();
    SetDatei s;
    s.bpm = kannZahl(o, "", "bpm");
    s.referenzTempo = kannZahl(o, "", "referenzTempo");
    const QJsonValue spuren = pflicht(o, "", "spuren");
    if (!spuren.isArray()) throw SetFehler::format(wo("", "spuren") + " ist keine Liste");
    const QJsonArray a = spuren.toArray();
    s.spuren.reserve(static_cast<size_t>(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) s.spuren.push_back(spurAus(a.at(i), static_cast<size_t>(i)));
    return s;
}

SetDatei SetDatei::lesen(const fs::path& ordner) {
    const fs::path pfad = ordner / "set.json";
    // Opened without waiting and then checked (Lesedatei): a pipe would wait
    // for a writer, a device never ends.
    std::optional<Lesedatei> datei;
    // Only the opening is inside this try; the optional lets the Lesedatei outlive it. Comparing
    // with std::errc matches by meaning, so system error codes fit the two cases with texts of
    // their own, and others show the system's message.
    try {
        datei.emplace(pfad, "set.json");
    } catch (const fs::filesystem_error& e) {
        if (e.code() == std::errc::no_such_file_or_directory) throw SetFehler::lesen("nicht vorhanden");
        if (e.code() == std::errc::invalid_argument) throw SetFehler::lesen("keine gewöhnliche Datei");
        throw SetFehler::lesen(e.code().message());
    }
    // Checked before the buffer is allocated, so a huge file costs no memory. Exactly 16777216
    // bytes still pass.
    if (datei->groesse() > static_cast<uint64_t>(kHoechstensSetBytes)) throw SetFehler::format("zu gross");
    QByteArray inhalt(static_cast<qsizetype>(datei->groesse()), Qt::Uninitialized);
    try {
        // The buffer starts uninitialised, so it is cut to the count liesBis returns; bytes past
        // that would be garbage to the parser.
        inhalt.truncate(static_cast<qsizetype>(datei->liesBis(0, inhalt.data(), static_cast<size_t>(inhalt.size()))));
    } catch (const fs::filesystem_error& e) {
        throw SetFehler::lesen(e.code().message());
    }
    return aus(inhalt);
}

fs::path dateiImOrdner(const fs::path& ordner, const std::string& name) {
    // A plain name: no folder part, not "." or "..", no NUL (which would cut
    // the path short).
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw SetFehler::dateiname(name);
    std::error_code ec;
    // The folder is resolved as well, because `ziel` below is free of links: with a linked
    // `ordner` left as it stands, files inside it would seem to lie elsewhere.
    const fs::path heimat = fs::canonical(ordner, ec);
    if (ec) throw SetFehler::dateiname(name);
    const fs::path roh = heimat / name;
    // symlink_status looks at the link itself, so a dangling link counts as present and fails at
    // canonical below; following it here would pass it off as a missing file.
    if (!fs::exists(fs::symlink_status(roh, ec))) return roh;  // the reader says it is missing
    const fs::path ziel = fs::canonical(roh, ec);
    if (ec) throw SetFehler::dateiname(name);  // a link that leads nowhere
    // Inside the folder (a link to a file in the folder itself or below it is fine).
    const fs::path rest = ziel.lexically_relative(heimat);
    // For a folder /a/set, the file /a/set/x.wav leaves "x.wav" and passes, /a/x.wav leaves
    // "../x.wav" and is refused, and a link to the folder itself leaves ".". The comparison goes
    // by path parts, so /a/set2/x.wav gives "../set2/x.wav" and is not taken for inside, while a
    // file named "..x.wav" is accepted.
    if (rest.empty() || rest == "." || *rest.begin() == "..") throw SetFehler::dateiname(name);
    // Refuses folders, pipes and devices that lie inside.
    if (!fs::is_regular_file(ziel, ec)) throw SetFehler::dateiname(name);
    return ziel;
}
