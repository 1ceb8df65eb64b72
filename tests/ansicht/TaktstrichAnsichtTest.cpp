// The bar-line sheet in the window: opened for a track with a real loop,
// a line dragged with mouse events, written to the model and taken back to
// the automatic lines; the empty sheet; the canvas's colours and grid.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include "FensterHilfen.h"
#include "Hauptansicht.h"
#include "SchlagHilfen.h"
#include "TaktstrichAnsicht.h"
#include "TaktstrichLeinwand.h"

namespace {

// The lookup answers every name with nullopt, so variables set on the test machine cannot change
// the result. The view gets the guard by pointer, which is why the tests declare the Startwache
// before the Hauptansicht: it is then destroyed after it.
Hauptansicht::Umfeld taktstrichAnsichtTestUmfeld(Startwache& wache) {
    Hauptansicht::Umfeld u;
    u.umgebung = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    u.wenigerBewegung = [] { return true; };
    u.wache = &wache;
    return u;
}

// A move reports NoButton as its cause while the held buttons stay in knoepfe, as Qt does for real
// mouse moves. sendEvent delivers at once, so the effect can be checked right after the call.
void taktstrichAnsichtTestMaus(QWidget& w, QEvent::Type typ, QPointF p, Qt::MouseButtons knoepfe, Qt::KeyboardModifiers mod = {}) {
    const Qt::MouseButton knopf = typ == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(typ, p, w.mapToGlobal(p), knopf, knoepfe, mod);
    QCoreApplication::sendEvent(&w, &e);
}

// A whole drag: press, a stop halfway, the end point, then a release with no button held. The
// halfway stop makes the widget handle more than one move in the same drag.
void ziehen(QWidget& w, QPointF von, QPointF nach) {
    taktstrichAnsichtTestMaus(w, QEvent::MouseButtonPress, von, Qt::LeftButton);
    taktstrichAnsichtTestMaus(w, QEvent::MouseMove, (von + nach) / 2, Qt::LeftButton);
    taktstrichAnsichtTestMaus(w, QEvent::MouseMove, nach, Qt::LeftButton);
    taktstrichAnsichtTestMaus(w, QEvent::MouseButtonRelease, nach, Qt::NoButton);
}

// Searches all descendants by object name and returns null when none matches or the type differs.
// fromUtf8 is needed because some names contain umlauts.
template <typename T>
T* kind(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromUtf8(name));
}

class TaktstrichAnsichtTest : public ::testing::Test {
protected:
    // Settings outlive a single model, so they are emptied before and after each test to keep one
    // test from steering the next.
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }

    fenster::EigeneKiste kiste;
};

}  // namespace

TEST_F(TaktstrichAnsichtTest, LinieZiehenSchreibtInsModellUndAutomatikNimmtSieZurueck) {
    // At 240 bpm a beat lasts 0.25 s, or 12000 samples at 48 kHz, so this length holds eight beats
    // and the sheet has to find eight lines.
    constexpr int64_t L = 96000;
    auto a = schlag::gestartet();
    a->m->bpmSetzen(240.0, "Feld");
    schlag::spielt(*a, 0, schlag::trommel(L, 8));
    Startwache wache;
    Hauptansicht v(*a->m, taktstrichAnsichtTestUmfeld(wache));
    v.resize(1040, 840);
    v.show();
    fenster::abarbeiten();

    a->m->taktstricheOeffnen(0);  // what the tile's menu entry does
    QDialog* blatt = v.taktstrichBlatt();
    ASSERT_NE(blatt, nullptr);
    fenster::abarbeiten();
    auto* leinwand = kind<TaktstrichLeinwand>(blatt, "taktstrichWellenform");
    ASSERT_NE(leinwand, nullptr);
    ASSERT_TRUE(leinwand->isVisible());
    EXPECT_EQ(kind<QLabel>(blatt, "taktstrichTitel")->text(), "Spur 1: Taktstriche");
    EXPECT_EQ(leinwand->accessibleName(), "Wellenform mit 8 Taktstrichen");
    EXPECT_EQ(TaktstrichAnsicht::rahmen.size(), QSizeF(leinwand->size()));
    EXPECT_EQ(kind<QLabel>(blatt, "taktstrichZustand")->text(), "8 Taktstriche, alle von der Automatik.");
    fenster::abarbeiten();
    EXPECT_EQ(TaktstrichAnsicht::letzterZustand, "8 Taktstriche, alle von der Automatik.");

    // The downbeat menu lists every line by its name.
    auto* eins = kind<QPushButton>(blatt, "Eins an die Nadel");
    ASSERT_TRUE(eins->isEnabled());
    const auto eintraege = eins->menu()->actions();
    ASSERT_EQ(eintraege.size(), 8);
    EXPECT_EQ(eintraege.front()->text(), "Strich 1.1 wird die Eins");
    // Eight lines make two bars of four, so the last one, index 7, is beat 4 of bar 2.
    EXPECT_EQ(eintraege.back()->text(), "Strich 2.4 wird die Eins");
    auto* automatik = kind<QPushButton>(blatt, "Zurück auf Automatik");
    EXPECT_FALSE(automatik->isEnabled());
    EXPECT_FALSE(kind<QPushButton>(blatt, "Löschen")->isEnabled());

    // Copied before the drag, as the reference both for the moved line and for the return to the
    // automatic lines.
    const std::vector<int64_t> vorschlag = a->m->taktstrichDaten(0)->vorschlag;
    const double breite = leinwand->width();
    const double x = TaktstrichEditor::xVon(static_cast<double>(vorschlag[2]), L, breite);
    // The press lies exactly on the third line, so it grabs that line instead of starting a range.
    ziehen(*leinwand, QPointF(x, 100), QPointF(x + 20, 100));
    const std::vector<int64_t> gezogen = a->m->taktstrichDaten(0)->striche;
    EXPECT_NE(gezogen[2], vorschlag[2]);
    // Only the direction is checked: an onset near the pointer may capture the line, so the
    // distance need not match 20 points.
    EXPECT_GT(gezogen[2], vorschlag[2]);
    EXPECT_TRUE(automatik->isEnabled());
    EXPECT_EQ(kind<QLabel>(blatt, "taktstrichZustand")->text().left(12), "Strich 1.3: ");

    // The moved line is drawn orange, its neighbour white.
    QImage bild = leinwand->grab().toImage();
    const int y = leinwand->height() - 30;
    const double xNeu = TaktstrichEditor::xVon(static_cast<double>(gezogen[2]), L, breite);
    const double xNachbar = TaktstrichEditor::xVon(static_cast<double>(gezogen[3]), L, breite);
    const QColor orange = bild.pixelColor(qRound(xNeu * bild.devicePixelRatio()), y);
    const QColor weiss = bild.pixelColor(qRound(xNachbar * bild.devicePixelRatio()), y);
    // Orange has far more red than blue, while in white the two are nearly equal. The check on
    // blue below also rules out a dark grey, which would pass the difference test.
    EXPECT_GT(orange.red() - orange.blue(), 80);
    EXPECT_LT(std::abs(weiss.red() - weiss.blue()), 20);
    EXPECT_GT(weiss.blue(), 150);

    automatik->click();
    EXPECT_EQ(a->m->taktstrichDaten(0)->striche, vorschlag);
    EXPECT_TRUE(a->protokolliert("Taktstriche Spur 1: Automatik"));
    EXPECT_FALSE(automatik->isEnabled());

    // A marked range, deleted through the model's delete counter.
    const double links = TaktstrichEditor::xVon(30000, L, breite);
    // Sample 30000 lies about midway between two lines, out of reach of both, so the same gesture
    // now marks a range instead of moving a line.
    ziehen(*leinwand, QPointF(links, 100), QPointF(links + 5, 100));
    EXPECT_TRUE(kind<QPushButton>(blatt, "Löschen")->isEnabled());
    EXPECT_EQ(kind<QLabel>(blatt, "taktstrichZustand")->text().left(10), "Markiert: ");
    // The loop's content is copied first, since the click changes it in the model; afterwards the
    // two must differ.
    const std::vector<float> vorLoeschen = schlag::inhalt(*a, 0);
    kind<QPushButton>(blatt, "Löschen")->click();
    fenster::abarbeiten();
    EXPECT_NE(schlag::inhalt(*a, 0), vorLoeschen);
    // The range is gone once it has been deleted, so there is nothing left for the button to act
    // on.
    EXPECT_FALSE(kind<QPushButton>(blatt, "Löschen")->isEnabled());

    kind<QPushButton>(blatt, "Fertig")->click();
    fenster::abarbeiten();
    // Closing has to clear both sides: the window's dialog and the model's record of which sheet
    // is open.
    EXPECT_EQ(v.taktstrichBlatt(), nullptr);
    EXPECT_FALSE(a->m->taktstrichBlatt().has_value());
}

TEST_F(TaktstrichAnsichtTest, LeereSpurZeigtDenHinweis) {
    Startwache wache;
    fenster::Modell m;
    Hauptansicht v(*m.m, taktstrichAnsichtTestUmfeld(wache));
    v.resize(1040, 840);
    v.show();
    fenster::abarbeiten();
    // Tracks count from 0 in the model and from 1 in the title, so 1 appears as "Spur 2". The
    // state is set directly here, without the call the other test uses for opening.
    m.m->taktstrichBlattSetzen(TaktstrichBlatt{1});
    QDialog* blatt = v.taktstrichBlatt();
    ASSERT_NE(blatt, nullptr);
    fenster::abarbeiten();
    EXPECT_EQ(kind<QLabel>(blatt, "taktstrichTitel")->text(), "Spur 2: Taktstriche");
    auto* leer = kind<QLabel>(blatt, "taktstrichLeer");
    ASSERT_NE(leer, nullptr);
    EXPECT_TRUE(leer->isVisible());
    EXPECT_EQ(leer->text(), "Die Spur ist leer oder hat kein Tempo.");
    // The canvas still exists for an empty track and is merely hidden, so it can be looked up as
    // usual.
    EXPECT_FALSE(kind<TaktstrichLeinwand>(blatt, "taktstrichWellenform")->isVisible());
    EXPECT_FALSE(kind<QPushButton>(blatt, "Eins an die Nadel")->isEnabled());
    EXPECT_FALSE(kind<QPushButton>(blatt, "Zurück auf Automatik")->isEnabled());
    EXPECT_TRUE(kind<QPushButton>(blatt, "Fertig")->isDefault());
    EXPECT_TRUE(kind<QLabel>(blatt, "taktstrichHilfe")->text().contains("mit Alt"));
}

TEST_F(TaktstrichAnsichtTest, GitterUndSchilder) {
    // Eight lines: 32 grid lines; 0 and 16 brightest, every fourth medium.
    for (int64_t i = 0; i < 32; ++i) {
        // The order of the tests matters, since a multiple of 16 is also a multiple of 4: 16 gives
        // 0.28, 4 gives 0.16 and 5 gives 0.07. With four grid lines per beat, 16 of them span a
        // bar.
        const double erwartet = i % 16 == 0 ? 0.28 : i % 4 == 0 ? 0.16 : 0.07;
        EXPECT_EQ(TaktstrichLeinwand::gitterDeckkraft(i), erwartet) << i;
    }
    const QRectF schild = TaktstrichLeinwand::schildFeld(18);
    // The label is 30 wide and centred on the line's x: 18 - 15 = 3. With its top at 2 and a
    // height of 18, the middle lies at 2 + 9 = 11.
    EXPECT_EQ(schild, QRectF(3, 2, 30, 18));
    EXPECT_EQ(schild.center().y(), 11.0);
}
