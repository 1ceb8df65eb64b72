// One level down the pyramid.
#define LA_BLOOM_VOR false
#include "laBloomRunter.glsl"
