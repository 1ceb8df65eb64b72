#include "PortAudioZugang.h"

#include <alsa/error.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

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

}  // namespace

Benutzung::Benutzung() {
    std::lock_guard<std::mutex> l(sperre());
    einrichten();
    fehler_ = Pa_Initialize();
}

Benutzung::~Benutzung() {
    if (fehler_ != 0) return;
    std::lock_guard<std::mutex> l(sperre());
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
