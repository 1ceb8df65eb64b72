#include "PortAudioZugang.h"

#include <portaudio.h>

namespace PortAudioZugang {

std::mutex& sperre() {
    static std::mutex m;
    return m;
}

Benutzung::Benutzung() {
    std::lock_guard<std::mutex> l(sperre());
    fehler_ = Pa_Initialize();
}

Benutzung::~Benutzung() {
    if (fehler_ != 0) return;
    std::lock_guard<std::mutex> l(sperre());
    Pa_Terminate();
}

}  // namespace PortAudioZugang
