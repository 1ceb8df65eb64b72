#pragma once
// The one place where the program picks the audio driver its engine runs on.

#include <memory>

#include "Audiotreiber.h"

namespace Treiberwahl {

// The driver for the program's engine: PortAudio on the machine's devices.
// A run that measures the time to the first picture (VINDORA_ERSTBILD) gets
// the offline driver, so no device start is timed. Main thread.
std::unique_ptr<Audiotreiber> treiber();

}  // namespace Treiberwahl
