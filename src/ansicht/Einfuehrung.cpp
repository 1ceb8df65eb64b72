/*
 * Builds the table of introduction pages on the first call of `seiten()` and hands out that same
 * table from then on. Titles, paragraphs and points run through `t()`, which looks up the
 * translation and then passes the result to `Tastenbelegung::lesbar`; `seite()` gathers the pieces
 * of one page. The symbol name skips that path, because the view compares it with fixed strings to
 * choose a drawing. The order of the table is the order in which the pages are counted and leafed
 * through.
 */
#include "Einfuehrung.h"

#include <QCoreApplication>

#include "Tastenbelegung.h"

namespace Einfuehrung {

namespace {

// The German literal is itself the lookup key in the context "Einfuehrung", so rewording one drops
// its existing translation and the German text appears instead. The key names are rewritten after
// the lookup, so a translation has to keep the same key signs as the source.
QString t(const char* text) { return Tastenbelegung::lesbar(QCoreApplication::translate("Einfuehrung", text)); }

// The points are appended in the order given, and the view makes one row of each. `symbol` has to
// stay plain Latin-1 and untranslated.
EinfuehrungSeite seite(const char* symbol, const char* titel, const char* text, std::initializer_list<const char*> punkte) {
    EinfuehrungSeite s{QString::fromLatin1(symbol), t(titel), t(text), {}};
    for (const char* p : punkte) s.punkte << t(p);
    return s;
}

}  // namespace

const std::vector<EinfuehrungSeite>& seiten() {
    // A function-local static: the texts are translated once, so a translator has to be installed
    // before the first call, and a later change of language does not reach them. The list must
    // keep at least one page, because the view clamps its page number to 0 … size - 1 and then
    // indexes without a further check.
    static const std::vector<EinfuehrungSeite> liste{
        seite("sparkles", "Was Vindora anders macht",
              "Was du ins Mikrofon spielst, wird sofort zu einer Schallplatte, die du scratchen kannst – alles im "
              "selben Takt.",
              {"Eigene Loops statt fertiger Songs: aufnehmen, auflegen, scratchen",
               "Vier Looper-Teller im Takt, dazu Tempo per Schnalzen",
               "Video-Teller in der Mitte: Bild und Ton auf zwei Ringen, getrennt scratchbar",
               "Kamera oder Videodatei, mit über 90 Bildeffekten"}),
        seite("record.circle", "Klick auf einen Teller startet die Aufnahme",
              "Jeder Teller ist ein Looper wie ein Fusspedal. Klick auf einen leeren Teller oder die Taste 1–4:",
              {"1. Klick: Aufnahme läuft (rot) – spielen, singen, klopfen",
               "2. Klick: Schleife fertig, sie spielt sofort im Takt", "3. Klick: Pause, nochmals Klick spielt weiter",
               "⇧-Klick: Overdub · ⌥-Klick: Teller löschen · ⌘Z: zurück"}),
        seite("play.circle", "Die Start-Platten liegen schon auf",
              "Vier freie Schleifen bei 96 BPM sind dabei: Schlagzeug, Bass, Gitarre und ein zweiter Beat.",
              {"▶ Alle oben in der Kopfleiste (oder ⌘⏎) startet alle gemeinsam",
               "Ein Klick auf einen Teller startet nur diesen",
               "Lautstärke, Delay/Hall und Filter mit den Drehknöpfen darunter"}),
        seite("hand.draw", "Ziehen am Teller scratcht",
              "Fass die Platte mit der Maus an und dreh sie hin und her – auch wenn sie steht.",
              {"Mit Slip läuft sie danach im Takt weiter", "Rechts am Teller: 33/45/½, ■ Bremsen, ↺ Backspin",
               "Crossfader unten: links Teller 1 und 3, rechts 2 und 4"}),
        seite("film.circle", "Der Video-Teller",
              "Der grosse Teller in der Mitte trägt aussen einen Filmstreifen und innen den Titel.",
              {"Aussen ziehen scratcht nur das Bild, innen nur den Ton, in der Mitte beides",
               "Kamera ein und Klick auf den Teller: Bild und Ton als eine Schleife (oder Taste 5)",
               "Video …: Bild und Ton einer Datei, passend zum Takt",
               "Bildeffekt wählen, der Drehknopf Effekt mischt ihn ein"}),
        seite("metronome", "Tempo und Sync", "Alle Teller laufen im selben Tempo. Das Tempo setzt du so:",
              {"Tap oder Leertaste mehrmals im Takt drücken", "Hören: ins Mikrofon schnalzen oder klatschen",
               "Zahl ins BPM-Feld tippen – oder die erste Schleife bestimmt es",
               "S (Sync) bringt alle Teller auf der nächsten Eins zurück in den Takt"}),
        seite("square.stack.3d.down.right", "Die Plattenkiste",
              "Der unterste Knopf rechts am Teller öffnet seine Kiste mit acht Platten.",
              {"Klick auf eine Platte legt sie auf",
               "Leeres Fach mit Pfeil: Klick legt deine Aufnahme dort ab (als WAV)",
               "Leeres Fach mit +: Klick weist eine WAV-Datei zu"}),
        seite("record.circle.fill", "Mitschneiden und Hilfe",
              "Die Box Rekord Jamsession schneidet deine ganze Session als eine Datei mit.",
              {"● nimmt auf, ■ beendet, ▶ spielt die Aufnahme ab, dann Session exportieren",
               "Maus eine Sekunde auf einem Schalter: Tooltip mit Erklärung",
               "Knopf Handbuch rechts: alles ausführlich als PDF",
               "Diese Einführung jederzeit wieder: Menü Hilfe › Einführung …"}),
    };
    // The reference stays valid until the program ends, so callers may hold on to it or to a
    // single page.
    return liste;
}

}  // namespace Einfuehrung
