/*
 * Keeps the fixed strings of each export format in one table and translates between formats,
 * settings values and file names. The accessors read that table, and the lookup from a raw value
 * walks `alle` against the same rows, so both directions stay in step. The functions that rewrite
 * a name share one search for the extension. Nothing here holds state or touches the disk.
 */
#include "Audioformat.h"

#include <cctype>

namespace Audioformate {

namespace {

// The views point at string literals, so what the accessors return stays valid for the whole run.
struct Angaben {
    std::string_view rohwert, titel, endung, typ, einstellung;
};

// alac and aac share extension and content type, so neither can tell the two apart; only `rohwert`
// and `einstellung` can.
constexpr Angaben angaben(Audioformat f) {
    switch (f) {
        case Audioformat::wav: return {"wav", "WAV (32-bit float)", "wav", "audio/wav", "wav"};
        case Audioformat::aiff: return {"aiff", "AIFF (24-bit)", "aiff", "audio/aiff", "aiff"};
        case Audioformat::flac: return {"flac", "FLAC (24-bit)", "flac", "audio/flac", "flac"};
        case Audioformat::alac: return {"alac", "Apple Lossless (M4A)", "m4a", "audio/mp4", "alac"};
        case Audioformat::aac: return {"aac", "AAC 256 kbit/s (M4A)", "m4a", "audio/mp4", "m4a"};
    }
    // Reached only by a value that is no enumerator; it then counts as wav.
    return {"wav", "WAV (32-bit float)", "wav", "audio/wav", "wav"};
}

std::string klein(std::string_view text) {
    std::string k(text);
    // The cast matters for UTF-8 bytes: where char is signed they are negative, and tolower is
    // undefined for those.
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

}  // namespace

std::string_view rohwert(Audioformat format) { return angaben(format).rohwert; }

std::optional<Audioformat> ausRohwert(std::string_view wert) {
    for (Audioformat f : alle)
        if (angaben(f).rohwert == wert) return f;
    return std::nullopt;
}

std::string_view titel(Audioformat format) { return angaben(format).titel; }

std::string_view endung(Audioformat format) { return angaben(format).endung; }

std::string_view typ(Audioformat format) { return angaben(format).typ; }

std::string dateifilter(Audioformat format) {
    return std::string(titel(format)) + " (*." + std::string(endung(format)) + ")";
}

std::string_view einstellungswert(Audioformat format) { return angaben(format).einstellung; }

Audioformat ausEinstellung(std::string_view wert) {
    // Checked first because "m4a" is no raw value and would otherwise end as wav.
    if (wert == "m4a") return Audioformat::aac;
    return ausRohwert(wert).value_or(Audioformat::wav);
}

Audioformat aus(const std::filesystem::path& datei) {
    std::string e = klein(datei.extension().string());
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    if (e == "aif" || e == "aiff") return Audioformat::aiff;
    if (e == "flac") return Audioformat::flac;
    if (e == "m4a") return Audioformat::aac;
    return Audioformat::wav;
}

namespace {

// Where a name's extension begins, like a path's: the last dot after the
// last slash, not a leading dot. npos without one.
size_t endungsPunkt(std::string_view name) {
    const size_t schraeg = name.rfind('/');
    const size_t anfang = schraeg == std::string_view::npos ? 0 : schraeg + 1;
    const size_t punkt = name.rfind('.');
    // Comparing with `anfang` also rules out a dot in a folder: in "a.b/mix" the dot is at 1 and
    // the name starts at 4, so there is no extension.
    return punkt != std::string_view::npos && punkt > anfang ? punkt : std::string_view::npos;
}

}  // namespace

std::string nameMitEndung(std::string_view name, Audioformat format) {
    const size_t punkt = endungsPunkt(name);
    const std::string_view ohne = punkt == std::string_view::npos ? name : name.substr(0, punkt);
    return std::string(ohne) + "." + std::string(endung(format));
}

std::string nameFuer(std::string_view name, Audioformat format) {
    const size_t punkt = endungsPunkt(name);
    const std::string e = punkt == std::string_view::npos ? std::string() : klein(name.substr(punkt + 1));
    // Returns the name untouched, so "Mix.WAV" keeps its capitals.
    if (e == endung(format) || (format == Audioformat::aiff && e == "aif")) return std::string(name);
    // A bare trailing dot counts as an empty extension.
    bool exportEndung = e == "aif" || (punkt != std::string_view::npos && e.empty());
    // Only known export extensions are replaced; the "2" of "take.2" matches none and stays part
    // of the name.
    for (Audioformat f : alle) exportEndung = exportEndung || e == endung(f);
    if (exportEndung) return nameMitEndung(name, format);
    return std::string(name) + "." + std::string(endung(format));
}

std::filesystem::path dateiFuer(const std::filesystem::path& datei, Audioformat format) {
    // Without a file name, replace_filename would add one to the folder path.
    if (!datei.has_filename()) return datei;
    std::filesystem::path ziel = datei;
    ziel.replace_filename(nameFuer(datei.filename().string(), format));
    return ziel;
}

}  // namespace Audioformate
