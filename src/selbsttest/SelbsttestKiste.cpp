// The crate drivers: the crate test (VINDORA_KISTENTEST), the fresh-crate
// test (VINDORA_KISTENFRISCH) and the loop-filing test (VINDORA_ABLEGETEST).
// The two that change records refuse unless VINDORA_ASSIGN names the crate
// root; their own source files go into a private temporary folder, never
// beside the crate.

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "AppModell.h"
#include "Handbuch.h"
#include "Plattenkiste.h"
#include "Schlaganalyse.h"
#include "Schlagraster.h"
#include "Selbsttest.h"
#include "WavDatei.h"

namespace Selbsttest {

namespace {

namespace fs = std::filesystem;

// Every entry of a slot folder, hidden ones too, in plain text order.
Liste dateien(int64_t teller, int64_t fach) {
    std::vector<std::string> namen;
    std::error_code f;
    // With the error code a missing or unreadable folder does not throw; the loop is skipped and
    // the list stays empty.
    fs::directory_iterator it(Plattenkiste::fachOrdner(teller, fach), f);
    for (; !f && it != fs::directory_iterator(); it.increment(f)) namen.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting makes lists from different runs comparable.
    std::sort(namen.begin(), namen.end());
    Liste l;
    for (std::string& n : namen) l.emplace_back(std::move(n));
    return l;
}

// Slots count from 0, so -1 can stand for no loaded record. The turntable index is not checked and
// must be valid.
int64_t geladen(const AppModell& m, int64_t teller) {
    return m.kisteGeladen()[static_cast<size_t>(teller)].value_or(-1);
}

std::string trick(AppModell& m, size_t spur) {
    const auto k = m.tonmaschine().kunststuecke();
    return spur < k.size() ? kunstText(k[spur]) : std::string("keins");
}

double bpmOderMinusEins(const AppModell& m) { return m.bpm().value_or(-1.0); }

std::string meldung(const AppModell& m) { return m.meldung().toStdString(); }

// --- Crate test

Aufgabe kisteAblauf(AppModell& m, fs::path datei) {
    co_await warte(1.5);
    // The refusal has already been written to the result file by the guard, so nothing more is
    // needed before leaving.
    if (kisteVerweigert(datei)) co_return;
    const fs::path quelle = arbeitsordner("vindora-kiste-");
    const fs::path beat = quelle / "Beat 120.wav";
    const fs::path kurz = quelle / "Kurz.wav";
    const fs::path kaputt = quelle / "Kaputt.wav";
    // An empty folder path means none could be created. The source paths are then bare file names,
    // and writing them would put files into the working directory.
    if (!quelle.empty()) {
        // Caught here because an exception leaving the coroutine would skip the rest of the test
        // and the result file with it.
        try {
            WavDatei::schreibe(synthSchlagzeug(120.0, 2, 44100.0, 0.0), 44100.0, beat);
        } catch (const std::exception&) {
        }
        try {
            WavDatei::schreibe(synthSchlagzeug(120.0, 1, 48000.0, 0.0), 48000.0, kurz);
        } catch (const std::exception&) {
        }
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the file is assigned further down. It has no WAV header, which makes it the unreadable
        // case.
        std::ofstream(kaputt, std::ios::binary) << "kein wav";
    }
    Ergebnis e;
    m.bpmSetzen(120.0, "Selbsttest");
    m.autosliceSetzen(0, true);
    // Calls count turntables and slots from 0, result keys from 1: (0, 2) is turntable 1, slot 3,
    // hence "fach3Dateien" and "kiste13".
    e["zuweisenA"] = m.platteZuweisen(0, 2, beat);
    e["fach3Dateien"] = dateien(0, 2);
    e["kiste13"] = fachName(m, 0, 2);
    m.platteLaden(0, 2, true);
    co_await warte(0.3);

    e["nachLaden"] = Objekt{{"autoslice", m.spur(0).autoslice},    {"zustand", zustandsName(m.spur(0).zustand)},
                            {"sekunden", m.spur(0).sekunden},      {"geladen", geladen(m, 0)},
                            {"platte", m.spur(0).platte},          {"meldung", meldung(m)}};
    // Replaces the record in the very slot that is loaded; the next two entries show which files
    // the slot holds afterwards and which slot still counts as loaded.
    e["ersetzen"] = m.platteZuweisen(0, 2, kurz);
    e["fach3NachErsetzen"] = dateien(0, 2);
    e["geladenNachErsetzen"] = geladen(m, 0);
    m.platteZuweisen(0, 5, kurz);
    m.platteLaden(0, 2, true);
    co_await warte(0.3);

    // Brakes the deck and gives it 1.4 s, so that the next record is put on a deck that has been
    // braked rather than one in normal play.
    m.bremsen(0);
    co_await warte(1.4);

    e["vorAuflegen"] = trick(m, 0);
    m.platteLaden(0, 5, true);
    co_await warte(0.2);

    // One position cannot tell a turning record from a standing one, so two are taken 0.3 s apart
    // and compared.
    const double p0 = m.tonmaschine().stellung(0);
    co_await warte(0.3);

    const double p1 = m.tonmaschine().stellung(0);
    e["ausDemStand"] = Objekt{{"kunststueck", trick(m, 0)}, {"bewegt", p1 != p0}, {"sekunden", m.spur(0).sekunden}};
    // Prepares the undo: slot 3 now holds the short record and slot 1 gets the longer beat.
    // Loading one after the other makes a step back visible in the seconds before and after.
    m.platteLaden(0, 2, true);
    m.platteZuweisen(0, 0, beat);
    co_await warte(0.2);

    m.platteLaden(0, 0, true);
    co_await warte(0.2);

    const double vorher = m.spur(0).sekunden;
    // Read before the undo, while the step it describes is still the pending one.
    e["undoText"] = m.rueckgaengigText().toStdString();
    m.widerrufen();
    co_await warte(0.3);

    e["undo"] = Objekt{{"vorher", vorher},
                       {"nachher", m.spur(0).sekunden},
                       {"geladen", geladen(m, 0)},
                       {"meldung", meldung(m)}};
    m.platteLeeren(0, 5);
    e["fach6NachLeeren"] = dateien(0, 5);
    e["kiste16"] = fachName(m, 0, 5);
    e["kaputtZugewiesen"] = m.platteZuweisen(0, 7, kaputt);
    // Lists the slot after the broken file was offered, to show whether anything was left in it.
    e["fach8Dateien"] = dateien(0, 7);
    e["kaputtMeldung"] = meldung(m);
    e["einsortiert"] = m.platteEinsortieren(1, beat);
    // Filing names a turntable but no slot, so the whole row is listed to show where the record
    // went.
    Liste teller2;
    for (int64_t f = 0; f < Plattenkiste::kFaecher; ++f) teller2.emplace_back(fachName(m, 1, f));
    e["teller2"] = std::move(teller2);
    e["teller2Zustand"] = zustandsName(m.spur(1).zustand);
    m.platteZuweisen(0, 3, beat);
    m.platteZuweisen(0, 6, beat);
    m.platteLaden(0, 3, true);
    if (QWidget* f = hauptfenster()) f->raise();
    m.kisteOffenSetzen(0);
    // Lets the event loop run so that the opened crate can appear before the windows are listed.
    co_await warte(1.2);

    Liste fenster;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        fenster.emplace_back(Objekt{{"klasse", std::string(w->metaObject()->className())},
                                    {"nummer", static_cast<int64_t>(w->winId())},
                                    {"titel", w->windowTitle().toStdString()}});
    }
    e["fenster"] = std::move(fenster);
    schreibe(e, datei);
}

// --- Fresh crate

// The whole value as a decimal number, nothing else around it.
std::optional<double> zahlAus(const char* wert) {
    // getenv gives null for an unset variable, and a string_view must not be built from that.
    if (!wert) return std::nullopt;
    const std::string_view s(wert);
    double x = 0.0;
    const auto [ende, f] = std::from_chars(s.data(), s.data() + s.size(), x);
    // "97.5" passes; "97.5 BPM" stops before the end and " 97.5" fails at the blank. from_chars
    // also accepts "inf" and "nan", which the last test turns away.
    if (f != std::errc() || ende != s.data() + s.size() || !std::isfinite(x)) return std::nullopt;
    return x;
}

std::string mitStellen(double wert, int stellen) {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%.*f", stellen, wert);
    return puffer;
}

// Needs no crate guard: it loads records and reads values but assigns and clears nothing.
Aufgabe frischAblauf(AppModell& m, fs::path datei) {
    co_await warte(1.5);
    if (const auto bpm = zahlAus(std::getenv("VINDORA_KISTENBPM"))) m.bpmSetzen(*bpm, "Selbsttest");
    Tonmaschine& ton = m.tonmaschine();
    const double sr = ton.abtastrate();
    Ergebnis e;
    e["bpmVorher"] = bpmOderMinusEins(m);
    const fs::path ordner = Plattenkiste::ordner();
    std::error_code f;
    // Resolves links and accepts a path whose last parts do not exist yet. On an error the
    // unresolved folder is reported instead.
    const fs::path echt = fs::weakly_canonical(ordner, f);
    e["ordner"] = ordner.string();
    e["ordnerEcht"] = (f ? ordner : echt).string();
    e["ordnerSchreibbar"] = ::access(ordner.c_str(), W_OK) == 0;
    Liste fach1;
    for (int64_t t = 0; t < 4; ++t) fach1.emplace_back(fachName(m, t, 0));
    e["kisteFach1"] = std::move(fach1);
    const auto handbuch = Handbuch::datei();
    e["handbuch"] = handbuch ? handbuch->filename().string() : std::string("fehlt");
    const char* sandbox = std::getenv("APP_SANDBOX_CONTAINER_ID");
    e["sandbox"] = sandbox ? std::string(sandbox) : std::string("keine");

    for (int64_t t = 0; t < 4; ++t) {
        // The decks are loaded one by one with a second between, so each "nach" entry shows tempo
        // and message after that one load.
        m.platteLaden(t, 0, true);
        co_await warte(1.0);
        e["nach" + std::to_string(t + 1)] = Objekt{{"bpm", bpmOderMinusEins(m)}, {"meldung", meldung(m)}};
    }

    // Three rounds, at least 2 s apart, tell a constant beat offset from one that drifts.
    for (int r = 0; r < 3; ++r) {
        Liste takt, rate;
        for (int64_t t = 0; t < 4; ++t) {
            const Tonmaschine::Taktdaten d = ton.taktdaten(t);
            const std::vector<float> werte = ton.gespielteWerte(t);
            const auto einsaetze = Schlaganalyse::einsaetze(werte, sr, Schlaganalyse::Feinheit::standard);
            const auto v = Schlaganalyse::taktvergleich(einsaetze, d.laenge, d.stellung, d.rate, d.zaehler, d.phase,
                                                        d.schlagLaenge, sr, 4);
            // 99999.00 marks a deck for which no comparison came about; a real offset of 0 would
            // read 0.00.
            takt.emplace_back(mitStellen(v ? v->versatzMs : 99999.0, 2));
        }
        for (int64_t t = 0; t < 4; ++t) rate.emplace_back(mitStellen(ton.taktdaten(t).rate, 4));
        e["takt" + std::to_string(r)] = std::move(takt);
        e["rate" + std::to_string(r)] = std::move(rate);
        co_await warte(2.0);
    }
    schreibe(e, datei);
}

// --- Loop filing

Aufgabe ablegenAblauf(AppModell& m, fs::path datei) {
    co_await warte(1.5);
    if (kisteVerweigert(datei)) co_return;
    Tonmaschine& ton = m.tonmaschine();
    const double sr = ton.abtastrate();
    m.bpmSetzen(120.0, "Selbsttest");
    ton.quantisierenSetzen(false);
    ton.aufnahmeSimulieren(0, synthSchlagzeug(120.0, 2, sr, 0.0));
    co_await warte(1.0);

    Ergebnis e;
    e["eigeneVorher"] = m.eigeneSchleife(0);
    // Copied before filing, since the deck is erased below and this is what the reloaded record is
    // measured against.
    const std::vector<float> aufgenommen = ton.abtastwerte(0).werte;
    e["abgelegt"] = m.schleifeAblegen(0, 0, 2);
    e["fach3"] = fachName(m, 0, 2);
    e["geladenNachAblegen"] = geladen(m, 0);
    e["eigeneNachher"] = m.eigeneSchleife(0);
    e["meldung"] = meldung(m);
    // Empties the deck first, so that the samples read after loading come from the filed record
    // and not from the take still lying there.
    m.loeschen(0);
    co_await warte(0.3);

    m.platteLaden(0, 2, true);
    co_await warte(0.5);

    const std::vector<float> wieder = ton.abtastwerte(0).werte;
    // Plain == on floats: a NaN never equals, as asked.
    const bool gleich = wieder.size() == aufgenommen.size();
    // The length is tested first because this form of std::equal reads as many samples from the
    // second range as the first one has.
    e["wieder"] = Objekt{{"gleicheLaenge", gleich},
                         {"bitgleich", gleich && std::equal(wieder.begin(), wieder.end(), aufgenommen.begin())},
                         {"bpm", bpmOderMinusEins(m)},
                         {"zustand", zustandsName(m.spur(0).zustand)}};
    e["einsortiert"] = m.schleifeEinsortieren(0);
    Liste teller1;
    for (int64_t f = 0; f < Plattenkiste::kFaecher; ++f) teller1.emplace_back(fachName(m, 0, f));
    e["teller1Kiste"] = std::move(teller1);
    // Turntable 1's loop is offered to turntable 4's crate, slot 1; the next entry shows what that
    // slot then holds.
    e["inFremdeKiste"] = m.schleifeAblegen(0, 3, 0);
    e["teller4Fach1"] = fachName(m, 3, 0);
    // Turntable 2 was given no recording in this run, so this tries filing from an empty deck; the
    // message is read before another action can replace it.
    e["leererTeller"] = m.schleifeAblegen(1, 1, 0);
    e["leerMeldung"] = meldung(m);
    schreibe(e, datei);
}

}  // namespace

// These three only start their coroutine and drop the returned task; the outcome reaches the
// caller through the result file alone. The model must live until then.
void kiste(AppModell& modell, std::filesystem::path datei) { kisteAblauf(modell, std::move(datei)); }
void kisteFrisch(AppModell& modell, std::filesystem::path datei) { frischAblauf(modell, std::move(datei)); }
void ablegen(AppModell& modell, std::filesystem::path datei) { ablegenAblauf(modell, std::move(datei)); }

}  // namespace Selbsttest
