#include "Hauptansicht.h"

#include <QApplication>
#include <QDialog>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AppModell.h"
#include "Aussehen.h"
#include "CrossfaderAnsicht.h"
#include "Einstellungen.h"
#include "EinfuehrungAnsicht.h"
#include "Exportleiste.h"
#include "FluoreszenzPanel.h"
#include "Fussleiste.h"
#include "Handbuch.h"
#include "Kopfleiste.h"
#include "Lichtorgel.h"
#include "PlattenkisteAnsicht.h"
#include "PlattenkisteKnopf.h"
#include "Plattenteller.h"
#include "Rackleiste.h"
#include "Spurkachel.h"
#include "Studio.h"
#include "TaktstrichAnsicht.h"
#include "Tellerknoepfe.h"
#include "Umgebung.h"
#include "Videoregler.h"
#include "Videoteller.h"
#include "Videotellerkachel.h"

namespace {

// Indices into the list of central panels, in drawing order.
enum Teilnummer : size_t { kKachel0 = 0, kVideo = 4, kRegler, kPegel, kLampen, kFader, kLeiste, kTeile };

// Whole points for a widget: each edge rounded half away from zero, so two
// frames that touch still touch.
QRect ganz(const Federbahn::Rahmen& r) {
    const long l = std::lround(r.x), o = std::lround(r.y);
    const long re = std::lround(r.x + r.breite), u = std::lround(r.y + r.hoehe);
    return QRect(static_cast<int>(l), static_cast<int>(o), static_cast<int>(std::max(re - l, 0L)),
                 static_cast<int>(std::max(u - o, 0L)));
}

Federbahn::Rahmen rahmen(const Anordnung::Rechteck& r) { return {r.x, r.y, r.breite, r.hoehe}; }

}  // namespace

// --- Start guard

Startwache& Startwache::prozess() {
    static Startwache w;
    return w;
}

void Startwache::einmal(AppModell& modell) {
    if (gestartet_) return;
    gestartet_ = true;
    modell.starten();  // queues the start-up on the main thread and returns
}

// --- Construction

QColor Hauptansicht::buehnenfarbe() { return Studio::srgb(0.04, 0.086, 0.157); }

Hauptansicht::Hauptansicht(AppModell& modell, Umfeld umfeld, QWidget* eltern)
    : QWidget(eltern), modell_(modell), umfeld_(std::move(umfeld)) {
    if (!umfeld_.umgebung)
        umfeld_.umgebung = &Umgebung::lesen;
    if (!umfeld_.wenigerBewegung) umfeld_.wenigerBewegung = [] { return false; };
    if (!umfeld_.wache) umfeld_.wache = &Startwache::prozess();

    setObjectName(QStringLiteral("hauptansicht"));
    setPalette(Aussehen::dunklePalette(palette()));
    buehne_ = umfeld_.umgebung("VINDORA_BUEHNE") == std::optional<std::string>("1");
    teile_.resize(kTeile);
    if (buehne_)
        buehneAufbauen();
    else
        normalAufbauen();
}

Hauptansicht::~Hauptansicht() {
    if (blatt_) blatt_->disconnect(this);
}

void Hauptansicht::normalAufbauen() {
    setMinimumSize(kMindestgroesse);
    fluoreszenzAn_ = Einstellungen::fluoreszenz.lesen();
    lichtorgelAn_ = Einstellungen::lichtorgel.lesen();
    videoTellerEin_ = Einstellungen::videoTeller.lesen();

    kopf_ = kopfleisteMachen();
    kopf_->setParent(this);

    // The central area; its children are placed from the layout, in drawing
    // order (a later child lies on top).
    mitte_ = new QWidget(this);
    mitte_->setObjectName(QStringLiteral("mitte"));
    for (const SpurAnzeige& s : modell_.spuren()) {
        if (s.id < 0 || s.id >= 4 || kacheln_[static_cast<size_t>(s.id)]) continue;
        kacheln_[static_cast<size_t>(s.id)] = kachelMachen(s.id);
    }
    videoteller_ = videotellerMachen();
    videoregler_ = videoreglerMachen();
    pegel_ = pegelMachen();
    pegel_->setObjectName(QStringLiteral("pegelanzeige"));
    lichtorgel_ = lichtorgelMachen();
    crossfader_ = crossfaderMachen();
    crossfader_->setObjectName(QStringLiteral("crossfader"));
    exportleiste_ = exportleisteMachen();
    for (size_t i = 0; i < 4; ++i) {
        teile_[kKachel0 + i].widget = kacheln_[i];
        teile_[kKachel0 + i].rand = Spurkachel::schattenRand();
    }
    teile_[kVideo].widget = videoteller_;
    teile_[kRegler].widget = videoregler_;
    teile_[kPegel].widget = pegel_;
    teile_[kLampen].widget = lichtorgel_;
    teile_[kFader].widget = crossfader_;
    teile_[kLeiste].widget = exportleiste_;
    for (const Teil& t : teile_)
        if (t.widget) {
            t.widget->setParent(mitte_);
            t.widget->raise();
        }

    fuss_ = fussleisteMachen();
    fuss_->setParent(this);

    // The introduction lies over everything while the model shows it.
    einfuehrung_ = new EinfuehrungAnsicht(modell_, this);

    federTakt_ = new QTimer(this);
    federTakt_->setTimerType(Qt::PreciseTimer);
    federTakt_->setInterval(16);
    connect(federTakt_, &QTimer::timeout, this, &Hauptansicht::federTakt);

    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this,
            &Hauptansicht::einstellungGeaendert);
    connect(&modell_, &AppModell::taktstrichBlattGeaendert, this, &Hauptansicht::blattAbgleichen);
}

void Hauptansicht::buehneAufbauen() {
    videoteller_ = videotellerMachen();
    videoteller_->setParent(this);
}

// --- Factories. Views that are not built yet stand in as empty panels.

QWidget* Hauptansicht::kopfleisteMachen() { return new Kopfleiste(modell_); }

QWidget* Hauptansicht::fussleisteMachen() { return new Fussleiste(modell_); }

QWidget* Hauptansicht::kachelMachen(int64_t spur) {
    auto* kachel = new Spurkachel(modell_, static_cast<int>(spur));
    kachel->tellerEinsetzen(new Plattenteller(modell_, static_cast<int>(spur), kachel));
    auto* kiste = new PlattenkisteKnopf(modell_, spur, 28.0);
    kiste->wenigBewegungSetzen(umfeld_.wenigerBewegung());
    kachel->knoepfe()->kisteEinsetzen(kiste);
    return kachel;
}

// The video turntable's tile sizes itself from its frame (a square).
QWidget* Hauptansicht::videotellerMachen() {
    auto* kachel = new Videotellerkachel(modell_);
    kachel->teller()->wenigBewegungSetzen(umfeld_.wenigerBewegung());
    return kachel;
}

// The strip's edge follows the turntable's colour.
QWidget* Hauptansicht::videoreglerMachen() {
    auto* regler = new Videoregler(modell_, Videotellerkachel::farbeFuer(Einstellungen::farbigeTeller.lesen()));
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, regler, [regler](const QString& s) {
        if (s == QLatin1String(Einstellungen::farbigeTeller.schluessel()))
            regler->farbeSetzen(Videotellerkachel::farbeFuer(Einstellungen::farbigeTeller.lesen()));
    });
    return regler;
}

// The meter's IN row lights while the microphone is granted.
QWidget* Hauptansicht::pegelMachen() {
    auto* panel = new FluoreszenzPanel(modell_);
    auto folgen = [this, panel] {
        panel->aktivEinSetzen(modell_.mikrofonStatus().art == Tonmaschine::Mikrofonstatus::Art::erlaubt);
    };
    folgen();
    connect(&modell_, &AppModell::mikrofonStatusGeaendert, panel, folgen);
    return panel;
}

QWidget* Hauptansicht::lichtorgelMachen() {
    auto* orgel = new Lichtorgel(modell_.lampenStand());
    orgel->setObjectName(QStringLiteral("lichtorgel"));
    return orgel;
}

QWidget* Hauptansicht::crossfaderMachen() { return new CrossfaderAnsicht(modell_); }

QWidget* Hauptansicht::exportleisteMachen() {
    auto* leiste = new Exportleiste(modell_);
    leiste->handbuchDatei = [] { return Handbuch::datei(); };
    leiste->oeffnen = &Handbuch::oeffnen;
    return leiste;
}

TaktstrichAnsicht* Hauptansicht::taktstrichAnsichtMachen(int64_t spur) { return new TaktstrichAnsicht(modell_, spur); }

// --- Queries

QWidget* Hauptansicht::kachel(int64_t spur) const {
    if (spur < 0 || spur >= 4) return nullptr;
    return kacheln_[static_cast<size_t>(spur)];
}

QRect Hauptansicht::mittelflaeche() const { return mitte_ ? mitte_->geometry() : QRect(); }

bool Hauptansicht::bewegtSich() const { return federTakt_ && federTakt_->isActive(); }

// --- Events

void Hauptansicht::showEvent(QShowEvent* ereignis) {
    QWidget::showEvent(ereignis);
    // The start-up runs on the main thread: it waits for the first picture,
    // so the window is there before the engine and the crate are, and a
    // window that is never painted starts it a quarter second later.
    QTimer::singleShot(erstesBildGemeldet_ ? 0 : 250, this, [this] { umfeld_.wache->einmal(modell_); });
    emit erschienen();
}

void Hauptansicht::resizeEvent(QResizeEvent* ereignis) {
    QWidget::resizeEvent(ereignis);
    anordnen();
}

void Hauptansicht::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (buehne_) {
        p.fillRect(rect(), buehnenfarbe());
    } else {
        QLinearGradient verlauf(0, 0, 0, height());
        verlauf.setColorAt(0, Studio::hintergrundOben);
        verlauf.setColorAt(1, Studio::hintergrundUnten);
        p.fillRect(rect(), verlauf);
    }
    if (!erstesBildGemeldet_) {
        erstesBildGemeldet_ = true;
        // The children paint after this view: the picture is whole when this
        // pass is over, and the start-up waits for it.
        QTimer::singleShot(0, this, [this] {
            emit erstesBild();
            umfeld_.wache->einmal(modell_);
        });
    }
}

// --- Layout

void Hauptansicht::anordnen() {
    if (buehne_) {
        // The video turntable alone, as large as the smaller side allows.
        const int d = std::max(std::min(width(), height()) - 24, 0);
        videoteller_->setGeometry((width() - d) / 2, (height() - d) / 2, d, d);
        return;
    }
    if (einfuehrung_) einfuehrung_->setGeometry(rect());
    // Header and footer at their own height; the central area takes the
    // rest. Both bars are panels whose widget reaches past the plate by the
    // shadow's margin, so the plates line up with the padding.
    const QRect innen = rect().marginsRemoved(QMargins(rand, rand, rand, rand));
    const QMargins schatten = Rackleiste::schattenRand();
    const int rahmenHoehe = schatten.top() + schatten.bottom();
    const int kopfHoehe = std::max(kopf_->sizeHint().height() - rahmenHoehe, 0);
    const int fussHoehe = std::max(fuss_->sizeHint().height() - rahmenHoehe, 0);
    const QRect kopfPlatte(innen.left(), innen.top(), innen.width(), kopfHoehe);
    const QRect fussPlatte(innen.left(), innen.top() + innen.height() - fussHoehe, innen.width(), fussHoehe);
    kopf_->setGeometry(kopfPlatte.marginsAdded(schatten));
    fuss_->setGeometry(fussPlatte.marginsAdded(schatten));
    const int mitteOben = kopfPlatte.top() + kopfHoehe + abstand;
    const int mitteUnten = fussPlatte.top() - abstand;
    mitte_->setGeometry(innen.left(), mitteOben, innen.width(), std::max(mitteUnten - mitteOben, 0));
    mitteAnordnen();
}

void Hauptansicht::mitteAnordnen() {
    const Anordnung a(mitte_->width(), mitte_->height(), leiste, fluoreszenzAn_, videoTellerEin_);
    const bool erstes = !angeordnet_;
    const bool geaendert = erstes || !(a == anordnung_);
    anordnung_ = a;
    angeordnet_ = true;
    const bool sofort = erstes || umfeld_.wenigerBewegung();

    for (size_t i = 0; i < 4; ++i) {
        const double x = (i % 2 == 0) ? a.links : a.rechts;
        const double y = a.oben + (i < 2 ? 0.0 : a.seite + 16);
        teilSetzen(teile_[kKachel0 + i], Anordnung::Rechteck{x, y, a.seite, a.seite}, sofort);
    }
    const bool mitVideo = a.video && a.videoRegler;
    teilSetzen(teile_[kVideo], mitVideo ? a.video : std::nullopt, sofort);
    teilSetzen(teile_[kRegler], mitVideo ? a.videoRegler : std::nullopt, sofort);
    teilSetzen(teile_[kPegel], fluoreszenzAn_ ? std::optional(a.pegel) : std::nullopt, sofort);
    teilSetzen(teile_[kLampen], lichtorgelAn_ ? a.lampen : std::nullopt, sofort);
    teilSetzen(teile_[kFader], a.fader, sofort);
    teilSetzen(teile_[kLeiste], a.leisteRahmen, sofort);

    if (!geaendert) return;
    if (!sofort && !federTakt_->isActive()) {
        federUhr_.start();
        federTakt_->start();
    }
}

void Hauptansicht::teilSetzen(Teil& teil, std::optional<Anordnung::Rechteck> r, bool sofort) {
    if (!teil.widget) return;
    if (!r) {
        // A panel that leaves goes at once; it comes back at its new frame.
        teil.widget->hide();
        teil.gesetzt = false;
        return;
    }
    if (sofort || !teil.gesetzt) {
        teil.bahn.setzen(rahmen(*r));
        teil.gesetzt = true;
    } else {
        teil.bahn.zielen(rahmen(*r));
    }
    teil.widget->setGeometry(ganz(teil.bahn.jetzt()).marginsAdded(teil.rand));
    teil.widget->show();
}

void Hauptansicht::federTakt() {
    // Frames late by more than a tenth of a second do not make the panels leap.
    const double dt = std::min(static_cast<double>(federUhr_.restart()) / 1000.0, 0.1);
    bool bewegt = false;
    for (Teil& t : teile_) {
        if (!t.widget || !t.gesetzt || !t.bahn.bewegt()) continue;
        if (t.bahn.schritt(dt)) bewegt = true;
        t.widget->setGeometry(ganz(t.bahn.jetzt()).marginsAdded(t.rand));
    }
    if (!bewegt) federTakt_->stop();
}

void Hauptansicht::einstellungGeaendert(const QString& schluessel) {
    const QString f = QString::fromLatin1(Einstellungen::fluoreszenz.schluessel());
    const QString l = QString::fromLatin1(Einstellungen::lichtorgel.schluessel());
    const QString v = QString::fromLatin1(Einstellungen::videoTeller.schluessel());
    if (schluessel == f)
        fluoreszenzAn_ = Einstellungen::fluoreszenz.lesen();
    else if (schluessel == l)
        lichtorgelAn_ = Einstellungen::lichtorgel.lesen();
    else if (schluessel == v)
        videoTellerEin_ = Einstellungen::videoTeller.lesen();
    else
        return;
    mitteAnordnen();
}

// --- Bar-line sheet

void Hauptansicht::blattAbgleichen() {
    const std::optional<TaktstrichBlatt>& gewuenscht = modell_.taktstrichBlatt();
    if (gewuenscht && !blatt_) {
        auto* blatt = new QDialog(this);
        blatt->setObjectName(QStringLiteral("taktstrichBlatt"));
        blatt->setWindowModality(Qt::WindowModal);
        blatt->setAttribute(Qt::WA_WindowPropagation);
        auto* lage = new QVBoxLayout(blatt);
        lage->setContentsMargins(0, 0, 0, 0);
        TaktstrichAnsicht* ansicht = taktstrichAnsichtMachen(gewuenscht->id);
        connect(ansicht, &TaktstrichAnsicht::fertig, blatt, &QDialog::accept);
        lage->addWidget(ansicht);
        connect(blatt, &QDialog::finished, this, &Hauptansicht::blattGeschlossen);
        blatt_ = blatt;
        blatt->open();
    } else if (!gewuenscht && blatt_) {
        blatt_->reject();
    }
}

void Hauptansicht::blattGeschlossen() {
    if (blatt_) {
        blatt_->disconnect(this);
        blatt_->deleteLater();
        blatt_ = nullptr;
    }
    if (modell_.taktstrichBlatt()) modell_.taktstrichBlattSetzen(std::nullopt);
    // No view keeps the keyboard focus after the sheet: keys go to the instrument.
    QTimer::singleShot(0, this, [] {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    });
}
