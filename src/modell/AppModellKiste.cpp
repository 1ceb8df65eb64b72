// The record crate's side of the model: reading the crate, putting records
// on turntables (at once or at the loop end), filing loops into slots, and
// fitting a freshly loaded record to the running tempo.
//
// Every file that reaches a track comes from outside (the crate is an
// ordinary folder tree): it is read with the track's capacity as the limit,
// before anything is allocated for it, and read and converted completely
// before the track or any pending swap is touched.

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "AppModell.h"
#include "Audiodatei.h"
#include "Einstellungen.h"
#include "ModellTexte.h"
#include "Plattenkiste.h"
#include "Schlagraster.h"
#include "Umtastung.h"
#include "Zahlen.h"

using Modelltext::satz;
using Modelltext::zahl;
namespace fs = std::filesystem;

namespace {

QString dateiname(const fs::path& p) { return QString::fromStdString(p.filename().string()); }

bool haeltSchleife(Spurzustand z) {
    return z == Spurzustand::aufnahme || z == Spurzustand::wiedergabe || z == Spurzustand::pause;
}

// A swap's signed distance from the loop boundary in milliseconds, from the
// play position just before it: positive before the end, negative after
// the start. None without a loop or a forward rate.
std::optional<double> abstandZurNahtMs(double stellung, int64_t laenge, double rate, double abtastrate) {
    if (laenge <= 0 || rate <= 0.0) return std::nullopt;
    const auto l = static_cast<double>(laenge);
    const double d = stellung > 0.5 * l ? l - stellung : -stellung;
    return d / rate / abtastrate * 1000.0;
}

// The allow list of the start records: these variables do not make a run a
// self-test run.
constexpr std::string_view kKeinSelbsttest[] = {
    "VINDORA_STUMM",   "VINDORA_PROTOKOLL", "VINDORA_ASSIGN",  "VINDORA_FENSTER",     "VINDORA_AUSGANG",
    "VINDORA_EINGANG", "VINDORA_PUFFER",    "VINDORA_KANAELE", "VINDORA_STARTPLATTEN",
};

// The tempo a record prefers: the one in its name, else the one in its
// beats, else the session's, else 120. `ausName` says where it came from.
struct Vorzug {
    double tempo = 120.0;
    bool ausName = false;
};

Vorzug vorzug(const std::optional<double>& imNamen, const std::optional<double>& gefunden,
              const std::optional<double>& bpm) {
    if (imNamen) return {*imNamen, true};
    if (gefunden) return {*gefunden, false};
    if (bpm) return {*bpm, false};
    return {120.0, false};
}

}  // namespace

// --- Reading outside files

int64_t AppModell::spurKapazitaet() const {
    const double n = tonmaschine_->konfiguration().maxSekunden * tonmaschine_->abtastrate();
    return std::max<int64_t>(0, Zahl::abgeschnittenSicher(n).value_or(0));
}

std::vector<float> AppModell::audioLesen(const fs::path& datei, double rate, int64_t kapazitaet) {
    // Cut at the track's duration while decoding, so a long or lying file
    // never makes more than a track's worth of samples.
    Audiodatei::Inhalt inhalt = Audiodatei::lese(datei, Audiodatei::Grenze{kapazitaet, rate});
    // A WAV whose header promises no samples reaches here empty.
    if (inhalt.werte.empty()) throw AudiodateiFehler::unlesbar(datei);
    if (inhalt.abtastrate == rate) {
        if (static_cast<int64_t>(inhalt.werte.size()) > kapazitaet) inhalt.werte.resize(static_cast<size_t>(kapazitaet));
        return std::move(inhalt.werte);
    }
    return Umtastung::linear(inhalt.werte, inhalt.abtastrate, rate, kapazitaet);
}

std::optional<std::vector<float>> AppModell::spurAudioLesen(const fs::path& datei) {
    try {
        return audioLesen(datei, tonmaschine_->abtastrate(), spurKapazitaet());
    } catch (const std::exception& e) {
        meldungSetzen(satz("Laden fehlgeschlagen: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

// --- Crate hooks

void AppModell::werteLaden(int64_t spur, std::span<const float> werte, bool pausiert) {
    pruefeSpur(spur);
    tonmaschine_->laden(spur, werte, pausiert);
    spurFeld(spur, &SpurAnzeige::zustand, pausiert ? Spurzustand::pause : Spurzustand::wiedergabe);
    spurFeld(spur, &SpurAnzeige::platte, 1.0);
    striche(spur, true);
}

std::optional<QString> AppModell::platteEinpassen(int64_t spur, const QString& dateiname) {
    pruefeSpur(spur);
    const std::vector<float> werte = std::move(tonmaschine_->abtastwerte(spur).werte);
    if (werte.empty()) return std::nullopt;
    const double r = tonmaschine_->abtastrate();
    const std::optional<double> imNamen = Plattenkiste::tempoImNamen(dateiname);
    const Vorzug v = vorzug(imNamen, imNamen ? std::nullopt : Schlaganalyse::tempo(werte, r), bpm_);
    const std::optional<double> t = Schlaganalyse::tempoAusLaenge(static_cast<double>(werte.size()) / r, v.tempo);
    if (!t) return std::nullopt;

    for (const SpurAnzeige& s : spuren_) {
        if (s.id == spur || !haeltSchleife(s.zustand)) continue;
        // Joins the running session at its tempo.
        tonmaschine_->platteEinpassen(spur, *t, false);
        return std::nullopt;
    }

    tonmaschine_->platteEinpassen(spur, *t, true);
    tonmaschine_->tempoAusSchleife(*t);
    std::optional<QString> hinweis;
    if (!bpm_ || (tempoIstVorgabe_ && Einstellungen::tempoAusSchleife.lesen())) {
        const double d = std::abs(*t - bpm_.value_or(0.0));
        setzen(bpm_, std::optional<double>(*t), &AppModell::bpmGeaendert);
        tempoIstVorgabeSetzen(false);
        if (d > 0.05) hinweis = satz("Tempo aus der Platte: %1 BPM").arg(Modelltext::text(formatiert(*t)));
    } else {
        tonmaschine_->tempoSetzen(bpm_, std::nullopt);
    }
    tonmaschine_->metronomAnSchleifeLegen();
    protokoll("Plattenkiste Spur " + std::to_string(spur + 1) + ": Platte " + formatiert(*t) + " BPM (" +
              (v.ausName ? "Dateiname" : "Schläge/Länge") + "), allein true, Session " +
              (bpm_ ? formatiert(*bpm_) : std::string("—")));
    return hinweis;
}

// One pending loop-end swap. Lives in the callbacks of its steps.
struct AppModell::Wechsel {
    int64_t spur = 0;
    int64_t fach = 0;
    fs::path datei;
    std::function<void(std::optional<QString>)> fertig;
    QUuid kennung;
    Werte alt;
    double rate = 0.0;
    std::vector<float> werte;
    Vorzug vorzug;
    std::optional<double> tempo;  // the fitted tempo
    double vorige = -1.0;         // play position seen in the previous round
    int amSaum = 0;               // looks since the seam came while armed
};

bool AppModell::wechselGilt(const Wechsel& w) const {
    return wechselKennung_[static_cast<size_t>(w.spur)] == std::optional<QUuid>(w.kennung);
}

void AppModell::platteWechselnAmEnde(int64_t spur, int64_t fach, const fs::path& datei,
                                     std::function<void(std::optional<QString>)> fertig) {
    pruefeSpur(spur);
    if (!Plattenkiste::fachGueltig(fach)) return;
    const auto i = static_cast<size_t>(spur);
    auto w = std::make_shared<Wechsel>();
    w->spur = spur;
    w->fach = fach;
    w->datei = datei;
    w->fertig = std::move(fertig);
    w->kennung = QUuid::createUuid();
    wechselLoesen(spur);  // an older request armed in the engine: dropped, or finished if made
    wechselKennung_[i] = w->kennung;  // supersedes an older request of this turntable
    if (kisteWartet_[i] != std::optional<int64_t>(fach)) {
        kisteWartet_[i] = fach;
        emit kisteWartetGeaendert();
    }
    std::vector<float> alt = std::move(tonmaschine_->abtastwerte(spur).werte);
    if (!alt.empty()) w->alt = std::make_shared<const std::vector<float>>(std::move(alt));
    w->rate = tonmaschine_->abtastrate();

    // Read, convert and analyse off the main thread, on copies.
    const int64_t kapazitaet = spurKapazitaet();
    const std::optional<double> imNamen = Plattenkiste::tempoImNamen(dateiname(datei));
    const std::optional<double> bpm = bpm_;
    hintergrund_.starten([this, w, kapazitaet, imNamen, bpm]() -> std::function<void()> {
        std::vector<float> werte;
        try {
            werte = audioLesen(w->datei, w->rate, kapazitaet);
        } catch (const std::exception&) {
            werte.clear();  // reported on the main thread
        }
        std::optional<double> gefunden;
        if (!werte.empty() && !imNamen) gefunden = Schlaganalyse::tempo(werte, w->rate);
        return [this, w, werte = std::move(werte), imNamen, gefunden, bpm]() mutable {
            if (!wechselGilt(*w)) return;
            const auto i = static_cast<size_t>(w->spur);
            if (werte.empty()) {
                wechselKennung_[i].reset();
                if (kisteWartet_[i]) {
                    kisteWartet_[i].reset();
                    emit kisteWartetGeaendert();
                }
                meldungSetzen(satz("Laden fehlgeschlagen: %1").arg(dateiname(w->datei)));
                return;
            }
            w->werte = std::move(werte);
            w->vorzug = vorzug(imNamen, gefunden, bpm);
            w->tempo = Schlaganalyse::tempoAusLaenge(static_cast<double>(w->werte.size()) / w->rate, w->vorzug.tempo);
            wechselWarten(w);
        };
    });
}

// The engine makes the swap itself at the block start nearest the seam, so
// a main thread that wakes late cannot make it late; this wait arms it,
// wakes near the seam to finish the model's part, and keeps the waiting
// rules for everything else (not playing, too slow: swap at once).
void AppModell::wechselWarten(std::shared_ptr<Wechsel> w) {
    using Stand = Tonmaschine::Nahttausch::Stand;
    const auto i = static_cast<size_t>(w->spur);
    // Armed in the engine, which swaps at the seam.
    const auto gespannt = [&] { return gespannt_[i] == w; };
    if (gespannt()) {
        const Tonmaschine::Nahttausch r = tonmaschine_->nahttausch(w->spur);
        if (r.stand == Stand::getauscht) {
            wechselNachNaht(std::move(w), r);
            return;
        }
        // Dropped by the engine: the track stopped playing or got other content.
        if (r.stand != Stand::gespannt) wechselEntspannen(w);
    }
    if (wechselGilt(*w) && spuren_[i].zustand == Spurzustand::wiedergabe) {
        const Tonmaschine::Taktdaten t = tonmaschine_->taktdaten(w->spur);
        const bool laeuft = t.laenge > 0 && t.rate > 0.05;
        // Wrapped past the loop end since the previous look.
        const bool gewickelt = t.stellung < w->vorige;
        w->vorige = t.stellung;
        const double rest = (static_cast<double>(t.laenge) - t.stellung) / t.rate / w->rate;
        if (laeuft && !gewickelt && rest > 0.004 && std::isfinite(rest)) {
            if (!gespannt()) {
                tonmaschine_->tauschenAmEnde(w->spur, w->werte, w->tempo.value_or(w->vorzug.tempo));
                w->amSaum = 0;
                gespannt_[i] = w;
            }
            // The last look comes just after the seam, when the swap is made.
            wechselSchlafen(std::move(w), rest > 0.06 ? rest - 0.04 : rest + 0.004);
            return;
        }
        // At the seam the engine swaps at its next block start: look again
        // soon, for a while (a stream that stands swaps nothing).
        if (laeuft && gespannt() && ++w->amSaum <= 40) {
            wechselSchlafen(std::move(w), 0.005);
            return;
        }
    }
    if (gespannt()) {
        const Tonmaschine::Nahttausch r = tonmaschine_->nahttauschAbbrechen(w->spur);
        wechselEntspannen(w);
        if (r.stand == Stand::getauscht) {
            wechselNachNaht(std::move(w), r);
            return;
        }
    }
    wechselAusfuehren(std::move(w));
}

void AppModell::wechselSchlafen(std::shared_ptr<Wechsel> w, double sekunden) {
    auto wieder = [this, w = std::move(w)] { wechselWarten(w); };
    if (umfeld_.warten) {
        umfeld_.warten(sekunden, std::move(wieder));
    } else {
        const auto us = std::chrono::microseconds(Zahl::abgeschnittenSicher(sekunden * 1e6).value_or(0));
        QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(us), Qt::PreciseTimer, this,
                           std::move(wieder));
    }
}

void AppModell::wechselEntspannen(const std::shared_ptr<Wechsel>& w) {
    const auto i = static_cast<size_t>(w->spur);
    if (gespannt_[i] == w) gespannt_[i].reset();
}

void AppModell::wechselLoesen(int64_t spur) {
    const std::shared_ptr<Wechsel> w = gespannt_[static_cast<size_t>(spur)];
    if (!w) return;
    const Tonmaschine::Nahttausch r = tonmaschine_->nahttauschAbbrechen(spur);
    wechselEntspannen(w);
    if (r.stand == Tonmaschine::Nahttausch::Stand::getauscht) wechselNachNaht(w, r);
}

void AppModell::wechselAusfuehren(std::shared_ptr<Wechsel> w) {
    if (!wechselGilt(*w)) return;
    const int64_t spur = w->spur;
    const auto i = static_cast<size_t>(spur);
    wechselKennung_[i].reset();
    if (kisteWartet_[i]) {
        kisteWartet_[i].reset();
        emit kisteWartetGeaendert();
    }
    bool allein = true;
    for (const SpurAnzeige& s : spuren_)
        if (s.id != spur && haeltSchleife(s.zustand)) allein = false;
    const Spurzustand z = spuren_[i].zustand;
    if (z != Spurzustand::wiedergabe && z != Spurzustand::pause) return;
    if (spuren_[i].autoslice) autosliceSetzen(spur, false);

    if (z == Spurzustand::wiedergabe) {
        const Tonmaschine::Taktdaten t = tonmaschine_->taktdaten(spur);
        if (const auto ms = abstandZurNahtMs(t.stellung, t.laenge, t.rate, w->rate)) letzterWechselMs_ = ms;
        tonmaschine_->tauschen(spur, w->werte, w->tempo.value_or(w->vorzug.tempo), allein);
        spurFeld(spur, &SpurAnzeige::platte, 1.0);
    } else {
        tonmaschine_->laden(spur, w->werte, true);
        spurFeld(spur, &SpurAnzeige::zustand, Spurzustand::pause);
        spurFeld(spur, &SpurAnzeige::platte, 1.0);
    }
    wechselAbschliessen(*w);
}

void AppModell::wechselNachNaht(std::shared_ptr<Wechsel> w, const Tonmaschine::Nahttausch& bericht) {
    const int64_t spur = w->spur;
    const auto i = static_cast<size_t>(spur);
    // Made in the engine: it is this swap's, even when a newer request
    // came meanwhile; that one keeps its own waiting mark.
    if (wechselGilt(*w)) {
        wechselKennung_[i].reset();
        if (kisteWartet_[i]) {
            kisteWartet_[i].reset();
            emit kisteWartetGeaendert();
        }
    }
    // The swap took the slice plan off with the old loop.
    if (spuren_[i].autoslice) autosliceSetzen(spur, false);
    if (const auto ms = abstandZurNahtMs(bericht.stellung, bericht.laenge, bericht.rate, w->rate))
        letzterWechselMs_ = ms;
    spurFeld(spur, &SpurAnzeige::platte, 1.0);
    wechselAbschliessen(*w);
}

void AppModell::wechselAbschliessen(Wechsel& w) {
    const int64_t spur = w.spur;
    const auto i = static_cast<size_t>(spur);
    // The loaded copy is not needed any more; the undo step keeps the old loop.
    std::vector<float>().swap(w.werte);
    striche(spur, true);
    if (w.alt) letzterSchrittSetzen(Rueckgaengig{Rueckgaengig::Ersetzt{spur, w.alt, std::nullopt}});
    if (kisteGeladen_[i] != std::optional<int64_t>(w.fach)) {
        kisteGeladen_[i] = w.fach;
        emit kisteGeladenGeaendert();
    }
    const std::optional<QString> hinweis = platteEinpassen(spur, dateiname(w.datei));
    protokoll("Plattenkiste Teller " + std::to_string(spur + 1) + " Fach " + std::to_string(w.fach + 1) +
              " am Schleifenende gewechselt: " + w.datei.filename().string());
    if (w.fertig) w.fertig(hinweis);
}

// --- Crate operations

void AppModell::kisteLesen() {
    std::vector<std::array<std::optional<fs::path>, 8>> reihen(spuren_.size());
    for (size_t t = 0; t < reihen.size(); ++t)
        for (int64_t f = 0; f < Plattenkiste::kFaecher; ++f)
            reihen[t][static_cast<size_t>(f)] = Plattenkiste::datei(static_cast<int64_t>(t), f);
    setzen(kiste_, std::move(reihen), &AppModell::kisteGeaendert);
}

void AppModell::startplattenAuflegen() {
    bool selbsttest = false;
    for (const std::string& name : umfeld_.umgebungsNamen()) {
        if (name.rfind("VINDORA_", 0) != 0) continue;
        if (std::find(std::begin(kKeinSelbsttest), std::end(kKeinSelbsttest), name) == std::end(kKeinSelbsttest))
            selbsttest = true;
    }
    if (const std::optional<std::string> w = umgebung("VINDORA_STARTPLATTEN")) {
        if (*w != "1") return;
    } else if (selbsttest || !Einstellungen::startplatten.lesen()) {
        return;
    }
    if (hatSchleifen()) return;

    std::string teller;
    for (size_t t = 0; t < spuren_.size() && t < kiste_.size(); ++t) {
        if (!kiste_[t][0]) continue;
        platteLaden(static_cast<int64_t>(t), 0, false);
        if (spuren_[t].zustand != Spurzustand::pause) continue;
        if (!teller.empty()) teller += ", ";
        teller += std::to_string(t + 1);
    }
    if (teller.empty()) return;
    protokoll("Start-Platten aufgelegt: Teller " + teller);
    meldungSetzen(satz("Start-Platten liegen auf (Fach 1 der Plattenkiste). ▶ Alle in der Kopfleiste startet alle, "
                       "ein Klick einen Teller."));
}

bool AppModell::platteZuweisen(int64_t teller, int64_t fach, const fs::path& von) {
    pruefeSpur(teller);
    // No slot outside the eight, and no folder made for one.
    if (!Plattenkiste::fachGueltig(fach)) return false;
    const QString name = dateiname(von);
    const bool hatteAlte = Plattenkiste::datei(teller, fach).has_value();
    std::error_code ec;
    if (!fs::is_regular_file(von, ec)) {
        // A folder, a pipe or a device is no record (and a pipe would block the read).
        meldungSetzen(satz("„%1“ ist keine lesbare Audiodatei.").arg(name));
        return false;
    }
    try {
        // The core WAV reader looks at the header and one sample: a file it
        // takes (with samples in it) is copied byte for byte.
        bool wav = false;
        try {
            wav = !WavDatei::lese(von, 1).werte.empty();
        } catch (const std::exception&) {
            wav = false;
        }
        if (wav) {
            Plattenkiste::ablegenKopie(teller, fach, Plattenkiste::quellName(von), von);
        } else {
            // Any other audio file becomes mono float at its own rate, at
            // most a track's duration.
            const Audiodatei::Inhalt inhalt =
                Audiodatei::lese(von, Audiodatei::Grenze{spurKapazitaet(), tonmaschine_->abtastrate()});
            if (inhalt.werte.empty()) throw AudiodateiFehler::unlesbar(von);
            Plattenkiste::ablegenWerte(teller, fach, Plattenkiste::quellName(von), inhalt.werte, inhalt.abtastrate);
        }
    } catch (const AudiodateiFehler& e) {
        if (e.art() == AudiodateiFehler::Art::unlesbar)
            meldungSetzen(satz("„%1“ ist keine lesbare Audiodatei.").arg(name));
        else
            meldungSetzen(satz("Zuweisen fehlgeschlagen: %1").arg(QString::fromStdString(e.beschreibung())));
        return false;
    } catch (const KistenFehler& e) {
        QString text = satz("Zuweisen fehlgeschlagen: %1").arg(QString::fromStdString(e.beschreibung()));
        // The crate never lets a failed write cost the old record; say so.
        if (hatteAlte && e.art() != KistenFehler::Art::papierkorb)
            text += QLatin1Char(' ') + satz("Die bisherige Platte bleibt im Fach.");
        meldungSetzen(text);
        return false;
    } catch (const std::exception& e) {
        meldungSetzen(satz("Zuweisen fehlgeschlagen: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    kisteLesen();
    const auto t = static_cast<size_t>(teller);
    if (kisteGeladen_[t] == std::optional<int64_t>(fach)) {
        kisteGeladen_[t].reset();
        emit kisteGeladenGeaendert();
    }
    protokoll("Plattenkiste Teller " + std::to_string(teller + 1) + " Fach " + std::to_string(fach + 1) + ": " +
              von.filename().string() + " zugewiesen");
    meldungSetzen(satz("Teller %1, Fach %2: „%3“ liegt in der Kiste.")
                      .arg(zahl(teller + 1), zahl(fach + 1), QString::fromStdString(Plattenkiste::quellName(von))));
    return true;
}

bool AppModell::schleifeAblegen(int64_t von, int64_t kiste, int64_t fach) {
    pruefeSpur(von);
    pruefeSpur(kiste);
    if (!Plattenkiste::fachGueltig(fach)) return false;
    const Spurzustand z = spuren_[static_cast<size_t>(von)].zustand;
    if (z != Spurzustand::wiedergabe && z != Spurzustand::pause) {
        meldungSetzen(satz("Teller %1 ist leer oder nimmt noch auf, nichts abzulegen.").arg(von + 1));
        return false;
    }
    const std::vector<float> werte = std::move(tonmaschine_->abtastwerte(von).werte);
    const std::optional<double> aufnahme = tonmaschine_->aufnahmeTempo(von);
    const double r = tonmaschine_->abtastrate();
    if (werte.empty()) return false;

    std::optional<double> t;
    if (const std::optional<double> bezug = aufnahme ? aufnahme : bpm_)
        t = Schlaganalyse::tempoAusLaenge(static_cast<double>(werte.size()) / r, *bezug);
    const std::string name = Plattenkiste::aufnahmeName(
        von, QDateTime::currentDateTime(), t ? std::optional<std::string>(formatiert(*t)) : std::nullopt);

    const bool hatteAlte = Plattenkiste::datei(kiste, fach).has_value();
    Plattenkiste::Ablage ablage;
    try {
        ablage = Plattenkiste::ablegenWerte(kiste, fach, name, werte, r);
    } catch (const KistenFehler& e) {
        QString text = satz("Ablegen fehlgeschlagen: %1").arg(QString::fromStdString(e.beschreibung()));
        if (hatteAlte && e.art() != KistenFehler::Art::papierkorb)
            text += QLatin1Char(' ') + satz("Die bisherige Platte bleibt im Fach.");
        meldungSetzen(text);
        return false;
    }

    kisteLesen();
    const auto v = static_cast<size_t>(von);
    const auto k = static_cast<size_t>(kiste);
    if (kiste == von) {
        if (kisteGeladen_[v] != std::optional<int64_t>(fach)) {
            kisteGeladen_[v] = fach;
            emit kisteGeladenGeaendert();
        }
    } else if (kisteGeladen_[k] == std::optional<int64_t>(fach)) {
        kisteGeladen_[k].reset();
        emit kisteGeladenGeaendert();
    }
    protokoll("Plattenkiste: Schleife Teller " + std::to_string(von + 1) + " → Teller " + std::to_string(kiste + 1) +
              " Fach " + std::to_string(fach + 1) + " (" + ablage.datei.filename().string() + ")");
    meldungSetzen(satz("Schleife von Teller %1 liegt jetzt in der Kiste von Teller %2, Fach %3.")
                      .arg(von + 1)
                      .arg(kiste + 1)
                      .arg(fach + 1));
    return true;
}

namespace {

std::optional<int64_t> erstesFreies(const std::array<std::optional<fs::path>, 8>& reihe) {
    for (size_t f = 0; f < reihe.size(); ++f)
        if (!reihe[f]) return static_cast<int64_t>(f);
    return std::nullopt;
}

}  // namespace

bool AppModell::schleifeEinsortieren(int64_t teller) {
    pruefeSpur(teller);
    if (const std::optional<int64_t> f = erstesFreies(kiste_[static_cast<size_t>(teller)]))
        return schleifeAblegen(teller, teller, *f);
    meldungSetzen(satz("Plattenkiste Teller %1 ist voll. Rechtsklick auf eine Platte ersetzt sie.").arg(teller + 1));
    return false;
}

bool AppModell::eigeneSchleife(int64_t teller) {
    pruefeSpur(teller);
    const auto t = static_cast<size_t>(teller);
    const Spurzustand z = spuren_[t].zustand;
    return (z == Spurzustand::wiedergabe || z == Spurzustand::pause) && !kisteGeladen_[t];
}

bool AppModell::platteEinsortieren(int64_t teller, const fs::path& von) {
    pruefeSpur(teller);
    if (const std::optional<int64_t> f = erstesFreies(kiste_[static_cast<size_t>(teller)]))
        return platteZuweisen(teller, *f, von);
    meldungSetzen(satz("Plattenkiste Teller %1 ist voll. Rechtsklick auf eine Platte ersetzt sie.").arg(teller + 1));
    return false;
}

void AppModell::platteLeeren(int64_t teller, int64_t fach) {
    pruefeSpur(teller);
    if (!Plattenkiste::fachGueltig(fach)) return;
    const std::optional<fs::path> datei = Plattenkiste::datei(teller, fach);
    if (!datei) return;
    const QString name = dateiname(*datei);
    const std::string kopf = "Plattenkiste Teller " + std::to_string(teller + 1) + " Fach " + std::to_string(fach + 1);

    bool imKorb = Plattenkiste::wegwerfen(*datei);
    bool geloescht = false;
    if (!imKorb) {
        // Deleting for good only when the player says so.
        const QString frage =
            satz("„%1“ lässt sich nicht in den Papierkorb legen. Endgültig löschen?").arg(name);
        if (umfeld_.endgueltigLoeschen && umfeld_.endgueltigLoeschen(frage)) geloescht = Plattenkiste::loeschen(*datei);
        if (!geloescht) {
            kisteLesen();
            protokoll(kopf + ": " + datei->filename().string() + " bleibt (Papierkorb nicht möglich)");
            meldungSetzen(satz("Teller %1, Fach %2: „%3“ ließ sich nicht in den Papierkorb legen und bleibt im Fach.")
                              .arg(zahl(teller + 1), zahl(fach + 1), name));
            return;
        }
    }
    kisteLesen();
    const auto t = static_cast<size_t>(teller);
    if (kisteGeladen_[t] == std::optional<int64_t>(fach)) {
        kisteGeladen_[t].reset();
        emit kisteGeladenGeaendert();
    }
    protokoll(kopf + (imKorb ? " geleert" : " geleert (endgültig gelöscht)"));
    const QString wie = imKorb ? satz("Datei im Papierkorb") : satz("Datei endgültig gelöscht");
    // The folder may hold a further WAV, which is the slot's record now.
    if (const std::optional<fs::path>& naechste = kiste_[t][static_cast<size_t>(fach)])
        meldungSetzen(satz("Teller %1, Fach %2: „%3“ entfernt (%4); jetzt liegt „%5“ im Fach.")
                          .arg(zahl(teller + 1), zahl(fach + 1), name, wie, dateiname(*naechste)));
    else
        meldungSetzen(satz("Teller %1, Fach %2 ist leer (%3).").arg(zahl(teller + 1), zahl(fach + 1), wie));
}

void AppModell::platteLaden(int64_t teller, int64_t fach, bool spielen) {
    pruefeSpur(teller);
    if (!Plattenkiste::fachGueltig(fach)) return;
    const auto t = static_cast<size_t>(teller);
    const std::optional<fs::path> datei = Plattenkiste::datei(teller, fach);
    if (!datei) {
        kisteLesen();
        return;
    }
    const QString name = dateiname(*datei);
    const Spurzustand z = spuren_[t].zustand;
    if (z == Spurzustand::aufnahme || z == Spurzustand::wartet) {
        meldungSetzen(satz("Teller %1 nimmt gerade auf, erst danach eine Platte auflegen.").arg(teller + 1));
        return;
    }
    if (spielen && z == Spurzustand::wiedergabe) {
        meldungSetzen(satz("Teller %1: „%2“ kommt am Schleifenende.").arg(zahl(teller + 1), name));
        QPointer<AppModell> selbst(this);
        platteWechselnAmEnde(teller, fach, *datei, [selbst, teller, name](std::optional<QString> hinweis) {
            if (!selbst) return;
            QString text = satz("Teller %1: „%2“ aufgelegt. ⌘Z holt die vorige Schleife zurück.")
                               .arg(zahl(teller + 1), name);
            if (hinweis) text += QLatin1Char(' ') + *hinweis + QLatin1Char('.');
            selbst->meldungSetzen(text);
        });
        return;
    }

    // Read and convert first: a file that cannot be read changes nothing,
    // neither the loop nor a pending swap nor autoslice.
    const std::optional<std::vector<float>> gelesen = spurAudioLesen(*datei);
    if (!gelesen) return;
    const std::vector<float>& werte = *gelesen;

    wechselLoesen(teller);
    wechselKennung_[t].reset();
    if (kisteWartet_[t]) {
        kisteWartet_[t].reset();
        emit kisteWartetGeaendert();
    }
    Werte alt;
    if (z != Spurzustand::leer) {
        std::vector<float> a = std::move(tonmaschine_->abtastwerte(teller).werte);
        if (!a.empty()) alt = std::make_shared<const std::vector<float>>(std::move(a));
    }
    if (spuren_[t].autoslice) autosliceSetzen(teller, false);
    werteLaden(teller, werte, !spielen);
    const std::optional<QString> hinweis = platteEinpassen(teller, name);
    const bool hatteAlte = alt != nullptr;
    if (alt) letzterSchrittSetzen(Rueckgaengig{Rueckgaengig::Ersetzt{teller, std::move(alt), std::nullopt}});
    if (kisteGeladen_[t] != std::optional<int64_t>(fach)) {
        kisteGeladen_[t] = fach;
        emit kisteGeladenGeaendert();
    }
    protokoll("Plattenkiste Teller " + std::to_string(teller + 1) + " Fach " + std::to_string(fach + 1) +
              " aufgelegt: " + datei->filename().string());
    QString text = hatteAlte
                       ? satz("Teller %1: „%2“ aufgelegt. ⌘Z holt die vorige Schleife zurück.").arg(zahl(teller + 1), name)
                       : satz("Teller %1: „%2“ aufgelegt.").arg(zahl(teller + 1), name);
    if (hinweis) text += QLatin1Char(' ') + *hinweis + QLatin1Char('.');
    meldungSetzen(text);
}
