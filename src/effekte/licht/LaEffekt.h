#pragma once
// The base of the family "Licht & Atmosphäre": options with the family's
// seed option "saat", the first-frame flag, the scene measurement (a
// downscaled linear copy and a 128-byte GPU buffer that later passes of the
// same frame read and that eases from frame to frame), per-effect textures
// kept across frames, and the family's three pass operations (compute over
// the written texture, one group of 256, a full-screen draw), which bind the
// parameter records at buffer 1 and further buffers from 2 on.
//
// Threads: like every effect, used only on the thread that renders (the
// effect worker's); the measurement buffer is written and read only by GPU
// passes, in encoding order, never by the CPU of a frame.

#include <array>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "EffektSchritt.h"
#include "NativerEffekt.h"
#include "Puffer.h"
#include "Textur.h"

namespace NativLichtAtmosphaere {
// Strength factors for the positions 0, 1, 2 of a "stärke" option.
inline constexpr std::array<float, 3> staerkeFaktoren{1.0f, 0.55f, 1.6f};
// The values of the seed option: "1" ... "8".
const std::vector<std::string>& saaten();
// The family's effects, in menu order.
void effekte(Effektliste& liste);
}  // namespace NativLichtAtmosphaere

class LaEffekt : public NativerEffekt {
public:
    static constexpr const char* kKategorie = "Licht & Atmosphäre";
    static constexpr size_t kMessBytes = 128;

    explicit LaEffekt(std::string name) : name_(std::move(name)) {}

    std::string name() const override { return name_; }
    std::string kategorie() const override { return kKategorie; }
    EffektOptionen optionen() const override;
    void option(const std::string& schluessel, const std::string& wert) override;
    bool nutztZellen() const override { return false; }
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;

    // The position of the chosen value in the effect's own list of `schluessel`
    // (0 when nothing was chosen or the value is not in the list).
    int stufe(const std::string& schluessel) const;
    // The factor of the "stärke" option.
    float staerke() const;
    // The seed option's text as a seed: a signed decimal integer, 1 when
    // empty or not a number, 0 for values up to 0, at most 1000000.
    static float saatLesen(const std::string& text);

    float saat() const { return saat_; }
    bool erstes() const { return erstes_; }
    // The measurement buffer (null before the first measurement).
    const Puffer* messPuffer() const { return messPuffer_ ? &messPuffer_ : nullptr; }
    // The measurement's downscaled picture (null when not made).
    const Textur* verkleinert() const { return k8_ ? &k8_ : nullptr; }

protected:
    virtual EffektOptionen eigeneOptionen() const = 0;
    // One frame of the effect.
    virtual void bild(EffektSchritt& s) = 0;
    // What `aktivieren` resets besides the first-frame flag.
    virtual void zuruecksetzen() {}

    // The texture in `slot` when it has exactly this size and format, else a
    // new one stored there (empty when the GPU refuses).
    static Textur& laTextur(Textur& slot, int breite, int hoehe, Texturformat format);
    // Measures the step's input downscaled by `teiler` (or `quelle`, sampled
    // every `schritt`-th texel); null when a buffer or texture is missing.
    const Puffer* messen(EffektSchritt& s, int teiler, float glaettung, float schwelle, const Textur* quelle,
                         int schritt);

    // Compute pass over the last texture of the list (the one written).
    void laRechnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                   const std::vector<Vier>& werte = {}, const std::vector<const Puffer*>& puffer = {});
    // The same bindings, one group of 256 threads.
    void laEinzelgruppe(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                        const std::vector<Vier>& werte = {}, const std::vector<const Puffer*>& puffer = {});
    // Full-screen draw into the step's target.
    void laZeichnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                    const std::vector<Vier>& werte = {}, const std::vector<const Puffer*>& puffer = {});

    // The blurred quarter-size copy of fog and rain: downscaled into `k4`,
    // then a 9-tap Gaussian of step `schritt` across into `ga` and down into
    // `gb`. False when a texture is missing.
    bool weicheKopie(EffektSchritt& s, Textur& k4, Textur& ga, Textur& gb, float schritt);

    // Shows the input unchanged when a texture or buffer could not be made
    // (one log line per effect), and says whether it had to.
    bool ausgefallen(EffektSchritt& s, std::initializer_list<bool> vorhanden);

    // The row of a per-option table for an option position (the first
    // row for a position outside the table).
    template <class T, size_t N>
    static const T& ausTabelle(const T (&tabelle)[N], int stufe) {
        return tabelle[stufe >= 0 && static_cast<size_t>(stufe) < N ? stufe : 0];
    }

    // Quarter, half ... of a side by integer division, at least 1.
    static int teil(int seite, int teiler) { return seite / teiler > 0 ? seite / teiler : 1; }

private:
    bool werteBinden(const std::vector<Vier>& werte, const std::vector<const Puffer*>& puffer);

    std::string name_;
    std::map<std::string, std::string> wahl_;
    float saat_ = 1.0f;
    bool erstes_ = true;
    Puffer messPuffer_;
    Textur k8_;
    Puffer werte_;
    bool gemeldet_ = false;
    bool durchgereicht_ = false;
};
