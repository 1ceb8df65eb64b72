#pragma once
// A round 44-point transport key like those of a hardware recorder: a dark
// domed disc, a thin ring and a symbol; while lit, a coloured 2-point ring
// and a glow. It has no text of its own: its host chooses symbol, colour and
// whether it is lit, and adds help text and accessibility label. Only the
// disc reacts to the pointer; disabled, the key is drawn at 0.4 opacity.
// Takes no keyboard focus.
//
// The glow (radius 6) falls outside the 44-point disc: the widget is the
// disc grown by `kGlanzRand` on every side.
//
// Main thread only.

#include <QAbstractButton>
#include <QColor>

#include "Bildspeicher.h"
#include "Symbolzeichner.h"

class Transportknopf : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int durchmesser = 44;
    static constexpr int kGlanzRand = 6;

    Transportknopf(Symbolzeichner::Symbol symbol, const QColor& farbe, QWidget* eltern = nullptr);

    void symbolSetzen(Symbolzeichner::Symbol symbol);
    Symbolzeichner::Symbol symbol() const { return symbol_; }
    void aktivSetzen(bool aktiv);
    bool aktiv() const { return aktiv_; }
    const QColor& farbe() const { return farbe_; }

    // The disc in widget coordinates.
    QRectF scheibe() const;

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& punkt) const override;
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void malen(QPainter& p);

    Symbolzeichner::Symbol symbol_;
    QColor farbe_;
    bool aktiv_ = false;
    Bildspeicher speicher_;
};
