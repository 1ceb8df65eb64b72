#pragma once
// One log line of the GPU layer to the system log (ident "Vindora").
// Callers log a failure once, not every frame.

#include <string>

namespace Gpuprotokoll {
void schreibe(const std::string& text);
}
