#pragma once
// Where camera pictures come from: the platform's capture (V4L2Kamera) or,
// in tests, a fake. Kameraaufnahme drives it and does everything else.
//
// Threads: `einrichten` runs once on the main thread; `oeffnen`, `lesen` and
// `schliessen` run on the camera's own thread, one at a time; `unterbrechen`
// may come from any thread while `lesen` blocks.

#include <QImage>

#include <stdexcept>
#include <string>

// A camera that exists but cannot be used; the text is German and is shown
// as it stands.
struct Kamerafehler : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Kameraquelle {
public:
    virtual ~Kameraquelle();
    // Chooses the camera and makes its input (640 x 480 requested); returns
    // its name. Throws Videofehler::keineKamera without a camera,
    // Videofehler::kameraVerweigert without access, Kamerafehler otherwise.
    virtual std::string einrichten() = 0;
    // Starts delivering pictures; false when the camera cannot start now.
    virtual bool oeffnen() = 0;
    // The next picture, mirrored like a mirror, in a 32-bit format; a null
    // image when the stream ended or `unterbrechen` was called.
    virtual QImage lesen() = 0;
    // Makes a blocked `lesen` return soon.
    virtual void unterbrechen() = 0;
    // Stops delivering pictures.
    virtual void schliessen() = 0;
};
