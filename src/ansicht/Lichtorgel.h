#pragma once
// The light organ: three stage lamps in a row that flash with what the
// turntables play, red with the bass, yellow with the mids, blue with the
// treble. It shows the brightnesses that `LampenStand` publishes and redraws
// only when they are published (on a visible change, at most once a tick).
// Its tooltip explains it; assistive technology does not see it.
//
// Main thread only.

#include <QColor>
#include <QWidget>

#include <array>

#include "Discolampe.h"

class LampenStand;

class Lichtorgel : public QWidget {
    Q_OBJECT
public:
    explicit Lichtorgel(LampenStand& stand, QWidget* eltern = nullptr);

    // Red, yellow, blue in band order.
    static const std::array<QColor, 3>& farben();

    // The row for a view W × H: lamp size, spacing, left edge of the first.
    struct Reihe {
        double d = 0;
        double abstand = 0;
        double links = 0;
    };
    static Reihe reihe(double breite, double hoehe);

    // The brightnesses shown now.
    const std::array<float, 3>& hell() const { return hell_; }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    LampenStand& stand_;
    std::array<float, 3> hell_{};
    std::array<Discolampe::Bilder, 3> bilder_;
};
