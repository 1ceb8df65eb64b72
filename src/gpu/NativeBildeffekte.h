#pragma once
// The effect engine: makes every effect once, compiles the kernels of all
// effect types on the first kernel request, keeps the programs by entry
// name, and renders a chain of named effects from the input picture into a
// target at per-effect strengths and an overall strength.
//
// Threads: `rendern`, the kernel look-ups and compilation run on the one
// thread that holds the GL context (the effect worker's); compilation
// borrows helper threads with shared contexts until it returns. Once
// compiled, the look-ups may also come from the GPU's second queue (they
// take a lock of their own). `sperre` guards
// only the input picture, the cell index, the drag vector and the requested
// options, whose setters other threads may call.
//
// Registration order is the order of the effect menu table (Effekttabelle),
// whatever order the factories come in; names the table does not know
// follow in the order given.

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "BGRABild.h"
#include "Befehlspuffer.h"
#include "EffektUniforms.h"
#include "GPU.h"
#include "Kernelbibliothek.h"
#include "NativerEffekt.h"
#include "Sperre.h"
#include "Textur.h"

class NativeBildeffekte {
public:
    NativeBildeffekte(GPU& gpu, const Effektliste& fabriken);
    ~NativeBildeffekte();

    // ---- Registry ----
    const std::vector<std::string>& namen() const { return reihenfolge_; }
    bool hat(const std::string& name) const { return effekte_.count(name) > 0; }
    std::string kategorie(const std::string& name) const;
    bool nutztZellen(const std::string& name) const;
    EffektOptionen optionen(const std::string& name) const;
    // The registered instance (for tests and the bench), or null.
    NativerEffekt* effekt(const std::string& name) const;

    // ---- Setters other threads may call (under sperre) ----
    void option(const std::string& effekt, const std::string& schluessel, const std::string& wert);
    void optionenSetzen(const std::map<std::string, std::map<std::string, std::string>>& werte);
    void naechsteZelle();
    void ziehen(std::optional<Vier> vektor);
    std::optional<Vier> ziehvektor();
    void eingangsPufferSetzen(std::shared_ptr<const BGRABild> bild);

    // ---- Shared values the effects read ----
    int zelle();
    void zelleSetzen(int z);
    int kettenWechsel() const { return kettenWechsel_; }
    const TonDetails& tonDetails() const { return tonDetails_; }
    void tonDetailsSetzen(TonDetails t) { tonDetails_ = std::move(t); }
    std::function<Vier()> zufallsQuelle;
    Sperre sperre;

    // ---- Kernels ----
    // The fragment program of that entry (linked with the prelude's vertex
    // stage), or null; compiles everything on the first request.
    const Programm* pipeline(const std::string& name);
    const Programm* computePipeline(const std::string& name);
    const std::optional<std::string>& fehler() const { return fehler_; }
    const std::map<std::string, std::string>& shaderFehler() const { return shaderFehler_; }
    // Compiles every kernel unless that was done; true once done. When
    // `*abbruch` turns true (another thread: the program quits) it stops
    // taking kernels, keeps none and returns false; a later call starts over.
    bool uebersetzen(const std::atomic<bool>* abbruch = nullptr);
    // Seconds the one-time compilation took (0 before it ran).
    double uebersetzDauer() const { return uebersetzDauer_; }

    // ---- Rendering ----
    // Encodes the chain from the current input picture into `ziel`. False
    // when nothing was encoded (no input, no registered effect in the chain).
    bool rendern(Befehlspuffer& cb, Textur& ziel, const std::vector<std::string>& kette, double zeit, Vier ton,
                 float mischung, const std::vector<float>& anteile);
    // Number of intermediate textures held now (2, 3 or 4 after a render).
    size_t zwischenAnzahl() const { return zwischen_.size(); }
    const Textur* zwischenTextur(size_t i) const { return i < zwischen_.size() ? &zwischen_[i] : nullptr; }
    // When set, the upload waits for the GPU and its time is kept (bench).
    bool genauMessen = false;
    double letzteHochladeDauer() const { return hochladeDauer_; }

    // The effect template folder "Bildeffekte" beside the program (or in the
    // source tree during development), when it holds "matrix_agent.png".
    static std::optional<std::string> vorlagen();

private:
    bool bibliothekenLaden(const std::atomic<bool>* abbruch);
    const Programm* suchen(const std::string& name, Stufe stufe);
    void einmalMelden(const std::string& text);
    // The picture with alpha 255: itself when it is opaque, else a copy.
    const BGRABild& deckend(const BGRABild& bild);

    GPU& gpu_;
    std::map<std::string, std::unique_ptr<NativerEffekt>> effekte_;
    std::map<std::string, Effektfabrik> fabriken_;
    std::vector<std::string> reihenfolge_;
    std::mutex suchSperre_;  // the two caches and the first compilation
    std::map<std::string, const Programm*> pipelines_;
    std::map<std::string, const Programm*> computePipelines_;
    std::shared_ptr<const BGRABild> eingangsPuffer_;
    Textur eingangTextur_;
    BGRABild deckend_;
    std::vector<Textur> zwischen_;
    int32_t bildNummer_ = 0;
    std::vector<std::string> letzteKette_;
    double letzteZeit_ = -1.0;
    std::optional<std::string> fehler_;
    int zelle_ = 0;
    int kettenWechsel_ = 0;
    std::optional<Vier> ziehen_;
    TonDetails tonDetails_;
    std::map<std::string, std::map<std::string, std::string>> optionenWahl_;
    std::map<std::string, std::map<std::string, std::string>> optionenGesetzt_;
    std::vector<Kernelbibliothek> bibliotheken_;
    uint32_t vertex_ = 0;
    bool uebersetzt_ = false;
    double uebersetzDauer_ = 0.0;
    std::map<std::string, std::string> shaderFehler_;
    std::set<std::type_index> kaputteTypen_;
    std::set<std::string> gemeldet_;
    double hochladeDauer_ = 0.0;
};
