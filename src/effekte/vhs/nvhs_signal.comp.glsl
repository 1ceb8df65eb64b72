// The tape picture from the reduced band, for frames without head switching.
#include "nvhsKopf.glsl"
#define NVHS_AUSFALL 0
#include "nvhs_signalKern.glsl"
