// Set folders: saving and loading every track with its settings.
//
// A set folder may come from anywhere. Loading reads and decodes everything
// first (the record, then every track file, each only by a plain name inside
// the folder and at most a track's worth); only when all of it is in memory
// are the tracks replaced, so a broken set never costs the work on the
// turntables. Saving writes each file beside its final name and renames it
// into place, so a link planted in the folder is replaced, never written
// through.

#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>

#include "AppModell.h"
#include "ModellTexte.h"
#include "Schlagraster.h"
#include "Setdatei.h"
#include "Videoplatte.h"
#include "WavDatei.h"

using Modelltext::satz;
namespace fs = std::filesystem;

namespace {

// The folder's own name, also when the path ends in a separator.
fs::path letzterTeil(const fs::path& ordner) {
    fs::path p = ordner.lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return p.filename();
}

QString text(const fs::path& p) { return QString::fromStdString(p.string()); }

// The error's sentence for the status line.
QString beschreibung(const std::exception& e) {
    if (const auto* f = dynamic_cast<const fs::filesystem_error*>(&e))
        return QString::fromStdString("„" + f->path1().filename().string() + "“: " + f->code().message());
    return QString::fromUtf8(e.what());
}

// Writes a file beside `ziel` under a hidden name and renames it into place.
template <class Schreiben>
void ersetzen(const fs::path& ziel, Schreiben&& schreiben) {
    const std::string uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const fs::path neu = ziel.parent_path() / (".neu-" + uuid + "-" + ziel.filename().string());
    std::error_code ec;
    try {
        schreiben(neu);
        fs::rename(neu, ziel, ec);
        if (ec) throw fs::filesystem_error("rename", ziel, ec);
    } catch (const fs::filesystem_error& e) {
        fs::remove(neu, ec);
        // Named by the file the player knows, not the hidden one.
        throw fs::filesystem_error(e.what(), ziel, e.code());
    } catch (...) {
        fs::remove(neu, ec);
        throw;
    }
}

void bytesSchreiben(const fs::path& nach, const QByteArray& bytes) {
    std::ofstream aus(nach, std::ios::binary | std::ios::trunc);
    if (!aus) throw fs::filesystem_error("set.json", nach, std::error_code(errno, std::generic_category()));
    aus.write(bytes.constData(), static_cast<std::streamsize>(bytes.size()));
    aus.close();
    if (!aus) throw fs::filesystem_error("set.json", nach, std::make_error_code(std::errc::io_error));
}

// Bar lines that fit the loop they came with: strictly increasing, not more
// than a loop can hold, within one loop's reach.
constexpr size_t kHoechstensStriche = 8192;

bool stricheTaugen(const std::vector<int64_t>& striche, int64_t laenge) {
    if (striche.size() > kHoechstensStriche || !Schlaganalyse::taktstricheGueltig(striche, laenge)) return false;
    return striche.front() > -laenge && striche.front() < laenge;
}

}  // namespace

void AppModell::setSichern() {
    const QString vorschlag = (setName_.isEmpty() ? QStringLiteral("Loops") : setName_) + QStringLiteral(".vindora");
    const QString titel = satz("Set sichern");
    const std::optional<fs::path> ordner = umfeld_.setDialog ? umfeld_.setDialog(titel, vorschlag) : std::nullopt;
    if (!ordner || ordner->empty()) return;
    // A new name typed without an extension gets the proposed one; a name
    // with another extension, and a folder that is there already (a set
    // saved over), stay as they are: the folder's name is free.
    fs::path ziel = *ordner;
    std::error_code fehler;
    if (ziel.has_filename() && !ziel.has_extension() && !fs::is_directory(ziel, fehler)) ziel += ".vindora";
    int64_t verloren = 0;
    try {
        verloren = setSchreiben(ziel);
    } catch (const std::exception& e) {
        meldungSetzen(satz("Sichern fehlgeschlagen: %1").arg(beschreibung(e)));
        return;
    }
    const fs::path name = letzterTeil(ziel);
    setzen(setName_, text(name.stem()), &AppModell::setNameGeaendert);
    if (verloren > 0)
        meldungSetzen(satz("Gesichert: %1, aber %2 von %3 Videobildern ließen sich nicht schreiben.")
                          .arg(text(name), Modelltext::zahl(verloren), Modelltext::zahl(video_ ? static_cast<int64_t>(video_->bilder().size()) : 0)));
    else
        meldungSetzen(satz("Gesichert: %1").arg(text(name)));
}

int64_t AppModell::setSchreiben(const fs::path& ordner) {
    fs::create_directories(ordner);

    const double rate = tonmaschine_->abtastrate();
    SetDatei set;
    set.bpm = bpm_;
    set.referenzTempo = referenzTempo_;
    for (const SpurAnzeige& a : spuren_) {
        SetDatei::Spur s;
        {
            const Tonmaschine::Inhalt k = tonmaschine_->abtastwerte(a.id);
            if (!k.werte.empty()) {
                const std::string name = "spur" + std::to_string(a.id + 1) + ".wav";
                ersetzen(ordner / name, [&](const fs::path& neu) { WavDatei::schreibe(k.werte, rate, neu); });
                s.datei = name;
            }
        }
        s.lautstaerke = a.lautstaerke;
        s.effektAnteil = a.effektAnteil;
        s.effektArt = a.effektArt;
        s.normalisieren = a.normalisieren;
        s.tempoFaktor = a.tempoFaktor;
        s.autoslice = a.autoslice;
        s.taktstriche = a.taktstriche;
        s.filter = a.filter;
        s.platte = a.platte;
        set.spuren.push_back(std::move(s));
    }
    const QByteArray json = set.json();
    ersetzen(ordner / "set.json", [&](const fs::path& neu) { bytesSchreiben(neu, json); });

    return videoInsSet(ordner);
}

void AppModell::setOeffnen() {
    const QString titel = satz("Set öffnen");
    const std::optional<fs::path> ordner = umfeld_.ordnerDialog ? umfeld_.ordnerDialog(titel) : std::nullopt;
    if (!ordner || ordner->empty()) return;
    setLaden(*ordner);
}

void AppModell::setLaden(const fs::path& ordner) {
    // Everything is read and checked before any track changes.
    const double rate = tonmaschine_->abtastrate();
    SetDatei set;
    std::vector<std::optional<std::vector<float>>> werte;
    std::future<std::optional<SetVideo>> videoLauf;
    try {
        set = SetDatei::lesen(ordner);
        werte.resize(std::min(set.spuren.size(), spuren_.size()));
        const int64_t kapazitaet = spurKapazitaet();
        std::vector<fs::path> pfade(werte.size());
        for (size_t g = 0; g < werte.size(); ++g)
            if (const std::optional<std::string>& datei = set.spuren[g].datei) pfade[g] = dateiImOrdner(ordner, *datei);
        // The files are decoded side by side (most of the time goes into
        // fresh memory and the copy from the file); the call still returns
        // only when all are done, and the first failing track in order is
        // the one reported.
        // The pictures are decoded beside the sound.
        videoLauf = std::async(std::launch::async, [ordner] { return videoAusSetLesen(ordner); });
        std::vector<std::future<std::vector<float>>> laeufe(werte.size());
        for (size_t g = 0; g < werte.size(); ++g)
            if (!pfade[g].empty())
                laeufe[g] = std::async(std::launch::async, [p = pfade[g], rate, kapazitaet] {
                    return audioLesen(p, rate, kapazitaet);
                });
        for (size_t g = 0; g < werte.size(); ++g)
            if (laeufe[g].valid()) werte[g] = laeufe[g].get();
    } catch (const std::exception& e) {
        meldungSetzen(satz("Öffnen fehlgeschlagen: %1").arg(beschreibung(e)));
        return;
    }

    for (size_t i = 0; i < spuren_.size(); ++i) {
        const auto spur = static_cast<int64_t>(i);
        tonmaschine_->loeschen(spur);
        SpurAnzeige& s = spuren_[i];
        if (s.zustand != Spurzustand::leer || !s.ring.isNull()) {
            s.zustand = Spurzustand::leer;
            s.ring = QImage();
            spurAngekuendigt(spur);
        }
        striche(spur, true);
    }
    letzterSchrittSetzen(std::nullopt);
    if (set.bpm) bpmSetzen(*set.bpm, "Feld");

    for (size_t g = 0; g < werte.size(); ++g) {
        const SetDatei::Spur& r = set.spuren[g];
        const auto spur = static_cast<int64_t>(g);
        spurFeld(spur, &SpurAnzeige::normalisieren, r.normalisieren.value_or(false));
        spurFeld(spur, &SpurAnzeige::autoslice, r.autoslice.value_or(false));
        // The controls clamp volume and share to 0 ... 1 themselves.
        lautstaerke(spur, r.lautstaerke);
        effektAnteil(spur, r.effektAnteil);
        effektArt(spur, r.effektArt);
        if (werte[g]) {
            const std::vector<float>& w = *werte[g];
            werteLaden(spur, w, false);
            std::optional<std::vector<int64_t>> striche = r.taktstriche;
            if (striche && !stricheTaugen(*striche, static_cast<int64_t>(w.size()))) {
                protokoll("Set: Taktstriche von Spur " + std::to_string(g + 1) +
                          " passen nicht zur Schleife, automatische Taktstriche");
                striche.reset();
            }
            spurFeld(spur, &SpurAnzeige::taktstriche, std::move(striche));
            if (spuren_[g].autoslice) spurSchneiden(spur, std::nullopt);
            // The samples are on the track now; the copy can go.
            werte[g].reset();
        }
        if (r.tempoFaktor && *r.tempoFaktor != 1.0) tempoFaktor(spur, *r.tempoFaktor);
        filterSetzen(spur, std::clamp(r.filter.value_or(0.5f), 0.0f, 1.0f));
        // Between the slowest and the fastest record speed (½ and 45).
        plattenFaktor(spur, std::clamp(r.platte.value_or(1.0), 0.5, 1.35));
    }

    // Only a tempo the instrument can play becomes the reference.
    if (set.referenzTempo && *set.referenzTempo >= 30.0 && *set.referenzTempo <= 300.0) {
        const double bezug = *set.referenzTempo;
        tonmaschine_->referenzSetzen(bezug);
    }
    videoAusSetUebernehmen(videoLauf.get());
    const fs::path name = letzterTeil(ordner);
    setzen(setName_, text(name.stem()), &AppModell::setNameGeaendert);
    meldungSetzen(satz("Geladen: %1").arg(text(name)));
}
