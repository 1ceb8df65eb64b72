#pragma once
// The bar-line sheet's waveform area: draws grid, marked range, envelope,
// onsets and the lines with their names, and turns mouse drags and double
// clicks into the editor's rules. Main thread.

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <optional>

class TaktstrichEditor;

class TaktstrichLeinwand : public QWidget {
    Q_OBJECT
public:
    explicit TaktstrichLeinwand(TaktstrichEditor& editor, QWidget* eltern = nullptr);

    // Opacity of grid line i: bars, beats and sixteenths of an even grid.
    static double gitterDeckkraft(int64_t i);
    // The label box of the line at x; its name is centred in it.
    static QRectF schildFeld(double x);

signals:
    // An edit or a selection changed what the sheet shows.
    void geaendert();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void rahmenMelden();
    void ebenenBauen();

    TaktstrichEditor& editor_;
    std::optional<QPointF> druck_;  // press point of a gesture
    bool zieht_ = false;            // the gesture went past its minimum distance
    QList<QLineF> segmente_;        // line strokes, kept to draw without allocating
    // The layers under and over the marked range, both in one, and what they
    // were drawn for.
    struct Ebenenstand {
        int64_t stand = -1;
        QSize groesse;
        qreal dpr = 0;
        int64_t striche = 0;
        bool operator==(const Ebenenstand&) const = default;
    };
    QImage raster_;
    QImage welle_;
    QImage ganz_;
    Ebenenstand ebenenStand_;
};
