// Session recording, preview and the exports. The session ring is touched
// only through the host's session operations; file work (appending,
// exporting, encoding) runs here on the main thread outside the lock.

#include <QMetaObject>
#include <QPointer>

#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "Audioschreiber.h"
#include "Einstellungen.h"
#include "ModellTexte.h"
#include "Normalisierung.h"
#include "SessionSpieler.h"
#include "Sessionmitschnitt.h"
#include "Wiedergabe.h"
#include "Zahlen.h"

using Modelltext::satz;
namespace fs = std::filesystem;

namespace {

QString fehlerText(const std::exception& e) { return QString::fromUtf8(e.what()); }

std::string sekundenText(const char* vorne, double sekunden) {
    char zeile[96];
    std::snprintf(zeile, sizeof zeile, "%s%.1f s", vorne, sekunden);
    return zeile;
}

QString appModellSessionDateiname(const fs::path& p) { return QString::fromStdString(p.filename().string()); }

}  // namespace

QString AppModell::dauer(double sekunden) {
    // Halves away from zero; a value that is no whole number of seconds an
    // integer can hold shows as 0:00.
    const int64_t s = std::isfinite(sekunden) ? Zahl::gerundetSicher(sekunden).value_or(0) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    return QString::fromLatin1(text);
}

std::optional<QString> AppModell::sessionRetten() {
    // A recording with samples, left in the private folder of a run that
    // ended without cleaning up. One per start becomes this run's session;
    // any other stays where it is for a later start.
    for (const Sessionmitschnitt::Verwaist& v : Sessionmitschnitt::verwaiste()) {
        if (v.anzahl <= 0) continue;
        try {
            session_ = Sessionmitschnitt::uebernehmen(v);
        } catch (const std::exception& e) {
            // It stays where it was found, and the player learns where.
            protokoll(std::string("Session: ") + v.roh.string() + " nicht übernommen: " + e.what());
            return satz("Eine Session-Aufnahme eines abgebrochenen Laufs liess sich nicht übernehmen (%1); sie liegt "
                        "weiter in „%2“.")
                .arg(fehlerText(e), QString::fromStdString(v.roh.parent_path().string()));
        }
        const double s = static_cast<double>(session_->anzahl()) / session_->abtastrate();
        setzen(sessionSekunden_, Zahl::abgeschnittenSicher(s).value_or(0), &AppModell::sessionSekundenGeaendert);
        setzen(sessionVorhanden_, true, &AppModell::sessionVorhandenGeaendert);
        protokoll(sekundenText("Session eines abgebrochenen Laufs übernommen: ", s));
        return satz("Session eines abgebrochenen Laufs wiederhergestellt (%1). Jetzt „Session exportieren“.").arg(dauer(s));
    }
    return std::nullopt;
}

void AppModell::sessionTaste() {
    if (!sessionLaeuft_ && sessionVorhanden_) {
        sessionNeuFragenSetzen(true);
        return;
    }
    sessionUmschalten();
}

void AppModell::vorhoerLoeschen() {
    if (!vorhoer_) return;
    std::error_code ec;
    fs::remove(*vorhoer_, ec);  // a preview the player deleted himself is just as gone
    vorhoer_.reset();
}

void AppModell::sessionUmschalten() {
    if (sessionSpielt_) {
        if (sessionSpieler_) sessionSpieler_->stoppen();
        vorhoerLoeschen();
        setzen(sessionSpielt_, false, &AppModell::sessionSpieltGeaendert);
    }
    if (sessionLaeuft_) {
        const Tonmaschine::Leerung rest = tonmaschine_->sessionStoppen();
        if (session_) {
            try {
                session_->anhaengen(rest.werte);
                session_->abschliessen();
            } catch (const std::exception& e) {
                // The recording keeps what reached its file.
                protokoll(std::string("Session: ") + e.what());
            }
            const double s = static_cast<double>(session_->anzahl()) / session_->abtastrate();
            protokoll(sekundenText("Session beendet: ", s));
            meldungSetzen(satz("Session aufgenommen: %1. Jetzt „Session exportieren“.").arg(dauer(s)));
        }
        setzen(sessionLaeuft_, false, &AppModell::sessionLaeuftGeaendert);
        setzen(sessionVorhanden_, session_ && session_->anzahl() > 0, &AppModell::sessionVorhandenGeaendert);
        return;
    }

    std::unique_ptr<Sessionmitschnitt> neu;
    try {
        neu = std::make_unique<Sessionmitschnitt>(tonmaschine_->abtastrate());
    } catch (const std::exception& e) {
        meldungSetzen(satz("Session konnte nicht starten: %1").arg(fehlerText(e)));
        return;
    }
    session_ = std::move(neu);  // the previous recording deletes its raw file
    setzen(sessionSekunden_, int64_t{0}, &AppModell::sessionSekundenGeaendert);
    setzen(sessionVorhanden_, false, &AppModell::sessionVorhandenGeaendert);
    tonmaschine_->sessionStarten();
    setzen(sessionLaeuft_, true, &AppModell::sessionLaeuftGeaendert);
    protokoll("Session gestartet");
    meldungSetzen(satz("Session läuft: alles, was die Teller spielen, wird mitgeschnitten (ohne Metronom)."));
}

void AppModell::sessionAnhoeren() {
    if (sessionSpielt_) {
        if (sessionSpieler_) sessionSpieler_->stoppen();
        vorhoerLoeschen();
        setzen(sessionSpielt_, false, &AppModell::sessionSpieltGeaendert);
        meldungSetzen(satz("Session-Wiedergabe gestoppt."));
        return;
    }
    if (!session_ || sessionLaeuft_ || session_->anzahl() <= 0) {
        meldungSetzen(satz("Noch keine Session zum Anhören: zuerst mit ● aufnehmen."));
        return;
    }
    // Made afresh for every listen and deleted when it ends: a preview is as
    // large as the session (about 11.5 MB a minute).
    fs::path datei;
    try {
        datei = Sessionmitschnitt::vorhoerDatei();
        vorhoer_ = datei;
        session_->exportieren(datei, Audioformat::wav);
    } catch (const std::exception& e) {
        vorhoerLoeschen();
        meldungSetzen(satz("Session konnte nicht abgespielt werden: %1").arg(fehlerText(e)));
        return;
    }
    if (spieltEtwas()) alleSpielen();  // the preview is heard alone

    if (!sessionSpieler_) {
        if (!wiedergabe_) wiedergabe_ = umfeld_.wiedergabe ? umfeld_.wiedergabe() : portAudioWiedergabe();
        if (!wiedergabe_) {
            vorhoerLoeschen();
            meldungSetzen(satz("Session konnte nicht abgespielt werden: %1").arg(satz("kein Ausgabegerät")));
            return;
        }
        // The end of a preview arrives on the player's thread and is run on
        // the main thread. The player goes (and its thread stops) before the
        // model does, and Qt drops calls still queued for a model that went.
        sessionSpieler_ = std::make_unique<SessionSpieler>(*wiedergabe_, [this](std::function<void()> f) {
            QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
        });
    }
    QPointer<AppModell> selbst(this);
    sessionSpieler_->fertigSetzen([selbst] {
        if (!selbst) return;
        selbst->vorhoerLoeschen();
        selbst->setzen(selbst->sessionSpielt_, false, &AppModell::sessionSpieltGeaendert);
    });
    try {
        sessionSpieler_->spielen(datei, Einstellungen::ausgangGeraet.lesen().toStdString());
    } catch (const std::exception& e) {
        vorhoerLoeschen();
        meldungSetzen(satz("Session konnte nicht abgespielt werden: %1").arg(fehlerText(e)));
        return;
    }
    setzen(sessionSpielt_, true, &AppModell::sessionSpieltGeaendert);
    const double s = static_cast<double>(session_->anzahl()) / session_->abtastrate();
    protokoll(sekundenText("Session anhören: ", s));
    meldungSetzen(satz("Session wird abgespielt (%1). ▶ stoppt.").arg(dauer(s)));
}

void AppModell::sessionExportieren() {
    if (!session_ || sessionLaeuft_ || session_->anzahl() < 1) return;
    if (!umfeld_.exportDialog) return;  // no panel: as if cancelled
    const QString name = (setName_.isEmpty() ? QStringLiteral("Vindora") : setName_) + QStringLiteral("-Session");
    const auto wahl = umfeld_.exportDialog(satz("Session exportieren"), name);
    if (!wahl || wahl->first.empty()) return;
    // Name and content agree, whatever the panel let through.
    sessionExportieren(Audioformate::dateiFuer(wahl->first, wahl->second), wahl->second);
}

void AppModell::sessionExportieren(const fs::path& nach, std::optional<Audioformat> format) {
    if (!session_) return;
    try {
        session_->exportieren(nach, format.value_or(Audioformate::aus(nach)));
    } catch (const std::exception& e) {
        meldungSetzen(satz("Export fehlgeschlagen: %1").arg(fehlerText(e)));
        return;
    }
    protokoll("Session exportiert: " + nach.filename().string());
    const double s = static_cast<double>(session_->anzahl()) / session_->abtastrate();
    meldungSetzen(satz("Session exportiert: %1 (%2, normalisiert)").arg(appModellSessionDateiname(nach), dauer(s)));
}

void AppModell::exportieren(const fs::path& nach, std::optional<Audioformat> format) {
    std::vector<float> mix;
    try {
        mix = tonmaschine_->mischung();
    } catch (const std::exception& e) {
        meldungSetzen(satz("Export fehlgeschlagen: %1").arg(fehlerText(e)));
        return;
    }
    if (mix.empty()) {
        meldungSetzen(satz("Nichts zu exportieren: alle Spuren leer."));
        return;
    }
    int64_t n = 0;
    for (const SpurAnzeige& s : spuren_)
        if (s.zustand == Spurzustand::aufnahme || s.zustand == Spurzustand::wiedergabe ||
            s.zustand == Spurzustand::pause)
            ++n;
    Normalisierung::normalisiere(mix, Normalisierung::ziel);
    try {
        Audioformate::schreibe(mix, tonmaschine_->abtastrate(), nach, format.value_or(Audioformate::aus(nach)));
    } catch (const std::exception& e) {
        meldungSetzen(satz("Export fehlgeschlagen: %1").arg(fehlerText(e)));
        return;
    }
    meldungSetzen(satz("Exportiert: %1 Spuren gemischt in %2").arg(Modelltext::zahl(n), appModellSessionDateiname(nach)));
}

void AppModell::alleExportieren() {
    if (!umfeld_.exportDialog) return;  // no panel: as if cancelled
    const QString name = (setName_.isEmpty() ? QStringLiteral("Vindora") : setName_) + QStringLiteral("-Export");
    const auto wahl = umfeld_.exportDialog(satz("Alle Spuren exportieren"), name);
    if (!wahl || wahl->first.empty()) return;
    exportieren(Audioformate::dateiFuer(wahl->first, wahl->second), wahl->second);
}
