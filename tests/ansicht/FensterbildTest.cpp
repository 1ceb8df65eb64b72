// The main window drawn offscreen at its smallest and at a large size: no
// text is cut off and no control lies over another's text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnsichtHilfen.h"
#include "Einstellungen.h"
#include "Hauptansicht.h"
#include "Kopfleiste.h"
#include "Pixelhilfen.h"
#include "Videobildgeber.h"

namespace {

// The frame of `w` in the coordinates of `wurzel`.
QRect rahmenIn(const QWidget* w, const QWidget* wurzel) { return {w->mapTo(wurzel, QPoint(0, 0)), w->size()}; }

// The box of the pixels in `feld` brighter than `schwelle`: the drawn text
// on the dark plates. Empty when there are none.
QRect tinte(const QImage& bild, const QRect& feld, int schwelle) {
    QRect box;
    const QRect f = feld.intersected(bild.rect());
    for (int y = f.top(); y <= f.bottom(); ++y)
        for (int x = f.left(); x <= f.right(); ++x)
            if (pixel::hell(bild.pixelColor(x, y)) > schwelle) box |= QRect(x, y, 1, 1);
    return box;
}

struct Bildfenster {
    Bildfenster(QSize groesse, bool video) {
        Einstellungen::videoTeller.schreiben(video);
        ansicht = std::make_unique<Hauptansicht>(*m.m, Hauptansicht::Umfeld{{}, [] { return true; }, &wache});
        ansicht->resize(groesse);
        ansicht->show();
        QCoreApplication::processEvents();
    }
    ~Bildfenster() {
        ansicht->close();
        ansicht::einstellungenLeeren();
    }
    template <class W = QWidget>
    W* feld(const char* name) {
        return ansicht::finde<W>(*ansicht, QString::fromLatin1(name));
    }

    // Without the effect library (as without a GPU): its menu stays empty.
    ansicht::Modell m{false, [](AppModell::Umfeld& u) {
                          u.videoBildgeber = [] {
                              return std::make_shared<Videobildgeber>(
                                  []() -> std::unique_ptr<Videoeffekte> { throw std::runtime_error("keine GPU"); });
                          };
                      }};
    Startwache wache;
    std::unique_ptr<Hauptansicht> ansicht;
};

struct Groesse {
    QSize groesse;
    bool video;
};
const Groesse kGroessen[] = {
    {Hauptansicht::kMindestgroesse, true}, {Hauptansicht::kMindestgroesse, false}, {QSize(1900, 1150), true}};

// Per size: the tempo readout, its slider and the switches and buttons of
// the header keep to their own frames, and the readout's digits end left of
// the slider, with a wide tempo text; the texts of Qt's own labels and
// buttons fit their frames; the session box's export button keeps its
// title inside its plate.
TEST(Fensterbild, KeineUeberdeckungKeinAbgeschnittenerText) {
    for (const Groesse& g : kGroessen) {
        SCOPED_TRACE(testing::Message() << g.groesse.width() << "x" << g.groesse.height() << " video " << g.video);
        Bildfenster f(g.groesse, g.video);
        f.m.m->bpmSetzen(188.5, "Feld");
        QCoreApplication::processEvents();
        const QImage bild = f.ansicht->grab().toImage();

        QWidget* reihe = static_cast<Kopfleiste*>(f.ansicht->kopfleiste())->inhalt();
        std::vector<QWidget*> teile;
        for (QWidget* w : reihe->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) teile.push_back(w);
        ASSERT_GE(teile.size(), 9u);
        for (size_t i = 0; i < teile.size(); ++i) {
            EXPECT_TRUE(reihe->rect().contains(teile[i]->geometry())) << teile[i]->objectName().toStdString();
            for (size_t j = i + 1; j < teile.size(); ++j)
                EXPECT_FALSE(teile[i]->geometry().intersects(teile[j]->geometry()))
                    << teile[i]->objectName().toStdString() << " / " << teile[j]->objectName().toStdString();
        }
        const QRect bpm = rahmenIn(f.feld("bpm"), f.ansicht.get());
        const QRect schieber = rahmenIn(f.feld("bpmSchieber"), f.ansicht.get());
        const QRect ziffern = tinte(bild, bpm, 150);
        ASSERT_FALSE(ziffern.isEmpty());
        EXPECT_GT(ziffern.left(), bpm.left()) << "the readout is not cut on the left";
        EXPECT_LT(ziffern.right(), schieber.left() - 1) << "the digits end before the slider";

        for (QWidget* w : f.ansicht->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            const std::string name = std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
            const QMetaObject* art = w->metaObject();
            if (art == &QLabel::staticMetaObject) {
                const auto* l = static_cast<QLabel*>(w);
                if (l->wordWrap() || l->text().isEmpty()) continue;
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width()) << name;
            }
            if (art == &QCheckBox::staticMetaObject) {
                EXPECT_LE(w->sizeHint().width(), w->width()) << name;
                EXPECT_LE(w->sizeHint().height(), w->height()) << name;
            }
            if (art == &QPushButton::staticMetaObject || art == &QToolButton::staticMetaObject) {
                // The title and symbol within the frame's few points.
                const auto* b = static_cast<QAbstractButton*>(w);
                const int symbol = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
                EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + symbol + 8, b->width()) << name;
                EXPECT_LE(b->fontMetrics().height(), b->height()) << name;
            }
        }
        const QRect knopf = rahmenIn(f.feld("sessionExport"), f.ansicht.get());
        // Inside the plate's edge line; the symbol and the title are the ink.
        const QRect titel = tinte(bild, knopf.adjusted(2, 2, -2, -2), 125);
        ASSERT_FALSE(titel.isEmpty());
        EXPECT_GE(titel.left(), knopf.left() + 6) << "title cut on the left";
        EXPECT_LE(titel.right(), knopf.right() - 6) << "title cut on the right";
    }
}

}  // namespace
