/*
 * Turns the raw mouse events of one widget into three callbacks: drag position, end of drag and
 * click. The event filter hands presses, moves and releases to their handlers, which step through
 * three states kept in two flags: idle, pressed (gedrueckt_) and dragging (ziehtGerade_). A press
 * becomes either a click on release or a drag once it has moved far enough. Normal and early ends
 * of a drag both run through abbrechen(). The angle functions stand apart: they turn positions
 * into turns of the record and leave the states alone.
 */
#include "Tellerhand.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AppModell.h"
#include "Einstellungen.h"
#include "Tastenbelegung.h"

namespace {

constexpr double kTellerhandPi = std::numbers::pi;
// A press that moves less than this is a click, not a drag.
constexpr double kMindestweg = 3.0;

}  // namespace

Tellerhand::Tellerhand(QWidget& ansicht, Ziele ziele) : ansicht_(ansicht), ziele_(std::move(ziele)) {
    // Without tracking, moves would arrive only while a button is held, and mausDrueber_ could not
    // follow the pointer across the edge of the circle.
    ansicht_.setMouseTracking(true);
    ansicht_.installEventFilter(this);
}

double Tellerhand::winkelSchritt(double alpha, double vorher) {
    // Two angles from atan2 differ by at most 2π, so one correction is enough. From 3.1 to -3.1
    // the raw difference is -6.2; adding 2π leaves a step of about 0.08.
    double d = alpha - vorher;
    if (d > kTellerhandPi)
        d -= 2 * kTellerhandPi;
    else if (d < -kTellerhandPi)
        d += 2 * kTellerhandPi;
    return d;
}

double Tellerhand::umdrehungen(double alpha, double vorher) {
    // A quarter turn clockwise is π/2 and gives 0.25, or -0.25 when reversed, before the
    // sensitivity scales it.
    double u = winkelSchritt(alpha, vorher) / (2 * kTellerhandPi);
    if (Einstellungen::scratchUmkehren.lesen()) u = -u;
    return u * Einstellungen::scratchEmpfindlichkeit.lesen();
}

double Tellerhand::winkel(QPointF punkt) const { return std::atan2(punkt.y() - mitte_.y(), punkt.x() - mitte_.x()); }

bool Tellerhand::imKreis(QPointF punkt) const {
    // The circle is the largest that fits: a view of 200 × 160 has radius 80. It is worked out
    // from the current size, not from mitte_, so it also holds before the first show or resize.
    const double r = std::min(ansicht_.width(), ansicht_.height()) / 2.0;
    return QLineF(QPointF(ansicht_.width() / 2.0, ansicht_.height() / 2.0), punkt).length() <= r;
}

bool Tellerhand::eventFilter(QObject* objekt, QEvent* e) {
    if (objekt != &ansicht_) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        // The second press of a double click is a press like the first, so
        // both clicks reach the track.
        case QEvent::MouseButtonDblClick: return druecken(static_cast<QMouseEvent*>(e));
        case QEvent::MouseMove: return bewegen(static_cast<QMouseEvent*>(e));
        case QEvent::MouseButtonRelease: return loslassen(static_cast<QMouseEvent*>(e));
        case QEvent::Show:
        case QEvent::Resize:
            mitte_ = QPointF(ansicht_.width() / 2.0, ansicht_.height() / 2.0);
            break;
        case QEvent::WindowDeactivate:
        case QEvent::UngrabMouse:
        case QEvent::Hide:
            abbrechen();
            break;
        case QEvent::EnabledChange:
            // This event comes for enabling as well; only disabling may end a drag.
            if (!ansicht_.isEnabled()) abbrechen();
            break;
        case QEvent::Enter:
            mausDrueber_ = imKreis(static_cast<QEnterEvent*>(e)->position());
            zeigerSetzen();
            break;
        case QEvent::Leave:
            mausDrueber_ = false;
            zeigerSetzen();
            break;
        default:
            break;
    }
    return false;
}

bool Tellerhand::druecken(QMouseEvent* e) {
    // A drag whose release never came ends before anything new begins.
    abbrechen();
    if (!imKreis(e->position())) {
        e->ignore();
        return false;
    }
    if (e->button() == Qt::LeftButton && Tastenbelegung::kontextKlick(e->button(), e->modifiers())) {
        // A left click that counts as a context click asks for the menu itself.
        QContextMenuEvent menue(QContextMenuEvent::Mouse, e->position().toPoint(), e->globalPosition().toPoint(),
                                e->modifiers());
        // sendEvent delivers before it returns, so the event can live on the stack. gedrueckt_
        // stays false, so the release that follows is not taken for a track click.
        QCoreApplication::sendEvent(&ansicht_, &menue);
        e->accept();
        return true;
    }
    if (e->button() != Qt::LeftButton) {
        e->ignore();  // the right button's menu comes as its own event
        return false;
    }
    gedrueckt_ = true;
    druckPunkt_ = e->position();
    e->accept();
    return true;
}

bool Tellerhand::bewegen(QMouseEvent* e) {
    const QPointF punkt = e->position();
    const bool war = mausDrueber_;
    mausDrueber_ = ansicht_.rect().contains(punkt.toPoint()) && imKreis(punkt);
    if (gedrueckt_ || ziehtGerade_) {
        if (!(e->buttons() & Qt::LeftButton)) {
            // The release went elsewhere (a popup, another window).
            abbrechen();
        } else {
            // From (50, 50) a move to (52, 52) covers 2.8 points and is still a click; (53, 50)
            // covers 3 and starts the drag. Clearing gedrueckt_ makes this final: moving back to
            // the start does not turn it into a click again.
            if (gedrueckt_ && QLineF(druckPunkt_, punkt).length() >= kMindestweg) {
                gedrueckt_ = false;
                ziehtGerade_ = true;
            }
            if (ziehtGerade_) {
                ansicht_.setCursor(Qt::ClosedHandCursor);
                if (ziele_.ziehen) ziele_.ziehen(punkt);
            }
            e->accept();
            return true;
        }
    }
    if (mausDrueber_ != war) zeigerSetzen();
    return false;
}

bool Tellerhand::loslassen(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return false;
    }
    if (ziehtGerade_) {
        abbrechen();
        e->accept();
        return true;
    }
    // The press was outside the circle, asked for the menu or was cut short, so its release is
    // left to the view.
    if (!gedrueckt_) {
        e->ignore();
        return false;
    }
    gedrueckt_ = false;
    Zusatztasten z = Zusatztasten::keine();
    if (e->modifiers() & Qt::ShiftModifier) z = z | Zusatztasten::overdub();
    if (e->modifiers() & Qt::AltModifier) z = z | Zusatztasten::loeschen();
    e->accept();
    if (ziele_.klick) ziele_.klick(z);
    return true;
}

void Tellerhand::abbrechen() {
    gedrueckt_ = false;
    // Several causes can arrive for one drag, such as a lost grab followed by a hide. The second
    // call stops here, so the receiver hears of one end.
    if (!ziehtGerade_) return;
    // State first: the receiver may hide or rebuild the view.
    ziehtGerade_ = false;
    // Has to follow the clearing of the flag, because zeigerSetzen() does nothing during a drag.
    zeigerSetzen();
    if (ziele_.beenden) ziele_.beenden();
}

void Tellerhand::zeigerSetzen() {
    // Enter and Leave can arrive in the middle of a drag; the closed hand stays until it ends.
    if (ziehtGerade_) return;
    ansicht_.setCursor(mausDrueber_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
}
