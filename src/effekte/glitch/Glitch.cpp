// The glitch-retro family.

#include "NativDatamosh.h"
#include "NativPixelSort.h"

void familie_glitch(Effektliste& liste) {
    effektAnmelden<NativDatamosh>(liste);
    effektAnmelden<NativPixelSort>(liste);
}
