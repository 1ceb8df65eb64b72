#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>

#include "Rackleiste.h"
#include "Studio.h"

namespace {

TEST(Rackleiste, InhaltSitztGepolstertAufDerPlatte) {
    auto* inhalt = new QWidget;
    Rackleiste leiste(inhalt);
    leiste.resize(400, 80);
    leiste.show();
    EXPECT_EQ(leiste.inhalt(), inhalt);
    EXPECT_EQ(inhalt->parentWidget(), &leiste);
    const QRect platte = leiste.platte();
    EXPECT_EQ(platte, QRect(QPoint(0, 0), leiste.size()).marginsRemoved(Rackleiste::schattenRand()));
    EXPECT_EQ(inhalt->geometry(), platte.marginsRemoved(QMargins(14, 8, 14, 8)));
}

TEST(Rackleiste, PlatteMitVerlaufUndSchatten) {
    Rackleiste leiste(new QWidget);
    leiste.resize(300, 60);
    QImage bild(leiste.size(), QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    leiste.render(&bild, QPoint(), QRegion(), QWidget::DrawChildren);

    const QRect p = leiste.platte();
    const QColor oben = bild.pixelColor(p.center().x(), p.top() + 3);
    const QColor unten = bild.pixelColor(p.center().x(), p.bottom() - 3);
    // Near the top the plate is close to the light panel grey, near the bottom to the dark one.
    EXPECT_LE(std::abs(oben.red() - Studio::leisteOben.red()), 4);
    EXPECT_LE(std::abs(unten.red() - Studio::leisteUnten.red()), 4);
    EXPECT_GT(oben.red(), unten.red());
    // The shadow falls below the plate, more than above it; far corners stay clear.
    const int unterPlatte = qAlpha(bild.pixel(p.center().x(), p.bottom() + 3));
    const int ueberPlatte = qAlpha(bild.pixel(p.center().x(), p.top() - 3));
    EXPECT_GT(unterPlatte, 0);
    EXPECT_GT(unterPlatte, ueberPlatte);
    EXPECT_EQ(qAlpha(bild.pixel(0, 0)), 0);
}

}  // namespace
