#pragma once
// The master tempo slider of the header bar (76 × 22): a thin track, a fill
// in the accent colour up to the knob and a small upright knob, over 60 to
// 200 BPM. Dragging the knob or clicking the track sets the tempo in steps
// of 0.5 BPM; with Alt held the drag is fine (0.05 BPM per point, rounded to
// 0.1 BPM, up to 300); a double click returns to the tempo of the
// recordings. Every change is `AppModell::bpmSetzen` with the source
// "Schieber"; the knob shows the tempo the model set.
//
// Modifiers come from each mouse event itself, so synthetic events work
// headless. Main thread only.

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class AppModell;

class BPMSchieber : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSchieberKnopfBreite = 9.0;

    explicit BPMSchieber(AppModell& modell, QWidget* eltern = nullptr);

    AppModell& modell() const { return modell_; }

    // The slider's frame in window coordinates, for the self-test.
    static QRectF& lage();

    // The knob centre for a tempo (none: where 120 would be) on a slider
    // `breite` wide.
    static double knopfX(std::optional<double> bpm, double breite);
    // The tempo a normal drag sets for the pointer at `x` with the grab
    // offset `versatz`: 60 … 200 in steps of 0.5.
    static double normalWert(double x, double versatz, double breite);
    // The tempo of a fine drag: from `startBpm` at `startX`, 0.05 BPM per
    // point, rounded to 0.1.
    static double feinWert(double startBpm, double startX, double x);

    // The clock of the double-click detection, in seconds.
    void uhrSetzen(std::function<double()> uhr) { uhr_ = std::move(uhr); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseMoveEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;
    void mouseDoubleClickEvent(QMouseEvent* ereignis) override;
    void moveEvent(QMoveEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;

private:
    void aendern(QPointF zeiger, Qt::KeyboardModifiers tasten);
    void ende(QPointF zeiger);
    void lageMelden();
    void tempoGeaendert();

    struct Fein {
        double bpm;
        double x;
    };

    AppModell& modell_;
    bool zieht_ = false;
    QPointF start_;
    std::optional<double> griffVersatz_;
    std::optional<Fein> feinStart_;
    double letzterKlick_;
    std::function<double()> uhr_;
    double gezeichnetX_ = -1.0;  // knob centre of the last picture
    bool gezeichnetMitTempo_ = false;
};
