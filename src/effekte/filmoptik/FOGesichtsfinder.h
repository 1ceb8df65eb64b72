#pragma once
// What the face focus of "Optik Bokeh" asks of a face finder: the faces in
// one picture as rectangles in normalised picture coordinates (0...1, origin
// top left). The family runs on its own with a finder that finds nothing;
// the vision layer plugs a real one in with `setzen`, from any thread.

#include <memory>
#include <vector>

#include "BGRABild.h"

struct FOGesichtsrechteck {
    float x = 0.0f;  // left edge
    float y = 0.0f;  // top edge
    float breite = 0.0f;
    float hoehe = 0.0f;
};

class FOGesichtsfinder {
public:
    virtual ~FOGesichtsfinder() = default;
    // Every face in `bild` (premultiplied B, G, R, A; row 0 at the top).
    // Runs on the queue "filmoptik.fokus" and may take its time; empty for
    // none. An exception counts as a failed search.
    virtual std::vector<FOGesichtsrechteck> finden(const BGRABild& bild) const = 0;

    // The finder the family uses now (never null): the one set last, else
    // one that finds nothing.
    static std::shared_ptr<const FOGesichtsfinder> aktuell();
    // Puts `finder` in place for the searches that start from now on; null
    // brings back the one that finds nothing.
    static void setzen(std::shared_ptr<const FOGesichtsfinder> finder);
};
