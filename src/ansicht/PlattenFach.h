#pragma once
// One slot of a crate popover: the slot's record as a spinning disc in the
// slot's colour, or an empty dashed ring with an arrow (a click files the
// turntable's own loop here) or a plus (a click asks for a file); under it
// the record's name. A context menu files any playing turntable's loop
// here, assigns another file, empties the slot or shows the file in the
// file manager.
//
// The slot knows nothing of the model: the popover hands it plain values
// (`Stand`) and its actions. Pointing at it lifts it on a small spring and
// lets its record spin; the pointing-hand cursor belongs to the widget, so
// no cursor stays behind when the popover closes under the pointer.
//
// Main thread only.

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "DrehendePlatte.h"

class QMenu;

class PlattenFach : public QWidget {
    Q_OBJECT
public:
    // What the popover knows of the slot.
    struct Stand {
        std::optional<std::filesystem::path> datei;  // the record, none for an empty slot
        bool geladen = false;          // this record is the loop on the turntable
        bool direktAblegen = false;    // the turntable holds a loop that is not in its crate
        std::vector<int64_t> belegteTeller;  // turntables that play or pause a loop, ascending
        bool operator==(const Stand&) const = default;
    };
    struct Aktionen {
        std::function<void()> laden;
        std::function<void()> zuweisen;
        std::function<void()> leeren;
        std::function<void(int64_t teller)> ablegen;
    };

    PlattenFach(int64_t fach, int64_t eigenerTeller, double groesse, Aktionen aktionen, QWidget* eltern = nullptr,
                DrehendePlatte::Umfeld plattenUmfeld = {});

    void standSetzen(Stand stand);
    const Stand& stand() const { return stand_; }
    void wenigBewegungSetzen(bool an);

    int64_t fach() const { return fach_; }
    QColor farbe() const;
    // The record's name (file name without extension), or "Fach N".
    QString beschriftung() const;
    // The label as shown: shortened in the middle to the label width.
    QString gezeigteBeschriftung() const;
    QString hilfe() const;
    QString zugangsName() const;
    QString zugangsWert() const;

    // A click anywhere on the slot, and the accessibility default action.
    void klick();
    void standardAktion();
    void zuweisen();
    // The context menu (a new menu owned by `eltern`).
    QMenu* kontextMenue(QWidget* eltern);

    bool ueber() const { return ueber_; }
    bool testAn() const { return testAn_; }
    double schwebe() const { return schwebe_; }  // 0 at rest … 1 hovered (the spring may overshoot)
    DrehendePlatte* platte() const { return platte_; }
    QWidget* ladepunkt() const { return punkt_; }

    // The ring, fill and symbol opacities of an empty slot, and the scale.
    struct Look {
        double ring, fuellung, symbol, massstab;
    };
    static Look look(double schwebe);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void enterEvent(QEnterEvent* ereignis) override;
    void leaveEvent(QEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;
    void contextMenuEvent(QContextMenuEvent* ereignis) override;

private:
    void ueberSetzen(bool an);
    void federSchritt();
    void platteAnordnen();
    void beschriften();
    QRectF quadrat() const;  // the unscaled record square

    const int64_t fach_;
    const int64_t eigenerTeller_;
    const double groesse_;
    Aktionen aktionen_;
    DrehendePlatte::Umfeld plattenUmfeld_;
    Stand stand_;
    bool wenigBewegung_ = false;
    bool ueber_ = false;
    bool testAn_ = false;
    bool testGeplant_ = false;
    bool gedrueckt_ = false;
    DrehendePlatte* platte_ = nullptr;
    QWidget* punkt_ = nullptr;  // the dot of the loaded slot

    // The hover spring: response 0.32 s, damping fraction 0.72.
    double schwebe_ = 0.0;
    double schwebeTempo_ = 0.0;
    QTimer feder_;
};
