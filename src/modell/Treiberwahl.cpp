/*
 * Chooses the audio driver by one environment variable, whose mere presence counts, even with an
 * empty value.
 */
#include "Treiberwahl.h"

#include <cstdlib>

#include "OfflineTreiber.h"
#include "PortAudioTreiber.h"

namespace Treiberwahl {

std::unique_ptr<Audiotreiber> treiber() {
    if (std::getenv("VINDORA_ERSTBILD")) return std::make_unique<OfflineTreiber>();
    return std::make_unique<PortAudioTreiber>();
}

}  // namespace Treiberwahl
