#include "Plattenteller.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "AppModell.h"
#include "Einstellungen.h"
#include "Taktgeber.h"
#include "Tastenbelegung.h"

namespace {

constexpr double kPi = std::numbers::pi;
// A press that moves less than this is a click, not a drag.
constexpr double kMindestweg = 3.0;

}  // namespace

Plattenteller::Plattenteller(AppModell& modell, int spur, QWidget* eltern)
    : QWidget(eltern), modell_(modell), spur_(spur), live_(&modell.live()) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    letzteZeit_ = Taktgeber::gemeinsam().jetzt();
    scratch_ = [this](double umdrehungen, double sekunden) { modell_.scratch(spur_, umdrehungen, sekunden); };
    scratchEnde_ = [this] { modell_.tonmaschine().scratchEnde(spur_); };
    klick_ = [this](Zusatztasten z) { modell_.klick(spur_, z); };
    connect(&modell, &AppModell::spurGeaendert, this, [this](int i) {
        if (i == spur_) update();
    });
    connect(&modell, &AppModell::bpmGeaendert, this, qOverload<>(&QWidget::update));
    Taktgeber::gemeinsam().anmelden(this);
}

Plattenteller::~Plattenteller() {
    // A view taken away under the hand must not leave the platter held.
    ziehenBeenden(false);
}

void Plattenteller::farbeSetzen(std::optional<QColor> farbe) {
    farbe_ = farbe;
    update();
}

void Plattenteller::pulsAnSetzen(bool an) {
    pulsAn_ = an;
    update();
}

void Plattenteller::wartendeFarbeSetzen(std::optional<QColor> farbe) {
    wartendeFarbe_ = farbe;
    update();
}

void Plattenteller::wenigBewegungSetzen(bool an) {
    wenigBewegung_ = an;
    update();
}

void Plattenteller::liveSetzen(const Livewerte* live) {
    live_ = live;
    update();
}

void Plattenteller::scratchSetzen(std::function<void(double, double)> f) { scratch_ = std::move(f); }
void Plattenteller::scratchEndeSetzen(std::function<void()> f) { scratchEnde_ = std::move(f); }
void Plattenteller::klickSetzen(std::function<void(Zusatztasten)> f) { klick_ = std::move(f); }

QString Plattenteller::zustandFuerVoiceOver(const SpurAnzeige& spur) {
    char s[48];
    std::snprintf(s, sizeof s, "%.1f", spur.sekunden);
    const QString sek = QString::fromUtf8(s);
    switch (spur.zustand) {
        case Spurzustand::leer:
            return QStringLiteral("leer");
        case Spurzustand::wartet:
            return QStringLiteral("wartet auf den Takt");
        case Spurzustand::aufnahme:
            return QStringLiteral("nimmt auf, ") + sek + QStringLiteral(" Sekunden");
        case Spurzustand::wiedergabe:
            return (spur.overdub ? QStringLiteral("Overdub, ") : QStringLiteral("spielt, ")) + sek +
                   QStringLiteral(" Sekunden");
        case Spurzustand::pause:
            return QStringLiteral("angehalten, ") + sek + QStringLiteral(" Sekunden");
    }
    return {};
}

// --- Drawing

void Plattenteller::zeichnen(QPainter& maler, QSizeF groesse, double pixel, double jetzt) {
    const SpurAnzeige& spur = modell_.spur(spur_);
    Tellerlage lage;
    lage.farbe = farbe_;
    lage.sekunden = spur.sekunden;
    const auto i = static_cast<size_t>(spur.id);
    if (live_ && i < live_->anteil.size() && i < live_->pegel.size() && i < live_->rate.size() &&
        i < live_->sekunden.size()) {
        lage.puls = pulsAn_ ? live_->schlagPuls : 0.0;
        lage.anteil = live_->anteilJetzt(spur.id, jetzt);
        lage.pegel = live_->pegel[i];
        lage.rate = live_->rate[i];
        lage.sekunden = live_->sekunden[i];
    }
    lage.bpm = modell_.bpm();
    lage.wartendeFarbe = wartendeFarbe_;
    lage.wenigBewegung = wenigBewegung_;
    lage.zeit = jetzt;
    bild_.zeichnen(maler, groesse, pixel, spur, lage);
}

void Plattenteller::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    zeichnen(maler, size(), devicePixelRatioF(), Taktgeber::gemeinsam().jetzt());
}

void Plattenteller::resizeEvent(QResizeEvent* ereignis) {
    tellerMitte_ = QPointF(width() / 2.0, height() / 2.0);
    QWidget::resizeEvent(ereignis);
}

void Plattenteller::showEvent(QShowEvent* ereignis) {
    tellerMitte_ = QPointF(width() / 2.0, height() / 2.0);
    QWidget::showEvent(ereignis);
}

// --- The hand on the record

bool Plattenteller::imKreis(QPointF punkt) const {
    const double r = std::min(width(), height()) / 2.0;
    return QLineF(QPointF(width() / 2.0, height() / 2.0), punkt).length() <= r;
}

bool Plattenteller::event(QEvent* ereignis) {
    switch (ereignis->type()) {
        case QEvent::WindowDeactivate:
        case QEvent::UngrabMouse:
            gedrueckt_ = false;
            ziehenBeenden(false);
            break;
        case QEvent::EnabledChange:
            if (!isEnabled()) {
                gedrueckt_ = false;
                ziehenBeenden(false);
            }
            break;
        case QEvent::Enter: {
            const auto* e = static_cast<QEnterEvent*>(ereignis);
            mausDrueber_ = imKreis(e->position());
            if (!ziehtGerade_) zeigerSetzen();
            break;
        }
        default:
            break;
    }
    return QWidget::event(ereignis);
}

void Plattenteller::hideEvent(QHideEvent* ereignis) {
    gedrueckt_ = false;
    ziehenBeenden(false);
    QWidget::hideEvent(ereignis);
}

void Plattenteller::mousePressEvent(QMouseEvent* ereignis) { druecken(ereignis); }

// The second press of a double click is a press like the first, so both
// clicks reach the track.
void Plattenteller::mouseDoubleClickEvent(QMouseEvent* ereignis) { druecken(ereignis); }

void Plattenteller::druecken(QMouseEvent* ereignis) {
    // A drag whose release never came ends before anything new begins.
    ziehenBeenden(false);
    gedrueckt_ = false;
    if (!imKreis(ereignis->position())) {
        ereignis->ignore();
        return;
    }
    if (ereignis->button() == Qt::LeftButton && Tastenbelegung::kontextKlick(ereignis->button(), ereignis->modifiers())) {
        // A left click that counts as a context click asks for the menu itself.
        QContextMenuEvent menue(QContextMenuEvent::Mouse, ereignis->position().toPoint(),
                                ereignis->globalPosition().toPoint(), ereignis->modifiers());
        QCoreApplication::sendEvent(this, &menue);
        ereignis->accept();
        return;
    }
    if (ereignis->button() != Qt::LeftButton) {
        ereignis->ignore();  // the right button's menu comes as its own event
        return;
    }
    gedrueckt_ = true;
    druckPunkt_ = ereignis->position();
    ereignis->accept();
}

void Plattenteller::mouseMoveEvent(QMouseEvent* ereignis) {
    const QPointF punkt = ereignis->position();
    const bool war = mausDrueber_;
    mausDrueber_ = rect().contains(punkt.toPoint()) && imKreis(punkt);
    if (gedrueckt_ || ziehtGerade_) {
        if (!(ereignis->buttons() & Qt::LeftButton)) {
            // The release went elsewhere (a popup, another window).
            gedrueckt_ = false;
            ziehenBeenden(false);
        } else {
            if (gedrueckt_ && QLineF(druckPunkt_, punkt).length() >= kMindestweg) {
                gedrueckt_ = false;
                ziehtGerade_ = true;
            }
            if (ziehtGerade_) ziehen(punkt);
            ereignis->accept();
            return;
        }
    }
    if (mausDrueber_ != war) zeigerSetzen();
}

void Plattenteller::mouseReleaseEvent(QMouseEvent* ereignis) {
    if (ereignis->button() != Qt::LeftButton) {
        ereignis->ignore();
        return;
    }
    if (ziehtGerade_) {
        ziehenBeenden(true);
        return;
    }
    if (!gedrueckt_) {
        ereignis->ignore();
        return;
    }
    gedrueckt_ = false;
    Zusatztasten z = Zusatztasten::keine();
    if (ereignis->modifiers() & Qt::ShiftModifier) z = z | Zusatztasten::overdub();
    if (ereignis->modifiers() & Qt::AltModifier) z = z | Zusatztasten::loeschen();
    if (klick_) klick_(z);
}

void Plattenteller::leaveEvent(QEvent* ereignis) {
    mausDrueber_ = false;
    if (!ziehtGerade_) zeigerSetzen();
    QWidget::leaveEvent(ereignis);
}

void Plattenteller::ziehen(QPointF punkt) {
    setCursor(Qt::ClosedHandCursor);
    // y grows downward, so the angle grows clockwise on screen.
    const double phi = std::atan2(punkt.y() - tellerMitte_.y(), punkt.x() - tellerMitte_.x());
    const double jetzt = Taktgeber::gemeinsam().jetzt();
    if (letzterWinkel_) {
        // The shorter way round: crossing the left side, where the angle
        // jumps between +π and −π, is a small step.
        double d = phi - *letzterWinkel_;
        if (d > kPi)
            d -= 2 * kPi;
        else if (d < -kPi)
            d += 2 * kPi;
        const double dt = jetzt - letzteZeit_;
        if (Einstellungen::scratchUmkehren.lesen()) d = -d;
        const double umdrehungen = d / (2 * kPi) * Einstellungen::scratchEmpfindlichkeit.lesen();
        if (scratch_) scratch_(umdrehungen, std::max(0.001, dt));
    }
    letzterWinkel_ = phi;
    letzteZeit_ = jetzt;
}

void Plattenteller::ziehenBeenden(bool regulaer) {
    if (!ziehtGerade_) return;
    // State first: the receivers may hide or rebuild this view.
    ziehtGerade_ = false;
    const bool ende = regulaer || letzterWinkel_.has_value();
    letzterWinkel_.reset();
    zeigerSetzen();
    if (ende && scratchEnde_) scratchEnde_();
}

void Plattenteller::zeigerSetzen() {
    if (ziehtGerade_) return;
    setCursor(mausDrueber_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
}
