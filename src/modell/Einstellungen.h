#pragma once
// Persisted settings: every preference that survives a restart, each under
// its own key in the per-user settings store (QSettings, organisation and
// application "Vindora", on Linux ~/.config/Vindora/Vindora.conf).
//
// No defaults are registered in the store: the default lives in each member
// below, and the store holds an entry only for a key that something wrote.
// The store is a plain text file that a person can edit, so every read checks
// the stored value: a number that is not finite, a text that is not a known
// choice or a value of the wrong kind reads as the default, and a number
// outside the range the application offers is clamped into it. Nothing that
// reads a setting has to guard against the file again. Writes store the
// value as given, at once: every reader sees it with its next read. The file
// follows at most four times a second, when the application quits and when
// the process ends normally; each time a new file replaces the old one
// whole, so a process killed at any moment leaves the old file or the new.
//
// Threads: every thread reads and writes through one QSettings object of its
// own, opened at its first use (Qt allows one object per thread on any
// thread). The change signal of `Einstellungsmelder` is emitted on the
// writing thread; receivers on other threads get it queued.

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

// Announces every write, so each view showing a key can redraw.
class Einstellungsmelder : public QObject {
    Q_OBJECT
public:
    // Created on first use, lives until the process ends.
    static Einstellungsmelder& instanz();

signals:
    void geaendert(const QString& schluessel);

private:
    Einstellungsmelder() = default;
};

// What all members share: the key and the raw access to the store.
class Einstellung {
public:
    constexpr explicit Einstellung(const char* schluessel) : schluessel_(schluessel) {}

    const char* schluessel() const { return schluessel_; }
    // True once something stored a value under the key.
    bool gespeichert() const;

protected:
    QVariant roh() const;
    void rohSchreiben(const QVariant& wert) const;

private:
    const char* schluessel_;
};

class Schaltereinstellung : public Einstellung {
public:
    constexpr Schaltereinstellung(const char* schluessel, bool standard)
        : Einstellung(schluessel), standard_(standard) {}

    bool standard() const { return standard_; }
    // Accepts true/false and 1/0 as written by hand; anything else is the default.
    bool lesen() const;
    void schreiben(bool wert) const;

private:
    bool standard_;
};

// A floating-point setting with the range the application offers for it.
class Zahleinstellung : public Einstellung {
public:
    constexpr Zahleinstellung(const char* schluessel, double standard, double unten, double oben)
        : Einstellung(schluessel), standard_(standard), unten_(unten), oben_(oben) {}

    double standard() const { return standard_; }
    double unten() const { return unten_; }
    double oben() const { return oben_; }
    // Always finite and within [unten, oben].
    double lesen() const;
    void schreiben(double wert) const;

private:
    double standard_, unten_, oben_;
};

// Milliseconds of latency compensation: any negative value means automatic
// and reads as -1; otherwise 0 up to `oben`.
class Latenzeinstellung : public Einstellung {
public:
    constexpr Latenzeinstellung(const char* schluessel, double standard, double oben)
        : Einstellung(schluessel), standard_(standard), oben_(oben) {}

    double standard() const { return standard_; }
    double oben() const { return oben_; }
    double lesen() const;
    void schreiben(double wert) const;

private:
    double standard_, oben_;
};

// A whole number that must be one of the offered choices.
class Ganzzahleinstellung : public Einstellung {
public:
    constexpr Ganzzahleinstellung(const char* schluessel, int64_t standard, std::span<const int64_t> wahl)
        : Einstellung(schluessel), standard_(standard), wahl_(wahl) {}

    int64_t standard() const { return standard_; }
    std::span<const int64_t> wahl() const { return wahl_; }
    int64_t lesen() const;
    void schreiben(int64_t wert) const;

private:
    int64_t standard_;
    std::span<const int64_t> wahl_;
};

// A text: free (device UIDs), one of a set of known texts, or checked by a
// function. A text that fails is the default.
class Texteinstellung : public Einstellung {
public:
    using Pruefung = bool (*)(const QString&);

    constexpr Texteinstellung(const char* schluessel, const char* standard)
        : Einstellung(schluessel), standard_(standard) {}
    constexpr Texteinstellung(const char* schluessel, const char* standard, std::span<const std::string_view> wahl)
        : Einstellung(schluessel), standard_(standard), wahl_(wahl) {}
    constexpr Texteinstellung(const char* schluessel, const char* standard, Pruefung pruefung)
        : Einstellung(schluessel), standard_(standard), pruefung_(pruefung) {}

    QString standard() const { return QString::fromUtf8(standard_); }
    QString lesen() const;
    void schreiben(const QString& wert) const;

private:
    const char* standard_;
    std::span<const std::string_view> wahl_{};
    Pruefung pruefung_ = nullptr;
};

namespace Einstellungen {

// The store's file (~/.config/Vindora/Vindora.conf).
std::filesystem::path ablageDatei();
// Store objects opened in this process so far: one per thread that touched
// a setting (diagnostics and tests).
int64_t geoeffneteAblagen();
// Writes the values not yet in the file now, on the calling thread.
void sichern();
// How often the file was written with new values so far (diagnostics and tests).
int64_t sicherungen();

// True for one or more channel numbers from 1 joined by "+" ("1+2", "3").
bool kanaeleGueltig(const QString& text);

inline constexpr int64_t kRasterWahl[] = {2, 4, 8};
inline constexpr int64_t kEinrastenWahl[] = {2, 4};
inline constexpr int64_t kPufferWahl[] = {0, 64, 128, 256, 512};
// "aac" is what the export format type itself calls AAC; it reads as AAC too.
inline constexpr std::string_view kExportWahl[] = {"wav", "aiff", "flac", "alac", "m4a", "aac"};
inline constexpr std::string_view kKurvenWahl[] = {"weich", "mittel", "hart"};

// The 30 members read by the model, the engine host, the shell and the views.
// The ranges are those of the settings window, except where a value only has
// to stay safe for its reader (motor times, brake time, latency): there the
// bounds are wider, so hand-edited values keep working.
inline constexpr Schaltereinstellung scratchUmkehren{"scratchUmkehren", false};
inline constexpr Zahleinstellung scratchEmpfindlichkeit{"scratchEmpfindlichkeit", 1.0, 0.25, 3.0};
inline constexpr Zahleinstellung anlaufZeit{"anlaufZeit", 0.35, 0.01, 10.0};
inline constexpr Zahleinstellung handStillNach{"handStillNach", 0.06, 0.001, 1.0};
inline constexpr Zahleinstellung metronomLautstaerke{"metronomLautstaerke", 0.6, 0.0, 1.0};
inline constexpr Latenzeinstellung latenzMs{"latenzMs", -1.0, 1000.0};
inline constexpr Texteinstellung exportFormat{"exportFormat", "wav", kExportWahl};
inline constexpr Schaltereinstellung aufnahmeSync{"aufnahmeSync", true};
inline constexpr Schaltereinstellung beendenFragen{"beendenFragen", true};
inline constexpr Schaltereinstellung farbigeTeller{"farbigeTeller", true};
inline constexpr Schaltereinstellung ausrichten{"ausrichten", true};
inline constexpr Schaltereinstellung tempoAusSchleife{"tempoAusSchleife", true};
inline constexpr Schaltereinstellung lichtorgel{"lichtorgel", true};
inline constexpr Schaltereinstellung startplatten{"startplatten", true};
inline constexpr Schaltereinstellung einfuehrung{"einfuehrung", true};
inline constexpr Zahleinstellung startTempo{"startTempo", 140.0, 60.0, 200.0};
inline constexpr Schaltereinstellung zeitdehnen{"zeitdehnen", true};
inline constexpr Schaltereinstellung slip{"slip", true};
inline constexpr Zahleinstellung autosliceEmpfindlichkeit{"autosliceEmpfindlichkeit", 0.7, 0.0, 1.0};
inline constexpr Ganzzahleinstellung autosliceRaster{"autosliceRaster", 4, kRasterWahl};
inline constexpr Ganzzahleinstellung autosliceEinrasten{"autosliceEinrasten", 4, kEinrastenWahl};
inline constexpr Schaltereinstellung autosliceZwischenschnitte{"autosliceZwischenschnitte", true};
inline constexpr Zahleinstellung bremsZeit{"bremsZeit", 0.8, 0.05, 10.0};
inline constexpr Schaltereinstellung stilleKuerzt{"stilleKuerzt", false};
inline constexpr Texteinstellung crossfaderKurve{"crossfaderKurve", "mittel", kKurvenWahl};
inline constexpr Texteinstellung eingangGeraet{"eingangGeraet", ""};
inline constexpr Texteinstellung ausgangGeraet{"ausgangGeraet", ""};
inline constexpr Schaltereinstellung echoUnterdruecken{"echoUnterdruecken", false};
inline constexpr Texteinstellung eingangKanaele{"eingangKanaele", "1+2", &kanaeleGueltig};
inline constexpr Ganzzahleinstellung puffer{"puffer", 0, kPufferWahl};

// The 8 keys only views read; kept here too so that every view holding one
// uses the same key and default.
inline constexpr Schaltereinstellung taktPuls{"taktPuls", true};
inline constexpr Schaltereinstellung kachelPuls{"kachelPuls", false};
inline constexpr Schaltereinstellung tempoSchieber{"tempoSchieber", true};
inline constexpr Schaltereinstellung taenzer{"taenzer", true};
inline constexpr Schaltereinstellung fluoreszenz{"fluoreszenz", true};
inline constexpr Schaltereinstellung videoTeller{"videoTeller", true};
inline constexpr Zahleinstellung vuHelligkeit{"vuHelligkeit", 1.0, 0.25, 1.0};
inline constexpr Schaltereinstellung vuSpitzeHalten{"vuSpitzeHalten", true};

}  // namespace Einstellungen
