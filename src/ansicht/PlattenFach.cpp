/*
 * Shows one slot and turns mouse, menu and accessibility input into calls of the callbacks it was
 * given. State arrives through standSetzen, which creates or deletes the record and dot widgets
 * and refreshes the texts. Hovering sets a target for a timer-driven spring whose single value,
 * schwebe_, determines scale, opacities and shadow through look. platteAnordnen positions the
 * children from that value and paintEvent draws the rest from it, so each change of schwebe_ needs
 * both a new arrangement and an update.
 */
#include "PlattenFach.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QUrl>

#include <cmath>
#include <numbers>

#include "Beschriftung.h"
#include "Plattenkiste.h"
#include "Studio.h"

namespace {

// A slot of size 60 grows to 63.6 when hovered, 1.8 on each side, which has to fit in here.
constexpr double kOben = 4.0;       // room above the square for its lift
constexpr double kZwischen = 6.0;   // between square and label
constexpr double kSchrift = 10.0;
constexpr double kPlattenFachZeile = 14.0;
constexpr double kPlattenFachUnten = 2.0;
constexpr double kAntwort = 0.32;
constexpr double kDaempfung = 0.72;

// Multiplies the colour's own alpha instead of replacing it.
QColor plattenFachMit(QColor c, double deckkraft) {
    c.setAlphaF(static_cast<float>(deckkraft * c.alphaF()));
    return c;
}

QString pfadText(const std::filesystem::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

// The slot for assistive technology: one button, its children hidden, with
// the default action and "WAV zuweisen …".
class FachZugang : public QAccessibleWidget {
public:
    // Holds the slot in a QPointer, which becomes null when the widget is destroyed; hence the
    // checks before each use.
    explicit FachZugang(PlattenFach* fach) : QAccessibleWidget(fach, QAccessible::Button), fach_(fach) {}

    // The record and the dot are child widgets and would otherwise appear as elements of their own
    // inside the button.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text art) const override {
        if (!fach_) return QAccessibleWidget::text(art);
        switch (art) {
            case QAccessible::Name: return fach_->zugangsName();
            case QAccessible::Value: return fach_->zugangsWert();
            case QAccessible::Help: return fach_->hilfe();
            default: return QAccessibleWidget::text(art);
        }
    }
    QStringList actionNames() const override { return {pressAction(), zuweisenAktion()}; }
    QString localizedActionName(const QString& name) const override { return name; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        if (!fach_) return;
        if (name == pressAction()) fach_->standardAktion();
        if (name == zuweisenAktion()) fach_->zuweisen();
    }

    // Offered and compared through this one function, so the translated text serves as the
    // action's key and both sides match in whatever language is active.
    static QString zuweisenAktion() { return QObject::tr("WAV zuweisen …"); }

private:
    QPointer<PlattenFach> fach_;
};

// The glowing dot of the slot whose record is on the turntable; a child of
// its own so it lies over the record.
class Ladepunkt : public QWidget {
public:
    static constexpr double kGlanz = 4.0;
    Ladepunkt(QColor farbe, QWidget* eltern) : QWidget(eltern), farbe_(farbe) {
        // Lets clicks and hovering on the dot pass through to the slot beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // 9 for the dot, 4 of glow on each side and 2 spare make 19. The glow's radius of 8.5
        // around the centre at 9.5 therefore leaves 1 pixel free all round.
        setFixedSize(static_cast<int>(9 + 2 * kGlanz + 2), static_cast<int>(9 + 2 * kGlanz + 2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF m(width() / 2.0, height() / 2.0);
        QRadialGradient schein(m, 4.5 + kGlanz);
        // Full strength up to 0.4 · 8.5 = 3.4, which is hidden under the dot of radius 4.5; only
        // the fading part shows.
        schein.setColorAt(0.4, plattenFachMit(farbe_, 0.8));
        schein.setColorAt(1.0, plattenFachMit(farbe_, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(schein);
        p.drawEllipse(m, 4.5 + kGlanz, 4.5 + kGlanz);
        p.setBrush(farbe_);
        p.setPen(QPen(plattenFachMit(QColor(Qt::black), 0.5), 1.0));
        p.drawEllipse(m, 4.5, 4.5);
    }

private:
    QColor farbe_;
};

}  // namespace

PlattenFach::PlattenFach(int64_t fach, int64_t eigenerTeller, double groesse, Aktionen aktionen, QWidget* eltern,
                         DrehendePlatte::Umfeld plattenUmfeld)
    : QWidget(eltern),
      fach_(fach),
      eigenerTeller_(eigenerTeller),
      groesse_(groesse),
      aktionen_(std::move(aktionen)),
      plattenUmfeld_(std::move(plattenUmfeld)) {
    // Installed once per process by the static initialiser; the lambda returns null for objects
    // that are not slots.
    static const bool zugang = (QAccessible::installFactory([](const QString&, QObject* o) -> QAccessibleInterface* {
                                    auto* f = qobject_cast<PlattenFach*>(o);
                                    return f ? new FachZugang(f) : nullptr;
                                }),
                                true);
    (void)zugang;
    // Slots count from 0 inside and from 1 in names and texts: slot 0 is "fach1".
    setObjectName(QStringLiteral("fach") + QString::number(fach_ + 1));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    feder_.setTimerType(Qt::PreciseTimer);
    feder_.setInterval(16);
    connect(&feder_, &QTimer::timeout, this, &PlattenFach::federSchritt);
    beschriften();
}

QSize PlattenFach::sizeHint() const {
    // With size 60 this is 72 wide and 4 + 60 + 6 + 14 + 2 = 86 high.
    return {static_cast<int>(std::ceil(groesse_ + 12.0)),
            static_cast<int>(std::ceil(kOben + groesse_ + kZwischen + kPlattenFachZeile + kPlattenFachUnten))};
}

QColor PlattenFach::farbe() const { return Plattenkiste::farbe(fach_); }

QRectF PlattenFach::quadrat() const { return {(width() - groesse_) / 2.0, kOben, groesse_, groesse_}; }

PlattenFach::Look PlattenFach::look(double s) {
    // At rest this gives 0.55, 0.06, 0.75 and scale 1; fully hovered 0.95, 0.14, 1 and scale 1.06.
    return {0.55 + 0.40 * s, 0.06 + 0.08 * s, 0.75 + 0.25 * s, 1.0 + 0.06 * s};
}

void PlattenFach::standSetzen(Stand stand) {
    // An unchanged state costs nothing, so the caller may pass it as often as it likes.
    if (stand == stand_) return;
    stand_ = std::move(stand);
    // The dot exists exactly while the slot is loaded. A child added to a parent that is already
    // visible stays hidden until show() is called.
    if (stand_.geladen && !punkt_) {
        punkt_ = new Ladepunkt(farbe(), this);
        punkt_->show();
    } else if (!stand_.geladen && punkt_) {
        delete punkt_;
        punkt_ = nullptr;
    }
    // Reacts only to a slot becoming filled or empty. Replacing one file by another keeps the
    // disc, which shows colour and number but not the file.
    if (stand_.datei && !platte_) {
        platte_ = new DrehendePlatte(PlattenBild{farbe(), static_cast<int>(fach_ + 1)}, this, plattenUmfeld_);
        // A new disc has missed earlier calls, so it receives the current motion setting and hover
        // state here.
        platte_->wenigBewegungSetzen(wenigBewegung_);
        platte_->drehenSetzen(ueber_ || testAn_);
        platte_->show();
    } else if (!stand_.datei && platte_) {
        delete platte_;
        platte_ = nullptr;
    }
    platteAnordnen();
    // A disc created after the dot would lie on top of it.
    if (punkt_) punkt_->raise();
    // The screenshot hook: this slot's record keeps spinning 1.5 s after it is shown.
    if (stand_.datei && !testGeplant_ && Plattenkiste::testDrehen() == std::optional<int64_t>(fach_)) {
        // Set at once so that later state changes do not start a second timer. The timer has the
        // slot as its context and does not fire once the slot is destroyed.
        testGeplant_ = true;
        QTimer::singleShot(1500, this, [this] {
            // Not reset anywhere, so the record goes on spinning when the pointer leaves. A disc
            // created later picks it up in standSetzen.
            testAn_ = true;
            if (platte_) platte_->drehenSetzen(true);
        });
    }
    beschriften();
    update();
}

void PlattenFach::wenigBewegungSetzen(bool an) {
    wenigBewegung_ = an;
    if (platte_) platte_->wenigBewegungSetzen(an);
}

QString PlattenFach::beschriftung() const {
    if (stand_.datei) return pfadText(stand_.datei->stem());
    return tr("Fach %1").arg(fach_ + 1);
}

QString PlattenFach::gezeigteBeschriftung() const {
    // Must match the font in paintEvent, demi-bold for a loaded slot included, or the shortened
    // text would be measured at a different width than it is drawn.
    QFont f = font();
    f.setPixelSize(static_cast<int>(kSchrift));
    f.setWeight(stand_.geladen ? QFont::DemiBold : QFont::Normal);
    return QFontMetricsF(f).elidedText(beschriftung(), Qt::ElideMiddle, groesse_ + 12.0);
}

QString PlattenFach::hilfe() const {
    if (stand_.datei)
        return tr("Klick legt die Platte auf (Autoslice aus). Rechtsklick: Schleife eines Tellers hier ablegen, "
                  "ersetzen oder leeren");
    // The order of these cases mirrors klick, so that the tooltip describes what a click will do.
    if (stand_.direktAblegen)
        return tr("Leeres Fach: Klick legt die Aufnahme dieses Tellers hier ab (als WAV in der Kiste gespeichert). "
                  "Rechtsklick: WAV-Datei zuweisen");
    return tr("Leeres Fach: Klick weist eine WAV zu. Rechtsklick: Schleife eines Tellers hier ablegen");
}

QString PlattenFach::zugangsName() const {
    // The name goes in last: a file called "%1" would otherwise have its own text replaced by the
    // slot number.
    if (stand_.datei) return tr("Fach %1: %2").arg(fach_ + 1).arg(beschriftung());
    return tr("Fach %1, leer").arg(fach_ + 1);
}

QString PlattenFach::zugangsWert() const { return stand_.geladen ? tr("liegt auf dem Teller") : QString(); }

// Called whenever the state changes. Each text is compared first, so the widget's properties are
// touched only for a real difference.
void PlattenFach::beschriften() {
    const QString hilfeText = hilfe();
    if (toolTip() != hilfeText) setToolTip(hilfeText);
    const QString name = zugangsName();
    if (accessibleName() != name) setAccessibleName(name);
    const QString wert = zugangsWert();
    if (accessibleDescription() != wert) setAccessibleDescription(wert);
}

void PlattenFach::klick() {
    if (stand_.datei) {
        // Calling an empty std::function throws, so each callback is tested before use; a missing
        // one makes the click do nothing.
        if (aktionen_.laden) aktionen_.laden();
    } else if (stand_.direktAblegen) {
        if (aktionen_.ablegen) aktionen_.ablegen(eigenerTeller_);
    } else {
        zuweisen();
    }
}

// Never files a loop: that needs a deliberate click.
void PlattenFach::standardAktion() {
    if (stand_.datei) {
        if (aktionen_.laden) aktionen_.laden();
    } else {
        zuweisen();
    }
}

void PlattenFach::zuweisen() {
    if (aktionen_.zuweisen) aktionen_.zuweisen();
}

QMenu* PlattenFach::kontextMenue(QWidget* eltern) {
    auto* menue = new QMenu(eltern);
    // The actions may close the popover that owns this slot: they run queued
    // through guarded copies, never through `this` after it is gone.
    QPointer<PlattenFach> selbst(this);
    // One entry per turntable that has a loop, with t captured by value. Without such turntables
    // the separator is dropped as well.
    for (const int64_t t : stand_.belegteTeller) {
        const QString titel = tr("Schleife von Teller %1 hier ablegen").arg(t + 1);
        menue->addAction(Beschriftung::woertlich(titel), menue, [selbst, t] {
            if (selbst && selbst->aktionen_.ablegen) selbst->aktionen_.ablegen(t);
        });
    }
    if (!stand_.belegteTeller.empty()) menue->addSeparator();
    const QString zuweisen = stand_.datei ? tr("Andere WAV zuweisen …") : tr("WAV zuweisen …");
    menue->addAction(Beschriftung::woertlich(zuweisen), menue, [selbst] {
        if (selbst) selbst->zuweisen();
    });
    if (stand_.datei) {
        menue->addAction(Beschriftung::woertlich(tr("Fach leeren")), menue, [selbst] {
            if (selbst && selbst->aktionen_.leeren) selbst->aktionen_.leeren();
        });
        // Copied when the menu is built, so this entry needs neither the slot nor its later state.
        // It opens the containing folder.
        const std::filesystem::path ordner = stand_.datei->parent_path();
        menue->addAction(Beschriftung::woertlich(tr("Im Dateimanager zeigen")), menue,
                         [ordner] { QDesktopServices::openUrl(QUrl::fromLocalFile(pfadText(ordner))); });
    }
    return menue;
}

void PlattenFach::contextMenuEvent(QContextMenuEvent* ereignis) {
    QMenu* menue = kontextMenue(this);
    // Every right click builds a new menu as a child of the slot; without this attribute they
    // would pile up until the slot is destroyed.
    menue->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once, and the chosen entry runs later from the event loop.
    menue->popup(ereignis->globalPos());
}

void PlattenFach::mousePressEvent(QMouseEvent* ereignis) {
    // Pressing another button while the left one is held clears the mark and so cancels the click.
    gedrueckt_ = ereignis->button() == Qt::LeftButton;
}

void PlattenFach::mouseReleaseEvent(QMouseEvent* ereignis) {
    const bool war = gedrueckt_;
    gedrueckt_ = false;
    // A click counts only if it began with the left button on this slot and ends inside it;
    // dragging out before the release cancels it. The mark is cleared first, so one press leads to
    // at most one click.
    if (war && ereignis->button() == Qt::LeftButton && rect().contains(ereignis->position().toPoint())) klick();
}

void PlattenFach::enterEvent(QEnterEvent* ereignis) {
    QWidget::enterEvent(ereignis);
    ueberSetzen(true);
}

void PlattenFach::leaveEvent(QEvent* ereignis) {
    QWidget::leaveEvent(ereignis);
    ueberSetzen(false);
}

void PlattenFach::hideEvent(QHideEvent* ereignis) {
    QWidget::hideEvent(ereignis);
    // The popover closed under the pointer.
    if (ueber_) ueberSetzen(false);
}

void PlattenFach::ueberSetzen(bool an) {
    if (an == ueber_) return;
    ueber_ = an;
    if (platte_) platte_->drehenSetzen(ueber_ || testAn_);
    // With reduced motion, or while the slot is not visible, the value jumps to its end position.
    // The spring has to stop and lose its speed here, or a later tick would move the slot away
    // again.
    if (wenigBewegung_ || !isVisible()) {
        schwebe_ = ueber_ ? 1.0 : 0.0;
        schwebeTempo_ = 0.0;
        feder_.stop();
        platteAnordnen();
        update();
        return;
    }
    // A spring in mid-flight just gets the new target and keeps its position and speed, so quick
    // entering and leaving does not jerk.
    if (!feder_.isActive()) feder_.start();
}

void PlattenFach::federSchritt() {
    const double ziel = ueber_ ? 1.0 : 0.0;
    const double w = 2.0 * std::numbers::pi / kAntwort;
    constexpr int teile = 4;
    // Each tick advances a fixed 16 ms in four steps of 4 ms, which keeps the integration accurate
    // for this stiff spring.
    const double dt = 0.016 / teile;
    for (int i = 0; i < teile; ++i) {
        // The speed is updated first and the position then uses the new speed. With w ≈ 19.6, the
        // first step from rest towards 1 gives a speed of about 1.54 and a position of about
        // 0.006.
        schwebeTempo_ += (-w * w * (schwebe_ - ziel) - 2.0 * kDaempfung * w * schwebeTempo_) * dt;
        schwebe_ += schwebeTempo_ * dt;
    }
    // Both conditions are needed: the spring overshoots and passes its target at speed, where the
    // distance alone would stop it too early.
    if (std::abs(schwebe_ - ziel) < 0.002 && std::abs(schwebeTempo_) < 0.02) {
        schwebe_ = ziel;
        schwebeTempo_ = 0.0;
        feder_.stop();
    }
    platteAnordnen();
    update();
}

void PlattenFach::platteAnordnen() {
    const QRectF q = quadrat();
    // Scales about the centre of the square, so the record grows evenly on all sides.
    const double s = look(schwebe_).massstab * groesse_;
    const QRectF gross(q.center().x() - s / 2.0, q.center().y() - s / 2.0, s, s);
    if (platte_) platte_->setGeometry(gross.toRect());
    if (punkt_) {
        // 9 × 9 on the bottom-right corner, moved 2 left and 2 up.
        const QPointF mitte = gross.bottomRight() - QPointF(2.0 + 4.5, 2.0 + 4.5);
        punkt_->move((mitte - QPointF(punkt_->width() / 2.0, punkt_->height() / 2.0)).toPoint());
    }
}

void PlattenFach::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = farbe();
    const Look l = look(schwebe_);
    const QRectF q = quadrat();
    const QPointF m = q.center();
    const double s = l.massstab * groesse_;
    const QRectF gross(m.x() - s / 2.0, m.y() - s / 2.0, s, s);
    // The spring may leave 0 … 1; the shadow uses the clamped value, while the scale above follows
    // the overshoot.
    const double h = std::clamp(schwebe_, 0.0, 1.0);

    if (stand_.datei) {
        // The record's drop shadow; it deepens while hovered.
        const double radius = 4.0 + 5.0 * h;
        const double versatz = 2.0 + 3.0 * h;
        const double r = s / 2.0;
        QRadialGradient schatten(m + QPointF(0, versatz), r + radius);
        // Solid up to r − radius, then fading to the outer edge: with r = 30 and radius 4 this is
        // 26 / 34 ≈ 0.76. The disc is a child widget and covers the inner part.
        const double innen = std::max(0.0, (r - radius) / (r + radius));
        schatten.setColorAt(innen, plattenFachMit(QColor(Qt::black), 0.35 + 0.20 * h));
        schatten.setColorAt(1.0, plattenFachMit(QColor(Qt::black), 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(schatten);
        p.drawEllipse(QRectF(gross).translated(0, versatz).adjusted(-radius, -radius, radius, radius));
    } else {
        // A dashed ring stroked inside its bounds on a faint fill, and the symbol.
        const QRectF ring = gross.adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(Qt::NoPen);
        p.setBrush(plattenFachMit(c, l.fuellung));
        p.drawEllipse(ring);
        QPen strich(plattenFachMit(c, l.ring), 1.5);
        // Qt measures dashes in pen widths; dividing by 1.5 makes dashes and gaps 4 pixels long.
        strich.setDashPattern({4.0 / 1.5, 4.0 / 1.5});
        p.setPen(strich);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);

        const double g = groesse_ * 0.24 * l.massstab;
        QPen linie(plattenFachMit(c, l.symbol), std::max(1.0, g / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(linie);
        const double a = g * 0.36;
        if (stand_.direktAblegen) {
            p.drawLine(QPointF(m.x(), m.y() - a), QPointF(m.x(), m.y() + a));
            p.drawPolyline(QPolygonF{QPointF(m.x() - a * 0.7, m.y() + a * 0.3), QPointF(m.x(), m.y() + a),
                                     QPointF(m.x() + a * 0.7, m.y() + a * 0.3)});
        } else {
            p.drawLine(QPointF(m.x() - a, m.y()), QPointF(m.x() + a, m.y()));
            p.drawLine(QPointF(m.x(), m.y() - a), QPointF(m.x(), m.y() + a));
        }
    }

    QFont f = font();
    f.setPixelSize(static_cast<int>(kSchrift));
    f.setWeight(stand_.geladen ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    // An empty slot stays dim even if it is marked as loaded, because the file is tested first.
    p.setPen(!stand_.datei ? Studio::textSchwach : stand_.geladen ? c : Studio::text);
    // Hangs on the unscaled square, so the label stays still while the record lifts.
    const QRectF zeile(0, q.bottom() + kZwischen, width(), kPlattenFachZeile);
    p.drawText(zeile, Qt::AlignHCenter | Qt::AlignTop, gezeigteBeschriftung());
}
