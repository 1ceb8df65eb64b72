// Weak station's last pass for frames whose lines jitter.
#include "nvhsKopf.glsl"
#define NVHSSS_ZITTERN 1
#include "nvhsSS_endeKern.glsl"
