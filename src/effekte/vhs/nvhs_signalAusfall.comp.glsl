// The tape picture from the reduced band, for frames with head switching.
#include "nvhsKopf.glsl"
#define NVHS_AUSFALL 1
#include "nvhs_signalKern.glsl"
