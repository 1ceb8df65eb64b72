// The light organ: the lamp row at three view sizes, the lamps' colours, the
// view following what the lamp stand publishes, and the lamps following a
// bass signal through the model's ticks.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "AnsichtHilfen.h"
#include "Discolampe.h"
#include "Einstellungen.h"
#include "LampenStand.h"
#include "Lichtorgel.h"

namespace {

TEST(Lichtorgel, LampenReihe) {
    const struct {
        double w, h, d, abstand;
    } faelle[] = {{460, 120, 100, 40}, {1000, 300, 170, 122.5}, {150, 50, 40, 16}};
    for (const auto& f : faelle) {
        const Lichtorgel::Reihe r = Lichtorgel::reihe(f.w, f.h);
        EXPECT_DOUBLE_EQ(r.d, f.d) << f.w;
        EXPECT_DOUBLE_EQ(r.abstand, f.abstand) << f.w;
        // The row is centred, also where it is wider than the view.
        EXPECT_DOUBLE_EQ(r.links * 2 + 3 * r.d + 2 * r.abstand, f.w) << f.w;
    }
    EXPECT_DOUBLE_EQ(Lichtorgel::reihe(150, 50).links, -1);
}

TEST(Lichtorgel, Farben) {
    EXPECT_EQ(Lichtorgel::farben()[0], QColor::fromRgbF(1.0f, 0.2f, 0.14f));
    EXPECT_EQ(Lichtorgel::farben()[1], QColor::fromRgbF(1.0f, 0.76f, 0.1f));
    EXPECT_EQ(Lichtorgel::farben()[2], QColor::fromRgbF(0.22f, 0.52f, 1.0f));
}

// The colour at `punkt` of a lamp of 100 drawn in the middle of 200 × 200.
QColor lampenPunkt(double hell, QPointF punkt) {
    QImage bild(200, 200, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::black);
    QPainter p(&bild);
    Discolampe{Lichtorgel::farben()[0], hell}.zeichnen(p, QRectF(50, 50, 100, 100));
    p.end();
    return bild.pixelColor(punkt.toPoint());
}

TEST(Discolampe, LeuchtetMitHell) {
    // Dark: nothing beyond the housing, a dim lens.
    EXPECT_EQ(lampenPunkt(0, {100, 37}), QColor(Qt::black)) << "no glow outside the lamp";
    const QColor linseDunkel = lampenPunkt(0, {100, 120});
    const QColor linseHell = lampenPunkt(1, {100, 120});
    EXPECT_GT(linseHell.redF(), linseDunkel.redF() + 0.4);
    // Lit: the glow reaches beyond the frame (up to 1.4 times the size).
    EXPECT_GT(lampenPunkt(1, {100, 37}).redF(), 0.1);
    EXPECT_EQ(lampenPunkt(1, {100, 25}), QColor(Qt::black)) << "nothing beyond 1.4 d";
    // Half bright lies between.
    const double halb = lampenPunkt(0.5, {100, 120}).redF();
    EXPECT_GT(halb, linseDunkel.redF());
    EXPECT_LT(halb, linseHell.redF());
}

TEST(Lichtorgel, FolgtDemLampenstand) {
    LampenStand stand;
    Lichtorgel orgel(stand);
    orgel.resize(460, 120);
    int bilder = 0;
    struct Zaehler : QObject {
        int& n;
        explicit Zaehler(int& z) : n(z) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } zaehler(bilder);
    orgel.installEventFilter(&zaehler);
    orgel.show();
    QCoreApplication::processEvents();
    bilder = 0;
    const float a[3] = {0.8f, 0.1f, 0.0f};
    stand.setzen(a);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(orgel.hell()[0], 0.8f);
    EXPECT_EQ(bilder, 1);
    // A change within 0.01 is not published: no redraw.
    const float b[3] = {0.805f, 0.1f, 0.0f};
    stand.setzen(b);
    QCoreApplication::processEvents();
    EXPECT_EQ(bilder, 1);
    EXPECT_FLOAT_EQ(orgel.hell()[0], 0.8f);
}

TEST(Lichtorgel, FolgtEinemBass) {
    ansicht::Modell m;
    Lichtorgel orgel(m.m->lampenStand());
    // A loop of one second: half a second of 60 Hz, then half a second of
    // silence. The red lamp flashes with the bass and fades in the gap.
    std::vector<float> bass(48000, 0.0f);
    for (size_t i = 0; i < 24000; ++i)
        bass[i] = 0.6f * static_cast<float>(std::sin(2 * M_PI * 60.0 * static_cast<double>(i) / 48000.0));
    m.m->tonmaschine().laden(0, bass, false);
    m.m->tick();
    for (int runde = 0; runde < 2; ++runde) {
        m.laufen(20480, true);
        const float imBass = orgel.hell()[0];
        EXPECT_GT(imBass, 0.5f) << runde;
        m.laufen(24064, true);
        EXPECT_LT(orgel.hell()[0], imBass / 4) << runde;
        m.laufen(3456, true);
    }
    // Switched off in the settings: the lamps go fully dark.
    m.laufen(12800, true);
    EXPECT_GT(orgel.hell()[0], 0.5f);
    Einstellungen::lichtorgel.schreiben(false);
    m.laufen(3200, true);
    EXPECT_EQ(orgel.hell(), (std::array<float, 3>{0, 0, 0}));
}

}  // namespace
