#pragma once
// The square tile of one loop track (tracks 1 to 4): the turntable with its
// click and context menu, the slot of the track's tempo slider on the left,
// the side buttons on the right, and below them the volume, effect and
// filter knobs with the effect-kind picker and the normalise and autoslice
// switches. Its background can pulse with the beat; its corner shows the
// track number.
//
// Every control shows the model's published record of the track and writes
// through the model operation named after the value, with the track index
// first. The tile keeps no copy of the record: it listens to the model's
// per-track signal and touches its controls only for its own track, and
// each control repaints only when what it shows changed.
//
// The turntable is a view of its own; until it is placed, a plain widget
// holds its place under its identifier ("teller" and the track number).
// `tellerEinsetzen` puts the turntable in: the tile then wires its click,
// context menu, tooltip, accessibility and centre registration to the new
// widget. The tempo slider ("tempo" and the track number) writes through
// `tempoFaktor` and lets go through `tempoSchieberLos`.
//
// Main thread only.

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "AppModell.h"

class Drehregler;
class QLabel;
class QMenu;
class ReglerRahmen;
class Schaltknopf;
class Segmentwahl;
class Tellerknoepfe;
class Temposchieber;

class Spurkachel : public QWidget {
    Q_OBJECT
public:
    // Below this side the tile is compact (smaller knobs, narrower picker).
    static constexpr double kKompaktUnter = 345.0;

    Spurkachel(AppModell& modell, int spur, QWidget* eltern = nullptr);

    // The tile's shadow falls outside its square: the widget is the square
    // grown by this margin. `rahmen` gives the widget's geometry for a tile of
    // side `seite` centred at `mitte` (parent coordinates).
    static QMargins schattenRand() { return {6, 3, 6, 9}; }
    static QRect rahmen(QPointF mitte, double seite);
    // The tile's square in widget coordinates, and its side.
    QRectF quadrat() const;
    double seite() const;
    bool kompakt() const { return seite() < kKompaktUnter; }

    int spurIndex() const { return spur_; }
    const SpurAnzeige& spur() const { return modell_.spur(spur_); }
    // The track colour while coloured turntables are on, otherwise white.
    QColor kachelFarbe() const;

    // The turntable's place; `tellerEinsetzen` takes ownership of the view
    // and puts it there (the placeholder goes).
    QWidget* teller() const { return teller_; }
    void tellerEinsetzen(QWidget* teller);
    // The tempo slider (34 wide, shown only with "tempoSchieber").
    Temposchieber* temposchieber() const { return tempo_; }
    Tellerknoepfe* knoepfe() const { return knoepfe_; }

    // The turntable's context menu for the record `spur` (a new menu, owned
    // by `eltern`). Which entries are enabled follows the record alone.
    QMenu* kontextMenue(const SpurAnzeige& spur, QWidget* eltern);

    // The click modifiers of a tile click: Shift overdubs, Alt deletes.
    static Zusatztasten zusatztasten(Qt::KeyboardModifiers tasten);

    // The turntable's named accessibility actions, in their order (overdub,
    // delete, export, bar lines, downbeat, brake, backspin), and carrying
    // one out: 0 is the plain click, 1 … 7 the named ones.
    QStringList zugangsAktionen() const;
    void zugangsAktion(int nummer);

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void moveEvent(QMoveEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;

private:
    void anzeigen();
    void einstellungenLesen();
    void anordnen();
    void lagenMelden();
    void tellerVerdrahten();
    // The turntable's track colour, beat pulse and the colour of the crate
    // record waiting for the loop end, from the settings and the model.
    void tellerFarbenSetzen();
    void pulsPruefen();
    void pulsZeitgeberStellen();
    void bilderZeichnen();
    void pulsBildZeichnen();

    AppModell& modell_;
    const int spur_;

    // The four settings the tile shows, read when they change.
    bool farbig_ = true;
    bool tellerPulsAn_ = true;
    bool kachelPulsAn_ = false;
    bool schieberAn_ = true;

    Temposchieber* tempo_;
    QWidget* teller_;
    Tellerknoepfe* knoepfe_;
    Drehregler* lautstaerke_;
    Drehregler* effekt_;
    Drehregler* filter_;
    Segmentwahl* effektArt_;
    Schaltknopf* normalisieren_;
    Schaltknopf* autoslice_;
    ReglerRahmen* rahmen_;
    QLabel* nummer_;

    // A press on the turntable that has not moved 3 points yet: a click.
    bool gedrueckt_ = false;
    bool bewegt_ = false;
    bool tellerKlicktSelbst_ = false;  // the turntable reports its own clicks
    QPointF druckPunkt_;

    // The beat pulse: a 30 Hz timer that repaints only when the pulse moved.
    QTimer puls_;
    double gezeichneterPuls_ = 0.0;
    // Drawn once per size and colour: shadow and background, the pulse at
    // full strength, the outline. A redraw copies only their border strips;
    // the inside is one opaque gradient with the pulse blended in.
    QImage grund_;
    QImage pulsBild_;
    QImage kante_;
    QColor bilderFarbe_;
};
