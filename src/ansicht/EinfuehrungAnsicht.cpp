/*
 * Shows the introduction as a dimmed layer with a centred card. The model owns the state, open or
 * closed and the current page; buttons and capsules merely call the model, and its signals lead
 * back to `folgen()` for entering and leaving and to `seiteZeigen()` for the content. While the
 * layer fades, the real card is hidden and `paintEvent` draws a picture of it, scaled by
 * `sichtbarkeit_`; when the animation ends, the live card takes over or the whole layer hides. The
 * check box is tied to the stored setting in both directions.
 */
#include "EinfuehrungAnsicht.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "AppModell.h"
#include "Beschriftung.h"
#include "Einfuehrung.h"
#include "Einstellungen.h"
#include "Studio.h"
#include "Symbolzeichner.h"

namespace {

// The width is fixed and the height follows from the wrapped text, see `event()`.
constexpr int kKartenBreite = 600;

// Pixel sizes are whole numbers in Qt, so fractions are rounded: 13.5 becomes 14, the size of the
// paragraph text. The lower bound of 1 is there because Qt rejects sizes of 0 or less.
QFont schrift(double pixel, QFont::Weight gewicht = QFont::Normal) {
    QFont f;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel))));
    f.setWeight(gewicht);
    return f;
}

// Replaces the alpha of the copy rather than multiplying it, so `mit(c, 1)` makes a colour fully
// opaque whatever it was before.
QColor mit(QColor c, double deckkraft) {
    c.setAlphaF(static_cast<float>(deckkraft));
    return c;
}

// The parent owns the label. Plain text is forced, as `QLabel` would otherwise guess the format
// and could read a "<" in a text as markup.
QLabel* etikett(QWidget* eltern, const QFont& f, const QColor& farbe, bool umbrechen) {
    auto* l = new QLabel(eltern);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, farbe);
    l->setPalette(pal);
    l->setWordWrap(umbrechen);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The page's picture in its tinted circle. The symbols are drawn from plain
// shapes in the accent colour.
class Symbolbild : public QWidget {
public:
    explicit Symbolbild(QWidget* eltern) : QWidget(eltern) { setFixedSize(84, 84); }
    // A name that `paintEvent` does not know is no error: it gets the stacked squares of the last
    // branch.
    void setzen(const QString& name) {
        name_ = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(mit(Studio::akzent, 0.1));
        p.drawEllipse(r);
        const QPointF m = r.center();
        const QColor f = Studio::akzent;
        QPen stift(f, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(stift);
        p.setBrush(Qt::NoBrush);
        const double s = 22;  // half the symbol
        if (name_ == QLatin1String("sparkles")) {
            // Each side is a curve whose control point is the centre, so it bends inwards and
            // leaves four tips at distance `g`. Halfway along a side the offset is a quarter of
            // `g` in x and y: 4.25 px for the star of size 17.
            auto stern = [&](QPointF c, double g) {
                QPainterPath w;
                w.moveTo(c + QPointF(0, -g));
                w.quadTo(c, c + QPointF(g, 0));
                w.quadTo(c, c + QPointF(0, g));
                w.quadTo(c, c + QPointF(-g, 0));
                w.quadTo(c, c + QPointF(0, -g));
                p.setPen(Qt::NoPen);
                p.setBrush(f);
                p.drawPath(w);
            };
            stern(m + QPointF(-4, 4), 17);
            stern(m + QPointF(13, -12), 8);
            stern(m + QPointF(15, 13), 5);
        } else if (name_.startsWith(QLatin1String("record.circle"))) {
            // The prefix test above takes both record symbols; the ending tells them apart. The
            // filled one is a disc of radius 22 with a dark disc of 9.9 painted over it, so the
            // order of the two ellipses matters.
            if (name_.endsWith(QLatin1String("fill"))) {
                p.setPen(Qt::NoPen);
                p.setBrush(f);
                p.drawEllipse(m, s, s);
                p.setBrush(mit(Studio::grau(0.15), 1));
                p.drawEllipse(m, s * 0.45, s * 0.45);
            } else {
                p.drawEllipse(m, s, s);
                p.setPen(Qt::NoPen);
                p.setBrush(f);
                p.drawEllipse(m, s * 0.5, s * 0.5);
            }
        } else if (name_ == QLatin1String("play.circle")) {
            p.drawEllipse(m, s, s);
            Symbolzeichner::zeichne(p, Symbolzeichner::Symbol::spielen, QRectF(m - QPointF(9, 9), QSizeF(18, 18)), f);
        } else if (name_ == QLatin1String("film.circle")) {
            p.drawEllipse(m, s, s);
            p.drawRect(QRectF(m - QPointF(10, 8), QSizeF(20, 16)));
            for (int i = 0; i < 3; ++i) {
                // With the round 2.2 px pen a point becomes a dot. The dots sit at x = -6, 0 and
                // 6, 3 px outside the frame's upper and lower edge.
                p.drawPoint(m + QPointF(-6 + 6 * i, -11));
                p.drawPoint(m + QPointF(-6 + 6 * i, 11));
            }
        } else if (name_ == QLatin1String("hand.draw")) {
            QPainterPath linie;
            linie.moveTo(m + QPointF(-s, 8));
            linie.cubicTo(m + QPointF(-8, -20), m + QPointF(4, 24), m + QPointF(s, -6));
            p.drawPath(linie);
            p.drawEllipse(m + QPointF(s - 2, -8), 4, 4);
        } else if (name_ == QLatin1String("metronome")) {
            QPainterPath koerper;
            koerper.moveTo(m + QPointF(-7, -s));
            koerper.lineTo(m + QPointF(7, -s));
            koerper.lineTo(m + QPointF(16, s));
            koerper.lineTo(m + QPointF(-16, s));
            koerper.closeSubpath();
            p.drawPath(koerper);
            p.drawLine(m + QPointF(0, 12), m + QPointF(12, -14));
        } else {
            // Three stacked squares, moving down to the right.
            for (int i = 2; i >= 0; --i) {
                // The corners lie at -4, -11 and -18 from the centre in both directions. The lower
                // right square comes first, and the opaque fill of the next ones hides what they
                // overlap.
                const QPointF ecke = m + QPointF(-18 + 7 * i, -18 + 7 * i);
                p.setBrush(i == 2 ? f : mit(Studio::grau(0.16), 1));
                p.drawRoundedRect(QRectF(ecke, QSizeF(22, 22)), 3, 3);
            }
        }
    }

private:
    QString name_;
};

// One capsule per page; a click sets the page directly.
class Seitenpunkte : public QWidget {
public:
    // The height is the 7 px capsule plus 14 px above and below; `kapsel()` relies on this with
    // its fixed y of 14.
    Seitenpunkte(AppModell& modell, QWidget* eltern) : QWidget(eltern), modell_(modell) {
        setFixedHeight(7 + 28);
        setCursor(Qt::PointingHandCursor);
    }
    // The capsule of page i, in this widget.
    QRectF kapsel(int64_t i) const {
        const int64_t n = static_cast<int64_t>(Einfuehrung::seiten().size());
        // One wide capsule of 18, the others 7, with gaps of 6: for eight pages 18 + 49 + 42 = 109
        // px, centred in the widget. The sum does not depend on which page is current, so the row
        // keeps its place while leafing.
        const double breite = 18 + 7.0 * static_cast<double>(n - 1) + 6.0 * static_cast<double>(n - 1);
        double x = (width() - breite) / 2;
        const int64_t jetzt = std::clamp<int64_t>(modell_.einfuehrungSeite(), 0, n - 1);
        // The current capsule advances x by 24, any other by 13. With page 0 current, capsule 2
        // starts 24 + 13 = 37 px after the first.
        for (int64_t k = 0; k < i; ++k) x += (k == jetzt ? 18 : 7) + 6;
        return QRectF(x, 14, i == jetzt ? 18 : 7, 7);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const int64_t n = static_cast<int64_t>(Einfuehrung::seiten().size());
        const int64_t jetzt = std::clamp<int64_t>(modell_.einfuehrungSeite(), 0, n - 1);
        for (int64_t i = 0; i < n; ++i) {
            p.setBrush(i == jetzt ? Studio::akzent : QColor::fromRgbF(1, 1, 1, 0.2f));
            p.drawRoundedRect(kapsel(i), 3.5, 3.5);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        const int64_t n = static_cast<int64_t>(Einfuehrung::seiten().size());
        // The hit areas are 3 px wider on both sides, which fills the 6 px gaps without overlap,
        // and 6 px taller above and below. A press outside them changes nothing.
        for (int64_t i = 0; i < n; ++i)
            if (kapsel(i).adjusted(-3, -6, 3, 6).contains(e->position())) {
                // The model takes a step, not a target: going from page 2 to page 5 passes 3, and
                // the current capsule passes 0.
                modell_.einfuehrungBlaettern(i - modell_.einfuehrungSeite());
                return;
            }
    }

private:
    AppModell& modell_;
};

// The card's face: a rounded gradient with a faint edge and a soft shadow.
class Karte : public QWidget {
public:
    explicit Karte(QWidget* eltern) : QWidget(eltern) {}

protected:
    // The shadow is not drawn here, as a widget cannot paint outside its own rectangle;
    // `EinfuehrungAnsicht::paintEvent` draws it below the card.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards, so that the 1 px edge line lies wholly inside the widget instead
        // of being cut in half.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient grund(0, 0, 0, height());
        grund.setColorAt(0, Studio::grau(0.2));
        grund.setColorAt(1, Studio::grau(0.12));
        p.setBrush(grund);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14f), 1));
        p.drawRoundedRect(r, 20, 20);
    }
};

}  // namespace

EinfuehrungAnsicht::EinfuehrungAnsicht(AppModell& modell, QWidget* eltern) : QWidget(eltern), modell_(modell) {
    setObjectName(QStringLiteral("einfuehrung"));
    setAccessibleName(tr("Einführung"));

    karte_ = new Karte(this);
    karte_->setFixedWidth(kKartenBreite);
    auto* lage = new QVBoxLayout(karte_);
    lage->setContentsMargins(26, 26, 26, 26);
    lage->setSpacing(0);

    // Header: logo, counter, close button.
    auto* kopf = new QHBoxLayout;
    auto* logo = new QLabel(karte_);
    const QPixmap bild(QStringLiteral(":/LogoNeon.png"));
    // If the picture cannot be loaded the label stays empty, and the fixed height below still
    // keeps the header's size.
    if (!bild.isNull()) logo->setPixmap(bild.scaledToHeight(30, Qt::SmoothTransformation));
    logo->setFixedHeight(30);
    kopf->addWidget(logo);
    kopf->addStretch(1);
    zaehler_ = etikett(karte_, schrift(12, QFont::DemiBold), Studio::textSchwach, false);
    zaehler_->setObjectName(QStringLiteral("einfuehrungZaehler"));
    kopf->addWidget(zaehler_);
    zu_ = new QPushButton(QStringLiteral("✕"), karte_);
    zu_->setObjectName(QStringLiteral("einfuehrungZu"));
    zu_->setFixedSize(26, 26);
    zu_->setFlat(true);
    zu_->setFont(schrift(12, QFont::Bold));
    // None of the card's buttons takes the keyboard focus, so a click leaves it where it was.
    zu_->setFocusPolicy(Qt::NoFocus);
    zu_->setToolTip(tr("Einführung schliessen (Esc)"));
    zu_->setAccessibleName(tr("Einführung schliessen"));
    zu_->setStyleSheet(QStringLiteral("QPushButton { border-radius: 13px; background: rgba(255,255,255,20); "
                                      "color: rgb(224,224,224); }"));
    // The click changes the model alone; the view leaves when `einfuehrungOffenGeaendert` comes
    // back to `folgen()`.
    connect(zu_, &QPushButton::clicked, &modell_, &AppModell::einfuehrungSchliessen);
    kopf->addWidget(zu_);
    lage->addLayout(kopf);
    lage->addSpacing(18);

    // The page: symbol beside title, text and points.
    auto* seitenFeld = new QWidget(karte_);
    // Pages with little text keep this height, so the footer does not jump between them; longer
    // pages make the card grow.
    seitenFeld->setMinimumHeight(210);
    auto* seitenLage = new QHBoxLayout(seitenFeld);
    seitenLage->setContentsMargins(0, 0, 0, 0);
    seitenLage->setSpacing(22);
    symbol_ = new Symbolbild(seitenFeld);
    seitenLage->addWidget(symbol_, 0, Qt::AlignTop);
    auto* spalte = new QVBoxLayout;
    spalte->setSpacing(10);
    titel_ = etikett(seitenFeld, schrift(22, QFont::Bold), Studio::text, true);
    text_ = etikett(seitenFeld, schrift(14), mit(Studio::text, 0.9), true);
    spalte->addWidget(titel_);
    spalte->addWidget(text_);
    punkteFeld_ = new QWidget(seitenFeld);
    punkteLage_ = new QVBoxLayout(punkteFeld_);
    punkteLage_->setContentsMargins(0, 4, 0, 0);
    punkteLage_->setSpacing(7);
    spalte->addWidget(punkteFeld_);
    spalte->addStretch(1);
    seitenLage->addLayout(spalte, 1);
    lage->addWidget(seitenFeld);

    leiste_ = new Seitenpunkte(modell_, karte_);
    lage->addWidget(leiste_);

    // Footer: the check box, "Zurück", the main button.
    auto* fuss = new QHBoxLayout;
    nichtMehr_ = new QCheckBox(Beschriftung::woertlich(tr("Beim Start nicht mehr zeigen")), karte_);
    nichtMehr_->setFont(schrift(12));
    nichtMehr_->setFocusPolicy(Qt::NoFocus);
    QPalette pal = nichtMehr_->palette();
    pal.setColor(QPalette::WindowText, Studio::textSchwach);
    nichtMehr_->setPalette(pal);
    // The box is the inverse of the setting: checked means that the setting is false. It is set
    // before `toggled` is connected, so building the view writes nothing.
    nichtMehr_->setChecked(!Einstellungen::einfuehrung.lesen());
    connect(nichtMehr_, &QCheckBox::toggled, this, [](bool an) { Einstellungen::einfuehrung.schreiben(!an); });
    fuss->addWidget(nichtMehr_);
    fuss->addStretch(1);
    zurueck_ = new QPushButton(Beschriftung::woertlich(tr("Zurück")), karte_);
    zurueck_->setFocusPolicy(Qt::NoFocus);
    zurueck_->setMinimumHeight(30);
    zurueck_->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,30); color: rgb(224,224,224); "
                                           "border-radius: 6px; padding: 4px 16px; }"));
    connect(zurueck_, &QPushButton::clicked, this, [this] { modell_.einfuehrungBlaettern(-1); });
    fuss->addWidget(zurueck_);
    weiter_ = new QPushButton(karte_);
    weiter_->setObjectName(QStringLiteral("einfuehrungWeiter"));
    weiter_->setFocusPolicy(Qt::NoFocus);
    weiter_->setMinimumHeight(30);
    weiter_->setStyleSheet(QStringLiteral("QPushButton { background: rgb(15,140,179); color: white; border-radius: 6px; "
                                          "padding: 4px 16px; font-weight: 600; }"));
    // The same slot is called on each page, including the last; `seiteZeigen()` changes just the
    // caption there.
    connect(weiter_, &QPushButton::clicked, &modell_, &AppModell::einfuehrungWeiter);
    fuss->addWidget(weiter_);
    lage->addLayout(fuss);

    connect(&modell_, &AppModell::einfuehrungOffenGeaendert, this, &EinfuehrungAnsicht::folgen);
    connect(&modell_, &AppModell::einfuehrungSeiteGeaendert, this, &EinfuehrungAnsicht::seiteZeigen);
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this, [this](const QString& schluessel) {
        if (schluessel != QLatin1String(Einstellungen::einfuehrung.schluessel())) return;
        // Without the blocker, `setChecked` would emit `toggled` and write the setting again in
        // answer to its own change notice.
        const QSignalBlocker ruhe(nichtMehr_);
        nichtMehr_->setChecked(!Einstellungen::einfuehrung.lesen());
    });
    auftritt_ = new QVariantAnimation(this);
    auftritt_->setEasingCurve(ausklingen());
    connect(auftritt_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        sichtbarkeit_ = v.toDouble();
        update();
    });
    // Qt emits `finished` when the animation reaches its end, not when `folgen()` stops it
    // halfway, so a reversal does not run this. The model decides what remains: the live card
    // replaces its picture, or the layer hides and takes mouse events again for its next
    // appearance.
    connect(auftritt_, &QAbstractAnimation::finished, this, [this] {
        karteBild_ = QPixmap();
        if (modell_.einfuehrungOffen()) {
            karte_->show();
        } else {
            hide();
            setAttribute(Qt::WA_TransparentForMouseEvents, false);
        }
        update();
    });

    // The page is filled in first because `folgen()` may take the card's picture at once, if the
    // model is already open. The explicit hide gives `folgen()` the closed state it starts from.
    seiteZeigen();
    hide();  // shown by the model's state, never by its parent
    folgen();
    modell_.einfuehrungAnsichtSetzen(true);
}

QEasingCurve EinfuehrungAnsicht::ausklingen() {
    // The common ease-out: a cubic Bézier through (0, 0), (0.58, 1), (1, 1).
    QEasingCurve k(QEasingCurve::BezierSpline);
    k.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return k;
}

// The model is still used here, so it has to outlive the view.
EinfuehrungAnsicht::~EinfuehrungAnsicht() { modell_.einfuehrungAnsichtSetzen(false); }

// Pulls the model's page into the table's range: with eight pages, -1 gives 0 and 8 gives 7.
int64_t EinfuehrungAnsicht::seite() const {
    const int64_t n = static_cast<int64_t>(Einfuehrung::seiten().size());
    return std::clamp<int64_t>(modell_.einfuehrungSeite(), 0, n - 1);
}

// Reads back the shown points by object name, which leaves out the bullet labels. Rows of an
// earlier page are not found even while they await deletion, since `seiteZeigen()` detaches them
// from `punkteFeld_` first.
QStringList EinfuehrungAnsicht::punkte() const {
    QStringList liste;
    for (const QLabel* l : punkteFeld_->findChildren<QLabel*>(QStringLiteral("punkt"))) liste << l->text();
    return liste;
}

// Hands out the close button; the call itself closes nothing.
QAbstractButton* EinfuehrungAnsicht::schliessen() const { return zu_; }

// Brings the view in line with the model's open state and may be called at any time. It returns if
// that state is already reached or being approached; otherwise it starts from the present
// visibility, so a close broken off at 0.4 fades in from 0.4 without a jump.
void EinfuehrungAnsicht::folgen() {
    const bool offen = modell_.einfuehrungOffen();
    const double ziel = offen ? 1.0 : 0.0;
    if (auftritt_->state() == QAbstractAnimation::Running) {
        // Comparing doubles exactly works here, because the end value is set to just 0.0 or 1.0.
        if (auftritt_->endValue().toDouble() == ziel) return;
    } else if (offen ? (!isHidden() && sichtbarkeit_ >= 1.0) : isHidden()) {
        return;
    }
    auftritt_->stop();
    if (offen) {
        if (isHidden()) sichtbarkeit_ = 0.0;
        // Needed when a leaving animation is reversed, as that one has set the attribute and its
        // end handler will not run.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        show();
        raise();
    } else {
        // Clicks already go to the window below while the layer fades out.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    // The card enters and leaves as a picture, drawn over the backdrop.
    karte_->show();
    // The picture is taken after `show()` has run, when `event()` has given the card its size and
    // place. Hiding the card next keeps the unscaled widget from covering the fading picture.
    karteBild_ = karte_->grab();
    karte_->hide();
    auftritt_->setStartValue(sichtbarkeit_);
    auftritt_->setEndValue(ziel);
    auftritt_->setDuration(offen ? kEinMs : kAusMs);
    auftritt_->start();
}

// Rewrites the card's content in place. It reads the page from the model through `seite()`, so an
// out-of-range number shows the nearest page.
void EinfuehrungAnsicht::seiteZeigen() {
    const auto& seiten = Einfuehrung::seiten();
    const int64_t i = seite();
    const EinfuehrungSeite& s = seiten[static_cast<size_t>(i)];
    zaehler_->setText(QStringLiteral("%1 / %2").arg(i + 1).arg(seiten.size()));
    // The cast holds because the constructor stores a `Symbolbild` in `symbol_`.
    static_cast<Symbolbild*>(symbol_)->setzen(s.symbol);
    titel_->setText(s.titel);
    text_->setText(s.text);
    while (QLayoutItem* alt = punkteLage_->takeAt(0)) {
        if (QWidget* w = alt->widget()) {
            // Deleting a layout item does not delete its widget, so the row is removed by hand. It
            // is hidden before losing its parent, as a widget without one counts as a window, and
            // deleted later from the event loop.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete alt->layout();
        delete alt;
    }
    for (const QString& punkt : s.punkte) {
        auto* zeile = new QWidget(punkteFeld_);
        auto* h = new QHBoxLayout(zeile);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto* punktZeichen = new QLabel(QStringLiteral("●"), zeile);
        punktZeichen->setFont(schrift(7));
        QPalette pal = punktZeichen->palette();
        pal.setColor(QPalette::WindowText, Studio::akzent);
        punktZeichen->setPalette(pal);
        // Aligned to the top, the bullet stays beside the first line when the point wraps.
        h->addWidget(punktZeichen, 0, Qt::AlignTop);
        QLabel* l = etikett(zeile, schrift(13.5), Studio::text, true);
        // `punkte()` looks for exactly this name.
        l->setObjectName(QStringLiteral("punkt"));
        l->setText(punkt);
        h->addWidget(l, 1);
        punkteLage_->addWidget(zeile);
    }
    zurueck_->setVisible(i > 0);
    const bool letzte = i >= static_cast<int64_t>(seiten.size()) - 1;
    weiter_->setText(Beschriftung::woertlich(letzte ? tr("Los geht’s") : tr("Weiter")));
    // The capsules read the page while painting, so a repaint is enough to move the wide one.
    leiste_->update();
}

bool EinfuehrungAnsicht::event(QEvent* e) {
    // The card stays centred over the whole window.
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) {
        karte_->adjustSize();
        // Wrapped labels make the height depend on the width, so it is asked for at 600 px.
        // Without such a dependency Qt answers -1, and the size hint serves instead.
        const QSize k(kKartenBreite, karte_->heightForWidth(kKartenBreite) > 0 ? karte_->heightForWidth(kKartenBreite)
                                                                            : karte_->sizeHint().height());
        // A view of 1000 × 800 with a card 400 high puts it at (200, 200). In a view narrower than
        // the card x turns negative, and both sides are cut equally.
        karte_->setGeometry(QRect(QPoint((width() - k.width()) / 2, (height() - k.height()) / 2), k));
    }
    return QWidget::event(e);
}

void EinfuehrungAnsicht::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double v = std::clamp(sichtbarkeit_, 0.0, 1.0);
    // The backdrop is filled before the scaling is set, so it covers the whole widget at each
    // stage, up to 55 % black.
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(0.55 * v)));
    // Card and shadow scaled about the card's centre while it enters or leaves.
    const QRectF karte = karte_->geometry();
    // The card starts at 96 % of its size: 576 px instead of 600. The two translations around the
    // scaling keep its centre fixed; without them it would drift towards the top left corner.
    const double skala = 0.96 + 0.04 * v;
    p.translate(karte.center());
    p.scale(skala, skala);
    p.translate(-karte.center());
    p.setOpacity(v);
    // The card's shadow.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF k = karte.translated(0, 12);
    // Six rounded rectangles, 24 px down to 4 px larger than the card, each 10 % black. Outside,
    // just the largest one counts; near the card all six add up to about 47 %, which makes the
    // soft falloff. The corner radius grows with the offset, so the bands stay parallel.
    for (int i = 6; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.1f));
        p.drawRoundedRect(k.adjusted(-i * 4, -i * 4, i * 4, i * 4), 20 + i * 4, 20 + i * 4);
    }
    // The picture exists during the animation alone. Afterwards the live card, a child widget, is
    // painted on top of this shadow.
    if (!karteBild_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(karte.topLeft(), karteBild_);
    }
}

// Clicks beside the card do nothing and never reach the window below.
void EinfuehrungAnsicht::mousePressEvent(QMouseEvent* e) { e->accept(); }
// The handlers of `QWidget` would ignore the event, which passes it on to the parent.
void EinfuehrungAnsicht::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
