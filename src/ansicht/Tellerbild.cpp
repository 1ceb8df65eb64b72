#include "Tellerbild.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "AppModell.h"
#include "Malfaden.h"
#include "Zahlen.h"

namespace {

constexpr double kPi = std::numbers::pi;

QColor grauMit(double weiss, double deckkraft) {
    QColor f = Studio::grau(weiss);
    f.setAlphaF(static_cast<float>(std::clamp(deckkraft, 0.0, 1.0)));
    return f;
}

QColor tellerbildMit(QColor farbe, double deckkraft) {
    // QColor refuses opacities outside 0 ... 1 (and no number at all).
    if (!(deckkraft >= 0.0)) deckkraft = 0.0;
    farbe.setAlphaF(static_cast<float>(std::min(deckkraft, 1.0)));
    return farbe;
}

double tellerbildEndlich(double x, double sonst = 0.0) { return std::isfinite(x) ? x : sonst; }

// A transparent image covering `breite` × `hoehe` logical units.
QImage leer(double breite, double hoehe, double pixel) {
    const int b = std::max(1, static_cast<int>(std::ceil(breite * pixel)));
    const int h = std::max(1, static_cast<int>(std::ceil(hoehe * pixel)));
    QImage bild(b, h, QImage::Format_ARGB32_Premultiplied);
    bild.setDevicePixelRatio(pixel);
    bild.fill(Qt::transparent);
    return bild;
}

// Strokes the arc of `radius` about `mitte` from `von` to `bis` degrees,
// angles measured clockwise on screen from the positive x axis (−90° is
// twelve o'clock), with the painter's pen. Qt counts the other way round.
void bogen(QPainter& maler, QPointF mitte, double radius, double von, double bis) {
    const QRectF kasten(mitte.x() - radius, mitte.y() - radius, 2 * radius, 2 * radius);
    QPainterPath pfad;
    pfad.arcMoveTo(kasten, -von);
    pfad.arcTo(kasten, -von, -(bis - von));
    maler.setBrush(Qt::NoBrush);
    maler.drawPath(pfad);
}

QPen stift(const QColor& farbe, double breite, Qt::PenCapStyle kappe = Qt::FlatCap) {
    QPen p(farbe, breite, Qt::SolidLine, kappe, Qt::MiterJoin);
    p.setMiterLimit(10);
    return p;
}

QFont tellerbildSchrift(double groesse, bool fett, bool mono) {
    QFont f(mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(groesse))));
    f.setWeight(fett ? QFont::Bold : mono ? QFont::Medium : QFont::Normal);
    return f;
}

// Draws a cached text image centred at `punkt`, on whole device pixels so
// the glyphs stay sharp.
void textSetzen(QPainter& maler, const QImage& bild, QPointF punkt, double pixel) {
    const double b = bild.width() / pixel;
    const double h = bild.height() / pixel;
    const double x = std::round((punkt.x() - b / 2) * pixel) / pixel;
    const double y = std::round((punkt.y() - h / 2) * pixel) / pixel;
    maler.drawImage(QPointF(x, y), bild);
}

// Side in device pixels of the ring image and of the square that holds the
// bar lines and label (out to 0.86 R, like the ring's content). Both have
// the same parity, so the ring lies centred on it at whole pixels.
int ringSeite(double R, double pixel) { return std::max(1, static_cast<int>(std::ceil(2 * R * pixel))); }
int platteSeite(double R, double pixel) {
    const int ring = ringSeite(R, pixel);
    int seite = static_cast<int>(std::ceil(2 * (0.86 * R + 2) * pixel));
    if ((ring - seite) % 2 != 0) ++seite;
    return std::clamp(seite, 1, ring);
}

// The beat-ring segment k of n: its start and end angle in degrees.
std::pair<double, double> segment(int64_t k, int64_t n) {
    const double g = std::min(0.6 / static_cast<double>(n), 0.06) * 0.5;
    const double von = static_cast<double>(k) / static_cast<double>(n) * 2 * kPi - kPi / 2 + g;
    const double bis = static_cast<double>(k + 1) / static_cast<double>(n) * 2 * kPi - kPi / 2 - g;
    return {von * 180 / kPi, bis * 180 / kPi};
}

}  // namespace

// --- Texts

QString Tellerbild::labelText(const SpurAnzeige& spur) {
    switch (spur.zustand) {
        case Spurzustand::leer:
            return QString::number(spur.id + 1);
        case Spurzustand::wartet:
            return QStringLiteral("…");
        case Spurzustand::aufnahme:
            return QStringLiteral("REC");
        case Spurzustand::wiedergabe:
            return spur.overdub ? QStringLiteral("DUB") : QStringLiteral("▶");
        case Spurzustand::pause:
            return QStringLiteral("II");
    }
    return {};
}

QString Tellerbild::untertitel(const SpurAnzeige& spur, double rate, double sekunden) {
    char text[64];
    switch (spur.zustand) {
        case Spurzustand::wartet:
            return QStringLiteral("Takt");
        case Spurzustand::leer:
            return QStringLiteral("leer");
        case Spurzustand::wiedergabe:
            if (std::abs(rate - 1.0) > 0.02) {
                std::snprintf(text, sizeof text, "%.1f s ×%.2f", sekunden, rate);
                return QString::fromUtf8(text);
            }
            break;
        case Spurzustand::aufnahme:
        case Spurzustand::pause:
            break;
    }
    std::snprintf(text, sizeof text, "%.1f s", spur.sekunden);
    return QString::fromUtf8(text);
}

double Tellerbild::untertitelGroesse(double r, const QString& text) {
    const double groesse = std::max(0.065 * r, 9.0);
    if (!std::isfinite(r) || r <= 0) return groesse;
    // The label's radius; the text's lower corners lie farthest from the centre.
    const double l = 0.3 * 0.955 * r;
    const double mitte = 0.13 * r;
    for (int px = static_cast<int>(std::lround(std::min(groesse, 1000.0))); px > 1; --px) {
        const QFontMetricsF m(tellerbildSchrift(px, false, true));
        // Centred in its line: the baseline lies half of ascent minus descent below the centre.
        const double unten = mitte + (m.ascent() - m.descent()) / 2 + 1;
        const double halb = m.horizontalAdvance(text) / 2 + 1;
        if (halb * halb + unten * unten <= l * l) return px == std::lround(groesse) ? groesse : px;
    }
    return 1;
}

int64_t Tellerbild::schlaege(std::optional<double> bpm, double sekunden) {
    if (!bpm || !(*bpm > 0.0)) return 0;
    const auto n = Zahl::gerundetSicher(*bpm * sekunden / 60.0);
    if (!n || *n < 2 || *n > 64) return 0;
    return *n;
}

// --- Caches

Tellerbild::FarbSchluessel Tellerbild::schluessel(const std::optional<QColor>& farbe) {
    if (!farbe) return {};
    return {true, Plattform::rgb(*farbe)};
}

const QImage& Tellerbild::grund(const Masz& m, const Tellerlage& lage) {
    const FarbSchluessel f = schluessel(lage.farbe);
    if (!grund_.bild.isNull() && grund_.masz == m && grund_.farbe == f) return grund_.bild;
    grund_.masz = m;
    grund_.farbe = f;
    grund_.bild = leer(m.breite, m.hoehe, m.pixel);

    const double r = std::min(m.breite, m.hoehe) / 2;
    const QPointF c(m.breite / 2, m.hoehe / 2);
    const double R = 0.955 * r;
    QPainter p(&grund_.bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Platter: two greys, tinted a quarter of the way to the track colour.
    auto ton = [&](double weiss) {
        if (!f.da) return Studio::grau(weiss);
        return Studio::srgb(0.75 * weiss + 0.25 * f.rgb.r, 0.75 * weiss + 0.25 * f.rgb.g,
                            0.75 * weiss + 0.25 * f.rgb.b);
    };
    QLinearGradient teller(c.x() - r, c.y() - r, c.x() + r, c.y() + r);
    teller.setColorAt(0, ton(0.7));
    teller.setColorAt(1, ton(0.3));
    p.setBrush(teller);
    p.drawEllipse(c, r, r);

    // Record and grooves are round about the centre: they need no turning.
    QRadialGradient platte(c, R);
    platte.setColorAt(0, Studio::grau(0.2));
    platte.setColorAt(1, Studio::grau(0.09));
    p.setBrush(platte);
    p.drawEllipse(c, R, R);
    p.setBrush(Qt::NoBrush);
    p.setPen(stift(grauMit(1.0, 0.06), 1));
    for (int k = 0; k <= 18; ++k) {
        const double rk = (0.3 + 0.035 * k) * R;
        p.drawEllipse(c, rk, rk);
    }
    return grund_.bild;
}

const QImage& Tellerbild::glut(const Masz& m, const Tellerlage& lage) {
    const FarbSchluessel f = schluessel(lage.farbe);
    if (!glut_.bild.isNull() && glut_.masz == m && glut_.farbe == f) return glut_.bild;
    glut_.masz = m;
    glut_.farbe = f;
    glut_.bild = leer(m.breite, m.hoehe, m.pixel);

    // At full strength; the frame lays it on with the pulse's opacity, which
    // scales the whole gradient exactly as the opacity of its first colour.
    const double r = std::min(m.breite, m.hoehe) / 2;
    const QPointF c(m.breite / 2, m.hoehe / 2);
    const QColor farbe = Studio::srgb(f.rgb.r, f.rgb.g, f.rgb.b);
    QRadialGradient g(c, 1.02 * r);
    g.setColorAt(0.9 / 1.02, farbe);
    g.setColorAt(1, tellerbildMit(farbe, 0));
    QPainter p(&glut_.bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, 1.02 * r, 1.02 * r);
    return glut_.bild;
}

const QImage& Tellerbild::ring(const Masz& m, const QImage& quelle) {
    if (!ring_.bild.isNull() && ring_.masz == m && ring_.bildKennung == quelle.cacheKey()) return ring_.bild;
    ring_.masz = m;
    ring_.bildKennung = quelle.cacheKey();
    const int seite = ringSeite(0.955 * std::min(m.breite, m.hoehe) / 2, m.pixel);
    ring_.bild = quelle.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                     .scaled(seite, seite, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ring_.bild.setDevicePixelRatio(m.pixel);
    return ring_.bild;
}

const Tellerbild::Platte& Tellerbild::platte(const Masz& m, const SpurAnzeige& spur) {
    const bool eigene = spur.taktstriche.has_value();
    const int64_t laenge = spur.strichLaenge;
    if (!platte_.bild.isNull() && platte_.masz == m && platte_.zustand == spur.zustand &&
        platte_.overdub == spur.overdub && platte_.eigene == eigene && platte_.laenge == laenge &&
        platte_.striche == spur.strichAnzeige)
        return platte_;
    platte_.masz = m;
    platte_.zustand = spur.zustand;
    platte_.overdub = spur.overdub;
    platte_.eigene = eigene;
    platte_.laenge = laenge;
    platte_.striche = spur.strichAnzeige;

    // A square about the centre that holds the bar lines (out to 0.86 R)
    // and the label; drawn about its own centre.
    const double R = 0.955 * std::min(m.breite, m.hoehe) / 2;
    const int seite = platteSeite(R, m.pixel);
    platte_.radius = seite / m.pixel / 2;
    platte_.bild = leer(seite / m.pixel, seite / m.pixel, m.pixel);
    QPainter p(&platte_.bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(platte_.radius, platte_.radius);

    // Bar lines: position q of N at −q/N of a turn from twelve o'clock, so
    // with the record's turning a line passes the needle when the loop does.
    if (laenge > 0) {
        const QColor farbe = eigene ? Studio::srgb(1.0, 0.62, 0.2) : Studio::grau(1.0);
        for (size_t k = 0; k < spur.strichAnzeige.size(); ++k) {
            const int64_t q = Zahl::modulo(spur.strichAnzeige[k], laenge);
            const double phi = (-(static_cast<double>(q) / static_cast<double>(laenge)) * 360.0 - 90.0) * kPi / 180;
            const bool vierter = k % 4 == 0;
            p.setPen(stift(tellerbildMit(farbe, vierter ? 0.95 : 0.8), vierter ? 2.5 : 1.5));
            const QPointF richtung(std::cos(phi), std::sin(phi));
            p.drawLine(richtung * (0.36 * R), richtung * (0.86 * R));
        }
    }

    // Label with its mark, which shows the record turning.
    const double l = 0.3 * R;
    const QColor zf = Studio::zustandsfarbe(spur.zustand, spur.overdub);
    QRadialGradient g(QPointF(-0.3 * l, -0.3 * l), 1.3 * l);
    g.setColorAt(0, zf);
    g.setColorAt(1, tellerbildMit(zf, 0.75));
    p.setBrush(g);
    p.setPen(stift(QColor::fromRgbF(0, 0, 0, 0.35f), 1));
    p.drawEllipse(QPointF(0, 0), l, l);
    p.setPen(stift(QColor::fromRgbF(0, 0, 0, 0.55f), 3, Qt::RoundCap));
    p.drawLine(QPointF(0, -0.95 * l), QPointF(0, -0.6 * l));
    return platte_;
}

const QImage& Tellerbild::drehbild(const Masz& m, const SpurAnzeige& spur, double deckkraft) {
    const Platte& pl = platte(m, spur);
    if (spur.ring.isNull()) return pl.bild;
    const QImage& rb = ring(m, spur.ring);
    if (dreh_.bild.size() == pl.bild.size() && dreh_.ringKennung == rb.cacheKey() &&
        dreh_.platteKennung == pl.bild.cacheKey() && dreh_.deckkraft == deckkraft)
        return dreh_.bild;
    if (dreh_.bild.size() != pl.bild.size() || dreh_.bild.devicePixelRatio() != m.pixel) {
        dreh_.bild = QImage(pl.bild.size(), QImage::Format_ARGB32_Premultiplied);
        dreh_.bild.setDevicePixelRatio(m.pixel);
    }
    dreh_.ringKennung = rb.cacheKey();
    dreh_.platteKennung = pl.bild.cacheKey();
    dreh_.deckkraft = deckkraft;
    // Two plain copies per change of the pulse: cheaper than a second
    // turned layer.
    dreh_.bild.fill(Qt::transparent);
    QPainter p(&dreh_.bild);
    p.setOpacity(deckkraft);
    const double versatz = (pl.bild.width() - rb.width()) / 2 / m.pixel;
    p.drawImage(QPointF(versatz, versatz), rb);
    p.setOpacity(1);
    p.drawImage(QPointF(0, 0), pl.bild);
    return dreh_.bild;
}

const QImage& Tellerbild::oben(const Masz& m, const SpurAnzeige& spur, int64_t schlaege) {
    const bool nadel = spur.zustand == Spurzustand::wiedergabe || spur.zustand == Spurzustand::pause;
    // What does not show is no part of the key, so it causes no rebuild.
    static const std::vector<float> keinChroma;
    const std::vector<float>& chroma = nadel && spur.chroma.size() == 12 ? spur.chroma : keinChroma;
    const std::optional<std::string> tonart = nadel ? spur.tonart : std::nullopt;
    if (!nadel) schlaege = 0;
    if (!oben_.bild.isNull() && oben_.masz == m && oben_.nadel == nadel && oben_.chroma == chroma &&
        oben_.tonart == tonart && oben_.schlaege == schlaege)
        return oben_.bild;
    oben_.masz = m;
    oben_.nadel = nadel;
    oben_.chroma = chroma;
    oben_.tonart = tonart;
    oben_.schlaege = schlaege;
    oben_.bild = leer(m.breite, m.hoehe, m.pixel);

    const double r = std::min(m.breite, m.hoehe) / 2;
    const QPointF c(m.breite / 2, m.hoehe / 2);
    const double R = 0.955 * r;
    QPainter p(&oben_.bild);
    p.setRenderHint(QPainter::Antialiasing);

    // Glare, on the record only.
    {
        p.save();
        QPainterPath platte;
        platte.addEllipse(c, R, R);
        p.setClipPath(platte);
        QRadialGradient g(QPointF(c.x() - 0.4 * R, c.y() - 0.9 * R), 1.2 * R);
        g.setColorAt(0, grauMit(1.0, 0.1));
        g.setColorAt(1, grauMit(1.0, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(c.x() - 1.4 * R, c.y() - 1.9 * R, 2 * R, 2 * R));
        p.restore();
    }

    // Spindle.
    QLinearGradient spindel(c.x(), c.y() - 4, c.x(), c.y() + 4);
    spindel.setColorAt(0, Studio::grau(0.8));
    spindel.setColorAt(1, Studio::grau(0.3));
    p.setPen(Qt::NoPen);
    p.setBrush(spindel);
    p.drawEllipse(c, 4.0, 4.0);
    if (!nadel) return oben_.bild;

    // Needle. Everything below lies clear of the rim, the current beat
    // segment and the countdown drawn over this image each frame, except
    // the needle, which belongs under them anyway.
    const QColor weiss = Studio::grau(0.92);
    const QPointF spitze(c.x(), c.y() - 0.98 * R);
    p.setPen(stift(weiss, 2.5, Qt::RoundCap));
    p.drawLine(QPointF(c.x(), c.y() - 0.324 * R), spitze);
    p.setPen(Qt::NoPen);
    p.setBrush(weiss);
    p.drawEllipse(spitze, 4.5, 4.5);

    // Beat ring without the current segment, which the frame draws over its
    // place (wider, so it covers the plain one).
    for (int64_t k = 0; k < schlaege; ++k) {
        const auto [von, bis] = segment(k, schlaege);
        p.setPen(stift(grauMit(1.0, k % 4 == 0 ? 0.55 : 0.28), 0.022 * R));
        bogen(p, c, 0.935 * R, von, bis);
    }

    // Key dots.
    if (chroma.size() == 12) {
        p.setPen(Qt::NoPen);
        for (size_t i = 0; i < 12; ++i) {
            const double v = tellerbildEndlich(chroma[i]);
            const double phi = (static_cast<double>(i) / 12.0 * 360.0 - 90.0) * kPi / 180;
            const QPointF punkt = c + QPointF(std::cos(phi), std::sin(phi)) * (0.258 * R);
            const double radius = (0.018 * v + 0.012) * r;
            if (!(radius > 0)) continue;
            p.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(std::clamp(0.6 * v + 0.25, 0.0, 1.0))));
            p.drawEllipse(punkt, radius, radius);
        }
    }

    // Key badge, only where there is room for it.
    if (tonart && r >= 95) {
        const double s = std::max(0.06 * r, 9.0);
        const double yk = c.y() + 0.205 * r;
        QPainterPath schild;
        schild.addRoundedRect(QRectF(c.x() - 1.3 * s, yk - 0.62 * s, 2.6 * s, 1.24 * s), 0.4 * s, 0.4 * s);
        p.fillPath(schild, grauMit(1.0, 0.75));
        p.setFont(tellerbildSchrift(0.9 * s, true, false));
        p.setPen(QColor::fromRgbF(0, 0, 0, 0.85f));
        const QString text = QString::fromStdString(*tonart);
        p.drawText(QRectF(c.x() - 2 * s, yk - s, 4 * s, 2 * s), Qt::AlignCenter, text);
    }
    return oben_.bild;
}

const QImage& Tellerbild::text(Text& cache, const QString& inhalt, double groesse, bool fett, double deckkraft,
                               bool mono, double pixel) {
    if (!cache.bild.isNull() && cache.text == inhalt && cache.groesse == groesse && cache.pixel == pixel)
        return cache.bild;
    cache.text = inhalt;
    cache.groesse = groesse;
    cache.pixel = pixel;
    const QFont f = tellerbildSchrift(groesse, fett, mono);
    const QFontMetricsF masse(f);
    const double b = std::ceil(masse.horizontalAdvance(inhalt)) + 4;
    const double h = std::ceil(masse.height()) + 2;
    cache.bild = leer(b, h, pixel);
    QPainter p(&cache.bild);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(f);
    p.setPen(QColor::fromRgbF(0, 0, 0, static_cast<float>(deckkraft)));
    p.drawText(QRectF(0, 0, cache.bild.width() / pixel, cache.bild.height() / pixel), Qt::AlignCenter, inhalt);
    return cache.bild;
}

// --- The frame

void Tellerbild::zeichnen(QPainter& maler, QSizeF groesse, double pixel, const SpurAnzeige& spur,
                          const Tellerlage& lage) {
    const double w = groesse.width(), h = groesse.height();
    if (!(w >= 1 && h >= 1) || !(pixel > 0) || !std::isfinite(w * h * pixel)) return;
    const Masz m{w, h, pixel};

    // In one piece on a thread of the global pool (see the header).
    Malfaden::inEinemStueck([&] { malen(m, spur, lage); });

    // A plain copy: without smoothing hints and at whole pixels Qt blends
    // the image row by row on this thread.
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing, false);
    maler.setRenderHint(QPainter::SmoothPixmapTransform, false);
    maler.drawImage(QPointF(0, 0), bild_);
    maler.restore();
}

void Tellerbild::malen(const Masz& m, const SpurAnzeige& spur, const Tellerlage& lage) {
    const double w = m.breite, h = m.hoehe, pixel = m.pixel;
    const QSize physisch(std::max(1, static_cast<int>(std::ceil(w * pixel))),
                         std::max(1, static_cast<int>(std::ceil(h * pixel))));
    if (bild_.size() != physisch || bild_.devicePixelRatio() != pixel) {
        bild_ = QImage(physisch, QImage::Format_ARGB32_Premultiplied);
        bild_.setDevicePixelRatio(pixel);
    }
    bild_.fill(Qt::transparent);

    const double r = std::min(w, h) / 2;
    const QPointF c(w / 2, h / 2);
    const double R = 0.955 * r;
    const double p = std::clamp(tellerbildEndlich(lage.puls), 0.0, 1.0);
    const double a = Zahl::bruchteil(tellerbildEndlich(lage.anteil));
    const Spurzustand zustand = spur.zustand;
    const QColor zf = Studio::zustandsfarbe(zustand, spur.overdub);
    const bool spielt = zustand == Spurzustand::wiedergabe;
    const bool steht = zustand == Spurzustand::pause;
    const int64_t n = spielt || steht ? schlaege(lage.bpm, tellerbildEndlich(lage.sekunden)) : 0;

    // Cached layers go in as plain copies (no hints: the fast path);
    // only the strokes below are smoothed.
    QPainter maler(&bild_);
    if (lage.farbe && zustand != Spurzustand::leer) {
        maler.setOpacity(0.22 * p + 0.18);
        maler.drawImage(QPointF(0, 0), glut(m, lage));
        maler.setOpacity(1);
    }
    maler.drawImage(QPointF(0, 0), grund(m, lage));

    // The turning layer, clockwise as the loop advances. Its edge is
    // transparent, so the turned square needs no smoothed outline.
    {
        const QImage& dreh = drehbild(m, spur, lage.farbe ? 0.15 * p + 0.85 : 1.0);
        const double halb = dreh.width() / pixel / 2;
        maler.save();
        maler.setRenderHint(QPainter::SmoothPixmapTransform);
        maler.translate(c);
        maler.rotate(360.0 * a);
        maler.drawImage(QRectF(-halb, -halb, 2 * halb, 2 * halb), dreh);
        maler.restore();
    }

    maler.drawImage(QPointF(0, 0), oben(m, spur, n));

    // State overlays.
    maler.setRenderHint(QPainter::Antialiasing);
    const double t = tellerbildEndlich(lage.zeit);
    if (zustand == Spurzustand::wartet || zustand == Spurzustand::aufnahme) {
        const bool wartet = zustand == Spurzustand::wartet;
        double deckkraft = wartet ? 0.6 : 1.0;
        if (!lage.wenigBewegung)
            deckkraft = wartet ? (std::sin(3 * t) * 0.5 + 0.5) * 0.5 + 0.3 : (std::sin(6 * t) * 0.5 + 0.5) * 0.6 + 0.4;
        maler.setPen(stift(tellerbildMit(zf, deckkraft), wartet ? 4 : 5));
        maler.setBrush(Qt::NoBrush);
        maler.drawEllipse(c, r, r);
    } else if (spielt || steht) {
        maler.setPen(stift(tellerbildMit(lage.farbe.value_or(zf), 0.25 * p + 0.75), 1.5 * p + 3));
        maler.setBrush(Qt::NoBrush);
        maler.drawEllipse(c, r, r);
        if (spielt && n >= 2) {
            const int64_t k = std::min(n - 1, static_cast<int64_t>(std::floor(a * static_cast<double>(n))));
            const auto [von, bis] = segment(k, n);
            maler.setPen(stift(lage.farbe.value_or(Studio::akzent), 0.045 * R));
            bogen(maler, c, 0.935 * R, von, bis);
        }
        if (spielt && lage.wartendeFarbe) {
            const double rest = std::max(0.0, 1.0 - a);
            maler.setPen(stift(tellerbildMit(*lage.wartendeFarbe, 0.9), 0.045 * R, Qt::RoundCap));
            bogen(maler, c, 0.885 * R, -90.0, -90.0 - 360.0 * rest);
        }
    }
    maler.setRenderHint(QPainter::Antialiasing, false);

    // Texts.
    textSetzen(maler, text(label_, labelText(spur), std::max(0.09 * r, 10.0), true, 0.85, false, pixel),
               QPointF(c.x(), c.y() - 0.12 * r), pixel);
    const QString unter = untertitel(spur, lage.rate, lage.sekunden);
    if (untertitelMass_.r != r || untertitelMass_.text != unter)
        untertitelMass_ = {r, unter, untertitelGroesse(r, unter)};
    textSetzen(maler, text(untertitel_, unter, untertitelMass_.groesse, false, 0.75, true, pixel),
               QPointF(c.x(), c.y() + 0.13 * r), pixel);

    // Level arc.
    const double pegel = lage.pegel;
    if (pegel > 0.001) {
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setPen(stift(tellerbildMit(Studio::akzent, 0.8), 2));
        bogen(maler, c, 0.985 * r, -90.0, std::min(2.5 * pegel, 1.0) * 360.0 - 90.0);
    }
}
