/*
 * Computes the joints of a stick figure from a beat number, a phase within the beat and an active
 * flag, then strokes them as one path with a round head. The setter works out the figure for the
 * old and the new values at the current size and requests a repaint only if pose or rounded dip
 * differ. Painting computes the figure again from the stored values, so no geometry is kept
 * between calls.
 */
#include "Taenzer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "Studio.h"

namespace {

class TaenzerZugang : public QAccessibleWidget {
public:
    explicit TaenzerZugang(QWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

// Qt asks the factory about objects of every class; a null result lets it go on to other
// factories.
QAccessibleInterface* taenzerZugangFabrik(const QString&, QObject* objekt) {
    if (auto* t = qobject_cast<Taenzer*>(objekt)) return new TaenzerZugang(t);
    return nullptr;
}

// What the picture depends on, an eighth of a point fine in the dip.
struct Stand {
    int pose;
    long dip;
    bool operator==(const Stand&) const = default;
};

// A dip of 1.30 points rounds to 10 and one of 1.35 to 11, so that step counts as a change.
Stand standVon(const Taenzer::Figur& f) { return {f.pose, std::lround(f.dip * 8.0)}; }

}  // namespace

// One row per beat. The last entries lean the figure right in pose 1 and left in pose 3.
const std::array<Taenzer::Pose, 4> Taenzer::figuren{{
    {0.18, 0.06, 0.82, 0.06, 0.34, 0.78, 0.66, 0.78, 0.26, 0.98, 0.74, 0.98, 0.0},
    {0.22, 0.5, 0.84, 0.04, 0.4, 0.8, 0.68, 0.74, 0.36, 0.98, 0.8, 0.92, 0.06},
    {0.04, 0.34, 0.96, 0.34, 0.26, 0.8, 0.74, 0.8, 0.3, 0.98, 0.7, 0.98, 0.0},
    {0.16, 0.04, 0.78, 0.5, 0.32, 0.74, 0.6, 0.8, 0.2, 0.92, 0.64, 0.98, -0.06},
}};

const Taenzer::Pose Taenzer::ruhe{0.3, 0.56, 0.7, 0.56, 0.42, 0.8, 0.58, 0.8, 0.4, 0.98, 0.6, 0.98, 0.0};

Taenzer::Figur Taenzer::figur(int64_t schlag, double phase, bool aktiv, double breite, double hoehe) {
    Figur f;
    // The two lowest bits: -1 gives pose 3.
    f.pose = aktiv ? static_cast<int>(schlag & 3) : -1;
    const Pose& p = aktiv ? figuren[static_cast<size_t>(f.pose)] : ruhe;
    // Falls from 1 at phase 0 to about 0.05 at phase 0.5. On a canvas 80 points high the dip is
    // therefore 5.6 points on the beat and about 0.3 halfway through.
    const double a = aktiv ? std::exp(-6.0 * phase) : 0.0;
    const double s = p[12] * breite;
    f.dip = a * 0.07 * hoehe;
    // High points move most; a point at the bottom edge does not move. Feet
    // lean with the body but never dip.
    const auto koerper = [&](double fx, double fy) {
        return QPointF(fx * breite + (1.0 - fy) * s, fy * hoehe + (1.0 - fy) * f.dip);
    };
    const auto fuss = [&](double fx, double fy) { return QPointF(fx * breite + (1.0 - fy) * s, fy * hoehe); };
    f.hals = koerper(0.5, 0.26);
    f.huefte = koerper(0.5, 0.58);
    f.schulter = koerper(0.5, 0.3);
    // Hands occupy entries 0 to 3, knees 4 to 7 and feet 8 to 11, in x, y pairs.
    for (size_t i = 0; i < 2; ++i) {
        f.haende[i] = koerper(p[2 * i], p[2 * i + 1]);
        // The poses hold no elbows: they sit midway between shoulder and hand, lowered by 3 % of
        // the height.
        f.ellbogen[i] = (f.schulter + f.haende[i]) / 2.0 + QPointF(0, 0.03 * hoehe);
        f.knie[i] = koerper(p[4 + 2 * i], p[5 + 2 * i]);
        f.fuesse[i] = fuss(p[8 + 2 * i], p[9 + 2 * i]);
    }
    f.kopf = koerper(0.5, 0.12);
    f.kopfRadius = 0.11 * breite;
    // At a width of 64 this is 2.88 points; below about 44 the minimum of 2 takes over.
    f.linienBreite = std::max(0.045 * breite, 2.0);
    return f;
}

Taenzer::Taenzer(QWidget* eltern) : QWidget(eltern) {
    // The static initialiser installs the factory once, with the first dancer built.
    static const bool zugang = (QAccessible::installFactory(taenzerZugangFabrik), true);
    (void)zugang;
    setObjectName(QStringLiteral("taenzer"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Taenzer::setzen(int64_t schlag, double phase, bool aktiv) {
    // Must come before the members are overwritten. Starting or stopping shows up as a change too,
    // since the rest pose is -1.
    const Figur alt = figur(schlag_, phase_, aktiv_, width(), height());
    const Figur neu = figur(schlag, phase, aktiv, width(), height());
    schlag_ = schlag;
    phase_ = phase;
    aktiv_ = aktiv;
    if (!(standVon(alt) == standVon(neu))) update();
}

void Taenzer::paintEvent(QPaintEvent*) {
    const Figur f = figur(schlag_, phase_, aktiv_, width(), height());
    QPainterPath pfad;
    pfad.moveTo(f.hals);
    pfad.lineTo(f.huefte);
    for (size_t i = 0; i < 2; ++i) {
        pfad.moveTo(f.schulter);
        pfad.lineTo(f.ellbogen[i]);
        pfad.lineTo(f.haende[i]);
    }
    for (size_t i = 0; i < 2; ++i) {
        pfad.moveTo(f.huefte);
        pfad.lineTo(f.knie[i]);
        pfad.lineTo(f.fuesse[i]);
    }
    const QColor farbe = aktiv_ ? Studio::text : Studio::textSchwach;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen stift(farbe, f.linienBreite, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    stift.setMiterLimit(10);
    p.strokePath(pfad, stift);
    p.setPen(Qt::NoPen);
    p.setBrush(farbe);
    p.drawEllipse(f.kopf, f.kopfRadius, f.kopfRadius);
}
