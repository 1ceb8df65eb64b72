#pragma once
// The three light-organ brightnesses (bass, mid, treble, each 0…1) as the
// lamps show them. Published only on a visible change, so a steady signal
// does not redraw the lamps on every tick. Main thread.

#include <QObject>

#include <array>
#include <span>

class LampenStand : public QObject {
    Q_OBJECT
public:
    explicit LampenStand(QObject* eltern = nullptr) : QObject(eltern) {}

    const std::array<float, 3>& hell() const { return hell_; }

    // Takes exactly three values, else nothing happens. Publishes when one
    // differs by more than 0.01 from the shown value, or when all are 0 and
    // one shown is not (the lamps always reach full darkness). Values are
    // brought into 0…1 first; NaN counts as 0.
    void setzen(std::span<const float> neu);

signals:
    void hellGeaendert();

private:
    std::array<float, 3> hell_{0.0f, 0.0f, 0.0f};
};
