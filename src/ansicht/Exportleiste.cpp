/*
 * Builds the right-hand rack and keeps its export button, manual button and dancer in step with
 * the model and the settings. Signals about changed tracks lead to schleifenZeigen, which passes
 * the one fact it needs, whether loops exist, to the export button as enabled state, colour and
 * tooltip. The dancer setting only shows or hides the figure; the resulting show and hide events,
 * caught in eventFilter, start and stop the timer that feeds it beat values. The export button
 * measures its wrapped texts with the same helper for layout and for painting, so both have to
 * change together.
 */
#include "Exportleiste.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "AppModell.h"
#include "Beschriftung.h"
#include "Bildspeicher.h"
#include "Einstellungen.h"
#include "Sessionkasten.h"
#include "Studio.h"
#include "Symbolzeichner.h"
#include "Taenzer.h"
#include "Tastenbelegung.h"

namespace {

constexpr double kExportleisteRandOben = 26.0;  // inner margin above and below
constexpr double kExportleisteRandSeite = 12.0;
constexpr double kSymbol = 40.0;
// Used twice: between symbol and title, and between title and subtitle.
constexpr double kExportleisteAbstand = 12.0;
constexpr double kSchatten = 9.0;   // room below the plate for its shadow (blur 6, 3 down)

QFont exportleisteSchrift(int pixel, QFont::Weight gewicht = QFont::Normal) {
    QFont f;
    f.setPixelSize(pixel);
    f.setWeight(gewicht);
    return f;
}

// "Alle Spuren exportieren": symbol, title and subtitle stacked on a tall
// plate, blue while there are loops to export. The texts wrap instead of
// being cut.
class AllesExportKnopf : public QAbstractButton {
public:
    // Expanding in width, with the height following from it: a narrower rack wraps the texts into
    // more lines and needs a taller button.
    explicit AllesExportKnopf(QWidget* eltern) : QAbstractButton(eltern) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        setText(tr("Alle Spuren exportieren"));
        QSizePolicy politik(QSizePolicy::Expanding, QSizePolicy::Fixed);
        politik.setHeightForWidth(true);
        setSizePolicy(politik);
    }
    static QString untertitel() { return tr("Gemischt in eine Datei, normalisiert"); }

    // The stored picture has to be discarded here because the number paintEvent passes along tells
    // only pressed from released, not whether there are loops.
    void schleifenSetzen(bool an) {
        if (an == schleifen_) return;
        schleifen_ = an;
        speicher_.verwerfen();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Adds up what malen stacks: margins, symbol, two gaps, both wrapped texts and the shadow
    // strip. At a width of 180 the texts get 180 - 24 = 156, and the fixed parts come to 52 + 40 +
    // 24 + 9 = 125 before the text heights. The lower limit of 1 keeps the wrapping width positive
    // on very narrow widgets.
    int heightForWidth(int breite) const override {
        const double b = std::max(breite - 2 * kExportleisteRandSeite, 1.0);
        return static_cast<int>(std::ceil(2 * kExportleisteRandOben + kSymbol + 2 * kExportleisteAbstand + textHoehe(titelSchrift(), text(), b) +
                                          textHoehe(exportleisteSchrift(10), untertitel(), b) + kSchatten));
    }
    QSize sizeHint() const override { return {180, heightForWidth(180)}; }
    QSize minimumSizeHint() const override { return {60, 60}; }

protected:
    // Only the plate takes clicks; the shadow strip below it does not.
    bool hitButton(const QPoint& punkt) const override { return platte().contains(QPointF(punkt)); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        speicher_.zeichnen(*this, p, isDown() ? 1u : 2u, [this](QPainter& q) { malen(q); });
    }

private:
    static QFont titelSchrift() { return exportleisteSchrift(17, QFont::DemiBold); }
    // The height of 1e6 is just room to wrap in, so the result depends on the width alone. The
    // flags must match those of the drawText calls in malen, or the measured lines would differ
    // from the drawn ones.
    static double textHoehe(const QFont& f, const QString& t, double breite) {
        return QFontMetricsF(f).boundingRect(QRectF(0, 0, breite, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, t).height();
    }
    // Half a point in from the edges, so that the 1-wide outline lies on whole pixels; the bottom
    // also leaves out the shadow strip.
    QRectF platte() const { return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kSchatten); }

    void malen(QPainter& p) {
        // Six translucent shapes on top of each other, from 3 points larger on each side down to
        // 0.5. Near the plate all of them overlap, further out fewer do, which gives the soft
        // edge. The largest ends 3 + 3 = 6 below the plate, within the 9 reserved by kSchatten.
        const QRectF r = platte();
        // Shadow: black at 0.45, blur 6, three points down.
        for (int i = 6; i >= 1; --i) {
            QPainterPath s;
            s.addRoundedRect(r.translated(0, 3).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), 16 + i * 0.5, 16 + i * 0.5);
            p.fillPath(s, QColor(0, 0, 0, 14));
        }
        QPainterPath form;
        form.addRoundedRect(r, 16, 16);
        QLinearGradient verlauf(r.topLeft(), r.bottomLeft());
        verlauf.setColorAt(0, schleifen_ ? Studio::srgb(0.28, 0.42, 0.55) : Studio::kachelOben);
        verlauf.setColorAt(1, schleifen_ ? Studio::srgb(0.17, 0.27, 0.38) : Studio::kachelUnten);
        p.fillPath(form, verlauf);
        if (isDown()) p.fillPath(form, QColor(0, 0, 0, 40));
        p.strokePath(form, QPen(QColor(255, 255, 255, 41), 1.0));

        const QColor farbe = schleifen_ ? Studio::text : Studio::textSchwach;
        const double b = std::max(r.width() - 2 * kExportleisteRandSeite, 1.0);
        const double hTitel = textHoehe(titelSchrift(), text(), b);
        const double hUnter = textHoehe(exportleisteSchrift(10), untertitel(), b);
        const double inhalt = kSymbol + 2 * kExportleisteAbstand + hTitel + hUnter;
        // Centres the content when the button is taller than it needs to be. At exactly the height
        // from heightForWidth the centred offset would be about 25.5, so the margin of 26 decides.
        double y = r.top() + std::max(kExportleisteRandOben, (r.height() - inhalt) / 2.0);
        Symbolzeichner::zeichne(p, Symbolzeichner::Symbol::allesExport,
                                QRectF(r.center().x() - kSymbol / 2, y, kSymbol, kSymbol), farbe);
        y += kSymbol + kExportleisteAbstand;
        p.setFont(titelSchrift());
        p.setPen(farbe);
        p.drawText(QRectF(r.left() + kExportleisteRandSeite, y, b, hTitel), Qt::AlignHCenter | Qt::TextWordWrap, text());
        y += hTitel + kExportleisteAbstand;
        p.setFont(exportleisteSchrift(10));
        p.setPen(Studio::textSchwach);
        p.drawText(QRectF(r.left() + kExportleisteRandSeite, y, b, hUnter), Qt::AlignHCenter | Qt::TextWordWrap, untertitel());
    }

    bool schleifen_ = false;
    Bildspeicher speicher_;
};

}  // namespace

Exportleiste::Exportleiste(AppModell& modell, QWidget* eltern)
    : QWidget(eltern),
      modell_(modell),
      export_(new AllesExportKnopf(this)),
      formatHinweis_(new QLabel(tr("Format wählst du im Sichern-Dialog"), this)),
      kasten_(new Sessionkasten(modell, this)),
      handbuch_(new QPushButton(Beschriftung::woertlich(tr("Handbuch")), this)),
      taenzer_(new Taenzer(this)) {
    setObjectName(QStringLiteral("exportleiste"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Default way to open the manual; as the member is public, an owner can put another function
    // in its place.
    oeffnen = [](const std::filesystem::path& datei) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(datei.string())));
    };

    export_->setObjectName(QStringLiteral("exportieren"));
    export_->setAccessibleName(tr("Alle Spuren exportieren"));
    // The subtitle is only painted, so assistive technology learns of it through this description.
    export_->setAccessibleDescription(AllesExportKnopf::untertitel());
    connect(export_, &QAbstractButton::clicked, this, [this] { modell_.alleExportieren(); });

    formatHinweis_->setObjectName(QStringLiteral("formatHinweis"));
    formatHinweis_->setFont(exportleisteSchrift(10));
    formatHinweis_->setAlignment(Qt::AlignHCenter);
    formatHinweis_->setWordWrap(true);
    QPalette schwach = formatHinweis_->palette();
    schwach.setColor(QPalette::WindowText, Studio::textSchwach);
    formatHinweis_->setPalette(schwach);

    handbuch_->setObjectName(QStringLiteral("handbuch"));
    handbuch_->setFocusPolicy(Qt::NoFocus);
    handbuch_->setFont(exportleisteSchrift(12, QFont::DemiBold));
    handbuch_->setIcon(Symbolzeichner::icon(Symbolzeichner::Symbol::buch, 14, Studio::text));
    handbuch_->setToolTip(tr("Handbuch als PDF öffnen: alle Funktionen, Tastatur, Rezepte und Hilfe bei Problemen "
                             "(auch im Menü Hilfe)"));
    handbuch_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(handbuch_, &QPushButton::clicked, this, &Exportleiste::handbuchOeffnen);

    taenzer_->setFixedSize(64, 80);
    // Has to be in place before the dancer is first shown, since that show event is what starts
    // takt_.
    taenzer_->installEventFilter(this);

    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->setSpacing(14);
    // This stretch and the equal one after the manual button centre the controls in the height
    // left above the dancer.
    lage->addStretch(1);
    lage->addWidget(export_);
    lage->addWidget(formatHinweis_);
    lage->addWidget(kasten_);
    lage->addWidget(handbuch_);
    lage->addStretch(1);
    lage->addWidget(taenzer_, 0, Qt::AlignHCenter);

    // At most 30 steps a second: a precise timer at 34 ms never exceeds it.
    takt_.setTimerType(Qt::PreciseTimer);
    // 1000 / 34 gives about 29.4 steps a second.
    takt_.setInterval(34);
    connect(&takt_, &QTimer::timeout, this, &Exportleiste::taenzerTakt);

    connect(&modell_, &AppModell::spurGeaendert, this, &Exportleiste::schleifenZeigen);
    connect(&modell_, &AppModell::spurenGeaendert, this, &Exportleiste::schleifenZeigen);
    // The notice arrives for other settings too, so the key is compared first.
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this, [this](const QString& schluessel) {
        if (schluessel == QLatin1String(Einstellungen::taenzer.schluessel())) einstellungLesen();
    });
    // Both are also run once by hand, because the signals report only later changes.
    schleifenZeigen();
    einstellungLesen();
}

QString Exportleiste::exportHilfe(bool hatSchleifen) {
    return hatSchleifen ? Tastenbelegung::lesbar(tr("Alle Spuren in eine Datei mischen und exportieren (⇧⌘E)"))
                        : tr("Zuerst eine Schleife aufnehmen oder laden");
}

void Exportleiste::schleifenZeigen() {
    const bool an = modell_.hatSchleifen();
    // A new button is already enabled, so with loops present at the start the state alone would
    // look up to date. The still empty tooltip makes the first call go through.
    if (export_->isEnabled() == an && !export_->toolTip().isEmpty()) return;
    export_->setEnabled(an);
    // The cast holds because the constructor creates export_ as an AllesExportKnopf and nothing
    // here reassigns it.
    static_cast<AllesExportKnopf*>(export_)->schleifenSetzen(an);
    export_->setToolTip(exportHilfe(an));
}

void Exportleiste::einstellungLesen() {
    // Without the dancer the two spacers share its height.
    taenzer_->setVisible(Einstellungen::taenzer.lesen());
}

void Exportleiste::handbuchOeffnen() {
    // Either function may be empty, and calling an empty std::function would throw. The
    // constructor leaves handbuchDatei unset.
    if (!handbuchDatei || !oeffnen) return;
    if (const std::optional<std::filesystem::path> datei = handbuchDatei()) oeffnen(*datei);
}

void Exportleiste::taenzerTakt() {
    const Livewerte& live = modell_.live();
    taenzer_->setzen(live.schlagNummer, live.schlagPhase, live.taktAktiv);
}

bool Exportleiste::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == taenzer_) {
        // The timeline runs only while the dancer can be seen.
        if (ereignis->type() == QEvent::Show) {
            // One step at once, so the dancer appears with the current beat instead of waiting 34
            // ms for the first tick.
            taenzerTakt();
            takt_.start();
        } else if (ereignis->type() == QEvent::Hide) {
            takt_.stop();
        }
    }
    // The events are only observed; the base class decides, so the dancer still receives them.
    return QWidget::eventFilter(objekt, ereignis);
}
