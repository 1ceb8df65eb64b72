#pragma once
// The one place where the program picks the audio driver its engine runs on.

#include <memory>

#include "Audiotreiber.h"

namespace Treiberwahl {

// The driver for the program's engine: for now the offline driver, kept
// running by a clock of its own and silent. A run that measures the time to
// the first picture (VINDORA_ERSTBILD) gets the plain offline driver. Main
// thread.
std::unique_ptr<Audiotreiber> treiber();

}  // namespace Treiberwahl
