/*
 * Draws a captioned level bar and reports it to assistive technology as a progress indicator. The
 * level enters through wertSetzen, and anteil turns it into a share from 0 to 1 that painting, the
 * repaint test and the accessible value have in common, so the three agree. The caption font also
 * comes from one place, because the bar's vertical position is computed from its height.
 */
#include "Pegelbalken.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "Studio.h"

namespace {

constexpr double kPegelbalkenAbstand = 2.0;

QFont titelSchrift() {
    QFont f;
    f.setPixelSize(10);
    return f;
}

// A progress indicator: the filled share out of 1, named by the caption.
class BalkenZugang : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BalkenZugang(Pegelbalken* b) : QAccessibleWidget(b, QAccessible::ProgressBar, b->titel()) {}

    void* interface_cast(QAccessible::InterfaceType art) override {
        if (art == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(art);
    }
    QVariant currentValue() const override { return Pegelbalken::anteil(balken()->wert()); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    Pegelbalken* balken() const { return static_cast<Pegelbalken*>(widget()); }
};

// Returns null for other objects, which tells Qt that this factory has no interface for them.
QAccessibleInterface* pegelbalkenZugangFabrik(const QString&, QObject* objekt) {
    if (auto* b = qobject_cast<Pegelbalken*>(objekt)) return new BalkenZugang(b);
    return nullptr;
}

}  // namespace

Pegelbalken::Pegelbalken(const QString& titel, const QColor& farbe, QWidget* eltern)
    : QWidget(eltern), titel_(titel), farbe_(farbe) {
    // The static initialiser runs once per process, so further bars do not install the factory
    // again.
    static const bool zugang = (QAccessible::installFactory(pegelbalkenZugangFabrik), true);
    (void)zugang;
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(titel_);
    setFont(titelSchrift());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double Pegelbalken::anteil(float wert) {
    // Written as a negated comparison so that NaN, for which every comparison is false, ends up at
    // 0 together with negative levels. A level of 0.2 gives 0.6, and 0.4 gives 1.2, capped at 1.
    if (!(wert > 0.0f)) return 0.0;
    return std::min(3.0 * static_cast<double>(wert), 1.0);
}

long Pegelbalken::gezeichnet(float wert) const {
    // At level 0.2 this is 0.6 · 90 = 54 pixels on a screen of ratio 1 and 108 at ratio 2.
    return std::lround(anteil(wert) * kBalkenBreite * devicePixelRatioF());
}

void Pegelbalken::wertSetzen(float wert) {
    if (wert == wert_) return;
    const bool anders = gezeichnet(wert) != gezeichnet(wert_);
    // Stored even when nothing is repainted, so wert() and the accessible value stay exact. The
    // picture cannot drift through many small steps, because the step that changes the rounded
    // width triggers the update.
    wert_ = wert;
    if (anders) update(balkenFeld().toAlignedRect());
}

QSize Pegelbalken::sizeHint() const {
    const QFontMetrics m(titelSchrift());
    return {static_cast<int>(kBalkenBreite), m.height() + static_cast<int>(kPegelbalkenAbstand + kBalkenHoehe)};
}

QRectF Pegelbalken::balkenFeld() const {
    const double oben = QFontMetricsF(titelSchrift()).height() + kPegelbalkenAbstand;
    return {0.0, oben, kBalkenBreite, kBalkenHoehe};
}

double Pegelbalken::fuellBreite() const { return anteil(wert_) * balkenFeld().width(); }

void Pegelbalken::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    p.setPen(Studio::textSchwach);
    p.drawText(QRectF(0, 0, width(), balkenFeld().top() - kPegelbalkenAbstand), Qt::AlignLeft | Qt::AlignVCenter, titel_);
    const QRectF feld = balkenFeld();
    QPainterPath grund;
    grund.addRoundedRect(feld, 2, 2);
    p.fillPath(grund, QColor(0, 0, 0, 128));
    const double b = fuellBreite();
    if (b > 0) {
        QPainterPath stand;
        // The corner radius shrinks with a narrow fill: a width of 1 gets 0.5 instead of 2.
        stand.addRoundedRect(QRectF(feld.left(), feld.top(), b, feld.height()), std::min(2.0, b / 2), 2);
        p.fillPath(stand, farbe_);
    }
}
