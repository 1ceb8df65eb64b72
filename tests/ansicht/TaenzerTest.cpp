// The dancer: the pose for each beat, the dip on the beat, the lean, the
// rest pose, line width and head size, and the round transport key.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "AnsichtHilfen.h"
#include "Taenzer.h"
#include "Transportknopf.h"

namespace {

constexpr double W = 64.0, H = 80.0;

void nahe(QPointF a, QPointF b, const char* was) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9) << was;
    EXPECT_NEAR(a.y(), b.y(), 1e-9) << was;
}

TEST(Taenzer, PosenDerSchlaege) {
    // Beats 0 to 7 run through the four poses; -1 is pose 3.
    const struct {
        int64_t schlag;
        int pose;
    } schlaege[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 1}, {6, 2}, {7, 3}, {-1, 3}, {-4, 0}};
    for (const auto& s : schlaege) {
        const Taenzer::Figur f = Taenzer::figur(s.schlag, 0.0, true, W, H);
        EXPECT_EQ(f.pose, s.pose) << s.schlag;
    }
    // Pose 1 leans 6 % of the width to the right (3.84 at 64), pose 3 as far
    // to the left: a foot on the ground (y 0.98) moves by 0.02 of that.
    const Taenzer::Figur eins = Taenzer::figur(1, 0.3, true, W, H);
    nahe(eins.fuesse[0], {0.36 * W + 0.02 * 3.84, 0.98 * H}, "pose 1 foot 1");
    nahe(eins.fuesse[1], {0.8 * W + 0.08 * 3.84, 0.92 * H}, "pose 1 foot 2");
    const Taenzer::Figur drei = Taenzer::figur(3, 0.3, true, W, H);
    nahe(drei.fuesse[0], {0.2 * W - 0.08 * 3.84, 0.92 * H}, "pose 3 foot 1");
    const Taenzer::Figur zwei = Taenzer::figur(2, 1e9, true, W, H);
    nahe(zwei.haende[0], {0.04 * W, 0.34 * H}, "pose 2 hand 1, no dip left");
    nahe(zwei.haende[1], {0.96 * W, 0.34 * H}, "pose 2 hand 2");
    nahe(zwei.knie[0], {0.26 * W, 0.8 * H}, "pose 2 knee 1");
}

TEST(Taenzer, DipAufDemSchlag) {
    const Taenzer::Figur still = Taenzer::figur(0, 1e9, true, W, H);
    const Taenzer::Figur auf = Taenzer::figur(0, 0.0, true, W, H);
    EXPECT_NEAR(auf.dip, 5.6, 1e-12);
    EXPECT_NEAR(auf.kopf.y() - still.kopf.y(), 0.88 * 5.6, 1e-9);
    EXPECT_NEAR(auf.huefte.y() - still.huefte.y(), 0.42 * 5.6, 1e-9);
    nahe(auf.fuesse[0], still.fuesse[0], "the feet never dip");
    nahe(auf.fuesse[1], still.fuesse[1], "the feet never dip");
    EXPECT_NEAR(Taenzer::figur(0, 0.5, true, W, H).dip, 5.6 * std::exp(-3.0), 1e-12);
    // An elbow lies halfway between shoulder and hand, 0.03 of the height lower.
    nahe(auf.ellbogen[0], (auf.schulter + auf.haende[0]) / 2.0 + QPointF(0, 0.03 * H), "elbow");
    nahe(auf.schulter, {0.5 * W, 0.3 * H + 0.7 * 5.6}, "shoulder");
}

TEST(Taenzer, RuheUndMasse) {
    for (int64_t schlag : {0, 1, 3, 42}) {
        const Taenzer::Figur f = Taenzer::figur(schlag, 0.0, false, W, H);
        EXPECT_EQ(f.pose, -1);
        EXPECT_EQ(f.dip, 0.0);
        nahe(f.haende[0], {0.3 * W, 0.56 * H}, "rest hand 1");
        nahe(f.haende[1], {0.7 * W, 0.56 * H}, "rest hand 2");
        nahe(f.fuesse[0], {0.4 * W, 0.98 * H}, "rest foot 1");
        nahe(f.fuesse[1], {0.6 * W, 0.98 * H}, "rest foot 2");
        nahe(f.kopf, {0.5 * W, 0.12 * H}, "head");
    }
    EXPECT_NEAR(Taenzer::figur(0, 0, true, W, H).linienBreite, 2.88, 1e-12);
    EXPECT_EQ(Taenzer::figur(0, 0, true, 40, 50).linienBreite, 2.0);
    EXPECT_NEAR(Taenzer::figur(0, 0, true, W, H).kopfRadius, 7.04, 1e-12);
}

TEST(Taenzer, ZeichnetNurWennSichDasBildAendert) {
    Taenzer t;
    t.resize(64, 80);
    t.show();
    QCoreApplication::processEvents();
    int gemalt = 0;
    struct Zaehler : QObject {
        int* n;
        explicit Zaehler(int* z) : n(z) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            return false;
        }
    } zaehler(&gemalt);
    t.installEventFilter(&zaehler);
    for (int i = 0; i < 10; ++i) {
        t.setzen(i, 0.3, false);  // at rest nothing changes
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(gemalt, 0);
    t.setzen(1, 0.0, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(gemalt, 1);
}

TEST(Transportknopf, NurDieScheibeNimmtDenDruck) {
    Transportknopf k(Symbolzeichner::Symbol::aufnahme, QColor(235, 71, 64));
    k.show();
    int gedrueckt = 0;
    QObject::connect(&k, &QAbstractButton::clicked, [&] { ++gedrueckt; });
    const QPointF mitte = QRectF(k.rect()).center();
    // The corner of the 44-point square lies outside the circle.
    ansicht::klicken(&k, mitte + QPointF(-20.5, -20.5));
    EXPECT_EQ(gedrueckt, 0);
    ansicht::klicken(&k, mitte + QPointF(-10, -10));
    EXPECT_EQ(gedrueckt, 1);
}

}  // namespace
