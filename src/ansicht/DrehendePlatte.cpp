/*
 * Shows a record turned by an angle that is computed from the clock, not added up frame by frame,
 * so late or missing frames do not alter the motion. `antreiben` begins a new `Drehlauf` at each
 * start or stop, `winkel` evaluates it while painting, and the timer merely asks for repaints. A
 * stop also schedules `zurRuhe`, which fixes the final angle and ends the timer unless another
 * start or stop came in between.
 */
#include "DrehendePlatte.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <chrono>
#include <cmath>

// After one tau 63 % of the change is done: from 0 towards 200 with tau 0.22 the speed is about
// 126 at 0.22 s. Times before t0 count as t0.
double Drehlauf::tempo(double jetzt) const {
    const double t = std::max(jetzt - t0, 0.0);
    return ziel + (v0 - ziel) * std::exp(-t / tau);
}

double Drehlauf::winkel(double jetzt) const {
    const double t = std::max(jetzt - t0, 0.0);
    return a0 + ziel * t + (v0 - ziel) * tau * (1.0 - std::exp(-t / tau));
}

namespace {

double stetigeUhr() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DrehendePlatte::DrehendePlatte(PlattenBild bild, QWidget* eltern, Umfeld umfeld)
    : QWidget(eltern), bild_(std::move(bild)), umfeld_(std::move(umfeld)) {
    if (!umfeld_.uhr) umfeld_.uhr = stetigeUhr;
    if (!umfeld_.spaeter)
        umfeld_.spaeter = [this](double s, std::function<void()> dann) {
            // With `this` as context the timer's call is dropped if the widget is destroyed first.
            QTimer::singleShot(static_cast<int>(std::lround(s * 1000.0)), this, std::move(dann));
        };
    if (!umfeld_.startwinkel) umfeld_.startwinkel = [] { return QRandomGenerator::global()->bounded(360.0); };
    // Calls both the starting angle and the clock, so their defaults must be filled in above.
    lauf_ = Drehlauf{umfeld_.startwinkel(), 0.0, 0.0, 0.3, umfeld_.uhr()};
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every display frame while it turns; stopped at rest.
    takt_.setTimerType(Qt::PreciseTimer);
    takt_.setInterval(16);
    connect(&takt_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void DrehendePlatte::bildSetzen(const PlattenBild& bild) {
    if (bild == bild_) return;
    bild_ = bild;
    // Emptying this one image is enough: `malen` finds its size wrong and redraws the sheen as
    // well.
    platte_ = QImage();
    update();
}

void DrehendePlatte::drehenSetzen(bool an) {
    if (an == dreht_) return;
    dreht_ = an;
    // Before the first showing the change waits for it.
    if (gezeigt_) antreiben(an);
}

void DrehendePlatte::showEvent(QShowEvent* ereignis) {
    QWidget::showEvent(ereignis);
    if (gezeigt_) return;
    gezeigt_ = true;
    if (dreht_) antreiben(true);
}

void DrehendePlatte::antreiben(bool an) {
    if (wenigBewegung_) return;
    // Counted on starts as well as stops, so the number a stop hands to `zurRuhe` goes stale with
    // either.
    ++stopp_;
    const double jetzt = umfeld_.uhr();
    // Angle and speed are read from the old run at the same instant before it is replaced; this
    // keeps both continuous.
    lauf_ = Drehlauf{lauf_.winkel(jetzt), lauf_.tempo(jetzt), 0.0, 0.3, jetzt};
    if (an) {
        lauf_.ziel = kDrehzahl;
        lauf_.tau = kAnlaufTau;
        ruht_ = false;
        takt_.start();
    } else {
        lauf_.ziel = 0.0;
        lauf_.tau = kAuslaufTau;
        const int fuer = stopp_;
        // After 7 tau about 0.1 % of the speed is left: from 200 some 0.2 degrees per second, with
        // about 0.1 degrees still to go.
        umfeld_.spaeter(kRuheNach, [this, fuer] { zurRuhe(fuer); });
    }
    update();
}

void DrehendePlatte::zurRuhe(int fuer) {
    if (fuer != stopp_) return;
    // The limit of the coasting angle for endless time. It needs v0, which is therefore cleared
    // only afterwards.
    lauf_.a0 = lauf_.a0 + lauf_.v0 * lauf_.tau;
    lauf_.v0 = 0.0;
    lauf_.ziel = 0.0;
    lauf_.t0 = umfeld_.uhr();
    ruht_ = true;
    takt_.stop();
    update();
}

double DrehendePlatte::winkel() const { return ruht_ ? lauf_.a0 : lauf_.winkel(umfeld_.uhr()); }

void DrehendePlatte::malen(QPainter& p, QSizeF groesse) {
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize pixel(static_cast<int>(std::ceil(groesse.width() * dpr)),
                      static_cast<int>(std::ceil(groesse.height() * dpr)));
    if (pixel.isEmpty()) return;
    // `platte_` speaks for both images, since they are always made together.
    if (platte_.size() != pixel || platte_.devicePixelRatio() != dpr) {
        for (QImage* bild : {&platte_, &glanz_}) {
            *bild = QImage(pixel, QImage::Format_ARGB32_Premultiplied);
            bild->setDevicePixelRatio(dpr);
            bild->fill(Qt::transparent);
        }
        // Both painters end with this block, before the images are drawn below.
        QPainter q(&platte_);
        bild_.zeichne(q, groesse);
        QPainter g(&glanz_);
        PlattenGlanz::zeichne(g, groesse);
    }
    const QPointF mitte(groesse.width() / 2.0, groesse.height() / 2.0);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the origin to the centre for the turn and back again, so the record rotates about its
    // middle.
    p.translate(mitte);
    p.rotate(winkel());
    p.translate(-mitte);
    p.drawImage(QPointF(0, 0), platte_);
    p.restore();
    // The sheen stays put while the grooves turn under it.
    p.save();
    // Adds the sheen's light to the record; where the sheen is transparent nothing changes.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(QPointF(0, 0), glanz_);
    p.restore();
}

void DrehendePlatte::paintEvent(QPaintEvent*) {
    QPainter p(this);
    malen(p, QSizeF(size()));
}
