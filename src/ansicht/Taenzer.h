#pragma once
// A stick figure that dances to the beat: a new pose on every beat (four in
// turn), a dip on the beat that straightens out during it, and a rest pose
// in the weak text colour while no beat runs. Pure drawing, driven by the
// three values its host passes in (`setzen`); it reads no model and keeps
// nothing else. It repaints only when the picture would change (a new pose,
// a dip that moved by an eighth of a point, the beat starting or stopping),
// so a figure at rest costs nothing. Hidden from assistive technology.
//
// Main thread only; `figur` is pure.

#include <QPointF>
#include <QWidget>

#include <array>
#include <cstdint>

class Taenzer : public QWidget {
    Q_OBJECT
public:
    // A pose: hand 1, hand 2, knee 1, knee 2, foot 1, foot 2 (x, y as
    // fractions of the canvas) and the lean (a fraction of the width).
    using Pose = std::array<double, 13>;
    static const std::array<Pose, 4> figuren;
    static const Pose ruhe;

    // The figure as drawn on a canvas `breite` × `hoehe`.
    struct Figur {
        QPointF kopf;  // centre of the head
        double kopfRadius = 0;
        double linienBreite = 0;
        QPointF hals, huefte, schulter;
        std::array<QPointF, 2> ellbogen, haende, knie, fuesse;
        int pose = -1;  // 0 … 3, -1 for the rest pose
        double dip = 0; // how far the body dips, in points
    };
    static Figur figur(int64_t schlag, double phase, bool aktiv, double breite, double hoehe);

    explicit Taenzer(QWidget* eltern = nullptr);

    void setzen(int64_t schlag, double phase, bool aktiv);
    int64_t schlag() const { return schlag_; }
    double phase() const { return phase_; }
    bool aktiv() const { return aktiv_; }

    QSize sizeHint() const override { return {64, 80}; }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    int64_t schlag_ = 0;
    double phase_ = 0.0;
    bool aktiv_ = false;
};
