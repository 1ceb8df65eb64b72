#pragma once
// The mixed family's pass operations on an effect step: draws that also bind
// storage buffers, the shared Canny, the thresholds buffer, the copy into one
// layer of a texture array, and the family's answer to missing storage.
// Compute passes are the step's `rechnen` (uniforms at block 0, textures
// at 0, 1, ..., buffers at 1, 2, ...); the kernels' local sizes are the
// family's 16 x 16 for grids and 64 for lists. A kernel that no compiled
// library holds skips its pass. Effect worker thread only.

#include <optional>
#include <string>
#include <vector>

#include "EffektSchritt.h"
#include "Puffer.h"
#include "Textur.h"

// One full-screen draw of fragment entry `name` into `nach` (else the step's
// target), textures from unit 0 in list order, `puffer` at storage buffers
// 1, 2, ... (null entries stay unbound). With `bilder` the textures are also
// image units for the kernel's stores, and later passes see its writes.
void gmZeichnen(EffektSchritt& s, const std::string& name, Textur* nach, const std::vector<const Textur*>& texturen,
                const std::vector<const Puffer*>& puffer = {}, std::optional<Vier> extra = std::nullopt,
                bool bilder = false);

// Canny on `grau` (one channel, 0..255) as compute passes over its size:
// "<praefix>CannySobel" (grau, gradient; a member without that entry has
// made `gradient` itself), "<praefix>CannyNms" (gradient, zust;
// the thresholds at buffer 1) and `durchgaenge` hysteresis steps in
// "<praefix>CannyHyst" (zust, in place), up to 16 steps a pass. Afterwards
// every edge pixel of `zust` is above 1.5 (2 after the thinning, 2 + n when
// hysteresis step n promoted it); 1 marks weak pixels left unresolved, 0 the rest.
// With `kacheln` (from gmKacheln; kernels built with the tile list need it)
// the hysteresis runs only on the tiles that hold weak pixels. With
// `grauAus` (for a fragment Sobel built to read colour) `grau` is the colour
// picture, and the Sobel pass stores its grey 0..255 in `grauAus`.
void gmCanny(EffektSchritt& s, const std::string& praefix, const Textur& grau, Textur& gradient, Textur& zust,
             const Puffer& schwellen, int durchgaenge, const Puffer* kacheln = nullptr, Textur* grauAus = nullptr);

// The tile list of gmCanny for a grey picture of breite x hoehe: its size in
// bytes, and a new one (empty when the GPU refuses it).
size_t gmKachelBytes(int breite, int hoehe);
Puffer gmKacheln(int breite, int hoehe);

// The thresholds buffer: four floats (0, tief, hoch, 0), 16 bytes; empty when
// the GPU refuses it.
Puffer gmSchwellen(float tief, float hoch);

// Every texel of `t` (level 0) to zero.
void gmLeeren(Textur& t);

// Copies `von` (level 0) into layer `schicht` of the texture array `feld`.
void gmInSchicht(const Textur& von, Textur& feld, int schicht);

// What a member does when its storage cannot be made: one log line per
// effect object, and the input shown unchanged rather than stale content.
void gmOhneSpeicher(EffektSchritt& s, const std::string& effekt, bool& gemeldet);
