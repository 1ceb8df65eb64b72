#pragma once
// The painted look of a small widget, kept as an image: drawn once per look
// and copied on every paint event. A tile repaints all its controls each
// time its beat pulse moves (they lie on its background), so a control must
// cost no more than an image copy then. The widget calls `verwerfen()`
// whenever what it shows changes. Main thread only.

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <utility>

class Bildspeicher {
public:
    // Copies the look of `w` to `p`, drawing it first with `malen(QPainter&)`
    // when it was dropped or the widget's size changed.
    template <class Malen>
    void zeichnen(const QWidget& w, QPainter& p, Malen&& malen) {
        const qreal dpr = w.devicePixelRatioF();
        const QSize groesse(static_cast<int>(std::ceil(w.width() * dpr)), static_cast<int>(std::ceil(w.height() * dpr)));
        if (!gueltig_ || bild_.size() != groesse || bild_.devicePixelRatio() != dpr) {
            if (bild_.size() != groesse) bild_ = QImage(groesse, QImage::Format_ARGB32_Premultiplied);
            bild_.setDevicePixelRatio(dpr);
            bild_.fill(Qt::transparent);
            QPainter q(&bild_);
            q.setRenderHint(QPainter::Antialiasing);
            malen(q);
            gueltig_ = true;
        }
        p.drawImage(QPointF(0, 0), bild_);
    }
    // The same, and drawn afresh whenever `stand` (a summary of the widget's
    // state, such as checked, pressed, enabled) differs from the last one.
    template <class Malen>
    void zeichnen(const QWidget& w, QPainter& p, uint64_t stand, Malen&& malen) {
        if (stand != stand_) {
            stand_ = stand;
            gueltig_ = false;
        }
        zeichnen(w, p, std::forward<Malen>(malen));
    }
    void verwerfen() { gueltig_ = false; }

private:
    QImage bild_;
    bool gueltig_ = false;
    uint64_t stand_ = 0;
};
