// The glitch-retro family.

#include "NativerEffekt.h"

void familie_glitch(Effektliste&) {}
