#pragma once
// The base of the transformation effects ("Verwandlungen"). It implements
// the effect contract once for the family and runs what they share: it
// notices when the effect must start over (first frame, a gap in the frame
// counter, a new output size), freezes the picture at a reduced working size,
// has the frozen picture analysed off the render thread (person mask and face,
// else a GrabCut contour), takes the prepared scene over, uploads it, and then
// lets the concrete effect draw a timed transformation of the person into
// `ergebnis`. While nobody is in the picture it shows the live picture with a
// hint and waits; it teaches the shared background plate from live frames and
// renews the scene's background when the plate has moved on.
//
// Phases of one scene (`phase()`):
//   analyse      frozen picture shown while the analysis runs
//   beobachten   nobody found: live picture with the hint, live checks count sightings
//   spielen      a person: `zeichnenLive` draws at t = now - gestartet, shown by <px>_ausgabe
//   still        a scene without a person: the frozen picture until the next restart
// Two consecutive live checks that see a person end watch mode with a new freeze.
//
// Threads:
// - `rendern` and everything it calls run on the thread that renders the chain
//   (the GL context's), one frame at a time. So do `einrichten`,
//   `zeichnenLive` and `zuruecksetzen`.
// - The frame's completion handlers run on that thread after the GPU has
//   finished the frame; they read the frozen or live picture back and queue a
//   job. Jobs run on the serial queues "vw-analyse" (analysis, background
//   renewal) and "vw-live" (live checks) of `VwDienste`, shared by every
//   transformation: `mitWarten`, `vorbereiten` and `zusatzVorbereiten` run
//   there and must touch no render-thread state.
// - Jobs reach the effect only through a shared mailbox (`sperre` guards the
//   generation and the result fields, held only around their reads and
//   writes, never across a job or a GPU call). A job that outlives its effect
//   finds the effect gone and stops; destroying an effect waits for a job
//   that is using it at that moment (see `beenden`).
// - A generation counter, raised by every restart and every freeze, drops
//   analysis and renewal results of jobs started before.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NativerEffekt.h"
#include "Sperre.h"
#include "Textur.h"
#include "VwDienste.h"
#include "VwGPU.h"
#include "VwVision.h"
#include "VwVorbereiten.h"

class EffektSchritt;

class VwVerwandlung : public NativerEffekt {
public:
    enum class Phase { keine, analyse, beobachten, spielen, still };

    VwVerwandlung();
    ~VwVerwandlung() override;
    VwVerwandlung(const VwVerwandlung&) = delete;
    VwVerwandlung& operator=(const VwVerwandlung&) = delete;

    // ---- The effect contract ----
    std::string name() const override { return ""; }
    std::string kategorie() const override { return "Verwandlungen"; }
    const Shadertext& shader() const override;
    // The frame template; render thread.
    void rendern(EffektSchritt& s) override;
    // A chain change does not restart a transformation; the frame counter does.
    void aktivieren() override {}
    EffektOptionen optionen() const override { return {}; }
    void option(const std::string&, const std::string&) override {}
    bool nutztZellen() const override { return false; }

    // ---- Overridable members ----
    // Kernel prefix: the shared entries are px + "_flaeche", "_live", "_szene", "_ausgabe", "_gauss".
    virtual std::string px() const { return ""; }
    // Whether an analysis that finds nobody leads to watch mode (analysis queue).
    virtual bool mitWarten() const { return true; }
    // Whether live checks teach the background plate.
    virtual bool nutztPlatte() const { return true; }
    // Subclass data for a prepared scene with a person; analysis queue.
    virtual std::shared_ptr<const VwZusatz> zusatzVorbereiten(const VwVorbereitung& v);
    // Once, when a scene with a person has been taken over and uploaded.
    virtual void einrichten(EffektSchritt& s, const VwVorbereitung& v);
    // Every frame of the play phase: draw into `ergebnis` (0..255) and
    // optionally set `ausgabeText`. True when `ergebnis` holds this frame;
    // false shows the frozen picture instead (nothing to draw, or a resource
    // missing), never stale content.
    virtual bool zeichnenLive(EffektSchritt& s, double t);
    // On every restart and every freeze, after the base dropped its scene.
    virtual void zuruecksetzen();
    // Whether a background renewal may replace `hgTex` now.
    virtual bool vorbereitet() const { return true; }
    // The textures a scene of working size b x h will take from `vorrat`
    // (the base's scene textures, then the subclass's working textures);
    // made ahead while the analysis runs.
    virtual std::vector<VwVorrat::Art> vorratArten(int b, int h) const;
    // The frozen bytes and the vision result to a prepared scene; analysis
    // queue. None means nobody (watch mode).
    virtual std::optional<VwVorbereitung> vorbereiten(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                      const VwVision::Ergebnis& ergebnis);

    // ---- For tests and the benchmark ----
    // Working size for an output: m = min(400 / h, 512 / max(w, h), 1);
    // (max(1, round(w m)), max(1, round(h m))), half away from zero.
    static std::pair<int, int> arbeitsGroesse(int w, int h);
    // Puts another set of services in place (before the first frame).
    void diensteSetzen(std::shared_ptr<const VwDienste> d);
    Phase phase() const;
    int64_t generationJetzt();
    int gesehen() const { return personGesehen_; }
    int hinweiseGezeichnet() const { return hinweiseGezeichnet_; }
    int plattenStand() const { return plattenVersion; }
    const VwVorbereitung* szene() const { return v.get(); }
    const VwVorrat& vorratJetzt() const { return vorrat; }
    const std::pair<int, int>& arbeitsmass() const { return intern; }

protected:
    // The steps of `rendern`.
    virtual void neuStart();
    virtual void einfrieren(EffektSchritt& s);
    virtual void abholen(EffektSchritt& s);
    virtual void hintergrundLernen(EffektSchritt& s);
    virtual void hintergrundNeu();

    Sperre& sperre();
    const VwDienste& dienste();
    // Smoothstep of x clamped to 0..1: x x (3 - 2 x), for the timelines.
    static double glatt(double x);
    // Cuts the jobs off from the effect, waiting for one that uses it now.
    // Every concrete transformation calls it first in its destructor, so no
    // job calls a hook of a half-destroyed object.
    void beenden();
    // One log line per effect object for a resource that cannot be made.
    void einmalMelden(const std::string& text);

    // Visible to subclasses (render thread).
    std::pair<int, int> groesse{0, 0};  // output size of the last frame
    std::pair<int, int> intern{0, 0};   // working size
    std::shared_ptr<Textur> szeneTex;   // frozen scene at working size (0..1)
    std::shared_ptr<const std::vector<std::uint8_t>> szeneRGB;
    std::shared_ptr<Textur> liveTex;    // latest live frame at working size
    std::shared_ptr<const std::vector<std::uint8_t>> liveRGB;
    std::shared_ptr<VwVorbereitung> v;  // the prepared scene in use
    bool bereit = false;
    bool beobachten = false;
    double gestartet = 0.0;
    int plattenVersion = 0;
    Textur ergebnis;                    // rgba16f at `intern`, colours 0..255
    const Textur* ausgabeText = nullptr;  // optional overlay (premultiplied), set in zeichnenLive
    Textur maskeTex, tiefeTex, hgTex, umgebungTex, raumTex;
    VwRing ring;                        // per-frame parameter buffers of the subclass
    VwVorrat vorrat;                    // the next scene's textures, made ahead

private:
    struct Postfach;

    void szeneTexturenFallen();
    void szeneHochladen(const VwVorbereitung& szene);
    void hinweisZeichnen();

    std::shared_ptr<Postfach> post_;
    std::shared_ptr<const VwDienste> dienste_;
    int32_t letztesBild_ = -10;
    bool analyseLaeuft_ = false;
    int personGesehen_ = 0;
    bool liveLaeuft_ = false;
    double liveZeit_ = -1.0;
    int hgVersion_ = -1;
    double hgZeit_ = 0.0;
    bool hgLaeuft_ = false;
    Textur hinweis_;
    bool hinweisVersucht_ = false;
    int hinweiseGezeichnet_ = 0;
    bool gemeldet_ = false;
    bool vorratFuellen_ = false;  // from the frame after a freeze until the scene arrives
};
