/*
 * Paints small round buttons and stacks three of them, with a slot below, into a column for one
 * track. A click only calls the model; the buttons change when the model's signal leads back to
 * anzeigen(), which reads the track's record and sets content, light, enabled state and opacity.
 * The button setters return early if nothing changes, and otherwise discard what speicher_ holds
 * before asking for a repaint. Skipping the discard would risk showing the old look.
 */
#include "Tellerknoepfe.h"

#include <QPainter>
#include <QVBoxLayout>

#include "AppModell.h"
#include "Studio.h"

RunderKnopf::RunderKnopf(QWidget* eltern) : QAbstractButton(eltern) {
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(28, 28);
}

void RunderKnopf::inhaltSetzen(const QString& text) {
    // Setting a symbol leaves the old text in place, so equal text alone does not mean equal
    // content. After "33", a symbol and "33" again, the symbol still has to go.
    if (!symbol_ && text == this->text()) return;
    symbol_.reset();
    setText(text);
    speicher_.verwerfen();
    update();
}

void RunderKnopf::inhaltSetzen(Symbolzeichner::Symbol symbol) {
    // An empty optional equals no symbol, so the first symbol set gets through.
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    speicher_.verwerfen();
    update();
}

void RunderKnopf::leuchtenSetzen(bool an, const QColor& farbe, double deckkraft) {
    if (an == an_ && farbe == farbe_ && deckkraft == leuchtDeckkraft_) return;
    an_ = an;
    farbe_ = farbe;
    leuchtDeckkraft_ = deckkraft;
    speicher_.verwerfen();
    update();
}

void RunderKnopf::deckkraftSetzen(double deckkraft) {
    if (deckkraft == deckkraft_) return;
    deckkraft_ = deckkraft;
    speicher_.verwerfen();
    update();
}

void RunderKnopf::paintEvent(QPaintEvent*) {
    QPainter ziel(this);
    speicher_.zeichnen(*this, ziel, [this](QPainter& p) {
    p.setOpacity(deckkraft_);
    // The outline is 1 wide and centred on the edge. Half a point of inset keeps it inside the
    // widget: the disc runs from 0.5 to 27.5, the line from 0 to 28.
    const QRectF scheibe = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor grund = an_ ? farbe_ : QColor(0, 0, 0);
    // The opacity of the whole button multiplies with this alpha: lit at 0.75 on a track that is
    // not playing (0.45), the disc is filled at about 0.34.
    grund.setAlphaF(static_cast<float>(an_ ? leuchtDeckkraft_ : 0.35));
    p.setPen(QPen(QColor(255, 255, 255, 46), 1.0));
    p.setBrush(grund);
    p.drawEllipse(scheibe);
    const QColor inhalt = an_ ? QColor(Qt::black) : Studio::text;
    if (symbol_) {
        // 9 + 10 + 9 = 28 centres the symbol; these numbers depend on the fixed size set in the
        // constructor.
        Symbolzeichner::zeichne(p, *symbol_, QRectF(9, 9, 10, 10), inhalt);
    } else {
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(inhalt);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    });
}

namespace {

// Texts set on every change of the track; unchanged ones are left alone, so
// assistive technology hears only real changes.
void beschriften(QWidget* w, const QString& name, const QString& hilfe) {
    if (w->accessibleName() != name) w->setAccessibleName(name);
    if (w->toolTip() != hilfe) w->setToolTip(hilfe);
}

}  // namespace

Tellerknoepfe::Tellerknoepfe(AppModell& modell, int spur, QWidget* eltern)
    : QWidget(eltern),
      modell_(modell),
      spur_(spur),
      farbe_(Studio::akzent),
      platte_(new RunderKnopf(this)),
      bremsen_(new RunderKnopf(this)),
      backspin_(new RunderKnopf(this)),
      kiste_(new QWidget(this)) {
    // Object names count from 1, spur_ from 0: track 0 has "platte1".
    const QString n = QString::number(spur + 1);
    platte_->setObjectName(QStringLiteral("platte") + n);
    platte_->setToolTip(tr("Plattengeschwindigkeit 33 / 45 / ½ (Tonhöhe folgt, wie am Plattenspieler)"));
    bremsen_->setObjectName(QStringLiteral("bremsen") + n);
    backspin_->setObjectName(QStringLiteral("backspin") + n);
    backspin_->inhaltSetzen(Symbolzeichner::Symbol::zurueckdrehen);
    backspin_->setToolTip(tr("Backspin: Platte zurückdrehen, auf der Eins im Takt wieder einsetzen"));
    backspin_->setAccessibleName(tr("Backspin"));
    // Placeholder of the crate button, the same size.
    kiste_->setObjectName(QStringLiteral("kiste") + n);
    kiste_->setFixedSize(28, 28);

    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(8);
    // Equal stretches above and below keep the column vertically centred when the widget is taller
    // than its buttons.
    stapel->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(platte_), static_cast<QWidget*>(bremsen_),
                       static_cast<QWidget*>(backspin_), kiste_})
        stapel->addWidget(w, 0, Qt::AlignHCenter);
    stapel->addStretch(1);

    // The next factor is derived from the model's speed at the moment of the click, not from the
    // text on the button.
    connect(platte_, &QAbstractButton::clicked, this,
            [this] { modell_.plattenFaktor(spur_, naechsterFaktor(modell_.spur(spur_).platte)); });
    connect(bremsen_, &QAbstractButton::clicked, this, [this] { modell_.bremsen(spur_); });
    connect(backspin_, &QAbstractButton::clicked, this, [this] { modell_.backspin(spur_); });
    // The signal carries the index of the changed track, and each column reacts to its own.
    connect(&modell_, &AppModell::spurGeaendert, this, [this](int i) {
        if (i == spur_) anzeigen();
    });
    anzeigen();
}

void Tellerknoepfe::kisteEinsetzen(QWidget* knopf) {
    // Passing the widget already in the slot must stop here, since the code below deletes the
    // current occupant.
    if (!knopf || knopf == kiste_) return;
    auto* stapel = static_cast<QVBoxLayout*>(layout());
    knopf->setParent(this);
    // replaceWidget hands back the old layout item, which the caller must delete; the old widget
    // is not part of it and is deleted separately. Pointers obtained earlier from kistenPlatz()
    // are invalid afterwards.
    delete stapel->replaceWidget(kiste_, knopf);
    delete kiste_;
    kiste_ = knopf;
    // setParent hides a widget, so it has to be shown again.
    kiste_->show();
}

QString Tellerknoepfe::plattenText(double platte) {
    // Ranges, not exact values: 1.35 reads "45", 0.5 reads "½", and anything from 0.75 to 1.2
    // reads "33".
    if (platte > 1.2) return QStringLiteral("45");
    if (platte < 0.75) return QStringLiteral("½");
    return QStringLiteral("33");
}

double Tellerknoepfe::naechsterFaktor(double platte) {
    // Only exactly 1.0 moves on to 1.35. A value in between, such as 1.1, first returns to 1.0,
    // although the button reads "33" for both.
    if (platte == 1.0) return 1.35;
    if (platte > 1.2) return 0.5;
    return 1.0;
}

void Tellerknoepfe::farbeSetzen(const QColor& farbe) {
    if (farbe == farbe_) return;
    farbe_ = farbe;
    anzeigen();
}

void Tellerknoepfe::anzeigen() { anzeigen(modell_.spur(spur_)); }

void Tellerknoepfe::anzeigen(const SpurAnzeige& spur) {
    using Art = Schleifenspur::Kunststueck::Art;
    const Art trick = spur.kunststueck.art;
    const bool spielt = spur.zustand == Spurzustand::wiedergabe;
    // The three work while the track plays and while a brake runs or holds
    // it; they are dimmed whenever it does not play.
    const bool aktiv = spielt || trick == Art::bremsen || trick == Art::steht;
    const double deckkraft = spielt ? 1.0 : 0.45;

    const QString text = plattenText(spur.platte);
    platte_->inhaltSetzen(text);
    platte_->leuchtenSetzen(spur.platte != 1.0, farbe_, 0.75);
    // Hands the button its own tooltip back, so only the accessible name can change here.
    beschriften(platte_, tr("Plattengeschwindigkeit ") + text, platte_->toolTip());

    const bool anwerfen = trick == Art::bremsen || trick == Art::steht;
    bremsen_->inhaltSetzen(anwerfen ? Symbolzeichner::Symbol::spielen : Symbolzeichner::Symbol::stopp);
    // While the trick waits (wartetEins) the button is already lit but keeps the stop symbol and
    // the brake label.
    bremsen_->leuchtenSetzen(anwerfen || trick == Art::wartetEins, farbe_, 0.8);
    if (anwerfen) {
        beschriften(bremsen_, tr("Wieder anwerfen"), tr("Wieder anwerfen (mit Slip auf der Eins im Takt)"));
    } else {
        beschriften(bremsen_, tr("Bremsen"), tr("Bremsen: Motor aus, Platte läuft aus (Tape-Stop)"));
    }

    backspin_->leuchtenSetzen(trick == Art::backspin, farbe_, 0.8);

    for (RunderKnopf* k : {platte_, bremsen_, backspin_}) {
        k->setEnabled(aktiv);
        // The dimming has to be set separately, because paintEvent() does not look at the enabled
        // state.
        k->deckkraftSetzen(deckkraft);
    }
}
