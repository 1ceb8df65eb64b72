#include "PortAudioZugang.h"

#include <alsa/error.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <signal.h>

#include <atomic>
#include <new>

namespace PortAudioZugang {

std::mutex& sperre() {
    static std::mutex m;
    return m;
}

namespace {

// ALSA prints every card it fails to open while PortAudio probes; on a
// machine without sound that is dozens of lines per enumeration.
void alsaStill(const char*, int, const char*, int, const char*, ...) {}

// JACK prints several lines for every attempt to reach a server that does
// not run, and PortAudio attempts it at each initialisation.
void jackStill(const char*) {}

void einrichten() {
    static const bool fertig = [] {
        snd_lib_error_set_handler(&alsaStill);
        jack_set_error_function(&jackStill);
        jack_set_info_function(&jackStill);
        PaJack_SetClientName("Vindora");  // kept by pointer: a literal
        return true;
    }();
    (void)fertig;
}

// Threads inside a guarded stretch, and a signal that came meanwhile.
std::atomic<int> schutzTiefe{0};
std::atomic<int> schutzAufgeschoben{0};
static_assert(std::atomic<int>::is_always_lock_free);  // read in a signal handler

// The default action (ending the process) once more.
void schutzWeitergeben(int signal) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

void schutzSignal(int signal) {
    if (schutzTiefe.load() == 0) {
        schutzWeitergeben(signal);
        return;
    }
    // A second one while the first waits (a client hanging in there, the
    // user pressing Ctrl+C again) ends the process at once.
    if (schutzAufgeschoben.exchange(signal) != 0) {
        schutzWeitergeben(signal);
        return;
    }
    // The last guard may have left between the two looks.
    if (schutzTiefe.load() == 0 && schutzAufgeschoben.exchange(0) != 0) schutzWeitergeben(signal);
}

// Only signals that would end the process get the handler: one the program
// ignores or handles itself stays as it is.
void schutzEinrichten() {
    static const bool fertig = [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction bisher {};
            if (::sigaction(signal, nullptr, &bisher) != 0 || (bisher.sa_flags & SA_SIGINFO) != 0 ||
                bisher.sa_handler != SIG_DFL)
                continue;
            struct sigaction neu {};
            neu.sa_handler = &schutzSignal;
            sigemptyset(&neu.sa_mask);
            neu.sa_flags = SA_RESTART;
            ::sigaction(signal, &neu, nullptr);
        }
        return true;
    }();
    (void)fertig;
}

}  // namespace

Abbruchschutz::Abbruchschutz() {
    schutzEinrichten();
    schutzTiefe.fetch_add(1);
}

Abbruchschutz::~Abbruchschutz() {
    if (schutzTiefe.fetch_sub(1) == 1) {
        const int signal = schutzAufgeschoben.exchange(0);
        if (signal != 0) schutzWeitergeben(signal);
    }
}

Benutzung::Benutzung() {
    std::lock_guard<std::mutex> l(sperre());
    einrichten();
    const Abbruchschutz schutz;  // the JACK client opens here
    fehler_ = Pa_Initialize();
}

Benutzung::~Benutzung() {
    if (fehler_ != 0) return;
    std::lock_guard<std::mutex> l(sperre());
    const Abbruchschutz schutz;  // and closes here
    Pa_Terminate();
}

void festhalten() {
    // Built in static storage and never destroyed: no heap block that a leak
    // checker would report at exit, and no Pa_Terminate at exit.
    alignas(Benutzung) static unsigned char platz[sizeof(Benutzung)];
    static Benutzung* const immer = new (platz) Benutzung;
    (void)immer;
}

}  // namespace PortAudioZugang
