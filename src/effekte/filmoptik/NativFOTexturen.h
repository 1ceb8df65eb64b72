#pragma once
// An effect's pool of named intermediate textures (16-bit float RGBA), kept
// across frames and emptied when the target size changes. Effect worker
// thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "EffektSchritt.h"
#include "Textur.h"

class NativFOTexturen {
public:
    // The texture `name` of ceil(width / teiler) x ceil(height / (teilerY or
    // teiler)) pixels (each side at least 1), made on first use; null when
    // the GPU cannot make it.
    Textur* hol(EffektSchritt& s, const std::string& name, int teiler, std::optional<int> teilerY = std::nullopt);

    int64_t breite() const { return breite_; }
    int64_t hoehe() const { return hoehe_; }
    size_t anzahl() const { return t_.size(); }

private:
    int64_t breite_ = 0;
    int64_t hoehe_ = 0;
    std::map<std::string, Textur> t_;
    bool gemeldet_ = false;  // one log line, not one per frame
};
