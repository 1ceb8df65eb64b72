/*
 * Draws the meter strip and ties it to the live meter state and two settings. The timer calls
 * takt, which copies a changed state and asks the inner meter widget to repaint; that widget, like
 * the accessible rows, reads everything through vu(). Turning the knob or clicking the lamp only
 * writes a setting; the panel's own copies change when the settings notice reaches
 * einstellungGeaendert, so a change made elsewhere takes the same path.
 */
#include "FluoreszenzPanel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "AppModell.h"
#include "ChromKnopf.h"
#include "Einstellungen.h"
#include "Studio.h"

namespace {

// The label copies its palette and replaces only the text colour. It belongs to the parent given.
QLabel* beschriftung(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    QFont f;
    f.setPixelSize(9);
    f.setWeight(QFont::Medium);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Studio::grau(0.7));
    l->setPalette(pal);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The round chrome button with its small phosphor lamp.
class Lampenknopf : public QAbstractButton {
public:
    // Checkable, so a click flips the state by itself, and paintEvent reads the lamp from
    // isChecked().
    explicit Lampenknopf(QWidget* eltern) : QAbstractButton(eltern) {
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QLinearGradient ring(r.topLeft(), r.bottomRight());
        ring.setColorAt(0, Studio::grau(0.75));
        ring.setColorAt(1, Studio::grau(0.35));
        p.setPen(Qt::NoPen);
        p.setBrush(ring);
        p.drawEllipse(r);
        // A ring 3 wide remains visible, leaving a disc of 20 in the button of 26.
        const QRectF innen = r.adjusted(3, 3, -3, -3);
        QLinearGradient teller(0, innen.top(), 0, innen.bottom());
        teller.setColorAt(0, Studio::grau(0.45));
        teller.setColorAt(1, Studio::grau(0.22));
        p.setBrush(teller);
        p.drawEllipse(innen);
        const QRectF lampe(r.center() - QPointF(3, 3), QSizeF(6, 6));
        if (isChecked()) {
            // The glow: a soft halo of radius 3 round the lit lamp.
            QRadialGradient schein(r.center(), 6);
            QColor c = FluoreszenzVU::leuchtfarbe();
            c.setAlphaF(0.8f);
            // Position 0.5 of radius 6 is radius 3, the edge of the lamp. The glow is strongest
            // there and fades to nothing at 6; what lies further in is covered by the lamp drawn
            // afterwards.
            schein.setColorAt(0.5, c);
            c.setAlphaF(0);
            schein.setColorAt(1, c);
            p.setBrush(schein);
            p.drawEllipse(r.center(), 6, 6);
        }
        p.setBrush(isChecked() ? FluoreszenzVU::leuchtfarbe() : Studio::grau(0.2));
        p.drawEllipse(lampe);
    }
};

// The meter itself: the unlit and the fully lit picture once per size and
// brightness; each repaint copies the lit run of each row from the second.
class Anzeige : public QWidget {
public:
    // Only stores the reference, as the panel is still inside its own constructor at this point.
    Anzeige(const FluoreszenzPanel& panel, QWidget* eltern) : QWidget(eltern), panel_(panel) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumWidth(60);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const FluoreszenzVU vu = panel_.vu();
        const QSizeF groesse(size());
        // Geometry and segments depend on the size alone. Setting bildHell_ to -1 marks both
        // pictures as outdated, so the next check rebuilds them for the new size.
        if (groesse != geometrieFuer_) {
            geometrie_ = FluoreszenzVU::geometrie(groesse);
            segmente_ = FluoreszenzVU::segmente(geometrie_);
            geometrieFuer_ = groesse;
            bildHell_ = -1;
        }
        const double b = FluoreszenzVU::helligkeitWirksam(vu.helligkeit);
        const qreal dpr = devicePixelRatioF();
        // The pixel ratio is compared as well, since it changes when the window moves to a screen
        // with another scale. Level, peak hold and aktivEin_ are not compared: whatever depends on
        // them has to be drawn in leuchtZeichnen, not in these pictures.
        if (b != bildHell_ || bild_.devicePixelRatio() != dpr) {
            bild_ = QPixmap((groesse * dpr).toSize());
            // Set before the painter opens, so that it draws in widget coordinates. A meter of 300
            // by 80 at ratio 2 gets a pixmap of 600 by 160.
            bild_.setDevicePixelRatio(dpr);
            bild_.fill(Qt::transparent);
            QPainter q(&bild_);
            vu.grundZeichnen(q, geometrie_, segmente_);
            leuchten_ = vu.leuchtBild(geometrie_, segmente_, dpr);
            bildHell_ = b;
        }
        QPainter p(this);
        p.drawPixmap(0, 0, bild_);
        vu.leuchtZeichnen(p, geometrie_, segmente_, leuchten_);
    }

private:
    const FluoreszenzPanel& panel_;
    // A default QSizeF is invalid (-1 by -1) and equals no widget size, so the first paint always
    // computes the geometry.
    QSizeF geometrieFuer_;
    FluoreszenzVU::Geometrie geometrie_;
    std::vector<FluoreszenzVU::Segment> segmente_;
    QPixmap bild_;
    QImage leuchten_;
    double bildHell_ = -1;
};

// One row of the meter to assistive technology: a progress indicator over
// 0 … 1 showing how far the row is lit. It has no object of its own; the
// meter's interface owns it.
class VuZeileZugang : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    VuZeileZugang(QAccessibleInterface* eltern, const FluoreszenzPanel* panel, bool eingang)
        : eltern_(eltern), panel_(panel), eingang_(eingang) {}

    // panel_ turns null when the panel is destroyed, so a row still held by assistive technology
    // reports itself invalid instead of reading a dead object.
    bool isValid() const override { return !panel_.isNull() && eltern_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return eltern_->window(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return eltern_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text art) const override {
        if (art == QAccessible::Name) return eingang_ ? FluoreszenzPanel::tr("Eingang") : FluoreszenzPanel::tr("Summe");
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        // OUT above, IN below.
        const QRect r = eltern_->rect();
        // An odd height gives the extra pixel to the lower row: 41 becomes 20 above and 21 below.
        const int h = r.height() / 2;
        return eingang_ ? QRect(r.x(), r.y() + h, r.width(), r.height() - h) : QRect(r.x(), r.y(), r.width(), h);
    }
    QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = eltern_->state().invisible;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType art) override {
        // The cast to the second base matters: the result travels as a void pointer, and the
        // address of that base differs from that of the object.
        return art == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }
    QVariant currentValue() const override {
        if (panel_.isNull()) return 0.0;
        const VUStand s = panel_->vu().stand;
        // Capped to match the maximum of 1.0 reported below.
        return std::min(FluoreszenzVU::anteil(eingang_ ? s.ein : s.aus), 1.0);
    }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    // Not owned; the parent deletes its rows in its destructor, so this pointer outlives the row's
    // use of it.
    QAccessibleInterface* eltern_;
    QPointer<const FluoreszenzPanel> panel_;
    bool eingang_;
};

// The meter: a group of its two rows, "Summe" (OUT) and "Eingang" (IN).
class VuAnzeigeZugang : public QAccessibleWidget {
public:
    VuAnzeigeZugang(QWidget* anzeige, const FluoreszenzPanel* panel) : QAccessibleWidget(anzeige, QAccessible::Grouping) {
        // Index 0 is OUT and index 1 is IN, the order in which they lie on screen.
        for (int i = 0; i < 2; ++i)
            kinder_[i] = QAccessible::registerAccessibleInterface(new VuZeileZugang(this, panel, i == 1));
    }
    ~VuAnzeigeZugang() override {
        // Registered interfaces belong to Qt's accessibility cache and are released by their id,
        // not with delete.
        for (const QAccessible::Id k : kinder_) QAccessible::deleteAccessibleInterface(k);
    }
    int childCount() const override { return 2; }
    QAccessibleInterface* child(int i) const override {
        return i >= 0 && i < 2 ? QAccessible::accessibleInterface(kinder_[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* kind) const override {
        for (int i = 0; i < 2; ++i)
            if (QAccessible::accessibleInterface(kinder_[i]) == kind) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < 2; ++i)
            if (QAccessibleInterface* k = child(i); k && k->rect().contains(x, y)) return k;
        return nullptr;
    }

private:
    QAccessible::Id kinder_[2] = {0, 0};
};

// Qt offers objects of all kinds to an installed factory, and null means it is not responsible.
// Anzeige has no Q_OBJECT, so its class name cannot identify it; the object name does. The panel
// must also stay its direct parent: placed inside another container, the meter would lose its two
// rows.
QAccessibleInterface* vuZugangFabrik(const QString&, QObject* objekt) {
    if (!objekt || objekt->objectName() != QLatin1String("fluoreszenzAnzeige")) return nullptr;
    auto* panel = qobject_cast<FluoreszenzPanel*>(objekt->parent());
    auto* w = qobject_cast<QWidget*>(objekt);
    return panel && w ? new VuAnzeigeZugang(w, panel) : nullptr;
}

}  // namespace

FluoreszenzPanel::FluoreszenzPanel(AppModell& modell, QWidget* eltern, std::function<double()> uhr)
    : QWidget(eltern),
      modell_(modell),
      helligkeit_(Einstellungen::vuHelligkeit.lesen()),
      spitzeHalten_(Einstellungen::vuSpitzeHalten.lesen()),
      stand_(modell.live().vu) {
    knopf_ = new ChromKnopf(0.25, 1.0, this, std::move(uhr));
    // Done before wertGeaendert is connected, so the starting value cannot be written back to the
    // setting.
    knopf_->setzen(helligkeit_);
    knopf_->setToolTip(tr("Dimmer: Helligkeit der Anzeige (ziehen oder auf die Stellung klicken, Doppelklick = voll)"));
    knopf_->setAccessibleName(tr("Helligkeit der Pegelanzeige"));
    connect(knopf_, &ChromKnopf::wertGeaendert, this, [](double w) { Einstellungen::vuHelligkeit.schreiben(w); });

    auto* lampe = new Lampenknopf(this);
    lampe->setChecked(spitzeHalten_);
    lampe->setToolTip(tr("Peak Hold: Spitzenwert kurz festhalten"));
    lampe->setAccessibleName(tr("Spitzenhalter"));
    // Listens to clicked, which setChecked does not emit, so updating the lamp from the setting
    // never writes the setting again.
    connect(lampe, &QAbstractButton::clicked, this, [](bool an) { Einstellungen::vuSpitzeHalten.schreiben(an); });
    lampe_ = lampe;

    // A function-local static, so the factory is installed once per process however many panels
    // are created.
    static const bool zugang = (QAccessible::installFactory(vuZugangFabrik), true);
    (void)zugang;
    anzeige_ = new Anzeige(*this, this);
    anzeige_->setObjectName(QStringLiteral("fluoreszenzAnzeige"));

    // Builds a side column 46 wide with the control above its label, centred between two
    // stretches. Adding oben to the layout makes the column its parent in place of the panel.
    auto spalte = [this](QWidget* oben, const QString& text) {
        auto* s = new QWidget(this);
        s->setFixedWidth(46);
        auto* l = new QVBoxLayout(s);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(3);
        l->addStretch(1);
        l->addWidget(oben, 0, Qt::AlignHCenter);
        l->addWidget(beschriftung(text, s), 0, Qt::AlignHCenter);
        l->addStretch(1);
        return s;
    };
    auto* lage = new QHBoxLayout(this);
    lage->setContentsMargins(8, 0, 8, 0);
    lage->setSpacing(6);
    lage->addWidget(spalte(knopf_, tr("dimmer")));
    // The only stretch, so the meter takes the width that is left: for a panel of 300 that is 300
    // - 16 - 92 - 12 = 180.
    lage->addWidget(anzeige_, 1);
    lage->addWidget(spalte(lampe_, tr("peak hold")));

    // At most 30 steps a second: a precise timer at 34 ms never exceeds it.
    takt_.setTimerType(Qt::PreciseTimer);
    takt_.setInterval(34);
    connect(&takt_, &QTimer::timeout, this, &FluoreszenzPanel::takt);
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this,
            &FluoreszenzPanel::einstellungGeaendert);
}

void FluoreszenzPanel::aktivEinSetzen(bool aktiv) {
    if (aktiv == aktivEin_) return;
    aktivEin_ = aktiv;
    anzeige_->update();
}

// Matched by position, so the list has to follow the order FluoreszenzVU expects.
FluoreszenzVU FluoreszenzPanel::vu() const { return {stand_, true, aktivEin_, helligkeit_, spitzeHalten_}; }

void FluoreszenzPanel::takt() {
    const VUStand neu = modell_.live().vu;
    // An unchanged state ends here, so a steady meter causes no repaints although the timer runs
    // on.
    if (neu == stand_) return;
    stand_ = neu;
    anzeige_->update();
}

void FluoreszenzPanel::einstellungGeaendert(const QString& schluessel) {
    if (schluessel == QLatin1String(Einstellungen::vuHelligkeit.schluessel())) {
        helligkeit_ = Einstellungen::vuHelligkeit.lesen();
        knopf_->setzen(helligkeit_);
    } else if (schluessel == QLatin1String(Einstellungen::vuSpitzeHalten.schluessel())) {
        spitzeHalten_ = Einstellungen::vuSpitzeHalten.lesen();
        lampe_->setChecked(spitzeHalten_);
    } else {
        // Other settings do not concern the meter and must not cause a repaint.
        return;
    }
    anzeige_->update();
}

void FluoreszenzPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Catches up first: while hidden the timer stood still and stand_ may be old.
    takt();
    takt_.start();
}

void FluoreszenzPanel::hideEvent(QHideEvent* e) {
    takt_.stop();
    QWidget::hideEvent(e);
}

void FluoreszenzPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a point so the 1-wide border lies on whole pixels; meter, knob and lamp paint
    // themselves on top.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient grund(0, 0, 0, height());
    grund.setColorAt(0, Studio::grau(0.12));
    grund.setColorAt(1, Studio::grau(0.06));
    p.setBrush(grund);
    p.setPen(QPen(Studio::grau(0.3), 1));
    p.drawRoundedRect(r, 10, 10);
}
