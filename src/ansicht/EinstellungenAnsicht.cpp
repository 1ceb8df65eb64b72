/*
 * Builds the settings form and keeps it in step with the stored settings. The constructor creates
 * the sections from top to bottom; its helpers wire a control's edit to a write of the setting and
 * append to `auffrischer_` a closure that reads the setting back into the widget. The melder's
 * signal then leads to `geaendert`, which runs the key's hook from `haken_` if the value differs
 * from the last one seen, and afterwards every refresher. So the stored value is the one source of
 * truth, and widgets and captions only mirror it.
 */
#include "EinstellungenAnsicht.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "AudioMenue.h"
#include "Beschriftung.h"
#include "Radsperre.h"

namespace {

// A printf format applied without a locale (decimal point).
QString format(const char* f, double wert) {
    // `f` must hold exactly one conversion for a double. snprintf cuts the result at 255 bytes
    // plus the terminator, so a longer caption needs a larger buffer. The formats contain UTF-8
    // such as "×", hence fromUtf8.
    char text[256];
    std::snprintf(text, sizeof text, f, wert);
    return QString::fromUtf8(text);
}

// Slider positions: continuous ranges in 1000 steps, stepped ones per step.
int stufen(double unten, double oben, double schritt) {
    // Rounds because the quotient of two decimal fractions can fall just below a whole number: 0.2
    // to 3.0 in steps of 0.1 must give 28 positions, where a plain cast could give 27.
    return schritt > 0.0 ? static_cast<int>(std::lround((oben - unten) / schritt)) : 1000;
}

}  // namespace

EinstellungenAnsicht::EinstellungenAnsicht(AppModell& modell, QWidget* eltern) : QWidget(eltern), modell_(modell) {
    setObjectName(QStringLiteral("einstellungenAnsicht"));
    setFixedWidth(breite);
    // Must exist before the first `abschnitt` call, which takes this layout from the widget and
    // casts it to QVBoxLayout.
    auto* stapel = new QVBoxLayout(this);
    namespace E = Einstellungen;

    // Audio
    QFormLayout* f = abschnitt(tr("Audio"));
    audio_ = new AudioMenue(modell_, this);
    audio_->zeilenFuellen(*f);
    hinweis(f, [] {
        return tr("Nimmt das Mikrofon die Teller über die Lautsprecher mit auf, hilft ein Kopfhörer am besten. "
                  "„Echo unterdrücken“ zieht den eigenen Ton aus dem Mikrofon (auf Linux nicht verfügbar: die "
                  "Einstellung bleibt gespeichert, der Klang unverändert).");
    }, true);

    // Scratchen
    f = abschnitt(tr("Scratchen"));
    schalter(f, E::scratchUmkehren, tr("Richtung umkehren"));
    // A step of 0.0 asks for the continuous form with 1000 positions, here 0.00275 apart.
    regler(f, E::scratchEmpfindlichkeit, tr("Empfindlichkeit"), 0.25, 3.0, 0.0);
    hinweis(f, [] { return format("Empfindlichkeit ×%.2f", E::scratchEmpfindlichkeit.lesen()); });
    regler(f, E::anlaufZeit, tr("Motor-Anlauf"), 0.05, 2.0, 0.0);
    hinweis(f, [] { return format("Motor-Anlauf %.2f s nach dem Loslassen", E::anlaufZeit.lesen()); });
    regler(f, E::handStillNach, tr("Hand steht still nach"), 0.02, 0.3, 0.0);
    // Stored in seconds, shown in milliseconds: the slider's 0.02 to 0.3 reads as 20 to 300 ms.
    hinweis(f, [] { return format("Platte steht, wenn die Hand %.0f ms ruht", E::handStillNach.lesen() * 1000.0); });
    // The one slider with a real step: positions 0 to 28, each worth 0.1 s.
    regler(f, E::bremsZeit, tr("Bremsen"), 0.2, 3.0, 0.1);
    hinweis(f, [] {
        return tr("Bremsen (Tape-Stop): Platte läuft in ") + format("%.1f", E::bremsZeit.lesen()) +
               tr(" s aus. Mit Slip setzt sie beim erneuten Drücken auf der Eins im Takt wieder ein, sonst läuft der "
                  "Motor von hier an.");
    });
    schalter(f, E::slip, tr("Nach dem Scratchen im Takt weiter (Slip)"));
    // The text depends on the value, so it is chosen inside the closure; flipping the switch swaps
    // it at the next refresh.
    hinweis(f, [] {
        return E::slip.lesen() ? tr("Während du scratchst, läuft die Platte im Hintergrund weiter. Beim Loslassen "
                                    "spielt sie dort, wo sie ohne Hand stünde, also im Takt.")
                               : tr("Wie ein Plattenspieler: Der Motor läuft nach dem Loslassen an, die Spur bleibt, "
                                    "wo die Hand sie hingeschoben hat.");
    });

    // Autoslice
    f = abschnitt(tr("Autoslice"));
    ganzWahl(f, E::autosliceEinrasten, tr("Schläge rasten ein auf"), {{tr("Achtel"), 2}, {tr("Sechzehntel"), 4}});
    ganzWahl(f, E::autosliceRaster, tr("Schnitte alle"),
             {{tr("Achtel"), 2}, {tr("Sechzehntel"), 4}, {tr("Zweiunddreissigstel"), 8}});
    hinweis(f, [] {
        return tr("Einrasten zieht jeden Schlag auf den nächsten Rasterpunkt: Sechzehntel korrigiert bis ein halbes "
                  "Sechzehntel daneben. Die Schnitte bestimmen nur, wie fein die Spur dem Tempo folgt.");
    });
    regler(f, E::autosliceEmpfindlichkeit, tr("Empfindlichkeit"), 0.0, 1.0, 0.0);
    // The stored fraction 0 to 1 is shown as a percentage; `%%` prints a single percent sign.
    hinweis(f, [] {
        return format("Empfindlichkeit %.0f %%: höher findet auch leise Schläge und Schläge unter einem Ton",
                      E::autosliceEmpfindlichkeit.lesen() * 100.0);
    });
    schalter(f, E::autosliceZwischenschnitte, tr("Auch zwischen den Schlägen schneiden"));
    hinweis(f, [] {
        return tr("Jeder Rasterpunkt wird ein eigenes Stück, auch lange Töne folgen so dem Tempo. Im Aufnahmetempo "
                  "klingt die Spur unverändert.");
    });

    // Tempo
    f = abschnitt(tr("Tempo"));
    schalter(f, E::zeitdehnen, tr("Tonhöhe beim Tempowechsel halten"));
    hinweis(f, [] {
        return E::zeitdehnen.lesen()
                   ? tr("Langsamer oder schneller heisst gedehnt, die Tonhöhe bleibt (wie bei YouTube). Spuren mit "
                        "Autoslice setzen ihre Schläge aufs neue Raster. Scratchen klingt weiter wie eine Platte.")
                   : tr("Langsamer oder schneller wie bei einer Platte: die Tonhöhe ändert sich mit. Spuren mit "
                        "Autoslice setzen ihre Schläge trotzdem aufs neue Raster.");
    });
    schalter(f, E::stilleKuerzt, tr("Stille löschen kürzt die Schleife"));
    hinweis(f, [] {
        return E::stilleKuerzt.lesen()
                   ? tr("Läuft die Spur allein, wird die Schleife genau um den gelöschten Bereich kürzer und das "
                        "Tempo folgt ihr. Mit anderen Spuren wird sie auf ganze Schläge gekürzt.")
                   : tr("Das Tempo bleibt: Die Schleife wird auf ganze Schläge im selben Tempo gekürzt, die Lücke "
                        "verschwindet. Bei weniger als einem halben Schlag bleibt die Länge, hinten kommt Stille dazu.");
    });

    // Metronom
    f = abschnitt(tr("Metronom"));
    regler(f, E::metronomLautstaerke, tr("Lautstärke"), 0.0, 1.0, 0.0);

    // Aufnahme
    f = abschnitt(tr("Aufnahme"));
    schalter(f, E::startplatten, tr("Erste Platten beim Start auflegen"));
    hinweis(f, [] {
        return tr("Beim Start liegt Fach 1 der Plattenkiste auf jedem Teller bereit (angehalten): ▶ Alle in der "
                  "Kopfleiste startet alle, ein Klick einen Teller. Mitgeliefert sind vier freie Schleifen bei 96 BPM.");
    }, true);
    schalter(f, E::aufnahmeSync, tr("Aufnahme auf den Takt (synchron)"));
    schalter(f, E::ausrichten, tr("An Schlägen ausrichten"));
    hinweis(f, [] {
        return tr("Nach der Aufnahme werden die Schläge fein auf das Sechzehntel-Raster gelegt (höchstens ein halbes "
                  "Sechzehntel). Flächen und Swing bleiben unverändert.");
    });
    {
        auto* tempo = new QSpinBox(this);
        tempo->setObjectName(QStringLiteral("startTempo"));
        // Raising the minimum to 60 moves the box's initial 0 up to 60 and emits valueChanged. The
        // connection to the setting is therefore made further down; made before this line, opening
        // the form would overwrite the stored tempo with 60.
        tempo->setRange(60, 200);
        tempo->setSingleStep(1);
        // The row label is kept as a widget of its own because it carries the current value and is
        // rewritten on every refresh.
        auto* titel = new QLabel(this);
        titel->setObjectName(QStringLiteral("startTempoText"));
        f->addRow(titel, tempo);
        connect(tempo, &QSpinBox::valueChanged, this, [](int wert) { E::startTempo.schreiben(wert); });
        auffrischer_.push_back([tempo, titel] {
            // The read value is finite and within 60 ... 200, so it has a whole number.
            const int ganz = static_cast<int>(std::trunc(E::startTempo.lesen()));
            titel->setText(tr("Tempo beim Start: ") + QString::number(ganz) + tr(" BPM"));
            // valueChanged also fires on setValue. Unblocked, a stored 96.5 would be shown as 96
            // and at once written back as 96, merely by refreshing.
            const QSignalBlocker still(tempo);
            tempo->setValue(ganz);
        });
    }
    schalter(f, E::tempoAusSchleife, tr("Tempo aus der ersten Schleife"));
    hinweis(f, [] {
        return tr("Solange das Tempo nur die Vorgabe beim Start ist, bestimmt Vindora es aus den Schlägen der ersten "
                  "Schleife.");
    });
    hinweis(f, [] {
        return E::aufnahmeSync.lesen() ? tr("Ein Klick startet die Aufnahme am nächsten Schlag bzw. am Anfang der "
                                            "Hauptschleife.")
                                       : tr("Ein Klick startet die Aufnahme sofort, ohne Warten.");
    });
    {
        auto* automatisch = new QCheckBox(Beschriftung::woertlich(tr("Latenzausgleich automatisch")), this);
        automatisch->setObjectName(QStringLiteral("latenzAutomatisch"));
        f->addRow(automatisch);
        // A negative `latenzMs` means automatic, so one setting holds both the mode and the value.
        // Unticking the box starts the manual mode at 20 ms; an earlier manual value is not
        // remembered. `clicked` fires on user action only, not on the refresher's setChecked.
        connect(automatisch, &QCheckBox::clicked, this, [](bool an) { E::latenzMs.schreiben(an ? -1.0 : 20.0); });
        auto* latenz = new QSlider(Qt::Horizontal, this);
        latenz->setObjectName(QStringLiteral("latenzMs"));
        latenz->setRange(0, 200);
        auto* latenzTitel = new QLabel(tr("Latenzausgleich"), this);
        f->addRow(latenzTitel, latenz);
        // The slider covers 0 to 200 and so cannot write a negative value: dragging it never
        // switches back to automatic.
        connect(latenz, &QSlider::valueChanged, this, [](int wert) { E::latenzMs.schreiben(wert); });
        QLabel* text = hinweis(f, [this] {
            const double ms = E::latenzMs.lesen();
            if (ms >= 0.0) return format("%.0f ms werden am Aufnahmebeginn verworfen", ms);
            const double rate = modell_.tonmaschine().abtastrate();
            // Converts frames to milliseconds: 960 frames at 48000 per second give 960 / 48000 *
            // 1000 = 20 ms. A rate of 0 would divide by zero, so 0 ms is shown then.
            const double auto_ = rate > 0.0 ? static_cast<double>(modell_.tonmaschine().latenzAutomatisch()) / rate * 1000.0 : 0.0;
            return format("Automatisch: %.0f ms aus Ein- und Ausgangslatenz", auto_);
        });
        text->setObjectName(QStringLiteral("latenzText"));
        auffrischer_.push_back([automatisch, latenz, latenzTitel] {
            const double ms = E::latenzMs.lesen();
            // In automatic mode the clamp below turns -1 into 0. If the slider stood at 80,
            // setting it to 0 would emit valueChanged, store 0 and so end the automatic mode; the
            // block prevents that.
            const QSignalBlocker still(automatisch), stillRegler(latenz);
            automatisch->setChecked(ms < 0.0);
            // The slider and its title go together, since the manual value has no meaning in
            // automatic mode. The check box stays visible as the way back.
            latenz->setVisible(ms >= 0.0);
            latenzTitel->setVisible(ms >= 0.0);
            latenz->setValue(static_cast<int>(std::lround(std::clamp(ms, 0.0, 200.0))));
        });
    }

    // Darstellung
    f = abschnitt(tr("Darstellung"));
    schalter(f, E::farbigeTeller, tr("Farbige Teller"));
    QCheckBox* puls = schalter(f, E::taktPuls, tr("Farben pulsieren im Takt"));
    // A second refresher for the same box, beside the one from `schalter`: it greys the pulse out
    // while coloured decks are off. Its stored value stays untouched and counts again once they
    // are on.
    auffrischer_.push_back([puls] { puls->setEnabled(E::farbigeTeller.lesen()); });
    schalter(f, E::kachelPuls, tr("Kacheln pulsieren im Takt"));
    schalter(f, E::tempoSchieber, tr("Tempo-Schieber an den Tellern"));
    schalter(f, E::taenzer, tr("Tanzendes Männchen"));
    schalter(f, E::fluoreszenz, tr("Fluoreszenz-Pegelanzeige"));
    schalter(f, E::videoTeller, tr("Video-Teller in der Mitte"), "einstellungVideoTeller");
    hinweis(f, [] {
        return tr("Grosser Teller zwischen den Tellerpaaren: aussen der Filmstreifen, innen der Titel, im Etikett das "
                  "Bild mit Effekt. Die vier Teller werden dafür etwas kleiner.");
    }, true);
    schalter(f, E::lichtorgel, tr("Lichtorgel im breiten Fenster"));
    hinweis(f, [] {
        return tr("Drei Lampen für Bässe, Mitten und Höhen in der Lücke zwischen den Tellern; nur sichtbar, wenn das "
                  "Fenster breit genug ist. Aus: erscheint nie.");
    }, true);
    hinweis(f, [] { return tr("Nur mit Tempo. Bei „Bewegung reduzieren“ (Bedienungshilfen) pulsiert nichts."); });

    // Programm
    f = abschnitt(tr("Programm"));
    schalter(f, E::einfuehrung, tr("Einführung beim Start zeigen"));
    schalter(f, E::beendenFragen, tr("Beim Beenden nachfragen, wenn Schleifen da sind"));

    // Export
    f = abschnitt(tr("Export"));
    {
        // Within this block the local name hides the helper `format`, so captions that use the
        // helper have to stay outside it.
        auto* format = new QComboBox(this);
        format->setObjectName(QStringLiteral("exportFormat"));
        const std::pair<const char*, const char*> formate[] = {{"WAV (32-bit float)", "wav"},
                                                               {"AIFF (24-bit)", "aiff"},
                                                               {"FLAC (24-bit)", "flac"},
                                                               {"Apple Lossless (M4A)", "alac"},
                                                               {"AAC 256 kbit/s (M4A)", "m4a"}};
        // The title is only for display; the identifier travels as item data and is what gets
        // stored. Rows can be reordered or renamed without touching stored settings, but a changed
        // identifier would no longer match them.
        for (const auto& [titel, kennung] : formate) format->addItem(tr(titel), QString::fromLatin1(kennung));
        f->addRow(Beschriftung::woertlich(tr("Export-Format")), format);
        connect(format, &QComboBox::activated, this,
                [format](int i) { E::exportFormat.schreiben(format->itemData(i).toString()); });
        auffrischer_.push_back([format] {
            const QSignalBlocker still(format);
            // A stored identifier without a row ("aac") selects none.
            format->setCurrentIndex(format->findData(E::exportFormat.lesen()));
        });
    }
    hinweis(f, [] {
        return tr("Der Export mischt alle Spuren in eine Datei und normalisiert sie auf −1 dBFS. Das Format lässt sich "
                  "auch direkt im Sichern-Dialog wählen.");
    });
    hinweis(f, [] {
        return tr("MP3 kann Vindora nicht selbst erzeugen (kein Encoder dabei); dafür wäre die Bibliothek LAME nötig.");
    });
    // Takes up spare height at the bottom, so the sections stay together at the top instead of
    // spreading out.
    stapel->addStretch(1);

    // The change hooks.
    const auto anwenden = [this](const QVariant&) { modell_.einstellungenAnwenden(); };
    // Both actions ignore the new value and only tell the model that something changed. The
    // slicing keys use this one; playback and latency keys use `anwenden`.
    const auto neuSchneiden = [this](const QVariant&) { modell_.autosliceNeu(); };
    // These three build the reading half of a hook, one per setting type. The inner lambda keeps a
    // reference to the setting itself, not to a copy, so each call reads the current value.
    const auto zahl = [](const Zahleinstellung& e) { return [&e] { return QVariant(e.lesen()); }; };
    const auto schalt = [](const Schaltereinstellung& e) { return [&e] { return QVariant(e.lesen()); }; };
    const auto ganz = [](const Ganzzahleinstellung& e) { return [&e] { return QVariant::fromValue<qlonglong>(e.lesen()); }; };
    // Each entry holds how to read, what to do, and the last value seen, empty until the loop
    // below fills it. Keys without an entry, such as `scratchUmkehren`, only cause a refresh.
    haken_[E::anlaufZeit.schluessel()] = {zahl(E::anlaufZeit), anwenden, {}};
    haken_[E::handStillNach.schluessel()] = {zahl(E::handStillNach), anwenden, {}};
    haken_[E::metronomLautstaerke.schluessel()] = {zahl(E::metronomLautstaerke), anwenden, {}};
    haken_[E::latenzMs.schluessel()] = {[] { return QVariant(E::latenzMs.lesen()); }, anwenden, {}};
    haken_[E::zeitdehnen.schluessel()] = {schalt(E::zeitdehnen), anwenden, {}};
    haken_[E::slip.schluessel()] = {schalt(E::slip), anwenden, {}};
    haken_[E::autosliceRaster.schluessel()] = {ganz(E::autosliceRaster), neuSchneiden, {}};
    haken_[E::autosliceEinrasten.schluessel()] = {ganz(E::autosliceEinrasten), neuSchneiden, {}};
    haken_[E::autosliceEmpfindlichkeit.schluessel()] = {zahl(E::autosliceEmpfindlichkeit), neuSchneiden, {}};
    haken_[E::autosliceZwischenschnitte.schluessel()] = {schalt(E::autosliceZwischenschnitte), neuSchneiden, {}};
    haken_[E::aufnahmeSync.schluessel()] = {schalt(E::aufnahmeSync), [this](const QVariant& neu) {
        // The comparison skips the call when the model already agrees, for instance when the
        // switch was made there first, so the two do not set each other in turn.
        if (modell_.quantisieren() != neu.toBool()) modell_.quantisierenSetzen(neu.toBool());
    }, {}};
    haken_[E::farbigeTeller.schluessel()] = {schalt(E::farbigeTeller), [this](const QVariant&) { modell_.ringeVeralten(); }, {}};
    haken_[E::tempoSchieber.schluessel()] = {schalt(E::tempoSchieber), [this](const QVariant& neu) {
        // Only switching off acts: every track goes back to factor 1.0, so that none keeps a
        // changed tempo once its slider is no longer on show. Switching on changes no tempo.
        if (neu.toBool()) return;
        for (size_t i = 0; i < modell_.spuren().size(); ++i) modell_.tempoFaktor(static_cast<int64_t>(i), 1.0);
    }, {}};
    // Takes the present values as the baseline. Without it `gesehen` would be an invalid QVariant,
    // unequal to any value read, and the first signal for a key would run its hook although
    // nothing had changed.
    for (auto& [schluessel, h] : haken_) h.gesehen = h.lesen();

    // Connected only after the hook table is complete and its baseline is taken, as `geaendert`
    // relies on both. With `this` as receiver the connection ends with the form.
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this, &EinstellungenAnsicht::geaendert);
    // Until here the widgets show their defaults and the captions are empty; this first pass fills
    // them, without running any hook.
    auffrischen();
    // The window scrolls: the wheel moves the page, not the value under it.
    Radsperre::anwenden(*this);
}

EinstellungenAnsicht::~EinstellungenAnsicht() = default;

// Adds a titled group below the previous ones, so the order of calls is the order on screen. The
// group owns the returned form, and the helpers reach the group through the form's parentWidget().
QFormLayout* EinstellungenAnsicht::abschnitt(const QString& titel) {
    auto* gruppe = new QGroupBox(Beschriftung::woertlich(titel), this);
    auto* form = new QFormLayout(gruppe);
    // The width is fixed, so a field too wide to fit beside its label moves below it instead of
    // being cut off.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    static_cast<QVBoxLayout*>(layout())->addWidget(gruppe);
    return form;
}

// `text` is not called here but on each refresh, so the label stays empty until `auffrischen`
// runs. Whatever the closure captures must live as long as the form. The label is returned for
// callers that want to name it.
QLabel* EinstellungenAnsicht::hinweis(QFormLayout* form, std::function<QString()> text, bool umbrechen) {
    auto* l = new QLabel(form->parentWidget());
    l->setWordWrap(true);
    QFont schrift = l->font();
    schrift.setPointSizeF(schrift.pointSizeF() * 0.85);
    l->setFont(schrift);
    l->setForegroundRole(QPalette::PlaceholderText);
    // Word wrap is on for every caption; `umbrechen` only fixes the vertical policy, so the layout
    // gives the label the height it asks for and neither stretches nor squeezes it.
    if (umbrechen) l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    form->addRow(l);
    auffrischer_.push_back([l, text = std::move(text)] { l->setText(text()); });
    return l;
}

// The lambdas keep a reference to `e`, so it must outlive the form; the settings passed in have
// static lifetime. The object name is the setting's key unless `kennung` gives another. The box is
// returned so that a caller can add further rules to it.
QCheckBox* EinstellungenAnsicht::schalter(QFormLayout* form, const Schaltereinstellung& e, const QString& titel,
                                          const char* kennung) {
    auto* c = new QCheckBox(Beschriftung::woertlich(titel), form->parentWidget());
    c->setObjectName(QString::fromLatin1(kennung ? kennung : e.schluessel()));
    form->addRow(c);
    connect(c, &QCheckBox::clicked, this, [&e](bool an) { e.schreiben(an); });
    auffrischer_.push_back([c, &e] {
        // setChecked does not emit `clicked`, so nothing would be written back anyway; the block
        // also keeps the toggle signals quiet.
        const QSignalBlocker still(c);
        c->setChecked(e.lesen());
    });
    return c;
}

// Maps a range of doubles to whole positions 0 to n and back. `unten` must lie below `oben`, since
// the way back divides by their difference. With 0.25 to 3.0 and n = 1000, position 500 writes
// 0.25 + 2.75 * 0.5 = 1.625.
QSlider* EinstellungenAnsicht::regler(QFormLayout* form, const Zahleinstellung& e, const QString& titel, double unten,
                                      double oben, double schritt) {
    auto* s = new QSlider(Qt::Horizontal, form->parentWidget());
    s->setObjectName(QString::fromLatin1(e.schluessel()));
    const int n = stufen(unten, oben, schritt);
    s->setRange(0, n);
    form->addRow(Beschriftung::woertlich(titel), s);
    connect(s, &QSlider::valueChanged, this, [&e, unten, oben, n](int i) {
        // The last position writes `oben` itself, so rounding in the sum cannot miss the upper
        // limit by a hair.
        e.schreiben(i >= n ? oben : unten + (oben - unten) * static_cast<double>(i) / static_cast<double>(n));
    });
    auffrischer_.push_back([s, &e, unten, oben, n] {
        // Stored values can lie between two positions. With 0.2 to 3.0 and n = 28, a stored 1.23
        // gives 10.3 and so position 10; unblocked, the slider would write 1.2 over it. The clamp
        // likewise affects only the display.
        const QSignalBlocker still(s);
        const double w = std::clamp(e.lesen(), unten, oben);
        s->setValue(static_cast<int>(std::lround((w - unten) / (oben - unten) * n)));
    });
    return s;
}

// Offers a fixed set of whole numbers. Text and number travel together as a row, and the number in
// the item data is what gets stored. `activated` fires only on a choice by the user, so a refresh
// writes nothing.
void EinstellungenAnsicht::ganzWahl(QFormLayout* form, const Ganzzahleinstellung& e, const QString& titel,
                                    const std::vector<std::pair<QString, int64_t>>& eintraege) {
    auto* c = new QComboBox(form->parentWidget());
    c->setObjectName(QString::fromLatin1(e.schluessel()));
    for (const auto& [text, wert] : eintraege) c->addItem(text, QVariant::fromValue<qlonglong>(wert));
    form->addRow(Beschriftung::woertlich(titel), c);
    connect(c, &QComboBox::activated, this, [c, &e](int i) { e.schreiben(c->itemData(i).toLongLong()); });
    auffrischer_.push_back([c, &e] {
        const QSignalBlocker still(c);
        // Uses the same qlonglong type as the rows, so the search compares like with like. A
        // stored number that no row offers gives -1: the box shows no choice and the setting keeps
        // its value.
        c->setCurrentIndex(c->findData(QVariant::fromValue<qlonglong>(e.lesen())));
    });
}

// Runs in the order of registration. The closures hold plain pointers to widgets owned by the
// form, so no widget with a refresher may be deleted on its own.
void EinstellungenAnsicht::auffrischen() {
    for (const auto& f : auffrischer_) f();
}

// Reads the value afresh instead of taking it from the signal, so a write that leaves the value as
// it was runs no hook.
void EinstellungenAnsicht::geaendert(const QString& schluessel) {
    const auto h = haken_.find(schluessel);
    if (h != haken_.end()) {
        const QVariant neu = h->second.lesen();
        if (neu != h->second.gesehen) {
            // Stored before the action runs: should the action itself cause another signal for
            // this key, the nested call finds no difference and does not run the hook again.
            h->second.gesehen = neu;
            h->second.tun(neu);
        }
    }
    // Refreshes everything, also for keys without a hook, because captions, visibility and enabled
    // states hang on settings other than their own. It comes after the hook, so captions that ask
    // the model see its new state.
    auffrischen();
}
