// Weak station's last pass for frames whose lines stay in place.
#include "nvhsKopf.glsl"
#define NVHSSS_ZITTERN 0
#include "nvhsSS_endeKern.glsl"
