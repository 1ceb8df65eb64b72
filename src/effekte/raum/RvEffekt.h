#pragma once
// The space-distortion family ("Raum & Verzerrung"): ten effects that re-map
// the picture geometrically, each with one full-screen pass that samples a
// mip-mapped copy of its input with explicit gradients, so strong
// minification stays smooth at the cost of one filtered fetch.
//
// RvEffekt is their shared base: the chosen option values (read back only
// through `wert`, so a value outside a key's list counts as its default), the
// bass follower, the mip copy and the draw pass. A member gives its name, its
// option lists, its kernel and the records of one frame; `rendern` does the
// rest. All of it runs on the thread that renders the chain; constructors
// touch no GL.

#include <map>
#include <string>
#include <vector>

#include "EffektUniforms.h"
#include "NativerEffekt.h"
#include "RvMip.h"
#include "RvZeichner.h"

class RvEffekt : public NativerEffekt {
public:
    explicit RvEffekt(std::string name) : name_(std::move(name)) {}

    std::string name() const override { return name_; }
    std::string kategorie() const override { return "Raum & Verzerrung"; }
    EffektOptionen optionen() const override { return optionsliste(); }
    // Stores the value unchecked; `wert` decides whether it counts.
    void option(const std::string& schluessel, const std::string& wert) override { wahl_[schluessel] = wert; }
    void aktivieren() override { bassGlatt_ = 0.0f; }
    // Reads the options, computes the records and draws the kernel from the
    // mip copy of the input.
    void rendern(EffektSchritt& s) override;
    bool nutztZellen() const override { return false; }

    // The chosen value when it is one of the key's values, else the key's
    // first value; "" for a key without values.
    std::string wert(const std::string& schluessel) const;
    // The position of `wert` in the key's list (0 for an unknown key).
    size_t stelle(const std::string& schluessel) const;

    // One step of the bass follower: the bass clamped to [0, 1] (NaN counts
    // as 0), or the last value times 0.88 when that is larger. Per frame.
    float bass(float roh);
    float bass(const EffektSchritt& s);
    float bassGlatt() const { return bassGlatt_; }

    // This frame's parameter records from the frame's record: the follower
    // (when "Ton" is not "Aus") and the member's `parameter`.
    virtual std::vector<Vier> bildParameter(const EffektUniforms& u);
    // The records for time t, follower value g and target size.
    virtual std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const = 0;

protected:
    virtual const EffektOptionen& optionsliste() const = 0;
    // The steps of `rendern`, for a member that adds work of its own: the
    // mip copy of the input, and the draw of the member's kernel.
    const Textur& mipAufbauen(EffektSchritt& s);
    void rvZeichnen(EffektSchritt& s, const Textur& quelle, const std::vector<Vier>& p,
                    const Textur* tabelle = nullptr, Vier extra = {});
    // The key's value read as a number, or `ersatz` when it is none.
    float zahl(const std::string& schluessel, float ersatz) const;

private:
    std::string name_;
    std::map<std::string, std::string> wahl_;
    float bassGlatt_ = 0.0f;
    RvMip mip_;
    RvZeichner zeichner_;
};
