/*
 * Lets the effect thread ask for a face search without waiting for it. A start claims the `laeuft`
 * flag under the lock, copies the frame and queues the work; the work stores its result and
 * releases the flag under the same lock. Readers see the previous result until then.
 */
#include "NativFOFokusSuche.h"

#include "Warteschlange.h"
#include "Zeit.h"

namespace {

Warteschlange& arbeiter() {
    static Warteschlange w("filmoptik.fokus");
    return w;
}

}  // namespace

NativFOFokusSuche::NativFOFokusSuche(std::shared_ptr<const FOGesichtsfinder> finder)
    : z_(std::make_shared<Zustand>()), finder_(std::move(finder)) {}

std::optional<FOGesicht> NativFOFokusSuche::groesstes(const std::vector<FOGesichtsrechteck>& rechtecke) {
    const FOGesichtsrechteck* bestes = nullptr;
    // The strict comparison keeps the earlier of two equal heights.
    for (const FOGesichtsrechteck& r : rechtecke)
        if (!bestes || r.hoehe > bestes->hoehe) bestes = &r;
    if (!bestes) return std::nullopt;
    // From corner to centre: left edge 0.4 and width 0.2 give x = 0.5.
    return FOGesicht{bestes->x + bestes->breite / 2.0f, bestes->y + bestes->hoehe / 2.0f, bestes->hoehe};
}

void NativFOFokusSuche::anstossen(const BGRABild* bild) {
    if (!bild) return;
    const double jetzt = Zeit::jetzt();
    // Test and claim happen under one lock, so two callers cannot both start. The time is that of
    // the start, so a search longer than `kAbstand` may be followed at once by the next.
    const bool starten = z_->sperre.mit([&] {
        if (z_->laeuft || jetzt - z_->letzte < kAbstand) return false;
        z_->laeuft = true;
        z_->letzte = jetzt;
        return true;
    });
    if (!starten) return;
    // The caller's buffer is refilled by the next frame: search a copy.
    auto kopie = std::make_shared<const BGRABild>(*bild);
    // Looked up at each start, so a finder set later serves the next search.
    auto finder = finder_ ? finder_ : FOGesichtsfinder::aktuell();
    // Captures the shared state and not `this`, since the effect may be gone when the work runs.
    arbeiter().asynchron([z = z_, finder = std::move(finder), kopie = std::move(kopie)] {
        std::optional<FOGesicht> ergebnis;
        // An exception leaving here would skip the release below, and `laeuft` would block every
        // later search.
        try {
            ergebnis = groesstes(finder->finden(*kopie));
        } catch (...) {
            ergebnis.reset();  // a failed search clears the face
        }
        // Result and flag change together, so no new search starts before this result is in place.
        z->sperre.mit([&] {
            z->gesicht = ergebnis;
            z->laeuft = false;
        });
    });
}

std::optional<FOGesicht> NativFOFokusSuche::gesicht() const {
    return z_->sperre.mit([&] { return z_->gesicht; });
}

bool NativFOFokusSuche::laeuft() const {
    return z_->sperre.mit([&] { return z_->laeuft; });
}

// The queue is shared by all instances, so this waits for their searches too.
void NativFOFokusSuche::abwarten() { arbeiter().abwarten(); }
