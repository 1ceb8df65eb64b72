#pragma once
// The rotary knob of the track tiles (volume, effect share, DJ filter): a
// painted knob with a 270° value arc, a title and a readout. Dragging up or
// right turns it (150 px sweep the whole range), a click sets the value
// under the pointer, a double click sends it home; volume and filter knobs
// catch at their home value while dragging. Also the small pieces of the
// tile's knob row: the recessed frame `ReglerRahmen` and the two styles of
// the effect picker and the tile's switches.
//
// The knob works like a binding: it shows the value it was given
// (`wertSetzen`) and reports every new value through `aendern`; the binder
// decides and gives the knob back what it should show.
//
// Main thread only, like every widget; `Drehknopf::wert` is pure.

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

#include "Bildspeicher.h"

class Schaltknopf;
class Segmentwahl;

namespace Drehknopf {

// The value 0 … 1 that a click at `bei` sets on a knob drawn in a square of
// `groesse` (origin top left, y downwards): 0 at the 7:30 position, 0.5
// straight up, 1 at 4:30; the gap below gives 0 on the left half and 1 on the
// right. Nothing within 15 % of the smaller side from the centre. Pure.
std::optional<double> wert(QPointF bei, QSizeF groesse);

}  // namespace Drehknopf

class Drehregler : public QWidget {
    Q_OBJECT
public:
    // At most one of `istLautstaerke` (home 0.8, percent) and `bipolar`
    // (filter: home 0.5, "aus" / "TP n" / "HP n") is set. A knob with a
    // `kennung` records where it lies in `lagen()`.
    Drehregler(const QString& titel, const QColor& farbe, bool istLautstaerke, bool bipolar, double breite,
               double durchmesser, std::optional<QString> kennung = std::nullopt, QWidget* eltern = nullptr);

    // The binding. Without a setter the knob keeps a new value itself.
    float wert() const { return wert_; }
    void wertSetzen(float wert);
    std::function<void(float)> aendern;

    void titelSetzen(const QString& titel);
    const QString& titel() const { return titel_; }
    void masseSetzen(double breite, double durchmesser);
    double breite() const { return breite_; }
    double durchmesser() const { return durchmesser_; }
    bool eingerastet() const { return eingerastet_; }

    // The readout under the knob.
    QString anzeige() const;
    static QString anzeige(float wert, bool istLautstaerke, bool bipolar);

    // The value arc reaches past the knob's square and the control's width:
    // the widget is the control (`breite` × `inhaltHoehe()`) grown by
    // `ueberstand()`. A layout places `inhalt` and sets the widget to
    // `inhalt.marginsAdded(ueberstand())`.
    QMargins ueberstand() const;
    double inhaltHoehe() const { return durchmesser_ + 32.0; }
    // The knob's square, in widget coordinates; drags start only here.
    QRectF knopfFeld() const;

    // Knob squares in window coordinates by identifier, for the self-test.
    static std::map<QString, QRectF>& lagen();
    // Records this knob's square again (its window position may have changed
    // without a move of its own).
    void lageMelden();

    // The clock of the double-click detection, in seconds (a steady clock
    // unless a test sets its own).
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
    float heimwert() const;   // where a drag catches and a press counts as caught
    float doppelWert() const; // what a double click sets
    void ziehen(QPointF verschiebung);
    void klicken(QPointF imFeld);
    void schreiben(float neu);
    void hilfeSetzen();
    void grundZeichnen();
    void malen(QPainter& p);
    void texteSetzen();

    QString titel_;
    QColor farbe_;
    bool istLautstaerke_;
    bool bipolar_;
    double breite_;
    double durchmesser_;
    std::optional<QString> kennung_;
    float wert_ = 0.0f;

    // Drag state.
    float startWert_ = 0.0f;
    bool eingerastet_ = false;
    double letzterKlick_;
    bool zieht_ = false;
    QPointF druck_;
    QPointF zuletzt_;
    std::function<double()> uhr_;

    // Drawn once per size: the track, the body with its cap and shadow.
    QImage grund_;
    // Drawn once per value and title: the whole look.
    Bildspeicher speicher_;
    QStaticText titelText_;
    QStaticText anzeigeText_;
    double titelSkala_ = 1.0;
};

// The recessed frame around the tile's knob row. Takes no clicks.
class ReglerRahmen : public QWidget {
    Q_OBJECT
public:
    explicit ReglerRahmen(QWidget* eltern = nullptr);

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    Bildspeicher speicher_;
};

// The look of the effect-kind picker: with `eng` a small drop-down menu,
// otherwise segments side by side.
struct EffektWahlStil {
    bool eng = false;
    void anwenden(Segmentwahl& wahl) const;
};

// The label of the tile's switches: with `eng` only the title, otherwise
// the icon and the title side by side.
struct EngesLabel {
    bool eng = false;
    void anwenden(Schaltknopf& knopf) const;
};
