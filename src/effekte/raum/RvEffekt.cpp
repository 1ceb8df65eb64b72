/*
 * Resolves option values and drives one frame: `rendern` takes the records from `bildParameter`,
 * then builds the mip copy and draws the kernel from it. `stelle` and `zahl` both go through
 * `wert`, so they share its fallback. The bass follower is state kept between frames, which is why
 * the records are computed once per frame.
 */
#include "RvEffekt.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "EffektSchritt.h"

std::string RvEffekt::wert(const std::string& schluessel) const {
    const EffektOptionen& liste = optionsliste();
    const auto werte = liste.find(schluessel);
    if (werte == liste.end() || werte->second.empty()) return "";
    const auto gewaehlt = wahl_.find(schluessel);
    if (gewaehlt != wahl_.end() &&
        std::find(werte->second.begin(), werte->second.end(), gewaehlt->second) != werte->second.end())
        return gewaehlt->second;
    return werte->second.front();
}

// Members use the result as an index into constant tables, so such a table needs one entry per
// value, in the order of the option list.
size_t RvEffekt::stelle(const std::string& schluessel) const {
    const EffektOptionen& liste = optionsliste();
    const auto werte = liste.find(schluessel);
    if (werte == liste.end()) return 0;
    const auto it = std::find(werte->second.begin(), werte->second.end(), wert(schluessel));
    return it == werte->second.end() ? 0 : static_cast<size_t>(it - werte->second.begin());
}

float RvEffekt::zahl(const std::string& schluessel, float ersatz) const {
    const std::string w = wert(schluessel);
    float x = 0.0f;
    const auto [ende, fehler] = std::from_chars(w.data(), w.data() + w.size(), x);
    // The whole string has to parse: "2x" stops before its end and yields `ersatz`, and so does
    // text that reads as infinity.
    if (fehler != std::errc() || ende != w.data() + w.size() || !std::isfinite(x)) return ersatz;
    return x;
}

float RvEffekt::bass(float roh) {
    // A NaN would otherwise stay in the follower until the chain restarts.
    const float b = std::isnan(roh) ? 0.0f : std::clamp(roh, 0.0f, 1.0f);
    // Rises at once and falls by 12 percent per call: after a peak of 1.0, silent frames give
    // 0.88, then about 0.77. The decay counts calls, not seconds, so a higher frame rate shortens
    // it.
    bassGlatt_ = std::max(b, 0.88f * bassGlatt_);
    return bassGlatt_;
}

float RvEffekt::bass(const EffektSchritt& s) { return bass(s.u.bass); }

std::vector<Vier> RvEffekt::bildParameter(const EffektUniforms& u) {
    const EffektOptionen& liste = optionsliste();
    // A member without a "Ton" key gets g = 0, and its follower is not stepped.
    const bool ton = liste.count("Ton") > 0 && wert("Ton") != "Aus";
    const float g = ton ? bass(u.bass) : 0.0f;
    return parameter(u.zeit, g, u.groesse[0], u.groesse[1]);
}

const Textur& RvEffekt::mipAufbauen(EffektSchritt& s) { return mip_.aufbauen(s); }

void RvEffekt::rvZeichnen(EffektSchritt& s, const Textur& quelle, const std::vector<Vier>& p,
                          const Textur* tabelle, Vier extra) {
    // The draw kernel is the member's last entry (a first one may prepare a table).
    const Shadertext& text = shader();
    if (text.empty()) {
        s.durchreichen();
        return;
    }
    zeichner_.rvZeichnen(s, std::string(text.back()->name), quelle, p, tabelle, extra);
}

void RvEffekt::rendern(EffektSchritt& s) {
    const std::vector<Vier> p = bildParameter(s.u);
    rvZeichnen(s, mipAufbauen(s), p);
}
