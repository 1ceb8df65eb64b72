// The operation test (VINDORA_BEDIENTEST): a click and a drag on the header's
// tempo slider, then a click, a double click and two drags on turntable 1's
// volume knob, aimed at the frames the views registered; then the format
// round trip. Callback-style: each step schedules the next.

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <memory>

#include "AppModell.h"
#include "BPMSchieber.h"
#include "Drehregler.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

const QString kKnopf = QStringLiteral("lautstaerke1");

struct Lauf {
    AppModell& m;
    std::filesystem::path datei;
    QPointer<QWidget> fenster;
    QRectF schieber;
    Ergebnis e;
};
using Kontext = std::shared_ptr<Lauf>;

std::string rechteck(const QRectF& r) {
    std::string t = "(";
    t.append(zahlText(r.x())).append(", ").append(zahlText(r.y())).append(", ");
    t.append(zahlText(r.width())).append(", ").append(zahlText(r.height())).append(")");
    return t;
}

double bpm(const AppModell& m) { return m.bpm().value_or(-1.0); }
double lautstaerke(const AppModell& m) { return static_cast<double>(m.spur(0).lautstaerke); }

std::optional<QRectF> knopf() {
    const auto& l = Drehregler::lagen();
    const auto it = l.find(kKnopf);
    if (it == l.end()) return std::nullopt;
    return it->second;
}

// x on the slider's track for a tempo: 60 BPM 4.5 points in from the left,
// 200 BPM 4.5 points in from the right.
double spurX(const QRectF& s, double bpm) { return s.left() + 4.5 + (s.width() - 9.0) * (bpm - 60.0) / 140.0; }

// A drag by (dx, dy) in ten steps; dy counts upwards, as the window system's.
void zug(Lauf& l, QPointF p, double dx, double dy) {
    if (l.fenster) ziehen(*l.fenster, p, p + QPointF(dx, -dy), 10);
}

void klick(Lauf& l, QPointF p) {
    if (l.fenster) klicken(*l.fenster, p);
}

void schritt8(Kontext k, double klein) {
    Lauf& l = *k;
    const double gross = lautstaerke(l.m);
    l.e["knopfKleinerZug"] = klein;
    l.e["knopfGrosserZug"] = gross;
    l.e["knopfRastetOk"] = gross > 0.85 && std::abs(klein - 0.8) < 0.001;
    for (auto& [schluessel, wert] : formate(l.m)) l.e[schluessel] = std::move(wert);
    bool alle = true;
    for (const char* s : {"bpmKlickOk", "bpmZugOk", "knopfKlickOk", "knopfDoppelklickOk", "knopfRastetOk", "formateOk",
                          "kisteFlacOk"}) {
        const auto it = l.e.find(s);
        const bool* b = it == l.e.end() ? nullptr : std::get_if<bool>(&it->second.inhalt);
        if (!b || !*b) {
            alle = false;
            break;
        }
    }
    l.e["alleOk"] = alle;
    schreibe(l.e, l.datei);
}

void knopfSchritte(Kontext k, QRectF r) {
    Lauf& l = *k;
    klick(l, QPointF(r.left() + 0.1 * r.width(), r.center().y()));
    spaeter(0.4, [k, r] {
        Lauf& l = *k;
        const double v = lautstaerke(l.m);
        l.e["knopfNachKlick"] = v;
        l.e["knopfKlickOk"] = std::abs(v - 0.1667) < 0.03;
        // The knob tells a double click by its own clock: two clicks at once.
        klick(l, r.center());
        klick(l, r.center());
        spaeter(0.4, [k, r] {
            Lauf& l = *k;
            const double v = lautstaerke(l.m);
            l.e["knopfNachDoppelklick"] = v;
            l.e["knopfDoppelklickOk"] = std::abs(v - 0.8) < 0.001;
            zug(l, r.center(), 0.0, 4.0);
            spaeter(1.0, [k, r] {
                Lauf& l = *k;
                const double klein = lautstaerke(l.m);
                zug(l, r.center(), 0.0, 12.0);
                spaeter(0.4, [k, klein] { schritt8(k, klein); });
            });
        });
    });
}

void schritt1(AppModell& m, const std::filesystem::path& datei) {
    // The format round trip files a record into the crate.
    if (kisteVerweigert(datei)) return;
    QWidget* fenster = hauptfenster();
    if (!fenster) {
        schreibe(fehler("kein Fenster"), datei);
        return;
    }
    auto k = std::make_shared<Lauf>(Lauf{m, datei, fenster, BPMSchieber::lage(), {}});
    k->e["lageBPM"] = rechteck(k->schieber);
    k->e["lageKnopf"] = rechteck(knopf().value_or(QRectF()));
    vorbereiten(*fenster);
    k->e["bpmVorher"] = bpm(m);
    spaeter(0.4, [k] {
        Lauf& l = *k;
        l.e["aktiv"] = QGuiApplication::applicationState() == Qt::ApplicationActive;
        klick(l, QPointF(l.schieber.left() + 4.5 + (l.schieber.width() - 9.0) * 0.75, l.schieber.center().y()));
    });
    spaeter(0.7, [k] {
        Lauf& l = *k;
        const double b = bpm(l.m);
        l.e["bpmNachKlick"] = b;
        l.e["bpmKlickOk"] = std::abs(b - 165.0) <= 1.5;
        // One point right of the thumb's centre: the press grabs the thumb.
        zug(l, QPointF(spurX(l.schieber, b) + 1.0, l.schieber.center().y()), -10.0, 0.0);
        spaeter(0.3, [k, b] {
            Lauf& l = *k;
            const double c = bpm(l.m);
            const double erwartet = b - 10.0 * 140.0 / (l.schieber.width() - 9.0);
            l.e["bpmNachZug"] = c;
            l.e["bpmZugErwartet"] = erwartet;
            l.e["bpmZugOk"] = std::abs(c - erwartet) <= 1.0;
            const std::optional<QRectF> r = knopf();
            if (!r) {
                l.e["fehler"] = "Regler nicht gefunden";
                schreibe(l.e, l.datei);
                return;
            }
            knopfSchritte(k, *r);
        });
    });
}

}  // namespace

void bedienung(AppModell& modell, std::filesystem::path datei) {
    spaeter(kBedienungVerzoegerung, [&modell, datei] { schritt1(modell, datei); });
}

}  // namespace Selbsttest
