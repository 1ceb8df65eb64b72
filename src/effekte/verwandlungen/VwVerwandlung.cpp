/*
 * Runs a transformation as a state machine on the render thread. `rendern` freezes a picture, lets
 * a worker analyse it, and then plays the effect, shows the still, or watches the live input until
 * a person is seen and freezes again. Slow work goes from a GPU completion handler to a worker
 * queue, and its results come back through the mailbox `Postfach`, which later frames empty
 * without waiting. A generation number, raised at each restart and freeze, makes late scene and
 * background results drop out. Live checks run beside this and feed the learned background plate.
 */
#include "VwVerwandlung.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <shared_mutex>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "NativVerwandlungen.h"
#include "VwHinweis.h"
#include "Zeit.h"

// What the jobs share with the effect. `lebt` keeps the effect from going
// away while a job uses it; the mailbox fields are guarded by `sperre`.
struct VwVerwandlung::Postfach {
    std::shared_mutex lebt;
    // Null once the effect is gone. Jobs hold the mailbox weakly and must take `lebt` before they
    // look here.
    VwVerwandlung* effekt = nullptr;

    Sperre sperre;
    // A job remembers the value it started with; scene and background results are stored only
    // while it still matches.
    int64_t generation = 0;
    // Absent: nothing delivered; present and empty: nobody; else the scene.
    std::optional<std::shared_ptr<VwVorbereitung>> analyse;
    // Absent: nothing delivered; present and empty: no mask could be made.
    std::optional<std::optional<bool>> liveErgebnis;
    std::optional<VwFeld> hgNeu;
    // Written under the same lock as `analyse`, so the bytes belong to the delivered scene.
    std::shared_ptr<const std::vector<std::uint8_t>> szeneRGBPost;
    std::shared_ptr<const std::vector<std::uint8_t>> liveRGBPost;
};

namespace {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Live checks at most this often, and a person counts above this share.
constexpr double kLiveAbstand = 0.3;
constexpr double kVwVerwandlungPersonAnteil = 0.03;
// Texture memory made ahead per frame of the analysis (two full-size float
// textures at the working size of a 384 x 288 picture).
constexpr std::size_t kVorratJeBild = std::size_t{4} << 20;
// Background renewals at most this often.
constexpr double kHgAbstand = 1.0;
// The vision service needs a short side of 120 and a long side of 240.
constexpr int kVisionKurz = 120;
constexpr int kVisionLang = 240;

Textur bildTextur(int b, int h) { return VwGPU::platz(Texturformat::bgra8, b, h); }

}  // namespace

VwVerwandlung::VwVerwandlung() : post_(std::make_shared<Postfach>()) { post_->effekt = this; }

// Subclass parts are already destroyed when this runs. A subclass whose overrides a job may call
// therefore has to call `beenden` in its own destructor; the second call here only sets the
// pointer to null again.
VwVerwandlung::~VwVerwandlung() { beenden(); }

void VwVerwandlung::beenden() {
    // Waits for a job that uses the effect right now; later jobs find it gone.
    std::unique_lock<std::shared_mutex> halt(post_->lebt);
    post_->effekt = nullptr;
}

const Shadertext& VwVerwandlung::shader() const {
    static const Shadertext leer;
    return leer;
}

std::shared_ptr<const VwZusatz> VwVerwandlung::zusatzVorbereiten(const VwVorbereitung&) { return nullptr; }
void VwVerwandlung::einrichten(EffektSchritt&, const VwVorbereitung&) {}
bool VwVerwandlung::zeichnenLive(EffektSchritt&, double) { return false; }

// Format and size must equal what `szeneHochladen` asks for, because the store hands out only an
// exact match and otherwise makes a new texture in the takeover frame. Two equal entries mean two
// textures.
std::vector<VwVorrat::Art> VwVerwandlung::vorratArten(int b, int h) const {
    // Mask, relief, background, environment and room (szeneHochladen).
    return {{Texturformat::r32f, b, h},
            {Texturformat::r32f, b, h},
            {Texturformat::rgba32f, b, h},
            {Texturformat::rgba32f, 512, 256},
            {Texturformat::rgba32f, 512, 256}};
}

void VwVerwandlung::zuruecksetzen() {}

Sperre& VwVerwandlung::sperre() { return post_->sperre; }

const VwDienste& VwVerwandlung::dienste() {
    if (!dienste_) dienste_ = VwDienste::standard();
    return *dienste_;
}

void VwVerwandlung::diensteSetzen(std::shared_ptr<const VwDienste> d) { dienste_ = std::move(d); }

int64_t VwVerwandlung::generationJetzt() {
    return post_->sperre.mit([&] { return post_->generation; });
}

// The order matters: watch mode keeps `szeneTex` set, so it has to be tested before the analysis
// phase. A scene with an empty frame counts as a still.
VwVerwandlung::Phase VwVerwandlung::phase() const {
    if (beobachten) return Phase::beobachten;
    if (bereit && v) return v->rahmen.b > 0 ? Phase::spielen : Phase::still;
    if (szeneTex) return Phase::analyse;
    return Phase::keine;
}

// Smooth step with zero slope at both ends; 0.25 gives 0.15625.
double VwVerwandlung::glatt(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

// Fits the picture into 512 on the longer side and 400 in height, never enlarging: 1920 x 1080
// becomes 512 x 288, and 1080 x 1920 becomes 225 x 400.
std::pair<int, int> VwVerwandlung::arbeitsGroesse(int w, int h) {
    const double wd = std::max(1, w);
    const double hd = std::max(1, h);
    const double m = std::min(400.0 / hd, std::min(512.0 / std::max(wd, hd), 1.0));
    return {std::max(1, static_cast<int>(std::round(wd * m))), std::max(1, static_cast<int>(std::round(hd * m)))};
}

// One flag serves all messages, so only the first problem of an effect object is logged and a
// lasting one does not fill the log every frame.
void VwVerwandlung::einmalMelden(const std::string& text) {
    if (gemeldet_) return;
    gemeldet_ = true;
    Gpuprotokoll::schreibe(name() + ": " + text);
}

// ---- The frame template ----

void VwVerwandlung::rendern(EffektSchritt& s) {
    const int w = s.ziel.breite();
    const int h = s.ziel.hoehe();
    const int32_t bild = s.u.bild;
    // The engine's counter wraps; so does the expected next value.
    const auto erwartet = static_cast<int32_t>(static_cast<uint32_t>(letztesBild_) + 1u);
    // A gap in the frame counter means the effect was not drawn in between, so its frozen scene is
    // out of date. A new output size invalidates the working size, the result texture and the
    // hint.
    if (bild != erwartet || groesse != std::pair{w, h}) {
        neuStart();
        groesse = {w, h};
        intern = arbeitsGroesse(w, h);
        ergebnis = VwGPU::platz(Texturformat::rgba16f, intern.first, intern.second);
        hinweis_ = Textur();
        hinweisVersucht_ = false;
    }
    letztesBild_ = bild;

    // Runs before the watch-mode branch, so a sighting delivered now can already trigger the
    // freeze in this frame.
    if (nutztPlatte()) hintergrundLernen(s);
    const bool frieren = !szeneTex;
    if (frieren) einfrieren(s);
    abholen(s);
    // The frames of the analysis show the frozen picture and cost little: the
    // scene's textures are made there, not in the frame that takes it over.
    if (vorratFuellen_ && !frieren) {
        // `abholen` has just run, so a finished analysis has already taken its textures and
        // further ones would lie unused.
        if (!analyseLaeuft_)
            vorratFuellen_ = false;
        else if (vorrat.fuellen(kVorratJeBild))
            vorratFuellen_ = false;
    }

    if (beobachten) {
        // Two live checks in a row must see a person; a single false detection does not freeze the
        // picture.
        if (personGesehen_ < 2) {
            if (!hinweis_ && !hinweisVersucht_) hinweisZeichnen();
            const bool mitHinweis = static_cast<bool>(hinweis_);
            s.zeichnen(px() + "_live", nullptr, std::vector<const Textur*>{&s.eingang, mitHinweis ? &hinweis_ : &s.eingang},
                       Vier{mitHinweis ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f});
            return;
        }
        // The new frozen picture is made from this input, while the output stays live for this one
        // frame.
        einfrieren(s);
        s.zeichnen(px() + "_live", nullptr, std::vector<const Textur*>{&s.eingang, &s.eingang}, Vier{0.0f, 0.0f, 0.0f, 0.0f});
        return;
    }

    // Renews only when the plate has learned something since the last background and enough time
    // has passed.
    if (bereit && v && v->rahmen.b > 0 && vorbereitet() && hgVersion_ != plattenVersion &&
        Zeit::jetzt() - hgZeit_ > kHgAbstand)
        hintergrundNeu();

    std::optional<VwFeld> neu = post_->sperre.mit([&] { return std::exchange(post_->hgNeu, std::nullopt); });
    if (neu) {
        hgTex = VwGPU::feldTextur(*neu);
        // Keeps the scene's field in step with the texture just replaced.
        if (v) v->hintergrund = std::move(*neu);
    }

    if (!ergebnis || !szeneTex || !*szeneTex) {
        // A texture the base needs could not be made: the input, never stale content.
        einmalMelden("Arbeitstextur fehlt, das Bild bleibt unverändert");
        s.durchreichen();
        return;
    }
    if (bereit && v && v->rahmen.b > 0) {
        // Cleared each frame, so text appears only if `zeichnenLive` sets it again during this
        // call.
        ausgabeText = nullptr;
        const double t = std::max(0.0, Zeit::jetzt() - gestartet);
        if (zeichnenLive(s, t)) {
            const bool mitText = ausgabeText != nullptr;
            s.zeichnen(px() + "_ausgabe", nullptr, std::vector<const Textur*>{&ergebnis, mitText ? ausgabeText : &ergebnis},
                       Vier{mitText ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f});
            return;
        }
    }
    // The frozen picture is the fallback for the analysis, for a scene without a person frame and
    // for a subclass that could not draw.
    s.zeichnen(px() + "_szene", nullptr, std::vector<const Textur*>{szeneTex.get()});
}

void VwVerwandlung::hinweisZeichnen() {
    // Set before trying, so a missing font or a refused texture is not retried every frame; only a
    // restart clears it.
    hinweisVersucht_ = true;
    ++hinweiseGezeichnet_;
    const std::optional<BGRABild> b = VwHinweis::zeichnen(groesse.first, groesse.second);
    if (!b) return;  // the live picture is shown without the hint
    Textur t = bildTextur(b->breite, b->hoehe);
    if (t && t.hochladen(*b)) hinweis_ = std::move(t);
}

void VwVerwandlung::szeneTexturenFallen() {
    maskeTex = Textur();
    tiefeTex = Textur();
    hgTex = Textur();
    umgebungTex = Textur();
    raumTex = Textur();
}

void VwVerwandlung::szeneHochladen(const VwVorbereitung& szene) {
    maskeTex = VwGPU::feldTextur(szene.maske, &vorrat);
    tiefeTex = VwGPU::feldTextur(szene.tiefe, &vorrat);
    hgTex = VwGPU::feldTextur(szene.hintergrund, &vorrat);
    umgebungTex = VwGPU::feldTextur(szene.umgebung, &vorrat);
    raumTex = VwGPU::feldTextur(szene.raum, &vorrat);
}

// ---- Restart and freeze ----

void VwVerwandlung::neuStart() {
    // Raising the number and emptying the slots under one lock leaves no gap in which an old job
    // could store its result between the two.
    post_->sperre.mit([&] {
        ++post_->generation;
        post_->analyse.reset();
        post_->liveErgebnis.reset();
        post_->hgNeu.reset();
    });
    analyseLaeuft_ = false;
    liveLaeuft_ = false;
    hgLaeuft_ = false;
    szeneTex.reset();
    szeneRGB.reset();
    bereit = false;
    beobachten = false;
    v.reset();
    personGesehen_ = 0;
    // A negative time lets the next live check start without waiting for the interval.
    liveZeit_ = -1.0;
    hgVersion_ = -1;
    szeneTexturenFallen();
    zuruecksetzen();
}

// Also called from watch mode, so it first drops the old scene and any analysis still running for
// it, then starts a new one. The live-check slots are left alone.
void VwVerwandlung::einfrieren(EffektSchritt& s) {
    post_->sperre.mit([&] {
        ++post_->generation;
        post_->analyse.reset();
    });
    bereit = false;
    beobachten = false;
    v.reset();
    szeneRGB.reset();
    szeneTexturenFallen();
    zuruecksetzen();

    // Shared because the completion handler still reads it after a restart may have dropped
    // `szeneTex`.
    auto tex = std::make_shared<Textur>(bildTextur(intern.first, intern.second));
    if (!*tex) {
        szeneTex.reset();  // tried again next frame
        return;
    }
    VwGPU::vwFlaeche(s, px(), s.eingang, *tex);
    szeneTex = tex;
    analyseLaeuft_ = true;
    vorrat.wuenschen(vorratArten(intern.first, intern.second));
    vorratFuellen_ = true;

    const int64_t g = post_->sperre.mit([&] { return post_->generation; });
    // Copied into both closures, so it lives until the job has ended or been discarded.
    auto platz = NativVerwandlungen::arbeit().eintreten();
    const VwDienste& d = dienste();
    std::weak_ptr<Postfach> schwach = post_;
    const auto [b, h] = intern;
    // The bytes can be read only after the GPU has finished the resize, so the read-back waits for
    // completion and only the analysis moves to the worker.
    s.cb.beiAbschluss([tex, platz, schwach, g, b, h, arbeiter = d.analyse, portrait = d.portrait] {
        auto rgb = std::make_shared<const std::vector<std::uint8_t>>(VwGPU::rgbLesen(*tex));
        arbeiter->einreihen([platz, schwach, g, b, h, rgb, portrait] {
            const auto post = schwach.lock();
            if (!post) return;
            // Held through the whole analysis, because virtual methods of the effect are called
            // below; `beenden` waits for it.
            std::shared_lock<std::shared_mutex> halt(post->lebt);
            VwVerwandlung* e = post->effekt;
            if (!e) return;
            // Spares the analysis when the picture has already been replaced. The check is
            // repeated at delivery, since a freeze can also happen while it runs.
            if (post->sperre.mit([&] { return post->generation; }) != g) return;
            std::shared_ptr<VwVorbereitung> szene;
            try {
                // Pictures too small for the service go in as a failure, not as nobody, so
                // `vorbereiten` still tries its contour mask.
                const bool ohneVision = std::min(b, h) < kVisionKurz || std::max(b, h) < kVisionLang;
                const VwVision::Ergebnis ergebnis =
                    ohneVision || !portrait ? VwVision::Ergebnis::fehler() : portrait(*rgb, b, h, e->mitWarten());
                if (auto vorbereitet = e->vorbereiten(*rgb, b, h, ergebnis)) {
                    szene = std::make_shared<VwVorbereitung>(std::move(*vorbereitet));
                    if (szene->rahmen.b > 0) szene->zusatz = e->zusatzVorbereiten(*szene);
                }
            } catch (const std::exception& f) {
                // Counts as nobody found: watch mode, from which a sighting freezes anew.
                Gpuprotokoll::schreibe(std::string("Verwandlung: Analyse fehlgeschlagen: ") + f.what());
                szene.reset();
            }
            post->sperre.mit([&] {
                if (post->generation != g) return;
                // Also stores a null scene: the optional then holds an empty pointer, which
                // `abholen` reads as nobody found.
                post->analyse = szene;
                post->szeneRGBPost = rgb;
            });
        });
    });
}

void VwVerwandlung::abholen(EffektSchritt& s) {
    if (!analyseLaeuft_) return;
    // Takes the result and empties the slot in one step, so a delivery is handled once.
    std::optional<std::shared_ptr<VwVorbereitung>> lieferung =
        post_->sperre.mit([&] { return std::exchange(post_->analyse, std::nullopt); });
    if (!lieferung) return;
    analyseLaeuft_ = false;
    szeneRGB = post_->sperre.mit([&] { return post_->szeneRGBPost; });
    if (*lieferung) {
        v = *lieferung;
        bereit = true;
        gestartet = Zeit::jetzt();
        if (v->rahmen.b > 0) {
            szeneHochladen(*v);
            // The scene counts as up to date with the plate, so only later learning asks for a new
            // background.
            hgVersion_ = plattenVersion;
            hgZeit_ = Zeit::jetzt();
            einrichten(s, *v);
        }
    } else {
        beobachten = true;
        personGesehen_ = 0;
        vorrat.leeren();  // no scene to hold them for; the next freeze wishes again
    }
}

// ---- Live checks and the background ----

void VwVerwandlung::hintergrundLernen(EffektSchritt& s) {
    // One check is in flight at a time, and its result is collected before a new one may start.
    if (liveLaeuft_) {
        std::optional<std::optional<bool>> lieferung =
            post_->sperre.mit([&] { return std::exchange(post_->liveErgebnis, std::nullopt); });
        if (lieferung) {
            liveLaeuft_ = false;
            if (*lieferung) {
                // Each delivered mask counts as a new plate state, with or without a person. A
                // check without a mask changes neither the plate version nor the sightings.
                ++plattenVersion;
                personGesehen_ = **lieferung ? personGesehen_ + 1 : 0;
            }
        }
    }
    if (liveLaeuft_) return;
    const double jetzt = Zeit::jetzt();
    if (liveZeit_ >= 0.0 && jetzt - liveZeit_ < kLiveAbstand) return;
    if (std::min(intern.first, intern.second) < kVisionKurz) return;
    liveZeit_ = jetzt;

    if (!liveTex || !liveTex->passt(intern.first, intern.second))
        liveTex = std::make_shared<Textur>(bildTextur(intern.first, intern.second));
    if (!*liveTex) {
        einmalMelden("Livebild-Textur fehlt, keine Live-Prüfung");
        liveTex.reset();
        return;
    }
    liveLaeuft_ = true;
    VwGPU::vwFlaeche(s, px(), s.eingang, *liveTex);
    // Taken here on the render thread, so the job never touches `v`, which a restart may reset.
    std::shared_ptr<const VwPlatte::Schutz> schutz = (bereit && v) ? v->schutz : nullptr;

    // The live check delivers whatever the generation: no counter here.
    auto platz = NativVerwandlungen::arbeit().eintreten();
    const VwDienste& d = dienste();
    std::weak_ptr<Postfach> schwach = post_;
    const auto [b, h] = intern;
    auto tex = liveTex;
    s.cb.beiAbschluss([tex, platz, schwach, b, h, schutz, arbeiter = d.live, maske = d.personMaske, platte = d.platte] {
        auto rgb = std::make_shared<const std::vector<std::uint8_t>>(VwGPU::rgbLesen(*tex));
        arbeiter->einreihen([platz, schwach, b, h, rgb, schutz, maske, platte] {
            const auto post = schwach.lock();
            if (!post) return;
            std::shared_lock<std::shared_mutex> halt(post->lebt);
            if (!post->effekt) return;
            std::optional<bool> ergebnis;
            try {
                const auto m = maske ? maske(*rgb, b, h) : std::nullopt;
                if (m) {
                    if (platte)
                        platte->lernen(*rgb, b, h, *m,
                                       schutz ? std::optional<VwPlatte::Schutz>(*schutz) : std::nullopt);
                    const auto anzahl = std::count_if(m->begin(), m->end(), [](std::uint8_t x) { return x >= 128; });
                    // At 512 x 288 the limit is 4423.68, cut to 4423, so a person needs at least
                    // 4424 mask pixels.
                    const auto grenze = static_cast<long long>(
                        std::trunc(kVwVerwandlungPersonAnteil * static_cast<double>(b) * static_cast<double>(h)));
                    ergebnis = anzahl > grenze;
                }
            } catch (const std::exception&) {
                ergebnis.reset();  // no mask this time
            }
            // Delivered even without a mask, because `hintergrundLernen` starts no further check
            // until something arrives.
            post->sperre.mit([&] {
                post->liveErgebnis = ergebnis;
                post->liveRGBPost = rgb;
            });
        });
    });

    // This is the picture of the last finished check, older than the current input, and it stays
    // when nothing newer has come.
    if (Bytes zuletzt = post_->sperre.mit([&] { return post_->liveRGBPost; })) liveRGB = std::move(zuletzt);
}

void VwVerwandlung::hintergrundNeu() {
    if (hgLaeuft_) return;
    if (!v || v->rahmen.b <= 0) return;
    // The job shares ownership, so the scene outlives a restart that resets `v`.
    std::shared_ptr<const VwVorbereitung> kiste = v;
    hgLaeuft_ = true;
    // Recorded before the job runs; whatever the plate learns from now on makes another renewal
    // due.
    hgVersion_ = plattenVersion;
    hgZeit_ = Zeit::jetzt();
    const int64_t g = post_->sperre.mit([&] { return post_->generation; });
    auto platz = NativVerwandlungen::arbeit().eintreten();
    const VwDienste& d = dienste();
    std::weak_ptr<Postfach> schwach = post_;
    d.analyse->einreihen([platz, schwach, g, kiste, platte = d.platte] {
        const auto post = schwach.lock();
        if (!post) return;
        std::shared_lock<std::shared_mutex> halt(post->lebt);
        if (!post->effekt) return;
        // Reads only the scene, its repair and the inpainted picture, which
        // the render thread never changes.
        VwVorbereiten::Hintergrund neu;
        try {
            neu = VwVorbereiten::hintergrundBerechnen(*kiste, platte ? platte->stand() : std::nullopt);
        } catch (const std::exception&) {
            // The old background stays in use, and the next try waits for a newer plate version.
            return;
        }
        post->sperre.mit([&] {
            // A background of an earlier frozen picture must not reach the current scene.
            if (post->generation == g) post->hgNeu = std::move(neu.bild);
        });
    });
    hgLaeuft_ = false;
}

// ---- The base preparation ----

std::optional<VwVorbereitung> VwVerwandlung::vorbereiten(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                         const VwVision::Ergebnis& ergebnis) {
    // Injected services bring their own plate, which may be null; without services the shared one
    // is used.
    const VwPlatte* platte = dienste_ ? dienste_->platte : &VwPlatte::gemeinsam();
    // Nobody gives no scene and so leads to watch mode. A person uses the service's mask, face and
    // landmarks. A failure falls through to a mask derived from the picture's contours, without
    // face or landmarks.
    switch (ergebnis.fall) {
        case VwVision::Ergebnis::Fall::niemand:
            return std::nullopt;
        case VwVision::Ergebnis::Fall::person:
            return VwVorbereiten::verwandlung(rgb, b, h, ergebnis.portrait.maske, ergebnis.portrait.gesicht,
                                              ergebnis.portrait.merkmale, VwVorbereiten::kAusVision, platte);
        case VwVision::Ergebnis::Fall::fehler:
            break;
    }
    const std::vector<std::uint8_t> maske = VwVorbereiten::konturMaske(rgb, b, h);
    return VwVorbereiten::verwandlung(rgb, b, h, maske, std::nullopt, {}, VwVorbereiten::kAusKontur, platte);
}
