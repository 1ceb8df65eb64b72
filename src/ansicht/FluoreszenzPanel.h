#pragma once
// The strip that frames the fluorescent level meter between a chrome dimmer
// knob (left, the display brightness) and a round lamp button (right, peak
// hold on or off). Both settings persist ("vuHelligkeit", "vuSpitzeHalten")
// and take effect at the next redraw.
//
// The meter follows the model's live meter state on its own timeline, at
// most 30 times a second and only while it is shown; it repaints only when
// the state or a setting changed. The face, the labels and the unlit segments
// are kept as a picture per size and brightness, so a frame draws only the
// lit segments.
//
// Main thread only.

#include <QTimer>
#include <QWidget>

#include <functional>

#include "FluoreszenzVU.h"

class AppModell;
class ChromKnopf;
class QAbstractButton;

class FluoreszenzPanel : public QWidget {
    Q_OBJECT
public:
    // `uhr` goes to the dimmer knob (seconds, for its double click).
    explicit FluoreszenzPanel(AppModell& modell, QWidget* eltern = nullptr, std::function<double()> uhr = {});

    // Whether the IN row may light (while the microphone is granted).
    void aktivEinSetzen(bool aktiv);
    bool aktivEin() const { return aktivEin_; }

    // What the meter shows now.
    FluoreszenzVU vu() const;
    ChromKnopf* dimmer() const { return knopf_; }
    QAbstractButton* lampe() const { return lampe_; }
    QWidget* anzeige() const { return anzeige_; }

    // One step of the meter's timeline: the latest live meter state.
    void takt();

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;

private:
    void einstellungGeaendert(const QString& schluessel);

    AppModell& modell_;
    bool aktivEin_ = false;
    double helligkeit_;
    bool spitzeHalten_;
    VUStand stand_;
    ChromKnopf* knopf_;
    QAbstractButton* lampe_;
    QWidget* anzeige_;
    QTimer takt_;
};
