/*
 * Paints one frame of the turntable into an image of its own and copies that to the target
 * painter. Fixed parts are rendered once into cached images and repainted when their size, pixel
 * ratio, colour or text changes; the ring and the film strip are turned anew each frame. malen()
 * works from back to front, so the order of its steps decides what covers what. The caches and the
 * frame image are plain members without a lock, so two draws of one object must not overlap.
 */
#include "Videotellerbild.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Malfaden.h"
#include "Studio.h"
#include "Videoplatte.h"

namespace {

// Has to run before std::clamp, which lets NaN through. A value that is not finite counts as 0.
double videotellerbildEndlich(double x) { return std::isfinite(x) ? x : 0.0; }

// setAlphaF() takes 0 to 1 only, so sums such as 0.75 + 0.25 * puls are held to that range here.
QColor videotellerbildMit(QColor f, double deckkraft) {
    f.setAlphaF(static_cast<float>(std::clamp(deckkraft, 0.0, 1.0)));
    return f;
}

// Flat by default, because QPen's own square cap would lengthen a line by half its width at both
// ends.
QPen videotellerbildStift(const QColor& f, double breite, Qt::PenCapStyle kappe = Qt::FlatCap) {
    QPen p(f, breite);
    p.setCapStyle(kappe);
    return p;
}

void videotellerbildKreis(QPainter& p, QPointF c, double r) { p.drawEllipse(c, r, r); }

QImage videotellerbildLeer(QSizeF groesse, double pixel) {
    // Rounds up so that no partial pixel is lost: 300.5 points at ratio 1.5 are 450.75 and give
    // 451 pixels. With the ratio set, painters on the image keep working in points. The fill is
    // needed because a new QImage holds undefined pixels.
    QImage b(std::max(1, static_cast<int>(std::ceil(groesse.width() * pixel))),
             std::max(1, static_cast<int>(std::ceil(groesse.height() * pixel))), QImage::Format_ARGB32_Premultiplied);
    b.setDevicePixelRatio(pixel);
    b.fill(Qt::transparent);
    return b;
}

// 0.8 of the grey `g` and 0.2 of the accent, per sRGB channel.
QColor platterFarbe(double g, const QColor& akzent) {
    // The weights add up to 1, so the result stays in range: g = 0.72 with a red of 1.0 gives
    // 0.576 + 0.2 = 0.776.
    const Studio::RGB a = Plattform::rgb(akzent);
    return Studio::srgb(0.8 * g + 0.2 * a.r, 0.8 * g + 0.2 * a.g, 0.8 * g + 0.2 * a.b);
}

// Any sans-serif of the weight; heavy and rounded have no portable designs.
QFont videotellerbildSchrift(double groesse, QFont::Weight gewicht, bool mono) {
    QFont f;
    if (mono) {
        f.setFamily(QStringLiteral("monospace"));
        f.setStyleHint(QFont::Monospace);
    } else {
        f.setStyleHint(QFont::SansSerif);
    }
    // setPixelSize() needs a value above zero, also for a tiny view.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(groesse))));
    f.setWeight(gewicht);
    return f;
}

// The radii shared by all layers, so that cached and live parts line up: r is the platter, R the
// vinyl and L the label. A size of 400 x 300 gives r = 150, R = 143.25, L = 48.7 and the centre
// (200, 150). Members are initialised in declaration order, so r must stay before R and R before
// L.
struct Mass {
    double w, h, r, R, L;
    QPointF c;
    explicit Mass(QSizeF g)
        : w(g.width()), h(g.height()), r(std::min(w, h) / 2), R(0.955 * r), L(0.34 * R), c(w / 2, h / 2) {}
};

}  // namespace

// The buffer is bounded by snprintf, which cuts a very long number short. An empty string means
// that no pill is drawn.
QString Videotellerbild::zustandsText(Spurzustand zustand, bool kameraAn, double sekunden) {
    char s[64];
    switch (zustand) {
        case Spurzustand::wartet:
            return QStringLiteral("…");
        case Spurzustand::aufnahme:
            std::snprintf(s, sizeof s, "REC %.1f s", videotellerbildEndlich(sekunden));
            return QString::fromUtf8(s);
        case Spurzustand::wiedergabe:
            std::snprintf(s, sizeof s, "▶ %.1f s", videotellerbildEndlich(sekunden));
            return QString::fromUtf8(s);
        case Spurzustand::pause:
            return QStringLiteral("II");
        case Spurzustand::leer:
            return kameraAn ? QStringLiteral("REC ●") : QString();
    }
    // Reached only by a value outside the enumeration; without a default case the compiler can
    // warn about a state that is not handled.
    return {};
}

QColor Videotellerbild::systemRot() { return Studio::srgb(1.0, 0.231, 0.188); }

// --- Caches

const QImage& Videotellerbild::grund(const Schluessel& s) {
    // The accent is part of the key because the platter colours are mixed from it. The returned
    // reference shows this content until a call with another key repaints the image.
    if (!grund_.isNull() && grundFuer_ == s) return grund_;
    grundFuer_ = s;
    grund_ = videotellerbildLeer(s.groesse, s.pixel);
    const Mass m(s.groesse);
    const QColor akzent = QColor::fromRgba(s.farbe);
    QPainter p(&grund_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    QLinearGradient teller(m.c - QPointF(m.r, m.r), m.c + QPointF(m.r, m.r));
    teller.setColorAt(0, platterFarbe(0.72, akzent));
    teller.setColorAt(1, platterFarbe(0.28, akzent));
    p.setBrush(teller);
    videotellerbildKreis(p, m.c, m.r);

    QRadialGradient scheibe(m.c, m.R);
    scheibe.setColorAt(0, Studio::grau(0.19));
    scheibe.setColorAt(1, Studio::grau(0.08));
    p.setBrush(scheibe);
    videotellerbildKreis(p, m.c, m.R);

    p.setBrush(Qt::NoBrush);
    p.setPen(videotellerbildStift(videotellerbildMit(Qt::white, 0.06), 1));
    // Eleven grooves from 0.34 R, the edge of the label, to 0.34 + 0.03 * 10 = 0.64 R, just inside
    // the border at 0.655 R.
    for (int k = 0; k <= 10; ++k) videotellerbildKreis(p, m.c, (0.34 + 0.03 * k) * m.R);
    return grund_;
}

const QImage& Videotellerbild::oben(const Schluessel& s) {
    // The colour is left out of the comparison, since nothing here uses the accent; a new accent
    // keeps this image.
    if (!oben_.isNull() && obenFuer_.groesse == s.groesse && obenFuer_.pixel == s.pixel) return oben_;
    obenFuer_ = s;
    oben_ = videotellerbildLeer(s.groesse, s.pixel);
    const Mass m(s.groesse);
    QPainter p(&oben_);
    p.setRenderHint(QPainter::Antialiasing);

    // The borders of the grip zones.
    p.setBrush(Qt::NoBrush);
    p.setPen(videotellerbildStift(videotellerbildMit(Qt::black, 0.5), 1.5));
    videotellerbildKreis(p, m.c, 0.655 * m.R);
    videotellerbildKreis(p, m.c, 0.34 * m.R);

    // Gloss, inside the disc only.
    QPainterPath scheibe;
    scheibe.addEllipse(m.c, m.R, m.R);
    // The gloss circle is centred near the upper edge of the disc and would spill over the platter
    // without the clip.
    p.setClipPath(scheibe);
    const QPointF g(m.c.x() - 0.4 * m.R, m.c.y() - 0.9 * m.R);
    QRadialGradient glanz(g, 1.2 * m.R);
    glanz.setColorAt(0, videotellerbildMit(Qt::white, 0.08));
    glanz.setColorAt(1, videotellerbildMit(Qt::white, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glanz);
    // The circle ends at R while the gradient runs to 1.2 R, so the white has faded from 0.08 to
    // about 0.013 at its edge.
    videotellerbildKreis(p, g, m.R);
    return oben_;
}

const QImage& Videotellerbild::etikett(const Schluessel& s, const QString& text) {
    // The text belongs to the key, because the same size and accent are used for the loading sign
    // and for the plain label.
    if (!etikett_.isNull() && etikettFuer_ == s && etikettText_ == text) return etikett_;
    etikettFuer_ = s;
    etikettText_ = text;
    etikett_ = videotellerbildLeer(s.groesse, s.pixel);
    const Mass m(s.groesse);
    QPainter p(&etikett_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRadialGradient verlauf(m.c, m.L);
    verlauf.setColorAt(0, Studio::grau(0.30));
    verlauf.setColorAt(1, Studio::grau(0.16));
    p.setPen(Qt::NoPen);
    p.setBrush(verlauf);
    videotellerbildKreis(p, m.c, m.L);
    p.setFont(videotellerbildSchrift(std::max(10.0, 0.085 * m.r), QFont::Black, false));
    p.setPen(videotellerbildMit(QColor::fromRgba(s.farbe), 0.9));
    const QPointF mitte(m.c.x(), m.c.y() - 0.03 * m.r);
    // The square is much larger than the label, so the text is centred on its point, slightly
    // above the middle, without being squeezed by the rectangle.
    p.drawText(QRectF(mitte.x() - m.r, mitte.y() - m.r, 2 * m.r, 2 * m.r), Qt::AlignCenter, text);
    return etikett_;
}

const QImage& Videotellerbild::pillentext(double s, double pixel, const QString& text, const QColor& farbe) {
    // The text carries one decimal, so while the seconds run the image is repainted only when that
    // decimal changes.
    if (!pille_.bild.isNull() && pille_.s == s && pille_.pixel == pixel && pille_.text == text &&
        pille_.farbe == farbe.rgba())
        return pille_.bild;
    // The new image must be in place before the painter opens on it. Its size, 6.4 s by 1.3 s, is
    // that of the pill in malen(), so drawing it at the pill's corner centres the text.
    pille_ = {s, pixel, text, farbe.rgba(), videotellerbildLeer(QSizeF(6.4 * s, 1.3 * s), pixel)};
    QPainter p(&pille_.bild);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(videotellerbildSchrift(0.85 * s, QFont::Bold, true));
    p.setPen(farbe);
    p.drawText(QRectF(0, 0, 6.4 * s, 1.3 * s), Qt::AlignCenter, text);
    return pille_.bild;
}

// The strip scaled once to the side it is drawn at, so each frame only turns it.
const QImage& Videotellerbild::streifenFuer(const QImage& streifen, double seite, double pixel) {
    // Without a strip the cache is dropped too, so the strip of an earlier video is not kept in
    // memory.
    if (streifen.isNull()) {
        streifen_ = {};
        return streifen_.bild;
    }
    const int physisch = std::max(1, static_cast<int>(std::lround(seite * pixel)));
    // cacheKey() changes with the pixels of an image, so a new strip is noticed without comparing
    // contents. The width is enough for the size, as the scaled image is square.
    if (streifen_.quelle == streifen.cacheKey() && streifen_.bild.width() == physisch) return streifen_.bild;
    streifen_.quelle = streifen.cacheKey();
    streifen_.bild = streifen.scaled(physisch, physisch, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    streifen_.bild.setDevicePixelRatio(pixel);
    return streifen_.bild;
}

// --- The frame

void Videotellerbild::zeichnen(QPainter& maler, QSizeF groesse, double pixel, const Videotellerlage& lage) {
    // Written as a negated comparison so that NaN is refused as well. Infinite sizes are turned
    // away here because converting them to int further down would be undefined.
    if (!(groesse.width() >= 1 && groesse.height() >= 1) || !(pixel > 0) ||
        !std::isfinite(groesse.width() * groesse.height() * pixel))
        return;
    // In one piece on a pool thread into the frame image (see Malfaden.h),
    // then one plain copy: without smoothing hints and at whole pixels Qt
    // blends the image row by row on this thread.
    Malfaden::inEinemStueck([&] {
        const QSize physisch(std::max(1, static_cast<int>(std::ceil(groesse.width() * pixel))),
                             std::max(1, static_cast<int>(std::ceil(groesse.height() * pixel))));
        // The frame image is reused while size and ratio stay the same, which saves an allocation
        // per frame; the fill then clears the previous frame.
        if (bild_.size() != physisch || bild_.devicePixelRatio() != pixel) {
            bild_ = QImage(physisch, QImage::Format_ARGB32_Premultiplied);
            bild_.setDevicePixelRatio(pixel);
        }
        bild_.fill(Qt::transparent);
        // This painter ends with the lambda, so none is open on bild_ when it is copied below.
        QPainter p(&bild_);
        malen(p, groesse, pixel, lage);
    });
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing, false);
    maler.setRenderHint(QPainter::SmoothPixmapTransform, false);
    maler.drawImage(QPointF(0, 0), bild_);
    maler.restore();
}

// Every step sets the pen and brush it needs, because the step before leaves its own behind. Steps
// that move or turn the painter restore it, so the others can count on unturned coordinates.
void Videotellerbild::malen(QPainter& maler, QSizeF groesse, double pixel, const Videotellerlage& lage) {
    const Mass m(groesse);
    const QPointF c = m.c;
    const double r = m.r, R = m.R, L = m.L;
    const QColor acc = lage.farbe.isValid() ? lage.farbe : Studio::akzent;
    // Built from the resolved accent, so an invalid colour and the palette's accent share the same
    // cached images.
    const Schluessel schluessel{groesse, pixel, acc.rgba()};
    const double puls = std::clamp(videotellerbildEndlich(lage.puls), 0.0, 1.0);
    const Spurzustand z = lage.zustand;
    const bool spielt = z == Spurzustand::wiedergabe, steht = z == Spurzustand::pause;
    const bool mitVideo = lage.video != nullptr;

    maler.save();
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setRenderHint(QPainter::SmoothPixmapTransform);

    // 1. Glow.
    if (z != Spurzustand::leer || mitVideo) {
        // Even out to 0.9 r, then fading to nothing at 1.03 r. The platter covers it up to r, so
        // just the thin rim beyond remains visible, cut off where the view ends sooner.
        QRadialGradient glut(c, 1.03 * r);
        glut.setColorAt(0, videotellerbildMit(acc, 0.18 + 0.2 * puls));
        glut.setColorAt(0.9 / 1.03, videotellerbildMit(acc, 0.18 + 0.2 * puls));
        glut.setColorAt(1, videotellerbildMit(acc, 0));
        maler.setPen(Qt::NoPen);
        maler.setBrush(glut);
        videotellerbildKreis(maler, c, 1.03 * r);
    }

    // 2.–3. Platter, vinyl disc and grooves (cached, see the header).
    maler.drawImage(QPointF(0, 0), grund(schluessel));

    // 3. The ring image turns with the sound.
    if (!lage.ring.isNull()) {
        // Places the point at 0.86 of the image's half side on 0.64 R, the outermost groove; the
        // half side is therefore about 0.744 R.
        const double halb = R * 0.64 / 0.86;
        maler.save();
        maler.translate(c);
        // The painter's origin is the centre by now, so the image turns about its middle. A share
        // of 0.25 is 90 degrees, clockwise because y points down.
        maler.rotate(360.0 * videotellerbildEndlich(lage.tonAnteil));
        maler.setOpacity(std::clamp(0.85 + 0.15 * puls, 0.0, 1.0));
        maler.drawImage(QRectF(-halb, -halb, 2 * halb, 2 * halb), lage.ring);
        maler.restore();
    }

    // 4. The film strip turns with the picture; its current slot stands under the marker.
    if (mitVideo) {
        // The strip is asked for with 4 R, twice the side of 2 R it is drawn at, and then scaled
        // to device pixels. With R = 143.25 that is 573, exactly the pixels needed at ratio 2.
        const QImage& streifen =
            streifenFuer(lage.video->filmstreifen(static_cast<int>(std::trunc(4 * R)), 0.67, 0.95), 2 * R, pixel);
        // A strip that is not there leaves the bare vinyl in view.
        if (!streifen.isNull()) {
            maler.save();
            maler.translate(c);
            maler.rotate(360.0 * videotellerbildEndlich(lage.bildAnteil));
            maler.drawImage(QRectF(-R, -R, 2 * R, 2 * R), streifen);
            maler.restore();
        }
    } else {
        // A dashed band stands in for the strip. With R = 100 the pen is 22.4 wide around radius
        // 81, so it covers 69.8 to 92.2, and a dash of 3 points becomes 3 / 22.4 = 0.134 pen
        // widths.
        const double breite = 0.224 * R;
        QPen strich(videotellerbildMit(Qt::white, 0.18), breite, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        strich.setMiterLimit(10);
        // Qt counts dashes in pen widths; the design gives points.
        strich.setDashPattern({3.0 / breite, 7.0 / breite});
        maler.setPen(strich);
        maler.setBrush(Qt::NoBrush);
        videotellerbildKreis(maler, c, 0.81 * R);
    }

    // 5.–6. Grip borders and gloss (cached).
    maler.drawImage(QPointF(0, 0), oben(schluessel));

    // 7. Label.
    if (!lage.bild.isNull()) {
        // The picture covers the label; the circle filled with it as a
        // texture is the clip (cheaper than a clip path every frame).
        const double e = static_cast<double>(lage.bild.width()) / std::max(lage.bild.height(), 1);
        // The shorter side fills the label's diameter and the longer one overhangs evenly. A
        // picture of 640 x 360 has e = 1.78 and becomes 3.56 L wide and 2 L high; 360 x 640 gives
        // the reverse.
        const double bw = e >= 1 ? 2 * e * L : 2 * L;
        const double bh = e >= 1 ? 2 * L : 2 * L / e;
        QBrush textur(lage.bild);
        // Points are scaled first and moved second, although the calls read the other way round.
        // The move is needed because a texture starts at the painter's origin, not at the shape.
        textur.setTransform(QTransform::fromTranslate(c.x() - bw / 2, c.y() - bh / 2)
                                .scale(bw / lage.bild.width(), bh / lage.bild.height()));
        maler.setPen(Qt::NoPen);
        // Black goes underneath so that transparent parts of the picture do not let the ring or
        // the gloss show through.
        maler.setBrush(Qt::black);
        videotellerbildKreis(maler, c, L);
        maler.setBrush(textur);
        videotellerbildKreis(maler, c, L);
    } else {
        maler.drawImage(QPointF(0, 0), etikett(schluessel, lage.laedt ? QStringLiteral("…") : QStringLiteral("VIDEO")));
    }

    // 8. Label outline.
    maler.setBrush(Qt::NoBrush);
    maler.setPen(videotellerbildStift(videotellerbildMit(acc, 0.8), 2));
    videotellerbildKreis(maler, c, L);

    // 9. Status pill.
    const QString text = zustandsText(z, lage.kameraAn, lage.sekunden);
    if (!text.isEmpty()) {
        // Everything about the pill follows s, with 10 as the least so that small views stay
        // legible: r = 150 gives 9.75, raised to 10, and a pill of 64 x 13.
        const double s = std::max(10.0, 0.065 * r);
        const double y = c.y() + 0.62 * L;
        const QRectF pille(c.x() - 3.2 * s, y - 0.65 * s, 6.4 * s, 1.3 * s);
        maler.setPen(Qt::NoPen);
        maler.setBrush(videotellerbildMit(Qt::black, 0.6));
        maler.drawRoundedRect(pille, 0.4 * s, 0.4 * s);
        maler.drawImage(pille.topLeft(), pillentext(s, pixel, text, Studio::zustandsfarbe(z, lage.overdub)));
    }

    // 10. Marker.
    if (spielt || steht || mitVideo) {
        const QColor hell = Studio::grau(0.95);
        maler.setPen(videotellerbildStift(hell, 2.5, Qt::RoundCap));
        // From just outside the label almost to the edge of the disc. It is drawn without
        // rotation, so the ring and the strip pass beneath it.
        maler.drawLine(QPointF(c.x(), c.y() - 1.02 * L), QPointF(c.x(), c.y() - 0.99 * R));
        maler.setPen(Qt::NoPen);
        maler.setBrush(hell);
        videotellerbildKreis(maler, QPointF(c.x(), c.y() - 0.99 * R), 5);
    }

    // 11. State ring on the platter's edge.
    const double t = videotellerbildEndlich(lage.zeit);
    maler.setBrush(Qt::NoBrush);
    if (z == Spurzustand::aufnahme) {
        // Swings between 0.4 and 1.0, about once a second (2 pi / 6). With reduced motion it rests
        // at the full value.
        const double d = lage.wenigBewegung ? 1.0 : 0.4 + 0.6 * (0.5 + 0.5 * std::sin(6 * t));
        maler.setPen(videotellerbildStift(videotellerbildMit(Studio::srgb(0.90, 0.25, 0.22), d), 5));
        videotellerbildKreis(maler, c, r);
    } else if (z == Spurzustand::wartet) {
        // Half as fast and weaker than while recording: 0.3 to 0.8 in about 2.1 s, or a steady
        // 0.6.
        const double d = lage.wenigBewegung ? 0.6 : 0.3 + 0.5 * (0.5 + 0.5 * std::sin(3 * t));
        maler.setPen(videotellerbildStift(videotellerbildMit(Studio::srgb(0.95, 0.75, 0.30), d), 4));
        videotellerbildKreis(maler, c, r);
    } else if (spielt || steht) {
        // Follows the beat in both strength and width, from 3 to 4.5. An empty track matches none
        // of the branches and gets no ring.
        maler.setPen(videotellerbildStift(videotellerbildMit(acc, 0.75 + 0.25 * puls), 3 + 1.5 * puls));
        videotellerbildKreis(maler, c, r);
    }

    // 12. Camera dot.
    if (lage.kameraAn) {
        maler.setPen(Qt::NoPen);
        maler.setBrush(videotellerbildMit(systemRot(), z == Spurzustand::aufnahme ? 1.0 : 0.55));
        // 0.78 r both ways is 1.10 r from the centre, so the dot sits in the corner outside the
        // platter.
        videotellerbildKreis(maler, QPointF(c.x() + 0.78 * r, c.y() - 0.78 * r), 6);
    }
    maler.restore();
}
