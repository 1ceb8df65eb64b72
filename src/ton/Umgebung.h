#pragma once
// The process environment as the engine and the model read it: one lookup
// that tests replace through their own function.

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace Umgebung {

// The variable's value, or nothing when it is not set.
inline std::optional<std::string> lesen(std::string_view name) {
    const char* wert = std::getenv(std::string(name).c_str());
    if (!wert) return std::nullopt;
    return std::string(wert);
}

}  // namespace Umgebung
