#pragma once
// The application's one door into the effects library: picture in, picture
// out. The effect worker makes one object on its own thread (which then
// holds the GL context), calls `vorbereiten` once to compile every kernel,
// publishes `liste` for the effect menu, and calls `anwenden` per frame.
// Every call comes from that one thread; the object has no lock of its own.
//
// No GPU device: the constructor throws GPUFehler; the caller then offers no
// effects (an empty list, a disabled menu) and runs on.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BGRABild.h"
#include "Befehlspuffer.h"
#include "GPU.h"
#include "NativeBildeffekte.h"

class Videoeffekte {
public:
    // One visible menu entry.
    struct Eintrag {
        std::string name;       // the registry key, passed back to anwenden
        std::string titel;      // the title shown
        std::string kategorie;  // the menu group
        bool operator==(const Eintrag&) const = default;
    };
    // One group of the menu: its category and entries in list order.
    struct Gruppe {
        std::string kategorie;
        std::vector<Eintrag> eintraege;
        bool operator==(const Gruppe&) const = default;
    };
    // Split of the last anwenden in seconds: upload, GPU work, read-back.
    struct Messung {
        double hochladen = 0.0;
        double rechnen = 0.0;
        double auslesen = 0.0;
    };

    // Names the menu leaves out and anwenden refuses.
    static const std::set<std::string>& weggelassen();
    // Registry name -> shown title, for the six renamed effects.
    static const std::map<std::string, std::string>& umbenannt();
    // The menu's groups: categories in order of first appearance.
    static std::vector<Gruppe> gruppieren(const std::vector<Eintrag>& liste);

    explicit Videoeffekte(const Effektliste& fabriken);  // throws GPUFehler
    ~Videoeffekte();

    // Compiles every kernel once (noticeable time); before publishing the
    // list. False when `*abbruch` (set by another thread) stopped it first.
    bool vorbereiten(const std::atomic<bool>* abbruch = nullptr);
    // The registered effects in order, without the hidden ones.
    std::vector<Eintrag> liste() const;
    // The last kernel compile error ("Shader <name>: <description>").
    const std::optional<std::string>& fehler() const { return nativ_->fehler(); }

    // Renders `effekt` over `bild` at strength `staerke` (limited to 0...1,
    // not-a-number counts as 1) at time `zeit` (seconds) with `ton`
    // (pegel, bass, mitte, hoehen) and `details` (the recent samples the
    // oscilloscope traces; empty lists: none). The result has the picture's
    // size and is opaque; nothing for an unknown or hidden name, an empty
    // picture or a GPU failure. Blocks until the GPU has finished.
    std::optional<BGRABild> anwenden(const BGRABild& bild, const std::string& effekt, float staerke, double zeit,
                                     Vier ton, TonDetails details = {});

    NativeBildeffekte& nativ() { return *nativ_; }
    GPU& gpu() { return *gpu_; }
    // When set, every phase waits for the GPU so that letzteMessung splits
    // the frame truly (bench only; it costs a little time).
    void genauMessen(bool an) { nativ_->genauMessen = an; }
    const Messung& letzteMessung() const { return messung_; }

private:
    bool puffer(int breite, int hoehe);

    std::unique_ptr<GPU> gpu_;
    std::unique_ptr<NativeBildeffekte> nativ_;
    Textur ziel_;
    std::shared_ptr<BGRABild> eingang_;
    Messung messung_;
};
