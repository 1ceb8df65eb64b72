// Construction of the model, its state, the setters the views use and the
// small pieces every operation shares.

#include "AppModell.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <cstdlib>

#include "Einstellungen.h"
#include "Oberflaechenpegel.h"
#include "SessionSpieler.h"
#include "Sessionmitschnitt.h"
#include "Tonprotokoll.h"
#include "Zahlen.h"
#include "Umgebung.h"
#include "V4L2Kamera.h"
#include "Videobildgeber.h"
#include "Kameraaufnahme.h"
#include "Videoplatte.h"

extern char** environ;

// The switch has no default, so compilers can warn when a new state is not handled; the return
// after it catches values outside the enumeration.
const char* zustandsName(Spurzustand zustand) {
    switch (zustand) {
        case Spurzustand::leer: return "leer";
        case Spurzustand::wartet: return "wartet";
        case Spurzustand::aufnahme: return "aufnahme";
        case Spurzustand::wiedergabe: return "wiedergabe";
        case Spurzustand::pause: return "pause";
    }
    return "leer";
}

// Works for each kind of step without a case distinction, so every alternative of `fall` must
// carry a `spur` member.
int64_t AppModell::Rueckgaengig::spur() const {
    return std::visit([](const auto& f) { return f.spur; }, fall);
}

// First fills each hook the caller left empty, then builds the engine, then the track state. The
// order matters: the engine receives copies of the log and environment hooks, and the device list
// is read through its hook.
AppModell::AppModell(std::unique_ptr<Audiotreiber> treiber, Umfeld umfeld, QObject* eltern)
    : QObject(eltern), umfeld_(std::move(umfeld)), treiber_(std::move(treiber)) {
    if (!treiber_) Zahl::abbruch("AppModell ohne Audiotreiber");
    if (!umfeld_.protokoll) umfeld_.protokoll = [](std::string_view t) { Tonprotokoll::schreibe(t); };
    if (!umfeld_.umgebung)
        umfeld_.umgebung = &Umgebung::lesen;
    if (!umfeld_.umgebungsNamen)
        umfeld_.umgebungsNamen = [] {
            std::vector<std::string> namen;
            for (char** e = environ; e && *e; ++e) {
                // An entry reads NAME=value, and the part before the first equals sign is kept:
                // "LANG=de_DE" gives "LANG". Without an equals sign `find` returns npos and the
                // whole entry is taken.
                const std::string_view eintrag(*e);
                namen.emplace_back(eintrag.substr(0, eintrag.find('=')));
            }
            return namen;
        };
    if (!umfeld_.uhr)
        umfeld_.uhr = [] {
            // Seconds on a clock that does not jump when the system time is changed. Its zero
            // point is arbitrary, so only differences between two readings mean anything.
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    if (!umfeld_.wenigerBewegung) umfeld_.wenigerBewegung = [] { return false; };
    if (!umfeld_.tastaturAnderswo) umfeld_.tastaturAnderswo = [] { return QGuiApplication::modalWindow() != nullptr; };
    if (!umfeld_.geraete) umfeld_.geraete = [] { return Audiogeraete::alle(); };
    if (!umfeld_.standardEingang) umfeld_.standardEingang = [] { return Audiogeraete::standardEingang(systemGeraete()); };
    if (!umfeld_.kameraquelle) umfeld_.kameraquelle = [] { return std::make_unique<V4L2Kamera>(); };
    if (!umfeld_.videoBildgeber) umfeld_.videoBildgeber = [] { return std::make_shared<Videobildgeber>(); };
    if (!umfeld_.geraeteBeobachten) umfeld_.geraeteBeobachten = [](std::function<void()> h) { Audiogeraete::beobachten(std::move(h)); };

    // The level sink goes in before the host: the fan-out collects the
    // registered sinks when it is first resolved.
    oberflaeche_ = std::make_shared<Oberflaechenpegel>();
    behaelter_.registriereInstanz<Pegelsenke>("oberflaeche", oberflaeche_);
    try {
        Tonmaschine::Umfeld tu;
        tu.protokoll = umfeld_.protokoll;
        tu.umgebung = umfeld_.umgebung;
        // Queued even when the caller is already on the model's thread: the function runs later
        // from the event loop, never inside the engine's call. Calls still pending when the model
        // is destroyed are dropped by Qt.
        tu.hauptfaden = [this](std::function<void()> f) {
            QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
        };
        tonmaschine_ = std::make_unique<Tonmaschine>(behaelter_, Kernkonfiguration{48000.0, 5, 60.0, segmente_},
                                                     *treiber_, tonEinstellungen_, std::move(tu));
        pegelverteiler_ = behaelter_.aufloese<Pegelverteiler>();
        // Resolved once here, inside the try block, so a representation that cannot be built shows
        // up at start and not when it is first chosen.
        for (const std::string& name : behaelter_.namen<Ringdarstellung>())
            darstellungen_[name] = behaelter_.aufloese<Ringdarstellung>(name);
    } catch (const std::exception& e) {
        const std::string grund = std::string("Kern nicht aufloesbar: ") + e.what();
        Zahl::abbruch(grund.c_str());
    }

    // Ids run from 0 to 4 and equal the position in `spuren_`; `pruefeSpur` checks against that
    // size. `kiste_` gets the same number of entries below.
    for (int64_t i = 0; i < 5; ++i) {
        SpurAnzeige s;
        s.id = i;
        spuren_.push_back(std::move(s));
    }
    kiste_.assign(5, {});
    // Assigned directly, without the setter: nothing can be connected to the signal yet, and the
    // stored setting need not be written back.
    quantisieren_ = Einstellungen::aufnahmeSync.lesen();
    audioGeraete_ = umfeld_.geraete();
    tonmaschine_->nachAufbauSetzen([this] { nachAufbau(); });
    videoBild_ = umfeld_.videoBildgeber();

    // The tick's reused storage.
    pegelbild_.spuren.reserve(spuren_.size());
    // `spuren_` is filled by now, so these lists get room for one entry per track and do not
    // reallocate up to that number.
    laufend_.reserve(spuren_.size());
    fertigListe_.reserve(spuren_.size());
    overdubEnde_.reserve(spuren_.size());
}

AppModell::~AppModell() {
    // Nothing may call back into a half-destroyed model.
    takt_.reset();
    tastenMonitor_.reset();
    kontextMonitor_.reset();
    lautstaerkeProtokoll_.clear();
    neuSchneiden_.reset();
    // The hook captures `this`, and the engine is a member that outlives this destructor body, so
    // the hook is emptied first.
    if (tonmaschine_) tonmaschine_->nachAufbauSetzen({});
    // The preview stops and its file goes; the raw recording goes with `session_`.
    sessionSpieler_.reset();
    vorhoerLoeschen();
}

// --- Shared pieces

void AppModell::protokoll(std::string_view zeile) const { umfeld_.protokoll(zeile); }

std::optional<std::string> AppModell::umgebung(std::string_view name) const { return umfeld_.umgebung(name); }

// Only the exact text "1" counts; an unset variable, an empty one or "true" gives false.
bool AppModell::umgebungEins(std::string_view name) const { return umgebung(name) == std::optional<std::string>("1"); }

double AppModell::jetzt() const { return umfeld_.uhr(); }

void AppModell::pruefeSpur(int64_t spur) const {
    // Callers pass only indexes of existing tracks; anything else is a bug.
    if (spur < 0 || spur >= static_cast<int64_t>(spuren_.size())) Zahl::abbruch("AppModell: Spurindex ausserhalb");
}

// Announces a change twice: once with the index for listeners of a single track, once for those
// that follow the whole list.
void AppModell::spurAngekuendigt(int64_t spur) {
    emit spurGeaendert(static_cast<int>(spur));
    emit spurenGeaendert();
}

void AppModell::letzterSchrittSetzen(std::optional<Rueckgaengig> schritt) {
    // Clearing an already empty step stays silent. Setting a step always emits, even if it equals
    // the old one.
    if (!schritt && !letzterSchritt_) return;
    letzterSchritt_ = std::move(schritt);
    emit letzterSchrittGeaendert();
}

// Only playback counts; a track that is recording or paused does not.
bool AppModell::spieltEtwas() const {
    for (const SpurAnzeige& s : spuren_)
        if (s.zustand == Spurzustand::wiedergabe) return true;
    return false;
}

// A running recording counts as a loop too, while an empty or waiting track does not. The quit
// question depends on this: with one paused track and four empty ones the program still asks.
bool AppModell::hatSchleifen() const {
    for (const SpurAnzeige& s : spuren_)
        if (s.zustand == Spurzustand::aufnahme || s.zustand == Spurzustand::wiedergabe ||
            s.zustand == Spurzustand::pause)
            return true;
    return false;
}

// Without a timer object the tick counts as stopped.
bool AppModell::taktLaeuft() const { return takt_ && takt_->isActive(); }

// --- Setters

void AppModell::darstellungSetzen(const std::string& name) {
    setzen(darstellung_, name, &AppModell::darstellungGeaendert);
    // Called on every assignment, also when the same name is set again.
    ringeVeralten();
}

void AppModell::quantisierenSetzen(bool an) {
    setzen(quantisieren_, an, &AppModell::quantisierenGeaendert);
    // The hook runs on every assignment, also of an unchanged value.
    tonmaschine_->quantisierenSetzen(an);
    // Compared with the stored setting first, so an unchanged value causes no write.
    if (Einstellungen::aufnahmeSync.lesen() != an) Einstellungen::aufnahmeSync.schreiben(an);
}

void AppModell::tempoIstVorgabeSetzen(bool an) {
    tempoIstVorgabe_ = an;
    // Both conditions must hold: the tempo is still the default and the setting that takes it from
    // a loop is on. The setting is read at this moment, so the combination is worked out anew with
    // each call.
    tonmaschine_->tempoNurVorgabeSetzen(an && Einstellungen::tempoAusSchleife.lesen());
}

void AppModell::kisteOffenSetzen(std::optional<int64_t> teller) {
    setzen(kisteOffen_, teller, &AppModell::kisteOffenGeaendert);
}

void AppModell::taktstrichBlattSetzen(std::optional<TaktstrichBlatt> blatt) {
    setzen(taktstrichBlatt_, blatt, &AppModell::taktstrichBlattGeaendert);
}

void AppModell::sessionNeuFragenSetzen(bool an) { setzen(sessionNeuFragen_, an, &AppModell::sessionNeuFragenGeaendert); }

// Records the position only; `crossfaderStellen` also passes it to the engine.
void AppModell::crossfaderSetzen(double stellung) { crossfader_ = stellung; }

void AppModell::crossfaderStellen(double stellung, Crossfader::Kurve kurve) {
    crossfader_ = stellung;
    tonmaschine_->crossfader(stellung, kurve);
}

// Stored without a signal, so a new centre does not by itself notify the views.
void AppModell::tellerMitteSetzen(int64_t spur, QPointF mitte) { tellerMitten_[spur] = mitte; }

void AppModell::videoEffektSetzen(std::optional<std::string> name) {
    setzen(videoEffekt_, std::move(name), &AppModell::videoEffektGeaendert);
}

void AppModell::videoEffektStaerkeSetzen(float staerke) {
    setzen(videoEffektStaerke_, staerke, &AppModell::videoEffektStaerkeGeaendert);
}

void AppModell::meldungSetzen(const QString& text) { setzen(meldung_, text, &AppModell::meldungGeaendert); }

// --- Introduction

void AppModell::einfuehrungAnsichtSetzen(bool da) {
    einfuehrungAnsicht_ = da;
    // Makes up for a request that came while no view was there. The waiting mark is cleared before
    // the introduction opens, so one request opens it once.
    if (da && einfuehrungWartet_) {
        einfuehrungWartet_ = false;
        setzen(einfuehrungOffen_, true, &AppModell::einfuehrungOffenGeaendert);
    } else if (!da && einfuehrungOffen_) {
        // Shown again with the next view; meanwhile keys are not swallowed.
        einfuehrungWartet_ = true;
        setzen(einfuehrungOffen_, false, &AppModell::einfuehrungOffenGeaendert);
    }
}

void AppModell::einfuehrungZeigen() {
    // An explicit request starts at the first page, whereas an introduction interrupted by a
    // vanishing view comes back at the page it had.
    setzen(einfuehrungSeite_, int64_t{0}, &AppModell::einfuehrungSeiteGeaendert);
    if (!einfuehrungAnsicht_) {
        einfuehrungWartet_ = true;
        return;
    }
    setzen(einfuehrungOffen_, true, &AppModell::einfuehrungOffenGeaendert);
}

void AppModell::einfuehrungWeiter() {
    // On the last page, index `kEinfuehrungSeiten - 1`, going on closes the introduction instead
    // of turning.
    if (einfuehrungSeite_ < kEinfuehrungSeiten - 1)
        einfuehrungBlaettern(1);
    else einfuehrungSchliessen();
}

void AppModell::einfuehrungBlaettern(int64_t schritt) {
    // Limited before the addition so that a huge step cannot overflow. A step as large as the page
    // count already reaches either end from any page: from page 1 a step of minus the page count
    // gives a negative sum, which the next clamp turns into page 0.
    schritt = std::clamp<int64_t>(schritt, -kEinfuehrungSeiten, kEinfuehrungSeiten);
    const int64_t seite = std::clamp<int64_t>(einfuehrungSeite_ + schritt, 0, kEinfuehrungSeiten - 1);
    setzen(einfuehrungSeite_, seite, &AppModell::einfuehrungSeiteGeaendert);
}

void AppModell::einfuehrungSchliessen() {
    // Drops a pending request as well; otherwise the introduction would open again with the next
    // view.
    einfuehrungWartet_ = false;
    setzen(einfuehrungOffen_, false, &AppModell::einfuehrungOffenGeaendert);
}
