/*
 * Holds the seed, frame counter and option choices the family's effects share. A choice is stored
 * as text and resolved against the effect's own `optionen` list at each read, so a derived class
 * only has to supply the list.
 */
#include "NativFOBasis.h"

#include <algorithm>
#include <charconv>
#include <random>

namespace {

// The system random generator: a fresh uniform 20-bit seed per effect.
uint32_t neueSaat() {
    std::random_device quelle;
    return static_cast<uint32_t>(quelle()) & 0xFFFFFu;
}

}  // namespace

NativFOBasis::NativFOBasis() : saat_(neueSaat()) {}

void NativFOBasis::option(const std::string& schluessel, const std::string& wert) {
    if (schluessel != "saat") {
        wahl_[schluessel] = wert;
        return;
    }
    uint32_t v = 0;
    const char* ende = wert.data() + wert.size();
    const auto [stelle, fehler] = std::from_chars(wert.data(), ende, v);
    // The whole text must be a number that fits: "12x", "-1" and "4294967296" are ignored, while
    // "1048577" is accepted and masked to 1.
    if (wert.empty() || fehler != std::errc() || stelle != ende) return;
    saat_ = v & 0xFFFFFu;
    // A virtual call, so an effect with more state, such as the focus in `NativFOBokeh`, restarts
    // too.
    aktivieren();
}

std::string NativFOBasis::wert(const std::string& schluessel) const {
    if (const auto it = wahl_.find(schluessel); it != wahl_.end()) return it->second;
    const EffektOptionen o = optionen();
    if (const auto it = o.find(schluessel); it != o.end() && !it->second.empty()) return it->second.front();
    return "";
}

int NativFOBasis::stufe(const std::string& schluessel) const {
    const EffektOptionen o = optionen();
    const auto it = o.find(schluessel);
    if (it == o.end()) return 0;
    const std::string w = wert(schluessel);
    const auto pos = std::find(it->second.begin(), it->second.end(), w);
    // An unknown value falls back to 0, which keeps the result usable as a table index; `wert`
    // still returns the unknown text.
    return pos == it->second.end() ? 0 : static_cast<int>(pos - it->second.begin());
}
