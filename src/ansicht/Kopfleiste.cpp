/*
 * Builds the header row in one pass and then keeps it in step with the model. A click goes to a
 * model operation; the picker and the switches then read the model back at once, and the model's
 * change signals run the same kind of read-back when something else caused the change. The tempo
 * entry takes its own path: a double click on the readout opens a popup, its text is parsed, and a
 * number goes to the model, whose change signal redraws the readout. The model is held by
 * reference and has to outlive the bar.
 */
#include "Kopfleiste.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "AppModell.h"
#include "BPMSchieber.h"
#include "Beschriftung.h"
#include "Segmentwahl.h"
#include "Studio.h"
#include "Symbolzeichner.h"
#include "Tastenbelegung.h"

namespace {

// The product logo: the "LogoNeon" image when the application carries it,
// otherwise the name in neon light. Gives up width first (70 … 112 wide).
class Logo : public QWidget {
public:
    explicit Logo(QWidget* eltern) : QWidget(eltern), bild_(QStringLiteral(":/LogoNeon.png")) {
        setAccessibleName(QStringLiteral("Vindora"));
        // Between this minimum and the maximum the logo can shrink, while the controls beside it
        // have fixed sizes.
        setMinimumWidth(70);
        setMaximumSize(112, 34);
        QSizePolicy politik(QSizePolicy::Preferred, QSizePolicy::Preferred);
        politik.setHorizontalStretch(0);
        setSizePolicy(politik);
    }
    QSize sizeHint() const override { return {112, 34}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!bild_.isNull()) {
            // The largest size with the image's proportions that fits, centred by the next line. A
            // 300 × 100 image in 112 × 34 becomes 102 × 34 and starts at x = 5.
            const QSize g = bild_.size().scaled(size(), Qt::KeepAspectRatio);
            p.drawImage(QRect(QPoint((width() - g.width()) / 2, (height() - g.height()) / 2), g), bild_);
            return;
        }
        const QString name = QStringLiteral("VINDORA");
        QFont f = font();
        f.setBold(true);
        f.setLetterSpacing(QFont::PercentageSpacing, 108);
        // As large as fits, with room for the glow.
        f.setPixelSize(20);
        // Text width grows nearly in step with pixel size, so one measurement at 20 px is enough
        // to scale from. The lower bound of 1.0 keeps the division defined if the font reports no
        // width.
        const double breite = QFontMetricsF(f).horizontalAdvance(name);
        // Leaves 4 px on each side for the glow. If the name measures 130 at 20 px, a 112 wide
        // logo gives 20 * 104 / 130 = 16 px and a 70 wide one gives 9. The next line caps this by
        // the height and never goes below 8.
        const int groesse = static_cast<int>(20.0 * (width() - 8) / std::max(1.0, breite));
        f.setPixelSize(std::max(8, std::min(groesse, height() - 10)));
        p.setFont(f);
        QColor glanz = Studio::akzent;
        // Twelve faint copies, four directions at 3, 2 and 1 px, add up where they overlap, so the
        // glow is strongest close to the letters. The sharp text has to be drawn last, on top of
        // them.
        for (int i = 3; i >= 1; --i) {
            glanz.setAlphaF(0.12f);
            p.setPen(glanz);
            for (const QPoint d : {QPoint(-i, 0), QPoint(i, 0), QPoint(0, -i), QPoint(0, i)})
                p.drawText(rect().translated(d), Qt::AlignCenter, name);
        }
        p.setPen(Studio::srgb(0.85, 0.95, 1.0));
        p.drawText(rect(), Qt::AlignCenter, name);
    }

private:
    QImage bild_;
};

// The BPM readout: 104 wide, right-aligned, double click opens the entry.
class BpmAnzeige : public QWidget {
public:
    // The callback is called without a check on a double click, so it must not be empty.
    BpmAnzeige(QWidget* eltern, std::function<void()> doppelklick)
        : QWidget(eltern), doppelklick_(std::move(doppelklick)) {
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(18);
        f.setWeight(QFont::DemiBold);
        // Has to come before the minimum height below, which is measured with this font.
        setFont(f);
        setFixedWidth(104);
        setMinimumHeight(fontMetrics().height());
    }
    void zeigen(const QString& text, bool schwach) {
        // An unchanged readout costs no repaint and no new accessible name, so callers may pass
        // the same text repeatedly.
        if (text == text_ && schwach == schwach_) return;
        text_ = text;
        schwach_ = schwach;
        setAccessibleName(text_);
        update();
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override { return {104, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(schwach_ ? Studio::textSchwach : Studio::text);
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text_);
    }
    // The whole rectangle takes the double click, not just the digits.
    void mouseDoubleClickEvent(QMouseEvent* ereignis) override {
        if (ereignis->button() == Qt::LeftButton) doppelklick_();
    }

private:
    std::function<void()> doppelklick_;
    QString text_;
    bool schwach_ = false;
};

// The parent owns the button. Without a focus policy, a click leaves the keyboard focus where it
// was, so keys keep going to the same widget as before.
QPushButton* knopf(QWidget* eltern, const QString& name, const QString& text) {
    auto* k = new QPushButton(Beschriftung::woertlich(text), eltern);
    k->setObjectName(name);
    k->setFocusPolicy(Qt::NoFocus);
    k->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return k;
}

// A bordered button as wide as its title and symbol need: the style's own
// minimum of 80 would not leave the header room at the smallest window.
void knapp(QPushButton* k) {
    // Uses the button's icon slot, not the size the symbol was drawn at, plus a gap of 4. With a
    // 16 px slot and a title 30 wide the button becomes 30 + 20 + 24 = 74. The icon must already
    // be set, or its share is missing from the fixed width.
    const int symbol = k->icon().isNull() ? 0 : k->iconSize().width() + 4;
    k->setFixedWidth(k->fontMetrics().horizontalAdvance(k->text()) + symbol + 24);
}

QCheckBox* schalter(QWidget* eltern, const QString& name, const QString& text) {
    auto* s = new QCheckBox(Beschriftung::woertlich(text), eltern);
    s->setObjectName(name);
    s->setFocusPolicy(Qt::NoFocus);
    s->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return s;
}

}  // namespace

// Creates the widgets, connects them, and fills in the model's values last, because the show
// methods use nearly all of the widgets made here.
Kopfleiste::Kopfleiste(AppModell& modell, QWidget* eltern) : Rackleiste(new QWidget, eltern), modell_(modell) {
    QWidget* reihe = inhalt();
    // Light text on the dark bar, dark buttons and boxes under it.
    QPalette pal = reihe->palette();
    // Active and Inactive get the same colour, so the text does not change when the window loses
    // focus; only disabled controls turn grey.
    for (const auto rolle : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        pal.setColor(QPalette::Active, rolle, Studio::text);
        pal.setColor(QPalette::Inactive, rolle, Studio::text);
        pal.setColor(QPalette::Disabled, rolle, Studio::grau(0.45));
    }
    pal.setColor(QPalette::Button, Studio::grau(0.30));
    pal.setColor(QPalette::Base, Studio::grau(0.18));
    pal.setColor(QPalette::Window, Studio::leisteOben);
    reihe->setPalette(pal);

    // The row runs logo, picker, stretch, control group. The stretch takes the spare width and so
    // pushes the group to the right edge.
    auto* lage = new QHBoxLayout(reihe);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->setSpacing(10);

    auto* logo = new Logo(reihe);
    lage->addWidget(logo, 0, Qt::AlignVCenter);

    darstellung_ = new Segmentwahl(reihe);
    darstellung_->setObjectName(QStringLiteral("darstellung"));
    darstellung_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    darstellung_->setToolTip(tr("Darstellung auf den Tellern: Wellenform (Lautstärke), Farbwelle (Bass rot, Mitten "
                                "grün, Höhen blau) oder Spektrum (Frequenzen über die ganze Schleife)"));
    // Reading the model back after the call puts the picker on what the model really holds, even
    // if it did not take the chosen name.
    darstellung_->gewaehlt = [this](const QString& name) {
        modell_.darstellungSetzen(name.toStdString());
        darstellungZeigen();
    };
    lage->addWidget(darstellung_, 0, Qt::AlignVCenter);
    lage->addStretch(1);

    auto* gruppe = new QHBoxLayout;
    gruppe->setSpacing(8);
    lage->addLayout(gruppe);

    // The popup and its field do not exist yet at this point. That is fine because the callback
    // runs on a double click, after the constructor has created them.
    bpm_ = new BpmAnzeige(reihe, [this] { bpmTippenOeffnen(); });
    bpm_->setObjectName(QStringLiteral("bpm"));
    bpm_->setToolTip(tr("Doppelklick: Tempo genau eintippen"));
    gruppe->addWidget(bpm_, 0, Qt::AlignVCenter);

    schieber_ = new BPMSchieber(modell_, reihe);
    gruppe->addWidget(schieber_, 0, Qt::AlignVCenter);

    metronom_ = schalter(reihe, QStringLiteral("metronom"), tr("Metronom"));
    takt_ = schalter(reihe, QStringLiteral("takt"), tr("Takt"));
    takt_->setToolTip(tr("Takt = Aufnahme auf den Takt. Ein: Ein Klick auf einen leeren Teller nimmt nicht sofort "
                         "auf; der Teller wartet (zeigt „Takt“) und startet am nächsten Schlag, läuft schon eine "
                         "Schleife, an deren Anfang. So liegen neue Schleifen genau auf den laufenden. Aus: Die "
                         "Aufnahme startet sofort beim Klick. Hält laufende Teller nicht im Takt, dafür gibt es Sync"));
    sync_ = knopf(reihe, QStringLiteral("sync"), tr("Sync"));
    sync_->setIcon(Symbolzeichner::icon(Symbolzeichner::Symbol::sync, 14, Studio::text));
    sync_->setToolTip(tr("Alle Teller auf der nächsten Eins zurück in den Takt: Tempo-Schieber auf die Mitte, 33, "
                         "Bremsen beendet (Taste S)"));
    alle_ = knopf(reihe, QStringLiteral("allespielen"), tr("Alle"));
    hoeren_ = schalter(reihe, QStringLiteral("hoeren"), tr("Hören"));
    tippen_ = knopf(reihe, QStringLiteral("tippen"), tr("Tap"));
    tippen_->setToolTip(tr("Tap: Tempo tippen. Mehrmals im Takt klicken oder die Leertaste drücken; nach 2,5 s Pause "
                           "beginnt das Zählen neu"));
    // The symbol counts in the width; spieltZeigen() sets the one that shows.
    alle_->setIcon(Symbolzeichner::icon(Symbolzeichner::Symbol::spielen, 12, Studio::text));
    // Runs after the icons of Sync and Alle are set, since the width is computed once and fixed.
    for (QPushButton* k : {sync_, alle_, tippen_}) knapp(k);
    // The casts give the list a single element type; mixed pointer types would not compile in this
    // loop.
    for (QWidget* w : {static_cast<QWidget*>(metronom_), static_cast<QWidget*>(takt_), static_cast<QWidget*>(sync_),
                       static_cast<QWidget*>(alle_), static_cast<QWidget*>(hoeren_), static_cast<QWidget*>(tippen_)})
        gruppe->addWidget(w, 0, Qt::AlignVCenter);

    // The switches ask the model and then show what it holds: a refused
    // change snaps back.
    connect(metronom_, &QCheckBox::clicked, this, [this](bool an) {
        modell_.metronom(an);
        metronom_->setChecked(modell_.metronomAn());
    });
    connect(takt_, &QCheckBox::clicked, this, [this](bool an) {
        modell_.quantisierenSetzen(an);
        takt_->setChecked(modell_.quantisieren());
    });
    connect(hoeren_, &QCheckBox::clicked, this, [this](bool an) {
        modell_.hoeren(an);
        hoeren_->setChecked(modell_.hoeren());
    });
    connect(sync_, &QPushButton::clicked, this, [this] { modell_.allesInDenTakt(); });
    connect(alle_, &QPushButton::clicked, this, [this] { modell_.alleSpielen(); });
    connect(tippen_, &QPushButton::clicked, this, [this] { modell_.tippen(); });

    // The tempo entry: a popup below the readout.
    eingabe_ = new QFrame(this, Qt::Popup);
    // A popup window also closes on a click outside it, without passing through bpmUebernehmen().
    // The typed text then stays in the field until the next opening clears it.
    eingabe_->setObjectName(QStringLiteral("bpmEingabe"));
    eingabe_->setFrameShape(QFrame::StyledPanel);
    auto* zeile = new QHBoxLayout(eingabe_);
    zeile->setContentsMargins(12, 12, 12, 12);
    zeile->setSpacing(8);
    feld_ = new QLineEdit(eingabe_);
    feld_->setObjectName(QStringLiteral("bpmFeld"));
    feld_->setPlaceholderText(tr("BPM"));
    feld_->setFixedWidth(70);
    auto* ok = knopf(eingabe_, QStringLiteral("bpmOk"), tr("OK"));
    ok->setDefault(true);
    zeile->addWidget(feld_);
    zeile->addWidget(ok);
    // Return in the field and a click on OK end in the same slot, so both parse, apply and close
    // in the same way.
    connect(feld_, &QLineEdit::returnPressed, this, &Kopfleiste::bpmUebernehmen);
    connect(ok, &QPushButton::clicked, this, &Kopfleiste::bpmUebernehmen);

    connect(&modell_, &AppModell::bpmGeaendert, this, &Kopfleiste::bpmZeigen);
    // setChecked() does not emit clicked(), the signal the handlers above listen to, so following
    // the model here cannot send the value back to it and start a loop.
    connect(&modell_, &AppModell::metronomAnGeaendert, this, [this] { metronom_->setChecked(modell_.metronomAn()); });
    connect(&modell_, &AppModell::quantisierenGeaendert, this, [this] { takt_->setChecked(modell_.quantisieren()); });
    connect(&modell_, &AppModell::hoerenGeaendert, this, [this] { hoeren_->setChecked(modell_.hoeren()); });
    connect(&modell_, &AppModell::mikrofonStatusGeaendert, this, &Kopfleiste::mikrofonZeigen);
    connect(&modell_, &AppModell::darstellungGeaendert, this, &Kopfleiste::darstellungZeigen);
    connect(&modell_, &AppModell::spurenGeaendert, this, &Kopfleiste::spieltZeigen);

    // The signals report later changes only, so the starting state is fetched once by hand.
    bpmZeigen();
    metronom_->setChecked(modell_.metronomAn());
    takt_->setChecked(modell_.quantisieren());
    hoeren_->setChecked(modell_.hoeren());
    mikrofonZeigen();
    darstellungZeigen();
    spieltZeigen();
}

std::optional<double> Kopfleiste::bpmLesen(const QString& text) {
    QString t = text;
    // A text with both marks is not read as grouped thousands: "1,200.5" becomes "1.200.5", the
    // parse stops at the second point and the text is refused.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) return std::nullopt;
    const QChar erstes = t.front();
    // strtod_l would skip leading blanks silently, so they are refused here. Trailing blanks need
    // no test of their own: the parse stops before them and the end check fails.
    if (erstes.isSpace() || erstes.category() == QChar::Other_Control) return std::nullopt;
    const QByteArray roh = t.toUtf8();
    // To the C function a zero byte is the end of the string, so a text containing one is turned
    // away before the parse.
    if (roh.contains('\0')) return std::nullopt;
    // The C rules whatever the process locale says: "120.5", never "120,5".
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* anfang = roh.constData();
    char* ende = nullptr;
    // The locale is passed with the call, which leaves the process locale untouched. Its handle is
    // created on the first call and then reused.
    const double wert = strtod_l(anfang, &ende, c);
    // The first test catches text with no number at all, such as "abc"; the second catches
    // leftovers, such as "120x", where the parse stops after 3 of 4 bytes. The C form also covers
    // "1e2" for 100 and words such as "inf", so a result is not necessarily finite or a usable
    // tempo.
    if (ende == anfang || ende != anfang + roh.size()) return std::nullopt;
    return wert;
}

QString Kopfleiste::bpmAnzeige(std::optional<double> bpm) {
    if (!bpm) return QStringLiteral("— BPM");
    return QString::fromStdString(formatiert(*bpm)) + QStringLiteral(" BPM");
}

void Kopfleiste::bpmTippenOeffnen() {
    feld_->clear();
    // The popup's width is needed for the centring below, so its size has to be settled first.
    eingabe_->adjustSize();
    // Centres the popup under the readout, in screen coordinates because a popup is a window of
    // its own. With a readout 104 wide and a popup 150 wide, x is 52 - 75 = -23, so it starts 23
    // px left of the readout.
    const QPoint unten = bpm_->mapToGlobal(QPoint(bpm_->width() / 2 - eingabe_->width() / 2, bpm_->height()));
    eingabe_->move(unten);
    eingabe_->show();
    // The field takes the keys once the popup is on screen.
    QTimer::singleShot(0, feld_, [f = feld_] { f->setFocus(Qt::PopupFocusReason); });
}

void Kopfleiste::bpmUebernehmen() {
    // Text that does not parse leaves the tempo as it was, and the entry closes without a message.
    if (const std::optional<double> bpm = bpmLesen(feld_->text())) modell_.bpmSetzen(*bpm, "Feld");
    feld_->clear();
    eingabe_->hide();
}

// The popup's visibility is the state itself; with no separate flag, a popup closed by an outside
// click is reported correctly too.
bool Kopfleiste::bpmTippen() const { return eingabe_->isVisible(); }

QString Kopfleiste::bpmText() const { return feld_->text(); }

void Kopfleiste::bpmZeigen() {
    const std::optional<double> bpm = modell_.bpm();
    // The cast is sound because the constructor stores a BpmAnzeige in bpm_. The member has the
    // base type since that class is local to this source file.
    static_cast<BpmAnzeige*>(bpm_)->zeigen(bpmAnzeige(bpm), !bpm);
    // Without a tempo both controls are greyed out. The metronome's check mark is left alone here;
    // it follows its own signal.
    metronom_->setEnabled(bpm.has_value());
    sync_->setEnabled(bpm.has_value());
    metronom_->setToolTip(
        bpm ? tr("Metronom: Klick im Takt, Betonung auf der 1. Die 1 liegt auf dem Anfang der laufenden Schleife. Nur "
                 "zum Mithören, nicht im Export und nicht in der Session")
            : tr("Metronom: braucht zuerst ein Tempo (Tap, Leertaste, Schnalzen mit „Hören“, BPM-Feld oder eine "
                 "Platte)"));
}

void Kopfleiste::darstellungZeigen() {
    // The list is rebuilt on each call, so a changed set of names shows up as well. The titles are
    // translated at run time and appear unchanged when no translation exists for them.
    std::vector<Segmentwahl::Option> optionen;
    for (const auto& [name, titel] : modell_.darstellungsNamen())
        optionen.push_back({QString::fromStdString(name), tr(titel.c_str())});
    darstellung_->optionenSetzen(std::move(optionen));
    darstellung_->auswahlSetzen(QString::fromStdString(modell_.darstellung()));
    // Asks the widget because the local list was moved from above. With nothing to choose, the
    // picker disappears.
    darstellung_->setVisible(!darstellung_->optionen().empty());
}

void Kopfleiste::spieltZeigen() {
    const bool spielt = modell_.spieltEtwas();
    // On the first call spielt_ is empty and equals neither true nor false, so the button is set
    // up even when nothing plays. After that, track changes that leave the playing state alone
    // return here.
    if (spielt_ == spielt) return;
    spielt_ = spielt;
    alle_->setIcon(Symbolzeichner::icon(spielt ? Symbolzeichner::Symbol::stopp : Symbolzeichner::Symbol::spielen, 12,
                                        Studio::text));
    alle_->setToolTip(Tastenbelegung::lesbar(spielt ? tr("Alle Teller anhalten (⌘⏎)")
                                                    : tr("Alle Teller gemeinsam von vorne starten (⌘⏎)")));
    // The visible title stays "Alle" in both states, so the accessible name has to say what the
    // next click does.
    alle_->setAccessibleName(spielt ? tr("Alle anhalten") : tr("Alle spielen"));
}

void Kopfleiste::mikrofonZeigen() {
    // Any status other than this one counts as no usable input and greys out the switch.
    const bool erlaubt = modell_.mikrofonStatus().art == Tonmaschine::Mikrofonstatus::Art::erlaubt;
    hoeren_->setEnabled(erlaubt);
    // Linux asks no permission for the microphone: what can be missing is a
    // working input, chosen in the audio menu.
    hoeren_->setToolTip(
        erlaubt ? tr("Hören = Tempo durch Schnalzen. Einschalten, dann 3 bis 8 Mal im Takt schnalzen oder klatschen: "
                     "das Mikrofon hört mit und bestimmt daraus das Tempo, wie Tap mit dem Mund. Ist das Tempo "
                     "erkannt, schaltet es sich selbst aus (sonst würden die eigenen Teller aus dem Lautsprecher als "
                     "Schnalzer zählen)")
                : tr("Hören = Tempo durch Schnalzen. Braucht einen funktionierenden Audio-Eingang (Mikrofon im Menü "
                     "„Audio“ wählen)"));
}
