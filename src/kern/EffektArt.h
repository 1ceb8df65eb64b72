#pragma once
// The kind of a track's send effect. The track only stores it; the host
// picks the matching effect.

#include <cstdint>

enum class EffektArt : uint8_t { delay, hall };
