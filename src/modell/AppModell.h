#pragma once
// The application model: the one place where the instrument's behaviour
// lives. Every button, key, gesture and menu item of the views calls one of
// its operations; every view reads its published state.
//
// Design
// - A QObject on Qt Core (QImage is the only Gui type, for the ring
//   pictures); no widget anywhere in the model. "Published" means a getter
//   and a change signal; the signal is emitted after the value changed and
//   only when the new value differs. The five track records also announce
//   themselves one by one (`spurGeaendert`), so a view of one track redraws
//   only when its own record changed; `spurenGeaendert` follows once per
//   change of the list (the tick assigns the list at most once per tick).
// - Above the engine host `Tonmaschine`: every read or change of engine
//   state is one host operation that takes the engine lock for a few reads
//   and writes; the model never holds the lock across a call of its own.
// - The tick (`tick`, 30 times a second from a precise QTimer) mirrors the
//   engine into the published state and into the unpublished live values
//   (`Livewerte`) that animated views read on every frame.
// - The surroundings (audio log, environment, media clock, device list)
//   come in through `Umfeld`, so tests run the whole model on the offline
//   driver with a clock of their own and call `tick()` by hand.
//
// Threads
// Main thread only, every member. Work on other threads (the level sink's
// callers, ring renders, file loading, the device watch) hands its result to
// the main thread with QMetaObject::invokeMethod(..., Qt::QueuedConnection)
// before it touches the model.
//
// Files
// AppModell.cpp (construction, state, setters), AppModellStart.cpp (start-up,
// settings to the engine, launch hooks), AppModellSpur.cpp (track commands),
// AppModellRueckgaengig.cpp (one-step undo), AppModellTasten.cpp (key and
// mouse monitors), AppModellTick.cpp, AppModellWaechter.cpp (audio watchdog),
// AppModellTempo.cpp; the operations of later steps sit in their own files
// (AppModellNachAufnahme, AppModellTaktstriche, AppModellAutoslice,
// AppModellEins, AppModellBereich, AppModellRing, AppModellKiste,
// AppModellSet, AppModellWav, AppModellSession, AppModellVideo (video
// files on track 4), AppModellVideoSet (a set's video folder),
// AppModellKamera (camera recording), AppModellDemo).

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Audioformat.h"
#include "Audiogeraete.h"
#include "Audiotreiber.h"
#include "Behaelter.h"
#include "Darstellung.h"
#include "EffektArt.h"
#include "Einsatz.h"
#include "EinstellungenFuerTon.h"
#include "Filter.h"
#include "Hintergrund.h"
#include "LampenStand.h"
#include "Livewerte.h"
#include "Pegel.h"
#include "Quantisierung.h"
#include "Schleifenspur.h"
#include "Tastenbelegung.h"
#include "Tempo.h"
#include "Tonmaschine.h"
#include "VUBallistik.h"
#include "Videoantrieb.h"
#include "VideoeffektEintrag.h"

class QTimer;
class Oberflaechenpegel;
class Sessionmitschnitt;
class SessionSpieler;
class Wiedergabegeraet;
class Videoplatte;
class Kameraaufnahme;
class Kameraquelle;
class Videobildgeber;

// What the views show of one engine track. Fresh values as below.
struct SpurAnzeige {
    int64_t id = 0;                       // the track index, 0 to 4 (4: the video turntable)
    Spurzustand zustand = Spurzustand::leer;
    double sekunden = 0.0;                // loop length, rounded to 0.1 s (recording length while recording)
    bool overdub = false;
    float lautstaerke = 0.8f;             // 0 ... 1
    float effektAnteil = 0.0f;            // 0 ... 1
    bool hatSicherung = false;            // an undo copy from before the last overdub exists
    bool normalisieren = false;
    double tempoFaktor = 1.0;             // 0.88 ... 1.12
    bool autoslice = false;
    std::optional<std::vector<int64_t>> taktstriche;  // the player's own bar lines, sample positions
    std::vector<int64_t> strichAnzeige;   // bar lines drawn on the turntable
    int64_t strichLaenge = 0;             // loop length in samples `strichAnzeige` refers to
    float filter = 0.5f;                  // DJ filter knob 0 ... 1, 0.5 = off
    double platte = 1.0;                  // record speed factor (33, 45, half)
    Schleifenspur::Kunststueck kunststueck;
    int64_t aufnahmenFertig = 0;          // recordings finished on the track
    EffektArt effektArt = EffektArt::delay;
    QImage ring;                          // the ring picture; a null image is none
    int64_t fassung = -1;                 // content version `ring` was drawn from; -1 = stale
    std::string ringName;                 // display (and colour mode) `ring` was drawn with
    std::vector<float> chroma;            // key profile of the loop
    std::optional<std::string> tonart;    // key name; none when no key was found
};

// Modifiers of a track click: 1 overdub (Shift on the tile), 2 delete (Alt on
// the tile); delete wins. Keys, menu items and accessibility pass none.
struct Zusatztasten {
    int64_t roh = 0;

    static constexpr Zusatztasten keine() { return {0}; }
    static constexpr Zusatztasten overdub() { return {1}; }
    static constexpr Zusatztasten loeschen() { return {2}; }
    constexpr bool enthaelt(Zusatztasten z) const { return z.roh != 0 && (roh & z.roh) == z.roh; }
    constexpr Zusatztasten operator|(Zusatztasten z) const { return {roh | z.roh}; }
    bool operator==(const Zusatztasten&) const = default;
};

// The open bar-line sheet: the track it belongs to.
struct TaktstrichBlatt {
    int64_t id = 0;
    bool operator==(const TaktstrichBlatt&) const = default;
};

// What the bar-line sheet shows and edits.
struct TaktstrichDaten {
    std::vector<float> werte;        // the loop's samples (a copy)
    double abtastrate = 0.0;
    std::vector<Einsatz> einsaetze;  // onsets with the autoslice parameters
    std::vector<int64_t> vorschlag;  // automatic bar lines, one per beat
    std::vector<int64_t> striche;    // current bar lines; as many as `vorschlag`
    int64_t fassung = -1;            // content version of `werte`; -1 when the copy was not consistent
};

// An entry of the beats-per-round menu.
struct RundenWahl {
    int64_t n = 0;
    double bpm = 0.0;
    bool aktiv = false;
    bool moeglich = false;
    bool operator==(const RundenWahl&) const = default;
};

// The text of a tempo in every message and log line: a whole value as an
// integer ("120"), any other with one decimal ("123.5").
std::string formatiert(double wert);

// The label of bar line `strich` (0-based) of `anzahl` in messages and the
// bar-line sheet: bar and beat ("2.3") when there are more than 4 lines,
// else the line's number from 1.
std::string strichName(int64_t strich, int64_t anzahl);

// The case name of a track state ("leer", "wartet", ...), for log lines.
const char* zustandsName(Spurzustand zustand);

// The model's surroundings; every member left empty takes the system's.
struct Modellumfeld {
    // The audio log (default: Tonprotokoll::schreibe). Also the host's.
    std::function<void(std::string_view)> protokoll;
    // One environment variable; nothing when unset. Also the host's.
    std::function<std::optional<std::string>(std::string_view)> umgebung;
    // The names of all environment variables (for the self-test check).
    std::function<std::vector<std::string>()> umgebungsNamen;
    // The monotonic media clock in seconds (the tick's position
    // measurement, the views' interpolation, time stamps).
    std::function<double()> uhr;
    // The desktop asks for reduced motion.
    std::function<bool()> wenigerBewegung;
    // The system's audio devices, and a watch that calls back (on any
    // thread) whenever that list changes.
    std::function<std::vector<Audiogeraet>()> geraete;
    std::function<void(std::function<void()>)> geraeteBeobachten;
    // The id of the system's default input device; nothing when the query fails.
    std::function<std::optional<uint32_t>()> standardEingang;
    // Start the 30 Hz timer at start-up; tests call `tick()` by hand.
    bool taktStarten = true;
    // Install the key and mouse monitors on the application object.
    bool monitoreInstallieren = true;
    // A popup or a modal dialog has the keyboard, so the key monitor leaves
    // its keys alone. Default: a modal window is open; the shell hands in
    // the widget-aware test, which sees popups too.
    std::function<bool()> tastaturAnderswo;

    // The panels and questions of the file operations; tests answer them
    // directly. Nothing chosen, or an empty answer, means cancelled.
    // The export panel with its format pop-up: file and format. The shell
    // hands in Exportdialog::zeigen; unset, every export is cancelled.
    std::function<std::optional<std::pair<std::filesystem::path, Audioformat>>(const QString& titel,
                                                                                const QString& name)>
        exportDialog;
    // The set's save panel (may create folders), proposing `name`. The
    // shell hands in Dateiwahl's panels; unset, these are cancelled too.
    std::function<std::optional<std::filesystem::path>(const QString& titel, const QString& name)> setDialog;
    // The open panel for one folder, and for one audio file.
    std::function<std::optional<std::filesystem::path>(const QString& titel)> ordnerDialog;
    std::function<std::optional<std::filesystem::path>(const QString& titel)> audioDialog;
    // The open panel for one video file (the types of Videodatei::typen).
    std::function<std::optional<std::filesystem::path>(const QString& titel)> videoDialog;
    // The camera's picture source, made at the first camera start
    // (default: the system's camera through V4L2).
    std::function<std::unique_ptr<Kameraquelle>()> kameraquelle;
    // The video effect worker, made with the model (default: every effect
    // of the library on the GPU).
    std::function<std::shared_ptr<Videobildgeber>()> videoBildgeber;
    // Asks before a file is deleted for good. Unset: never (the answer is no).
    std::function<bool(const QString& frage)> endgueltigLoeschen;
    // The output of the session preview (default: PortAudio).
    std::function<std::unique_ptr<Wiedergabegeraet>()> wiedergabe;
    // Runs `weiter` on the main thread after `sekunden` (the wait for a loop
    // end). Default: a precise single-shot timer; tests move the offline
    // driver by that much audio instead.
    std::function<void(double sekunden, std::function<void()> weiter)> warten;
};

class AppModell : public QObject {
    Q_OBJECT

public:
    // Samples held by an undo step, shared and never changed (a loop is up
    // to 11 MB; the step must not copy it again).
    using Werte = std::shared_ptr<const std::vector<float>>;

    // The one undoable step. Every case carries the track index first.
    struct Rueckgaengig {
        struct Overdub {
            int64_t spur = 0;
        };
        struct Loeschen {
            int64_t spur = 0;
            Werte werte;
            float lautstaerke = 0.8f;
            float effektAnteil = 0.0f;
            EffektArt effektArt = EffektArt::delay;
        };
        struct Geschnitten {
            int64_t spur = 0;
        };
        struct Gedreht {
            int64_t spur = 0;
            int64_t um = 0;                                    // samples the content was rotated by
            std::optional<std::vector<int64_t>> stricheVorher;  // bar lines before
            double stellungUm = 0.0;                           // play-position shift
        };
        struct Bereich {
            int64_t spur = 0;
            Werte werte;  // the samples before the edit
            bool frei = false;
            std::optional<double> tempo;
            double faktor = 1.0;
        };
        struct Ersetzt {
            int64_t spur = 0;
            Werte werte;  // the loop that was replaced
            // The video turntable's pictures before a video load, set only
            // by one: sound and pictures come back together.
            std::optional<std::shared_ptr<const Videoplatte>> video;
        };
        using Fall = std::variant<Overdub, Loeschen, Geschnitten, Gedreht, Bereich, Ersetzt>;

        Fall fall;

        int64_t spur() const;
    };

    using Umfeld = Modellumfeld;

    // A launch hook or self-test selected by an environment variable; gets
    // the variable's value. Later parts of the application register theirs
    // with `startHakenSetzen`.
    using Starthaken = std::function<void(AppModell& modell, const std::string& wert)>;

    // The model owns the driver; the engine runs on it. Builds the container,
    // the level sink, the host (48 kHz, 5 tracks, 60 s, 360 ring segments),
    // and reads the device list and `aufnahmeSync`. A broken core
    // registration stops the process ("Kern nicht aufloesbar: ...").
    explicit AppModell(std::unique_ptr<Audiotreiber> treiber, Umfeld umfeld = {}, QObject* eltern = nullptr);
    ~AppModell() override;
    AppModell(const AppModell&) = delete;
    AppModell& operator=(const AppModell&) = delete;

    // --- Core wiring
    Behaelter& behaelter() { return behaelter_; }
    Tonmaschine& tonmaschine() { return *tonmaschine_; }
    Pegelverteiler& pegelverteiler() { return *pegelverteiler_; }
    const std::map<std::string, std::shared_ptr<Ringdarstellung>>& darstellungen() const { return darstellungen_; }
    const Oberflaechenpegel& oberflaechenpegel() const { return *oberflaeche_; }
    int64_t segmente() const { return segmente_; }
    Audiotreiber& treiber() { return *treiber_; }

    // --- Published state (getter; change signal below)
    const std::vector<SpurAnzeige>& spuren() const { return spuren_; }
    const SpurAnzeige& spur(int64_t i) const { return spuren_.at(static_cast<size_t>(i)); }
    const std::vector<std::array<std::optional<std::filesystem::path>, 8>>& kiste() const { return kiste_; }
    const std::array<std::optional<int64_t>, 5>& kisteGeladen() const { return kisteGeladen_; }
    const std::array<std::optional<int64_t>, 5>& kisteWartet() const { return kisteWartet_; }
    std::optional<int64_t> kisteOffen() const { return kisteOffen_; }
    bool einfuehrungOffen() const { return einfuehrungOffen_; }
    int64_t einfuehrungSeite() const { return einfuehrungSeite_; }
    const std::optional<TaktstrichBlatt>& taktstrichBlatt() const { return taktstrichBlatt_; }
    int64_t taktstrichNeu() const { return taktstrichNeu_; }
    int64_t markierungLoeschen() const { return markierungLoeschen_; }
    const std::string& darstellung() const { return darstellung_; }
    std::optional<double> bpm() const { return bpm_; }
    bool metronomAn() const { return metronomAn_; }
    bool hoeren() const { return hoeren_; }
    int64_t einsaetzeGezaehlt() const { return einsaetzeGezaehlt_; }
    const Tonmaschine::Mikrofonstatus& mikrofonStatus() const { return mikrofonStatus_; }
    const QString& meldung() const { return meldung_; }
    double hauptSekunden() const { return hauptSekunden_; }
    bool laeuft() const { return laeuft_; }
    const std::shared_ptr<const Videoplatte>& video() const { return video_; }
    bool kameraAn() const { return kameraAn_; }
    bool videoLaedt() const { return videoLaedt_; }
    const std::optional<std::string>& videoEffekt() const { return videoEffekt_; }
    float videoEffektStaerke() const { return videoEffektStaerke_; }
    const std::vector<Videoeffekte::Eintrag>& videoEffektListe() const { return videoEffektListe_; }
    double wiedergabeRate() const { return wiedergabeRate_; }
    std::optional<double> referenzTempo() const { return referenzTempo_; }
    bool quantisieren() const { return quantisieren_; }
    const std::optional<Rueckgaengig>& letzterSchritt() const { return letzterSchritt_; }
    const QString& setName() const { return setName_; }
    bool sessionLaeuft() const { return sessionLaeuft_; }
    int64_t sessionSekunden() const { return sessionSekunden_; }
    bool sessionVorhanden() const { return sessionVorhanden_; }
    bool sessionSpielt() const { return sessionSpielt_; }
    bool sessionNeuFragen() const { return sessionNeuFragen_; }
    const std::vector<Audiogeraet>& audioGeraete() const { return audioGeraete_; }

    // --- Unpublished state that views and the self-tests read
    Livewerte& live() { return live_; }
    const Livewerte& live() const { return live_; }
    LampenStand& lampenStand() { return lampenStand_; }
    const VUBallistik& ballistik() const { return ballistik_; }
    bool tempoIstVorgabe() const { return tempoIstVorgabe_; }
    double crossfader() const { return crossfader_; }
    std::optional<double> letzterWechselMs() const { return letzterWechselMs_; }
    const std::map<int64_t, QPointF>& tellerMitten() const { return tellerMitten_; }
    struct Nadel {
        double stellung = 0.0;  // play position in samples
        double zeit = 0.0;      // media clock, seconds
    };
    const std::map<int64_t, Nadel>& nadelBeimKontext() const { return nadelBeimKontext_; }
    Videoantrieb& videoAntrieb() { return videoAntrieb_; }
    // The camera; none before its first successful start.
    Kameraaufnahme* kamera() const { return kamera_.get(); }
    // Media-clock seconds at which the current camera recording started.
    std::optional<double> videoAufnahmeStart() const { return videoAufnahmeStart_; }
    Videobildgeber& videoBild() const { return *videoBild_; }
    // The media clock the tick measures with; views pass it to
    // `live().anteilJetzt` so their interpolation uses the same time base.
    double medienzeit() const { return umfeld_.uhr(); }
    bool taktLaeuft() const;
    bool monitoreInstalliert() const { return tastenMonitor_ != nullptr; }

    // Derived: some record plays; some track records, plays or pauses.
    bool spieltEtwas() const;
    bool hatSchleifen() const;

    // --- Setters the views use for state they show and change themselves
    void darstellungSetzen(const std::string& name);  // stores it, then marks the rings stale
    void quantisierenSetzen(bool an);                 // change hook: loop group, setting `aufnahmeSync`
    void tempoIstVorgabeSetzen(bool an);              // change hook: loop group's provisional tempo
    void kisteOffenSetzen(std::optional<int64_t> teller);
    void taktstrichBlattSetzen(std::optional<TaktstrichBlatt> blatt);
    void sessionNeuFragenSetzen(bool an);
    void crossfaderSetzen(double stellung);  // stored only
    // The crossfader view's one operation: stores the position and hands it
    // with the curve to the host, which limits it again and sets the side gains.
    void crossfaderStellen(double stellung, Crossfader::Kurve kurve);
    void tellerMitteSetzen(int64_t spur, QPointF mitte);
    void videoEffektSetzen(std::optional<std::string> name);
    void videoEffektStaerkeSetzen(float staerke);
    void meldungSetzen(const QString& text);

    // --- Construction and start-up
    // Runs the start-up once (queued on the main thread; returns at once).
    void starten();
    void einstellungenAnwenden();
    void audioAnwenden();
    // The system's default input device (for the channel choices).
    std::optional<uint32_t> standardEingang() const;
    void geraeteBeobachten();
    // Registers the action behind a launch-hook or self-test variable.
    void startHakenSetzen(const std::string& variable, Starthaken haken);
    // The window-size hook's reading of VINDORA_FENSTER ("1200x800").
    static std::optional<std::pair<double, double>> fenstergroesse(std::string_view text);

    // --- Introduction
    // The card opens only while a view shows it: without one, nothing would
    // be seen and every key would be swallowed. `einfuehrungZeigen` without
    // a view remembers the wish; the view that shows the card reports itself
    // with `einfuehrungAnsichtSetzen(true)` and the card opens then.
    static constexpr int64_t kEinfuehrungSeiten = 8;
    void einfuehrungAnsichtSetzen(bool da);
    bool einfuehrungWartet() const { return einfuehrungWartet_; }
    void einfuehrungZeigen();
    void einfuehrungWeiter();
    void einfuehrungBlaettern(int64_t schritt);
    void einfuehrungSchliessen();

    // --- Track commands (index 0 ... 4)
    void klick(int64_t spur, Zusatztasten modifikatoren = {});
    void overdub(int64_t spur);
    void rueckgaengig(int64_t spur);
    void loeschen(int64_t spur);
    void bremsen(int64_t spur);
    void backspin(int64_t spur);
    void scratch(int64_t spur, double umdrehungen, double sekunden);
    void plattenFaktor(int64_t spur, double faktor);
    void tempoFaktor(int64_t spur, double faktor);
    void tempoSchieberLos(int64_t spur);
    void lautstaerke(int64_t spur, float wert);
    void effektAnteil(int64_t spur, float wert);
    void filterSetzen(int64_t spur, float wert);
    void effektArt(int64_t spur, EffektArt art);
    void normalisierenSetzen(int64_t spur, bool an);
    void alleSpielen();

    // --- One-step undo
    QString rueckgaengigText() const;
    void widerrufen();

    // --- Key and mouse monitors
    void tastenInstallieren();
    void nadelMerken(int64_t spur);
    // What a key does in the current state (the key monitor applies it).
    Tastenbelegung::Wirkung tastenWirkung(int taste, Qt::KeyboardModifiers modifikatoren, const QString& zeichen,
                                          bool textfeld) const;
    // Carries out a key's effect; true when the key is consumed.
    bool tasteAnwenden(const Tastenbelegung::Wirkung& wirkung);
    // The context click at `punkt` (window coordinates, origin top left):
    // remembers the needle of the nearest turntable. True when one was found.
    bool kontextKlick(QPointF punkt);

    // --- Tick, watchdog, rings
    void tick();
    void tonWaechter();
    std::vector<std::pair<std::string, std::string>> darstellungsNamen() const;
    void ringeVeralten();
    void ringBerechnen(int64_t spur, int64_t fassung);

    // --- Crate hooks and crate operations
    void werteLaden(int64_t spur, std::span<const float> werte, bool pausiert);
    std::optional<QString> platteEinpassen(int64_t spur, const QString& dateiname);
    void platteWechselnAmEnde(int64_t spur, int64_t fach, const std::filesystem::path& datei,
                              std::function<void(std::optional<QString>)> fertig);
    void kisteLesen();
    void startplattenAuflegen();
    bool platteZuweisen(int64_t teller, int64_t fach, const std::filesystem::path& von);
    bool schleifeAblegen(int64_t von, int64_t kiste, int64_t fach);
    bool schleifeEinsortieren(int64_t teller);
    bool eigeneSchleife(int64_t teller);
    bool platteEinsortieren(int64_t teller, const std::filesystem::path& von);
    void platteLeeren(int64_t teller, int64_t fach);
    void platteLaden(int64_t teller, int64_t fach, bool spielen);

    // --- Bar lines, autoslice, downbeat, range delete
    void taktstricheOeffnen(int64_t spur);
    std::optional<TaktstrichDaten> taktstrichDaten(int64_t spur);
    void taktstricheSetzen(int64_t spur, std::optional<std::vector<int64_t>> striche, std::span<const Einsatz> einsaetze);
    std::vector<std::string> taktVergleichZeilen(bool kurz);
    void taktPruefen();
    void autosliceSetzen(int64_t spur, bool an);
    void autosliceNeu();
    void einsAnDieNadel(int64_t spur);
    std::optional<Tonmaschine::Drehung> einsSetzen(int64_t spur, int64_t strich, std::optional<TaktstrichDaten> daten);
    void bereichLoeschen(int64_t spur, int64_t von, int64_t bis);
    void schlaegeJeRundeSetzen(int64_t schlaege);
    std::vector<RundenWahl> schlaegeJeRundeAuswahl();

    // --- Tempo and beat
    void bpmSetzen(double bpm, const std::string& quelle);
    void tippen();
    void tempoUebernehmen(const Tempo::Schaetzung& s, const std::string& quelle);
    void hoeren(bool an);
    void metronom(bool an);
    void allesInDenTakt();
    void zurAusgangslage();

    // --- Sets, single tracks, session and export
    void setSichern();
    // Throws the first file error; returns the number of video pictures
    // that could not be written.
    int64_t setSchreiben(const std::filesystem::path& nach);
    void setOeffnen();
    void setLaden(const std::filesystem::path& ordner);
    void wavSichern(int64_t spur);
    void wavOeffnen(int64_t spur);
    void sessionTaste();
    void sessionUmschalten();
    void sessionAnhoeren();
    void sessionExportieren();
    void sessionExportieren(const std::filesystem::path& nach, std::optional<Audioformat> format);
    void exportieren(const std::filesystem::path& nach, std::optional<Audioformat> format);
    void alleExportieren();
    static QString dauer(double sekunden);  // "m:ss"

    // --- Video turntable and demo loops
    // One group of the effect menu: a category and its effects in list order.
    using Effektgruppe = Videoeffekte::Gruppe;
    void videoOeffnen();
    // Starts loading a video file onto track 4 and returns at once.
    void videoLaden(const std::filesystem::path& datei);
    // The section of a file of `dauer` seconds that is loaded, in seconds.
    double videoAbschnitt(double dauer) const;
    void videoEntfernen(bool still);
    int64_t videoSchlaege() const;
    void videoEffekteVorbereiten();
    std::vector<Effektgruppe> videoEffektGruppen() const;
    std::optional<QString> videoEffektTitel() const;
    void kameraUmschalten();
    void videoZustand(Spurzustand vorher, Spurzustand nachher);
    void videoAufnahmeFertig();
    // Writes the set's "video" folder; throws. Returns the number of
    // pictures that could not be written (also logged).
    int64_t videoInsSet(const std::filesystem::path& ordner);
    void videoAusSet(const std::filesystem::path& ordner);
    // What a set's "video" folder holds, read on any thread: none when the
    // folder cannot be listed.
    struct SetVideo {
        std::vector<QImage> bilder;
        std::string quelle;
        int64_t unlesbar = 0;  // pictures named like frames that could not be read
        int64_t zuviel = 0;    // frames past the most a set holds, not read
    };
    static std::optional<SetVideo> videoAusSetLesen(const std::filesystem::path& ordner);
    void demoLaden();

signals:
    void spurGeaendert(int spur);
    void spurenGeaendert();
    void kisteGeaendert();
    void kisteGeladenGeaendert();
    void kisteWartetGeaendert();
    void kisteOffenGeaendert();
    void einfuehrungOffenGeaendert();
    void einfuehrungSeiteGeaendert();
    void taktstrichBlattGeaendert();
    void taktstrichNeuGeaendert();
    void markierungLoeschenGeaendert();
    void darstellungGeaendert();
    void bpmGeaendert();
    void metronomAnGeaendert();
    void hoerenGeaendert();
    void einsaetzeGezaehltGeaendert();
    void mikrofonStatusGeaendert();
    void meldungGeaendert();
    void hauptSekundenGeaendert();
    void laeuftGeaendert();
    void videoGeaendert();
    void kameraAnGeaendert();
    void videoLaedtGeaendert();
    void videoEffektGeaendert();
    void videoEffektStaerkeGeaendert();
    void videoEffektListeGeaendert();
    void wiedergabeRateGeaendert();
    void referenzTempoGeaendert();
    void quantisierenGeaendert();
    void letzterSchrittGeaendert();
    void setNameGeaendert();
    void sessionLaeuftGeaendert();
    void sessionSekundenGeaendert();
    void sessionVorhandenGeaendert();
    void sessionSpieltGeaendert();
    void sessionNeuFragenGeaendert();
    void audioGeraeteGeaendert();

private:
    // --- Pieces shared by the operations
    void protokoll(std::string_view zeile) const;
    std::optional<std::string> umgebung(std::string_view name) const;
    bool umgebungEins(std::string_view name) const;
    double jetzt() const;
    void pruefeSpur(int64_t spur) const;
    // Publishes a value when it differs.
    template <class T>
    void setzen(T& feld, T wert, void (AppModell::*signal)()) {
        if (feld == wert) return;
        feld = std::move(wert);
        emit(this->*signal)();
    }
    // Changes one field of a track record and announces it when it differs.
    template <class T, class W>
    void spurFeld(int64_t spur, T SpurAnzeige::*feld, W&& wert) {
        SpurAnzeige& s = spuren_[static_cast<size_t>(spur)];
        if (s.*feld == wert) return;
        s.*feld = std::forward<W>(wert);
        spurAngekuendigt(spur);
    }
    void spurAngekuendigt(int64_t spur);
    void letzterSchrittSetzen(std::optional<Rueckgaengig> schritt);
    void nachAufbau();
    bool einfuehrungBeimStart() const;
    void startAblauf();
    // What the start tells the player once: folders that cannot be written
    // (settings, crate), and a session recording rescued from a crashed run.
    std::vector<QString> ablagenPruefen() const;
    std::optional<QString> sessionRetten();
    void hakenPruefen(bool vorMonitoren);
    // The preview file goes when its preview ends and when the model goes
    // (what crashed runs left goes at the start, in `sessionRetten`).
    void vorhoerLoeschen();

    // --- Operations of later steps that other operations call
    void spurNormalisieren(int64_t spur);
    void nachAufnahme(int64_t spur);
    void striche(int64_t spur, bool verwerfen);
    std::optional<QString> spurSchneiden(int64_t spur, std::optional<std::span<const Einsatz>> einsaetze);
    std::optional<std::pair<Schlaganalyse::Quantisierung, std::vector<int64_t>>> autosliceQuantisierung(
        int64_t spur, std::span<const float> werte, std::span<const Einsatz> einsaetze, double bpm);
    void autosliceJetztNeu();
    std::optional<TaktstrichDaten> einsDaten(int64_t spur);
    // With `fassung`, nothing changes unless the loop is still that version
    // (`gesetzt` false in the result).
    Tonmaschine::Drehung inhaltDrehen(int64_t spur, std::span<const float> werte, int64_t um,
                                      std::optional<std::vector<int64_t>> eigene, std::span<const Einsatz> einsaetze,
                                      double stellungUm, std::optional<int64_t> fassung = std::nullopt);
    void taktstrichHaken(const std::string& wert);
    void ladeHaken();
    void videoAusSetUebernehmen(std::optional<SetVideo> gelesen);
    void videoLesen(const std::filesystem::path& datei, double rate, double dauer);
    void videoNichtGeladen(const std::string& grund);

    // --- Pieces of the crate and file operations
    // Samples a track holds at the engine rate.
    int64_t spurKapazitaet() const;
    // An outside audio file as mono samples at `rate`, at most `kapazitaet`
    // of them (cut while decoding). Throws AudiodateiFehler. Any thread.
    static std::vector<float> audioLesen(const std::filesystem::path& datei, double rate, int64_t kapazitaet);
    // The same at the engine rate for one track; a file that cannot be read
    // says so in the message line and gives nothing. Main thread.
    std::optional<std::vector<float>> spurAudioLesen(const std::filesystem::path& datei);
    struct Wechsel;  // one pending loop-end swap
    bool wechselGilt(const Wechsel& w) const;
    void wechselWarten(std::shared_ptr<Wechsel> w);
    void wechselAusfuehren(std::shared_ptr<Wechsel> w);
    // The swap's steps after the engine made it at the seam, with what the
    // engine saw just before it.
    void wechselNachNaht(std::shared_ptr<Wechsel> w, const Tonmaschine::Nahttausch& bericht);
    void wechselAbschliessen(Wechsel& w);
    // A swap armed in the engine for the turntable is settled now: dropped,
    // or finished when the engine has made it already.
    void wechselLoesen(int64_t spur);
    void wechselEntspannen(const std::shared_ptr<Wechsel>& w);
    void wechselSchlafen(std::shared_ptr<Wechsel> w, double sekunden);
    std::array<std::shared_ptr<Wechsel>, 5> gespannt_{};  // per turntable, the swap armed in the engine

    // --- Surroundings (declared first: the host refers to them)
    Umfeld umfeld_;
    std::unique_ptr<Audiotreiber> treiber_;
    std::unique_ptr<Wiedergabegeraet> wiedergabe_;  // made at the first preview; outlives the player
    EinstellungenFuerTon tonEinstellungen_;
    std::shared_ptr<Oberflaechenpegel> oberflaeche_;
    bool gestartet_ = false;
    // The effect list was asked for before the start: built once the start ran.
    bool effekteVorgemerkt_ = false;
    std::map<std::string, Starthaken> starthaken_;

    // --- The model's fields, in their fixed order
    Behaelter behaelter_;
    std::unique_ptr<Tonmaschine> tonmaschine_;
    std::shared_ptr<Pegelverteiler> pegelverteiler_;
    std::map<std::string, std::shared_ptr<Ringdarstellung>> darstellungen_;
    std::vector<SpurAnzeige> spuren_;
    std::vector<std::array<std::optional<std::filesystem::path>, 8>> kiste_;
    std::array<std::optional<int64_t>, 5> kisteGeladen_{};
    std::array<std::optional<int64_t>, 5> kisteWartet_{};
    std::array<std::optional<QUuid>, 5> wechselKennung_{};
    std::optional<double> letzterWechselMs_;
    std::optional<int64_t> kisteOffen_;
    bool einfuehrungOffen_ = false;
    int64_t einfuehrungSeite_ = 0;
    bool einfuehrungAnsicht_ = false;  // a view shows the card
    bool einfuehrungWartet_ = false;   // asked for while no view could show it
    std::optional<TaktstrichBlatt> taktstrichBlatt_;
    int64_t taktstrichNeu_ = 0;
    int64_t markierungLoeschen_ = 0;
    std::map<int64_t, Nadel> nadelBeimKontext_;
    std::string darstellung_ = "wellenform";
    std::optional<double> bpm_;
    bool tempoIstVorgabe_ = false;
    bool metronomAn_ = false;
    bool hoeren_ = false;
    int64_t einsaetzeGezaehlt_ = 0;
    Tonmaschine::Mikrofonstatus mikrofonStatus_;
    QString meldung_;
    double hauptSekunden_ = 0.0;
    bool laeuft_ = false;
    Livewerte live_{5};
    std::shared_ptr<const Videoplatte> video_;
    bool kameraAn_ = false;
    bool videoLaedt_ = false;
    std::optional<std::string> videoEffekt_;
    float videoEffektStaerke_ = 1.0f;
    std::vector<Videoeffekte::Eintrag> videoEffektListe_;
    std::shared_ptr<Videobildgeber> videoBild_;
    Videoantrieb videoAntrieb_;
    std::shared_ptr<Kameraaufnahme> kamera_;
    std::optional<double> videoAufnahmeStart_;
    struct SpurEinsaetze {
        int64_t fassung = 0;
        std::vector<Einsatz> einsaetze;
    };
    std::map<int64_t, SpurEinsaetze> spurEinsaetze_;
    int64_t taktVergleichTakt_ = 0;
    std::map<int64_t, QPointF> tellerMitten_;
    VUBallistik ballistik_;
    LichtorgelHelligkeit lichtorgel_;
    LampenStand lampenStand_;
    int64_t waechterTakt_ = 0;
    double wiedergabeRate_ = 1.0;
    std::optional<double> referenzTempo_;
    bool quantisieren_ = true;
    std::optional<Rueckgaengig> letzterSchritt_;
    QString setName_;
    bool sessionLaeuft_ = false;
    int64_t sessionSekunden_ = 0;
    bool sessionVorhanden_ = false;
    std::unique_ptr<Sessionmitschnitt> session_;
    bool sessionSpielt_ = false;
    bool sessionNeuFragen_ = false;
    std::unique_ptr<SessionSpieler> sessionSpieler_;
    std::optional<std::filesystem::path> vorhoer_;  // the preview file while it exists
    std::unique_ptr<QTimer> takt_;
    std::unique_ptr<QObject> tastenMonitor_;
    std::unique_ptr<QObject> kontextMonitor_;
    std::vector<int64_t> tippEinsaetze_;
    std::vector<int64_t> mikroEinsaetze_;
    std::set<int64_t> ringRechnung_;
    const int64_t segmente_ = 360;
    double crossfader_ = 0.0;
    std::unique_ptr<QTimer> neuSchneiden_;
    std::map<int64_t, std::unique_ptr<QTimer>> lautstaerkeProtokoll_;
    std::vector<Audiogeraet> audioGeraete_;
    bool geraeteBeobachtet_ = false;

    // --- Tick scratch, reused so a tick allocates nothing it can avoid
    Tonmaschine::Momentaufnahme schnappschuss_;
    Pegelbild pegelbild_;
    std::vector<bool> laufend_;
    std::vector<int64_t> fertigListe_;
    std::vector<int64_t> overdubEnde_;
    Tonmaschine::Inhalt nachAufnahmeKopie_;  // the loop the after-recording analyses read

    // Last: goes first, waiting for background jobs before anything they
    // report to is gone.
    Hintergrund hintergrund_{this};
};
