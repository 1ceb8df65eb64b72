// The video turntable's side of the model (engine track 4): loading a video
// file onto the track, removing it, the beat count for picture snapping and
// the effect menu's list, groups and title.
//
// A load runs in two background jobs: the duration first, then, with the
// section length the main thread chose from the running loops, the pictures
// and the sound. Their results are applied on the main thread; a failure
// changes nothing but the status line.

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>

#include "AppModell.h"
#include "ModellTexte.h"
#include "Videobildgeber.h"
#include "Videodatei.h"
#include "Videoplatte.h"

using Modelltext::fest;
using Modelltext::satz;
namespace fs = std::filesystem;

namespace {

// The job's outcome as a function for the main thread; every failure is
// caught here, so a load always ends.
template <class Weiter, class Fehler>
std::function<void()> versuchen(Weiter&& weiter, Fehler&& fehler) {
    try {
        // Only the work itself runs inside this try. The function it returns is handed on
        // uncalled.
        return weiter();
    } catch (const Videofehler& f) {
        // The exception is copied into the closure, because the closure runs after this handler
        // has ended.
        return [fehler, f] { fehler(f.beschreibung()); };
    } catch (const std::exception& e) {
        // Only the text is kept: copying through the base reference would slice off the derived
        // exception.
        return [fehler, grund = std::string(e.what())] { fehler(grund); };
    } catch (...) {
        return [fehler] { fehler("unbekannter Fehler"); };
    }
}

}  // namespace

void AppModell::videoOeffnen() {
    if (!umfeld_.videoDialog) return;
    const std::optional<fs::path> datei = umfeld_.videoDialog(satz("Video in den Video-Teller laden"));
    if (!datei || datei->empty()) return;
    videoLaden(*datei);
}

void AppModell::videoLaden(const fs::path& datei) {
    // One load at a time: the flag stays set across both jobs, until the pictures are in place or
    // videoNichtGeladen clears it.
    if (videoLaedt_) return;
    setzen(videoLaedt_, true, &AppModell::videoLaedtGeaendert);
    meldungSetzen(satz("Video wird gelesen …"));
    // The rate is read once, before the first job, and passed along to the second.
    const double rate = tonmaschine_->abtastrate();
    hintergrund_.starten([this, datei, rate] {
        return versuchen(
            [&]() -> std::function<void()> {
                const double d = Videodatei::dauer(datei);
                // The job only measures. Choosing the section reads the model's tracks and tempo,
                // so that is left to videoLesen.
                return [this, datei, rate, d] { videoLesen(datei, rate, d); };
            },
            [this](const std::string& grund) { videoNichtGeladen(grund); });
    });
}

void AppModell::videoNichtGeladen(const std::string& grund) {
    meldungSetzen(satz("Video nicht geladen: %1").arg(Modelltext::text(grund)));
    setzen(videoLaedt_, false, &AppModell::videoLaedtGeaendert);
}

void AppModell::videoLesen(const fs::path& datei, double rate, double d) {
    const double a = videoAbschnitt(d);
    hintergrund_.starten([this, datei, rate, d, a] {
        return versuchen(
            [&]() -> std::function<void()> {
                // std::function copies its target, so the result sits behind a shared pointer:
                // copies of the closure then share one set of pictures and sound.
                auto e = std::make_shared<Videodatei::Ergebnis>(Videodatei::lesen(datei, 0.0, a, rate));
                return [this, datei, d, a, e] {
                    const std::string name = datei.filename().string();
                    // Sound and pictures go back together on undo.
                    Tonmaschine::Inhalt alt = tonmaschine_->abtastwerte(4);
                    // Recorded before the track and `video_` are replaced, since the step keeps
                    // the old value of both. An empty track leaves no step.
                    if (!alt.werte.empty())
                        letzterSchrittSetzen(Rueckgaengig{Rueckgaengig::Ersetzt{
                            4, std::make_shared<const std::vector<float>>(std::move(alt.werte)), video_}});
                    werteLaden(4, e->ton, false);
                    const std::optional<QString> hinweis = platteEinpassen(4, Modelltext::text(name));
                    // Counted now, because the next statement moves the pictures out of the
                    // result.
                    const auto anzahl = static_cast<int64_t>(e->bilder.size());
                    setzen(video_, std::shared_ptr<const Videoplatte>(std::make_shared<Videoplatte>(std::move(e->bilder), name)),
                           &AppModell::videoGeaendert);
                    videoAntrieb_.zuruecksetzen();
                    videoEffekteVorbereiten();
                    protokoll("Video: " + name + ", " + fest("%.2f", a).toStdString() + " s von " +
                              fest("%.1f", d).toStdString() + " s, " + std::to_string(anzahl) + " Bilder (" +
                              fest("%.1f", e->bilderJeSekunde).toStdString() + "/s)");
                    QString text = satz("Video geladen: %1, %2 s, %3 Bilder.")
                                       .arg(Modelltext::text(name), fest("%.1f", a), Modelltext::zahl(anzahl));
                    // The tolerance hides rounding: 8 s of a 10 s video get the note, 9.97 s do
                    // not.
                    if (a < d - 0.05) text += QStringLiteral(" ") + satz("Abschnitt ab Anfang (Länge passend zum Takt).");
                    if (hinweis) text += QStringLiteral(" ") + *hinweis;
                    meldungSetzen(text);
                    // Cleared last, so no further load can start before this one is fully applied.
                    setzen(videoLaedt_, false, &AppModell::videoLaedtGeaendert);
                };
            },
            [this](const std::string& grund) { videoNichtGeladen(grund); });
    });
}

// Picks the section's length in seconds: first a multiple or fraction of the main loop, then whole
// beats of the tempo, and failing both at most 8 s.
double AppModell::videoAbschnitt(double d) const {
    const bool andere = std::any_of(spuren_.begin(), spuren_.end(), [](const SpurAnzeige& s) {
        // Track 4 does not count, as its content is about to be replaced. A paused or recording
        // track counts like a playing one.
        return s.id != 4 && (s.zustand == Spurzustand::aufnahme || s.zustand == Spurzustand::wiedergabe ||
                             s.zustand == Spurzustand::pause);
    });
    const double l = hauptSekunden_;
    if (andere && l > 0.0) {
        // The extra hundredth lets a video that is a hair short still match: with a 2 s loop and
        // 7.995 s of video, 4 × 2 = 8 stays within 8.005.
        const double grenze = d > 30.0 ? 30.01 : d + 0.01;
        // Longest first: for an 8 s loop and a 20 s video, 32 s is too long and 16 s is taken.
        for (const double f : {4.0, 2.0, 1.0, 0.5, 0.25})
            if (f * l <= grenze) return f * l;
        return std::min(l, d);
    }
    if (bpm_ && *bpm_ > 0.0) {
        const double b = 60.0 / *bpm_;
        // At 120 BPM a beat lasts 0.5 s, so a 5 s video is too short for 16 beats (8 s) and gets 8
        // beats (4 s).
        for (const double n : {16.0, 8.0, 4.0, 2.0})
            if (n * b <= d + 0.01 && n * b <= 30.0) return n * b;
    }
    // Also reached with a known tempo when the video is shorter than two beats.
    return std::min(8.0, d);
}

// Takes away only the pictures; the track's sound is not touched. `still` suppresses the status
// line, nothing else.
void AppModell::videoEntfernen(bool still) {
    if (!video_) return;
    setzen(video_, std::shared_ptr<const Videoplatte>(), &AppModell::videoGeaendert);
    videoAntrieb_.zuruecksetzen();
    if (!still) meldungSetzen(satz("Video entfernt, der Titel bleibt."));
}

int64_t AppModell::videoSchlaege() const {
    // Written as a negated comparison so that a NaN tempo is turned away too. Index 4 below needs
    // five entries.
    if (!bpm_ || !(*bpm_ > 0.0) || live_.sekunden.size() < 5) return 0;
    // Rounding absorbs small length errors: 3.98 s at 120 BPM give 7.96, hence 8 beats.
    const double n = std::round(*bpm_ * live_.sekunden[4] / 60.0);
    // 0 means no usable beat count. The range test comes before the cast, so NaN or a huge value
    // is never converted.
    return n >= 1.0 && n <= 128.0 ? static_cast<int64_t>(n) : 0;
}

void AppModell::videoEffekteVorbereiten() {
    // A filled list is kept, so calling this after every load costs nothing more.
    if (!videoEffektListe_.empty()) return;
    // Compiling the kernels takes the processor for seconds: not before the
    // main window's first picture, which starts the model.
    if (!gestartet_) {
        // The early request is only noted here; nothing is prepared yet.
        effekteVorgemerkt_ = true;
        return;
    }
    // The list may arrive after the model is gone; the guarded pointer is then null and the result
    // is dropped.
    QPointer<AppModell> selbst(this);
    videoBild_->vorbereiten([selbst](Videobildgeber::Liste liste) {
        if (selbst) selbst->setzen(selbst->videoEffektListe_, std::move(liste), &AppModell::videoEffektListeGeaendert);
    });
}

std::vector<AppModell::Effektgruppe> AppModell::videoEffektGruppen() const {
    return Videoeffekte::gruppieren(videoEffektListe_);
}

std::optional<QString> AppModell::videoEffektTitel() const {
    if (!videoEffekt_) return std::nullopt;
    const auto it = std::find_if(videoEffektListe_.begin(), videoEffektListe_.end(),
                                 [&](const Videoeffekte::Eintrag& e) { return e.name == *videoEffekt_; });
    // An effect missing from the list, for instance while the list is still empty, is shown under
    // its stored name.
    const std::string& titel = it != videoEffektListe_.end() ? it->titel : *videoEffekt_;
    // Translated at each call, so the title follows the translators installed at that moment; a
    // text without a translation comes back unchanged.
    return QCoreApplication::translate("AppModell", titel.c_str());
}
