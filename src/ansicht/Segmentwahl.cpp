/*
 * Lets the user pick one of several tagged options, drawn as equal segments or as a drop-down. A
 * click, or a triggered menu action, ends in waehlen, which hands the tag to the callback or,
 * without one, stores it. The setters compare first and return when nothing changes; otherwise
 * they discard the stored image and ask for a repaint. Painting and hit testing share segmentFeld,
 * so what is drawn and what is clickable stay together.
 */
#include "Segmentwahl.h"

#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "Beschriftung.h"
#include "Studio.h"

namespace {

constexpr double kRadius = 6.0;

QFont segmentSchrift(bool klein = false) {
    QFont f;
    f.setPixelSize(klein ? 9 : 11);
    return f;
}

}  // namespace

Segmentwahl::Segmentwahl(QWidget* eltern) : QWidget(eltern) {
    setFocusPolicy(Qt::NoFocus);
    setFont(segmentSchrift());
}

// Both steps are needed: the number paintEvent passes to the image store tells enabled from
// disabled and nothing else, so update() alone could show the old picture.
void Segmentwahl::neuZeichnen() {
    speicher_.verwerfen();
    update();
}

void Segmentwahl::optionenSetzen(std::vector<Option> optionen) {
    if (optionen == optionen_) return;
    optionen_ = std::move(optionen);
    updateGeometry();
    neuZeichnen();
}

void Segmentwahl::auswahlSetzen(const QString& kennung) {
    if (kennung == auswahl_) return;
    auswahl_ = kennung;
    neuZeichnen();
}

void Segmentwahl::menueSetzen(bool menue) {
    if (menue == menue_) return;
    menue_ = menue;
    updateGeometry();
    neuZeichnen();
}

void Segmentwahl::kleinSetzen(bool klein) {
    if (klein == klein_) return;
    klein_ = klein;
    setFont(segmentSchrift(klein_));
    updateGeometry();
    neuZeichnen();
}

void Segmentwahl::waehlen(const QString& kennung) {
    // With a callback auswahl_ stays as it is; the owner has to call auswahlSetzen before the new
    // choice shows.
    if (gewaehlt) {
        gewaehlt(kennung);
    } else {
        auswahlSetzen(kennung);
    }
}

QRectF Segmentwahl::segmentFeld(int i) const {
    const int n = static_cast<int>(optionen_.size());
    // An index out of range gives an empty rectangle, which contains no point. Otherwise the width
    // is split evenly: 200 wide with 4 options gives 50 each, so segment 2 starts at 100.
    if (n == 0 || i < 0 || i >= n) return {};
    const double b = static_cast<double>(width()) / n;
    return QRectF(b * i, (height() - hoehe()) / 2.0, b, hoehe());
}

QMenu* Segmentwahl::optionenMenue() {
    auto* menue = new QMenu(this);
    auto* gruppe = new QActionGroup(menue);
    for (const Option& o : optionen_) {
        QAction* a = menue->addAction(Beschriftung::woertlich(o.text));
        a->setCheckable(true);
        a->setChecked(o.kennung == auswahl_);
        gruppe->addAction(a);
        // The tag is captured by value, so the action keeps its own even if the options are
        // replaced while the menu is open.
        connect(a, &QAction::triggered, this, [this, k = o.kennung] { waehlen(k); });
    }
    return menue;
}

QSize Segmentwahl::sizeHint() const {
    const QFontMetrics m(segmentSchrift(klein_));
    const int rand = klein_ ? 10 : 16;
    int breite = 0;
    // The widest option sets the width of all segments: with 40 as the widest text, three options
    // ask for (40 + 16) * 3 = 168, and the menu look for 56 + 16 = 72.
    for (const Option& o : optionen_) breite = std::max(breite, m.horizontalAdvance(o.text) + rand);
    if (menue_) return {breite + 16, hoehe()};
    return {breite * static_cast<int>(optionen_.size()), hoehe()};
}

void Segmentwahl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    speicher_.zeichnen(*this, p, isEnabled() ? 1u : 2u, [this](QPainter& q) { malen(q); });
}

void Segmentwahl::malen(QPainter& p) {
    if (optionen_.empty()) return;
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF ganz = QRectF(0.5, (height() - hoehe()) / 2.0 + 0.5, width() - 1.0, hoehe() - 1.0);
    QPainterPath rahmen;
    rahmen.addRoundedRect(ganz, kRadius, kRadius);
    p.setFont(font());
    if (menue_) {
        // The small drop-down: the chosen text and a chevron.
        p.fillPath(rahmen, Studio::grau(0.36));
        p.strokePath(rahmen, QPen(QColor(255, 255, 255, 30), 1.0));
        QString text;
        // A selection that matches no option leaves the text empty.
        for (const Option& o : optionen_)
            if (o.kennung == auswahl_) text = o.text;
        p.setPen(Studio::text);
        p.drawText(ganz.adjusted(8, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        const QPointF c(ganz.right() - 9, ganz.center().y());
        p.setPen(QPen(Studio::text, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{c + QPointF(-3, -1.5), c + QPointF(0, 1.5), c + QPointF(3, -1.5)});
        return;
    }
    p.fillPath(rahmen, QColor(0, 0, 0, 90));
    for (int i = 0; i < static_cast<int>(optionen_.size()); ++i) {
        const QRectF feld = segmentFeld(i).adjusted(1.5, 1.5, -1.5, -1.5);
        const bool an = optionen_[static_cast<size_t>(i)].kennung == auswahl_;
        if (an) {
            QPainterPath knopf;
            knopf.addRoundedRect(feld, kRadius - 1.5, kRadius - 1.5);
            p.fillPath(knopf, Studio::grau(0.42));
        }
        p.setPen(an ? Studio::text : Studio::textSchwach);
        p.drawText(feld, Qt::AlignCenter, optionen_[static_cast<size_t>(i)].text);
    }
    p.strokePath(rahmen, QPen(QColor(255, 255, 255, 30), 1.0));
}

void Segmentwahl::mouseReleaseEvent(QMouseEvent* ereignis) {
    // A release outside the widget chooses nothing, so a press can be taken back by dragging away.
    if (ereignis->button() != Qt::LeftButton || !rect().contains(ereignis->position().toPoint())) return;
    if (menue_) {
        QMenu* menue = optionenMenue();
        menue->setAttribute(Qt::WA_DeleteOnClose);
        menue->popup(mapToGlobal(QPoint(0, height())));
        return;
    }
    for (int i = 0; i < static_cast<int>(optionen_.size()); ++i)
        if (segmentFeld(i).contains(ereignis->position())) {
            waehlen(optionen_[static_cast<size_t>(i)].kennung);
            return;
        }
}
