#pragma once
// The self-test mode: scripted scenarios that run inside the live program and
// write one JSON result each, for a script outside to check.
//
// Design
// - The only way in is the process environment. The model's start-up
//   (AppModellStart.cpp) reads the VINDORA_* variables in a fixed order and
//   runs what is registered for them; `anmelden` registers this namespace's
//   drivers and hooks before the start-up runs.
// - Two driver styles. A callback-style driver is an entry that schedules
//   its first step after its own delay; each step does its work and schedules
//   the next, carrying one shared result box; the last step writes. A
//   task-style driver is a coroutine (`Aufgabe`) that paces itself with
//   `co_await warte(s)`, or with `co_await warteTon(ton, s)` where what it
//   then measures is the engine's doing. Several drivers may run at once;
//   they interleave.
// - Time: every step and every wait goes through one clock (`Uhrwerk`): Qt's
//   precise single-shot timers and the monotonic clock in the program; tests
//   put in a clock of their own and move it by hand.
// - Results never stop at a failed expectation; they record what was
//   measured. A missing precondition gives the failure object {"fehler": ...}.
//   A result that cannot be written is logged with its reason, and a number
//   that is no number is written as null, so a failed run leaves a trace.
// - Input: synthetic key and mouse events go through the application's own
//   event dispatch into the real windows, so the program cannot tell them
//   from a player's (apart from their source).
//
// Threads
// Main thread only, every function here. Drivers take no locks; they reach
// engine state only through host operations, which take the engine lock
// themselves.

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <array>
#include <coroutine>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Plattenantrieb.h"
#include "SelbsttestZeitplan.h"
#include "Tonmaschine.h"
#include "VUBallistik.h"

class AppModell;
class QImage;
class QLineEdit;
class QWidget;

namespace Selbsttest {

// --- Results

class Wert;
using Liste = std::vector<Wert>;
// A nested dictionary; its keys are written sorted, like the result's.
using Objekt = std::vector<std::pair<std::string, Wert>>;

// One JSON value of a result.
class Wert {
public:
    using Inhalt = std::variant<std::nullptr_t, bool, int64_t, double, float, std::string, Liste, Objekt>;

    Wert() : inhalt(nullptr) {}
    Wert(std::nullptr_t) : inhalt(nullptr) {}
    Wert(bool b) : inhalt(b) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    Wert(T n) : inhalt(static_cast<int64_t>(n)) {}
    Wert(double d) : inhalt(d) {}
    Wert(float f) : inhalt(f) {}
    Wert(const char* s) : inhalt(std::string(s)) {}
    Wert(std::string s) : inhalt(std::move(s)) {}
    Wert(Liste l) : inhalt(std::move(l)) {}
    Wert(Objekt o) : inhalt(std::move(o)) {}

    Inhalt inhalt;
};

// The result of one run: German lower-camel-case keys to values.
using Ergebnis = std::map<std::string, Wert>;

// The failure object: a result that names the missing precondition.
Ergebnis fehler(std::string text);

// The JSON text of a result: two-space indentation, one member per line,
// `"key" : value`, keys in ascending order (nested ones too), "/" written
// as "\/", no line feed at the end; a non-finite number is null.
std::string json(const Ergebnis& ergebnis);

// Writes the result to `pfad` (relative paths resolve against the working
// directory), replacing a file there at once: a hidden file beside it is
// renamed over it, so a link at the path is replaced, never followed. A
// failed write goes to the audio log with the path and the reason and is
// otherwise dropped. Then, when
// VINDORA_BEENDEN is "1", asks the program to quit 0.5 s later.
void schreibe(const Ergebnis& ergebnis, const std::filesystem::path& pfad);

// The whole text into the file, replacing it at once: written to a hidden
// file beside it and renamed over it, so a reader never sees half a file
// and a link planted at the path is replaced, not followed. The reason of a
// failure.
std::optional<std::string> dateiSchreiben(const std::filesystem::path& pfad, const std::string& text);

// The same without the quit rule, for hooks whose files are no verdict.
// True when the file was written.
bool ablegen(const Ergebnis& ergebnis, const std::filesystem::path& pfad);

// Text forms that results share. A double in its shortest exact decimal
// form, always with a fractional part or an exponent ("1.0", "0.35",
// "1e-05"); a float likewise at single precision.
std::string zahlText(double wert);
std::string zahlText(float wert);
// A turntable trick: "keins", "steht", "wartetEins",
// "bremsen(von: 1.0, rest: 1200, gesamt: 38400)", "backspin(rest: 10, gesamt: 28800)".
std::string kunstText(const Kunststueck& k);
// A number rounded to one decimal, halves away from zero, as a double.
double eineStelle(double wert);

// --- Time

// The clock (Uhrwerk, jetzt, spaeter) is the model's: SelbsttestZeitplan.h.

// A task-style driver: a coroutine started at once that runs on the main
// thread and suspends only in `co_await warte(...)`. Nothing awaits it and
// nothing cancels it; it ends by itself.
struct Aufgabe {
    struct promise_type {
        Aufgabe get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
};

struct Warten {
    double sekunden;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        spaeter(sekunden, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

inline Warten warte(double sekunden) { return {sekunden}; }

// Waits until the engine has rendered `sekunden` of audio from now, on its
// own clock: what the engine did (a brake run out, a rate settled, a deck
// back in time) is judged after that much audio, however busy the machine
// is and however few blocks it managed meanwhile. An engine whose clock
// stands still for `kStillstandSekunden` of the scenario clock ends the wait.
struct TonWarten {
    const Tonmaschine& ton;
    double sekunden;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
    static constexpr double kStillstandSekunden = 10.0;
};
inline TonWarten warteTon(const Tonmaschine& ton, double sekunden) { return {ton, sekunden}; }

// Calls `dann` on the main thread once the engine has rendered `sekunden`
// of audio from now (or its clock stood still too long), as `warteTon` resumes.
void tonSpaeter(const Tonmaschine& ton, double sekunden, std::function<void()> dann);

// --- Synthetic input

// The first visible top-level window titled "Vindora", or of any title.
QWidget* hauptfenster();
QWidget* erstesFenster();

// The keys the scenarios press.
enum class Taste { eins, zwei, drei, zeilenende, leertaste, loeschen, escape };

// Presses and releases `taste` in the active window, or in `fenster` when
// given (skipped silently when there is none): delivered at once, or with
// `ansEnde` queued behind the events already waiting.
void taste(Taste taste, bool ansEnde = false, QWidget* fenster = nullptr);

// Activates the program and, unless the events go into a sheet, raises the
// window and makes it active.
void vorbereiten(QWidget& fenster, bool inBlatt = false);

// Calls `dann` once `fenster` is the active window, or after `rest` seconds:
// the window system activates a window a moment after it is asked.
void aktivDann(QPointer<QWidget> fenster, double rest, std::function<void()> dann);

// Left-button sequences at points in the window's coordinates (origin at the
// top left, as the views register them), delivered one after the other
// without pauses. A drag in n steps: down at a, n moves to a + k(b - a)/n,
// up at b.
void klicken(QWidget& fenster, QPointF punkt);
void ziehen(QWidget& fenster, QPointF von, QPointF nach, int64_t schritte);

// The first editable line edit in `ansicht`'s tree, depth first, pre-order.
QLineEdit* textfeld(QWidget* ansicht);

// Asks every window's accessibility tree for its children, so that the
// elements exist for a later walk.
void bedienhilfenWecken();

// --- Audio

// A drum loop of 4/4 bars: hi-hat every eighth, kick on 1 and 3, snare on
// 2 and 4, every hit `versatz` seconds late, wrapping round the loop end.
// Noise from a fixed 32-bit generator (seed 12345): the same every call.
std::vector<float> synthSchlagzeug(double bpm, int64_t takte, double sr, double versatz);

// --- Launch hooks and drivers

// Registers every hook and driver of this namespace with the model; call
// before the start-up runs.
void anmelden(AppModell& modell);

// VINDORA_FENSTER: the main window moved to (40, 40) and resized.
void fenstergroesse(double breite, double hoehe);

// VINDORA_GLATTTEST: 3 s of the turntable position at 60 Hz, raw and
// interpolated, and how evenly it moved.
struct Glaette {
    double mittel = 0.0;
    double streuung = 0.0;
    double relativ = 0.0;
    double stillstand = 0.0;
};
// Steps of the series with loop wraps unfolded; nothing below two samples.
std::optional<Glaette> glaette(std::span<const double> reihe);
void glatt(AppModell& modell, std::filesystem::path datei);

// The picture hooks (VINDORA_EINSTELLUNGEN, VINDORA_VUBILD = PNG path): the
// settings view in a frame of 460 x 1300 on the dark palette (the form at its
// own height, its top 1300 shown, as its window scrolls it), and three fluorescent
// meters showing `vuVorgaben` in order, 640 x 74 each, stacked 8 apart with
// a border of 8 over black (656 x 254). Each is built and laid out at once
// and written 0.5 s later; a failed write leaves no file and no message.
void einstellungenBild(AppModell& modell, std::filesystem::path datei);
void vuBildSchreiben(AppModell& modell, std::filesystem::path datei);
const std::array<VUStand, 3>& vuVorgaben();
QImage vuBild();
// The settings view in its off-screen frame, laid out.
std::unique_ptr<QWidget> einstellungenSchirm(AppModell& modell);

// Callback-style: beat sync after recording, click latency, session export.
void synchron(AppModell& modell, std::filesystem::path datei);
void klickzeit(AppModell& modell, std::filesystem::path datei);
void session(AppModell& modell, std::filesystem::path datei);
// Their entry delays in seconds.
inline constexpr double kSynchronVerzoegerung = 1.5;
inline constexpr double kKlickzeitVerzoegerung = 3.0;
inline constexpr double kSessionVerzoegerung = 2.0;

// Task-style: the live-play tricks and the two-deck sync check.
void live(AppModell& modell, std::filesystem::path datei);
void syncPruef(AppModell& modell, std::filesystem::path datei);

// The audio-format round trip: the five export formats written and read
// back, and a FLAC file filed into the crate; synchronous. Its keys join the
// operation test's result.
Ergebnis formate(AppModell& modell);

// The open sheet of `fenster` (a window-modal dialog over it), or none.
QWidget* blatt(QWidget& fenster);

// Keyboard routing (VINDORA_TASTENTEST) and the close test
// (VINDORA_SCHLIESSTEST, run only with an application delegate).
void starten(AppModell& modell, std::filesystem::path datei);
void schliessen(std::filesystem::path datei);
inline constexpr double kStartenVerzoegerung = 1.5;
inline constexpr double kSchliessenVerzoegerung = 2.0;

// The accessibility dump, the knob drags and the bar-line drag.
void bedienungshilfen(std::filesystem::path datei);
void regler(AppModell& modell, std::filesystem::path datei);
void strichZiehen(AppModell& modell, std::filesystem::path datei);
inline constexpr double kWeckenVerzoegerung = 1.5;
inline constexpr double kBedienVerzoegerung = 3.5;

// Autoslice, downbeat and silence delete on a recorded or loaded drum loop.
void autoslice(AppModell& modell, std::filesystem::path datei);
void eins(AppModell& modell, std::filesystem::path datei);
void stille(AppModell& modell, std::filesystem::path datei);
inline constexpr double kSchnittVerzoegerung = 1.5;

// Text of a beats-per-round choice: "8:120*", "32:480x", "12:180.5".
std::string rundenText(int64_t n, double bpm, bool aktiv, bool moeglich);

// Callback-style: the operation test, mouse on the tempo slider and on
// turntable 1's volume knob, then the format round trip.
void bedienung(AppModell& modell, std::filesystem::path datei);
inline constexpr double kBedienungVerzoegerung = 3.0;

// Task-style: the crate, a fresh crate, the start-up, the record swap, the
// light organ, loop filing and session listening. Absent values are written
// as sentinels, never as measurements: "99999.00" in the fresh crate's
// "takt" lists for a deck with no beat comparison, 9999 as the swap's
// "abstandZumEndeMs" while no swap at a loop end has taken effect, -1 for
// an absent tempo or slot, "leer" for an empty slot, "—" for a deck that
// does not play.
void kiste(AppModell& modell, std::filesystem::path datei);
void kisteFrisch(AppModell& modell, std::filesystem::path datei);
void start(AppModell& modell, std::filesystem::path datei);
void wechsel(AppModell& modell, std::filesystem::path datei);
void licht(AppModell& modell, std::filesystem::path datei);
void ablegen(AppModell& modell, std::filesystem::path datei);
void sessionAnhoeren(AppModell& modell, std::filesystem::path datei);

// Drivers that change records (trash a slot, file or copy records in) run
// only when VINDORA_ASSIGN names the crate root, so the player's own crate
// is never theirs; otherwise they write {"fehler": "VINDORA_ASSIGN fehlt"}.
bool kisteFreigegeben();
// Writes that refusal when the crate is not freed; true then.
bool kisteVerweigert(const std::filesystem::path& datei);

// A private folder for a driver's own files in the system's temporary
// folder: `vorsilbe` + a new UUID + `nachsilbe`, owner only. Empty when it
// cannot be made.
std::filesystem::path arbeitsordner(const std::string& vorsilbe, const std::string& nachsilbe = {});

// How far a deck's play head sits from where the metronome says it should
// be, in ms; positive: ahead. The nearer way round the loop, exactly half a
// loop stays positive; a stopped platter counts as rate 0.01.
double taktVersatzMs(const Tonmaschine::Taktdaten& t, double sr);
// The beat offsets of turntables 1 to 4, "%.1f" ms, "—" for one that does
// not play.
Liste versatz(AppModell& modell, double sr);
// A crate slot as its record's file name, "leer" when empty.
std::string fachName(const AppModell& modell, int64_t teller, int64_t fach);
// The five track states as their case names.
Liste zustaende(const AppModell& modell);

// --- The picture side

// Task-style: the video test (VINDORA_VIDEOTEST, needs VINDORA_VIDEO): the
// video's facts, the drive through its grips, the effect menu, one effect
// rendered, the set round trip.
void video(AppModell& modell, std::filesystem::path datei);

// Task-style: the camera test (VINDORA_KAMERATEST): the camera on, its
// preview, a loop recorded on turntable 5, the camera off.
void kamera(AppModell& modell, std::filesystem::path datei);
// The microphone state as its case name; a failure as fehler("text").
std::string mikrofonText(const Tonmaschine::Mikrofonstatus& s);

// Task-style: the video show (VINDORA_VIDEOSHOW = caption file, waits for
// VINDORA_VIDEOSHOW_START when set): scenes of the video turntable with a
// caption line "<wall-clock seconds>\t<text>" noted at each.
void videoShow(AppModell& modell, std::filesystem::path marken);
// The show's hand: the turn of step i (60 a second) of a swing of `hub`
// turns at `takt` Hz, hub · 2πf · sin(2πf · i/60) / 60.
double drehSchritt(double hub, double takt, int64_t i);
// Seconds until step k (60 a second) of a hand run begun at `beginn` is
// due. A late wake-up shortens the next sleep: on a busy machine the run
// keeps its length instead of stretching by every step's delay.
double bisSchritt(double beginn, int64_t k);

// Task-style: the screenshot scenes, each with a handshake folder: for every
// scene "<scene>.bereit" is written once the program shows it, and the
// driver waits (at most 10 s, 15 s for the store pictures) for a separate
// screenshot program's "<scene>.fertig". The manual scenes (haupt, kiste,
// taktstriche) and the store pictures (1-spielen ... 8-scratchen) end with
// an "ende" file; the introduction test (seite1 ... seite8, then three keys)
// with "ergebnis.json".
void handbuch(AppModell& modell, std::filesystem::path ordner);
void storefotos(AppModell& modell, std::filesystem::path ordner);
void einfuehrung(AppModell& modell, std::filesystem::path ordner);

// The nominal speed of the video track in loops per second: its rate over
// its loop length (at least 1 ms).
double videoNennRate(const AppModell& m);

// Loop positions (1.0 = one loop): the distance the shorter way round
// (0 ... 0.5); a difference folded into -0.5 ... 0.5; how far an offset sits
// from the nearest of `schlaege` beats (0 on a beat, 0.5 farthest), none
// without beats.
double kreisAbstand(double a, double b);
double gefaltet(double d);
std::optional<double> rasterAbstand(double versatz, int64_t schlaege);
// The distance the sound moved in `soll` seconds, from positions `von` and
// `bis` taken `dauer` seconds apart at `rate` loops a second: a longer
// stretch (a late main thread) is scaled back to `soll`.
double tonWeg(double von, double bis, double rate, double dauer, double soll);

// The process's memory in MiB, one decimal (resident plus swapped out);
// -1 when it cannot be read.
double fussabdruckMB();
double fussabdruckAus(std::optional<uint64_t> bytes);

// The mean absolute difference of red, green and blue over two pictures of
// one size, on the 0 ... 255 scale, alpha left out; -1 for different sizes.
double unterschied(const QImage& a, const QImage& b);

}  // namespace Selbsttest
