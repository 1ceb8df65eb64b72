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
//
// Towards JACK the process is the client "Vindora". JACK and ALSA report
// every probe that fails on stderr; both are kept quiet, PortAudio's own
// results say what failed.
//
// Opening and closing a JACK client goes through JACK's metadata database
// (Berkeley DB in /dev/shm), whose locks live in shared memory: a process
// ended inside one of them leaves the lock taken, and every later JACK
// client and server on the machine hangs. So initialising and terminating
// PortAudio hold back SIGINT, SIGTERM and SIGHUP (where they would end the
// process) until the library is done; SIGKILL cannot be held back.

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

// While one lives, SIGINT, SIGTERM and SIGHUP (those whose action ends the
// process) wait; the last one to go passes a signal that came meanwhile on,
// which then ends the process as it would have. A second signal while one
// waits ends the process at once.
class Abbruchschutz {
public:
    Abbruchschutz();
    ~Abbruchschutz();
    Abbruchschutz(const Abbruchschutz&) = delete;
    Abbruchschutz& operator=(const Abbruchschutz&) = delete;
};

// Keeps PortAudio initialised until the process ends. Used once a stream had
// to be abandoned: PortAudio would try to stop it again when it terminates,
// and a JACK stream whose server went away never answers that.
void festhalten();

}  // namespace PortAudioZugang
