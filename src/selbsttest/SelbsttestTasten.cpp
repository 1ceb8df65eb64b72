// Two callback-style drivers: keyboard routing (VINDORA_TASTENTEST) types
// into the tempo field and outside it, scratches track 2, exports the mix
// and normalises track 3; the close test (VINDORA_SCHLIESSTEST) closes the
// main window and records and answers the quit question.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "AppModell.h"
#include "Normalisierung.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

using SelbsttestTastenKasten = std::shared_ptr<Ergebnis>;

double spitzeSpur3(AppModell& m) {
    return static_cast<double>(Normalisierung::spitze(m.tonmaschine().abtastwerte(2).werte));
}

double rateSpur2(const AppModell& m) {
    const std::vector<double>& r = m.live().rate;
    return r.size() > 1 ? r[1] : 0.0;
}

void tastenEnde(AppModell& m, const std::filesystem::path& datei, SelbsttestTastenKasten e) {
    (*e)["rateSpur2NachLoslassen"] = rateSpur2(m);
    (*e)["wiedergabeRateNach132"] = m.wiedergabeRate();
    (*e)["referenzTempo"] = m.referenzTempo().value_or(-1.0);
    const std::filesystem::path ordner = datei.parent_path();
    m.exportieren(ordner / "Vindora-Export.m4a", std::nullopt);
    (*e)["exportM4A"] = m.meldung().toStdString();
    m.exportieren(ordner / "Vindora-Export.wav", std::nullopt);
    (*e)["exportWAV"] = m.meldung().toStdString();
    (*e)["spitzeSpur3Vorher"] = spitzeSpur3(m);
    m.normalisierenSetzen(2, true);
    (*e)["normalisiertMeldung"] = m.meldung().toStdString();
    (*e)["spitzeSpur3Nachher"] = spitzeSpur3(m);
    (*e)["fertig"] = true;
    schreibe(*e, datei);
}

// One tick of the hand: a tenth of a revolution backwards in 16 ms.
void kratzen(AppModell& m, const std::filesystem::path& datei, SelbsttestTastenKasten e, int zaehler) {
    m.scratch(1, -0.1, 0.016);
    if (++zaehler < 12) {
        spaeter(0.016, [&m, datei, e, zaehler] { kratzen(m, datei, e, zaehler); });
        return;
    }
    (*e)["rateSpur2BeimScratch"] = rateSpur2(m);
    m.tonmaschine().scratchEnde(1);
    spaeter(1.5, [&m, datei, e] { tastenEnde(m, datei, e); });
}

void tastenStart(AppModell& m, const std::filesystem::path& datei) {
    QWidget* fenster = erstesFenster();
    QLineEdit* feld = fenster ? textfeld(fenster) : nullptr;
    if (!feld) {
        schreibe(fehler("kein Fenster oder Textfeld"), datei);
        return;
    }
    auto e = std::make_shared<Ergebnis>();
    const Liste vorher = zustaende(m);
    vorbereiten(*fenster);
    // A field in a popup of the window (the header's tempo entry) is on
    // screen only once the player opened it.
    if (QWidget* eigenes = feld->window(); eigenes != fenster && !eigenes->isVisible()) eigenes->show();
    // As a tab into it: the field selects its text, so the typing replaces it.
    feld->setFocus(Qt::TabFocusReason);
    (*e)["fokusImFeld"] = QApplication::focusWidget() == feld;
    taste(Taste::eins);
    taste(Taste::drei);
    taste(Taste::zwei);
    QPointer<QWidget> f(fenster);
    QPointer<QLineEdit> fl(feld);
    spaeter(0.3, [&m, datei, e, vorher, f, fl] {
        (*e)["feldText"] = fl ? fl->text().toStdString() : std::string();
        (*e)["spurenNachTippen"] = zustaende(m);
        (*e)["spurenVorher"] = vorher;
        taste(Taste::zeilenende);
        spaeter(0.3, [&m, datei, e, f, fl] {
            (*e)["bpmNachReturn"] = m.bpm().value_or(-1.0);
            // The focus leaves the field, wherever the window keeps it.
            if (fl) fl->clearFocus();
            if (QWidget* w = QApplication::focusWidget()) w->clearFocus();
            if (f) {
                if (QWidget* w = f->focusWidget()) w->clearFocus();
                vorbereiten(*f);  // the popup took the activation with it
            }
            aktivDann(f, 0.5, [&m, datei, e] {
                taste(Taste::eins);
                spaeter(0.3, [&m, datei, e] {
                    (*e)["spur1NachTaste1"] = std::string(zustandsName(m.spur(0).zustand));
                    taste(Taste::leertaste);
                    spaeter(0.016, [&m, datei, e] { kratzen(m, datei, e, 0); });
                });
            });
        });
    });
}

// --- Close test

// The first visible, closable window that is no panel: a plain window
// without a close button switched off.
QWidget* schliessbaresFenster() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() != Qt::Window) continue;
        const Qt::WindowFlags f = w->windowFlags();
        if ((f & Qt::CustomizeWindowHint) && !(f & Qt::WindowCloseButtonHint)) continue;
        return w;
    }
    return nullptr;
}

void frageLesen(const std::filesystem::path& datei) {
    auto* frage = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    Ergebnis e;
    e["frageGezeigt"] = frage != nullptr;
    e["titel"] = frage ? frage->text().toStdString() : std::string();
    Liste knoepfe;
    std::vector<QAbstractButton*> reihe;
    if (frage)
        for (QAbstractButton* k : frage->buttons()) {
            knoepfe.emplace_back(k->text().toStdString());
            reihe.push_back(k);
        }
    e["knoepfe"] = std::move(knoepfe);
    schreibe(e, datei);
    if (reihe.empty()) return;
    const char* antwort = std::getenv("VINDORA_SCHLIESSANTWORT");
    const bool abbrechen = antwort && std::string_view(antwort) == "abbrechen";
    (abbrechen ? reihe.back() : reihe.front())->click();
}

void schliessenStart(const std::filesystem::path& datei) {
    QWidget* fenster = schliessbaresFenster();
    if (!fenster) {
        schreibe(fehler("kein Fenster"), datei);
        return;
    }
    // Qt's timers also fire inside the question's own event loop.
    spaeter(0.8, [datei] { frageLesen(datei); });
    fenster->close();
}

}  // namespace

void starten(AppModell& modell, std::filesystem::path datei) {
    spaeter(kStartenVerzoegerung, [&modell, datei] { tastenStart(modell, datei); });
}

void schliessen(std::filesystem::path datei) {
    spaeter(kSchliessenVerzoegerung, [datei] { schliessenStart(datei); });
}

}  // namespace Selbsttest
