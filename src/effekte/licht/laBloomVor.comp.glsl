// The picture, in scene light, into the pyramid's first level.
#define LA_BLOOM_VOR true
#include "laBloomRunter.glsl"
