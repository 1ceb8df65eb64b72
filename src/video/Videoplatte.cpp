/*
 * Treats a row of pictures as one turn of a record: a position in turns picks a picture, and the
 * whole row can be painted as a ring of film. For the ring, filmstreifen has streifenmasse work
 * out the measures, lets zeichnen paint them and keeps the result in streifen_ for the next call
 * of the same size. Lookup and ring both spread the pictures evenly over the turn, so they agree
 * on where a picture lies.
 */
#include "Videoplatte.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

QColor grau(double g, double a) { return QColor::fromRgbF(g, g, g, a); }

}  // namespace

Videoplatte::Videoplatte(std::vector<QImage> bilder, std::string quelle)
    : bilder_(std::move(bilder)), quelle_(std::move(quelle)) {}

double Videoplatte::seitenverhaeltnis() const {
    if (bilder_.empty() || bilder_.front().height() <= 0) return 16.0 / 9.0;
    return static_cast<double>(bilder_.front().width()) / bilder_.front().height();
}

// Only the fraction of x counts, so whole turns in either direction change nothing. With 8
// pictures, 2.75 and -0.25 both give 0.75 and so picture 6.
std::optional<Videoplatte::Treffer> Videoplatte::bild(double x) const {
    if (bilder_.empty() || !std::isfinite(x)) return std::nullopt;
    const int64_t anzahl = static_cast<int64_t>(bilder_.size());
    const double f = x - std::floor(x);
    // f may round to 1.0 for a tiny negative x; the clamp keeps the last frame then.
    const int64_t i = std::clamp<int64_t>(static_cast<int64_t>(f * static_cast<double>(anzahl)), 0, anzahl - 1);
    return Treffer{i, bilder_[static_cast<size_t>(i)]};
}

// innen and aussen are fractions of half the side. For 512 pixels, 0.5, 1.0 and 16:9 the ring is
// 128 wide, a picture 89.6 high and 159.3 wide, and the middle circle of about 1206 holds 7 slots
// with 28 holes.
Videoplatte::Streifenmasse Videoplatte::streifenmasse(int pixel, double innen, double aussen, double verhaeltnis) {
    Streifenmasse m;
    // Rounding up to a multiple of 32 lets small size changes share one painted strip: 100 becomes
    // 128, and 10 is raised to 64.
    const int64_t aufgerundet = (static_cast<int64_t>(std::max(pixel, 0)) + 31) / 32 * 32;
    m.seite = static_cast<int>(std::max<int64_t>(64, aufgerundet));
    const double h = m.seite / 2.0;
    m.innen = innen * h;
    m.aussen = aussen * h;
    m.breite = m.aussen - m.innen;
    m.rand = 0.13 * m.breite;
    m.bildHoehe = m.breite - 2.0 * m.rand - 0.04 * m.breite;
    m.bildBreite = verhaeltnis * m.bildHoehe;
    m.mitte = (m.innen + m.aussen) / 2.0;
    const double plaetze = 2.0 * kPi * m.mitte / (1.04 * m.bildBreite);
    // A wide picture or a ring without width still gets six slots.
    m.plaetze = plaetze >= 6.0 && plaetze < 1.0e6 ? static_cast<int>(plaetze) : 6;
    m.loecher = 4 * m.plaetze;
    return m;
}

QImage Videoplatte::filmstreifen(int pixel, double innen, double aussen) const {
    const Streifenmasse m = streifenmasse(pixel, innen, aussen, seitenverhaeltnis());
    if (streifen_ && streifen_->schluessel == m.seite) return streifen_->bild;
    QImage bild = zeichnen(m, innen, aussen);
    // A null picture means the image could not be allocated. It isn't stored, so the next call
    // tries again.
    if (bild.isNull()) return bild;
    streifen_ = Streifen{m.seite, bild};
    return bild;
}

QImage Videoplatte::zeichnen(const Streifenmasse& m, double innen, double aussen) const {
    QImage bild(m.seite, m.seite, QImage::Format_ARGB32_Premultiplied);
    if (bild.isNull()) return bild;
    bild.fill(Qt::transparent);
    if (!(innen > 0.0 && innen < aussen)) return bild;  // no ring to draw

    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF mitte(m.seite / 2.0, m.seite / 2.0);

    // The dark ring: two circles, even-odd, so the hole and the corners stay clear.
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(mitte, m.aussen, m.aussen);
    ring.addEllipse(mitte, m.innen, m.innen);
    p.fillPath(ring, grau(0.06, 0.96));

    // Sprocket holes, each covering 45 % of its angular pitch on its own row.
    QPainterPath loecher;
    loecher.setFillRule(Qt::WindingFill);
    const double lochHoehe = 0.55 * m.rand;
    for (const double r : {m.innen + m.rand / 2.0, m.aussen - m.rand / 2.0}) {
        // The length grows with the radius, so outer holes are longer than inner ones but cover
        // the same angle.
        const double laenge = 0.45 * 2.0 * kPi * r / m.loecher;
        QPainterPath loch;
        loch.addRoundedRect(QRectF(-laenge / 2.0, -lochHoehe / 2.0, laenge, lochHoehe), 0.3 * lochHoehe,
                            0.3 * lochHoehe);
        for (int k = 0; k < m.loecher; ++k) {
            // Starts at the top and runs counterclockwise, as y points down: a quarter of the
            // holes later the angle is -180 degrees, on the left.
            const double grad = -90.0 - 360.0 * k / m.loecher;
            const double theta = grad * kPi / 180.0;
            QTransform t;
            t.translate(mitte.x() + r * std::cos(theta), mitte.y() + r * std::sin(theta));
            // The later call acts on the shape first, so the hole is turned about its own centre
            // and then moved to the ring.
            t.rotate(grad + 90.0);
            loecher.addPath(t.map(loch));
        }
    }
    p.fillPath(loecher, grau(0.78, 0.85));

    // Frames: slot j shows the frame of position j / n, its top edge outward.
    const QRectF rahmen(-m.bildBreite / 2.0, -m.bildHoehe / 2.0, m.bildBreite, m.bildHoehe);
    QPen umriss(QColor::fromRgbF(0.0, 0.0, 0.0, 0.9));
    umriss.setWidthF(std::max(1.0, 0.02 * m.bildBreite));
    const int64_t anzahl = static_cast<int64_t>(bilder_.size());
    for (int j = 0; j < m.plaetze && anzahl > 0; ++j) {
        const double grad = -90.0 - 360.0 * j / m.plaetze;
        const double theta = grad * kPi / 180.0;
        // With 3 pictures and 7 slots this gives 0, 0, 0, 1, 1, 2, 2; with more pictures than
        // slots some are left out.
        const int64_t i = std::min<int64_t>(anzahl * j / m.plaetze, anzahl - 1);
        p.save();
        p.translate(mitte.x() + m.mitte * std::cos(theta), mitte.y() + m.mitte * std::sin(theta));
        p.rotate(grad + 90.0);
        p.drawImage(rahmen, bilder_[static_cast<size_t>(i)]);
        p.setPen(umriss);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rahmen);
        p.restore();
    }
    p.end();
    return bild;
}
