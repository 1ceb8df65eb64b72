#pragma once
// The background face search of "Optik Bokeh". `anstossen` (effect worker
// thread) starts a search on a private copy of the frame, unless one is
// running or the last one started less than 0.3 s ago on the effects' clock
// (Zeit), and returns at once. The search runs on the family's serial queue
// "filmoptik.fokus" and leaves the largest face for a later frame.
//
// Threads: `laeuft`, `letzte` and the face live in a state shared with the
// queued work (so the work may outlive the effect) and are only touched
// under its Sperre, held for a few assignments, never during detection.

#include <memory>
#include <optional>

#include "BGRABild.h"
#include "FOGesichtsfinder.h"
#include "Sperre.h"

struct FOGesicht {
    float x = 0.0f;     // centre, uv (origin top left)
    float y = 0.0f;
    float hoehe = 0.0f; // fraction of the picture height
};

class NativFOFokusSuche {
public:
    // `finder` null: the family's current finder (FOGesichtsfinder::aktuell) at each start.
    explicit NativFOFokusSuche(std::shared_ptr<const FOGesichtsfinder> finder = nullptr);

    // Starts a search on a copy of `bild` (null: nothing) when allowed; never waits.
    void anstossen(const BGRABild* bild);
    // The face of the last finished search; none after a failed or empty one.
    std::optional<FOGesicht> gesicht() const;
    bool laeuft() const;

    // The largest face by height (the earlier one on equal heights), or none.
    static std::optional<FOGesicht> groesstes(const std::vector<FOGesichtsrechteck>& rechtecke);
    // Blocks until every search started so far has finished (tests, shutdown).
    static void abwarten();

    static constexpr double kAbstand = 0.3;  // seconds between two starts, at least

private:
    struct Zustand {
        mutable Sperre sperre;
        bool laeuft = false;
        double letzte = -10.0;  // so the first search may start at once
        std::optional<FOGesicht> gesicht;
    };
    std::shared_ptr<Zustand> z_;
    std::shared_ptr<const FOGesichtsfinder> finder_;
};
