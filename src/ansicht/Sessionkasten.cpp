/*
 * Shows the model's session state in a column of controls and passes clicks back to the model.
 * Clicks do not change the box directly: the model's signals lead to zeigen, which reads the state
 * again and sets symbols, captions, tips and enable states from it. The replace question runs on a
 * second path, where frageAbgleichen opens or closes a message box to match the model's flag and
 * the box's finished signal resets that flag. The plate and the export button are painted through
 * stored images.
 */
#include "Sessionkasten.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppModell.h"
#include "Beschriftung.h"
#include "Studio.h"
#include "Symbolzeichner.h"
#include "Transportknopf.h"

namespace {

const QColor kRot = Studio::srgb(0.92, 0.28, 0.25);
const QColor kGruen = Studio::srgb(0.40, 0.78, 0.45);
const QColor kLaufzeit = Studio::srgb(0.95, 0.35, 0.30);

QFont sessionkastenSchrift(int pixel, QFont::Weight gewicht) {
    QFont f;
    f.setPixelSize(pixel);
    f.setWeight(gewicht);
    return f;
}

void farbeSetzen(QLabel* l, const QColor& farbe) {
    QPalette p = l->palette();
    // zeigen comes through here on each seconds signal, so an unchanged colour returns before it
    // causes a palette change and a repaint.
    if (p.color(QPalette::WindowText) == farbe) return;
    p.setColor(QPalette::WindowText, farbe);
    l->setPalette(p);
}

// "Session exportieren": the symbol and the title side by side on a plate
// that turns violet while a recording exists.
class SessionExportKnopf : public QAbstractButton {
public:
    explicit SessionExportKnopf(QWidget* eltern) : QAbstractButton(eltern) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        setText(tr("Session exportieren"));
        setFont(sessionkastenSchrift(13, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void vorhandenSetzen(bool vorhanden) {
        if (vorhanden == vorhanden_) return;
        vorhanden_ = vorhanden;
        // The stored image is looked up by the pressed state alone, so a change of vorhanden_ has
        // to discard it.
        speicher_.verwerfen();
        update();
    }
    QSize sizeHint() const override {
        // Measured with the full 13 px font and not with titelSchrift, which depends on the
        // current width; otherwise a narrow button would go on asking for a narrow size.
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()) + kSymbol + kAbstand + 2 * kRand, m.height() + 18};
    }
    // The title's font: 13 px, smaller where the rack is too narrow for the
    // symbol, the gap and the title between the edges' margins.
    QFont titelSchrift() const {
        QFont f = font();
        // At width 200 the title gets 200 - 16 - 13 - 6 = 165. The loop takes off one pixel at a
        // time and stops at 8, even if the title is still too wide then.
        const double platz = width() - 2 * kRand - kSymbol - kAbstand;
        while (f.pixelSize() > 8 && QFontMetricsF(f).horizontalAdvance(text()) > platz)
            f.setPixelSize(f.pixelSize() - 1);
        return f;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        speicher_.zeichnen(*this, p, isDown() ? 1u : 2u, [this](QPainter& q) {
            const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath platte;
            platte.addRoundedRect(r, 10, 10);
            QLinearGradient verlauf(r.topLeft(), r.bottomLeft());
            verlauf.setColorAt(0, vorhanden_ ? Studio::srgb(0.32, 0.30, 0.48) : Studio::kachelOben);
            verlauf.setColorAt(1, vorhanden_ ? Studio::srgb(0.20, 0.19, 0.32) : Studio::kachelUnten);
            q.fillPath(platte, verlauf);
            if (isDown()) q.fillPath(platte, QColor(0, 0, 0, 40));
            q.strokePath(platte, QPen(QColor(255, 255, 255, 36), 1.0));
            const QColor farbe = vorhanden_ ? Studio::text : Studio::textSchwach;
            const QFont titel = titelSchrift();
            const double breite = kSymbol + kAbstand + QFontMetricsF(titel).horizontalAdvance(text());
            // Symbol, gap and title are centred as a group: at width 200 a title 120 wide makes
            // 139 in total, so the symbol starts at 30.5 and the text at 49.5.
            const double x = (width() - breite) / 2.0;
            Symbolzeichner::zeichne(q, Symbolzeichner::Symbol::wellePlus,
                                    QRectF(x, (height() - kSymbol) / 2.0, kSymbol, kSymbol), farbe);
            q.setFont(titel);
            q.setPen(farbe);
            q.drawText(QRectF(x + kSymbol + kAbstand, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        });
    }

private:
    static constexpr int kSymbol = 13, kAbstand = 6, kRand = 8;

    bool vorhanden_ = false;
    Bildspeicher speicher_;
};

QLabel* sessionkastenBeschriftung(const QString& name, QWidget* eltern) {
    auto* l = new QLabel(eltern);
    l->setObjectName(name);
    l->setFont(sessionkastenSchrift(10, QFont::Medium));
    l->setAlignment(Qt::AlignHCenter);
    farbeSetzen(l, Studio::textSchwach);
    return l;
}

}  // namespace

// The model is held by reference and used by the click handlers and by zeigen, so it has to
// outlive the box. The child widgets belong to the box through their parent.
Sessionkasten::Sessionkasten(AppModell& modell, QWidget* eltern)
    : QWidget(eltern),
      modell_(modell),
      export_(new SessionExportKnopf(this)),
      aufnahme_(new Transportknopf(Symbolzeichner::Symbol::aufnahme, kRot, this)),
      anhoeren_(new Transportknopf(Symbolzeichner::Symbol::spielen, kGruen, this)),
      aufnahmeText_(sessionkastenBeschriftung(QStringLiteral("sessionBeschriftung"), this)),
      anhoerenText_(sessionkastenBeschriftung(QStringLiteral("anhoerenBeschriftung"), this)),
      status_(new QLabel(this)) {
    setObjectName(QStringLiteral("sessionBox"));
    setAccessibleName(tr("Rekord Jamsession"));
    setAttribute(Qt::WA_NoSystemBackground);

    auto* titel = new QLabel(tr("Rekord Jamsession"), this);
    titel->setObjectName(QStringLiteral("sessionTitel"));
    titel->setFont(sessionkastenSchrift(12, QFont::Bold));
    titel->setAlignment(Qt::AlignHCenter);
    farbeSetzen(titel, Studio::text);
    titel->setToolTip(
        tr("Rekord Jamsession: schneidet deine ganze Session als eine Aufnahme mit. ● startet den Mitschnitt: alles, "
           "was die Teller spielen, mit Scratchen, Bremsen, Effekten, Filter und Crossfader, ohne Metronom und ohne "
           "Mikrofon. ■ beendet ihn. ▶ spielt die Aufnahme ab (die Teller werden dafür angehalten), „Session "
           "exportieren“ sichert sie als WAV oder M4A. Eine neue Aufnahme ersetzt die alte, Vindora fragt vorher nach"));

    export_->setObjectName(QStringLiteral("sessionExport"));
    aufnahme_->setObjectName(QStringLiteral("session"));
    anhoeren_->setObjectName(QStringLiteral("sessionAnhoeren"));
    status_->setObjectName(QStringLiteral("sessionStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignHCenter);
    // In a fixed-pitch font the digits have one width, so the centred running time does not shift
    // sideways as it counts.
    QFont fest = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fest.setPixelSize(11);
    fest.setWeight(QFont::DemiBold);
    status_->setFont(fest);

    connect(export_, &QAbstractButton::clicked, this, [this] { modell_.sessionExportieren(); });
    connect(aufnahme_, &QAbstractButton::clicked, this, [this] { modell_.sessionTaste(); });
    connect(anhoeren_, &QAbstractButton::clicked, this, [this] { modell_.sessionAnhoeren(); });

    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(12, 12, 12, 12);
    lage->setSpacing(10);
    lage->addWidget(titel);
    lage->addWidget(export_);
    // The keys' widgets carry the room of their glow: 18 between the discs.
    auto* tasten = new QHBoxLayout;
    tasten->setSpacing(0);
    tasten->addStretch(1);
    for (const auto& [knopf, text] : {std::pair{aufnahme_, aufnahmeText_}, std::pair{anhoeren_, anhoerenText_}}) {
        // Two glow margins meet between the discs, one from each key, so both come off the 18. A
        // margin of 4, for example, would leave a spacing of 10.
        if (knopf == anhoeren_) tasten->addSpacing(18 - 2 * Transportknopf::kGlanzRand);
        auto* spalte = new QVBoxLayout;
        spalte->setSpacing(0);
        spalte->addWidget(knopf, 0, Qt::AlignHCenter);
        spalte->addWidget(text, 0, Qt::AlignHCenter);
        // The stretch below keeps key and caption at the top of their column.
        spalte->addStretch(1);
        tasten->addLayout(spalte);
    }
    tasten->addStretch(1);
    lage->addLayout(tasten);
    lage->addWidget(status_);

    // One list can hold these signals because their member pointer types are the same; a signal
    // with other parameters needs a connect of its own. They share one slot because zeigen reads
    // the whole state anyway.
    for (auto signal : {&AppModell::sessionLaeuftGeaendert, &AppModell::sessionVorhandenGeaendert,
                        &AppModell::sessionSpieltGeaendert, &AppModell::sessionSekundenGeaendert})
        connect(&modell_, signal, this, &Sessionkasten::zeigen);
    connect(&modell_, &AppModell::sessionNeuFragenGeaendert, this, &Sessionkasten::frageAbgleichen);
    // The signals report changes, so the state at construction has to be fetched once here.
    zeigen();
}

QString Sessionkasten::statusText(bool laeuft, bool vorhanden, int64_t sekunden) {
    // Recording is tested first, so a new recording shows its time even while an older one is
    // still reported as present. The single blank at the end gives the label a line of text to
    // measure, so the row does not collapse.
    if (laeuft) return QStringLiteral("● ") + AppModell::dauer(static_cast<double>(sekunden));
    if (vorhanden) return QStringLiteral("Session bereit");
    return QStringLiteral(" ");
}

QString Sessionkasten::exportHilfe(bool laeuft, bool vorhanden) {
    if (laeuft) return tr("Session exportieren: erst den Mitschnitt mit ■ (rechts) beenden");
    if (vorhanden)
        return tr("Session exportieren: den Mitschnitt der letzten Session als eine Datei sichern, normalisiert auf "
                  "−1 dB (Format WAV oder M4A in den Einstellungen)");
    return tr("Session exportieren: zuerst mit ● eine Session aufnehmen, dann hier sichern");
}

// Sets the controls from the model's state without looking at what they showed before, so it can
// run in any order and as often as the signals ask.
void Sessionkasten::zeigen() {
    const bool laeuft = modell_.sessionLaeuft();
    const bool vorhanden = modell_.sessionVorhanden();
    const bool spielt = modell_.sessionSpielt();

    // The cast holds because the constructor creates export_ as this class; the member has the
    // base type since the class is local to this file.
    static_cast<SessionExportKnopf*>(export_)->vorhandenSetzen(vorhanden);
    // A recording that is present is not enough, as a new one may be running: present and running
    // gives disabled, present and stopped gives enabled.
    export_->setEnabled(vorhanden && !laeuft);
    export_->setToolTip(exportHilfe(laeuft, vorhanden));

    aufnahme_->symbolSetzen(laeuft ? Symbolzeichner::Symbol::stopp : Symbolzeichner::Symbol::aufnahme);
    aufnahme_->aktivSetzen(laeuft);
    aufnahmeText_->setText(laeuft ? tr("Stopp") : tr("Aufnahme"));
    aufnahme_->setAccessibleName(laeuft ? tr("Session beenden") : tr("Session aufnehmen"));
    aufnahme_->setToolTip(laeuft ? tr("Session beenden: Mitschnitt stoppen, danach mit „Session exportieren“ sichern")
                                 : tr("Session aufnehmen: ab jetzt alles mitschneiden, was die Teller spielen (mit "
                                      "Scratchen, Effekten, Filter und Crossfader, ohne Metronom und Mikrofon), bis du "
                                      "hier ■ drückst. Geht direkt auf die Festplatte, auch lange Sessions passen"));

    const bool hoerbar = vorhanden && !laeuft;
    // Playback does not disable the key, because the same key then stops it.
    anhoeren_->setEnabled(hoerbar);
    anhoeren_->symbolSetzen(spielt ? Symbolzeichner::Symbol::stopp : Symbolzeichner::Symbol::spielen);
    anhoeren_->aktivSetzen(spielt);
    anhoerenText_->setText(spielt ? tr("Stopp") : tr("Anhören"));
    QColor schwach = Studio::textSchwach;
    // The caption is a separate label that stays enabled, so it is faded by hand to match its
    // disabled key.
    if (!hoerbar) schwach.setAlphaF(0.4f);
    farbeSetzen(anhoerenText_, schwach);
    anhoeren_->setAccessibleName(spielt ? tr("Session-Wiedergabe stoppen") : tr("Session anhören"));
    anhoeren_->setToolTip(spielt ? tr("Session-Wiedergabe stoppen")
                                 : tr("Session anhören: spielt nur die aufgenommene Session ab (die Teller werden dafür "
                                      "angehalten)"));

    status_->setText(statusText(laeuft, vorhanden, modell_.sessionSekunden()));
    farbeSetzen(status_, laeuft ? kLaufzeit : Studio::textSchwach);
}

void Sessionkasten::frageAbgleichen() {
    if (!modell_.sessionNeuFragen()) {
        // reject() ends in the finished handler below, which clears frage_ and deletes the box;
        // nothing more is to be done here.
        if (frage_) frage_->reject();
        return;
    }
    // A question that is already open stays as it is when the flag is reported again.
    if (frage_) return;
    frage_ = new QMessageBox(QMessageBox::NoIcon, tr("Neue Session aufnehmen?"), tr("Neue Session aufnehmen?"),
                             QMessageBox::NoButton, this);
    frage_->setObjectName(QStringLiteral("sessionNeuFrage"));
    frage_->setInformativeText(tr("Die bisherige Session-Aufnahme wird dabei ersetzt. Exportiere sie vorher, wenn du "
                                  "sie behalten willst."));
    QPushButton* neu = frage_->addButton(Beschriftung::woertlich(tr("Neu aufnehmen")), QMessageBox::DestructiveRole);
    QPushButton* erst =
        frage_->addButton(Beschriftung::woertlich(tr("Erst exportieren …")), QMessageBox::ActionRole);
    QPushButton* nein = frage_->addButton(Beschriftung::woertlich(tr("Abbrechen")), QMessageBox::RejectRole);
    neu->setObjectName(QStringLiteral("neuAufnehmen"));
    erst->setObjectName(QStringLiteral("erstExportieren"));
    nein->setObjectName(QStringLiteral("abbrechen"));
    // Cancel answers both Return and Escape, so neither key can replace the old recording by
    // accident.
    frage_->setDefaultButton(nein);
    frage_->setEscapeButton(nein);
    connect(frage_, &QMessageBox::finished, this, [this, neu, erst] {
        // When reject() closed the box no button was clicked, so neither of the branches below
        // runs.
        QAbstractButton* gewaehlt = frage_->clickedButton();
        frage_->deleteLater();
        // Cleared before the model is told: if the setter signals the change at once,
        // frageAbgleichen finds no box and does not reject it a second time.
        frage_ = nullptr;
        // Closed, in every way: the model's flag goes back first.
        modell_.sessionNeuFragenSetzen(false);
        if (gewaehlt == neu)
            modell_.sessionUmschalten();
        else if (gewaehlt == erst)
            modell_.sessionExportieren();
    });
    // open() returns at once, so the answer arrives through the finished signal and not here.
    frage_->open();
}

void Sessionkasten::paintEvent(QPaintEvent*) {
    QPainter ziel(this);
    // No state number is passed, since the plate looks the same in every session state.
    speicher_.zeichnen(*this, ziel, [this](QPainter& p) {
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath platte;
        platte.addRoundedRect(r, 14, 14);
        p.fillPath(platte, QColor(0, 0, 0, 46));
        p.strokePath(platte, QPen(QColor(255, 255, 255, 56), 1.0));
    });
}
