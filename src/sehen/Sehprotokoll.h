#pragma once
// The vision layer's diagnostic lines. By default they go to the system log
// (ident "Vindora"); the program can route them into its own log, and tests
// catch them. The vision layer knows nothing of the audio host's log.
//
// Threads: `schreibe` may be called from any thread except the audio render
// thread; the sink is called under a lock, one line at a time.

#include <functional>
#include <string_view>

namespace Sehprotokoll {

using Ziel = std::function<void(std::string_view)>;

void schreibe(std::string_view text);
// Replaces the sink; an empty function restores the system log. Returns the previous sink.
Ziel zielSetzen(Ziel ziel);

}  // namespace Sehprotokoll
