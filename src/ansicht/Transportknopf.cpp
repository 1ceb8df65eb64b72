/*
 * Paints a round key in layers, from the glow at the back to the symbol in front, and accepts
 * clicks on its disc alone. Changing the symbol or the lit state discards what speicher_ holds and
 * asks for a repaint. The pressed state has no such setter, so it is passed along with each paint.
 */
#include "Transportknopf.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

#include "Studio.h"

Transportknopf::Transportknopf(Symbolzeichner::Symbol symbol, const QColor& farbe, QWidget* eltern)
    : QAbstractButton(eltern), symbol_(symbol), farbe_(farbe) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
}

QSize Transportknopf::sizeHint() const { return {durchmesser + 2 * kGlanzRand, durchmesser + 2 * kGlanzRand}; }

void Transportknopf::symbolSetzen(Symbolzeichner::Symbol symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    speicher_.verwerfen();
    update();
}

void Transportknopf::aktivSetzen(bool aktiv) {
    if (aktiv == aktiv_) return;
    aktiv_ = aktiv;
    speicher_.verwerfen();
    update();
}

QRectF Transportknopf::scheibe() const {
    // The disc keeps its diameter and stays centred if the widget is given another size.
    const QPointF c = QRectF(rect()).center();
    return {c.x() - durchmesser / 2.0, c.y() - durchmesser / 2.0, durchmesser, durchmesser};
}

bool Transportknopf::hitButton(const QPoint& punkt) const {
    // Measures from the middle of the pixel. At the default width of 56, pixel (6, 28) is 21.5
    // from the centre and hits; (5, 28) is 22.5 away and misses the radius of 22.
    const QPointF d = QPointF(punkt) + QPointF(0.5, 0.5) - scheibe().center();
    return std::hypot(d.x(), d.y()) <= durchmesser / 2.0;
}

void Transportknopf::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Disabled, the whole key is drawn at 0.4.
    if (!isEnabled()) p.setOpacity(0.4);
    // malen() draws differently while the key is down, hence a different number for each of the
    // two states.
    speicher_.zeichnen(*this, p, isDown() ? 1u : 2u, [this](QPainter& q) { malen(q); });
}

void Transportknopf::malen(QPainter& p) {
    const QRectF s = scheibe();
    if (aktiv_) {
        // The glow: the colour at 0.6 fading out over 6 points round the disc.
        QRadialGradient glanz(s.center(), s.width() / 2.0 + kGlanzRand);
        QColor innen = farbe_;
        innen.setAlphaF(0.6f);
        QColor aussen = farbe_;
        aussen.setAlphaF(0.0f);
        // 22 / 28, about 0.79: the glow keeps full strength up to the edge of the disc and fades
        // in the margin. The dome drawn next covers its inner part.
        const double kante = (s.width() / 2.0) / (s.width() / 2.0 + kGlanzRand);
        glanz.setColorAt(0.0, innen);
        glanz.setColorAt(kante, innen);
        glanz.setColorAt(1.0, aussen);
        p.setPen(Qt::NoPen);
        p.setBrush(glanz);
        p.drawEllipse(s.center(), s.width() / 2.0 + kGlanzRand, s.height() / 2.0 + kGlanzRand);
    }
    QLinearGradient kuppel(s.topLeft(), s.bottomLeft());
    kuppel.setColorAt(0, Studio::grau(0.36));
    kuppel.setColorAt(1, Studio::grau(0.18));
    p.setPen(Qt::NoPen);
    p.setBrush(kuppel);
    p.drawEllipse(s);
    if (isDown()) {
        // Comes before ring and symbol, so a press darkens only the dome.
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawEllipse(s);
    }

    // The pen is centred on the edge, so the lit ring reaches 1 point beyond the disc, into the
    // margin.
    QPen ring = aktiv_ ? QPen(farbe_, 2.0) : QPen(QColor(255, 255, 255, 38), 1.0);
    ring.setCapStyle(Qt::FlatCap);
    ring.setJoinStyle(Qt::MiterJoin);
    ring.setMiterLimit(10);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(s);

    // The symbol at the size of a 17-point glyph.
    const double seite = 17.0;
    Symbolzeichner::zeichne(p, symbol_,
                            QRectF(s.center().x() - seite / 2, s.center().y() - seite / 2, seite, seite), farbe_);
}
