/*
 * Draws a two-row level meter whose look follows from a few fields and a size. The size becomes a
 * set of measures, the measures become a list of cells sorted by rising dB, and both halves of the
 * painting work from that same pair. The dark half paints face, texts and unlit cells. The lit
 * half cuts strips out of a picture in which both rows glow from end to end, so a new level needs
 * no new blur. That picture must come from the same geometry, cells and brightness as the call
 * that cuts it.
 */
#include "FluoreszenzVU.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "Studio.h"

namespace {

// Has to stay one less than the number of entries in marken: anteil divides by it, and segmente
// uses it to cap an index whose successor is read as well.
constexpr int kIntervalle = 13;

double begrenzt(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

QColor mitDeckkraft(QColor farbe, double deckkraft) {
    farbe.setAlphaF(static_cast<float>(begrenzt(deckkraft, 0.0, 1.0)));
    return farbe;
}

QFont fluoreszenzVUSchrift(double groesse, QFont::Weight gewicht) {
    QFont f;
    // Qt accepts only pixel sizes above zero, so a tiny meter still gets a font of one pixel.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(groesse))));
    f.setWeight(gewicht);
    return f;
}

// The cell's rectangle in a row at `y`; a long tick reaches 0.15 of a row
// above and below.
QRectF zelle(const FluoreszenzVU::Segment& s, double y, double zeile) {
    QRectF r(s.x, y, s.breite, zeile);
    if (s.lang) r.adjust(0, -0.15 * zeile, 0, 0.15 * zeile);
    return r;
}

void zelleZeichnen(QPainter& p, const FluoreszenzVU::Segment& s, double y, double zeile, const QColor& farbe) {
    const QRectF r = zelle(s, y, zeile);
    if (s.form == FluoreszenzVU::Form::rahmen) {
        p.setPen(QPen(farbe, 1.5));
        p.setBrush(Qt::NoBrush);
        // A pen straddles its path, so half of its width of 1.5 is taken off each side; the
        // outline then ends on the cell's own rectangle and does not reach into the gaps.
        p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 1.5, 1.5);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(farbe);
        p.drawRoundedRect(r, 1, 1);
    }
}

// Measures with the painter's current font, so the font must be set before the call. drawText
// wants the baseline: with ascent 10 and descent 2 it lies 4 below the centre, and the text spans
// 6 above to 6 below.
void textMittig(QPainter& p, const QString& text, QPointF mitte) {
    const QFontMetricsF m(p.font());
    const double w = m.horizontalAdvance(text);
    p.drawText(QPointF(mitte.x() - w / 2, mitte.y() + (m.ascent() - m.descent()) / 2), text);
}

}  // namespace

const QColor& FluoreszenzVU::leuchtfarbe() {
    static const QColor farbe = Studio::srgb(0.56, 1.0, 0.84);
    return farbe;
}

const QColor& FluoreszenzVU::dunkelfarbe() {
    static const QColor farbe = Studio::srgb(0.09, 0.19, 0.16);
    return farbe;
}

// Finds the interval holding `db` and interpolates inside it, so 5 dB at the low end take as much
// room as 1 dB near zero. For -6 the loop stops at e = 4 (mark -5), teil is 0.5 and the result is
// 3.5 / 13, about 0.27. Values beyond the end marks stick to 0 or 1.
double FluoreszenzVU::anteil(double db) {
    if (!(db > marken.front())) return 0;  // also NaN
    if (db >= marken.back()) return 1;
    size_t e = 1;
    while (e < marken.size() - 1 && db > marken[e]) ++e;
    const double teil = (db - marken[e - 1]) / (marken[e] - marken[e - 1]);
    return (static_cast<double>(e - 1) + teil) / kIntervalle;
}

double FluoreszenzVU::helligkeitWirksam(double helligkeit) {
    // Comparisons with NaN are false, so the clamp below would pass it on into every opacity and
    // the blur width.
    if (std::isnan(helligkeit)) return 1.0;
    return std::max(std::min(helligkeit, 1.0), 0.25);
}

// Counts back from the cell for 8, whose right edge touches the unit column. Cells follow each
// other at 1.1 widths, a gap of a tenth, so mark 1 starts 5.4 widths left of that column. An
// unlisted mark gets the place of 8.
double FluoreszenzVU::Geometrie::feldLinks(double marke) const {
    const double c8 = breite - einheit - feld / 2;
    double v = 0;
    if (marke == 1) v = 4;
    else if (marke == 2) v = 3;
    else if (marke == 3) v = 2;
    else if (marke == 5) v = 1;
    return c8 - v * 1.1 * feld - feld / 2;
}

// Lays the scale out from the right edge inwards; the tick bar gets what is left. Later lines read
// earlier results, and feldLinks needs breite, einheit and feld, so the order matters. For 400 by
// 100: etikett 46, einheit 40, zeile 16, feld 24, the zero cell 16 wide at 214.4, quadrat about 6
// and balken about 159.
FluoreszenzVU::Geometrie FluoreszenzVU::geometrie(QSizeF groesse) {
    Geometrie g;
    g.breite = groesse.width();
    g.hoehe = groesse.height();
    g.etikett = begrenzt(0.13 * g.breite, 26, 46);
    g.einheit = begrenzt(0.11 * g.breite, 20, 40);
    g.skala = g.breite - g.einheit - g.etikett;
    g.zeile = 0.16 * g.hoehe;
    g.yAus = 0.11 * g.hoehe;
    g.yEin = 0.57 * g.hoehe;
    g.feld = std::min(0.52 * g.skala / 6.1, 1.5 * g.zeile);
    g.null = std::min(g.feld, g.zeile);
    g.nullLinks = g.feldLinks(1) - g.null;
    g.quadrat = 0.5 * std::min(1.3 * g.zeile, g.skala / 26);
    g.quadratLinks = g.nullLinks - g.quadrat;
    g.balkenEnde = g.quadratLinks - 3;
    g.balken = g.balkenEnde - g.etikett;
    return g;
}

// Aims at one tick per 0.6 row heights, held between 20 and 4096. A bar of 159 with rows of 16
// would give 17 and so gets 20. The result is never zero, which segmente relies on when it divides
// by it.
int FluoreszenzVU::strichZahl(const Geometrie& g) {
    const double roh = g.zeile > 0 ? std::round(g.balken / (0.6 * g.zeile)) : 0.0;
    // A degenerate size draws the minimum; never more ticks than pixels.
    const double grenze = std::max(20.0, std::min(roh, 4096.0));
    return static_cast<int>(std::isfinite(grenze) ? grenze : 20.0);
}

// Cells must be appended in rising dB, because leuchtend counts from the left and stops at the
// first cell above the level. They also run from left to right, which zeileLeuchten needs to find
// the gaps between neighbours.
std::vector<FluoreszenzVU::Segment> FluoreszenzVU::segmente(const Geometrie& g) {
    std::vector<Segment> segs;
    const int n = strichZahl(g);
    segs.reserve(static_cast<size_t>(n) + 7);
    const double t = g.balken / n;
    const double bisMinusEins = kIntervalle * anteil(-1);  // 7
    for (int j = 0; j < n; ++j) {
        // A tick carries the dB value at the middle of its share of the bar. With 20 ticks the
        // first has pos 0.175 and -19.125 dB, the last pos 6.825 and -1.175 dB, just under the -1
        // cell that follows.
        const double pos = bisMinusEins * (j + 0.5) / n;
        const size_t k = std::min<size_t>(static_cast<size_t>(std::floor(pos)), kIntervalle - 1);
        const double db = marken[k] + (marken[k + 1] - marken[k]) * (pos - static_cast<double>(k));
        segs.push_back({g.etikett + (j + 0.2) * t, 0.55 * t, db, Form::strich, j % 5 == 4});
    }
    segs.push_back({g.quadratLinks, g.quadrat, -1, Form::quadrat, false});
    segs.push_back({g.nullLinks, g.null, 0, Form::rahmen, false});
    for (double m : {1.0, 2.0, 3.0, 5.0, 8.0}) segs.push_back({g.feldLinks(m), g.feld, m, Form::feld, false});
    return segs;
}

QFont FluoreszenzVU::zahlenSchrift(double hoehe) { return fluoreszenzVUSchrift(std::max(0.11 * hoehe, 7.0), QFont::Medium); }

// Places the numbers greedily: each one is kept only if it is clear of those already kept, so the
// order of the list decides who wins when space is short. Rejected numbers are returned too, but
// they reserve no room and cannot push out a later one.
std::vector<FluoreszenzVU::Zahl> FluoreszenzVU::zahlen(const Geometrie& g, const QFont& fluoreszenzVUSchrift) {
    static constexpr std::array<double, 14> reihenfolge{0, -20, 1, 2, 3, 5, 8, -10, -5, -3, -1, -2, -7, -15};
    const QFontMetricsF mass(fluoreszenzVUSchrift);
    std::vector<Zahl> zahlen;
    zahlen.reserve(reihenfolge.size());
    std::vector<std::pair<double, double>> belegt;
    belegt.reserve(reihenfolge.size());
    for (double m : reihenfolge) {
        Zahl z;
        z.marke = m;
        if (m == 8) z.text = QStringLiteral("8+");
        else if (m == 0) z.text = QStringLiteral("0");
        else if (m == -20) z.text = QStringLiteral("-20");
        else z.text = QString::number(static_cast<int>(std::fabs(m)));
        // Marks below -1 sit along the bar by their share of its seven intervals, matching the
        // ticks: -10 lies 2/7 of the way. The other marks are centred on their own cells.
        if (m < -1) z.x = g.etikett + g.balken * anteil(m) / anteil(-1);
        else if (m == -1) z.x = g.quadratLinks + g.quadrat / 2;
        else if (m == 0) z.x = g.nullLinks + g.null / 2;
        else z.x = g.feldLinks(m) + g.feld / 2;
        // The 2 points added on each side keep neighbouring numbers more than 4 points apart, as
        // touching ranges already count as an overlap.
        const double halb = std::min(mass.horizontalAdvance(z.text), 200.0) / 2 + 2;
        const double lo = z.x - halb, hi = z.x + halb;
        z.gezeichnet = std::none_of(belegt.begin(), belegt.end(),
                                    [&](const auto& b) { return lo <= b.second && b.first <= hi; });
        if (z.gezeichnet) belegt.emplace_back(lo, hi);
        zahlen.push_back(std::move(z));
    }
    return zahlen;
}

// Brightness dims only the green texts here; face, grey labels and unlit cells ignore it. The
// unlit cells are painted for both rows, whether active or not.
void FluoreszenzVU::grundZeichnen(QPainter& p, const Geometrie& g, const std::vector<Segment>& segs) const {
    const double b = helligkeitWirksam(helligkeit);
    const double W = g.breite, H = g.hoehe;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Face, glass reflection, bezel.
    const QRectF gesicht(0, 0, W, H);
    QLinearGradient flaeche(0, 0, 0, H);
    flaeche.setColorAt(0, Studio::grau(0.07));
    flaeche.setColorAt(1, Studio::grau(0.02));
    p.setPen(Qt::NoPen);
    p.setBrush(flaeche);
    p.drawRoundedRect(gesicht, 8, 8);
    QLinearGradient glas(0, 0, 0, 0.42 * H);
    glas.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.07f));
    glas.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    p.setBrush(glas);
    p.drawRoundedRect(QRectF(2, 2, W - 4, 0.42 * H), 7, 7);
    QLinearGradient rahmen(0, 0, 0, H);
    rahmen.setColorAt(0, Studio::grau(0.55));
    rahmen.setColorAt(1, Studio::grau(0.18));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rahmen), 1.5));
    p.drawRoundedRect(gesicht, 8, 8);

    // Labels, then the scale numbers that fit.
    p.setFont(fluoreszenzVUSchrift(std::max(0.13 * H, 8.0), QFont::DemiBold));
    p.setPen(Studio::grau(0.75));
    textMittig(p, QStringLiteral("OUT"), QPointF(g.etikett / 2, 0.19 * H));
    textMittig(p, QStringLiteral("IN"), QPointF(g.etikett / 2, 0.65 * H));
    p.setPen(mitDeckkraft(leuchtfarbe(), 0.85 * b));
    textMittig(p, QStringLiteral("dB"), QPointF(W - g.einheit / 2, 0.43 * H));
    // One font both measures and paints, otherwise the overlap test in zahlen would not fit the
    // widths drawn.
    const QFont zs = zahlenSchrift(H);
    p.setFont(zs);
    p.setPen(mitDeckkraft(leuchtfarbe(), 0.8 * b));
    for (const Zahl& z : zahlen(g, zs))
        if (z.gezeichnet) textMittig(p, z.text, QPointF(z.x, 0.43 * H));
    p.setFont(fluoreszenzVUSchrift(std::max(0.1 * H, 7.0), QFont::Normal));
    p.setPen(Studio::grau(0.5));
    textMittig(p, QStringLiteral("fluorescent level meter"), QPointF(W / 2, 0.91 * H));

    // Every segment unlit, in both rows.
    for (double y : {g.yAus, g.yEin})
        for (const Segment& s : segs) zelleZeichnen(p, s, y, g.zeile, dunkelfarbe());
    p.restore();
}

// A level of exactly -1 lights all ticks and the -1 cell. NaN lights nothing, since the comparison
// fails at the first cell.
size_t FluoreszenzVU::leuchtend(const std::vector<Segment>& segs, double pegel) {
    size_t n = 0;
    while (n < segs.size() && segs[n].db <= pegel) ++n;
    return n;
}

// Searches from the right for the highest cell not above the peak, and only from the zero cell up:
// level 1.5 with peak 4 marks the cell for 3. NaN in either value gives -1.
int64_t FluoreszenzVU::spitzenZelle(const std::vector<Segment>& segs, double pegel, double spitze, bool halten) {
    if (!halten || !(spitze >= 0) || !(spitze > pegel)) return -1;
    for (size_t i = segs.size(); i-- > 0;)
        if (segs[i].db >= 0 && segs[i].db <= spitze) return static_cast<int64_t>(i);
    return -1;
}

namespace {

// Three passes of a box blur of half-width `h` over an 8-bit mask: close to
// a Gaussian of deviation sqrt(h (h + 1)).
void verwischen(std::vector<float>& maske, int w, int h, int halb) {
    if (halb <= 0 || w <= 0 || h <= 0) return;
    std::vector<float> zeile(static_cast<size_t>(std::max(w, h)));
    const float teil = 1.0f / static_cast<float>(2 * halb + 1);
    // Blurs one row or column in place, reached through `wert`. Each pass first copies the line
    // into `zeile`, because the window still needs old values that have already been overwritten.
    auto lauf = [&](int laenge, auto&& wert) {
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = 0; i < laenge; ++i) zeile[static_cast<size_t>(i)] = wert(i);
            float summe = 0;
            for (int i = -halb; i <= halb; ++i)
                if (i >= 0 && i < laenge) summe += zeile[static_cast<size_t>(i)];
            for (int i = 0; i < laenge; ++i) {
                wert(i) = summe * teil;
                // The window slides by one: the value leaving on the left is subtracted, the one
                // entering on the right added, so the cost per pixel does not grow with `halb`.
                // Positions outside the line count as zero, which lets the glow fade at the edges.
                const int raus = i - halb, rein = i + halb + 1;
                if (raus >= 0) summe -= zeile[static_cast<size_t>(raus)];
                if (rein < laenge) summe += zeile[static_cast<size_t>(rein)];
            }
        }
    };
    for (int y = 0; y < h; ++y)
        lauf(w, [&](int x) -> float& { return maske[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; });
    for (int x = 0; x < w; ++x)
        lauf(h, [&](int y) -> float& { return maske[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; });
}

}  // namespace

QImage FluoreszenzVU::leuchtBild(const Geometrie& g, const std::vector<Segment>& segs, double pixelProPunkt) const {
    const double b = helligkeitWirksam(helligkeit);
    const double dpr = pixelProPunkt > 0 ? pixelProPunkt : 1.0;
    const int w = std::max(1, static_cast<int>(std::ceil(g.breite * dpr)));
    const int h = std::max(1, static_cast<int>(std::ceil(g.hoehe * dpr)));

    // The cells as a mask, then the mask blurred into the glow.
    QImage maske(w, h, QImage::Format_Alpha8);
    maske.fill(0);
    {
        // Ends with this block, so that painting on the mask is finished before its rows are read.
        QPainter p(&maske);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        for (double y : {g.yAus, g.yEin})
            for (const Segment& s : segs) zelleZeichnen(p, s, y, g.zeile, Qt::black);
    }
    std::vector<float> glut(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uchar* z = maske.constScanLine(y);
        for (int x = 0; x < w; ++x) glut[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = z[x] / 255.0f;
    }
    // A shadow's radius is about two deviations.
    const double abweichung = 0.45 * g.zeile * b * dpr / 2;
    verwischen(glut, w, h, static_cast<int>(std::lround(abweichung)));

    QImage bild(w, h, QImage::Format_ARGB32_Premultiplied);
    const QColor& l = leuchtfarbe();
    const double deckung = 0.9 * b;
    for (int y = 0; y < h; ++y) {
        auto* z = reinterpret_cast<QRgb*>(bild.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double a = std::min(1.0, glut[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] * deckung);
            // The format is premultiplied, so each colour channel is scaled by the pixel's alpha.
            // Every pixel is written here, which is why the picture needs no clearing first.
            z[x] = qRgba(static_cast<int>(std::lround(l.redF() * a * 255)), static_cast<int>(std::lround(l.greenF() * a * 255)),
                         static_cast<int>(std::lround(l.blueF() * a * 255)), static_cast<int>(std::lround(a * 255)));
        }
    }
    bild.setDevicePixelRatio(dpr);
    // The cells themselves on top, in the glow colour.
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    for (double y : {g.yAus, g.yEin})
        for (const Segment& s : segs) zelleZeichnen(p, s, y, g.zeile, mitDeckkraft(l, b));
    return bild;
}

// Renders the glow picture anew on each call. The lit strips go on last, over the unlit cells.
void FluoreszenzVU::zeichnen(QPainter& p, QSizeF groesse) const {
    const Geometrie g = geometrie(groesse);
    const std::vector<Segment> segs = segmente(g);
    grundZeichnen(p, g, segs);
    leuchtZeichnen(p, g, segs, leuchtBild(g, segs, p.device() ? p.device()->devicePixelRatioF() : 1.0));
}

void FluoreszenzVU::leuchtZeichnen(QPainter& p, const Geometrie& g, const std::vector<Segment>& segs,
                                   const QImage& bild) const {
    zeileLeuchten(p, g, segs, bild, g.yAus, stand.aus, stand.spitzeAus, aktivAus);
    zeileLeuchten(p, g, segs, bild, g.yEin, stand.ein, stand.spitzeEin, aktivEin);
}

void FluoreszenzVU::zeileLeuchten(QPainter& p, const Geometrie& g, const std::vector<Segment>& segs,
                                  const QImage& bild, double y, double pegel, double spitze, bool aktiv) const {
    if (!aktiv || segs.empty()) return;
    // The row's band: the long ticks and the glow reach beyond it.
    const double rand = 0.15 * g.zeile + 0.45 * g.zeile;
    // At a height of 100 the bands run from 1.4 to 36.6 and from 47.4 to 82.6. They do not meet,
    // so a strip cut for one row never carries cells of the other.
    const double oben = y - rand, hoehe = g.zeile + 2 * rand;
    // A cell's share of the band reaches halfway into the gaps beside it.
    auto links = [&](size_t i) { return i == 0 ? 0.0 : (segs[i - 1].x + segs[i - 1].breite + segs[i].x) / 2; };
    auto rechts = [&](size_t i) {
        return i + 1 >= segs.size() ? g.breite : (segs[i].x + segs[i].breite + segs[i + 1].x) / 2;
    };
    const double dpr = bild.devicePixelRatio();
    auto zeigen = [&](double x0, double x1) {
        const QRectF ziel(x0, oben, x1 - x0, hoehe);
        // The target is in points but the source rectangle in the picture's pixels, hence the
        // factor. Both name the same spot, so the strip lands exactly over its unlit cells.
        p.drawImage(ziel, bild, QRectF(ziel.x() * dpr, ziel.y() * dpr, ziel.width() * dpr, ziel.height() * dpr));
    };
    // The lit run is one strip from the left edge, cut in the middle of the gap after the last lit
    // cell.
    if (const size_t n = leuchtend(segs, pegel); n > 0) zeigen(0, rechts(n - 1));
    if (const int64_t k = spitzenZelle(segs, pegel, spitze, spitzeHalten); k >= 0)
        zeigen(links(static_cast<size_t>(k)), rechts(static_cast<size_t>(k)));
}
