// Three callback-style drivers through the interface's own paths: the
// accessibility dump (VINDORA_AXTEST), the volume-knob drags
// (VINDORA_REGLERTEST) and the bar-line drag in the open sheet
// (VINDORA_STRICHTEST).

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMetaEnum>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "AppModell.h"
#include "Drehregler.h"
#include "Selbsttest.h"
#include "TaktstrichAnsicht.h"

namespace Selbsttest {

namespace {

// --- Accessibility dump

std::string rolle(const QAccessibleInterface& a) {
    // valueToKey gives null for a role number the enum does not name. The empty string then stands
    // for it, and uebersicht prints it as "-".
    const char* name = QMetaEnum::fromType<QAccessible::Role>().valueToKey(a.role());
    return name ? name : "";
}

// The element's own actions: those beyond the toolkit's standard ones.
std::string aktionen(QAccessibleInterface& a) {
    QAccessibleActionInterface* ai = a.actionInterface();
    if (!ai) return {};
    // Built once, on the first call. Names are compared in the form actionNames() returns; only
    // the text that goes into the output is localized.
    static const QStringList standard = {
        QAccessibleActionInterface::pressAction(),      QAccessibleActionInterface::increaseAction(),
        QAccessibleActionInterface::decreaseAction(),   QAccessibleActionInterface::showMenuAction(),
        QAccessibleActionInterface::setFocusAction(),   QAccessibleActionInterface::toggleAction(),
        QAccessibleActionInterface::scrollLeftAction(), QAccessibleActionInterface::scrollRightAction(),
        QAccessibleActionInterface::scrollUpAction(),   QAccessibleActionInterface::scrollDownAction(),
        QAccessibleActionInterface::nextPageAction(),   QAccessibleActionInterface::previousPageAction(),
    };
    QStringList eigene;
    for (const QString& n : ai->actionNames())
        if (!standard.contains(n)) eigene << ai->localizedActionName(n);
    return eigene.join(QStringLiteral(", ")).toStdString();
}

// The value as text comes first; the value interface is asked only when that text is empty, and an
// element with neither yields an empty string.
std::string wert(QAccessibleInterface& a) {
    QString w = a.text(QAccessible::Value);
    if (w.isEmpty())
        if (QAccessibleValueInterface* v = a.valueInterface()) w = v->currentValue().toString();
    return w.toStdString();
}

// Linux has no separate help text: the description stands in when the help is empty.
std::string hilfe(const QAccessibleInterface& a) {
    const QString h = a.text(QAccessible::Help);
    return (h.isEmpty() ? a.text(QAccessible::Description) : h).toStdString();
}

// Not shown to assistive technology (hidden, or hidden from it): skipped with its subtree.
bool teilnehmend(QAccessibleInterface* a) { return a && a->isValid() && !a->state().invisible; }

// Walks depth first and lists a parent before its children, at depths 0 to 39. An element is
// recorded when it has a label, a value or a help text; a role or an action alone is not enough.
// One that is left out still has its children visited, so labelled elements inside bare containers
// are found.
void elemente(QAccessibleInterface* a, int tiefe, Liste& aus) {
    if (!teilnehmend(a) || tiefe > 39) return;
    const std::string label = a->text(QAccessible::Name).toStdString();
    const std::string w = wert(*a);
    const std::string h = hilfe(*a);
    if (!label.empty() || !w.empty() || !h.empty())
        aus.emplace_back(Objekt{{"rolle", rolle(*a)}, {"label", label}, {"wert", w}, {"aktionen", aktionen(*a)},
                                {"hilfe", h}});
    for (int i = 0; i < a->childCount(); ++i) elemente(a->child(i), tiefe + 1, aus);
}

// A short outline of the same tree for checking what the walk can reach: depths 0 to 5 and the
// first six children of each node, indented one space per level. The count printed is the full
// one, so a node with nine children shows kinder=9 above six entries at most.
void uebersicht(QAccessibleInterface* a, int tiefe, Liste& aus) {
    if (!teilnehmend(a) || tiefe > 5) return;
    const QObject* o = a->object();
    // An accessible element need not have a QObject behind it; the interface's own name then takes
    // the place of the class name.
    const std::string typ = o ? o->metaObject()->className() : "QAccessibleInterface";
    const std::string r = rolle(*a);
    aus.emplace_back(std::string(static_cast<size_t>(tiefe), ' ') + typ + " " + (r.empty() ? "-" : r) +
                     " kinder=" + std::to_string(a->childCount()));
    for (int i = 0; i < std::min(a->childCount(), 6); ++i) uebersicht(a->child(i), tiefe + 1, aus);
}

void bedienungshilfenSchreiben(const std::filesystem::path& datei) {
    QWidget* fenster = hauptfenster();
    if (!fenster) {
        schreibe(fehler("kein Fenster"), datei);
        return;
    }
    Liste gefunden;
    elemente(QAccessible::queryAccessibleInterface(fenster), 0, gefunden);
    // The central widget is walked as a second root, in case the window's own tree does not lead
    // to it. Whatever both walks reach appears twice in "elemente", so its entries are not unique.
    if (auto* haupt = qobject_cast<QMainWindow*>(fenster); haupt && haupt->centralWidget())
        elemente(QAccessible::queryAccessibleInterface(haupt->centralWidget()), 0, gefunden);
    Liste besucht;
    uebersicht(QAccessible::queryAccessibleInterface(fenster), 0, besucht);
    schreibe({{"elemente", std::move(gefunden)}, {"besucht", std::move(besucht)}}, datei);
}

// --- Knob test

using Kasten = std::shared_ptr<Ergebnis>;

// -1 marks a track without a level entry, which keeps it apart from a silent track at 0.
double pegel(const AppModell& m, size_t spur) {
    const std::vector<float>& p = m.live().pegel;
    return p.size() > spur ? static_cast<double>(p[spur]) : -1.0;
}

std::string rahmenText(const QRectF& r) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of `+`.
    std::string t = "(";
    t.append(zahlText(r.x())).append(", ").append(zahlText(r.y())).append(", ");
    t.append(zahlText(r.width())).append(", ").append(zahlText(r.height())).append(")");
    return t;
}

void reglerZiehen(QWidget& fenster, QPointF mitte) {
    vorbereiten(fenster);
    // 240 points downwards on the screen turn the knob down.
    ziehen(fenster, mitte, mitte + QPointF(0.0, 240.0), 12);
}

// Runs in stages on timers: a drag, readings after 0.5 s with a second drag, readings after
// another 1.5 s with a change through the model, and the last readings 1.0 s later. The result is
// written only there, about 3 s after the start, unless the window or the knob is missing. The
// callbacks hold the model by reference, so it must outlive them.
void reglerStart(AppModell& m, const std::filesystem::path& datei) {
    QWidget* fenster = hauptfenster();
    if (!fenster) {
        schreibe(fehler("kein Fenster"), datei);
        return;
    }
    const std::map<QString, QRectF> lagen = Drehregler::lagen();
    const auto lage = lagen.find(QStringLiteral("lautstaerke1"));
    if (lage == lagen.end()) {
        schreibe(fehler("Regler nicht gefunden"), datei);
        return;
    }
    // Copied out of the local map, because the callbacks still need the frame when the map is
    // gone.
    const QRectF rahmen = lage->second;
    auto e = std::make_shared<Ergebnis>();
    (*e)["vorherModell"] = m.spur(0).lautstaerke;
    (*e)["vorherTon"] = m.tonmaschine().lautstaerke(0);
    // Turns null if the window is destroyed before the next timer fires. The second drag is then
    // skipped, while the readings go on.
    QPointer<QWidget> f(fenster);
    reglerZiehen(*fenster, rahmen.center());
    spaeter(0.5, [&m, datei, e, f, rahmen] {
        (*e)["nachZug1Modell"] = m.spur(0).lautstaerke;
        (*e)["nachZug1Ton"] = m.tonmaschine().lautstaerke(0);
        // Starts at the same point as the first drag, so the second set of readings shows how the
        // knob goes on from the volume the first one left.
        if (f) reglerZiehen(*f, rahmen.center());
        spaeter(1.5, [&m, datei, e, rahmen] {
            (*e)["nachherModell"] = m.spur(0).lautstaerke;
            (*e)["nachherTon"] = m.tonmaschine().lautstaerke(0);
            (*e)["pegelSpur1"] = pegel(m, 0);
            (*e)["rahmen"] = rahmenText(rahmen);
            // Sets the second track (index 1) without the mouse. The readings a second later show
            // whether the model's own path reaches the engine's volume and the level.
            m.lautstaerke(1, 0.0f);
            spaeter(1.0, [&m, datei, e] {
                (*e)["modellwegSpur2Ton"] = m.tonmaschine().lautstaerke(1);
                (*e)["modellwegPegelSpur2"] = pegel(m, 1);
                schreibe(*e, datei);
            });
        });
    });
}

// --- Bar-line drag

Wert eigeneStriche(const AppModell& m) {
    // No value means the track has no lines of its own, which is written as "Automatik"; a track
    // with an empty set gives an empty list instead.
    const std::optional<std::vector<int64_t>>& s = m.spur(0).taktstriche;
    if (!s) return "Automatik";
    return Liste(s->begin(), s->end());
}

Liste zahlen(const std::vector<int64_t>& v) { return Liste(v.begin(), v.end()); }

// Turns sample positions into points for the drags. The waveform has a margin of 18 points on
// either side, and n, the number of samples, must be above 0 because x() divides by it.
struct Strichlage {
    QRectF rahmen;
    int64_t n = 0;
    // Where sample position p lies across the waveform.
    double x(int64_t p) const {
        // The second modulo brings negative positions into the loop: with n = 1000, p = -100
        // becomes 900, and p = 1000 becomes 0. In a frame 436 points wide, 400 are usable, so p =
        // 250 lies 18 + 100 = 118 points from the left edge.
        const int64_t m = ((p % n) + n) % n;
        return rahmen.left() + 18.0 + static_cast<double>(m) / static_cast<double>(n) *
                                          std::max(rahmen.width() - 36.0, 1.0);
    }
    // 11 points below the top of the waveform.
    double y() const { return rahmen.top() + 11.0; }
};

// Needs the sheet to be open already and track 0 to have lines of its own; it opens and creates
// nothing itself. The first drag tests snapping, the second a free move, and the file is written
// after both.
void strichStart(AppModell& m, const std::filesystem::path& datei) {
    QWidget* fenster = hauptfenster();
    QWidget* b = fenster ? blatt(*fenster) : nullptr;
    const QRectF r = TaktstrichAnsicht::rahmen;
    // The data is asked for only when the sheet is there and its frame has a width; otherwise d
    // stays empty and the check below reports the error.
    const std::optional<TaktstrichDaten> d = b && r.width() > 0.0 ? m.taktstrichDaten(0) : std::nullopt;
    const std::optional<std::vector<int64_t>> eigene = m.spur(0).taktstriche;
    // The drags need a fourth line of each kind.
    if (!d || d->werte.empty() || !eigene || eigene->size() < 4 || d->vorschlag.size() < 4) {
        schreibe(fehler("kein Blatt, keine Wellenform oder keine eigenen Striche"), datei);
        return;
    }
    vorbereiten(*b);
    auto e = std::make_shared<Ergebnis>();
    (*e)["vorschlag"] = zahlen(d->vorschlag);
    (*e)["vorher"] = zahlen(*eigene);
    // The check above has ruled out an empty waveform, so n is at least 1 here.
    const Strichlage lage{r, static_cast<int64_t>(d->werte.size())};
    const int64_t vorschlag4 = d->vorschlag[3];
    const double sr = d->abtastrate;
    // 3 points beside the suggestion: snapping must pull the line onto it.
    ziehen(*b, {lage.x((*eigene)[3]), lage.y()}, {lage.x(vorschlag4) + 3.0, lage.y()}, 10);
    QPointer<QWidget> bp(b);
    spaeter(0.5, [&m, datei, e, bp, lage, vorschlag4, sr] {
        (*e)["nachEinrasten"] = eigeneStriche(m);
        // Picks the line up where snapping should have left it and moves it 60 points right.
        // "msErwartet" is that distance in time: with 400 usable points, 88200 samples and 44100
        // Hz, 60 * 88200 / 400 = 13230 samples, or 300 ms.
        if (bp) ziehen(*bp, {lage.x(vorschlag4), lage.y()}, {lage.x(vorschlag4) + 60.0, lage.y()}, 10);
        spaeter(0.5, [&m, datei, e, lage, vorschlag4, sr] {
            (*e)["nachZiehen"] = eigeneStriche(m);
            // Read again after the drag. The difference from the suggestion is positive when the
            // line lies later; 0 is also written when there is no fourth line.
            const std::optional<std::vector<int64_t>>& jetzt = m.spur(0).taktstriche;
            (*e)["msGegenVorschlag"] =
                jetzt && jetzt->size() > 3 ? static_cast<double>((*jetzt)[3] - vorschlag4) / sr * 1000.0 : 0.0;
            (*e)["msErwartet"] =
                60.0 * static_cast<double>(lage.n) / (lage.rahmen.width() - 36.0) / sr * 1000.0;
            (*e)["meldung"] = m.meldung().toStdString();
            (*e)["anzeige"] = zahlen(m.spur(0).strichAnzeige);
            schreibe(*e, datei);
        });
    });
}

}  // namespace

// Returns the first visible window-modal dialog whose parent lies anywhere inside `fenster`, or
// null. The pointer is not owned, so callers that wait on a timer keep it in a QPointer.
QWidget* blatt(QWidget& fenster) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (d && d->isVisible() && d->windowModality() == Qt::WindowModal && d->parentWidget() &&
            d->parentWidget()->window() == &fenster)
            return d;
    }
    return nullptr;
}

// The two timers are independent: the dump does not wait for the wake call, so kWeckenVerzoegerung
// has to stay the shorter of the two delays.
void bedienungshilfen(std::filesystem::path datei) {
    spaeter(kWeckenVerzoegerung, [] { bedienhilfenWecken(); });
    spaeter(kBedienVerzoegerung, [datei] { bedienungshilfenSchreiben(datei); });
}

void regler(AppModell& modell, std::filesystem::path datei) {
    spaeter(kWeckenVerzoegerung, [] { bedienhilfenWecken(); });
    spaeter(kBedienVerzoegerung, [&modell, datei] { reglerStart(modell, datei); });
}

// Schedules no wake call, unlike the two above. The sheet must be open by the time the timer
// fires, or strichStart writes an error.
void strichZiehen(AppModell& modell, std::filesystem::path datei) {
    spaeter(kBedienVerzoegerung, [&modell, datei] { strichStart(modell, datei); });
}

}  // namespace Selbsttest
