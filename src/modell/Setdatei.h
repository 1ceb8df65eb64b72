#pragma once
// "set.json", the record of a set folder: the tempo, the reference tempo and
// every track's controls, and the name of each track's WAV file. No version
// field; a reader ignores keys it does not use. Compact JSON with the keys
// below and nothing else.
//
// A set folder may come from anywhere, so reading is strict about form: a
// missing required key, a wrong type, a number that does not fit its type
// or invalid JSON makes the whole file unreadable. Ranges are the model's
// business (it clamps when it applies the values); file names are checked
// by `dateiImOrdner` before anything is read.
//
// Pure data and text; any thread.

#include <QByteArray>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EffektArt.h"

// A set folder that cannot be read. The model shows the text after
// "Öffnen fehlgeschlagen: ".
class SetFehler : public std::exception {
public:
    enum class Art {
        lesen,     // "set.json" missing or unreadable
        format,    // not a valid set record
        dateiname  // a track's file name leads outside the set folder
    };

    static SetFehler lesen(const std::string& grund);
    static SetFehler format(const std::string& grund);
    static SetFehler dateiname(const std::string& name);

    Art art() const { return art_; }
    const std::string& beschreibung() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const SetFehler& o) const { return art_ == o.art_ && text_ == o.text_; }

private:
    SetFehler(Art art, std::string text) : art_(art), text_(std::move(text)) {}
    Art art_;
    std::string text_;
};

struct SetDatei {
    struct Spur {
        float lautstaerke = 0.8f;                          // "lautstaerke", required
        float effektAnteil = 0.0f;                         // "effektAnteil", required
        EffektArt effektArt = EffektArt::delay;            // "effektArt", required: "hall" or anything else (delay)
        std::optional<std::string> datei;                  // "datei": the WAV's name in the folder
        std::optional<bool> normalisieren;                 // "normalisieren"
        std::optional<double> tempoFaktor;                 // "tempoFaktor"
        std::optional<bool> autoslice;                     // "autoslice"
        std::optional<std::vector<int64_t>> taktstriche;   // "taktstriche": the player's own bar lines
        std::optional<float> filter;                       // "filter": 0 ... 1, 0.5 neutral
        std::optional<double> platte;                      // "platte": record speed factor
        bool operator==(const Spur&) const = default;
    };

    std::optional<double> bpm;            // "bpm"
    std::optional<double> referenzTempo;  // "referenzTempo"
    std::vector<Spur> spuren;             // "spuren", required

    bool operator==(const SetDatei&) const = default;

    // The largest "set.json" a reader takes (a real one is a few kilobytes,
    // at most about a megabyte with many bar lines).
    static constexpr int64_t kHoechstensSetBytes = int64_t{16} << 20;

    // Compact JSON. Floats are written in their shortest decimal form and
    // read back bit for bit.
    QByteArray json() const;
    // Throws SetFehler (format).
    static SetDatei aus(const QByteArray& json);
    // Reads and decodes `ordner`/"set.json". Throws SetFehler.
    static SetDatei lesen(const std::filesystem::path& ordner);
};

// The file `name` in the set folder `ordner`, when `name` is a plain file
// name that, with links resolved, names a regular file inside the folder.
// Throws SetFehler (dateiname) for an absolute path, a path with folders,
// "." or "..", or a link that leads elsewhere; a name that is fine but
// names no file gives the path as it stands (the reader then reports it).
std::filesystem::path dateiImOrdner(const std::filesystem::path& ordner, const std::string& name);
