/*
 * Draws a round knob and keeps its number within a fixed range. Mouse and assistive technology
 * both change it through aendern, which lets setzen clamp and then emits the signal if the value
 * really moved; an owner calls setzen directly, which stays silent and so cannot set off a loop of
 * signals. A drag is measured from its press. A release close to the press counts as a click and
 * is timed with uhr_ to find double clicks.
 */
#include "ChromKnopf.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Drehregler.h"
#include "Studio.h"

namespace {

// The knob as a slider over its range.
class ChromKnopfZugang : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ChromKnopfZugang(ChromKnopf* knopf) : QAccessibleWidget(knopf, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType art) override {
        if (art == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(art);
    }
    QVariant currentValue() const override { return knopf()->wert(); }
    void setCurrentValue(const QVariant& wert) override {
        bool ok = false;
        const double w = wert.toDouble(&ok);
        if (ok && std::isfinite(w)) knopf()->aendern(w);
    }
    QVariant maximumValue() const override { return knopf()->oben(); }
    QVariant minimumValue() const override { return knopf()->unten(); }
    // Zero because the knob has no steps: it takes any value in the range.
    QVariant minimumStepSize() const override { return 0.0; }

private:
    // The cast needs no check, because the factory below builds this class for a ChromKnopf and
    // nothing else.
    ChromKnopf* knopf() const { return static_cast<ChromKnopf*>(widget()); }
};

QAccessibleInterface* chromKnopfZugangFabrik(const QString&, QObject* objekt) {
    if (auto* k = qobject_cast<ChromKnopf*>(objekt)) return new ChromKnopfZugang(k);
    return nullptr;
}

}  // namespace

// The knob starts at the top of its range and sends no signal for it; an owner with another value
// calls setzen.
ChromKnopf::ChromKnopf(double unten, double oben, QWidget* eltern, std::function<double()> uhr)
    : QWidget(eltern), unten_(unten), oben_(oben), wert_(oben), uhr_(std::move(uhr)) {
    static const bool zugang = (QAccessible::installFactory(chromKnopfZugangFabrik), true);
    (void)zugang;
    if (!uhr_)
        uhr_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(30, 30);
}

void ChromKnopf::setzen(double wert) {
    // Comparisons with NaN are false, so it would pass through min and max unchanged and stick as
    // the value.
    if (std::isnan(wert)) return;
    const double w = std::min(std::max(wert, unten_), oben_);
    if (w == wert_) return;
    wert_ = w;
    update();
}

void ChromKnopf::aendern(double wert) {
    const double alt = wert_;
    setzen(wert);
    // Compared after clamping, so pushing on past an end stays silent: at 1 in a range of 0 to 1,
    // aendern(1.4) emits nothing.
    if (wert_ != alt) emit wertGeaendert(wert_);
}

// Both directions add up, and dy counts negative upwards. In a range of 0 to 1 from 0.5, 30 points
// right and 30 up give 0.5 + 60 / 120 = 1; equal ways right and down cancel out.
double ChromKnopf::gezogen(double start, double dx, double dy, double unten, double oben) {
    return std::min(std::max(start + (dx - dy) / 120.0 * (oben - unten), unten), oben);
}

// The middle of the range gives 0 degrees, pointer straight up. The two bounds must differ, as
// their distance is the divisor.
double ChromKnopf::zeigerWinkel(double wert, double unten, double oben) {
    return (wert - unten) / (oben - unten) * 270.0 - 135.0;
}

void ChromKnopf::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    gedrueckt_ = true;
    druck_ = e->position();
    start_ = wert_;  // the drag begins: translation (0, 0)
    e->accept();
}

void ChromKnopf::mouseMoveEvent(QMouseEvent* e) {
    if (!gedrueckt_) return;
    const QPointF d = e->position() - druck_;
    if (d.x() == 0 && d.y() == 0) start_ = wert_;
    aendern(gezogen(start_, d.x(), d.y(), unten_, oben_));
}

void ChromKnopf::mouseReleaseEvent(QMouseEvent* e) {
    if (!gedrueckt_ || e->button() != Qt::LeftButton) return;
    gedrueckt_ = false;
    const QPointF d = e->position() - druck_;
    // Either axis alone is enough for a drag. Returning here leaves the time of the last click as
    // it was, so a drag never counts as half of a double click.
    if (std::fabs(d.x()) >= 3 || std::fabs(d.y()) >= 3) return;  // a drag: already set on the way
    const double jetzt = uhr_();
    const double abstand = jetzt - letzterKlick_;
    letzterKlick_ = jetzt;
    const double doppel = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    // The first click of the pair has already set the value under the pointer; the second
    // overrides it with the top. The very first click is never a second one, since letzterKlick_
    // starts far in the past.
    if (abstand < doppel) {
        aendern(oben_);
        return;
    }
    // The result is used as a fraction of the range: 0.25 in a range of 20 to 80 gives 35. When
    // there is none, the value stays as it is.
    if (const std::optional<double> v = Drehknopf::wert(e->position(), QSizeF(size())))
        aendern(unten_ + (oben_ - unten_) * *v);
}

void ChromKnopf::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPointF mitte = QRectF(rect()).center();

    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    p.setBrush(Studio::grau(0.1));
    p.drawEllipse(r);

    const QRectF koerper = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    // Painted before the body, which then covers all of it but the lower rim.
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.5f));  // the shadow, one point down
    p.drawEllipse(koerper.translated(0, 1));
    QLinearGradient chrom(0, koerper.top(), 0, koerper.bottom());
    chrom.setColorAt(0, Studio::grau(0.72));
    chrom.setColorAt(1, Studio::grau(0.40));
    p.setBrush(chrom);
    p.drawEllipse(koerper);

    const QRectF kappe = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
    QLinearGradient deckel(0, kappe.top(), 0, kappe.bottom());
    deckel.setColorAt(0, Studio::grau(0.5));
    deckel.setColorAt(1, Studio::grau(0.3));
    p.setBrush(deckel);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    p.drawEllipse(kappe);

    // The pointer is drawn upright, 3 to 11 points above the centre, and the rotation carries it
    // to its angle. This comes last because anything painted afterwards would be turned as well.
    p.translate(mitte);
    p.rotate(zeigerWinkel(wert_, unten_, oben_));
    p.setPen(Qt::NoPen);
    p.setBrush(Studio::grau(0.95));
    p.drawRoundedRect(QRectF(-1, -7 - 4, 2, 8), 1, 1);
}
