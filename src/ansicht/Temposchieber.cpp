/*
 * Converts a vertical pointer position into a tempo factor and back, and draws track, bar, knob
 * and readout from the stored factor. A press fixes the grab offset, moves write factors, and a
 * release or double click reports letting go. Pointer and assistive technology write the same way:
 * to aendern if it is set, otherwise straight into faktorSetzen(). With aendern set, the knob
 * therefore moves only when faktorSetzen() is called in response.
 */
#include "Temposchieber.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Schieberknopf.h"
#include "Studio.h"

namespace {

constexpr double kTemposchieberSpanne = Temposchieber::oben - Temposchieber::unten;  // 0.24
// Measured in factor, so the zone grows with the travel: 0.003 of 0.24 is 1.25 %, or 2.5 points on
// each side for a travel of 200.
constexpr double kFang = 0.003;
constexpr double kTemposchieberGriff = 8.0;    // grab tolerance
constexpr double kAnzeige = 22.0; // kept free below the track for the readout

QFont anzeigeSchrift() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(9);
    f.setWeight(QFont::Medium);
    return f;
}

// The slider for assistive technology: "Tempo der Spur", 0.88 … 1.12 in
// steps of 0.001. Adjusting it writes the binding; it lets nothing go.
class TemposchieberSchieberZugang : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TemposchieberSchieberZugang(Temposchieber* s)
        : QAccessibleWidget(s, QAccessible::Slider, QObject::tr("Tempo der Spur")) {}

    // Assistive technology finds the value functions through this call. The cast matters: with two
    // base classes the value interface has its own address, which a bare this would miss when
    // returned as void*.
    void* interface_cast(QAccessible::InterfaceType art) override {
        if (art == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(art);
    }
    QString text(QAccessible::Text art) const override {
        if (art == QAccessible::Value) return Temposchieber::anzeige(schieber()->faktor());
        return QAccessibleWidget::text(art);
    }
    QVariant currentValue() const override { return schieber()->faktor(); }
    void setCurrentValue(const QVariant& wert) override {
        bool ok = false;
        const double f = wert.toDouble(&ok);
        // clamp would let NaN through, so it is turned away first. Unlike the pointer path there
        // is no snapping: 1.002 stays 1.002, while 1.5 becomes 1.12.
        if (!ok || !std::isfinite(f)) return;
        const double v = std::clamp(f, Temposchieber::unten, Temposchieber::oben);
        if (schieber()->aendern)
            schieber()->aendern(v);
        else
            schieber()->faktorSetzen(v);
    }
    QVariant maximumValue() const override { return Temposchieber::oben; }
    QVariant minimumValue() const override { return Temposchieber::unten; }
    QVariant minimumStepSize() const override { return 0.001; }

private:
    // The cast holds because the factory creates this object for a Temposchieber only.
    Temposchieber* schieber() const { return static_cast<Temposchieber*>(widget()); }
};

QAccessibleInterface* temposchieberZugangFabrik(const QString&, QObject* objekt) {
    if (auto* s = qobject_cast<Temposchieber*>(objekt)) return new TemposchieberSchieberZugang(s);
    // Null tells Qt that this factory is not responsible for the object, so others get their turn.
    return nullptr;
}

}  // namespace

Temposchieber::Temposchieber(QWidget* eltern) : QWidget(eltern), farbe_(Studio::akzent) {
    // The static initialiser runs once, with the first slider; installing per slider would repeat
    // the registration.
    static const bool zugang = (QAccessible::installFactory(temposchieberZugangFabrik), true);
    (void)zugang;
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setToolTip(tr("Tempo dieser Spur: Griff ziehen oder auf die Schiene klicken, oben = schneller, unten = langsamer "
                  "(±12 %). Doppelklick = Mitte"));
}

void Temposchieber::faktorSetzen(double faktor) {
    // NaN differs even from itself, so equality alone would not stop it. The range is not limited
    // here: a factor above 1.12 puts the knob above the track.
    if (!std::isfinite(faktor) || faktor == faktor_) return;
    faktor_ = faktor;
    speicher_.verwerfen();
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent e(this, faktor_);
        QAccessible::updateAccessibility(&e);
    }
}

void Temposchieber::farbeSetzen(const QColor& farbe) {
    if (farbe == farbe_) return;
    farbe_ = farbe;
    speicher_.verwerfen();
    update();
}

QRectF Temposchieber::rahmen() const { return QRectF(rect()).marginsRemoved(QMarginsF(ueberstand())); }

// A widget 127 high has a frame of 122 and a travel of 100.
double Temposchieber::weg() const { return rahmen().height() - kAnzeige; }

// On a travel of 100, 1.12 lies at 0, 1.06 at 25, 1.0 at 50 and 0.88 at 100.
double Temposchieber::knopfY(double faktor, double b) { return ((faktor - 1.0) / -kTemposchieberSpanne + 0.5) * b; }

double Temposchieber::faktorBei(double p, double b) {
    // The inverse of knopfY(): p = 25 on a travel of 100 gives 1.06, p = 49 gives 1.0024 and snaps
    // to 1, p = -10 gives 1.144 and is cut to 1.12. The lower bound on b avoids dividing by zero
    // in a widget that is too low.
    double f = (0.5 - p / std::max(b, 1.0)) * 2.0 * 0.12 + 1.0;
    if (std::abs(f - 1.0) < kFang) f = 1.0;
    f = std::min(f, oben);
    return std::max(f, unten);
}

QString Temposchieber::anzeige(double faktor) {
    const double prozent = (faktor - 1.0) * 100.0;
    // Tiny deviations would otherwise read "+0.0" or "-0.0". malen() compares with this exact text
    // to pick the weaker colour.
    if (std::abs(prozent) < 0.05) return QStringLiteral("±0");
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", prozent);
    return QString::fromLatin1(text);
}

void Temposchieber::schreiben(double faktor) {
    if (aendern)
        aendern(faktor);
    else
        faktorSetzen(faktor);
}

void Temposchieber::mousePressEvent(QMouseEvent* ereignis) {
    if (ereignis->button() != Qt::LeftButton) return;
    zieht_ = true;
    doppel_ = false;
    startY_ = ereignis->position().y() - rahmen().top();
    griffVersatz_.reset();
    // Treating the press as a first move makes a click on the track take effect at once.
    mouseMoveEvent(ereignis);
}

void Temposchieber::mouseMoveEvent(QMouseEvent* ereignis) {
    // After a double click, a slight movement before the release would otherwise undo the return
    // to 1.
    if (!zieht_ || doppel_) return;
    const double b = weg();
    if (!griffVersatz_) {
        // On the knob it keeps its offset to the pointer; elsewhere the knob
        // centre jumps to the pointer.
        const double y = knopfY(faktor_, b);
        // With the knob at 50, a press at 55 stores 5; moving to 45 then puts the knob centre at
        // 40. The offset is taken once per drag, since faktor_ changes with it.
        griffVersatz_ = std::abs(startY_ - y) <= kTemposchieberGriff ? startY_ - y : 0.0;
    }
    const double p = ereignis->position().y() - rahmen().top() - *griffVersatz_;
    schreiben(faktorBei(p, b));
}

void Temposchieber::mouseReleaseEvent(QMouseEvent* ereignis) {
    if (!zieht_ || ereignis->button() != Qt::LeftButton) return;
    zieht_ = false;
    griffVersatz_.reset();
    if (doppel_) {
        doppel_ = false;
        return;  // the double click has let go already
    }
    if (losgelassen) losgelassen();
}

void Temposchieber::mouseDoubleClickEvent(QMouseEvent* ereignis) {
    if (ereignis->button() != Qt::LeftButton) return;
    zieht_ = true;
    doppel_ = true;
    schreiben(1.0);
    // Qt sends press, release, double click, release. The first release has already reported once,
    // this call reports the return to 1, and the last release only clears the flags.
    if (losgelassen) losgelassen();
}

void Temposchieber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    speicher_.zeichnen(*this, p, [this](QPainter& q) { malen(q); });
}

void Temposchieber::malen(QPainter& p) {
    const QRectF r = rahmen();
    // Below a height of 27 the travel would be negative; zero keeps the shapes valid.
    const double b = std::max(weg(), 0.0);
    const double mitte = r.center().x();
    const double y = knopfY(faktor_, b);
    p.translate(0, r.top());

    QPainterPath schiene;
    schiene.addRoundedRect(QRectF(mitte - 2, 0, 4, b), 2, 2);
    p.fillPath(schiene, QColor(0, 0, 0, 128));
    p.fillRect(QRectF(mitte - 7, b / 2, 14, 1), QColor(255, 255, 255, 115));
    const double abweichung = std::abs(y - b / 2);
    if (abweichung > 0) {
        QPainterPath balken;
        // The bar starts at the higher of knob and centre: on a travel of 100, 1.06 fills 25 to 50
        // and 0.94 fills 50 to 75.
        balken.addRoundedRect(QRectF(mitte - 2, std::min(b / 2, y), 4, abweichung), 2, 2);
        QColor f = farbe_;
        f.setAlphaF(0.8f);
        p.fillPath(balken, f);
    }

    Schieberknopf::zeichnen(p, QRectF(mitte - 9, y - 4, 18, 8), false, farbe_);

    const QString text = anzeige(faktor_);
    p.setFont(anzeigeSchrift());
    p.setPen(text == QStringLiteral("±0") ? Studio::textSchwach : Studio::text);
    const QFontMetricsF m(p.font());
    const double breite = m.horizontalAdvance(text);
    // drawText takes the baseline, so the ascent is added to leave 6 points between track and
    // text.
    p.drawText(QPointF(mitte - breite / 2, b + 6 + m.ascent()), text);
}
