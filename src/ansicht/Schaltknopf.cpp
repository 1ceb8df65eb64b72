/*
 * Paints a checkable button through a stored image that is looked up by the button's state, and
 * sizes it to its title.
 */
#include "Schaltknopf.h"

#include <QPainterPath>

#include "Studio.h"

namespace {

QFont schaltknopfSchrift() {
    QFont f;
    f.setPixelSize(10);
    return f;
}

}  // namespace

Schaltknopf::Schaltknopf(const QString& titel, Symbolzeichner::Symbol symbol, QWidget* eltern)
    : QAbstractButton(eltern), symbol_(symbol) {
    setText(titel);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFont(schaltknopfSchrift());
}

void Schaltknopf::nurTitelSetzen(bool nurTitel) {
    if (nurTitel == nurTitel_) return;
    nurTitel_ = nurTitel;
    // The title-only look is not part of the state number in paintEvent, so the stored image has
    // to be discarded by hand.
    speicher_.verwerfen();
    updateGeometry();
    update();
}

QSize Schaltknopf::sizeHint() const {
    const int breite = QFontMetrics(schaltknopfSchrift()).horizontalAdvance(text());
    // 30 is 12 for the symbol, 4 for the gap and 7 at each side; without the symbol 6 at each side
    // remain. A title 40 wide gives 70 or 52.
    return {breite + (nurTitel_ ? 12 : 30), 20};
}

void Schaltknopf::paintEvent(QPaintEvent*) {
    QPainter ziel(this);
    // One bit per state: checked and enabled but not pressed gives 1 + 4 = 5.
    const uint64_t stand = (isChecked() ? 1u : 0u) | (isDown() ? 2u : 0u) | (isEnabled() ? 4u : 0u);
    speicher_.zeichnen(*this, ziel, stand, [this](QPainter& p) {
        const bool an = isChecked();
        if (!isEnabled()) p.setOpacity(0.45);
        const QRectF platte = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath pfad;
        pfad.addRoundedRect(platte, 5, 5);
        QColor grund = an ? Studio::akzent : Studio::grau(0.42);
        if (isDown()) grund = grund.darker(115);
        if (!an) grund.setAlphaF(0.6f);
        p.fillPath(pfad, grund);
        p.strokePath(pfad, QPen(QColor(255, 255, 255, 30), 1.0));
        const QColor vorn = an ? QColor(Qt::black) : Studio::text;
        p.setFont(font());
        const QFontMetricsF m(font());
        const double breiteText = m.horizontalAdvance(text());
        const double breiteSymbol = nurTitel_ ? 0.0 : 12.0 + 4.0;
        // Symbol and title are centred as one group: at width 100 a title 40 wide puts the symbol
        // at 22 and the text at 38.
        double x = (width() - breiteText - breiteSymbol) / 2.0;
        if (!nurTitel_) {
            Symbolzeichner::zeichne(p, symbol_, QRectF(x, (height() - 12) / 2.0, 12, 12), vorn);
            x += breiteSymbol;
        }
        p.setPen(vorn);
        p.drawText(QRectF(x, 0, breiteText + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    });
}
