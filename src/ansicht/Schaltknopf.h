#pragma once
// A small switch drawn as a button (the tile's "Normalisieren" and
// "Autoslice"): a symbol and a title on a rounded plate that lights up while
// the switch is on. With `nurTitel` only the title shows. Takes no keyboard
// focus. Main thread only.

#include <QAbstractButton>

#include "Bildspeicher.h"
#include "Symbolzeichner.h"

class Schaltknopf : public QAbstractButton {
    Q_OBJECT
public:
    Schaltknopf(const QString& titel, Symbolzeichner::Symbol symbol, QWidget* eltern = nullptr);

    void nurTitelSetzen(bool nurTitel);
    bool nurTitel() const { return nurTitel_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    Symbolzeichner::Symbol symbol_;
    bool nurTitel_ = false;
    Bildspeicher speicher_;
};
