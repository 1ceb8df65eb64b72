// The glitch-retro family: realtime glitch, datamosh, pixel sorting.

#include "NativDatamosh.h"
#include "NativPixelSort.h"
#include "NativRealtimeGlitch.h"

void familie_glitch(Effektliste& liste) {
    effektAnmelden<NativRealtimeGlitch>(liste);
    effektAnmelden<NativDatamosh>(liste);
    effektAnmelden<NativPixelSort>(liste);
}
