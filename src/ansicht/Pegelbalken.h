#pragma once
// A small horizontal level bar with a caption above it, used twice by the
// footer (input and mix): a dark 90 × 8 bar whose coloured part is
// min(3 · level, 1) of its width, so it is full from a third of full scale
// up. No peak hold, no fall-back of its own: it shows the latest level.
//
// It repaints only when the coloured part changes by a device pixel, so a
// steady level costs nothing. One progress indicator for assistive
// technology. Main thread only.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class Pegelbalken : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBalkenBreite = 90.0;
    static constexpr double kBalkenHoehe = 8.0;

    Pegelbalken(const QString& titel, const QColor& farbe, QWidget* eltern = nullptr);

    float wert() const { return wert_; }
    void wertSetzen(float wert);
    const QString& titel() const { return titel_; }

    // The filled share min(3 · wert, 1) (0 for silence or a non-number).
    static double anteil(float wert);
    // The bar area in widget coordinates, and the width of its coloured part.
    QRectF balkenFeld() const;
    double fuellBreite() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    long gezeichnet(float wert) const;  // device pixels the coloured part covers

    QString titel_;
    QColor farbe_;
    float wert_ = 0.0f;
};
