#pragma once
// The record crate on disk: eight slots per turntable, each an ordinary
// folder "Teller N/Fach M" under the crate root, whose record is the first
// visible WAV file in it. The folders are the whole truth; there is no index.
// The player may fill, rename and clear them in a file manager at any time,
// so everything found there is untrusted input: listings are capped, names
// are only compared, and a write never overwrites a file it did not make.
//
// Writes go through a hidden temporary file in the slot folder (".neu-" +
// UUID + ".wav"; hidden files are never records). The new file is moved to a
// name that does not exist yet before the old record goes to the Trash, so a
// failed move or a failed trash keeps the slot's old record. Nothing here
// deletes a user's file for good; `loeschen` does that only when a caller has
// asked the player.
//
// Threads: main thread only, synchronous, no lock. Nothing here touches the
// audio engine.

#include <QColor>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Spurfarben.h"

// A crate write that did not happen. The slot keeps what it held before.
class KistenFehler : public std::exception {
public:
    enum class Art {
        ordner,       // the slot folder cannot be made
        lesen,        // the source cannot be read
        schreiben,    // the new content cannot be written
        zuGross,      // the source is larger than the crate takes
        ablegen,      // the new file cannot be moved to its name
        papierkorb    // the old record cannot go to the Trash
    };

    static KistenFehler ordner(const std::filesystem::path& ordner, const std::string& grund);
    static KistenFehler lesen(const std::string& name, const std::string& grund);
    static KistenFehler schreiben(const std::string& name, const std::string& grund);
    static KistenFehler zuGross(const std::string& name);
    static KistenFehler ablegen(const std::string& name, const std::string& grund);
    static KistenFehler papierkorb(const std::string& name);

    Art art() const { return art_; }
    // A German sentence for the status line, after "Zuweisen fehlgeschlagen: " and the like.
    const std::string& beschreibung() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const KistenFehler& o) const { return art_ == o.art_ && text_ == o.text_; }

private:
    KistenFehler(Art art, std::string text) : art_(art), text_(std::move(text)) {}
    Art art_;
    std::string text_;
};

namespace Plattenkiste {

inline constexpr int64_t kFaecher = 8;

// The root: $VINDORA_ASSIGN when set and not empty, else the Music folder
// followed by "Vindora/Assign". Worked out anew on every call.
std::filesystem::path ordner();

// Root / "Teller N" / "Fach M" (N, M one-based). Touches no file.
std::filesystem::path fachOrdner(int64_t teller, int64_t fach);

// Slot indices are 0 ... 7; the crate neither reads nor makes any other.
bool fachGueltig(int64_t fach);

// The slot's record: the first regular file whose name does not begin with
// "." and whose extension is "wav" in any case, by code-point order of the
// canonically composed names. Nothing for a missing or unreadable folder or
// a slot index outside 0 ... 7. Reading never creates anything.
std::optional<std::filesystem::path> datei(int64_t teller, int64_t fach);
// The same rule for any folder.
std::optional<std::filesystem::path> platteIn(const std::filesystem::path& ordner);
// Entries looked at per folder; a folder with more is judged by the first ones.
inline constexpr int64_t kHoechstensEintraege = 100000;

// Whether files can be made in `ordner`: it is a folder this user may write
// to, or it does not exist yet and its nearest existing parent is one (the
// folders in between could be made). False when a file stands anywhere on
// the way. Looks only; creates nothing. Any folder, not only the crate's.
bool beschreibbar(const std::filesystem::path& ordner);

// Where the application's start records and example loops are.
inline const QString kRessourcen = QStringLiteral(":/");

// Seed the start records (slot 1) and the example loops (slots 2 to 8) once
// per root, guarded by the marker files ".grundausstattung" and
// ".beispielplatten". Only empty slots are filled. Errors are ignored.
void grundausstattung();
void beispielplatten();
// The same from another resource folder (a Qt path: ":/..." or a real folder).
void grundausstattung(const QString& quelle);
void beispielplatten(const QString& quelle);

// The start records are made for Vindora by its build, so the marker names
// no outside sound library.
inline constexpr std::string_view kGrundausstattungText =
    "Start-Platten kopiert (CC0, fuer Vindora synthetisch erzeugt; Quellen im Fenster „Über Vindora“)\n";
inline constexpr std::string_view kBeispielplattenText =
    "Beispiel-Schleifen kopiert (fuer Vindora synthetisch erzeugt, frei verwendbar)\n";

// Moves a file to the user's Trash. True when it is there now; false when it
// could not be moved, in which case the file stays where it was. Never
// deletes.
bool wegwerfen(const std::filesystem::path& datei);
// Deletes a file for good (not a folder). Only after the player agreed.
bool loeschen(const std::filesystem::path& datei);

// Where a crate write put its file.
struct Ablage {
    std::filesystem::path datei;                     // the new record
    std::optional<std::filesystem::path> alte;       // the former record, now in the Trash
};

// Fills the hidden temporary file whose path it is given (the file exists
// and is empty). May throw anything; the write is then abandoned.
using Schreiber = std::function<void(const std::filesystem::path& neu)>;

// Puts new content into a slot under `name` + ".wav" (`name` made safe by
// `sauberName`): makes the folder, lets `schreiben` fill a hidden temporary
// file, moves it to a free name (the wanted one, or "name 2.wav" … while
// that exists), then throws the slot's former record away and takes the
// wanted name if the former record held it. Throws KistenFehler; the slot
// then keeps its former record and no file of this call is left behind. A
// slot index outside 0 ... 7 is refused (`ordner`) before any folder is made.
Ablage ablegen(int64_t teller, int64_t fach, std::string_view name, const Schreiber& schreiben);

// The byte copy of a source file (an accepted WAV), at most `hoechstens` bytes.
inline constexpr int64_t kHoechstensKopieBytes = int64_t{1} << 32;
Ablage ablegenKopie(int64_t teller, int64_t fach, std::string_view name, const std::filesystem::path& quelle,
                    int64_t hoechstens = kHoechstensKopieBytes);
// Mono samples as a 32-bit float WAV at `abtastrate`.
Ablage ablegenWerte(int64_t teller, int64_t fach, std::string_view name, std::span<const float> werte,
                    double abtastrate);

// A record's name as written: leading dots and white space removed (a name
// beginning with "." would be a hidden file), at most 200 bytes of UTF-8
// (cut at a character boundary), "Platte" when nothing is left.
std::string sauberName(std::string_view name);
inline constexpr std::string_view kErsatzName = "Platte";

// The name of a source file for the crate: its last path component without
// the extension.
std::string quellName(const std::filesystem::path& quelle);

// "Aufnahme " + turntable number + " " + local time "yyyy-MM-dd HH.mm.ss",
// then " " + tempo text + " BPM" when a tempo is known. `teller` is the index
// of the turntable the loop came from; `tempoText` is the model's tempo text.
std::string aufnahmeName(int64_t teller, const QDateTime& zeit, const std::optional<std::string>& tempoText);

// The tempo named in a file name (40 … 300 BPM), or nothing.
std::optional<double> tempoImNamen(const QString& name);

// The eight slot colours; `farbe` takes any slot index (modulo 8).
inline constexpr std::array<QColor, 8> farben{
    Studio::srgb(1.0, 0.27, 0.23), Studio::srgb(1.0, 0.58, 0.0),  Studio::srgb(1.0, 0.82, 0.04),
    Studio::srgb(0.20, 0.78, 0.35), Studio::srgb(0.19, 0.80, 0.80), Studio::srgb(0.04, 0.52, 1.0),
    Studio::srgb(0.69, 0.32, 0.87), Studio::srgb(1.0, 0.41, 0.71),
};
QColor farbe(int64_t fach);

// The slot index whose record spins for screenshots: $VINDORA_KISTENDREHEN
// as a decimal integer minus 1, read once at first use; nothing when unset,
// empty or not a number.
std::optional<int64_t> testDrehen();
// The rule on a given value (null: unset).
std::optional<int64_t> testDrehenAus(const char* wert);

}  // namespace Plattenkiste
