/*
 * Builds the sheet on which the bar lines of one track are edited and keeps its controls in step
 * with the editor object. Buttons, the delete keys, the menu and two model signals first change
 * the editor, then call the common refresh, which fetches status text, enabled states and menu
 * entries from it. The canvas works on the same editor and reports its changes by a signal that
 * leads to the same refresh. The editor loads its data each time the sheet is shown.
 */
#include "TaktstrichAnsicht.h"

#include <QApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QFontDatabase>

#include "Beschriftung.h"
#include "Studio.h"
#include "TaktstrichLeinwand.h"
#include "Tastenbelegung.h"

QRectF TaktstrichAnsicht::rahmen;
// Shared by all instances; holds the status text most recently written by the delayed call in
// zustandText.
QString TaktstrichAnsicht::letzterZustand;

namespace {

enum class Bildchen { pfeilLinks, pfeilRechts, loeschenLinks };

// The three small pictures of the control row, painted so they need no icon theme.
QIcon bildchen(Bildchen art) {
    constexpr int seite = 16;
    // Twice the pixels with a device pixel ratio of 2 keeps the picture sharp on dense screens,
    // while the coordinates below still run from 0 to 16. The ratio must be set before the painter
    // opens the pixmap.
    QPixmap bild(seite * 2, seite * 2);
    bild.setDevicePixelRatio(2);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Studio::text, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (art) {
        case Bildchen::pfeilLinks:
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            p.drawPolyline(QPolygonF({QPointF(7, 4), QPointF(3, 8), QPointF(7, 12)}));
            break;
        case Bildchen::pfeilRechts:
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            p.drawPolyline(QPolygonF({QPointF(9, 4), QPointF(13, 8), QPointF(9, 12)}));
            break;
        case Bildchen::loeschenLinks:
            // A tag pointing left with a cross in it.
            p.drawPolygon(QPolygonF({QPointF(1.5, 8), QPointF(5.5, 3.5), QPointF(14.5, 3.5), QPointF(14.5, 12.5),
                                     QPointF(5.5, 12.5)}));
            p.drawLine(QPointF(7.5, 6), QPointF(11.5, 10));
            p.drawLine(QPointF(11.5, 6), QPointF(7.5, 10));
            break;
    }
    return QIcon(bild);
}

QPushButton* taktstrichAnsichtKnopf(const QString& text, const QString& hilfe, QWidget* eltern) {
    auto* k = new QPushButton(Beschriftung::woertlich(text), eltern);
    k->setToolTip(hilfe);
    // A click leaves the keyboard focus with the sheet, so the delete keys still reach
    // keyPressEvent afterwards.
    k->setFocusPolicy(Qt::NoFocus);
    // In a dialog a push button may otherwise become the default by itself; Return belongs to the
    // one button marked as default below.
    k->setAutoDefault(false);
    return k;
}

}  // namespace

QString TaktstrichAnsicht::name(int64_t strich, int64_t von) { return QString::fromStdString(strichName(strich, von)); }

TaktstrichAnsicht::TaktstrichAnsicht(AppModell& modell, int64_t spur, QWidget* eltern)
    : QWidget(eltern), modell_(modell), editor_(modell, spur, [] { QApplication::beep(); }) {
    setObjectName(QStringLiteral("taktstrichAnsicht"));
    // 860 by 400 for the content, plus the margin of 18 on both sides; change the two together.
    setMinimumSize(860 + 36, 400 + 36);
    // The sheet takes the keyboard: the delete key removes the marked range,
    // Return passes on to the sheet's default button.
    setFocusPolicy(Qt::StrongFocus);

    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(18, 18, 18, 18);
    lage->setSpacing(10);

    // Tracks count from 0 in the code and from 1 on screen.
    auto* titel = new QLabel(QStringLiteral("Spur %1: Taktstriche").arg(spur + 1), this);
    titel->setObjectName(QStringLiteral("taktstrichTitel"));
    QFont titelSchrift = titel->font();
    titelSchrift.setBold(true);
    titelSchrift.setPointSizeF(titelSchrift.pointSizeF() * 1.2);
    titel->setFont(titelSchrift);
    lage->addWidget(titel);

    auto* hilfe = new QLabel(Tastenbelegung::lesbar(QStringLiteral(
                                 "Jeder Strich ist die Synchronisationsmarke eines Schlags. Zieh einen Strich auf den "
                                 "Schlag, der zu ihm gehört; die übrigen bleiben stehen. Beim Ziehen rastet er an "
                                 "erkannten Schlägen ein, mit ⌥ fein und ohne Einrasten. Doppelklick setzt einen Strich "
                                 "auf den Vorschlag zurück. Neben den Strichen ziehen markiert einen Bereich, ⌫ löscht "
                                 "ihn (z. B. Stille).")),
                             this);
    hilfe->setObjectName(QStringLiteral("taktstrichHilfe"));
    hilfe->setWordWrap(true);
    hilfe->setForegroundRole(QPalette::PlaceholderText);
    lage->addWidget(hilfe);

    // With data: the area over its status line; without: the notice.
    auto* mitteFeld = new QWidget(this);
    mitte_ = new QStackedLayout(mitteFeld);
    auto* mitDaten = new QWidget(mitteFeld);
    auto* mitDatenLage = new QVBoxLayout(mitDaten);
    mitDatenLage->setContentsMargins(0, 0, 0, 0);
    mitDatenLage->setSpacing(10);
    // Canvas and sheet share this one editor, so a change made in either is seen by both.
    leinwand_ = new TaktstrichLeinwand(editor_, mitDaten);
    mitDatenLage->addWidget(leinwand_, 1);
    zustand_ = new QLabel(mitDaten);
    zustand_->setObjectName(QStringLiteral("taktstrichZustand"));
    QFont fest = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    zustand_->setFont(fest);
    zustand_->setForegroundRole(QPalette::PlaceholderText);
    mitDatenLage->addWidget(zustand_);
    auto* leer = new QLabel(QStringLiteral("Die Spur ist leer oder hat kein Tempo."), mitteFeld);
    leer->setObjectName(QStringLiteral("taktstrichLeer"));
    leer->setMinimumHeight(220);
    leer->setAlignment(Qt::AlignCenter);
    leer->setForegroundRole(QPalette::PlaceholderText);
    // The order fixes the page numbers that auffrischen switches between: 0 is the notice, 1 the
    // canvas with its status line.
    mitte_->addWidget(leer);
    mitte_->addWidget(mitDaten);
    lage->addWidget(mitteFeld, 1);

    auto* reihe = new QHBoxLayout;
    auto* frueher = taktstrichAnsichtKnopf(QStringLiteral("Alle 1 ms früher"),
                          QStringLiteral("Alle Taktstriche gemeinsam 1 ms früher: schiebt die Spur fein gegen das Raster"),
                          this);
    frueher->setIcon(bildchen(Bildchen::pfeilLinks));
    auto* spaeter = taktstrichAnsichtKnopf(QStringLiteral("Alle 1 ms später"),
                          QStringLiteral("Alle Taktstriche gemeinsam 1 ms später: schiebt die Spur fein gegen das Raster"),
                          this);
    spaeter->setIcon(bildchen(Bildchen::pfeilRechts));
    eins_ = taktstrichAnsichtKnopf(QStringLiteral("Eins an die Nadel"),
                  QStringLiteral("Eins an die Nadel: einen Taktstrich zur neuen Eins machen; der Inhalt dreht sich so, "
                                 "dass der Takt dort beginnt"),
                  this);
    // With a menu set, a click opens it, so this button needs no clicked connection. The entries
    // come from einsMenueBauen.
    eins_->setMenu(new QMenu(eins_));
    loeschen_ = taktstrichAnsichtKnopf(QStringLiteral("Löschen"), Tastenbelegung::lesbar(QStringLiteral("Markierung löschen (⌫)")), this);
    loeschen_->setIcon(bildchen(Bildchen::loeschenLinks));
    automatik_ = taktstrichAnsichtKnopf(QStringLiteral("Zurück auf Automatik"),
                       QStringLiteral("Eigene Taktstriche verwerfen und wieder die erkannten nehmen"), this);
    auto* fertigKnopf = taktstrichAnsichtKnopf(QStringLiteral("Fertig"), QStringLiteral("Blatt schliessen (Return); Änderungen gelten schon"), this);
    fertigKnopf->setDefault(true);
    // The object name follows the visible label, so rewording a button also changes the name it is
    // found by.
    for (QPushButton* k : {frueher, spaeter, eins_, loeschen_, automatik_, fertigKnopf}) k->setObjectName(k->text());
    reihe->addWidget(frueher);
    reihe->addWidget(spaeter);
    reihe->addWidget(eins_);
    reihe->addStretch(1);
    reihe->addWidget(loeschen_);
    reihe->addWidget(automatik_);
    reihe->addWidget(fertigKnopf);
    lage->addLayout(reihe);

    connect(frueher, &QPushButton::clicked, this, [this] {
        // Negative is earlier, positive later; both buttons move by the same step.
        editor_.alleVerschieben(-TaktstrichEditor::kVerschiebeSchritt);
        auffrischen();
    });
    connect(spaeter, &QPushButton::clicked, this, [this] {
        editor_.alleVerschieben(TaktstrichEditor::kVerschiebeSchritt);
        auffrischen();
    });
    connect(loeschen_, &QPushButton::clicked, this, [this] {
        editor_.markierungLoeschen();
        auffrischen();
    });
    connect(automatik_, &QPushButton::clicked, this, [this] {
        editor_.zurueckAufAutomatik();
        auffrischen();
    });
    connect(fertigKnopf, &QPushButton::clicked, this, &TaktstrichAnsicht::fertig);
    connect(leinwand_, &TaktstrichLeinwand::geaendert, this, &TaktstrichAnsicht::auffrischen);
    // The editor has to take in the reload first, since the refresh shows what the editor holds.
    connect(&modell_, &AppModell::taktstrichNeuGeaendert, this, [this] {
        editor_.neuGeladen();
        auffrischen();
    });
    // The model can ask for the deletion as well; it takes the same path as the button and the
    // keys.
    connect(&modell_, &AppModell::markierungLoeschenGeaendert, this, [this] {
        editor_.markierungLoeschen();
        auffrischen();
    });
    // Sets page, button states and menu before the sheet is first shown.
    auffrischen();
}

void TaktstrichAnsicht::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Loading comes before the refresh, which would otherwise show the state from before this
    // showing. The focus is taken last so that the delete keys work without a click first.
    editor_.laden();
    auffrischen();
    setFocus(Qt::OtherFocusReason);
}

void TaktstrichAnsicht::keyPressEvent(QKeyEvent* e) {
    const bool loeschTaste = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
    // The button's enabled state doubles as the test for a marked range. Everything else goes to
    // the base class, which ignores it, so the event travels on to the parent; that is how Return
    // reaches the default button. A delete key with a modifier is passed on too.
    if (!loeschTaste || e->modifiers() != Qt::NoModifier || !loeschen_->isEnabled()) {
        QWidget::keyPressEvent(e);
        return;
    }
    editor_.markierungLoeschen();
    auffrischen();
}

QString TaktstrichAnsicht::zustandText() {
    const QString text = QString::fromStdString(editor_.zustandZeile());
    // Runs on a later pass of the event loop, not during the refresh. The text is captured by copy
    // and the context is the application, so the call does not depend on this view still existing.
    QTimer::singleShot(0, qApp, [text] { letzterZustand = text; });
    return text;
}

void TaktstrichAnsicht::auffrischen() {
    const auto& d = editor_.daten();
    // Without data the notice is shown and the status label keeps its old text, hidden on the
    // other page.
    mitte_->setCurrentIndex(d ? 1 : 0);
    if (d) {
        zustand_->setText(zustandText());
        leinwand_->setAccessibleName(QStringLiteral("Wellenform mit %1 Taktstrichen").arg(d->striche.size()));
    }
    einsMenueBauen();
    // keyPressEvent relies on this state, so every change to the marked range has to be followed
    // by a refresh.
    loeschen_->setEnabled(editor_.markierung().has_value());
    automatik_->setEnabled(editor_.eigeneStriche());
    leinwand_->update();
}

void TaktstrichAnsicht::einsMenueBauen() {
    const auto& d = editor_.daten();
    const int64_t n = d ? static_cast<int64_t>(d->striche.size()) : 0;
    // With fewer than two lines there is no choice to make.
    eins_->setEnabled(n >= 2);
    QMenu* menue = eins_->menu();
    // An entry depends only on its index and the number of lines, so an equal count means the menu
    // still fits. Moving a line therefore rebuilds nothing, while going from 5 lines to 4 renews
    // every entry, as each name is formed with the count.
    if (menue->actions().size() == n) return;
    menue->clear();
    for (int64_t i = 0; i < n; ++i)
        menue->addAction(Beschriftung::woertlich(QStringLiteral("Strich %1 wird die Eins").arg(name(i, n))), this, [this, i] {
            // The index is captured by value when the menu is built; it stays valid because a
            // changed count rebuilds the entries.
            editor_.einsSetzen(i);
            auffrischen();
        });
}
