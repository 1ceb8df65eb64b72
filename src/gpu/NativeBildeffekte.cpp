#include "NativeBildeffekte.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include "EffektSchritt.h"
#include "Effekttabelle.h"
#include "Gpuprotokoll.h"
#include "gpu_shader.h"

namespace {

// The prelude's own library: the engine's copy and mix passes.
const Shadertext& vorspannText() {
    static const Shadertext t{&shader::gpu::effektKopie, &shader::gpu::effektMischen};
    return t;
}

Vier systemZufall() {
    static std::mt19937 gen{std::random_device{}()};
    static std::uniform_int_distribution<uint32_t> vert(0, 1u << 24);
    Vier z;
    for (float& x : z) x = static_cast<float>(vert(gen)) * 0x1p-24f;
    return z;
}

constexpr float kVoll = 0.999f;

}  // namespace

NativeBildeffekte::NativeBildeffekte(GPU& gpu, const Effektliste& fabriken) : zufallsQuelle(systemZufall), gpu_(gpu) {
    struct Neu {
        std::string name;
        int platz;
        size_t folge;
    };
    std::vector<Neu> neu;
    for (const Effektfabrik& f : fabriken) {
        std::unique_ptr<NativerEffekt> e = f();
        if (!e) continue;
        std::string name = e->name();
        if (effekte_.count(name)) continue;  // a name is registered once
        neu.push_back({name, effekttabellenPlatz(name), neu.size()});
        effekte_.emplace(name, std::move(e));
        fabriken_.emplace(name, f);
    }
    std::stable_sort(neu.begin(), neu.end(), [](const Neu& a, const Neu& b) {
        const int pa = a.platz < 0 ? 1 << 30 : a.platz;
        const int pb = b.platz < 0 ? 1 << 30 : b.platz;
        return pa < pb;
    });
    for (const Neu& n : neu) reihenfolge_.push_back(n.name);
}

NativeBildeffekte::~NativeBildeffekte() {
    // Jobs on the second queue use the programs that go with the engine.
    gpu_.nebenschlangeSchliessen();
    gpu_.aktivieren();
    if (vertex_) glDeleteShader(vertex_);
}

std::string NativeBildeffekte::kategorie(const std::string& name) const {
    const auto it = effekte_.find(name);
    return it == effekte_.end() ? std::string() : it->second->kategorie();
}

bool NativeBildeffekte::nutztZellen(const std::string& name) const {
    const auto it = effekte_.find(name);
    return it != effekte_.end() && it->second->nutztZellen();
}

EffektOptionen NativeBildeffekte::optionen(const std::string& name) const {
    const auto it = effekte_.find(name);
    return it == effekte_.end() ? EffektOptionen{} : it->second->optionen();
}

NativerEffekt* NativeBildeffekte::effekt(const std::string& name) const {
    const auto it = effekte_.find(name);
    return it == effekte_.end() ? nullptr : it->second.get();
}

void NativeBildeffekte::option(const std::string& effekt, const std::string& schluessel, const std::string& wert) {
    sperre.mit([&] { optionenWahl_[effekt][schluessel] = wert; });
}

void NativeBildeffekte::optionenSetzen(const std::map<std::string, std::map<std::string, std::string>>& werte) {
    sperre.mit([&] {
        for (const auto& [effekt, paare] : werte)
            for (const auto& [k, v] : paare) optionenWahl_[effekt][k] = v;
    });
}

void NativeBildeffekte::naechsteZelle() {
    sperre.mit([&] { zelle_ = (zelle_ + 1) % 9; });
}

int NativeBildeffekte::zelle() {
    return sperre.mit([&] { return zelle_; });
}

void NativeBildeffekte::zelleSetzen(int z) {
    sperre.mit([&] { zelle_ = z; });
}

void NativeBildeffekte::ziehen(std::optional<Vier> vektor) {
    sperre.mit([&] { ziehen_ = vektor; });
}

std::optional<Vier> NativeBildeffekte::ziehvektor() {
    return sperre.mit([&] { return ziehen_; });
}

void NativeBildeffekte::eingangsPufferSetzen(std::shared_ptr<const BGRABild> bild) {
    sperre.mit([&] { eingangsPuffer_ = std::move(bild); });
}

void NativeBildeffekte::einmalMelden(const std::string& text) {
    if (gemeldet_.insert(text).second) Gpuprotokoll::schreibe(text);
}

const BGRABild& NativeBildeffekte::deckend(const BGRABild& bild) {
    const size_t n = static_cast<size_t>(bild.breite) * bild.hoehe * 4u;
    if (bild.daten.size() < n) return bild;  // the upload refuses it
    const uint8_t* d = bild.daten.data();
    uint8_t alle = 255;
    for (size_t i = 3; i < n; i += 4) alle &= d[i];
    if (alle == 255) return bild;
    deckend_ = bild;
    for (size_t i = 3; i < n; i += 4) deckend_.daten[i] = 255;
    return deckend_;
}

namespace {

// One library to compile: the prelude or one effect type's kernels.
struct Auftrag {
    explicit Auftrag(const Shadertext& t) : text(&t) {}
    const Shadertext* text;
    Kernelbibliothek bibliothek;
    std::string fehler;
    bool ok = false;
};

// Compiles every job, spread over helper contexts: the compiler runs on one
// CPU thread per context, and a cold shader cache (first start, a fresh
// home) otherwise keeps the effect list empty for seconds, far longer on a
// busy machine. The calling thread takes jobs too, in its own context, so
// the work finishes even where no second context can be made. `vertex` is
// the caller's vertex stage; each helper compiles its own, so no shader
// object is attached from two threads at once. Once `*abbruch` is set no
// job is taken any more (those compiling finish: the compiler cannot be
// interrupted); false then.
bool allesBauen(const GPU& gpu, std::vector<Auftrag>& auftraege, uint32_t vertex, const std::atomic<bool>* abbruch) {
    std::atomic<size_t> naechster{0};
    std::atomic<bool> abgebrochen{false};
    auto abarbeiten = [&](uint32_t v) {
        for (size_t i; (i = naechster.fetch_add(1)) < auftraege.size();) {
            if (abbruch && abbruch->load(std::memory_order_relaxed)) {
                abgebrochen = true;
                return;
            }
            Auftrag& a = auftraege[i];
            a.ok = a.bibliothek.bauen(*a.text, v, a.fehler);
        }
    };
    const size_t helfer =
        std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u) - 1, auftraege.size() / 4);
    std::vector<std::thread> threads;
    threads.reserve(helfer);
    auto helfen = [&] {
        Nebenkontext kontext(gpu);
        if (!kontext) return;
        std::string text;
        const uint32_t v = vertex ? Programm::stufeUebersetzen(shader::gpu::effektVertex, text) : 0;
        if (vertex && !v) return;
        abarbeiten(v);
        if (v) glDeleteShader(v);
        kontext.fertig();  // the programs are complete before the caller uses them
    };
    for (size_t k = 0; k < helfer; ++k) {
        try {
            threads.emplace_back(helfen);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running and this one do the work
        }
    }
    abarbeiten(vertex);
    for (std::thread& t : threads) t.join();
    return !abgebrochen;
}

}  // namespace

bool NativeBildeffekte::uebersetzen(const std::atomic<bool>* abbruch) {
    std::lock_guard<std::mutex> l(suchSperre_);
    if (uebersetzt_) return true;
    gpu_.aktivieren();
    return bibliothekenLaden(abbruch);
}

bool NativeBildeffekte::bibliothekenLaden(const std::atomic<bool>* abbruch) {
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    vertex_ = Programm::stufeUebersetzen(shader::gpu::effektVertex, text);
    // The prelude first, then one library per effect type in registration order.
    std::vector<Auftrag> auftraege;
    std::vector<std::pair<std::string, std::type_index>> typen;
    if (vertex_) auftraege.emplace_back(vorspannText());
    std::set<std::type_index> gesehen;
    for (const std::string& name : reihenfolge_) {
        const NativerEffekt& e = *effekte_.at(name);
        const std::type_index typ(typeid(e));
        if (!gesehen.insert(typ).second) continue;
        const Shadertext& st = e.shader();
        if (st.empty()) continue;
        auftraege.emplace_back(st);
        typen.emplace_back(name, typ);
    }
    if (!allesBauen(gpu_, auftraege, vertex_, abbruch)) {
        auftraege.clear();  // the finished libraries go with their jobs
        if (vertex_) glDeleteShader(vertex_);
        vertex_ = 0;
        return false;
    }
    uebersetzt_ = true;

    size_t i = 0;
    if (vertex_ && auftraege[i].ok)
        bibliotheken_.push_back(std::move(auftraege[i].bibliothek));
    else
        einmalMelden("Shader prelude: " + (vertex_ ? auftraege[i].fehler : text));
    if (vertex_) ++i;
    for (const auto& [name, typ] : typen) {
        Auftrag& a = auftraege[i++];
        if (a.ok) {
            bibliotheken_.push_back(std::move(a.bibliothek));
        } else {
            shaderFehler_[name] = a.fehler;
            fehler_ = "Shader " + name + ": " + a.fehler;
            kaputteTypen_.insert(typ);
            einmalMelden(*fehler_);
        }
    }
    uebersetzDauer_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

const Programm* NativeBildeffekte::suchen(const std::string& name, Stufe stufe) {
    std::lock_guard<std::mutex> l(suchSperre_);
    auto& cache = stufe == Stufe::fragment ? pipelines_ : computePipelines_;
    if (const auto it = cache.find(name); it != cache.end()) return it->second;
    if (!uebersetzt_) {
        gpu_.aktivieren();
        bibliothekenLaden(nullptr);
    }
    // The latest-registered type that defines the entry wins.
    for (auto it = bibliotheken_.rbegin(); it != bibliotheken_.rend(); ++it) {
        if (const Programm* p = it->finden(name, stufe)) {
            cache.emplace(name, p);
            return p;
        }
    }
    return nullptr;
}

const Programm* NativeBildeffekte::pipeline(const std::string& name) { return suchen(name, Stufe::fragment); }

const Programm* NativeBildeffekte::computePipeline(const std::string& name) { return suchen(name, Stufe::compute); }

bool NativeBildeffekte::rendern(Befehlspuffer& cb, Textur& ziel, const std::vector<std::string>& kette, double zeit,
                                Vier ton, float mischung, const std::vector<float>& anteile) {
    // 1-2: the input picture, on the GPU.
    const std::shared_ptr<const BGRABild> bild = sperre.mit([&] { return eingangsPuffer_; });
    if (!bild || !ziel) return false;
    gpu_.aktivieren();
    // 3 (before the upload, which it would waste): the registered effects of the chain.
    std::vector<NativerEffekt*> effekte;
    for (const std::string& n : kette)
        if (NativerEffekt* e = effekt(n)) effekte.push_back(e);
    if (effekte.empty()) return false;

    // 8-9 (before the upload, which may go straight into the first of them): intermediates.
    bool teilweise = false;
    for (size_t i = 0; i < effekte.size() && i < anteile.size(); ++i)
        if (std::isnan(anteile[i]) || anteile[i] < kVoll) teilweise = true;
    const bool gemischt = mischung < kVoll;
    const size_t n = teilweise ? 4 : (gemischt ? 3 : 2);
    if (zwischen_.size() < n || !zwischen_[0].passt(ziel)) {
        zwischen_.clear();
        for (size_t i = 0; i < n; ++i) {
            Textur t = gpu_.zielTextur(ziel.breite(), ziel.hoehe());
            if (!t) break;
            zwischen_.push_back(std::move(t));
        }
    }
    const bool zwischenDa = zwischen_.size() >= n;
    Textur* s = zwischenDa ? (gemischt ? &zwischen_[2] : &zwischen_[0]) : nullptr;

    // 11 (the start copy) folded into the upload where the picture has the
    // target's size: the copy's linear read at a pixel centre of a picture
    // of its own size gives the texel itself (checked on llvmpipe over some
    // 2,900 sizes), so the picture uploaded with opaque alpha into the
    // chain's first texture holds the copy's very bytes, without its pass.
    const auto hochStart = std::chrono::steady_clock::now();
    const bool direkt = s && s->passt(bild->breite, bild->hoehe);
    if (direkt) {
        if (!s->hochladen(deckend(*bild))) {
            einmalMelden("input picture cannot be uploaded");
            return false;
        }
    } else {
        if (!eingangTextur_.passt(bild->breite, bild->hoehe))
            eingangTextur_ = gpu_.zielTextur(bild->breite, bild->hoehe);
        if (!eingangTextur_ || !eingangTextur_.hochladen(*bild)) {
            einmalMelden("input picture cannot be uploaded");
            return false;
        }
    }
    if (genauMessen) gpu_.warten();
    hochladeDauer_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - hochStart).count();

    // 4-6: a new chain, time going back or a gap over a second restart the effects.
    const bool neueKette = kette != letzteKette_;
    if (neueKette) {
        sperre.mit([&] { zelle_ = 0; });
        ++kettenWechsel_;
    }
    if (neueKette || letzteZeit_ > zeit || zeit - letzteZeit_ > 1.0)
        for (NativerEffekt* e : effekte) e->aktivieren();
    letzteKette_ = kette;
    letzteZeit_ = zeit;

    // 7: requested options that changed.
    const auto wahl = sperre.mit([&] { return optionenWahl_; });
    for (NativerEffekt* e : effekte) {
        const auto it = wahl.find(e->name());
        if (it == wahl.end()) continue;
        for (const auto& [k, v] : it->second) {
            auto& gesetzt = optionenGesetzt_[e->name()];
            if (const auto g = gesetzt.find(k); g != gesetzt.end() && g->second == v) continue;
            e->option(k, v);
            gesetzt[k] = v;
        }
    }

    const auto anteil = [&](size_t i) -> std::optional<float> {
        if (i >= anteile.size()) return std::nullopt;
        const float a = anteile[i];
        return (std::isnan(a) || a < 0.0f) ? 0.0f : a;
    };

    // 10: the record.
    bildNummer_ = static_cast<int32_t>(static_cast<uint32_t>(bildNummer_) + 1u);  // wraps
    EffektUniforms u;
    u.groesse = {static_cast<float>(ziel.breite()), static_cast<float>(ziel.hoehe())};
    u.zeit = static_cast<float>(zeit);
    u.bild = bildNummer_;
    u.pegel = ton[0];
    u.bass = ton[1];
    u.mitte = ton[2];
    u.hoehen = ton[3];

    if (!zwischenDa) {
        // No room for the chain: show the input unchanged rather than stale content.
        zwischen_.clear();
        einmalMelden("intermediate textures cannot be made; the picture passes unchanged");
        EffektSchritt kopie(cb, gpu_, eingangTextur_, ziel, u, *this, nullptr);
        kopie.zeichnen("effektKopie");
        return true;
    }

    // 11: the start copy (scaled to the target), unless the upload made it.
    Textur* z1 = &zwischen_[0];
    Textur* z2 = &zwischen_[1];
    Textur* z4 = teilweise ? &zwischen_[3] : nullptr;
    if (!direkt) {
        EffektSchritt kopie(cb, gpu_, eingangTextur_, *s, u, *this, nullptr);
        kopie.zeichnen("effektKopie");
    }
    Textur* c = s;

    // 12: the effects.
    for (size_t i = 0; i < effekte.size(); ++i) {
        NativerEffekt& e = *effekte[i];
        Textur* t = (i + 1 == effekte.size() && !gemischt) ? &ziel : (c == z1 ? z2 : z1);
        u.zufall = zufallsQuelle ? zufallsQuelle() : Vier{};
        const std::optional<float> a = anteil(i);
        const bool voll = !a || *a >= kVoll;
        Textur& wohin = voll ? *t : *z4;
        EffektSchritt schritt(cb, gpu_, *c, wohin, u, *this, i == 0 ? bild.get() : nullptr);
        if (!uebersetzt_) bibliothekenLaden(nullptr);
        if (kaputteTypen_.count(std::type_index(typeid(e))))
            schritt.durchreichen();  // a type that did not compile shows its input
        else
            e.rendern(schritt);
        if (!voll) {
            EffektSchritt mix(cb, gpu_, *c, *t, u, *this, nullptr);
            mix.zeichnen("effektMischen", nullptr, std::vector<const Textur*>{c, z4}, Vier{*a, 0, 0, 0});
        }
        c = t;
    }

    // 13: overall strength.
    if (gemischt) {
        const float m = (std::isnan(mischung) || mischung < 0.0f) ? 0.0f : mischung;
        EffektSchritt mix(cb, gpu_, *s, ziel, u, *this, nullptr);
        mix.zeichnen("effektMischen", nullptr, std::vector<const Textur*>{s, c}, Vier{m, 0, 0, 0});
    }
    // 14: the input stays alive until the GPU has finished with it.
    cb.beiAbschluss([bild] {});
    return true;
}

std::optional<std::string> NativeBildeffekte::vorlagen() {
    std::error_code f;
    const std::filesystem::path programm = std::filesystem::read_symlink("/proc/self/exe", f);
    if (f) return std::nullopt;
    const std::filesystem::path ordner = programm.parent_path();
    for (const auto& kandidat : {ordner / "Bildeffekte", ordner / ".." / "share" / "vindora" / "Bildeffekte"}) {
        if (std::filesystem::exists(kandidat / "matrix_agent.png", f)) return kandidat.lexically_normal().string();
    }
    return std::nullopt;
}
