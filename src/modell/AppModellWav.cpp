// Single-track save in any export format and opening any audio file into a
// track. Files opened from outside are read at most a track's worth and
// completely before the track changes.

#include "AppModell.h"
#include "Audiodatei.h"
#include "Audioschreiber.h"
#include "ModellTexte.h"

using Modelltext::satz;
namespace fs = std::filesystem;

void AppModell::wavSichern(int64_t spur) {
    pruefeSpur(spur);
    const std::vector<float> werte = std::move(tonmaschine_->abtastwerte(spur).werte);
    if (werte.empty()) {
        meldungSetzen(satz("Spur %1 ist leer.").arg(spur + 1));
        return;
    }
    if (!umfeld_.exportDialog) return;  // no panel: as if cancelled
    const auto wahl = umfeld_.exportDialog(satz("Spur %1 sichern").arg(spur + 1),
                                           QStringLiteral("Spur") + QString::number(spur + 1));
    if (!wahl || wahl->first.empty()) return;
    // Name and content agree, whatever the panel let through.
    const fs::path ziel = Audioformate::dateiFuer(wahl->first, wahl->second);
    try {
        // As recorded: no normalisation.
        Audioformate::schreibe(werte, tonmaschine_->abtastrate(), ziel, wahl->second);
    } catch (const std::exception& e) {
        meldungSetzen(satz("Sichern fehlgeschlagen: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    meldungSetzen(satz("Gesichert: %1").arg(QString::fromStdString(ziel.filename().string())));
}

void AppModell::wavOeffnen(int64_t spur) {
    pruefeSpur(spur);
    const QString titel = satz("Audiodatei in Spur %1 laden").arg(spur + 1);
    const std::optional<fs::path> datei = umfeld_.audioDialog ? umfeld_.audioDialog(titel) : std::nullopt;
    if (!datei || datei->empty()) return;
    const std::optional<std::vector<float>> gelesen = spurAudioLesen(*datei);
    if (!gelesen) return;
    const std::vector<float>& werte = *gelesen;
    werteLaden(spur, werte, false);
    meldungSetzen(satz("Geladen: %1").arg(QString::fromStdString(datei->filename().string())));
}
