// The demo loops of the self-test mode.

#include "AppModell.h"

void AppModell::demoLaden() {}  // Built in a later step.
