// The video turntable's side of the model (engine track 4).

#include "AppModell.h"

void AppModell::videoZustand(Spurzustand, Spurzustand) {}  // Built in a later step.

void AppModell::videoAufnahmeFertig() {}  // Built in a later step.

void AppModell::videoLaden(const std::filesystem::path&) {}  // Built in a later step.

void AppModell::videoInsSet(const std::filesystem::path&) {}  // Built in a later step.

void AppModell::videoAusSet(const std::filesystem::path&) {}  // Built in a later step.

void AppModell::videoEffekteVorbereiten() {}  // Built in a later step.
