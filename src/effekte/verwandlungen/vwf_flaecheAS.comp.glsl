// vwf_flaecheAS: the flaeche kernel over the alpha and puddle alpha of the
// fluid's picture, read from A and M (the pass that makes them then writes
// no third texture for it). Textures: A 0, M 1, result 2.
#define VW_FLAECHE_AS
#include "vw_flaeche.glsl"
