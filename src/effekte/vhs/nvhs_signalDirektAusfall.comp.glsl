// The tape picture from a band-sized frame, for frames with head switching.
#include "nvhsKopf.glsl"
#define NVHS_AUSFALL 1
#include "nvhs_signalDirektKern.glsl"
