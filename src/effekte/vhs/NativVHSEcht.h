#pragma once
// The realistic ("Echt") tape playback every VHS effect owns beside its
// "Original" stage. The CPU builds a table of per-line disturbances for 576
// video lines and a parameter record; a pass averages the chroma
// per chroma sample (optionally smeared with the previous frame); one
// fragment pass plays the picture back (luma low-pass with peaking, echo,
// chroma delay and smear, PAL phase error, band-limited noise from a seeded
// noise texture, dropouts with a tail, levels and a soft white knee, an
// optional overlay). Each effect's own stage derives from NativVHSEchtBasis
// and only edits the table, chooses the parameters and adds passes.
// All randomness derives from `saat` and `tick`. Effect worker thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "NativVHS.h"
#include "NativVHSSaat.h"

namespace NativVHSEcht {
inline const std::vector<std::string>& stufen() {
    static const std::vector<std::string> s{"Original", "Echt"};
    return s;
}
inline EffektOptionen optionen() { return {{"stufe", stufen()}}; }

struct Parameter {
    float lumaUnschaerfe = 0;
    float peaking = 0;
    float lumaRauschen = 0;
    float chromaRauschen = 0;
    float zeitbasis = 0;
    float chromaVersatz = 0;
    float chromaTau = 0;
    float saettigung = 1;
    float schwarz = 0;
    float kopfumschaltung = 0;
    float dropouts = 0;
    float dropoutLaenge = 0;
    float echo = 0;
    float echoAbstand = 0;
    float farbphase = 0;
    float halbbildVersatz = 0;
    bool halbbild = false;
    float senkrecht = 0;
    float maskenSchritt = 0;
    float knie = 1;
    float nachziehen = 0;
    int chromaProben = 0;

    // Luma filter taps (2r + 1, at most 25), summing to 1.
    std::vector<float> lumaGewichte(int breite) const;
    // The playback record (10 records; time share, previous chroma and noise offsets still 0).
    std::vector<Vier> puffer(int breite, int hoehe) const;
};

// The settings of a plain worn tape that most stages start from and change in part.
Parameter bandStandard();

// Whether the playback with `p` and without echo reads every row of an
// hoehe-high source and of its chroma exactly at the row's centre (no line
// doubling, a whole vertical shift, at most 288 rows so the chroma has as
// many, centres exact in floats): then it reads a row texture of the source
// in their place (see NativVHSEchtBasis::wiedergabe).
bool zeilenGenau(const Parameter& p, int hoehe);
}  // namespace NativVHSEcht

// A standard normal value by Box-Muller: u1 in [2^-52, 1), then u2 in [0, 1).
double normalWert(NativVHSSaat& g);

// An option's number: the whole text as a decimal floating-point number
// (optional sign, no white space, nothing left over). Non-finite values
// ("nan", "inf", out of range) are refused: the option keeps its value.
std::optional<double> vhsZahl(const std::string& text);

// Whether every read of a side-n texture at its texel centres, (x + 0.5) / n,
// lands exactly on the centre again (u * n == x + 0.5 in floats, as the sampler scales).
bool vhsZentrenGenau(int n);

// IEEE 754 binary16 bits of x, rounded to nearest even.
uint16_t halbBits(float x);
// The value of x held in a half-float texture (x through halbBits and back);
// textures of half floats are uploaded as these floats, exactly.
float halbGerundet(float x);

class NativVHSEchtBasis {
public:
    static constexpr int kZeilen = 576;

    NativVHSEchtBasis();
    virtual ~NativVHSEchtBasis() = default;

    // "stufe" switches the stage on for exactly "Echt"; "saat" sets the seed and resets.
    virtual void option(const std::string& schluessel, const std::string& wert);
    virtual void aktivieren();
    // The stage's frame, from s.eingang into s.ziel.
    virtual void rendern(EffektSchritt& s);

    NativVHSSaat zufall(uint64_t k) const;
    double hash(int64_t a, int64_t b, uint64_t k) const;
    double wertZeit(double x, double t, uint64_t k) const;
    static std::vector<Vier> zeilenStandard();
    // Edited table (3 records per line) to the kernel table (4 per line).
    std::vector<Vier> zeilenFertig(const std::vector<Vier>& zeilen, const NativVHSEcht::Parameter& p,
                                   int breite) const;
    // The 256 x 256 x 4 half-float noise values for the current seed.
    std::vector<uint16_t> rauschWerte() const;
    Textur* leerTextur();
    // The noise for the playback as neighbour pairs in two rgba32f textures:
    // `rausch` holds per texel (r, r of the right neighbour, g, g of it),
    // `rauschBA` the same of b and a (the row wraps), so a linear read along a
    // row takes one fetch. Returns `rausch`; null when either is missing.
    Textur* rauschTextur();
    // Plays `quelle` back into s.ziel. `zeilenQuelle`: the same picture as a
    // row texture (TexturBeschreibung::zeilen); where zeilenGenau holds and no
    // dropout mask is given the playback reads it and keeps its chroma as one
    // too: a row texture's linear read costs llvmpipe about 60 % of a 2D one.
    void wiedergabe(EffektSchritt& s, const Textur& quelle, const NativVHSEcht::Parameter& p,
                    const std::vector<Vier>* zeilen = nullptr, const Textur* maske = nullptr,
                    const Textur* osd = nullptr, const Textur* zeilenQuelle = nullptr);

    bool an = false;
    uint32_t saat = 0;
    long long tick = 0;
    NativVHSSpeicher speicher;
    Textur leer;
    bool chromaWechsel = false;
    bool chromaAlt = false;
    Textur rausch;
    Textur rauschBA;
    uint32_t rauschSaat = 0xFFFFFFFFu;
};

// A ring of downscaled past frames.
class NativVHSEchtRing {
public:
    explicit NativVHSEchtRing(int laenge) : laenge(laenge) {}
    // Stores a w x h copy of `quelle` as the newest frame; returns its slot (-1 when no texture can be made).
    // With `zeilen` the frames are row textures (TexturBeschreibung::zeilen); a change of kind empties the ring.
    int anhaengen(EffektSchritt& s, const Textur& quelle, int w, int h, bool zeilen = false);
    // Frame i after the oldest (0 <= i < anzahl).
    const Textur& bild(int i) const { return bilder[static_cast<size_t>((i + anfang) % laenge)]; }
    size_t bytes() const;

    int laenge;
    std::vector<Textur> bilder;
    Textur leinwand;  // the w x h canvas the reduction is drawn over
    int anfang = 0;
    int anzahl = 0;
};

// Binds the buffers as uniform blocks 1, 2, ... (a null entry unbinds its block).
// The tape kernels read their records from uniform blocks: llvmpipe reads a
// storage buffer one pixel at a time, a uniform block once for all.
void vhsSatzBinden(const std::vector<const Puffer*>& puffer);

// The kernel entries of the realistic stage's head.
const Shadertext& vhsEchtEintraege();
