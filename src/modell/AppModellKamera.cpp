// The camera on the video turntable: switching it, following track 4's
// state while it runs, and turning the pictures collected during a
// recording into the turntable's frames once the loop's length is fixed.
//
// The camera stamps its pictures with the model's own clock (`jetzt`), so
// the start of a recording and the pictures' times can be compared. The
// collection lives in the camera under its lock; the model only switches it
// and takes it, one short lock each.

#include <QCoreApplication>

#include "AppModell.h"
#include "Kameraaufnahme.h"
#include "Kameraquelle.h"
#include "ModellTexte.h"
#include "Videodatei.h"
#include "Videofehler.h"
#include "Videoplatte.h"

using Modelltext::fest;
using Modelltext::satz;

namespace {

// How far a picture may lie outside the recorded loop and still count.
constexpr double kRand = 0.05;

}  // namespace

void AppModell::kameraUmschalten() {
    if (kameraAn_) {
        if (kamera_) kamera_->stoppen();
        setzen(kameraAn_, false, &AppModell::kameraAnGeaendert);
        videoAufnahmeStart_.reset();
        meldungSetzen(satz("Kamera aus."));
        return;
    }
    if (!Kameraaufnahme::erlauben()) {
        meldungSetzen(Modelltext::text(Videofehler::kameraVerweigert().beschreibung()));
        return;
    }
    std::shared_ptr<Kameraaufnahme> k =
        kamera_ ? kamera_ : std::make_shared<Kameraaufnahme>(umfeld_.kameraquelle(), umfeld_.uhr);
    try {
        k->starten();
    } catch (const Videofehler& f) {
        meldungSetzen(Modelltext::text(f.beschreibung()));
        return;
    } catch (const std::exception& e) {
        meldungSetzen(QString::fromUtf8(e.what()));
        return;
    }
    kamera_ = std::move(k);
    setzen(kameraAn_, true, &AppModell::kameraAnGeaendert);
    videoEffekteVorbereiten();
    meldungSetzen(satz("Kamera an (%1). Ein Klick auf den Video-Teller nimmt Bild und Ton zusammen auf.")
                      .arg(Modelltext::text(kamera_->geraetName())));
}

void AppModell::videoZustand(Spurzustand, Spurzustand nachher) {
    if (!kameraAn_ || !kamera_) return;
    switch (nachher) {
        case Spurzustand::leer:
            kamera_->sammlungSetzen(false, true);
            videoAufnahmeStart_.reset();
            break;
        case Spurzustand::wartet:
            kamera_->sammlungSetzen(true, true);
            break;
        case Spurzustand::aufnahme:
            // A recording that waited for the bar keeps what came since the click.
            if (!kamera_->sammelt()) kamera_->sammlungSetzen(true, true);
            videoAufnahmeStart_ = jetzt();
            break;
        case Spurzustand::wiedergabe:
        case Spurzustand::pause:
            break;
    }
}

void AppModell::videoAufnahmeFertig() {
    if (!kameraAn_ || !kamera_ || !videoAufnahmeStart_) return;
    const double s0 = *videoAufnahmeStart_;
    videoAufnahmeStart_.reset();
    std::vector<Videodatei::Zeitbild> roh = kamera_->sammlungNehmen();
    const double rate = tonmaschine_->abtastrate();
    const double l = rate > 0.0 ? static_cast<double>(tonmaschine_->abtastwerte(4).werte.size()) / rate : 0.0;

    std::vector<Videodatei::Zeitbild> behalten;
    behalten.reserve(roh.size());
    for (Videodatei::Zeitbild& p : roh) {
        p.zeit -= s0;
        if (p.zeit >= -kRand && p.zeit <= l + kRand) behalten.push_back(p);
    }
    const std::string erstes = roh.empty() ? "–" : fest("%.2f", roh.front().zeit).toStdString();
    const std::string letztes = roh.empty() ? "–" : fest("%.2f", roh.back().zeit).toStdString();
    protokoll("Video: Kamera roh " + std::to_string(roh.size()) + " Bilder, " + erstes + " … " + letztes +
              " s ab Aufnahmebeginn, Schleife " + fest("%.2f", l).toStdString() + " s, im Fenster " +
              std::to_string(behalten.size()));
    roh.clear();

    if (!(l > 0.0) || behalten.empty()) {
        meldungSetzen(satz("Die Kamera hat während der Aufnahme keine Bilder geliefert."));
        return;
    }
    const double fps = Videodatei::bildrate(l);
    std::vector<QImage> bilder = Videodatei::gleichmaessig(behalten, l, fps);
    const size_t anzahl = bilder.size();
    setzen(video_,
           std::shared_ptr<const Videoplatte>(
               std::make_shared<Videoplatte>(std::move(bilder), satz("Kamera").toStdString())),
           &AppModell::videoGeaendert);
    videoAntrieb_.zuruecksetzen();
    protokoll("Video: Kamera " + std::to_string(behalten.size()) + " Bilder in " + fest("%.2f", l).toStdString() +
              " s → " + std::to_string(anzahl) + " Bilder");
}
