/*
 * Draws and operates a round knob for values from 0 to 1, with its title and readout, and adds a
 * frame and two small styles. Mouse events become a wanted value in `ziehen` or `klicken` and pass
 * through `schreiben`, which gives it to the callback `aendern` if one is set and otherwise to
 * `wertSetzen`. With a callback, its owner has to call `wertSetzen` for the knob to show the new
 * value. Setters that change the look discard the stored drawing in `speicher_` before they ask
 * for a repaint.
 */
#include "Drehregler.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "Schaltknopf.h"
#include "Segmentwahl.h"
#include "Studio.h"

namespace {

constexpr double kEntwurf = 44.0;  // the knob is drawn at this size and scaled
constexpr double kZeile = 13.0;    // height of the title and the readout line
// Distance from the home value, in units of the value, within which a drag catches: for the volume
// between 0.76 and 0.84.
constexpr float kFangweite = 0.04f;

double drehreglerStetigeSekunden() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QFont kleineSchrift() {
    QFont f;
    f.setPixelSize(10);
    return f;
}

// The knob's body depends on its diameter alone: drawn once per diameter
// and shared by every knob of that size (a QImage copy shares its pixels).
struct DrehreglerGrund {
    // Diameter and pixel ratio together are the key; `grundZeichnen` compares both exactly.
    double durchmesser = 0;
    qreal dpr = 0;
    QImage bild;
};

// Created on first use and shared without a lock, so it belongs to the one thread that paints
// widgets.
std::vector<DrehreglerGrund>& drehreglerGruende() {
    static std::vector<DrehreglerGrund> gruende;
    return gruende;
}

// The knob as a slider over 0 … 1 in steps of 0.05.
class DrehreglerZugang : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit DrehreglerZugang(Drehregler* regler) : QAccessibleWidget(regler, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType art) override {
        // The caller gets a bare void pointer, so the cast to this second base class has to happen
        // here, where the address can still be adjusted.
        if (art == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(art);
    }
    QString text(QAccessible::Text art) const override {
        // Reads out the same text the knob shows, so a filter at 0.3 says "TP 40" and not a bare
        // number.
        if (art == QAccessible::Value) return regler()->anzeige();
        return QAccessibleWidget::text(art);
    }
    QVariant currentValue() const override { return static_cast<double>(regler()->wert()); }
    void setCurrentValue(const QVariant& wert) override {
        bool ok = false;
        const double w = wert.toDouble(&ok);
        // Text that is no number, NaN and infinities are refused; `clamp` would pass NaN on and
        // turn infinity into an end position.
        if (!ok || !std::isfinite(w)) return;
        const float f = std::clamp(static_cast<float>(w), 0.0f, 1.0f);
        // Takes the same way as a mouse change, so the owner's callback also learns of values set
        // by assistive technology.
        if (regler()->aendern) {
            regler()->aendern(f);
        } else {
            regler()->wertSetzen(f);
        }
    }
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.05; }

private:
    Drehregler* regler() const { return static_cast<Drehregler*>(widget()); }
};

QAccessibleInterface* drehreglerZugangFabrik(const QString&, QObject* objekt) {
    if (auto* r = qobject_cast<Drehregler*>(objekt)) return new DrehreglerZugang(r);
    // Null tells Qt that this factory does not know the object, and it asks the others.
    return nullptr;
}

}  // namespace

// Turns a point into the value the pointer would show there, with 0 at half past seven and 1 at
// half past four. Straight up is 0 degrees and gives 0.5; to the right is 90 degrees and gives 225
// / 270 = 0.83. Close to the centre, within 6.6 for a knob of 44, the direction says little and
// there is no value.
std::optional<double> Drehknopf::wert(QPointF bei, QSizeF groesse) {
    const double dx = bei.x() - groesse.width() / 2.0;
    const double dy = bei.y() - groesse.height() / 2.0;
    if (std::sqrt(dx * dx + dy * dy) <= 0.15 * std::min(groesse.width(), groesse.height())) return std::nullopt;
    // The swapped arguments measure clockwise from straight up, since y grows downwards on the
    // screen.
    const double theta = std::atan2(dx, -dy) * 180.0 / M_PI;
    const double w = (theta + 135.0) / 270.0;
    // Points in the open gap at the bottom lie outside the range: those left of the middle become
    // 0, those right of it 1.
    return std::max(0.0, std::min(1.0, w));
}

// The volume role wins when `bipolar` is asked for as well. The last click starts at minus
// infinity, so the first real click never counts as the second of a pair.
Drehregler::Drehregler(const QString& titel, const QColor& farbe, bool istLautstaerke, bool bipolar, double breite,
                       double durchmesser, std::optional<QString> kennung, QWidget* eltern)
    : QWidget(eltern),
      farbe_(farbe),
      istLautstaerke_(istLautstaerke),
      bipolar_(bipolar && !istLautstaerke),
      breite_(breite),
      durchmesser_(durchmesser),
      kennung_(std::move(kennung)),
      letzterKlick_(-std::numeric_limits<double>::infinity()),
      uhr_(drehreglerStetigeSekunden) {
    // The static variable installs the factory once, with the first knob; the comma expression
    // gives the void call a value to store.
    static const bool zugang = (QAccessible::installFactory(drehreglerZugangFabrik), true);
    (void)zugang;
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    titelSetzen(titel);
    hilfeSetzen();
    texteSetzen();
    // The overhang is part of the widget's size, because a widget cannot paint outside its own
    // rectangle.
    const QMargins u = ueberstand();
    resize(static_cast<int>(std::ceil(breite_)) + u.left() + u.right(),
           static_cast<int>(std::ceil(inhaltHoehe())) + u.top() + u.bottom());
}

// The value a double click sets. The volume and the bipolar knob also catch here while dragging.
float Drehregler::heimwert() const {
    if (istLautstaerke_) return 0.8f;
    if (bipolar_) return 0.5f;
    return 0.0f;
}

float Drehregler::doppelWert() const { return heimwert(); }

void Drehregler::wertSetzen(float wert) {
    // NaN would survive `clamp` and never equal the stored value, so every later call would count
    // as a change.
    if (std::isnan(wert)) wert = 0.0f;
    wert = std::clamp(wert, 0.0f, 1.0f);
    if (wert == wert_) return;
    // The old reading is taken before the value changes. Text is laid out again only if the
    // rounded reading differs: a volume going from 0.501 to 0.503 stays "50".
    const QString alt = anzeige();
    wert_ = wert;
    if (anzeige() != alt) texteSetzen();
    speicher_.verwerfen();
    update();
}

void Drehregler::titelSetzen(const QString& titel) {
    // The second condition lets the constructor's call through even when the title is empty and
    // equals the initial one.
    if (titel == titel_ && !titelText_.text().isEmpty()) return;
    titel_ = titel;
    setAccessibleName(titel_);
    texteSetzen();
    speicher_.verwerfen();
    update();
}

void Drehregler::masseSetzen(double breite, double durchmesser) {
    if (breite == breite_ && durchmesser == durchmesser_) return;
    breite_ = breite;
    durchmesser_ = durchmesser;
    // An empty image makes `malen` fetch the body for the new diameter.
    grund_ = QImage();
    texteSetzen();
    speicher_.verwerfen();
    update();
}

// A bipolar value is read as a distance from the middle: 0.3 gives -40 and "TP 40", 0.75 gives "HP
// 50". Up to 2 either side reads as off, so 0.51 does too.
QString Drehregler::anzeige(float wert, bool istLautstaerke, bool bipolar) {
    if (!bipolar || istLautstaerke) return QString::number(static_cast<int>(std::round(wert * 100.0f)));
    const int x = static_cast<int>(std::round((wert - 0.5f) * 200.0f));
    if (std::abs(x) < 3) return QObject::tr("aus");
    return x < 0 ? QStringLiteral("TP %1").arg(-x) : QStringLiteral("HP %1").arg(x);
}

QString Drehregler::anzeige() const { return anzeige(wert_, istLautstaerke_, bipolar_); }

// Room around the content for what the track circle draws beyond the knob. Width and diameter of
// 44 give ceil(30 - 22) + 1 = 9 at the sides and 9 on top; below, the text lines leave space
// enough.
QMargins Drehregler::ueberstand() const {
    const double k = durchmesser_ / kEntwurf;
    // The track circle has a radius of 28 and a line of 4 at design size.
    const int seitlich = static_cast<int>(std::ceil(std::max(0.0, 30.0 * k - breite_ / 2.0))) + 1;
    const int oben = static_cast<int>(std::ceil(8.0 * k)) + 1;
    return {seitlich, oben, seitlich, 0};
}

QRectF Drehregler::knopfFeld() const {
    const QMargins u = ueberstand();
    return {u.left() + (breite_ - durchmesser_) / 2.0, static_cast<double>(u.top()), durchmesser_, durchmesser_};
}

// One table for all knobs, from `kennung` to the knob's rectangle in window coordinates. A later
// report under the same name replaces the earlier one.
std::map<QString, QRectF>& Drehregler::lagen() {
    static std::map<QString, QRectF> tabelle;
    return tabelle;
}

void Drehregler::lageMelden() {
    // Knobs without a name are not listed, and a hidden one reports when it is shown.
    if (!kennung_ || !isVisible()) return;
    const QRectF feld = knopfFeld();
    lagen()[*kennung_] = QRectF(mapTo(window(), feld.topLeft()), feld.size());
}

void Drehregler::hilfeSetzen() {
    if (bipolar_) {
        setToolTip(tr("Filter: links Tiefpass, rechts Hochpass, Mitte aus. Ziehen oder auf die gewünschte Stellung "
                      "klicken; Doppelklick setzt auf die Mitte"));
    } else if (istLautstaerke_) {
        setToolTip(tr("Lautstärke: ziehen (hoch/runter) oder auf die gewünschte Stellung klicken; rastet bei 80 ein, "
                      "Doppelklick setzt 80"));
    } else {
        setToolTip(tr("Effektanteil: ziehen (hoch/runter) oder auf die gewünschte Stellung klicken; Doppelklick "
                      "setzt 0"));
    }
}

void Drehregler::texteSetzen() {
    QFont f = kleineSchrift();
    // A title 50 wide in a width of 40 is scaled by 0.8; at 80 the scale stops at 0.7 and the
    // title overhangs evenly on both sides.
    const double breite = QFontMetricsF(f).horizontalAdvance(titel_);
    // One line; a title that does not fit shrinks down to 0.7 of its size.
    titelSkala_ = breite > breite_ && breite > 0.0 ? std::max(0.7, breite_ / breite) : 1.0;
    titelText_.setText(titel_);
    // Laid out now with the font that `malen` uses, so painting need not do it again.
    titelText_.prepare(QTransform(), f);
    anzeigeText_.setText(anzeige());
    anzeigeText_.prepare(QTransform(), f);
}

// Fetches the body from the shared list, or paints it in design coordinates and adds it there.
void Drehregler::grundZeichnen() {
    const qreal dpr = devicePixelRatioF();
    std::vector<DrehreglerGrund>& gruende = drehreglerGruende();
    for (const DrehreglerGrund& g : gruende)
        if (g.durchmesser == durchmesser_ && g.dpr == dpr) {
            grund_ = g.bild;
            return;
        }
    const double k = durchmesser_ / kEntwurf;
    // Centred on the knob: the track circle (56 + a 4 line) and the shadow fit.
    const double seite = 64.0 * k;
    grund_ = QImage(static_cast<int>(std::ceil(seite * dpr)), static_cast<int>(std::ceil(seite * dpr)),
                    QImage::Format_ARGB32_Premultiplied);
    grund_.setDevicePixelRatio(dpr);
    grund_.fill(Qt::transparent);
    QPainter p(&grund_);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(seite / 2.0, seite / 2.0);
    p.scale(k, k);
    // Track: 270° from 7:30 clockwise to 4:30. Qt counts degrees
    // anticlockwise from three o'clock.
    p.setPen(QPen(QColor(0, 0, 0, 115), 4.0, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree and a negative span runs clockwise, from 225 down to
    // -45 degrees.
    p.drawArc(QRectF(-28, -28, 56, 56), 225 * 16, -270 * 16);
    const QRectF scheibe(-22, -22, kEntwurf, kEntwurf);
    // Shadow: black at 0.5, blur 2, one point down.
    {
        // Dark up to radius 20 and gone at 24; the body of radius 22 drawn on top leaves only a
        // soft rim, wider at the bottom.
        QRadialGradient schatten(QPointF(0, 1), 24);
        schatten.setColorAt(20.0 / 24.0, QColor(0, 0, 0, 128));
        schatten.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(schatten);
        p.drawEllipse(QPointF(0, 1), 24, 24);
    }
    QLinearGradient koerper(scheibe.topLeft(), scheibe.bottomRight());
    koerper.setColorAt(0, Studio::grau(0.7));
    koerper.setColorAt(1, Studio::grau(0.38));
    p.setBrush(koerper);
    p.drawEllipse(scheibe);
    const QRectF kappe = scheibe.adjusted(3, 3, -3, -3);
    QLinearGradient kappenVerlauf(kappe.topLeft(), kappe.bottomLeft());
    kappenVerlauf.setColorAt(0, Studio::grau(0.48));
    kappenVerlauf.setColorAt(1, Studio::grau(0.3));
    p.setBrush(kappenVerlauf);
    p.drawEllipse(kappe);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 31), 1.0));
    p.drawEllipse(kappe);
    // Ended before the image is stored, since copying an image that is still being painted makes a
    // deep copy instead of sharing the pixels.
    p.end();
    // A handful of sizes at most; the list stays short.
    if (gruende.size() >= 8) gruende.erase(gruende.begin());
    // Knobs that hold an image dropped from the list keep it, as their own copy refers to the same
    // pixels.
    gruende.push_back({durchmesser_, dpr, grund_});
}

void Drehregler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    speicher_.zeichnen(*this, p, [this](QPainter& q) { malen(q); });
}

void Drehregler::malen(QPainter& p) {
    const QRectF feld = knopfFeld();
    const QPointF mitte = feld.center();
    const double k = durchmesser_ / kEntwurf;
    // The ratio changes when the window moves to a screen of another density; the body is then
    // fetched anew.
    if (grund_.isNull() || grund_.devicePixelRatio() != devicePixelRatioF()) grundZeichnen();
    const double halb = 32.0 * k;
    // The value arc lies between the track and the body's shadow: the body
    // covers none of it, so the arc may go over the finished track.
    p.drawImage(QPointF(mitte.x() - halb, mitte.y() - halb), grund_);

    const double r = 28.0 * k;
    const QRectF kreis(mitte.x() - r, mitte.y() - r, 2 * r, 2 * r);
    const double v = static_cast<double>(wert_);
    // Ends of the value arc as fractions of a full circle, where 0.75 is the whole track and 0.375
    // its middle. Bipolar 0.8 fills 0.375 to 0.6, and 0.2 fills 0.15 to 0.375; other knobs fill
    // from 0.
    const double f1 = bipolar_ ? std::min(0.75 * v, 0.375) : 0.0;
    const double f2 = bipolar_ ? std::max(0.75 * v, 0.375) : 0.75 * v;
    // An arc without length is left out, because its round caps would still paint a dot.
    if (f2 > f1) {
        p.setPen(QPen(farbe_, 4.0 * k, Qt::SolidLine, Qt::RoundCap));
        // For bipolar 0.8 the arc starts at 90 degrees, the top, and runs 81 degrees clockwise.
        p.drawArc(kreis, static_cast<int>(std::lround((225.0 - 360.0 * f1) * 16.0)),
                  static_cast<int>(std::lround(-360.0 * (f2 - f1) * 16.0)));
    }

    // Pointer: 3 × 13, 12 above the centre, turned 270° × value − 135°.
    p.save();
    p.translate(mitte);
    p.rotate(270.0 * v - 135.0);
    p.scale(k, k);
    p.setPen(Qt::NoPen);
    p.setBrush(Studio::grau(0.95));
    p.drawRoundedRect(QRectF(-1.5, -12.0 - 6.5, 3.0, 13.0), 1.5, 1.5);
    p.restore();

    const QMargins u = ueberstand();
    const double links = u.left();
    double y = feld.bottom() + 3.0;
    p.setFont(kleineSchrift());
    p.setPen(Studio::textSchwach);
    {
        // The text is drawn under this scale, so its size is scaled too before centring.
        const QSizeF g = titelText_.size() * titelSkala_;
        p.save();
        p.translate(links + (breite_ - g.width()) / 2.0, y + (kZeile - g.height()) / 2.0);
        p.scale(titelSkala_, titelSkala_);
        p.drawStaticText(QPointF(0, 0), titelText_);
        p.restore();
    }
    y += kZeile + 3.0;
    p.setPen(Studio::text);
    const QSizeF g = anzeigeText_.size();
    p.drawStaticText(QPointF(links + (breite_ - g.width()) / 2.0, y + (kZeile - g.height()) / 2.0), anzeigeText_);
}

// Unchanged values end here, so the callback is not called for every mouse event that leads to the
// same value.
void Drehregler::schreiben(float neu) {
    if (neu == wert_) return;
    if (aendern) {
        aendern(neu);
    } else {
        wertSetzen(neu);
    }
}

void Drehregler::ziehen(QPointF verschiebung) {
    float neu = startWert_ + static_cast<float>(verschiebung.x() - verschiebung.y()) / 150.0f;
    neu = std::min(std::max(neu, 0.0f), 1.0f);
    if (istLautstaerke_ || bipolar_) {
        const float heim = heimwert();
        if (std::abs(neu - heim) < kFangweite) {
            // Linux has no haptic feedback on the pointer: catching is silent.
            eingerastet_ = true;
            schreiben(heim);
            return;
        }
    }
    eingerastet_ = false;
    schreiben(neu);
}

void Drehregler::klicken(QPointF imFeld) {
    const double jetzt = uhr_();
    const double abstand = jetzt - letzterKlick_;
    // Stored before the check, so a third quick click again counts as a double click.
    letzterKlick_ = jetzt;
    if (abstand < QApplication::doubleClickInterval() / 1000.0) {
        // The second click sets the home value wherever it lands on the knob; the first one has
        // already moved the knob to the pointer.
        schreiben(doppelWert());
        return;
    }
    if (const std::optional<double> w = Drehknopf::wert(imFeld, QSizeF(durchmesser_, durchmesser_)))
        schreiben(static_cast<float>(*w));
}

void Drehregler::mousePressEvent(QMouseEvent* ereignis) {
    if (ereignis->button() != Qt::LeftButton || !knopfFeld().contains(ereignis->position())) {
        // Passes the press on to the parent, since the widget also covers the overhang and the
        // text lines.
        ereignis->ignore();
        return;
    }
    zieht_ = true;
    druck_ = zuletzt_ = ereignis->position();
    startWert_ = wert_;
    eingerastet_ = wert_ == heimwert();
    // A drag of zero lets a value close to home catch at once: a volume of 0.78 goes to 0.8 on the
    // press. Other values stay as they are.
    ziehen(QPointF(0, 0));
}

// The second press of a double click arrives as its own event in Qt; the
// knob tells double clicks apart by its own clock.
void Drehregler::mouseDoubleClickEvent(QMouseEvent* ereignis) { mousePressEvent(ereignis); }

void Drehregler::mouseMoveEvent(QMouseEvent* ereignis) {
    if (!zieht_) return;
    zuletzt_ = ereignis->position();
    ziehen(zuletzt_ - druck_);
}

void Drehregler::mouseReleaseEvent(QMouseEvent* ereignis) {
    if (!zieht_ || ereignis->button() != Qt::LeftButton) return;
    zieht_ = false;
    const QPointF t = ereignis->position() - druck_;
    // The button can come up at a point no move event has reported; that last stretch is applied
    // here. A click then overrides the small shift, unless it lies too near the centre to give a
    // value.
    if (ereignis->position() != zuletzt_) ziehen(t);
    // Only the translation at the release tells a click from a drag.
    if (std::abs(t.x()) < 3.0 && std::abs(t.y()) < 3.0) klicken(ereignis->position() - knopfFeld().topLeft());
}

void Drehregler::moveEvent(QMoveEvent*) { lageMelden(); }
void Drehregler::resizeEvent(QResizeEvent*) { lageMelden(); }
void Drehregler::showEvent(QShowEvent*) { lageMelden(); }

// --- ReglerRahmen

ReglerRahmen::ReglerRahmen(QWidget* eltern) : QWidget(eltern) {
    // The frame lets the pointer through, so it can lie over knobs without taking their presses.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ReglerRahmen::paintEvent(QPaintEvent*) {
    QPainter ziel(this);
    speicher_.zeichnen(*this, ziel, [this](QPainter& p) {
    // Drawn in by 1 so that the dark line, which reaches 0.6 to either side, is not cut at the
    // widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    auto eckig = [](const QRectF& f) {
        QPainterPath pfad;
        pfad.addRoundedRect(f, 10, 10);
        return pfad;
    };
    // Comes before the dark line, which covers most of it and leaves a faint light edge below.
    p.strokePath(eckig(r.translated(0, 0.75)), QPen(QColor(255, 255, 255, 18), 1.0));
    p.strokePath(eckig(r), QPen(Studio::grau(0.09), 1.2));
    const QRectF innen = r.adjusted(1.4, 1.4, -1.4, -1.4);
    QLinearGradient verlauf(innen.topLeft(), innen.bottomLeft());
    verlauf.setColorAt(0, QColor(0, 0, 0, 115));
    verlauf.setColorAt(1, QColor(255, 255, 255, 15));
    p.strokePath(eckig(innen), QPen(QBrush(verlauf), 1.6));
    });
}

// --- Styles

void EffektWahlStil::anwenden(Segmentwahl& wahl) const { wahl.menueSetzen(eng); }

// Hands `eng` on whether it is true or false, so the same call also carries the way back.
void EngesLabel::anwenden(Schaltknopf& knopf) const { knopf.nurTitelSetzen(eng); }
