#pragma once
// The narrow vertical tempo slider beside each turntable: like the pitch
// fader of a record player it bends one track's tempo by up to ±12 % around
// the master tempo, up is faster. A thin track, a centre mark, a coloured bar
// from the centre to the knob, a small horizontal knob and a percentage
// readout under the track. Near the centre (±0.003) it snaps to exactly 1; a
// double click returns it to 1.
//
// It knows nothing about tracks: it works like a binding, showing the factor
// it was given (`faktorSetzen`), reporting every new factor through
// `aendern` (also when it did not change) and calling `losgelassen` when a
// drag ends and after a double click. The tile wires both to the model.
//
// At 1.12 the knob reaches 4 points above the slider's frame: the widget is
// the frame grown by `ueberstand()`.
//
// Main thread only.

#include <QColor>
#include <QMargins>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "Bildspeicher.h"

class Temposchieber : public QWidget {
    Q_OBJECT
public:
    static constexpr double unten = 0.88;
    static constexpr double oben = 1.12;

    explicit Temposchieber(QWidget* eltern = nullptr);

    double faktor() const { return faktor_; }
    void faktorSetzen(double faktor);
    std::function<void(double)> aendern;
    std::function<void()> losgelassen;
    void farbeSetzen(const QColor& farbe);
    const QColor& farbe() const { return farbe_; }

    static QMargins ueberstand() { return {0, 5, 0, 0}; }
    // The slider's frame (W × H) in widget coordinates, and its travel H − 22.
    QRectF rahmen() const;
    double weg() const;

    // The knob centre, from the frame's top, for a factor on a travel `b`.
    static double knopfY(double faktor, double b);
    // The factor for a pointer at `p` (after the grab offset) on a travel
    // `b`: snapped to 1 within ±0.003, limited to 0.88 … 1.12.
    static double faktorBei(double p, double b);
    // The readout: "±0" below 0.05 %, otherwise "%+.1f".
    static QString anzeige(double faktor);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseMoveEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;
    void mouseDoubleClickEvent(QMouseEvent* ereignis) override;

private:
    void schreiben(double faktor);
    void malen(QPainter& p);

    double faktor_ = 1.0;
    QColor farbe_;
    bool zieht_ = false;
    bool doppel_ = false;  // the press of a double click: its drag changes nothing
    double startY_ = 0.0;
    std::optional<double> griffVersatz_;
    Bildspeicher speicher_;
};
