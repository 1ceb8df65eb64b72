/*
 * Ties one track of the model to a square tile of slider, turntable, knobs and switches. Input
 * goes to the model first and the control then shows the value read back; changes from elsewhere
 * arrive by signal and run through anzeigen, while changed settings run through
 * einstellungenLesen. The turntable is a replaceable child watched by an event filter for clicks,
 * its context menu and its position. Painting combines layers prepared per size with a pulse whose
 * strength is read from the model, and a timer asks for a redraw when that strength has changed.
 */
#include "Spurkachel.h"

#include "Plattenteller.h"

#include <QAccessible>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Beschriftung.h"
#include "Drehregler.h"
#include "Einstellungen.h"
#include "Knopfzugang.h"
#include "Plattenkiste.h"
#include "Schaltknopf.h"
#include "Segmentwahl.h"
#include "Studio.h"
#include "Symbolzeichner.h"
#include "Tastenbelegung.h"
#include "Tellerknoepfe.h"
#include "Temposchieber.h"

namespace {

// paintEvent also derives its inner rectangle from this radius, so that the rectangle stays clear
// of the rounded corners.
constexpr double kEcke = 14.0;
// Under this property a turntable widget carries its tile, which is how tellerFabrik gets from the
// bare widget to the track.
constexpr const char* kKachelEigenschaft = "vindoraSpurkachel";

QPainterPath kachelPfad(const QRectF& q) {
    QPainterPath p;
    p.addRoundedRect(q, kEcke, kEcke);
    return p;
}

QColor spurkachelMitDeckkraft(QColor farbe, double deckkraft) {
    farbe.setAlphaF(static_cast<float>(std::clamp(deckkraft, 0.0, 1.0)));
    return farbe;
}

// Box blur of the alpha channel, `radius` to each side, along rows or columns.
void spurkachelBoxPass(std::vector<int>& a, int breite, int hoehe, int radius, bool zeilen) {
    const int n = zeilen ? breite : hoehe;
    const int linien = zeilen ? hoehe : breite;
    // Radius 3 gives a window of 7: a lone 255 turns into (255 + 3) / 7 = 36 in seven neighbouring
    // cells. Adding half the window makes the integer division round to the nearest value.
    const int fenster = 2 * radius + 1;
    std::vector<int> linie(static_cast<size_t>(n));
    for (int l = 0; l < linien; ++l) {
        auto at = [&](int i) -> int& {
            return zeilen ? a[static_cast<size_t>(l * breite + i)] : a[static_cast<size_t>(i * breite + l)];
        };
        // The results overwrite the same cells, but the window still has to subtract the old
        // values behind it, so the line is copied first.
        for (int i = 0; i < n; ++i) linie[static_cast<size_t>(i)] = at(i);
        int summe = 0;
        // The sum starts with the window around cell 0. Cells beyond the ends count as 0 while the
        // divisor stays the same, so the blur fades out at the border.
        for (int k = 0; k <= radius && k < n; ++k) summe += linie[static_cast<size_t>(k)];
        for (int i = 0; i < n; ++i) {
            at(i) = (summe + fenster / 2) / fenster;
            // Moves the window on to i + 1: with radius 3 and i = 10, cell 14 comes in and cell 7
            // drops out, which leaves 8 to 14.
            const int rein = i + radius + 1, raus = i - radius;
            if (rein < n) summe += linie[static_cast<size_t>(rein)];
            if (raus >= 0) summe -= linie[static_cast<size_t>(raus)];
        }
    }
}

// Shadow and edge depend on the size alone, and the four tiles share one:
// the layers are drawn once per size and shared (a QImage copy shares its
// pixels until one of them is written).
struct SpurkachelSchichten {
    QSize groesse;
    qreal dpr = 0;
    QImage grund;
    QImage kante;
};

// There is a single slot: tiles of different sizes replace each other's entry. That costs a new
// drawing but breaks nothing, because each tile holds its own images.
SpurkachelSchichten& spurkachelSchichten() {
    static SpurkachelSchichten schichten;
    return schichten;
}

// The spoken state of a turntable.
QString zustandGesprochen(const SpurAnzeige& s) {
    char zahl[32];
    // One decimal is spoken, so 12.34 seconds become 12.3.
    std::snprintf(zahl, sizeof zahl, "%.1f", s.sekunden);
    const QString sek = QString::fromLatin1(zahl);
    switch (s.zustand) {
        case Spurzustand::leer: return QObject::tr("leer");
        case Spurzustand::wartet: return QObject::tr("wartet auf den Takt");
        case Spurzustand::aufnahme: return QObject::tr("nimmt auf, %1 Sekunden").arg(sek);
        case Spurzustand::wiedergabe:
            return s.overdub ? QObject::tr("Overdub, %1 Sekunden").arg(sek) : QObject::tr("spielt, %1 Sekunden").arg(sek);
        case Spurzustand::pause: return QObject::tr("angehalten, %1 Sekunden").arg(sek);
    }
    return {};
}

Spurkachel* kachelVon(QObject* teller) {
    if (!teller) return nullptr;
    // A widget without the property yields a null object, and the cast passes that on as null.
    return qobject_cast<Spurkachel*>(teller->property(kKachelEigenschaft).value<QObject*>());
}

// The turntable for assistive technology: one button ("Spur n") whose value
// is the track's state, with the track's commands as named actions.
QString tellerText(const Spurkachel& kachel, QAccessible::Text art) {
    switch (art) {
        case QAccessible::Name: return QObject::tr("Spur %1").arg(kachel.spurIndex() + 1);
        case QAccessible::Value: return zustandGesprochen(kachel.spur());
        case QAccessible::Description: return QObject::tr("Aufnehmen, abspielen oder anhalten");
        default: return {};
    }
}

// Qt offers the factory other objects too; for those without a tile it has to return null so that
// Qt looks elsewhere for their interface.
QAccessibleInterface* tellerFabrik(const QString&, QObject* objekt) {
    if (auto* w = qobject_cast<QWidget*>(objekt))
        if (Spurkachel* k = kachelVon(w)) return new Knopfzugang<Spurkachel>(w, k, &tellerText);
    return nullptr;
}

}  // namespace

Spurkachel::Spurkachel(AppModell& modell, int spur, QWidget* eltern)
    : QWidget(eltern),
      modell_(modell),
      spur_(spur),
      tempo_(new Temposchieber(this)),
      teller_(new QWidget(this)),
      knoepfe_(new Tellerknoepfe(modell, spur, this)),
      lautstaerke_(new Drehregler(tr("Lautstärke"), Studio::srgb(0.40, 0.78, 0.45), true, false, 58, 44,
                                  QStringLiteral("lautstaerke%1").arg(spur + 1), this)),
      effekt_(new Drehregler(tr("Delay"), Studio::srgb(0.70, 0.55, 0.95), false, false, 58, 44, std::nullopt, this)),
      filter_(new Drehregler(tr("Filter"), Studio::srgb(0.95, 0.62, 0.25), false, true, 58, 44,
                             QStringLiteral("filter%1").arg(spur + 1), this)),
      effektArt_(new Segmentwahl(this)),
      normalisieren_(new Schaltknopf(tr("Normalisieren"), Symbolzeichner::Symbol::welle, this)),
      autoslice_(new Schaltknopf(tr("Autoslice"), Symbolzeichner::Symbol::schere, this)),
      rahmen_(new ReglerRahmen(this)),
      nummer_(new QLabel(this)) {
    // The static makes the installation happen once, with the first tile, however many follow.
    static const bool zugang = (QAccessible::installFactory(tellerFabrik), true);
    (void)zugang;
    modell_.spur(spur_);  // a track the model does not have is a programming error: it throws here
    setAttribute(Qt::WA_NoSystemBackground);
    const QString n = QString::number(spur_ + 1);

    tempo_->setObjectName(QStringLiteral("tempo") + n);
    // The value is read back after the call, so a factor the model limits or refuses is put right
    // on the slider. The three knobs and the two switches below work the same way.
    tempo_->aendern = [this](double f) {
        modell_.tempoFaktor(spur_, f);
        tempo_->faktorSetzen(this->spur().tempoFaktor);
    };
    tempo_->losgelassen = [this] { modell_.tempoSchieberLos(spur_); };
    // Placeholder of the turntable view (Plattenteller); `tellerEinsetzen` replaces it.
    teller_->setObjectName(QStringLiteral("teller") + n);
    // The plain placeholder is not a Plattenteller, so from here until tellerEinsetzen the tile's
    // own click watch is in charge.
    tellerVerdrahten();

    lautstaerke_->setObjectName(QStringLiteral("lautstaerke") + n);
    effekt_->setObjectName(QStringLiteral("effekt") + n);
    filter_->setObjectName(QStringLiteral("filter") + n);
    lautstaerke_->aendern = [this](float w) {
        modell_.lautstaerke(spur_, w);
        lautstaerke_->wertSetzen(this->spur().lautstaerke);
    };
    effekt_->aendern = [this](float w) {
        modell_.effektAnteil(spur_, w);
        effekt_->wertSetzen(this->spur().effektAnteil);
    };
    filter_->aendern = [this](float w) {
        modell_.filterSetzen(spur_, w);
        filter_->wertSetzen(this->spur().filter);
    };

    effektArt_->setObjectName(QStringLiteral("effektart") + n);
    effektArt_->setToolTip(tr("Effekt dieser Spur: Delay (Echo im Takt) oder Hall. Wie viel davon, stellt der "
                              "mittlere Drehknopf ein"));
    effektArt_->optionenSetzen({{QStringLiteral("delay"), tr("Delay")}, {QStringLiteral("hall"), tr("Hall")}});
    // The picker does not keep a choice itself while a callback is set, so anzeigen has to move
    // the selection. A tag other than "hall" counts as delay.
    effektArt_->gewaehlt = [this](const QString& k) {
        modell_.effektArt(spur_, k == QStringLiteral("hall") ? EffektArt::hall : EffektArt::delay);
        anzeigen();
    };

    normalisieren_->setObjectName(QStringLiteral("normalisieren") + n);
    normalisieren_->setToolTip(tr("Nach jeder Aufnahme und jedem Overdub auf −1 dBFS normalisieren"));
    autoslice_->setObjectName(QStringLiteral("autoslice") + n);
    autoslice_->setToolTip(Tastenbelegung::lesbar(
        tr("Schläge erkennen, Spur an jedem Schlag schneiden und jedes Stück aufs Sechzehntel setzen – sofort und "
           "nach jeder Aufnahme. ⌘Z nimmt es zurück")));
    // The signal is clicked and not toggled: setChecked here and in anzeigen emits no clicked, so
    // updating the display does not call the model again.
    connect(normalisieren_, &Schaltknopf::clicked, this, [this](bool an) {
        modell_.normalisierenSetzen(spur_, an);
        normalisieren_->setChecked(this->spur().normalisieren);
    });
    connect(autoslice_, &Schaltknopf::clicked, this, [this](bool an) {
        modell_.autosliceSetzen(spur_, an);
        autoslice_->setChecked(this->spur().autoslice);
    });

    // The number lies on top of the other children, so mouse events have to pass through it to
    // what is beneath.
    nummer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    nummer_->setAccessibleName(n);

    // The frame lies over the knobs, the number over everything.
    rahmen_->raise();
    nummer_->raise();

    // 34 ms: a precise timer at this interval never exceeds 30 redraws a second.
    puls_.setTimerType(Qt::PreciseTimer);
    puls_.setInterval(34);
    connect(&puls_, &QTimer::timeout, this, &Spurkachel::pulsPruefen);

    // The signal carries the track's index, so a tile has to skip the changes of other tracks.
    connect(&modell_, &AppModell::spurGeaendert, this, [this](int i) {
        if (i == spur_) anzeigen();
    });
    connect(&modell_, &AppModell::kisteWartetGeaendert, this, &Spurkachel::tellerFarbenSetzen);
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this, [this](const QString& schluessel) {
        // Changes of other settings pass through here too. The casts to the common base let one
        // list hold settings of different types.
        for (const Einstellung* e : {static_cast<const Einstellung*>(&Einstellungen::farbigeTeller),
                                     static_cast<const Einstellung*>(&Einstellungen::taktPuls),
                                     static_cast<const Einstellung*>(&Einstellungen::kachelPuls),
                                     static_cast<const Einstellung*>(&Einstellungen::tempoSchieber)})
            if (schluessel == QLatin1String(e->schluessel())) {
                einstellungenLesen();
                return;
            }
    });

    einstellungenLesen();
    anzeigen();
    resize(rahmen(QPointF(200, 200), 400).size());
}

QRect Spurkachel::rahmen(QPointF mitte, double seite) {
    // A side that is negative or not finite becomes 0, which leaves a rectangle made of the shadow
    // margins alone. Centre (200, 200) and side 400 give a square from 0 to 400, which then grows
    // by the margins.
    const double s = std::isfinite(seite) ? std::max(0.0, seite) : 0.0;
    const QRect quadrat(static_cast<int>(std::lround(mitte.x() - s / 2)), static_cast<int>(std::lround(mitte.y() - s / 2)),
                        static_cast<int>(std::lround(s)), static_cast<int>(std::lround(s)));
    return quadrat.marginsAdded(schattenRand());
}

QRectF Spurkachel::quadrat() const {
    // The inverse of rahmen for a given widget size: the largest centred square inside the
    // margins. An inner area of 300 by 260 gives side 260, moved in by 20 at the left.
    const QRectF innen = QRectF(rect()).marginsRemoved(QMarginsF(schattenRand()));
    const double s = std::max(0.0, std::min(innen.width(), innen.height()));
    return {innen.center().x() - s / 2, innen.center().y() - s / 2, s, s};
}

double Spurkachel::seite() const { return quadrat().width(); }

// paintEvent compares this with the colour the layers were drawn for, so switching coloured tiles
// on or off leads to new layers.
QColor Spurkachel::kachelFarbe() const { return farbig_ ? Studio::spurFarbe(spur_) : QColor(Qt::white); }

// Both keys held give both flags together; other modifiers are dropped.
Zusatztasten Spurkachel::zusatztasten(Qt::KeyboardModifiers tasten) {
    Zusatztasten z = Zusatztasten::keine();
    if (tasten & Qt::AltModifier) z = z | Zusatztasten::loeschen();
    if (tasten & Qt::ShiftModifier) z = z | Zusatztasten::overdub();
    return z;
}

void Spurkachel::einstellungenLesen() {
    farbig_ = Einstellungen::farbigeTeller.lesen();
    tellerPulsAn_ = Einstellungen::taktPuls.lesen();
    kachelPulsAn_ = Einstellungen::kachelPuls.lesen();
    schieberAn_ = Einstellungen::tempoSchieber.lesen();

    // Without track colours the fallback differs by part: the accent for buttons and slider, weak
    // text for the number, white for the pulse.
    const QColor knopfFarbe = farbig_ ? Studio::spurFarbe(spur_) : Studio::akzent;
    knoepfe_->farbeSetzen(knopfFarbe);
    tempo_->farbeSetzen(knopfFarbe);
    {
        // The number as a picture: a label showing a pixmap only copies it.
        QFont zahl = font();
        zahl.setPixelSize(12);
        zahl.setBold(true);
        const QString n = QString::number(spur_ + 1);
        const QFontMetrics m(zahl);
        const qreal dpr = devicePixelRatioF();
        // The pixmap is sized in device pixels: a digit 7 wide and 15 high at ratio 2 takes 18 by
        // 30. Setting the ratio afterwards lets the drawing below use logical coordinates.
        QPixmap bild(QSize(m.horizontalAdvance(n) + 2, m.height()) * dpr);
        bild.setDevicePixelRatio(dpr);
        bild.fill(Qt::transparent);
        QPainter p(&bild);
        p.setFont(zahl);
        p.setPen(farbig_ ? Studio::spurFarbe(spur_) : Studio::textSchwach);
        p.drawText(QRectF(0, 0, m.horizontalAdvance(n) + 2, m.height()), Qt::AlignLeft | Qt::AlignVCenter, n);
        // The painter has to let go of the pixmap before the label takes its copy.
        p.end();
        nummer_->setPixmap(bild);
        nummer_->adjustSize();
    }
    tellerFarbenSetzen();
    // Without the slider its column stays as empty space: the turntable keeps its place.
    tempo_->setVisible(schieberAn_);
    // The timer depends on kachelPulsAn_, which may just have changed.
    pulsZeitgeberStellen();
    update();
}

void Spurkachel::anzeigen() {
    const SpurAnzeige& s = spur();
    tempo_->faktorSetzen(s.tempoFaktor);
    lautstaerke_->wertSetzen(s.lautstaerke);
    effekt_->wertSetzen(s.effektAnteil);
    effekt_->titelSetzen(s.effektArt == EffektArt::hall ? tr("Hall") : tr("Delay"));
    filter_->wertSetzen(s.filter);
    effektArt_->auswahlSetzen(s.effektArt == EffektArt::hall ? QStringLiteral("hall") : QStringLiteral("delay"));
    if (normalisieren_->isChecked() != s.normalisieren) normalisieren_->setChecked(s.normalisieren);
    if (autoslice_->isChecked() != s.autoslice) autoslice_->setChecked(s.autoslice);
}

void Spurkachel::anordnen() {
    const QRectF q = quadrat();
    const double s = q.width();
    // 115 is 6 above the turntable, 8 between it and the knob row, and 101 for the row with its
    // lower margin. Side 400 gives 285: the turntable ends at 6 + 285 = 291 and the row starts at
    // 299.
    const double t = std::max(0.0, s - 115.0);  // the turntable's side: what the fixed heights leave
    const bool eng = kompakt();

    // Top row, padded 10 at the sides and 6 on top: tempo column, turntable, side buttons.
    const double oben = q.top() + 6.0;
    tempo_->setGeometry(QRectF(q.left() + 10.0, oben, 34.0, t).toRect().marginsAdded(Temposchieber::ueberstand()));
    // What is left beside the padding (20), the two columns (2 * 34) and the turntable is split
    // evenly: at side 400 it is (400 - 88 - 285) / 2 = 13.5.
    const double luft = std::max(0.0, (s - 20.0 - 68.0 - t) / 2.0);
    teller_->setGeometry(QRectF(q.left() + 10.0 + 34.0 + luft, oben, t, t).toRect());
    // The button column gets at least its hinted height. If that exceeds the turntable's, the
    // column stays centred on it and sticks out equally above and below: hint 240 at side 200
    // starts 20 higher.
    const double knopfHoehe = std::max(t, static_cast<double>(knoepfe_->sizeHint().height()));
    knoepfe_->setGeometry(QRectF(q.right() - 10.0 - 34.0, oben + (t - knopfHoehe) / 2.0, 34.0, knopfHoehe).toRect());

    // Knob row: 76 high, padded 12 on top and 5 below, then 8 below again.
    const double aussen = eng ? 4.0 : 8.0;
    const double reiheOben = q.top() + s - 101.0;
    rahmen_->setGeometry(QRectF(q.left() + aussen, reiheOben, s - 2.0 * aussen, 93.0).toRect());
    const double breite = eng ? 44.0 : 58.0;
    const double durchmesser = eng ? 34.0 : 44.0;
    const double wahlBreite = eng ? 80.0 : 100.0;
    const double abstand = eng ? 2.0 : 8.0;
    // The normal row takes 3 * 58 + 100 + 3 * 8 = 298, the compact one 3 * 44 + 80 + 3 * 2 = 218.
    // At side 400 the normal row starts 51 from the left.
    const double gesamt = 3.0 * breite + wahlBreite + 3.0 * abstand;
    double x = q.center().x() - gesamt / 2.0;
    const double y = reiheOben + 12.0;
    for (Drehregler* r : {lautstaerke_, effekt_, filter_}) {
        // The new measures go in first, so that content height and overhang are read for them and
        // not for the previous size.
        r->masseSetzen(breite, durchmesser);
        const QRectF inhalt(x, y + (76.0 - r->inhaltHoehe()) / 2.0, breite, r->inhaltHoehe());
        r->setGeometry(inhalt.toRect().marginsAdded(r->ueberstand()));
        x += breite + abstand;
    }
    EffektWahlStil{eng}.anwenden(*effektArt_);
    EngesLabel{eng}.anwenden(*normalisieren_);
    EngesLabel{eng}.anwenden(*autoslice_);
    // Picker and switches: 22 + 4 + 20 + 4 + 20, centred in the row.
    double spalte = y + (76.0 - 70.0) / 2.0;
    effektArt_->setGeometry(QRectF(x, spalte, wahlBreite, 22.0).toRect());
    spalte += 26.0;
    normalisieren_->setGeometry(QRectF(x, spalte, wahlBreite, 20.0).toRect());
    spalte += 24.0;
    autoslice_->setGeometry(QRectF(x, spalte, wahlBreite, 20.0).toRect());

    nummer_->move(QPointF(q.left() + 8.0, q.top() + 8.0).toPoint());
    // The children have moved, so their reported positions are out of date.
    lagenMelden();
}

void Spurkachel::lagenMelden() {
    for (Drehregler* r : {lautstaerke_, filter_}) r->lageMelden();
    if (!teller_->isVisible()) return;  // a turntable never shown has no entry
    // The position is given in window coordinates, so it changes when the tile moves even though
    // the turntable keeps its place inside the tile. That is why moveEvent reports as well.
    const QPointF mitte = teller_->mapTo(window(), QPointF(teller_->width() / 2.0, teller_->height() / 2.0));
    modell_.tellerMitteSetzen(spur_, mitte);
}

void Spurkachel::tellerVerdrahten() {
    // The real turntable tells clicks from scratches itself: its clicks come
    // here, and the tile's own watch stays for a stand-in only.
    auto* platte = qobject_cast<Plattenteller*>(teller_);
    // The release branch in eventFilter checks this flag; without it a click on a real turntable
    // would reach the model twice.
    tellerKlicktSelbst_ = platte != nullptr;
    if (platte) platte->klickSetzen([this](Zusatztasten z) { modell_.klick(spur_, z); });
    tellerFarbenSetzen();
    teller_->setProperty(kKachelEigenschaft, QVariant::fromValue(static_cast<QObject*>(this)));
    teller_->setObjectName(QStringLiteral("teller%1").arg(spur_ + 1));
    teller_->setFocusPolicy(Qt::NoFocus);
    teller_->setContextMenuPolicy(Qt::DefaultContextMenu);
    teller_->setAccessibleName(tr("Spur %1").arg(spur_ + 1));
    teller_->setAccessibleDescription(tr("Aufnehmen, abspielen oder anhalten"));
    teller_->setToolTip(Tastenbelegung::lesbar(
        tr("Teller: Klick = aufnehmen → abspielen → Pause. Ziehen = scratchen, auch wenn er steht. ⇧-Klick = "
           "Overdub, ⌥-Klick = löschen, Rechtsklick = weitere Funktionen")));
    // A real turntable needs the filter as well, for the context menu and the position reports.
    teller_->installEventFilter(this);
}

void Spurkachel::tellerFarbenSetzen() {
    auto* platte = qobject_cast<Plattenteller*>(teller_);
    if (!platte) return;
    platte->farbeSetzen(farbig_ ? std::optional<QColor>(Studio::spurFarbe(spur_)) : std::nullopt);
    // The turntable pulses only with both settings on: track colours and the beat pulse.
    platte->pulsAnSetzen(farbig_ && tellerPulsAn_);
    // If a record from the crate is waiting for this track, the turntable gets that record's
    // colour; no value takes the colour away again.
    const std::optional<int64_t> wartet = modell_.kisteWartet()[static_cast<size_t>(spur_)];
    platte->wartendeFarbeSetzen(wartet ? std::optional<QColor>(Plattenkiste::farbe(*wartet)) : std::nullopt);
}

void Spurkachel::tellerEinsetzen(QWidget* teller) {
    // Null and the turntable already in use are ignored; the second would otherwise be scheduled
    // for deletion while still in use.
    if (!teller || teller == teller_) return;
    const QRect ort = teller_->geometry();
    // The filter comes off before hide() and deletion, so the old turntable's last events no
    // longer reach the tile.
    teller_->removeEventFilter(this);
    teller_->setObjectName(QString());  // gone at once for whoever looks it up
    teller_->hide();
    teller_->deleteLater();
    // The tile takes ownership here. setParent also hides the widget and puts it above its
    // siblings, which is why it is restacked and shown below.
    teller->setParent(this);
    teller_ = teller;
    tellerVerdrahten();
    // anordnen runs on a resize, which a swap does not cause, so the old place is handed on
    // directly.
    teller_->setGeometry(ort);
    teller_->stackUnder(rahmen_);
    teller_->show();  // with the tile
    lagenMelden();
}

QStringList Spurkachel::zugangsAktionen() const {
    // The order is tied to zugangsAktion, where 0 is the plain press and the entries follow from
    // 1: the delete entry, second in this list, is case 2 there. A new entry needs its case at the
    // same position.
    return {spur().overdub ? tr("Overdub aus") : tr("Overdub an"),
            tr("Löschen"),
            tr("Spur exportieren …"),
            tr("Taktstriche …"),
            tr("Eins an die Nadel"),
            tr("Bremsen"),
            tr("Backspin")};
}

void Spurkachel::zugangsAktion(int nummer) {
    switch (nummer) {
        case 0: modell_.klick(spur_); break;
        case 1: modell_.overdub(spur_); break;
        case 2: modell_.loeschen(spur_); break;
        case 3: modell_.wavSichern(spur_); break;
        case 4: modell_.taktstricheOeffnen(spur_); break;
        case 5: modell_.einsAnDieNadel(spur_); break;
        case 6: modell_.bremsen(spur_); break;
        case 7: modell_.backspin(spur_); break;
        default: break;
    }
}

QMenu* Spurkachel::kontextMenue(const SpurAnzeige& s, QWidget* eltern) {
    auto* menue = new QMenu(eltern);
    // The actions capture this copy and not the reference s, which need not outlive the call. The
    // enable states and check marks are a snapshot from when the menu is built.
    const int64_t i = s.id;
    const bool spielt = s.zustand == Spurzustand::wiedergabe;
    const bool hatSchleife = spielt || s.zustand == Spurzustand::pause;
    auto eintrag = [&](const QString& text, bool an, auto aktion) {
        QAction* a = menue->addAction(Beschriftung::woertlich(text));
        a->setEnabled(an);
        // With the menu as context the connections end when the menu is deleted.
        connect(a, &QAction::triggered, menue, aktion);
        return a;
    };
    eintrag(s.overdub ? tr("Overdub aus") : tr("Overdub an"), spielt, [this, i] { modell_.overdub(i); });
    eintrag(tr("Overdub rückgängig"), s.hatSicherung, [this, i] { modell_.rueckgaengig(i); });
    menue->addSeparator();
    eintrag(tr("Taktstriche …"), hatSchleife, [this, i] { modell_.taktstricheOeffnen(i); });
    eintrag(tr("Eins an die Nadel"), hatSchleife, [this, i] { modell_.einsAnDieNadel(i); });
    menue->addSeparator();
    eintrag(tr("Bremsen / wieder anwerfen"), spielt, [this, i] { modell_.bremsen(i); });
    eintrag(tr("Backspin"), spielt, [this, i] { modell_.backspin(i); });
    QMenu* platte = menue->addMenu(Beschriftung::woertlich(tr("Plattengeschwindigkeit")));
    auto* gruppe = new QActionGroup(platte);
    gruppe->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // The factors are relative to 33 1/3 turns a minute: 45 / 33.33 = 1.35.
    for (const auto& [text, faktor] : {std::pair{QStringLiteral("33"), 1.0}, std::pair{QStringLiteral("45"), 1.35},
                                       std::pair{QStringLiteral("½"), 0.5}}) {
        QAction* a = platte->addAction(Beschriftung::woertlich(text));
        a->setCheckable(true);
        // The comparison is exact, so a factor other than these three leaves no entry checked.
        a->setChecked(s.platte == faktor);
        gruppe->addAction(a);
        connect(a, &QAction::triggered, menue, [this, i, f = faktor] { modell_.plattenFaktor(i, f); });
    }
    menue->addSeparator();
    // Export depends on the length and not on the state, unlike the entries that need a loop.
    eintrag(tr("Spur exportieren …"), s.sekunden != 0.0, [this, i] { modell_.wavSichern(i); });
    eintrag(tr("Audiodatei laden …"), true, [this, i] { modell_.wavOeffnen(i); });
    eintrag(tr("Plattenkiste …"), true, [this, i] { modell_.kisteOffenSetzen(i); });
    eintrag(tr("In die Plattenkiste legen"), hatSchleife, [this, i] { (void)modell_.schleifeEinsortieren(i); });
    menue->addSeparator();
    eintrag(tr("Löschen"), s.zustand != Spurzustand::leer, [this, i] { modell_.loeschen(i); });
    return menue;
}

// Follows the left button from press to release to tell a click from a drag, and passes these
// events on so that the turntable still handles them.
bool Spurkachel::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt != teller_) return QWidget::eventFilter(objekt, ereignis);
    switch (ereignis->type()) {
        // Qt sends the second press of a quick pair as a double click; without this case the
        // second click would be lost.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // Only watched: the turntable's own scratch drag sees the same events.
            auto* m = static_cast<QMouseEvent*>(ereignis);
            if (m->button() != Qt::LeftButton) break;
            const QPointF d = m->position() - QPointF(teller_->width() / 2.0, teller_->height() / 2.0);
            const double r = std::min(teller_->width(), teller_->height()) / 2.0;
            // At 280 by 280 the radius is 140: a press 130 right and 130 down of the centre gives
            // 33800, more than 19600, and does not count.
            gedrueckt_ = d.x() * d.x() + d.y() * d.y() <= r * r;  // the record is round
            bewegt_ = false;
            druckPunkt_ = m->position();
            break;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(ereignis);
            const QPointF d = m->position() - druckPunkt_;
            // Measured per axis and kept until the next press: a move of (2, 2) is still a click,
            // (3, 0) is not, and going back to the start does not make it one again.
            if (gedrueckt_ && (std::abs(d.x()) >= 3.0 || std::abs(d.y()) >= 3.0)) bewegt_ = true;
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(ereignis);
            if (m->button() != Qt::LeftButton || !gedrueckt_ || tellerKlicktSelbst_) break;
            gedrueckt_ = false;
            const QPointF d = m->position() - druckPunkt_;
            // A press that moved 3 points is a scratch, not a click. The
            // modifiers are the event's own, so synthetic clicks carry theirs.
            if (!bewegt_ && std::abs(d.x()) < 3.0 && std::abs(d.y()) < 3.0)
                modell_.klick(spur_, zusatztasten(m->modifiers()));
            break;
        }
        case QEvent::ContextMenu: {
            auto* k = static_cast<QContextMenuEvent*>(ereignis);
            QMenu* menue = kontextMenue(spur(), this);
            menue->setAttribute(Qt::WA_DeleteOnClose);
            menue->popup(k->globalPos());
            // The event ends here, so the turntable does not handle it a second time.
            return true;
        }
        // Show counts as well, because lagenMelden reports no turntable position while the
        // turntable is hidden.
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize: lagenMelden(); break;
        default: break;
    }
    return QWidget::eventFilter(objekt, ereignis);
}

// --- Drawing and the beat pulse

void Spurkachel::bilderZeichnen() {
    const qreal dpr = devicePixelRatioF();
    // paintEvent checks the layers against this same rounding up; if the two differed, it would
    // draw the layers again on each paint. Width 301 at ratio 1.5 gives 452.
    const QSize groesse(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
    auto leer = [&] {
        QImage bild(groesse, QImage::Format_ARGB32_Premultiplied);
        bild.setDevicePixelRatio(dpr);
        bild.fill(Qt::transparent);
        return bild;
    };
    const QRectF q = quadrat();
    const QPainterPath pfad = kachelPfad(q);
    // Set before the shared layers can end the function early, or paintEvent would find the old
    // colour and come back here each time.
    bilderFarbe_ = kachelFarbe();

    // Drawn when a pulse first shows (most starts show none for a while).
    pulsBild_ = QImage();

    SpurkachelSchichten& geteilt = spurkachelSchichten();
    // The colour is no part of the match, because these two layers do not contain it; it appears
    // in the pulse image alone.
    if (!geteilt.grund.isNull() && geteilt.groesse == size() && geteilt.dpr == dpr) {
        grund_ = geteilt.grund;
        kante_ = geteilt.kante;
        return;
    }

    grund_ = leer();
    {
        // Shadow: black at 0.45, blur 6, 3 down.
        QPainter p(&grund_);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(pfad.translated(0, 3), QColor(0, 0, 0, 115));
    }
    const int b = grund_.width(), h = grund_.height();
    // Black has no colour to blur, so the alpha channel is enough.
    std::vector<int> alpha(static_cast<size_t>(b) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* zeile = reinterpret_cast<const QRgb*>(grund_.constScanLine(y));
        for (int x = 0; x < b; ++x) alpha[static_cast<size_t>(y * b + x)] = qAlpha(zeile[x]);
    }
    // Two box passes of radius 3 each way: close to a Gaussian of sigma 3.
    const int radius = static_cast<int>(std::lround(3 * dpr));
    for (int i = 0; i < 2; ++i) {
        spurkachelBoxPass(alpha, b, h, radius, true);
        spurkachelBoxPass(alpha, b, h, radius, false);
    }
    for (int y = 0; y < h; ++y) {
        auto* zeile = reinterpret_cast<QRgb*>(grund_.scanLine(y));
        // In a premultiplied format black is 0, 0, 0 at any alpha, so the blurred value can be
        // written without conversion.
        for (int x = 0; x < b; ++x) zeile[x] = qRgba(0, 0, 0, alpha[static_cast<size_t>(y * b + x)]);
    }
    {
        // The plate is drawn after the blur, so its outline stays sharp above the shadow.
        QPainter p(&grund_);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient verlauf(q.topLeft(), q.bottomLeft());
        verlauf.setColorAt(0, Studio::kachelOben);
        verlauf.setColorAt(1, Studio::kachelUnten);
        p.fillPath(pfad, verlauf);
    }

    // The edge has an image of its own because paintEvent lays the pulse between the ground and
    // the edge.
    kante_ = leer();
    {
        QPainter p(&kante_);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient kante(q.topLeft(), q.bottomLeft());
        kante.setColorAt(0, QColor(255, 255, 255, 36));
        kante.setColorAt(1, QColor(0, 0, 0, 89));
        p.strokePath(pfad, QPen(QBrush(kante), 1.0));
    }
    geteilt = {size(), dpr, grund_, kante_};
}

void Spurkachel::pulsBildZeichnen() {
    const qreal dpr = devicePixelRatioF();
    pulsBild_ = QImage(grund_.size(), QImage::Format_ARGB32_Premultiplied);
    pulsBild_.setDevicePixelRatio(dpr);
    pulsBild_.fill(Qt::transparent);
    const QPainterPath pfad = kachelPfad(quadrat());
    QPainter p(&pulsBild_);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn at full strength; paintEvent scales it by opacity. The 0.13 has to equal the one in
    // paintEvent, or the strips and the inner rectangle would show different tints during a pulse.
    p.fillPath(pfad, spurkachelMitDeckkraft(bilderFarbe_, 0.13));
    p.strokePath(pfad, QPen(spurkachelMitDeckkraft(bilderFarbe_, 0.45), 1.5));
}

void Spurkachel::paintEvent(QPaintEvent*) {
    if (seite() <= 0.0) return;
    const qreal dpr = devicePixelRatioF();
    // The layers are rebuilt when they are missing or when ratio, colour or pixel size no longer
    // fit.
    if (grund_.isNull() || grund_.devicePixelRatio() != dpr || bilderFarbe_ != kachelFarbe() ||
        grund_.size() != QSize(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr))))
        bilderZeichnen();
    double pv = 0.0;
    if (kachelPulsAn_) {
        const double puls = modell_.live().schlagPuls;
        // The raw value is kept, not the clamped one, because pulsPruefen compares raw values: a
        // steady 1.2 stored as 1.0 would cause a redraw at each tick.
        gezeichneterPuls_ = puls;
        pv = std::isfinite(puls) ? std::clamp(puls, 0.0, 1.0) : 0.0;
    }
    QPainter p(this);

    // Inside the rounded corners and the outline the tile is an opaque
    // vertical gradient, and so is the pulse blended over it.
    const QRectF q = quadrat();
    const QRect innen(static_cast<int>(std::ceil(q.left() + kEcke + 2)), static_cast<int>(std::ceil(q.top() + kEcke + 2)),
                      static_cast<int>(std::floor(q.width() - 2 * (kEcke + 2))),
                      static_cast<int>(std::floor(q.height() - 2 * (kEcke + 2))));
    // Mixes the pulse into the gradient's end colours so that one opaque fill is enough: at full
    // pulse a channel of 0.2 under 1.0 becomes 0.2 * 0.87 + 0.13 = 0.304.
    const double a = 0.13 * pv;
    auto gemischt = [&](const QColor& grund) {
        const QColor c = bilderFarbe_;
        return QColor::fromRgbF(static_cast<float>(grund.redF() * (1 - a) + c.redF() * a),
                                static_cast<float>(grund.greenF() * (1 - a) + c.greenF() * a),
                                static_cast<float>(grund.blueF() * (1 - a) + c.blueF() * a));
    };
    // Same corners and end colours as in bilderZeichnen, so no seam shows where the inner
    // rectangle meets the strips.
    QLinearGradient verlauf(q.topLeft(), q.bottomLeft());
    verlauf.setColorAt(0, gemischt(Studio::kachelOben));
    verlauf.setColorAt(1, gemischt(Studio::kachelUnten));
    p.fillRect(innen, verlauf);

    // Around it, four strips of the drawn layers.
    const QRect alles = rect();
    // Together with the inner rectangle the strips cover the widget without overlapping; an
    // overlap would lay the translucent shadow and edge down twice.
    const QRect streifen[] = {
        QRect(0, 0, alles.width(), innen.top()),
        QRect(0, innen.bottom() + 1, alles.width(), alles.height() - innen.bottom() - 1),
        QRect(0, innen.top(), innen.left(), innen.height()),
        QRect(innen.right() + 1, innen.top(), alles.width() - innen.right() - 1, innen.height()),
    };
    auto schicht = [&](const QImage& bild, double deckkraft) {
        p.setOpacity(deckkraft);
        // The source rectangle counts image pixels, hence the factor: at ratio 2 a strip at (0,
        // 20) is read from (0, 40).
        for (const QRect& r : streifen)
            if (!r.isEmpty()) p.drawImage(QPointF(r.topLeft()), bild, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    };
    schicht(grund_, 1.0);
    if (pv > 0.0) {
        if (pulsBild_.isNull()) pulsBildZeichnen();
        schicht(pulsBild_, pv);
    }
    schicht(kante_, 1.0);
}

// Called by the timer; paintEvent keeps the value it last drew for this comparison. The shadow
// does not change with the pulse, so the square is enough to redraw.
void Spurkachel::pulsPruefen() {
    // A redraw only when the pulse moved: with nothing playing it rests at 0.
    if (modell_.live().schlagPuls != gezeichneterPuls_) update(quadrat().toAlignedRect());
}

void Spurkachel::pulsZeitgeberStellen() {
    // Qt has already updated isVisible() when showEvent and hideEvent call this, so a hidden tile
    // stops its timer.
    const bool laufen = kachelPulsAn_ && isVisible();
    if (laufen && !puls_.isActive()) {
        puls_.start();
    } else if (!laufen && puls_.isActive()) {
        puls_.stop();
    }
}

void Spurkachel::resizeEvent(QResizeEvent*) {
    // Dropping the ground makes the next paintEvent fetch or draw layers for the new size.
    grund_ = QImage();
    anordnen();
}

void Spurkachel::moveEvent(QMoveEvent*) { lagenMelden(); }

void Spurkachel::showEvent(QShowEvent*) {
    pulsZeitgeberStellen();
    lagenMelden();
}

void Spurkachel::hideEvent(QHideEvent*) { pulsZeitgeberStellen(); }
