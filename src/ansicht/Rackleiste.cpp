/*
 * Draws a rounded bar with a soft shadow around a single content widget. The constructor reserves
 * the shadow's margin plus padding in the layout, and paintEvent lays the cached shadow image
 * beneath a gradient plate. Both take their outline from plattenPfad, so their corners match.
 */
#include "Rackleiste.h"

#include "Studio.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr double kEckradius = 8;
constexpr int kPolsterSeite = 14;
constexpr int kPolsterOben = 8;
constexpr int kSchattenVersatz = 2;

QPainterPath plattenPfad(const QRectF& r) {
    QPainterPath p;
    p.addRoundedRect(r, kEckradius, kEckradius);
    return p;
}

// One box-blur pass of width 5 along rows (schritt 1) or columns (schritt breite).
void boxPass(std::vector<int>& a, int breite, int hoehe, bool zeilen) {
    const int n = zeilen ? breite : hoehe;
    const int linien = zeilen ? hoehe : breite;
    // Each line is copied first because the results overwrite the source while later positions
    // still need the old values.
    std::vector<int> linie(static_cast<size_t>(n));
    for (int l = 0; l < linien; ++l) {
        auto at = [&](int i) -> int& {
            return zeilen ? a[static_cast<size_t>(l * breite + i)] : a[static_cast<size_t>(i * breite + l)];
        };
        for (int i = 0; i < n; ++i) linie[static_cast<size_t>(i)] = at(i);
        for (int i = 0; i < n; ++i) {
            int summe = 0;
            for (int k = -2; k <= 2; ++k) {
                const int j = i + k;
                // Positions outside count as zero but the divisor stays 5, so the blur fades at
                // the image edge: 128, 128, 128 beside two missing values gives 386 / 5 = 77.
                // Adding 2 rounds to nearest.
                if (j >= 0 && j < n) summe += linie[static_cast<size_t>(j)];
            }
            at(i) = (summe + 2) / 5;
        }
    }
}

}  // namespace

Rackleiste::Rackleiste(QWidget* inhalt, QWidget* eltern) : QWidget(eltern), inhalt_(inhalt) {
    auto* lage = new QVBoxLayout(this);
    const QMargins s = schattenRand();
    lage->setContentsMargins(s.left() + kPolsterSeite, s.top() + kPolsterOben, s.right() + kPolsterSeite,
                             s.bottom() + kPolsterOben);
    lage->setSpacing(0);
    lage->addWidget(inhalt_);
}

QImage Rackleiste::schattenBild(const QSize& groesse) const {
    QImage maske(groesse, QImage::Format_ARGB32_Premultiplied);
    maske.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read and written directly.
        QPainter p(&maske);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(plattenPfad(QRectF(platte()).translated(0, kSchattenVersatz)), QColor(0, 0, 0, 128));
    }
    const int b = groesse.width(), h = groesse.height();
    // Only alpha is blurred. The shadow is black, so its premultiplied colour stays zero at any
    // alpha.
    std::vector<int> alpha(static_cast<size_t>(b) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* zeile = reinterpret_cast<const QRgb*>(maske.constScanLine(y));
        for (int x = 0; x < b; ++x) alpha[static_cast<size_t>(y * b + x)] = qAlpha(zeile[x]);
    }
    // Two passes of a width-5 box in each direction: a Gaussian of sigma 2.
    for (int i = 0; i < 2; ++i) {
        boxPass(alpha, b, h, true);
        boxPass(alpha, b, h, false);
    }
    for (int y = 0; y < h; ++y) {
        auto* zeile = reinterpret_cast<QRgb*>(maske.scanLine(y));
        for (int x = 0; x < b; ++x) zeile[x] = qRgba(0, 0, 0, alpha[static_cast<size_t>(y * b + x)]);
    }
    return maske;
}

void Rackleiste::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    // A fresh image is empty and never matches a visible size, so the first paint builds the
    // shadow; later ones reuse it until a resize.
    if (schatten_.size() != size()) schatten_ = schattenBild(size());

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, 0, schatten_);

    const QRectF r = platte();
    // The gradient spans the plate and not the widget, so the shadow margin takes no share of it.
    QLinearGradient verlauf(r.topLeft(), r.bottomLeft());
    verlauf.setColorAt(0, Studio::leisteOben);
    verlauf.setColorAt(1, Studio::leisteUnten);
    const QPainterPath pfad = plattenPfad(r);
    p.fillPath(pfad, verlauf);

    QPen rand(QColor(255, 255, 255, qRound(0.08 * 255)), 1.0);
    rand.setMiterLimit(10);
    p.strokePath(pfad, rand);
}
