/*
 * Turns mouse positions on a small track into tempos and draws the knob where the model's tempo
 * lies. The widget keeps no tempo of its own: each press or move goes through aendern, which hands
 * a value to the model, and the model's bpmGeaendert signal comes back to tempoGeaendert, which
 * repaints. A release ends in ende, which clears the state of the drag and tells clicks from
 * drags. Assistive technology sets the same model directly, so the knob follows it by the same
 * signal.
 */
#include "BPMSchieber.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "AppModell.h"
#include "Schieberknopf.h"
#include "Studio.h"
#include "Tastenbelegung.h"

namespace {

constexpr double kGriff = BPMSchieber::kSchieberKnopfBreite;  // also the grab tolerance
// The knob travels from 60 to 60 + 140 = 200. The model's tempo may lie outside, since a fine drag
// reaches 30 to 300; the knob then rests at the nearer end.
constexpr double kUnten = 60.0;
constexpr double kSpanne = 140.0;
// Stands in wherever a number is needed while the model has no tempo: knob position, start of a
// fine drag, accessible value.
constexpr double kOhneTempo = 120.0;

// A steady clock, so setting the system time cannot stretch or shrink the gap between two clicks.
double stetigeSekunden() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The slider for assistive technology: "Tempo", 60 … 200 in steps of 0.5.
class SchieberZugang : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    SchieberZugang(BPMSchieber* schieber, AppModell* modell)
        : QAccessibleWidget(schieber, QAccessible::Slider, QObject::tr("Tempo")), modell_(modell) {}

    void* interface_cast(QAccessible::InterfaceType art) override {
        // The cast has to happen before the pointer becomes void*: the value interface is a second
        // base class, and a plain `this` would give the caller the wrong address.
        if (art == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(art);
    }
    QVariant currentValue() const override { return modell_->bpm().value_or(kOhneTempo); }
    void setCurrentValue(const QVariant& wert) override {
        bool ok = false;
        const double v = wert.toDouble(&ok);
        // Doubling, rounding and halving gives steps of 0.5: 97.3 becomes 194.6, then 195, then
        // 97.5.
        if (ok && std::isfinite(v)) modell_->bpmSetzen(std::round(2.0 * v) * 0.5, "Schieber");
    }
    QVariant maximumValue() const override { return kUnten + kSpanne; }
    QVariant minimumValue() const override { return kUnten; }
    QVariant minimumStepSize() const override { return 0.5; }

private:
    AppModell* modell_;
};

}  // namespace

// One rectangle for the whole process: with several sliders, the one that reported last is the one
// found here.
QRectF& BPMSchieber::lage() {
    static QRectF rahmen;
    return rahmen;
}

// The last click starts at minus infinity, so the first real click is never taken for the second
// half of a double click.
BPMSchieber::BPMSchieber(AppModell& modell, QWidget* eltern)
    : QWidget(eltern),
      modell_(modell),
      letzterKlick_(-std::numeric_limits<double>::infinity()),
      uhr_(stetigeSekunden) {
    // The static initialiser installs the factory once, however many sliders are built. It returns
    // null for objects of other classes, which leaves them to the other factories.
    static const bool zugang = (QAccessible::installFactory([](const QString&, QObject* o) -> QAccessibleInterface* {
                                    auto* s = qobject_cast<BPMSchieber*>(o);
                                    if (!s) return nullptr;
                                    return new SchieberZugang(s, &s->modell());
                                }),
                                true);
    (void)zugang;
    setObjectName(QStringLiteral("bpmSchieber"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(76, 22);
    setToolTip(Tastenbelegung::lesbar(
        tr("Tempo: Griff ziehen oder auf die Schiene klicken (60–200 BPM, mit ⌥ fein). Doppelklick auf den Schieber: "
           "zurück auf das Tempo der Aufnahmen. Doppelklick auf die BPM-Zahl: genau eintippen")));
    connect(&modell_, &AppModell::bpmGeaendert, this, &BPMSchieber::tempoGeaendert);
}

// The centre stays half a knob away from both ends, so the knob never sticks out. At width 76 the
// travel is 67: 60 BPM lies at 4.5, 120 at about 33.2 and 200 at 71.5; tempos beyond the range are
// pinned to the ends.
double BPMSchieber::knopfX(std::optional<double> bpm, double breite) {
    double o = kOhneTempo - kUnten;
    if (bpm) o = *bpm <= kUnten ? 0.0 : std::min(*bpm, kUnten + kSpanne) - kUnten;
    return (breite - kGriff) * o / kSpanne + kGriff / 2.0;
}

// The inverse of knopfX, computed in half BPM so that rounding yields steps of 0.5. At width 76
// without offset, x = 38 gives 33.5 / 67 = 0.5, then (70 + 60) * 2 = 260, so 130 BPM. Past the
// right end the fixed 400 gives 200; left of the start it stays at 60. With less than one point of
// travel the division is left out, so it cannot divide by zero.
double BPMSchieber::normalWert(double x, double versatz, double breite) {
    double u = x - versatz - kGriff / 2.0;
    if (breite - kGriff >= 1.0) u /= breite - kGriff;
    const double t = u < 1.0 ? (std::max(u, 0.0) * kSpanne + kUnten) * 2.0 : 400.0;
    return std::round(t) * 0.5;
}

// Counts from the start of the fine drag and not from the last value, so rounding errors do not
// add up over many moves. 30 points to the right of a start at 120 give 121.5.
double BPMSchieber::feinWert(double startBpm, double startX, double x) {
    return std::round(10.0 * (startBpm + (x - startX) * 0.05)) / 10.0;
}

void BPMSchieber::aendern(QPointF zeiger, Qt::KeyboardModifiers tasten) {
    const std::optional<double> bpm = modell_.bpm();
    double v;
    if (tasten & Qt::AltModifier) {
        // The anchor is taken at the first event with Alt held, from the tempo in force then, so
        // pressing Alt in the middle of a drag does not make the tempo jump. Letting go of Alt
        // drops it, and the next press of Alt anchors anew.
        if (!feinStart_) feinStart_ = Fein{bpm.value_or(kOhneTempo), zeiger.x()};
        v = feinWert(feinStart_->bpm, feinStart_->x, zeiger.x());
    } else {
        feinStart_.reset();
        if (!griffVersatz_) {
            // On the knob it keeps its offset to the pointer; on the track its
            // centre jumps to the pointer.
            const double x = knopfX(bpm, width());
            // With the knob at 33.2 (120 BPM, width 76), a press at 36 keeps an offset of about
            // 2.8 and changes nothing, while a press at 60 is more than 9 away and jumps to 176
            // BPM. The offset is then held until the release.
            griffVersatz_ = std::abs(start_.x() - x) <= kGriff ? start_.x() - x : 0.0;
        }
        v = normalWert(zeiger.x(), *griffVersatz_, width());
    }
    // Only a fine drag can reach these limits; normalWert already stays within 60 to 200.
    v = std::clamp(v, 30.0, 300.0);
    if (bpm && *bpm == v) return;
    modell_.bpmSetzen(v, "Schieber");
}

void BPMSchieber::ende(QPointF zeiger) {
    griffVersatz_.reset();
    feinStart_.reset();
    // Only the horizontal way counts, as the slider ignores height. A drag leaves the time of the
    // last click untouched.
    if (std::abs(zeiger.x() - start_.x()) >= 3.0) return;
    // A click; two within the double-click interval go back to the tempo of
    // the recordings.
    const double jetzt = uhr_();
    const double vergangen = jetzt - letzterKlick_;
    letzterKlick_ = jetzt;
    // Both presses have already set a tempo through aendern; this call then replaces it. Without a
    // reference tempo the clicked value stays.
    if (vergangen < QApplication::doubleClickInterval() / 1000.0 && modell_.referenzTempo()) modell_.zurAusgangslage();
}

void BPMSchieber::mousePressEvent(QMouseEvent* ereignis) {
    if (ereignis->button() != Qt::LeftButton) return;
    zieht_ = true;
    // Must be set before aendern, which measures the grab offset from it.
    start_ = ereignis->position();
    aendern(start_, ereignis->modifiers());
}

// Qt reports the second press of a double click as an event of its own; the
// slider counts clicks by its own clock.
void BPMSchieber::mouseDoubleClickEvent(QMouseEvent* ereignis) { mousePressEvent(ereignis); }

void BPMSchieber::mouseMoveEvent(QMouseEvent* ereignis) {
    if (zieht_) aendern(ereignis->position(), ereignis->modifiers());
}

void BPMSchieber::mouseReleaseEvent(QMouseEvent* ereignis) {
    if (!zieht_ || ereignis->button() != Qt::LeftButton) return;
    zieht_ = false;
    ende(ereignis->position());
}

void BPMSchieber::tempoGeaendert() {
    const std::optional<double> bpm = modell_.bpm();
    // Compares with what paintEvent last drew, so changes that do not move the knob, such as 210
    // to 250, cost no repaint. The second test is needed because no tempo and 120 BPM share one
    // position but differ in the strength of the fill. The accessible event is sent in either
    // case.
    if (knopfX(bpm, width()) != gezeichnetX_ || bpm.has_value() != gezeichnetMitTempo_) update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent e(this, bpm.value_or(kOhneTempo));
        QAccessible::updateAccessibility(&e);
    }
}

void BPMSchieber::paintEvent(QPaintEvent*) {
    const std::optional<double> bpm = modell_.bpm();
    const double w = width(), h = height();
    const double x = knopfX(bpm, w);
    gezeichnetX_ = x;
    gezeichnetMitTempo_ = bpm.has_value();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mitte = h / 2.0;
    QPainterPath schiene;
    schiene.addRoundedRect(QRectF(0, mitte - 2, w, 4), 2, 2);
    p.fillPath(schiene, QColor(0, 0, 0, 128));
    QPainterPath fuellung;
    fuellung.addRoundedRect(QRectF(0, mitte - 2, std::max(x, 4.0), 4), 2, 2);
    QColor akzent = Studio::akzent;
    akzent.setAlphaF(bpm ? 0.8f : 0.25f);
    p.fillPath(fuellung, akzent);

    Schieberknopf::zeichnen(p, QRectF(x - kGriff / 2.0, mitte - 9, kGriff, 18), true, Studio::akzent);
}

void BPMSchieber::lageMelden() {
    // A hidden slider keeps the last reported frame; showEvent reports again once it is visible.
    if (!isVisible()) return;
    lage() = QRectF(mapTo(window(), QPoint(0, 0)), QSizeF(size()));
}

void BPMSchieber::moveEvent(QMoveEvent*) { lageMelden(); }
void BPMSchieber::resizeEvent(QResizeEvent*) { lageMelden(); }
void BPMSchieber::showEvent(QShowEvent*) { lageMelden(); }
