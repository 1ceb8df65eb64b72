#pragma once
// The control strip of the video turntable: knobs for the volume of track 4
// and the effect strength, the camera switch, the button that loads a video
// file, and the effect menu (one submenu per category; disabled while the
// list is empty: before it is built, or without a GPU device).
//
// Thin: every control calls one model operation and shows what the model
// publishes. Each time the strip is shown it asks the model to build the
// effect list (which it does only while the list is empty).
//
// Main thread only.

#include <QColor>
#include <QWidget>

#include "VideoeffektEintrag.h"

class AppModell;
class Drehregler;
class QAction;
class QMenu;
class QPushButton;
class QToolButton;

class Videoregler : public QWidget {
    Q_OBJECT
public:
    Videoregler(AppModell& modell, const QColor& farbe, QWidget* eltern = nullptr);

    // The accent of the edge (the strength knob keeps the colour it was made with).
    void farbeSetzen(const QColor& farbe);
    const QColor& farbe() const { return farbe_; }

    Drehregler* lautstaerke() const { return lautstaerke_; }
    Drehregler* staerke() const { return staerke_; }
    QPushButton* kamera() const { return kamera_; }
    QPushButton* laden() const { return laden_; }
    QToolButton* effektMenue() const { return effekt_; }
    // The effect menu's content, rebuilt whenever the list or the choice changes.
    QMenu* menue() const { return menue_; }

    // One entry of a submenu: the title, with a check mark when chosen.
    QAction* effektKnopf(const Videoeffekte::Eintrag& eintrag, QMenu* menue);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;

private:
    void anordnen();
    void anzeigen();
    void menueBauen();
    void auswahlZeigen();

    AppModell& modell_;
    QColor farbe_;
    Drehregler* lautstaerke_;
    Drehregler* staerke_;
    QPushButton* kamera_;
    QPushButton* laden_;
    QToolButton* effekt_;
    QMenu* menue_;
};
