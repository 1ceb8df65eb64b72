/*
 * Decides whether the program may end and then ends it. The quit command enters through `beenden`,
 * a watched window's close event through `eventFilter`; both let `wirklichBeenden` decide and
 * finish in `endeAusfuehren`. They share `bestaetigt_`, the consent given so far, and `endet_`,
 * which both routes check so that the end is carried out once. The close route takes two steps,
 * because only after the window's own handler has run is it known whether the window went away.
 */
#include "AppDelegat.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>

#include "AppModell.h"
#include "Einstellungen.h"

namespace {

// The QPointer turns null when its delegate is destroyed, so `aktuell()` never hands out a
// dangling pointer. An older delegate still alive does not take the place back.
QPointer<AppDelegat>& zuletzt() {
    static QPointer<AppDelegat> d;
    return d;
}

}  // namespace

AppDelegat::AppDelegat(QObject* eltern) : QObject(eltern) {
    zuletzt() = this;
    QGuiApplication::setQuitOnLastWindowClosed(beendenMitLetztemFenster());
    umgebung_ = [](std::string_view name) -> std::optional<std::string> {
        const char* w = std::getenv(std::string(name).c_str());
        if (!w) return std::nullopt;
        return std::string(w);
    };
    beendenHandlung_ = [] { QCoreApplication::quit(); };
}

AppDelegat::~AppDelegat() {
    // Windows destroyed earlier have already left the set through their `destroyed` connection, so
    // each pointer here is still valid.
    for (QObject* f : waechter_) f->removeEventFilter(this);
}

AppDelegat* AppDelegat::aktuell() { return zuletzt(); }

AppModell* AppDelegat::modell() const { return modell_; }

void AppDelegat::modellSetzen(AppModell* modell) { modell_ = modell; }

void AppDelegat::frageSetzen(Frage frage) { frage_ = std::move(frage); }

void AppDelegat::umgebungSetzen(Umgebung umgebung) { umgebung_ = std::move(umgebung); }

void AppDelegat::beendenHandlungSetzen(std::function<void()> handlung) { beendenHandlung_ = std::move(handlung); }

bool AppDelegat::wirklichBeenden() {
    // A skipped question counts as consent, so a following `beendenErlaubt` passes at once.
    const auto ohneFrage = [this] {
        bestaetigt_ = true;
        return true;
    };
    if (!Einstellungen::beendenFragen.lesen()) return ohneFrage();
    if (!modell_) return ohneFrage();
    if (!modell_->hatSchleifen()) return ohneFrage();
    if (umgebung_ && umgebung_("VINDORA_BEENDEN") == std::optional<std::string>("1")) return ohneFrage();
    // Without a dialog to ask through, nothing may keep the program alive.
    const Beendenantwort antwort = frage_ ? frage_() : Beendenantwort{true, false};
    if (antwort.nichtMehrFragen) Einstellungen::beendenFragen.schreiben(false);
    bestaetigt_ = antwort.beenden;
    return bestaetigt_;
}

bool AppDelegat::beendenErlaubt() { return bestaetigt_ || wirklichBeenden(); }

void AppDelegat::beenden() {
    if (endet_) return;
    if (beendenErlaubt()) endeAusfuehren();
}

void AppDelegat::endeAusfuehren() {
    endet_ = true;
    if (beendenHandlung_) beendenHandlung_();
}

void AppDelegat::ueberwachen(QObject* fenster) {
    if (!fenster || waechter_.count(fenster)) return;
    waechter_.insert(fenster);
    fenster->installEventFilter(this);
    // The pointer serves only as a key here, since the window is already being torn down. Erasing
    // it lets a later window at the same address be watched anew.
    connect(fenster, &QObject::destroyed, this, [this, fenster] { waechter_.erase(fenster); });
}

bool AppDelegat::ueberwacht(QObject* fenster) const { return waechter_.count(fenster) != 0; }

bool AppDelegat::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() != QEvent::Close || !waechter_.count(objekt)) return false;
    if (endet_) return false;
    // Asks afresh on each close, even if an earlier quit request was confirmed.
    if (!wirklichBeenden()) {
        ereignis->ignore();
        return true;  // the window stays open
    }
    // The window's own close handling still has its say; what it decided is
    // seen once it has run.
    QTimer::singleShot(0, this, [this, f = QPointer<QObject>(objekt)] { nachSchliessen(f); });
    return false;
}

void AppDelegat::nachSchliessen(QPointer<QObject> fenster) {
    if (endet_) return;
    // A window deleted in the meantime leaves `fenster` null and counts as closed.
    if (fenster && fenster->property("visible").toBool()) {
        // The window refused to close: nothing ends, so nothing stays confirmed.
        bestaetigt_ = false;
        return;
    }
    endeAusfuehren();
}
