#include "PortAudioZugang.h"

#include <alsa/error.h>
#include <portaudio.h>

namespace PortAudioZugang {

std::mutex& sperre() {
    static std::mutex m;
    return m;
}

namespace {

// ALSA prints every card it fails to open while PortAudio probes; on a
// machine without sound that is dozens of lines per enumeration. PortAudio's
// own results say what failed.
void alsaStill(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

Benutzung::Benutzung() {
    std::lock_guard<std::mutex> l(sperre());
    static const bool still = (snd_lib_error_set_handler(&alsaStill), true);
    (void)still;
    fehler_ = Pa_Initialize();
}

Benutzung::~Benutzung() {
    if (fehler_ != 0) return;
    std::lock_guard<std::mutex> l(sperre());
    Pa_Terminate();
}

}  // namespace PortAudioZugang
