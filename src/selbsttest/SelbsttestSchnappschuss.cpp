// The two picture hooks: the settings view and the fluorescent level meter,
// built off-screen, laid out and written as PNG half a second later.

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "AppModell.h"
#include "Aussehen.h"
#include "EinstellungenAnsicht.h"
#include "FluoreszenzVU.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

// A write error is dropped: no file, no message.
void schnappschussSchreiben(const QImage& bild, const std::filesystem::path& datei) {
    if (bild.isNull()) return;
    bild.save(QString::fromStdString(datei.string()), "PNG");
}

}  // namespace

const std::array<VUStand, 3>& vuVorgaben() {
    static const std::array<VUStand, 3> v{{{-0.6, -1.5, -0.6, -1.5}, {-1.5, -4.0, 2.4, 0.2}, {1.5, -8.0, 5.5, -3.0}}};
    return v;
}

QImage vuBild() {
    constexpr int rand = 8, abstand = 8;
    const QSizeF zeile(640, 74);
    QImage bild(656, 254, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::black);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    double y = rand;
    for (const VUStand& s : vuVorgaben()) {
        const FluoreszenzVU vu{s, true, true, 1.0, true};
        p.save();
        p.translate((656 - zeile.width()) / 2, y);
        vu.zeichnen(p, zeile);
        p.restore();
        y += zeile.height() + abstand;
    }
    return bild;
}

std::unique_ptr<QWidget> einstellungenSchirm(AppModell& modell) {
    auto schirm = std::make_unique<QWidget>();
    schirm->setAttribute(Qt::WA_DontShowOnScreen);
    schirm->setPalette(Aussehen::dunklePalette(schirm->palette()));
    schirm->setAutoFillBackground(true);
    schirm->setFixedSize(EinstellungenAnsicht::breite, 1300);
    // The form scrolls in its window: at its own height it shows its top 1300.
    auto* ansicht = new EinstellungenAnsicht(modell, schirm.get());
    ansicht->adjustSize();
    ansicht->setGeometry(0, 0, EinstellungenAnsicht::breite, std::max(1300, ansicht->sizeHint().height()));
    schirm->show();
    return schirm;
}

void einstellungenBild(AppModell& modell, std::filesystem::path datei) {
    std::shared_ptr<QWidget> schirm = einstellungenSchirm(modell);
    QPointer<AppModell> m(&modell);
    spaeter(0.5, [schirm, m, datei = std::move(datei)]() mutable {
        if (m) schnappschussSchreiben(schirm->grab().toImage(), datei);
        schirm.reset();
    });
}

void vuBildSchreiben(AppModell&, std::filesystem::path datei) {
    spaeter(0.5, [datei = std::move(datei)] { schnappschussSchreiben(vuBild(), datei); });
}

}  // namespace Selbsttest
