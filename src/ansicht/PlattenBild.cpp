/*
 * Paints a record and its sheen with proportions derived from the smaller side of the canvas, so
 * the disc stays round and centred in a canvas that is not square. The static helpers turn a
 * diameter into groove radii, line widths and font size, with lower limits that keep small discs
 * legible. The record is built from back to front, each layer covering part of the one before.
 * Both drawing methods save and restore the painter, so the caller's state survives.
 */
#include "PlattenBild.h"

#include <QConicalGradient>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "Studio.h"

namespace {

QColor weiss(double deckkraft) {
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(deckkraft));
    return c;
}

QColor schwarz(double deckkraft) {
    QColor c(Qt::black);
    c.setAlphaF(static_cast<float>(deckkraft));
    return c;
}

QRectF plattenBildKreis(QPointF mitte, double r) { return {mitte.x() - r, mitte.y() - r, 2 * r, 2 * r}; }

// Leaves the painter with no brush and with this ring's pen; code that fills a shape afterwards
// has to set both again.
void ring(QPainter& p, QPointF mitte, double r, const QColor& farbe, double breite) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(farbe, breite));
    p.drawEllipse(plattenBildKreis(mitte, r));
}

}  // namespace

std::vector<PlattenBild::Rille> PlattenBild::rillen(double d) {
    std::vector<Rille> r;
    const double R = d / 2.0;
    const double aussen = 0.95 * R;
    const double innen = 0.4 * R;
    // Zero, negative and NaN diameters fail this test and yield an empty list.
    if (!(aussen > innen)) return r;
    // The lower limit of 0.9 keeps grooves apart on small discs and guarantees that the loop below
    // ends.
    const double schritt = std::max(d / 70.0, 0.9);
    for (int k = 0;; ++k) {
        // At d = 60, R is 30 and the step is 0.9, so the radii run 28.5, 27.6 and so on. Ring k =
        // 9 falls on 20.4 = 0.68 · R and is skipped.
        const double rk = aussen - k * schritt;
        if (!(rk > innen)) break;
        if (std::abs(rk - 0.68 * R) < 0.012 * R) continue;  // the gap between two tracks
        // k also counts a skipped ring, so the rhythm of brighter rings carries on across it.
        r.push_back({rk, k % 3 == 0 ? 0.075 : 0.035});
    }
    return r;
}

double PlattenBild::rillenBreite(double d) { return std::max(d / 220.0, 0.4); }
double PlattenBild::lochRadius(double d) { return std::max(0.035 * d / 2.0, 1.5); }
double PlattenBild::schriftGroesse(double d) { return std::max(0.13 * d, 7.0); }

void PlattenBild::zeichne(QPainter& p, QSizeF groesse) const {
    const double W = groesse.width(), H = groesse.height();
    const QPointF C(W / 2.0, H / 2.0);
    const double D = std::min(W, H);
    const double R = D / 2.0;
    // An empty canvas returns before save(), which keeps save and restore paired.
    if (!(R > 0.0)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Vinyl.
    QRadialGradient vinyl(C, R);
    vinyl.setColorAt(0.3, Studio::grau(0.13));
    vinyl.setColorAt(1.0, Studio::grau(0.05));
    p.setPen(Qt::NoPen);
    p.setBrush(vinyl);
    p.drawEllipse(plattenBildKreis(C, R));

    const double rb = rillenBreite(D);
    for (const Rille& r : rillen(D)) ring(p, C, r.radius, weiss(r.deckkraft), rb);
    // Half the pen width inside the edge, so the rim line ends flush with the vinyl instead of
    // sticking out.
    ring(p, C, R - 0.5, weiss(0.16), 1.0);

    // Label.
    const double L = 0.4 * R;
    QLinearGradient etikett(QPointF(C.x(), C.y() - L), QPointF(C.x(), C.y() + L));
    QColor unten = farbe;
    // Scales the colour's own alpha, so a translucent label colour stays translucent and the vinyl
    // shows through more towards the bottom.
    unten.setAlphaF(farbe.alphaF() * 0.72f);
    etikett.setColorAt(0.0, farbe);
    etikett.setColorAt(1.0, unten);
    p.setPen(Qt::NoPen);
    p.setBrush(etikett);
    p.drawEllipse(plattenBildKreis(C, L));
    ring(p, C, 0.8 * L, schwarz(0.18), std::max(D / 160.0, 0.5));
    ring(p, C, L, schwarz(0.35), 1.0);

    // Number: heavy, rounded where the face offers it.
    QFont schrift;
    schrift.setPixelSize(std::max(1, static_cast<int>(std::lround(schriftGroesse(D)))));
    schrift.setWeight(QFont::ExtraBold);
    p.setFont(schrift);
    p.setPen(schwarz(0.62));
    // The number sits in the upper half of the label, clear of the spindle hole. The text box is
    // centred on this point and is larger than the font size, so AlignCenter does the placing.
    const QPointF zahlMitte(C.x(), C.y() - 0.52 * L);
    const double f = schriftGroesse(D);
    p.drawText(QRectF(zahlMitte.x() - 2 * f, zahlMitte.y() - f, 4 * f, 2 * f), Qt::AlignCenter,
               QString::number(nummer));

    // Mark.
    QPen strich(schwarz(0.45), std::max(D / 90.0, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    strich.setMiterLimit(10);
    p.setPen(strich);
    p.drawLine(QPointF(C.x(), C.y() + 0.4 * L), QPointF(C.x(), C.y() + 0.7 * L));

    // Spindle hole.
    p.setPen(Qt::NoPen);
    p.setBrush(Studio::grau(0.04));
    p.drawEllipse(plattenBildKreis(C, lochRadius(D)));
    p.restore();
}

void PlattenGlanz::zeichne(QPainter& p, QSizeF groesse) {
    const double W = groesse.width(), H = groesse.height();
    const double d = std::min(W, H);
    if (!(d > 0.0)) return;
    const QPointF C(W / 2.0, H / 2.0);

    // The highlights run clockwise from 60° above the right-hand side; Qt's
    // conical gradient runs counter-clockwise, so each stop s sits at 1 − s.
    QConicalGradient glanz(C, 60.0);
    const struct {
        double stelle, deckkraft;
    } stopps[] = {{0.0, 0.0}, {0.1, 0.2}, {0.22, 0.0}, {0.5, 0.0}, {0.6, 0.13}, {0.72, 0.0}, {1.0, 0.0}};
    // The stop at 0.1 lands at 0.9, which is 60° + 324° = 24°, that is 36° clockwise from the
    // start. The one at 0.6 lands at 204°, exactly opposite.
    for (const auto& s : stopps) glanz.setColorAt(1.0 - s.stelle, weiss(s.deckkraft));

    // Only a band over the grooves shows it: a ring of width 0.3 d whose
    // centre line lies 0.17 d inside the edge.
    const double mitte = d / 2.0 - 0.17 * d;
    // For d = 100 the centre line is at 33 and the two circles have radii 48 and 18. The odd-even
    // rule leaves the inner circle unfilled.
    QPainterPath band;
    band.addEllipse(plattenBildKreis(C, mitte + 0.15 * d));
    band.addEllipse(plattenBildKreis(C, mitte - 0.15 * d));
    band.setFillRule(Qt::OddEvenFill);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Adds the light to the pixels below, so the sheen can only brighten; where the gradient has
    // alpha 0 the picture stays as it is.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    p.setBrush(glanz);
    p.drawPath(band);
    p.restore();
}
