/*
 * Lets the user place a crossfader between -1 and 1 and choose its curve. Mouse and assistive
 * technology both end in CrossfaderAnsicht::setzen, which limits the position, passes it to the
 * model together with the stored curve and repaints the strip if it moved. The curve lives in its
 * setting alone: the picker writes it there, and a change made elsewhere comes back through the
 * settings' signal. stellung_ is the view's copy of the model's position and is brought up to date
 * when the view is shown. The plate behind the controls is painted from a kept image.
 */
#include "CrossfaderAnsicht.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "Einstellungen.h"
#include "Segmentwahl.h"
#include "Studio.h"

namespace {

constexpr double kRandSeite = 12.0;
constexpr double kRandOben = 6.0;
// Between the picker's row and the fader; the next one separates the side labels from the picker.
constexpr double kCrossfaderAnsichtAbstand = 5.0;
constexpr double kZeilenAbstand = 8.0;

// Used both for measuring the labels in anordnen and for painting them, so the room kept free fits
// the text.
QFont seitenSchrift() {
    QFont f;
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

// The fader strip: groove, centre mark and knob. Reports presses, drags
// and double clicks to its view.
class Faderbahn : public QWidget {
public:
    explicit Faderbahn(CrossfaderAnsicht* ansicht) : QWidget(ansicht), ansicht_(ansicht) {
        // zugangFabrik recognises the strip by this very name; renamed here alone, it would lose
        // its slider interface.
        setObjectName(QStringLiteral("crossfaderRegler"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        setAccessibleName(tr("Crossfader"));
        setToolTip(tr("Crossfader: links nur Teller 1 und 3, rechts nur 2 und 4, in der Mitte beide. Wirkt auf das, "
                      "was du hörst, und auf die Session, nicht auf „Alle Spuren exportieren“. Doppelklick = Mitte"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width(), h = height();
        const double k = CrossfaderAnsicht::kFaderKnopfBreite;
        // Groove over the knob centre's travel.
        QPainterPath rinne;
        // Inset by half a knob at each side, so the knob's centre meets the groove's ends at -1
        // and 1. The max keeps the width from going negative in a very narrow strip.
        rinne.addRoundedRect(QRectF(k / 2, (h - 6) / 2, std::max(w - k, 0.0), 6), 3, 3);
        p.fillPath(rinne, QColor(0, 0, 0, 140));
        p.fillRect(QRectF(w / 2, (h - 14) / 2, 1, 14), QColor(255, 255, 255, 102));

        // The knob's left edge: 0 at position -1, half of the free travel at 0 and w - k at 1.
        // stellungBei is the inverse, so the two must change together.
        const double x = (w - k) * (ansicht_->stellung() + 1.0) / 2.0;
        const QRectF knopf(x, (h - 22) / 2, k, 22);
        QPainterPath form;
        form.addRoundedRect(knopf, 4, 4);
        // Shadow: black at 0.5, blur 2, one point down.
        for (int i = 2; i >= 1; --i) {
            // The wider, fainter shape comes first (i = 2: one point out, alpha 40), then the
            // narrower, stronger one (i = 1: half a point out, alpha 64), so the shadow darkens
            // towards the knob.
            QPainterPath schatten;
            schatten.addRoundedRect(knopf.translated(0, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), 4 + i * 0.5,
                                    4 + i * 0.5);
            p.fillPath(schatten, QColor(0, 0, 0, 40 + 24 * (2 - i)));
        }
        QLinearGradient metall(knopf.topLeft(), knopf.bottomLeft());
        metall.setColorAt(0, Studio::metallHell);
        metall.setColorAt(1, Studio::metallDunkel);
        p.fillPath(form, metall);
        p.fillRect(QRectF(knopf.center().x() - 1, knopf.center().y() - 6, 2, 12), QColor(0, 0, 0, 153));
        p.strokePath(form, QPen(QColor(255, 255, 255, 64), 1.0));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        zieht_ = true;
        // The knob's centre jumps to the pointer at once, with no grab offset, even when the press
        // lands on the knob's edge.
        ansicht_->setzen(CrossfaderAnsicht::stellungBei(e->position().x(), width()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!zieht_) return;
        ansicht_->setzen(CrossfaderAnsicht::stellungBei(e->position().x(), width()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) zieht_ = false;
    }
    // Back to the middle; the rest of this press moves nothing.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        zieht_ = false;
        // The first press of the double click has already moved the fader to the pointer; this
        // takes it back.
        ansicht_->setzen(0.0);
    }

private:
    CrossfaderAnsicht* ansicht_;
    bool zieht_ = false;
};

// The fader as one adjustable slider: "Crossfader", valued "Mitte" or a
// signed percentage; increment and decrement move it by a tenth.
class FaderZugang : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    FaderZugang(QWidget* bahn, CrossfaderAnsicht* ansicht)
        : QAccessibleWidget(bahn, QAccessible::Slider), ansicht_(ansicht) {}

    void* interface_cast(QAccessible::InterfaceType art) override {
        if (art == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(art);
    }
    // Only the value text is replaced, so a reader hears "Mitte" or a percentage instead of a bare
    // fraction. Name and description still come from the widget.
    QString text(QAccessible::Text art) const override {
        if (art == QAccessible::Value && ansicht_) return CrossfaderAnsicht::zugangsWert(ansicht_->stellung());
        return QAccessibleWidget::text(art);
    }
    QStringList actionNames() const override {
        return {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()};
    }
    // The steps go through setzen, so they stop at -1 and 1. Its zone around the middle also
    // swallows rounding leftovers: three decrements from 0.3 leave a tiny remainder, which becomes
    // exactly 0 and reads "Mitte".
    void doAction(const QString& name) override {
        if (!ansicht_) return;
        if (name == QAccessibleActionInterface::increaseAction()) ansicht_->setzen(ansicht_->stellung() + 0.1);
        if (name == QAccessibleActionInterface::decreaseAction()) ansicht_->setzen(ansicht_->stellung() - 0.1);
    }
    QVariant currentValue() const override { return ansicht_ ? ansicht_->stellung() : 0.0; }
    void setCurrentValue(const QVariant& wert) override {
        bool ok = false;
        const double w = wert.toDouble(&ok);
        // No range check is needed here: setzen clamps large values and turns NaN into the middle.
        if (ok && ansicht_) ansicht_->setzen(w);
    }
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return -1.0; }
    QVariant minimumStepSize() const override { return 0.1; }

private:
    // Becomes null when the view is destroyed, hence the tests before each use.
    QPointer<CrossfaderAnsicht> ansicht_;
};

// Tells the strip by its object name and its parent's class, because Faderbahn declares no
// Q_OBJECT and qobject_cast cannot single it out. Null leaves other objects to the other
// factories.
QAccessibleInterface* zugangFabrik(const QString&, QObject* objekt) {
    auto* w = qobject_cast<QWidget*>(objekt);
    if (!w || w->objectName() != QLatin1String("crossfaderRegler")) return nullptr;
    if (auto* ansicht = qobject_cast<CrossfaderAnsicht*>(w->parentWidget())) return new FaderZugang(w, ansicht);
    return nullptr;
}

}  // namespace

CrossfaderAnsicht::CrossfaderAnsicht(AppModell& modell, QWidget* eltern)
    : QWidget(eltern), modell_(modell), kurve_(new Segmentwahl(this)), fader_(nullptr) {
    static const bool zugang = (QAccessible::installFactory(zugangFabrik), true);
    (void)zugang;
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    fader_ = new Faderbahn(this);

    kurve_->setObjectName(QStringLiteral("crossfaderKurve"));
    kurve_->setAccessibleName(tr("Kurve"));
    kurve_->kleinSetzen(true);
    // The first string of each pair is what gets stored and what kurveAus compares, so it has to
    // match there; the second is only shown.
    kurve_->optionenSetzen({{QStringLiteral("weich"), tr("Weich")},
                            {QStringLiteral("mittel"), tr("Mittel")},
                            {QStringLiteral("hart"), tr("Hart")}});
    kurve_->setToolTip(tr("Kurve: weich zum Mischen (Mitte −3 dB), mittel (Mitte beide voll), hart zum "
                          "Cut-Scratchen (schaltet am Rand um)"));
    kurve_->gewaehlt = [this](const QString& name) {
        // Takes effect at once with the current position; the knob stays.
        Einstellungen::crossfaderKurve.schreiben(name);
        kurveZeigen();
        modell_.crossfaderStellen(modell_.crossfader(), kurveAus(name));
    };
    // The signal covers all settings, so the key is compared. With `this` as context the
    // connection ends together with the view.
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this, [this](const QString& schluessel) {
        if (schluessel == QLatin1String(Einstellungen::crossfaderKurve.schluessel())) kurveZeigen();
    });
    kurveZeigen();
    resize(300, 58);
}

// Half the width gives 0 and half a knob from the left gives -1. Pointers further out give values
// beyond ±1, which begrenzt cuts off. The lower bound of 1 avoids a division by zero when the
// strip is no wider than the knob.
double CrossfaderAnsicht::stellungBei(double x, double breite) {
    return (x - kFaderKnopfBreite / 2) / std::max(breite - kFaderKnopfBreite, 1.0) * 2.0 - 1.0;
}

// Positions closer than 0.02 to the middle snap to exactly 0, so the middle is easy to hit by
// hand: 0.015 becomes 0, while 0.02 stays. NaN also ends in the middle, as clamping would let it
// through.
double CrossfaderAnsicht::begrenzt(double x) {
    if (std::isnan(x) || std::abs(x) < 0.02) return 0.0;
    return std::max(std::min(x, 1.0), -1.0);
}

// Any name other than the two tested gives the middle curve, so an unknown stored text still
// yields a valid one.
Crossfader::Kurve CrossfaderAnsicht::kurveAus(const QString& name) {
    if (name == QLatin1String("weich")) return Crossfader::Kurve::weich;
    if (name == QLatin1String("hart")) return Crossfader::Kurve::hart;
    return Crossfader::Kurve::mittel;
}

QString CrossfaderAnsicht::zugangsWert(double stellung) {
    // The exact comparison works because begrenzt produces a true 0 for the middle. Otherwise the
    // sign is always written: 0.25 reads "+25 %" and -0.1 reads "-10 %".
    if (stellung == 0.0) return tr("Mitte");
    char text[32];
    std::snprintf(text, sizeof text, "%+.0f %%", stellung * 100.0);
    return QString::fromLatin1(text);
}

void CrossfaderAnsicht::setzen(double x) {
    const double v = begrenzt(x);
    const bool neu = v != stellung_;
    stellung_ = v;
    // Called even when the position is unchanged, so the model receives the position and the
    // stored curve each time. Only the repaint and the accessible event are saved.
    modell_.crossfaderStellen(v, kurveAus(Einstellungen::crossfaderKurve.lesen()));
    if (!neu) return;
    fader_->update();
    if (QAccessible::isActive()) {
        // Sent for the strip and not for this view, since the slider interface belongs to the
        // strip.
        QAccessibleValueChangeEvent e(fader_, stellung_);
        QAccessible::updateAccessibility(&e);
    }
}

void CrossfaderAnsicht::kurveZeigen() { kurve_->auswahlSetzen(Einstellungen::crossfaderKurve.lesen()); }

void CrossfaderAnsicht::showEvent(QShowEvent* ereignis) {
    QWidget::showEvent(ereignis);
    // Takes over a position the model received while the view was hidden. It only reads, so
    // showing the view never moves the sound.
    if (stellung_ != modell_.crossfader()) {
        stellung_ = modell_.crossfader();
        fader_->update();
    }
}

void CrossfaderAnsicht::resizeEvent(QResizeEvent*) { anordnen(); }

void CrossfaderAnsicht::anordnen() {
    // A centred column of the header row and the fader, spacing 5, padded
    // 12 at the sides and 6 above and below.
    const double innen = std::max(width() - 2 * kRandSeite, 0.0);
    const double zeile = kurve_->sizeHint().height();
    const double hoehe = zeile + kCrossfaderAnsichtAbstand + kFaderHoehe;
    // Centred when there is height to spare, otherwise held at the upper padding.
    const double oben = std::max(kRandOben, (height() - hoehe) / 2.0);
    const QFontMetricsF m(seitenSchrift());
    const double seite = m.horizontalAdvance(QStringLiteral("1 · 3"));
    // Label room is kept on both sides, so the picker stays centred and never runs under the text.
    // At width 300 the inside is 276; with labels 30 wide, 276 - 60 - 16 = 200 remain, and a
    // picker of 160 starts at 12 + 58 = 70.
    const double platz = std::max(innen - 2 * seite - 2 * kZeilenAbstand, 0.0);
    const double wahl = std::min(static_cast<double>(kurve_->sizeHint().width()), platz);
    kurve_->setGeometry(QRectF(kRandSeite + (innen - wahl) / 2.0, oben, wahl, zeile).toRect());
    fader_->setGeometry(QRectF(kRandSeite, oben + zeile + kCrossfaderAnsichtAbstand, innen, kFaderHoehe).toRect());
    // The kept image holds the labels at the picker's old height, so it has to be drawn again
    // after the picker moves.
    speicher_.verwerfen();
}

void CrossfaderAnsicht::paintEvent(QPaintEvent*) {
    QPainter ziel(this);
    // The strip is see-through, so each move of the knob repaints this ground too; the kept image
    // makes that a mere copy. Only things that do not change with position or curve may be drawn
    // in here.
    speicher_.zeichnen(*this, ziel, [this](QPainter& p) {
        // Half a point inwards, so the outline, one point wide, lies fully inside the widget and
        // is not cut at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath platte;
        platte.addRoundedRect(r, 12, 12);
        p.fillPath(platte, QColor(0, 0, 0, 46));
        p.strokePath(platte, QPen(QColor(255, 255, 255, 31), 1.0));
        // The side labels, level with the picker.
        const QRectF zeile(kRandSeite, kurve_->geometry().top(), std::max(width() - 2 * kRandSeite, 0.0),
                           kurve_->geometry().height());
        p.setFont(seitenSchrift());
        p.setPen(Studio::textSchwach);
        p.drawText(zeile, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("1 · 3"));
        p.drawText(zeile, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("2 · 4"));
    });
}
