#pragma once
// A small chrome rotary knob bound to a number within a range: dragging
// right or up raises it (120 points sweep the whole range), a click on its
// arc sets the value under the pointer, a double click sends it to the top.
// The knob reports each change with `wertGeaendert`; it stores nothing.
// To assistive technology it is a slider over its range, labelled with its
// accessible name; setting the slider sets the knob as the hand does.
//
// Main thread only.

#include <QPointF>
#include <QWidget>

#include <functional>

class ChromKnopf : public QWidget {
    Q_OBJECT
public:
    // `uhr`: seconds on a steady clock (default: the process's).
    ChromKnopf(double unten, double oben, QWidget* eltern = nullptr, std::function<double()> uhr = {});

    double wert() const { return wert_; }
    double unten() const { return unten_; }
    double oben() const { return oben_; }
    // Sets the value, kept in the range; no signal.
    void setzen(double wert);
    // Sets the value as the hand does: kept in the range, reported with
    // `wertGeaendert` when it changed.
    void aendern(double wert);

    // The value after a drag by (dx, dy) points from `start` (y grows
    // downwards). Pure.
    static double gezogen(double start, double dx, double dy, double unten, double oben);
    // The pointer's angle in degrees for a value: −135 at the bottom, +135 at
    // the top of the range.
    static double zeigerWinkel(double wert, double unten, double oben);

signals:
    void wertGeaendert(double wert);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseMoveEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;

private:
    double unten_, oben_;
    double wert_;
    double start_ = 0;
    double letzterKlick_ = -1e300;  // a click long ago
    QPointF druck_;
    bool gedrueckt_ = false;
    std::function<double()> uhr_;
};
