#pragma once
// Shared access to PortAudio. PortAudio is initialised by reference count and
// is not thread-safe: every call outside a stream callback goes through
// `PortAudioZugang::sperre()`, and a `PortAudioZugang::Benutzung` keeps the
// library initialised while it lives.
//
// PortAudio 19 reads the device list when it is first initialised; it only
// reads it again once every user has let go. While any user (the engine's
// stream, a preview) holds it, device indices stay valid and the list stays
// as it was.

#include <mutex>

namespace PortAudioZugang {

// Held for every PortAudio call except inside stream callbacks.
std::mutex& sperre();

class Benutzung {
public:
    // Initialises PortAudio (takes the lock itself: the caller must not hold it).
    Benutzung();
    ~Benutzung();
    Benutzung(const Benutzung&) = delete;
    Benutzung& operator=(const Benutzung&) = delete;

    bool bereit() const { return fehler_ == 0; }
    int fehler() const { return fehler_; }  // a PaError

private:
    int fehler_;
};

}  // namespace PortAudioZugang
