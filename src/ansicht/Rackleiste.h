#pragma once
// The panel that frames the header bar and the footer: pads its content
// (14 left and right, 8 top and bottom) and puts behind it a rounded plate
// with the panel gradient, a faint outline and a soft shadow.
//
// A widget cannot paint outside its own rectangle, so the shadow needs room:
// the plate sits inset by `schattenRand()` inside the widget. A layout that
// wants the plate itself flush with something lets the widget overlap its
// neighbours by that margin.

#include <QImage>
#include <QMargins>
#include <QWidget>

class Rackleiste : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `inhalt`.
    explicit Rackleiste(QWidget* inhalt, QWidget* eltern = nullptr);

    QWidget* inhalt() const { return inhalt_; }

    // Room around the plate for its shadow (blur 4, offset 2 downwards).
    static QMargins schattenRand() { return {6, 4, 6, 8}; }
    // The plate in widget coordinates.
    QRect platte() const { return rect().marginsRemoved(schattenRand()); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QImage schattenBild(const QSize& groesse) const;

    QWidget* inhalt_;
    QImage schatten_;  // drawn again only when the size changes
};
