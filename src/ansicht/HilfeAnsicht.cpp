/*
 * Builds the help window's content as a scrolling column of headings and text, all of it derived
 * from one nested list. `liste` produces the sections with their points, each text passing through
 * `t`, which translates it and then hands it to `Tastenbelegung::lesbar`. The constructor stores
 * that list in `abschnitte_` and walks it once, turning a section into a block and a point into a
 * row of two labels. Nothing updates the labels afterwards, so changed texts or a newly installed
 * translation show only in a view built later.
 */
#include "HilfeAnsicht.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "Tastenbelegung.h"

namespace {

// The literal is the lookup key, signs such as ⌘ and ⇧ included, so rewording one loses its
// translation until the catalogue has the new wording. `lesbar` runs on the result of the lookup,
// so a translation is converted just like the German text.
QString t(const char* text) { return Tastenbelegung::lesbar(QCoreApplication::translate("HilfeAnsicht", text)); }

// Makes a label owned by `eltern`; the caller still has to put it into a layout. The constructor
// uses 26 pixels for the title, 17 for section headings and 13 for both texts of a point, with
// `schwach` set only for the explanation.
QLabel* hilfeAnsichtEtikett(const QString& text, QWidget* eltern, int pixel, QFont::Weight gewicht, bool schwach) {
    auto* l = new QLabel(text, eltern);
    // Without this QLabel guesses the format from the content, and a text that looked like markup
    // would be rendered instead of shown as written.
    l->setTextFormat(Qt::PlainText);
    // Needed because the view has no horizontal scroll bar: a long explanation has to break into
    // lines at the width it gets.
    l->setWordWrap(true);
    // Starts from the label's own font, so family and style are kept; the size is set in pixels
    // and therefore ignores the point size of the inherited font.
    QFont f = l->font();
    f.setPixelSize(pixel);
    f.setWeight(gewicht);
    l->setFont(f);
    // A palette role instead of a fixed colour, so the fainter text follows the palette when that
    // changes.
    if (schwach) l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

}  // namespace

// Builds a fresh list on each call and needs no view. The order here is the order on screen. The
// sections hold 6, 11, 10, 5 and 2 points, which gives the 34 named in the header, so adding or
// removing a point changes that number too.
std::vector<HilfeAnsicht::Abschnitt> HilfeAnsicht::liste() {
    return {
        {t("Aufnehmen und abspielen"),
         {
             {t("Klick auf einen Teller oder Taste 1–4"), t("Leer: Aufnahme starten. Aufnahme: beenden und abspielen. Spielt: anhalten. Angehalten: weiterspielen.")},
             {t("Aufnahme auf den Takt"), t("Mit Tempo oder laufender Schleife startet die Aufnahme am nächsten Schlag bzw. am Anfang der Hauptschleife. Abschaltbar in den Einstellungen.")},
             {t("Hauptschleife"), t("Die erste Schleife gibt die Länge vor. Weitere rasten auf ¼, ½, 1, 2 oder 4 Hauptschleifen ein.")},
             {t("⇧-Klick"), t("Overdub an oder aus: dazu aufnehmen, während die Schleife läuft.")},
             {t("⌥-Klick"), t("Spur löschen.")},
             {t("⌘Z"), t("Letzten Overdub oder das letzte Löschen widerrufen.")},
         }},
        {t("Tempo"),
         {
             {t("Hören"), t("Drei- bis achtmal schnalzen oder klatschen, Vindora bestimmt das Tempo.")},
             {t("Tap oder Leertaste"), t("Tempo tippen.")},
             {t("BPM-Feld"), t("Tempo eingeben und mit Return übernehmen.")},
             {t("Tempo ändern"), t("Alle Teller laufen schneller oder langsamer, bezogen auf das Tempo, in dem sie aufgenommen wurden. Die Tonhöhe bleibt dabei (gedehnt wie bei YouTube, abschaltbar in den Einstellungen). Ein Doppelklick auf den Tempo-Schieber setzt das Tempo zurück auf die Ausgangslage.")},
             {t("Tempo-Schieber links am Teller"), t("Hochziehen = schneller, runter = langsamer (±12 %), Doppelklick = Mitte. Zum Korrigieren einer Spur, die nicht ganz passt.")},
             {t("Im Takt"), t("Nach der Aufnahme spielt die Schleife dort weiter, wo sie seit dem Beginn stünde; die Schläge werden fein auf das Raster gelegt, und die Eins des Metronoms liegt auf dem Anfang der Schleife. Ohne Tempo bestimmt Vindora es aus der ersten Schleife.")},
             {t("Metronom"), t("Klick im Takt, die Eins betont (⌘M).")},
             {t("Taktstriche …"), t("Kontextmenü eines Tellers: die Wellenform mit einem Strich je Schlag. Liegt ein Strich falsch, zieh ihn auf den richtigen Schlag; die übrigen bleiben. Selbst gesetzte Striche sind orange.")},
             {t("Stille löschen"), t("Im Taktstrich-Blatt neben den Strichen ziehen markiert einen Bereich, ⌫ löscht ihn. Das Tempo bleibt, die Schleife wird auf ganze Schläge gekürzt und die Lücke verschwindet. Mit „Stille löschen kürzt die Schleife“ (Einstellungen, Tempo) wird eine allein laufende Spur genau um den Bereich kürzer und bestimmt das Tempo neu. ⌘Z widerruft.")},
             {t("Eins an die Nadel"), t("Kontextmenü eines Tellers: Der Schlag, der beim Rechtsklick unter der Nadel lag, wird die Eins (im Taktstrich-Blatt genau je Strich wählbar). Spielt die Spur allein, klingt sie gleich weiter und das Metronom folgt; sonst springt der Schlag auf die Eins der anderen Spuren. ⌘Z widerruft.")},
             {t("Schläge je Runde"), t("Menü Spuren: Wie viele Schläge die Hauptschleife lang ist, wenn Vindora sich verzählt hat (z. B. 6 statt 8). Nur das Tempo wird neu benannt, kein Teller dreht anders.")},
         }},
        {t("Scratchen und Klang"),
         {
             {t("Ziehen auf der Platte"), t("Die Platte folgt der Hand, vor und zurück. Loslassen: der Motor läuft wieder an. Richtung und Empfindlichkeit in den Einstellungen.")},
             {t("Lautstärke und Effekt"), t("Runde Regler ziehen, Doppelklick setzt zurück. Delay oder Hall je Spur wählen.")},
             {t("Wellenform oder Spektrum"), t("Darstellung im Ring der Platte.")},
             {t("Bremsen (■ rechts am Teller)"), t("Motor aus, die Platte läuft hörbar aus und steht (Tape-Stop, Dauer in den Einstellungen). Nochmals drücken: mit Slip setzt sie auf der nächsten Eins im Takt wieder ein, sonst läuft der Motor von hier an.")},
             {t("Backspin (↺)"), t("Platte schnell zurückdrehen; sie setzt auf der nächsten Eins im Takt wieder ein.")},
             {t("33 / 45 / ½"), t("Plattengeschwindigkeit wie am Plattenspieler, die Tonhöhe folgt. Zurück auf 33 springt die Spur mit Slip auf der nächsten Eins wieder in den Takt.")},
             {t("Filter"), t("DJ-Filter je Teller: links Tiefpass, rechts Hochpass, Mitte aus (Doppelklick).")},
             {t("Crossfader"), t("Zwischen linker (1, 3) und rechter Seite (2, 4). Kurve weich zum Mischen, mittel (Mitte beide voll), hart zum Cut-Scratchen. Doppelklick = Mitte.")},
             {t("Sync (Kopfleiste, Taste S)"), t("Alle laufenden Teller springen auf der nächsten Eins zurück in den Takt des Metronoms: Tempo-Schieber auf die Mitte, 33, Bremsen oder Backspin beendet. Hilft nach Scratchen ohne Slip, Bremsen von Hand und Tempo-Schieber. Den Schieber auf der Mitte loslassen (oder Doppelklick) setzt die Spur mit Slip von selbst wieder in den Takt.")},
             {t("Plattenkiste (unterster Knopf rechts am Teller)"), t("Acht WAVs je Teller, jede als Platte in eigener Farbe; mit der Maus darüber läuft sie an. Klick legt sie auf, Autoslice ist dann aus, ⌘Z holt die vorige Schleife zurück. Leeres Fach: Klick weist eine WAV zu, oder eine WAV auf den Knopf ziehen. Eigene Aufnahme ablegen: Klick auf ein leeres Fach mit Pfeil, Rechtsklick auf ein Fach („Schleife von Teller N hier ablegen“) oder auf den Teller („In die Plattenkiste legen“); sie wird als WAV mit dem Tempo im Namen gespeichert. Alles liegt im Ordner Musik/Vindora/Assign.")},
         }},
        {t("Sichern und Exportieren"),
         {
             {t("⌘S und ⌘O"), t("Set sichern und öffnen: alle Spuren mit Tempo und Reglern.")},
             {t("Alle Spuren exportieren (⇧⌘E)"), t("Mischt alle Spuren in eine Datei (WAV oder M4A) und normalisiert sie auf −1 dBFS.")},
             {t("Autoslice"), t("Knopf je Spur: Schläge erkennen, die Spur an jedem Schlag schneiden und jedes Stück aufs Sechzehntel setzen (wie ReCycle). Bei jedem Tempo setzt Vindora die Stücke aufs neue Raster, ohne die Tonhöhe zu ändern. Ausschalten oder ⌘Z spielt die Spur wieder wie aufgenommen. Braucht ein Tempo.")},
             {t("Normalisieren"), t("Knopf unter Delay/Hall: Die Spur wird nach jeder Aufnahme und jedem Overdub auf −1 dBFS gebracht. Standard aus.")},
             {t("Kontextmenü einer Spur"), t("Spur als WAV sichern oder eine WAV-Datei laden.")},
         }},
        {t("Tipps"),
         {
             {t("Kopfhörer"), t("Mit Lautsprechern nimmt das Mikrofon die laufenden Schleifen mit auf.")},
             // Linux has no per-program switch: the input is chosen in the sound settings.
             {t("Mikrofon"), t("Freigabe in den Toneinstellungen des Systems: das Mikrofon als Eingang wählen und nicht stummschalten.")},
         }},
    };
}

// The list is fetched in the initialiser because the loop below reads `abschnitte_`;
// `abschnitte()` thus returns exactly the texts the labels were made from.
HilfeAnsicht::HilfeAnsicht(QWidget* eltern) : QScrollArea(eltern), abschnitte_(liste()) {
    setObjectName(QStringLiteral("hilfeAnsicht"));
    // At 420 pixels the two side margins of 24 leave at most 372 for text, before the scroll bar
    // takes its share.
    setMinimumSize(420, 400);
    // Lets the content take the viewport's width, which makes the labels wrap anew on a resize.
    setWidgetResizable(true);
    // A bar that came and went would change the viewport's width, and with it the line breaks and
    // the height that decide whether the bar is needed.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inhalt = new QWidget(this);
    auto* lage = new QVBoxLayout(inhalt);
    lage->setContentsMargins(24, 24, 24, 24);
    // The gaps shrink with the nesting: 18 between sections, 8 between the points of one, 2
    // between a point's two texts.
    lage->setSpacing(18);
    lage->addWidget(hilfeAnsichtEtikett(tr("Vindora-Hilfe"), inhalt, 26, QFont::Bold, false));
    for (const auto& [titel, punkte] : abschnitte_) {
        auto* block = new QWidget(inhalt);
        auto* b = new QVBoxLayout(block);
        b->setContentsMargins(0, 0, 0, 0);
        b->setSpacing(8);
        b->addWidget(hilfeAnsichtEtikett(titel, block, 17, QFont::Bold, false));
        for (const Punkt& p : punkte) {
            // One element for assistive technology, named by both texts.
            auto* zeile = new QWidget(block);
            // All rows share this name, so a search by it finds the whole set, not one particular
            // point.
            zeile->setObjectName(QStringLiteral("hilfePunkt"));
            zeile->setAccessibleName(p.was + QStringLiteral(", ") + p.wie);
            auto* z = new QVBoxLayout(zeile);
            z->setContentsMargins(0, 0, 0, 0);
            z->setSpacing(2);
            z->addWidget(hilfeAnsichtEtikett(p.was, zeile, 13, QFont::DemiBold, false));
            z->addWidget(hilfeAnsichtEtikett(p.wie, zeile, 13, QFont::Normal, true));
            b->addWidget(zeile);
        }
        lage->addWidget(block);
    }
    // Takes up spare height in a tall window, so the sections stay together at the top instead of
    // spreading out.
    lage->addStretch(1);
    // Comes last because QScrollArea expects the layout to be in place; it also takes over
    // ownership of `inhalt`.
    setWidget(inhalt);
}
