#include "FluoreszenzPanel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include "AppModell.h"
#include "ChromKnopf.h"
#include "Einstellungen.h"
#include "Studio.h"

namespace {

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
    Anzeige(const FluoreszenzPanel& panel, QWidget* eltern) : QWidget(eltern), panel_(panel) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumWidth(60);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const FluoreszenzVU vu = panel_.vu();
        const QSizeF groesse(size());
        if (groesse != geometrieFuer_) {
            geometrie_ = FluoreszenzVU::geometrie(groesse);
            segmente_ = FluoreszenzVU::segmente(geometrie_);
            geometrieFuer_ = groesse;
            bildHell_ = -1;
        }
        const double b = FluoreszenzVU::helligkeitWirksam(vu.helligkeit);
        const qreal dpr = devicePixelRatioF();
        if (b != bildHell_ || bild_.devicePixelRatio() != dpr) {
            bild_ = QPixmap((groesse * dpr).toSize());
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
    QSizeF geometrieFuer_;
    FluoreszenzVU::Geometrie geometrie_;
    std::vector<FluoreszenzVU::Segment> segmente_;
    QPixmap bild_;
    QImage leuchten_;
    double bildHell_ = -1;
};

}  // namespace

FluoreszenzPanel::FluoreszenzPanel(AppModell& modell, QWidget* eltern, std::function<double()> uhr)
    : QWidget(eltern),
      modell_(modell),
      helligkeit_(Einstellungen::vuHelligkeit.lesen()),
      spitzeHalten_(Einstellungen::vuSpitzeHalten.lesen()),
      stand_(modell.live().vu) {
    knopf_ = new ChromKnopf(0.25, 1.0, this, std::move(uhr));
    knopf_->setzen(helligkeit_);
    knopf_->setToolTip(tr("Dimmer: Helligkeit der Anzeige (ziehen oder auf die Stellung klicken, Doppelklick = voll)"));
    knopf_->setAccessibleName(tr("Helligkeit der Pegelanzeige"));
    connect(knopf_, &ChromKnopf::wertGeaendert, this, [](double w) { Einstellungen::vuHelligkeit.schreiben(w); });

    auto* lampe = new Lampenknopf(this);
    lampe->setChecked(spitzeHalten_);
    lampe->setToolTip(tr("Peak Hold: Spitzenwert kurz festhalten"));
    lampe->setAccessibleName(tr("Spitzenhalter"));
    connect(lampe, &QAbstractButton::clicked, this, [](bool an) { Einstellungen::vuSpitzeHalten.schreiben(an); });
    lampe_ = lampe;

    anzeige_ = new Anzeige(*this, this);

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

FluoreszenzVU FluoreszenzPanel::vu() const { return {stand_, true, aktivEin_, helligkeit_, spitzeHalten_}; }

void FluoreszenzPanel::takt() {
    const VUStand neu = modell_.live().vu;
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
        return;
    }
    anzeige_->update();
}

void FluoreszenzPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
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
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient grund(0, 0, 0, height());
    grund.setColorAt(0, Studio::grau(0.12));
    grund.setColorAt(1, Studio::grau(0.06));
    p.setBrush(grund);
    p.setPen(QPen(Studio::grau(0.3), 1));
    p.drawRoundedRect(r, 10, 10);
}
