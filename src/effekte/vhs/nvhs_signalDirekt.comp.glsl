// The tape picture from a band-sized frame, for frames without head switching.
#include "nvhsKopf.glsl"
#define NVHS_AUSFALL 0
#include "nvhs_signalDirektKern.glsl"
