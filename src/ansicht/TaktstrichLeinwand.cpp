#include "TaktstrichLeinwand.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Studio.h"
#include "TaktstrichAnsicht.h"
#include "TaktstrichEditor.h"

TaktstrichLeinwand::TaktstrichLeinwand(TaktstrichEditor& editor, QWidget* eltern) : QWidget(eltern), editor_(editor) {
    setObjectName(QStringLiteral("taktstrichWellenform"));
    setMinimumHeight(220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

double TaktstrichLeinwand::gitterDeckkraft(int64_t i) {
    if (i % 16 == 0) return 0.28;
    if (i % 4 == 0) return 0.16;
    return 0.07;
}

QRectF TaktstrichLeinwand::schildFeld(double x) { return QRectF(x - 15, 2, 30, 18); }

namespace {

QImage leeresBild(QSize groesse, qreal dpr) {
    QImage bild(groesse * dpr, QImage::Format_ARGB32_Premultiplied);
    bild.setDevicePixelRatio(dpr);
    bild.fill(Qt::transparent);
    return bild;
}

}  // namespace

void TaktstrichLeinwand::ebenenBauen() {
    const double breite = width();
    const double h = height();
    const double w = std::max(breite - 2 * TaktstrichEditor::rand, 1.0);
    const double rand = TaktstrichEditor::rand;
    const auto& daten = editor_.daten();
    const auto L = static_cast<int64_t>(daten->werte.size());
    const auto n = static_cast<int64_t>(daten->striche.size());
    auto xVon = [&](double pos) { return TaktstrichEditor::xVon(pos, L, breite); };
    const QSize groesse = size();
    const qreal dpr = devicePixelRatioF();
    const QRectF flaeche(rect());
    const QColor spurFarbe = Studio::spurFarbe(editor_.spur());

    auto rasterBauen = [&] {
        QImage gitter = leeresBild(groesse, dpr);
        {
            QPainter p(&gitter);
            p.setRenderHint(QPainter::Antialiasing);
            for (int64_t i = 0; i < 4 * n; ++i) {
                QColor c = Qt::white;
                c.setAlphaF(static_cast<float>(gitterDeckkraft(i)));
                p.setPen(QPen(c, 1));
                const double x = rand + static_cast<double>(i) / static_cast<double>(4 * n) * w;
                p.drawLine(QPointF(x, 0), QPointF(x, h));
            }
        }
        // The background with its rounded corners and the grid over it: the
        // same steps the frame took, done once. Nothing else reaches the
        // corners, so a frame needs no clip (a clipped blit is a span fill).
        raster_ = leeresBild(groesse, dpr);
        QPainter p(&raster_);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath ecken;
        ecken.addRoundedRect(flaeche, 8, 8);
        p.setClipPath(ecken);
        p.fillRect(flaeche, Studio::grau(0.08));
        p.drawImage(QPointF(0, 0), gitter);
    };

    // The envelope in stripes, each drawn whole but clipped a little wider
    // than its stripe, so that the pixels kept from it are those of one whole
    // drawing.
    auto welleBauen = [&](QImage& ziel, QRectF klammer) {
        ziel = leeresBild(groesse, dpr);
        QPainter p(&ziel);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(klammer);
        const auto& huelle = editor_.huelle();
        if (!huelle.empty()) {
            const auto K = static_cast<double>(huelle.size());
            QPainterPath pfad;
            for (size_t i = 0; i < huelle.size(); ++i) {
                const double x = rand + (static_cast<double>(i) + 0.5) / K * w;
                pfad.moveTo(x, h / 2 - std::min<double>(huelle[i].maximum, 1.0) * 0.44 * h);
                pfad.lineTo(x, h / 2 - std::max<double>(huelle[i].minimum, -1.0) * 0.44 * h + 0.5);
            }
            QColor farbe = spurFarbe;
            farbe.setAlphaF(0.85f);
            p.setPen(QPen(farbe, std::max((breite - 2 * rand) / K, 1.0), Qt::SolidLine, Qt::FlatCap));
            p.drawPath(pfad);
        }
        QColor einsatzFarbe = Qt::white;
        einsatzFarbe.setAlphaF(0.45f);
        p.setPen(Qt::NoPen);
        p.setBrush(einsatzFarbe);
        for (const Einsatz& e : daten->einsaetze) {
            const double x = xVon(static_cast<double>(e.position));
            const QPointF ecke[3] = {{x, h - 9}, {x - 4, h - 1}, {x + 4, h - 1}};
            p.drawPolygon(ecke, 3);
        }
    };
    // Stripe boundaries in device columns.
    constexpr int kStreifen = 3;
    const int breiteGeraet = static_cast<int>(std::lround(groesse.width() * dpr));
    int grenze[kStreifen + 1];
    for (int k = 0; k <= kStreifen; ++k) grenze[k] = breiteGeraet * k / kStreifen;
    const double zugabe = 4.0;
    QImage streifen[kStreifen];

    // The envelope and the grid are thousands of span fills, and the raster
    // engine hands each larger one to the global thread pool unless it runs
    // in one of the pool's threads already: both layers are drawn in pool
    // threads, each one hand-over (here, when the pool has no thread free).
    QSemaphore fertig;
    int imPool = 0;
    std::vector<std::function<void()>> arbeiten{rasterBauen};
    for (int k = 0; k < kStreifen; ++k)
        arbeiten.emplace_back([&, k] {
            const double links = grenze[k] / dpr - zugabe, rechts = grenze[k + 1] / dpr + zugabe;
            welleBauen(streifen[k], QRectF(links, -1, rechts - links, h + 2));
        });
    for (const auto& arbeit : arbeiten) {
        if (QThreadPool::globalInstance()->tryStart([&arbeit, &fertig] {
                arbeit();
                fertig.release();
            }))
            ++imPool;
        else
            arbeit();
    }
    fertig.acquire(imPool);
    welle_ = std::move(streifen[0]);
    for (int k = 1; k < kStreifen; ++k) {
        const auto teil = static_cast<size_t>(grenze[k + 1] - grenze[k]) * 4;
        for (int y = 0; y < welle_.height(); ++y)
            std::memcpy(welle_.scanLine(y) + static_cast<size_t>(grenze[k]) * 4,
                        streifen[k].constScanLine(y) + static_cast<size_t>(grenze[k]) * 4, teil);
    }

    // Without a marked range the envelope lies straight on the grid.
    ganz_ = raster_;
    {
        QPainter p(&ganz_);
        p.drawImage(QPointF(0, 0), welle_);
    }

    ebenenStand_ = Ebenenstand{editor_.stand(), size(), devicePixelRatioF(), n};
}

void TaktstrichLeinwand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double breite = width();
    const double h = height();
    const double w = std::max(breite - 2 * TaktstrichEditor::rand, 1.0);
    const double rand = TaktstrichEditor::rand;

    const auto& daten = editor_.daten();
    if (!daten) {
        // Rounded clip of the area.
        QPainterPath ecken;
        ecken.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(ecken);
        p.fillRect(rect(), Studio::grau(0.08));
        return;
    }
    const auto L = static_cast<int64_t>(daten->werte.size());
    const auto n = static_cast<int64_t>(daten->striche.size());
    auto xVon = [&](double pos) { return TaktstrichEditor::xVon(pos, L, breite); };

    // Background, grid, envelope and onsets change only with the loop, the
    // number of lines or the size; a drag redraws the lines over the kept
    // layers.
    if (ebenenStand_ != Ebenenstand{editor_.stand(), size(), devicePixelRatioF(), n}) ebenenBauen();

    if (const auto& m = editor_.markierung(); m && L > 0) {
        p.drawImage(QPointF(0, 0), raster_);
        const double links = xVon(static_cast<double>(m->von));
        const double rechts = rand + static_cast<double>(m->bis) / static_cast<double>(L) * w;
        QColor fuellung = Qt::red, kante = Qt::red;
        fuellung.setAlphaF(0.18f);
        kante.setAlphaF(0.6f);
        p.setPen(QPen(kante, 1));
        p.setBrush(fuellung);
        p.drawRect(QRectF(links, 0, std::max(rechts - links, 1.0), h));
        p.setBrush(Qt::NoBrush);
        p.drawImage(QPointF(0, 0), welle_);
    } else {
        p.drawImage(QPointF(0, 0), ganz_);
    }

    QFont schrift = font();
    schrift.setPixelSize(11);
    schrift.setBold(true);
    p.setFont(schrift);
    // The strokes grouped by look (own or suggested, highlighted, first beat);
    // within a group they do not overlap in a way the order could show.
    auto eigen = [&](size_t i) { return daten->striche[i] != daten->vorschlag[i]; };
    auto hell = [&](int64_t s) { return editor_.gezogen() == s || editor_.gewaehlt() == s; };
    // A stroke down the area makes about three spans a row, and Qt's raster
    // engine hands any draw of more than 95 spans to its thread pool, which
    // on a busy machine costs far more than the drawing: each stroke is drawn
    // in pieces of 28 device rows, cut at whole rows so that they meet
    // exactly, with the square caps as the ends of the first and last piece.
    const double stueck = 28.0 / devicePixelRatioF();
    for (int art = 0; art < 8; ++art) {
        const bool eigenArt = art & 1, hellArt = art & 2, ersterArt = art & 4;
        const double breiteStrich = (ersterArt ? 2.5 : 1.5) + (hellArt ? 1.0 : 0.0);
        segmente_.clear();
        for (int64_t s = 0; s < n; ++s) {
            const auto i = static_cast<size_t>(s);
            if (eigen(i) != eigenArt || hell(s) != hellArt || (s % 4 == 0) != ersterArt) continue;
            const double x = xVon(static_cast<double>(daten->striche[i]));
            const double oben = 22 - breiteStrich / 2, unten = h + breiteStrich / 2;
            double von = oben;
            for (double schnitt = (std::floor(oben / stueck) + 1) * stueck; schnitt < unten; schnitt += stueck) {
                segmente_.emplace_back(x, von, x, schnitt);
                von = schnitt;
            }
            segmente_.emplace_back(x, von, x, unten);
        }
        if (segmente_.isEmpty()) continue;
        QColor strich = eigenArt ? TaktstrichAnsicht::eigenFarbe : QColor(Qt::white);
        strich.setAlphaF(hellArt ? 1.0f : 0.8f);
        p.setPen(QPen(strich, breiteStrich, Qt::SolidLine, Qt::FlatCap));
        p.drawLines(segmente_);
    }
    for (int64_t s = 0; s < n; ++s) {
        const auto i = static_cast<size_t>(s);
        const double x = xVon(static_cast<double>(daten->striche[i]));
        const QColor farbe = eigen(i) ? TaktstrichAnsicht::eigenFarbe : QColor(Qt::white);
        QColor schild = farbe;
        schild.setAlphaF(hell(s) ? 1.0f : 0.85f);
        p.setPen(Qt::NoPen);
        p.setBrush(schild);
        const QRectF feld = schildFeld(x);
        p.drawRoundedRect(feld, 4, 4);
        p.setPen(Qt::black);
        p.drawText(feld, Qt::AlignCenter, TaktstrichAnsicht::name(s, n));
    }
}

void TaktstrichLeinwand::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    druck_ = e->position();
    zieht_ = false;
}

void TaktstrichLeinwand::mouseMoveEvent(QMouseEvent* e) {
    if (!druck_ || !(e->buttons() & Qt::LeftButton)) return;
    const QPointF ort = e->position();
    if (!zieht_ && std::hypot(ort.x() - druck_->x(), ort.y() - druck_->y()) < 1.0) return;
    zieht_ = true;
    editor_.ziehen(*druck_, ort, width(), e->modifiers() & Qt::AltModifier);
    update();
    emit geaendert();
}

void TaktstrichLeinwand::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !druck_) return;
    druck_.reset();
    if (!zieht_) return;
    zieht_ = false;
    editor_.ziehenEnde();
    update();
    emit geaendert();
}

void TaktstrichLeinwand::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    editor_.zuruecksetzen(e->position().x(), width());
    update();
    emit geaendert();
}

void TaktstrichLeinwand::rahmenMelden() {
    if (!isVisible()) return;
    const QRectF r(mapTo(window(), QPointF(0, 0)), QSizeF(size()));
    TaktstrichAnsicht::rahmen = r;
}

void TaktstrichLeinwand::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    rahmenMelden();
}

void TaktstrichLeinwand::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    rahmenMelden();
}

void TaktstrichLeinwand::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    rahmenMelden();
}
