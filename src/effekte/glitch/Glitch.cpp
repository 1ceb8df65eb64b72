// The glitch-retro family.

#include "NativDatamosh.h"

void familie_glitch(Effektliste& liste) {
    effektAnmelden<NativDatamosh>(liste);
}
