// Start-up: the engine start, the settings pushed to the engine, the crate,
// the start tempo, the tick, the monitors, the device watch and the launch
// hooks and self-tests that the environment selects.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "AppModell.h"
#include "Einstellungen.h"
#include "ModellTexte.h"
#include "Plattenkiste.h"
#include "SelbsttestZeitplan.h"
#include "Zahlen.h"

namespace {

// Variables that do not make a run a self-test run.
constexpr std::string_view kAppModellStartKeinSelbsttest[] = {
    "VINDORA_STUMM",   "VINDORA_PROTOKOLL", "VINDORA_ASSIGN", "VINDORA_FENSTER",
    "VINDORA_AUSGANG", "VINDORA_EINGANG",   "VINDORA_PUFFER", "VINDORA_KANAELE",
};

// The load hook's variable.
constexpr const char* kLadeHaken = "VINDORA_LAST";

// When a hook runs: inside hakenPruefen itself, through the self-test clock without delay, or
// through that clock after the row's seconds.
enum class Wann { jetzt, aufgabe, spaeter };

// One environment variable and how its hook is run. The seconds count only for rows with
// `spaeter`; the other two kinds ignore them.
struct Hakenzeile {
    const char* variable;
    Wann wann;
    double sekunden = 0.0;
    bool nurEins = false;  // only the value "1" counts
};

// In the order the start-up looks at them; the first block runs before the
// monitors are installed, the second after the device watch.
constexpr Hakenzeile kVorMonitoren[] = {
    {"VINDORA_VIDEO", Wann::spaeter, 1.0},
    {"VINDORA_VIDEOTEST", Wann::aufgabe},
    {"VINDORA_VIDEOSHOW", Wann::aufgabe},
    {"VINDORA_KAMERATEST", Wann::aufgabe},
    {"VINDORA_VIDEOEFFEKT", Wann::jetzt},
    {"VINDORA_TAKTSTRICHE", Wann::spaeter, 1.5},
};

// Rows marked `jetzt` finish before the next row is looked at, so their order here is their order
// of running.
constexpr Hakenzeile kNachMonitoren[] = {
    {"VINDORA_TASTENTEST", Wann::jetzt},
    {"VINDORA_AXTEST", Wann::jetzt},
    {"VINDORA_SYNCTEST", Wann::jetzt},
    {"VINDORA_KLICKZEIT", Wann::jetzt},
    {"VINDORA_SESSIONTEST", Wann::jetzt},
    {"VINDORA_AUTOSLICETEST", Wann::jetzt},
    {"VINDORA_STRICHTEST", Wann::jetzt},
    {"VINDORA_EINSTEST", Wann::jetzt},
    {"VINDORA_STILLETEST", Wann::jetzt},
    {"VINDORA_REGLERTEST", Wann::jetzt},
    {"VINDORA_BEDIENTEST", Wann::jetzt},
    {kLadeHaken, Wann::spaeter, 2.5, true},
    {"VINDORA_GLATTTEST", Wann::spaeter, 5.0},
    {"VINDORA_LIVETEST", Wann::aufgabe},
    {"VINDORA_KISTENTEST", Wann::aufgabe},
    {"VINDORA_KISTENFRISCH", Wann::aufgabe},
    {"VINDORA_SYNCPRUEF", Wann::aufgabe},
    {"VINDORA_STARTTEST", Wann::aufgabe},
    {"VINDORA_LICHTTEST", Wann::aufgabe},
    {"VINDORA_WECHSELTEST", Wann::aufgabe},
    {"VINDORA_ABLEGETEST", Wann::aufgabe},
    {"VINDORA_HANDBUCH", Wann::aufgabe},
    {"VINDORA_STOREFOTOS", Wann::aufgabe},
    {"VINDORA_EINFUEHRUNGSTEST", Wann::aufgabe},
    {"VINDORA_SESSIONANHOERTEST", Wann::aufgabe},
    {"VINDORA_EINSTELLUNGEN", Wann::spaeter, 1.0},
    {"VINDORA_VUBILD", Wann::spaeter, 1.0},
    {"VINDORA_FENSTER", Wann::spaeter, 0.8},
    {"VINDORA_SCHLIESSTEST", Wann::jetzt},
};

// Turns the stored text into a curve. A text that is neither of the two names gives the middle
// curve, so an unknown setting never stops the start.
Crossfader::Kurve kurveAusEinstellung() {
    const QString k = Einstellungen::crossfaderKurve.lesen();
    if (k == QLatin1String("weich")) return Crossfader::Kurve::weich;
    if (k == QLatin1String("hart")) return Crossfader::Kurve::hart;
    return Crossfader::Kurve::mittel;
}

}  // namespace

// The start is queued, so the caller returns first and the event loop runs startAblauf later. The
// flag is set before queueing, so a second call in between does not queue it twice.
void AppModell::starten() {
    if (gestartet_) return;
    gestartet_ = true;
    QMetaObject::invokeMethod(this, [this] { startAblauf(); }, Qt::QueuedConnection);
}

// The order matters: the engine runs before its microphone status is read and the settings are
// pushed, and records and demo come before the start tempo, which only fills a gap.
void AppModell::startAblauf() {
    tonmaschine_->starten();
    setzen(mikrofonStatus_, tonmaschine_->mikrofonStatus(), &AppModell::mikrofonStatusGeaendert);
    setzen(laeuft_, true, &AppModell::laeuftGeaendert);
    if (umgebungEins("VINDORA_STUMM")) tonmaschine_->hauptlautstaerkeSetzen(0.0f);
    einstellungenAnwenden();

    Plattenkiste::grundausstattung();
    Plattenkiste::beispielplatten();
    kisteLesen();
    startplattenAuflegen();
    // Said once, in one line: otherwise the player would find out much later.
    std::vector<QString> hinweise = ablagenPruefen();
    if (std::optional<QString> gerettet = sessionRetten()) hinweise.push_back(std::move(*gerettet));
    if (!hinweise.empty()) {
        QString zeile;
        // A space goes before each hint except the first, so two hints become one line with a
        // single space between them.
        for (const QString& h : hinweise) zeile += (zeile.isEmpty() ? QString() : QStringLiteral(" ")) + h;
        meldungSetzen(zeile);
    }

    if (einfuehrungBeimStart()) einfuehrungZeigen();
    if (umgebungEins("VINDORA_DEMO")) demoLaden();
    // Applies only while there is still no tempo, so one set by the steps above is not
    // overwritten.
    if (!bpm_ && !umgebungEins("VINDORA_OHNE_STARTTEMPO")) bpmSetzen(Einstellungen::startTempo.lesen(), "Start");
    // A name that is not among the known displays is ignored, and the stored choice stays.
    if (const auto name = umgebung("VINDORA_DARSTELLUNG"); name && darstellungen_.count(*name)) {
        setzen(darstellung_, *name, &AppModell::darstellungGeaendert);
        ringeVeralten();
    }

    // The timer is always made and connected, but it starts only if the environment asks for it.
    // Otherwise the model does not tick by itself.
    takt_ = std::make_unique<QTimer>();
    takt_->setTimerType(Qt::PreciseTimer);
    takt_->setInterval(33);  // 1/30 s; the timer counts whole milliseconds
    connect(takt_.get(), &QTimer::timeout, this, &AppModell::tick);
    if (umfeld_.taktStarten) takt_->start();

    hakenPruefen(true);
    if (umfeld_.monitoreInstallieren) tastenInstallieren();
    geraeteBeobachten();
    hakenPruefen(false);
    // The flag is cleared before the call, so one noted request leads to one preparation.
    if (effekteVorgemerkt_) {
        effekteVorgemerkt_ = false;
        videoEffekteVorbereiten();
    }
}

// Checks both storage places independently and returns no, one or two hints; an empty list means
// both can be written. For the settings it is the folder around the file that is tested. Nothing
// is shown here: startAblauf joins the hints with that of the rescued session.
std::vector<QString> AppModell::ablagenPruefen() const {
    std::vector<QString> hinweise;
    const std::filesystem::path einstellungen = Einstellungen::ablageDatei().parent_path();
    if (!Plattenkiste::beschreibbar(einstellungen)) {
        protokoll("Einstellungen: " + einstellungen.string() + " ist nicht beschreibbar");
        hinweise.push_back(Modelltext::satz("Einstellungen werden nicht gesichert: „%1“ ist kein beschreibbarer Ordner.")
                               .arg(Modelltext::text(einstellungen.string())));
    }
    const std::filesystem::path kiste = Plattenkiste::ordner();
    if (!Plattenkiste::beschreibbar(kiste)) {
        protokoll("Plattenkiste: " + kiste.string() + " ist nicht beschreibbar");
        hinweise.push_back(Modelltext::satz("Die Plattenkiste sichert nichts: „%1“ ist kein beschreibbarer Ordner.")
                               .arg(Modelltext::text(kiste.string())));
    }
    return hinweise;
}

// Three sources in order of rank. VINDORA_EINFUEHRUNG decides alone if it is set, and any value
// but "1" means no. Next, a VINDORA_ variable outside the list above marks a self-test run and
// suppresses the introduction. Only then does the stored setting count. With just VINDORA_STUMM
// set, the setting decides; with VINDORA_DEMO the answer is no.
bool AppModell::einfuehrungBeimStart() const {
    if (const auto w = umgebung("VINDORA_EINFUEHRUNG")) return *w == "1";
    for (const std::string& name : umfeld_.umgebungsNamen()) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (name.rfind("VINDORA_", 0) != 0) continue;
        if (std::find(std::begin(kAppModellStartKeinSelbsttest), std::end(kAppModellStartKeinSelbsttest), name) == std::end(kAppModellStartKeinSelbsttest))
            return false;
    }
    return Einstellungen::einfuehrung.lesen();
}

// Registers a hook or replaces the one already there. It must happen before hakenPruefen reaches
// the variable; since starten only queues the start, there is still time until the event loop runs
// it.
void AppModell::startHakenSetzen(const std::string& variable, Starthaken haken) {
    starthaken_[variable] = std::move(haken);
}

// Goes through one of the two tables and runs or schedules a hook for each variable that is set. A
// registered hook goes before the built-in one, and a variable with neither only leaves a log
// line.
void AppModell::hakenPruefen(bool vorMonitoren) {
    const std::span<const Hakenzeile> zeilen = vorMonitoren ? std::span<const Hakenzeile>(kVorMonitoren)
                                                            : std::span<const Hakenzeile>(kNachMonitoren);
    for (const Hakenzeile& z : zeilen) {
        const std::optional<std::string> wert = umgebung(z.variable);
        if (!wert) continue;
        // For such a row any other value counts as not set, so VINDORA_LAST=0 starts no load.
        if (z.nurEins && *wert != "1") continue;
        const std::string variable = z.variable;
        // A size that cannot be read is skipped here, before a hook is looked up, so the hook only
        // ever gets a value that fenstergroesse accepts.
        if (variable == "VINDORA_FENSTER" && !fenstergroesse(*wert)) continue;
        Starthaken haken;
        if (const auto it = starthaken_.find(variable); it != starthaken_.end()) {
            haken = it->second;
        } else if (variable == "VINDORA_VIDEO") {
            haken = [](AppModell& m, const std::string& w) { m.videoLaden(std::filesystem::path(w)); };
        } else if (variable == "VINDORA_VIDEOEFFEKT") {
            haken = [](AppModell& m, const std::string& w) {
                m.videoEffekteVorbereiten();
                m.videoEffektSetzen(w);
            };
        } else if (variable == "VINDORA_TAKTSTRICHE") {
            haken = [](AppModell& m, const std::string& w) { m.taktstrichHaken(w); };
        } else if (variable == kLadeHaken) {
            haken = [](AppModell& m, const std::string&) { m.ladeHaken(); };
        } else if (variable == "VINDORA_SCHLIESSTEST") {
            continue;  // needs the application's delegate, which registers the test itself
        } else {
            // The self-tests and picture hooks arrive with their subsystems.
            haken = [variable](AppModell& m, const std::string&) { m.protokoll(variable + ": nicht verfügbar"); };
        }
        // Later steps go by the self-test clock, which tests can set; they
        // run only while the model exists.
        QPointer<AppModell> modell(this);
        // Hook and value are held as copies because the call may come long after this loop, when
        // its local variables are gone.
        auto lauf = [modell, haken = std::move(haken), w = *wert] {
            if (modell) haken(*modell, w);
        };
        switch (z.wann) {
            case Wann::jetzt: lauf(); break;
            case Wann::aufgabe: Selbsttest::spaeter(0.0, std::move(lauf)); break;
            case Wann::spaeter: Selbsttest::spaeter(z.sekunden, std::move(lauf)); break;
        }
    }
}

// Splits the text at each "x" and wants exactly two numbers. "1200x800" gives 1200 and 800; "1200"
// and "1x2x3" give nothing. Empty or unreadable parts are skipped and do not count, so "1200xx800"
// is accepted too. Spaces are not: in "1200 x 800" both parts fail.
std::optional<std::pair<double, double>> AppModell::fenstergroesse(std::string_view text) {
    std::vector<double> zahlen;
    size_t a = 0;
    // The last part sets the start to one past the length, which ends the loop. With a trailing
    // "x" the start equals the length, and one more pass sees an empty part.
    while (a <= text.size()) {
        size_t e = text.find('x', a);
        if (e == std::string_view::npos) e = text.size();
        const std::string_view teil = text.substr(a, e - a);
        a = e + 1;
        if (teil.empty()) continue;
        double d = 0.0;
        const auto [ende, fehler] = std::from_chars(teil.data(), teil.data() + teil.size(), d);
        // The whole part must be a number: in "800p" reading stops before the letter, so the part
        // is dropped. The finite check is needed because from_chars also accepts "inf" and "nan".
        if (fehler != std::errc() || ende != teil.data() + teil.size() || !std::isfinite(d)) continue;
        zahlen.push_back(d);
    }
    if (zahlen.size() != 2) return std::nullopt;
    return std::pair{zahlen[0], zahlen[1]};
}

// Cuts the first track automatically and moves its fourth bar line, whatever the value is. Only
// the value "1" also opens the bar lines afterwards.
void AppModell::taktstrichHaken(const std::string& wert) {
    autosliceSetzen(0, true);
    if (auto d = taktstrichDaten(0); d && d->striche.size() >= 4) {
        std::vector<int64_t> striche = d->striche;
        striche[3] += Zahl::abgeschnitten(0.04 * d->abtastrate);
        taktstricheSetzen(0, striche, d->einsaetze);
    }
    if (wert == "1") taktstricheOeffnen(0);
}

// Puts load on the first four tracks: delay and reverb in turn, each with a share of 0.6, and
// filters on both sides of the middle, -0.3 and 0.3 for the engine. It uses the ordinary track
// commands, so the published records follow. All of this is set before the turntables are started.
void AppModell::ladeHaken() {
    const EffektArt arten[] = {EffektArt::delay, EffektArt::hall, EffektArt::delay, EffektArt::hall};
    const float filter[] = {0.35f, 0.35f, 0.65f, 0.65f};
    for (int64_t i = 0; i < 4; ++i) {
        effektArt(i, arten[i]);
        effektAnteil(i, 0.6f);
        filterSetzen(i, filter[i]);
    }
    alleSpielen();
}

// --- Settings to the engine

void AppModell::einstellungenAnwenden() {
    // Crossfader position and quantising come from the model's own members, so they are handed
    // over one by one; only the curve is read from the settings.
    tonmaschine_->crossfader(crossfader_, kurveAusEinstellung());
    tonmaschine_->quantisierenSetzen(quantisieren_);
    // Stretch, slip, motor and hand times, metronome volume and latency in
    // one locked region, read through the checked settings facade.
    tonmaschine_->einstellungenAnwenden();
}

void AppModell::nachAufbau() {
    // What the model set survives a rebuild of the engine.
    tonmaschine_->crossfader(crossfader_, kurveAusEinstellung());
    tonmaschine_->quantisierenSetzen(quantisieren_);
    // The tempo is passed on as a mere default only if it still is one and the settings let a loop
    // set the tempo. If either is false, the engine gets false.
    tonmaschine_->tempoNurVorgabeSetzen(tempoIstVorgabe_ && Einstellungen::tempoAusSchleife.lesen());
    tonmaschine_->metronomAn(metronomAn_);
    tonmaschine_->hoeren(hoeren_);
}

// Restarts the engine and only then reads status, names and channels, so that the message
// describes the devices now in use.
void AppModell::audioAnwenden() {
    tonmaschine_->neustarten();
    setzen(mikrofonStatus_, tonmaschine_->mikrofonStatus(), &AppModell::mikrofonStatusGeaendert);
    QString text = Modelltext::satz("Audio: Eingang „%1“, Ausgang „%2“.")
                       .arg(Modelltext::text(tonmaschine_->eingangName()), Modelltext::text(tonmaschine_->ausgangName()));
    // A stored channel choice the device cannot offer stays stored (the next
    // device may have it); the player learns what is recorded instead.
    if (tonmaschine_->mitEingangAktiv()) {
        const int64_t zahl = tonmaschine_->eingangKanalzahl();
        QString fehlen, aufgenommen;
        for (const int64_t k : tonmaschine_->eingangsKanaeleGewaehlt()) {
            // Channels count from 0 here and from 1 in the message. With two channels at the
            // device and 0 and 2 chosen, "3" is missing and "1" is recorded. If none of the chosen
            // ones exists, the message names channel 1.
            QString& ziel = k >= 0 && k < zahl ? aufgenommen : fehlen;
            if (!ziel.isEmpty()) ziel += QLatin1Char('+');
            ziel += Modelltext::zahl(k + 1);
        }
        if (!fehlen.isEmpty())
            text += QLatin1Char(' ') + Modelltext::satz("Eingangskanal %1 gibt es am Eingang nicht (%2 Kanäle), aufgenommen wird %3.")
                                         .arg(fehlen, Modelltext::zahl(zahl), aufgenommen.isEmpty() ? QStringLiteral("1") : aufgenommen);
    }
    meldungSetzen(text);
}

std::optional<uint32_t> AppModell::standardEingang() const { return umfeld_.standardEingang(); }

// Registers with the environment once; later calls do nothing, so a device change is not reported
// twice.
void AppModell::geraeteBeobachten() {
    if (geraeteBeobachtet_) return;
    geraeteBeobachtet_ = true;
    // The watch calls on a thread of its own; the list is read and published
    // on the main thread, and only while the model exists.
    QPointer<AppModell> modell(this);
    umfeld_.geraeteBeobachten([modell] {
        // Posted to the application object and not to the model: the watching thread only passes
        // the guarded pointer on, and it is tested on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [modell] {
                if (modell) modell->setzen(modell->audioGeraete_, modell->umfeld_.geraete(), &AppModell::audioGeraeteGeaendert);
            },
            Qt::QueuedConnection);
    });
}
