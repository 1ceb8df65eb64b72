#pragma once
// The frame of every face effect. Per frame the loop makes a small working
// copy of the input on the GPU ("klein", at most 512 px on the long side),
// gets a CPU working image (from the input picture when the step carries it,
// else from a read-back of "klein" one frame late), lets the tracker follow
// the 28 face points, cuts a crop box around the face and asks the concrete
// effect to draw the crop into "bild" and "alpha", which it composites back
// into the full-size output. The effect time runs in a loop of `zyklus`
// seconds from the moment the face was first followed.
//
// Threads: everything runs on the thread that renders (the effect worker's),
// except the read-back's completion handler, which runs when the frame's
// command buffer completes and hands its picture over under `sperre` in a
// state it shares with the effect (held weakly, so the effect may go first).
// Face detection runs on the tracker's serial worker ("gesichter.erkennung")
// and is never waited for.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Arbeiter.h"
#include "ArbeitsBild.h"
#include "EffektSchritt.h"
#include "GesichtsPunkte.h"
#include "GesichtsQuelle.h"
#include "GesichtsVerfolger.h"
#include "NativerEffekt.h"
#include "Puffer.h"
#include "Sperre.h"
#include "Textur.h"

// The per-crop record the effects give their kernels: 25 four-float records
// (box, geo1, geo2, eight parameters, the 28 points two per record), 400 bytes.
struct GDaten {
    Vier box{};
    Vier geo1{};
    Vier geo2{};
    std::vector<Vier> p;        // exactly eight
    std::vector<Punkt> punkte;  // the first 28 are packed; missing ones are 0

    // box = (x0, y0, x1 - x0, y1 - y0); geo1/geo2 from the geometry of the
    // points (zeros with fewer than 28); eight zero parameters.
    static GDaten aus(const GesichtsPunkte::Ausschnitt& box, const std::vector<Punkt>& punkte);
    // The packed record as floats (100 of them).
    std::vector<float> gepackt() const;
    // A new buffer holding the packed record; empty when it cannot be made.
    Puffer puffer() const;
};

// The Gaussian weights of the blur: [radius, w(-radius) ... w(radius)], with
// 3 sigma on each side for 8-bit pictures and 4 sigma otherwise.
std::vector<float> gaussGewichte(double sigma, bool uint8);

// The float list of the mesh warp: (count, 0, 0, 0), then per kept triangle
// the three target corners rounded to whole pixels and the affine rows that
// send the target triangle to the source triangle. Triangles with (nearly)
// collinear target corners or an index outside either list are left out.
std::vector<float> netzDreiecke(const std::vector<Punkt>& von, const std::vector<Punkt>& zu,
                                const std::vector<Dreieck>& dreiecke);

class GesichtsSchleife : public NativerEffekt {
public:
    // The program's tracker: the standard face source on the process worker.
    GesichtsSchleife();
    // A tracker on an injected source and worker (tests; the worker must outlive the effect).
    GesichtsSchleife(std::shared_ptr<GesichtsQuelle> quelle, Arbeiter& arbeiter);
    ~GesichtsSchleife() override;

    // ---- The parameters a face effect overrides. ----
    virtual float rand() const { return 0.35f; }
    virtual double zyklus() const { return 10.0; }
    virtual int minimum() const { return 16; }
    virtual std::string praefix() const { return "gs"; }

    // ---- NativerEffekt: what every face effect shares. ----
    void rendern(EffektSchritt& s) override { rendernSchleife(s); }
    void aktivieren() override;
    EffektOptionen optionen() const override { return {}; }
    void option(const std::string&, const std::string&) override {}
    bool nutztZellen() const override { return false; }

    // The whole frame of a face effect.
    void rendernSchleife(EffektSchritt& s);

    // Kernel function name: praefix + "_" + name.
    std::string k(const std::string& name) const { return praefix() + "_" + name; }
    std::optional<GesichtsPunkte::Ausschnitt> ausschnitt(const std::vector<Punkt>& punkte) const;
    // The effect time in 0...zyklus, none while no face is followed.
    std::optional<double> schleifenzeit(double jetzt) const;

    // The effect clock in seconds (default Zeit::jetzt); the tracker reads it too.
    std::function<double()> uhr;
    GesichtsVerfolger verfolger;
    std::pair<int, int> arbeit{0, 0};  // current working size

protected:
    // ---- Hooks. ----
    // On a frame gap and from aktivieren.
    virtual void zustandZuruecksetzen() {}
    // Every frame with the frame's points (none without a face) and the clock time.
    virtual void beobachten(EffektSchritt& s, const std::optional<std::vector<Punkt>>& punkte, double jetzt) {}
    // Only with a crop: points in crop coordinates, the box, the effect time.
    // Writes "bild" and the red channel of "alpha" inside the box and returns
    // true to have them composited.
    virtual bool abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte, const GesichtsPunkte::Ausschnitt& box,
                           double t) {
        return false;
    }

    // ---- GPU helpers for the effects. ----
    // The texture cached under `name`, remade when its size or format differs
    // (default size the working size; default format rgba32f for "bild" and
    // "R", rgba16f otherwise). Null, with one log line, when it cannot be made.
    Textur* textur(const std::string& name, std::optional<Texturformat> format = std::nullopt,
                   std::optional<int> breite = std::nullopt, std::optional<int> hoehe = std::nullopt);
    // The cached texture of that name, or null.
    Textur* vorhanden(const std::string& name);
    // The working copy, or null before the first frame made it.
    Textur* klein() { return vorhanden("klein"); }
    // n zeroed 32-bit counters in a new buffer.
    static Puffer zaehler(int n);
    // Separable Gaussian of `bereich` (x, y, width, height) from `von` through
    // `hilf` into `nach`. With `teil` (x, y, width, height inside the region)
    // only that part of `nach` is written, with the same values.
    void weich(EffektSchritt& s, const Textur& von, Textur& hilf, Textur& nach, Vier bereich, double sigma, bool uint8,
               std::optional<std::array<int, 4>> teil = std::nullopt);
    // Piecewise-affine warp of `quelle` (region `bereich`) from the points `von`
    // onto `zu` inside `box` (x0, y0, width, height) of `nach`.
    void netz(EffektSchritt& s, const Textur& quelle, Vier bereich, Textur& nach, const Puffer& daten, Vier box,
              const std::vector<Punkt>& von, const std::vector<Punkt>& zu, const std::vector<Dreieck>& dreiecke);
    // One log line per distinct text for this effect.
    void einmalMelden(const std::string& text);

private:
    // The read-back shared with the completion handlers.
    struct Rueckgabe {
        Sperre sperre;
        std::shared_ptr<const ArbeitsBild> bild;  // under sperre
    };

    std::shared_ptr<const ArbeitsBild> arbeitsbild(EffektSchritt& s, Textur& klein);

    std::optional<int32_t> letztesBild_;
    std::map<std::string, Textur> texturen_;
    std::shared_ptr<Rueckgabe> rueck_;
    std::vector<std::shared_ptr<Puffer>> stapel_;
    int stapelIndex_ = 0;
    std::vector<std::string> gemeldet_;
};
