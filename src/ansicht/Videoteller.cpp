/*
 * Draws the turntable on a shared frame clock and turns mouse drags into movement of the sound,
 * the picture or both. The first drag event takes a grip, the following ones pass on the angle
 * turned since the last, and the end of the drag releases it. letzterWinkel_ has a value exactly
 * while a grip is held. Drawing and gesture meet in the model's Videoantrieb: the hand writes to
 * it, and each frame steps it to get the picture position.
 */
#include "Videoteller.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "AppModell.h"
#include "Kameraaufnahme.h"
#include "Studio.h"
#include "Taktgeber.h"
#include "Videobildgeber.h"
#include "Videoplatte.h"

// hand_ is the last member, so everything its callbacks use exists before it. They read klick_ and
// the scratch functions when called, so a function set later takes effect at once.
Videoteller::Videoteller(AppModell& modell, QWidget* eltern)
    : QWidget(eltern),
      modell_(modell),
      hand_(*this, {[this](QPointF p) { ziehen(p); },
                    [this] {
                        // A drag can end with no grip taken; then there is nothing to release.
                        if (letzterWinkel_) loslassen();
                    },
                    [this](Zusatztasten z) {
                        if (klick_) klick_(z);
                    }}) {
    setObjectName(QStringLiteral("videotellerAnsicht"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    letzteZeit_ = Taktgeber::gemeinsam().jetzt();
    scratch_ = [this](double umdrehungen, double sekunden) { modell_.scratch(kSpur, umdrehungen, sekunden); };
    scratchEnde_ = [this] { modell_.tonmaschine().scratchEnde(kSpur); };
    klick_ = [this](Zusatztasten z) { modell_.klick(kSpur, z); };
    // Never paused: the pulse, the camera and finished effect frames show
    // without any other trigger.
    Taktgeber::gemeinsam().anmelden(this);
}

// The cancel runs in the destructor's body, while the members its callbacks use are still alive.
Videoteller::~Videoteller() {
    // A view taken away under the hand must not leave the record held.
    hand_.abbrechen();
}

void Videoteller::farbeSetzen(std::optional<QColor> farbe) {
    farbe_ = farbe;
    update();
}

void Videoteller::wenigBewegungSetzen(bool an) {
    wenigBewegung_ = an;
    update();
}

void Videoteller::scratchSetzen(std::function<void(double, double)> f) { scratch_ = std::move(f); }
void Videoteller::scratchEndeSetzen(std::function<void()> f) { scratchEnde_ = std::move(f); }
void Videoteller::klickSetzen(std::function<void(Zusatztasten)> f) { klick_ = std::move(f); }

// The limits are the border circles drawn by Videotellerbild::oben(). With a video, 0.8 grips the
// picture, 0.5 the sound and 0.34 both; a press outside the disc, such as 1.2, still counts as the
// picture.
Videoantrieb::Griff Videoteller::zoneFuer(double d, bool mitVideo) {
    if (!mitVideo) return Videoantrieb::Griff::ton;
    if (d >= 0.655) return Videoantrieb::Griff::video;
    if (d > 0.34) return Videoantrieb::Griff::ton;
    return Videoantrieb::Griff::beide;
}

QString Videoteller::zustandsText(double sekunden) const {
    return Videotellerbild::zustandsText(modell_.spur(kSpur).zustand, modell_.kameraAn(), sekunden);
}

// videoTon() takes no track number while the other calls pass kSpur, so both constants have to
// name the same track.
static_assert(Videoteller::kSpur == Tonmaschine::kVideoSpur);

TonDetails Videoteller::tonDetails() const {
    TonDetails d;
    if (!modell_.videoEffekt()) return d;
    std::array<float, Tonmaschine::kVideoTonGroesse> werte;
    // The array starts uninitialised, so only its first n values are read.
    const size_t n = modell_.tonmaschine().videoTon(werte);
    // The track is mono: the same samples on both channels.
    d.links.assign(werte.begin(), werte.begin() + static_cast<std::ptrdiff_t>(n));
    d.rechts = d.links;
    return d;
}

// Turns per second of the loop: at rate 1 a loop of 2 s gives 0.5. The floor of 0.001 s avoids a
// division by zero for an empty loop.
double Videoteller::tonRate() const {
    if (modell_.spur(kSpur).zustand != Spurzustand::wiedergabe) return 0.0;
    const Livewerte& live = modell_.live();
    return live.rate[kSpur] / std::max(live.sekunden[kSpur], 0.001);
}

// --- Drawing

void Videoteller::zeichnen(QPainter& maler, QSizeF groesse, double pixel, double bildzeit) {
    const SpurAnzeige& spur = modell_.spur(kSpur);
    const Livewerte& live = modell_.live();
    const double jetzt = Taktgeber::gemeinsam().jetzt();
    const Spurzustand z = spur.zustand;
    const Videoplatte* video = modell_.video().get();

    // Positions: the sound's, and through the drive the picture's.
    const double a = live.anteilJetzt(kSpur, jetzt);
    const double q = z == Spurzustand::wiedergabe ? live.rate[kSpur] / std::max(live.sekunden[kSpur], 0.001) : 0.0;
    Videoantrieb& antrieb = modell_.videoAntrieb();
    // The beat count is set before the step, so this frame's position already uses it.
    antrieb.schlaegeSetzen(modell_.videoSchlaege());
    const double p = antrieb.schritt(jetzt, a, q);

    // The picture: the live camera unless a loaded video plays or pauses.
    QImage bild;
    Kameraaufnahme* kamera = modell_.kamera();
    const bool kameraBild = modell_.kameraAn() && (z == Spurzustand::leer || z == Spurzustand::wartet ||
                                                   z == Spurzustand::aufnahme || video == nullptr);
    if (kameraBild) {
        // The camera can be on without an object to ask; the picture then stays null and the label
        // shows its text.
        if (kamera) bild = kamera->letztes();
    } else if (video) {
        if (auto treffer = video->bild(p)) bild = treffer->bild;
    }
    // With no picture the effect is skipped, and the sound samples are not fetched either.
    if (!bild.isNull()) {
        const Vier ton{2.5f * live.pegel[kSpur], live.lampen[0], live.lampen[1], live.lampen[2]};
        bild = modell_.videoBild().bild(bild, modell_.videoEffekt(), modell_.videoEffektStaerke(), jetzt, ton,
                                        tonDetails());
    }

    Videotellerlage lage;
    lage.zustand = z;
    lage.overdub = spur.overdub;
    lage.ring = spur.ring;
    lage.farbe = farbe_.value_or(Studio::akzent);
    lage.puls = live.schlagPuls;
    lage.tonAnteil = a;
    lage.bildAnteil = p;
    lage.video = video;
    lage.bild = bild;
    lage.laedt = modell_.videoLaedt();
    lage.kameraAn = modell_.kameraAn();
    lage.sekunden = live.sekunden[kSpur];
    lage.wenigBewegung = wenigBewegung_;
    lage.zeit = bildzeit;
    bild_.zeichnen(maler, groesse, pixel, lage);
}

void Videoteller::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    zeichnen(maler, size(), devicePixelRatioF(), Taktgeber::gemeinsam().jetzt());
}

// --- The hand on the record

void Videoteller::ziehen(QPointF punkt) {
    const double jetzt = Taktgeber::gemeinsam().jetzt();
    Videoantrieb& antrieb = modell_.videoAntrieb();
    if (!letzterWinkel_) {
        // The first event only grips, by where the drag started.
        const QPointF mitte = hand_.mitte();
        // Measured from the press, not from the current point, which has already moved. The unit
        // is the disc radius as in Mass: at 400 x 400 it is 191, so a press 125 from the centre
        // gives 0.654 and grips the sound, one at 126 gives 0.660 and grips the picture.
        const double d =
            QLineF(mitte, hand_.druckPunkt()).length() / std::max(0.955 * std::min(mitte.x(), mitte.y()), 1.0);
        zone_ = zoneFuer(d, modell_.video() != nullptr);
        antrieb.greifen(zone_, tonRate());
    }
    const double alpha = hand_.winkel(punkt);
    // Still empty on the gripping event, which only stores the angle and time that the next event
    // is measured against.
    if (letzterWinkel_) {
        const double dt = jetzt - letzteZeit_;
        const double u = Tellerhand::umdrehungen(alpha, *letzterWinkel_);
        // Only a pure picture grip turns the drive by hand. A grip on both goes through the sound,
        // and dt has a floor because two events can carry the same clock time.
        if (zone_ == Videoantrieb::Griff::video)
            antrieb.hand(u);
        else if (scratch_)
            scratch_(u, std::max(dt, 0.001));
    }
    letzterWinkel_ = alpha;
    letzteZeit_ = jetzt;
}

void Videoteller::loslassen() {
    // The grip is copied and the fields are cleared before anything is called, so a call that
    // comes back in finds no grip held.
    const Videoantrieb::Griff griff = zone_;
    Videoantrieb& antrieb = modell_.videoAntrieb();
    const double jetzt = Taktgeber::gemeinsam().jetzt();
    letzterWinkel_.reset();
    zone_ = Videoantrieb::Griff::keiner;
    // Holding only the picture never touched the audio engine.
    if (griff != Videoantrieb::Griff::video && scratchEnde_) scratchEnde_();
    antrieb.loslassen(jetzt);
}
