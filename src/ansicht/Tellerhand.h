#pragma once
// The mouse on a round record, shared by the loop turntables and the video
// turntable: a press and release inside the record that moves less than 3
// points is the track's click (modifiers from the event: Shift overdub, Alt
// delete); a drag from 3 points on reports each pointer position; the drag
// ends exactly once, also when it is cut short (hidden, disabled, window
// deactivated, mouse grab or button lost, view destroyed, a new press). A
// right click or a Ctrl-click asks for the context menu (a context-menu
// event that goes on to the parent when the view does not take it). The
// cursor is an open hand over the record, a closed one while dragging.
//
// It watches the view's events as an event filter, so the view overrides
// none of them; what a drag does is the view's. Main thread only.

#include <QObject>
#include <QPointF>

#include <functional>

class QEvent;
class QMouseEvent;
class QWidget;
struct Zusatztasten;

class Tellerhand : public QObject {
public:
    struct Ziele {
        std::function<void(QPointF punkt)> ziehen;  // every drag event, from the first on
        std::function<void()> beenden;              // once per drag, when it ends or is cut short
        std::function<void(Zusatztasten)> klick;
    };

    // Watches `ansicht`, which must outlive it (make it a member of the view).
    Tellerhand(QWidget& ansicht, Ziele ziele);

    // Cuts a running drag short (the view's destructor calls it).
    void abbrechen();

    // The view's centre in its own coordinates, kept on every show and
    // resize; (100, 100) before the first.
    QPointF mitte() const { return mitte_; }
    bool ziehtGerade() const { return ziehtGerade_; }
    bool mausDrueber() const { return mausDrueber_; }
    // Where the drag's press was.
    QPointF druckPunkt() const { return druckPunkt_; }

    // `alpha - vorher` wrapped once into [-π, π]: crossing the left side,
    // where atan2 jumps between +π and −π, is a small step.
    static double winkelSchritt(double alpha, double vorher);
    // Turns of the record (positive clockwise) for the pointer's move from
    // angle `vorher` to `alpha` about the centre, with the player's scratch
    // direction and sensitivity (read on every call).
    static double umdrehungen(double alpha, double vorher);
    // The angle of `punkt` about the centre; with y pointing down it grows clockwise.
    double winkel(QPointF punkt) const;

protected:
    bool eventFilter(QObject* objekt, QEvent* e) override;

private:
    // The mouse events; each says whether it took the event.
    bool druecken(QMouseEvent* e);
    bool bewegen(QMouseEvent* e);
    bool loslassen(QMouseEvent* e);
    bool imKreis(QPointF punkt) const;
    void zeigerSetzen();

    QWidget& ansicht_;
    Ziele ziele_;
    bool ziehtGerade_ = false;
    bool mausDrueber_ = false;
    bool gedrueckt_ = false;  // a left press inside the record, not yet a drag
    QPointF druckPunkt_;
    QPointF mitte_{100, 100};
};
