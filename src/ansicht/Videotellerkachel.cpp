/*
 * Binds one track of the model to a square turntable view, a context menu and a single button for
 * assistive technology. The constructor sets the texts and pushes the colour into the view; later
 * changes of the colour setting arrive through the settings notifier and take the same path.
 * Commands come in by two routes, the menu entries and the numbered accessibility actions, and
 * both end in calls on the model. Labels and enabled flags are read from the model when a menu or
 * an action list is asked for, so no copy of that state is kept here.
 */
#include "Videotellerkachel.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include "AppModell.h"
#include "Beschriftung.h"
#include "Einstellungen.h"
#include "Knopfzugang.h"
#include "Plattenteller.h"
#include "Studio.h"
#include "Videoteller.h"

namespace {

constexpr int kVideotellerkachelSpur = Videoteller::kSpur;

// The tile for assistive technology: one button "Video-Teller" whose value is
// the track's spoken state; the turntable inside stays hidden.
QString zugangsText(const Videotellerkachel& kachel, QAccessible::Text art) {
    switch (art) {
        case QAccessible::Name: return QObject::tr("Video-Teller");
        case QAccessible::Value: return Plattenteller::zustandFuerVoiceOver(kachel.modell().spur(kVideotellerkachelSpur));
        // Other kinds of text, such as the description, get an empty string.
        default: return {};
    }
}

// Qt also offers this factory objects of other classes; null for those lets it go on to the next
// factory.
QAccessibleInterface* videotellerkachelZugangFabrik(const QString&, QObject* objekt) {
    if (auto* k = qobject_cast<Videotellerkachel*>(objekt))
        return new Knopfzugang<Videotellerkachel>(k, k, &zugangsText);
    return nullptr;
}

// The label names what a press will do, not the present state: with the camera on it reads "Kamera
// aus". The menu and the spoken actions share it so that they stay alike.
QString kameraText(bool an) { return an ? QObject::tr("Kamera aus") : QObject::tr("Kamera an"); }

}  // namespace

Videotellerkachel::Videotellerkachel(AppModell& modell, QWidget* eltern)
    : QWidget(eltern), modell_(modell), teller_(new Videoteller(modell, this)) {
    // The static runs its initialiser once per process, so a second tile does not install the
    // factory again; the comma expression only supplies a value to store.
    static const bool zugang = (QAccessible::installFactory(videotellerkachelZugangFabrik), true);
    (void)zugang;
    setObjectName(QStringLiteral("teller5"));
    setToolTip(tr("Video-Teller: aussen der Filmstreifen (Ziehen scratcht nur das Bild), innen der Titel (nur der "
                  "Ton), Mitte beides. Klick = aufnehmen → abspielen → Pause, mit Kamera Bild und Ton zusammen. "
                  "Rechtsklick = Video laden"));
    setAccessibleName(tr("Video-Teller"));
    farbeFolgen();
    // The notifier reports the key of the changed setting, so other keys are skipped. With the
    // tile as context the connection ends when the tile is destroyed.
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this, [this](const QString& schluessel) {
        if (schluessel == QLatin1String(Einstellungen::farbigeTeller.schluessel())) farbeFolgen();
    });
}

QColor Videotellerkachel::farbeFuer(bool farbig) { return farbig ? Studio::spurFarbe(kVideotellerkachelSpur) : Studio::akzent; }

int Videotellerkachel::durchmesser() const { return std::min(width(), height()); }

void Videotellerkachel::farbeFolgen() {
    // Must come before the next line, because farbe() derives the colour from farbig_.
    farbig_ = Einstellungen::farbigeTeller.lesen();
    teller_->farbeSetzen(farbe());
}

void Videotellerkachel::resizeEvent(QResizeEvent* ereignis) {
    const int d = durchmesser();
    // Centres the square: a tile of 300 x 200 gives d = 200 and the position (50, 0). With an odd
    // remainder the spare pixel falls to the right or bottom.
    teller_->setGeometry((width() - d) / 2, (height() - d) / 2, d, d);
    QWidget::resizeEvent(ereignis);
}

QMenu* Videotellerkachel::kontextMenue(QWidget* eltern) {
    auto* menue = new QMenu(eltern);
    const SpurAnzeige& s = modell_.spur(kVideotellerkachelSpur);
    const bool spielt = s.zustand == Spurzustand::wiedergabe;
    const bool mitVideo = modell_.video() != nullptr;
    auto eintrag = [&](const QString& text, bool an, std::function<void(AppModell&)> tun) {
        QAction* a = menue->addAction(Beschriftung::woertlich(text));
        a->setEnabled(an);
        // Captures the command by value and none of this method's locals, since an entry is
        // triggered after the method has returned.
        connect(a, &QAction::triggered, this, [this, tun = std::move(tun)] { tun(modell_); });
    };
    eintrag(tr("Video laden …"), !modell_.videoLaedt(), [](AppModell& m) { m.videoOeffnen(); });
    eintrag(kameraText(modell_.kameraAn()), true, [](AppModell& m) { m.kameraUmschalten(); });
    eintrag(tr("Video entfernen"), mitVideo, [](AppModell& m) { m.videoEntfernen(false); });
    menue->addSeparator();
    eintrag(s.overdub ? tr("Overdub aus") : tr("Overdub an"), spielt, [](AppModell& m) { m.overdub(kVideotellerkachelSpur); });
    eintrag(tr("Bremsen / wieder anwerfen"), spielt, [](AppModell& m) { m.bremsen(kVideotellerkachelSpur); });
    eintrag(tr("Backspin"), spielt, [](AppModell& m) { m.backspin(kVideotellerkachelSpur); });
    menue->addSeparator();
    eintrag(tr("Spur exportieren …"), s.sekunden != 0.0, [](AppModell& m) { m.wavSichern(kVideotellerkachelSpur); });
    eintrag(tr("Audiodatei laden …"), true, [](AppModell& m) { m.wavOeffnen(kVideotellerkachelSpur); });
    menue->addSeparator();
    // Deleting stays possible while there is either a recording or a video: an empty track with a
    // loaded video still enables the entry.
    eintrag(tr("Löschen"), !(s.zustand == Spurzustand::leer && !mitVideo), [](AppModell& m) { m.loeschen(kVideotellerkachelSpur); });
    return menue;
}

void Videotellerkachel::contextMenuEvent(QContextMenuEvent* ereignis) {
    QMenu* menue = kontextMenue(this);
    // Each right click builds a new menu owned by the tile; without this attribute the closed ones
    // would pile up until the tile goes.
    menue->setAttribute(Qt::WA_DeleteOnClose);
    menue->popup(ereignis->globalPos());
    ereignis->accept();
}

QStringList Videotellerkachel::zugangsAktionen() const {
    // The order is tied to zugangsAktion(): the entry at index i is carried out as number i + 1,
    // so "Löschen" at index 2 is case 3. Change both together.
    return {tr("Video laden …"), kameraText(modell_.kameraAn()), tr("Löschen")};
}

void Videotellerkachel::zugangsAktion(int nummer) {
    switch (nummer) {
        case 0: modell_.klick(kVideotellerkachelSpur, Zusatztasten::keine()); break;
        case 1: modell_.videoOeffnen(); break;
        case 2: modell_.kameraUmschalten(); break;
        case 3: modell_.loeschen(kVideotellerkachelSpur); break;
        default: break;
    }
}
