/*
 * Paints three lamps from a local copy of the published brightnesses. A change signal refreshes
 * the copy and requests a repaint; the paint step then works out the row from the current widget
 * size, so a resize needs no handling of its own.
 */
#include "Lichtorgel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

#include "Discolampe.h"
#include "LampenStand.h"
#include "Studio.h"

namespace {

// Hidden from assistive technology: no texts, no children, never shown.
class LichtorgelZugang : public QAccessibleWidget {
public:
    explicit LichtorgelZugang(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
};

QAccessibleInterface* lichtorgelZugangFabrik(const QString&, QObject* objekt) {
    if (auto* o = qobject_cast<Lichtorgel*>(objekt)) return new LichtorgelZugang(o);
    return nullptr;
}

}  // namespace

Lichtorgel::Lichtorgel(LampenStand& stand, QWidget* eltern) : QWidget(eltern), stand_(stand), hell_(stand.hell()) {
    // A static initialiser runs once per process, so further instances do not install the factory
    // again.
    static const bool zugang = (QAccessible::installFactory(lichtorgelZugangFabrik), true);
    (void)zugang;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(tr("Lichtorgel: rot blitzt mit den Bässen, gelb mit den Mitten, blau mit den Höhen dessen, was die "
                  "Teller spielen. Erscheint nur im breiten Fenster; abschalten in den Einstellungen (Darstellung)"));
    connect(&stand_, &LampenStand::hellGeaendert, this, [this] {
        hell_ = stand_.hell();
        update();
    });
}

const std::array<QColor, 3>& Lichtorgel::farben() {
    static const std::array<QColor, 3> f{Studio::srgb(1.0, 0.2, 0.14), Studio::srgb(1.0, 0.76, 0.1),
                                         Studio::srgb(0.22, 0.52, 1.0)};
    return f;
}

Lichtorgel::Reihe Lichtorgel::reihe(double breite, double hoehe) {
    Reihe r;
    // 4.6 is three lamps plus four gaps of 0.4 lamp widths. At 460 × 120 the lamp is min(100, 104)
    // = 100, and both the gap and the left edge come to 40.
    r.d = std::clamp(std::min(breite / 4.6, hoehe - 16), 40.0, 170.0);
    r.abstand = std::max(0.4 * r.d, (breite - 3 * r.d) / 4);
    // If the lamps are held at their minimum of 40 in a narrow view, this turns negative and the
    // row overhangs both sides equally.
    r.links = (breite - (3 * r.d + 2 * r.abstand)) / 2;
    return r;
}

void Lichtorgel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Reihe r = reihe(width(), height());
    const double oben = (height() - r.d) / 2;
    for (size_t i = 0; i < 3; ++i) {
        const QRectF feld(r.links + static_cast<double>(i) * (r.d + r.abstand), oben, r.d, r.d);
        Discolampe{farben()[i], hell_[i]}.zeichnen(p, feld, bilder_[i]);
    }
}
