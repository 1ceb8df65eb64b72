// Set folders: saving and loading every track with its settings.

#include "AppModell.h"

void AppModell::setSichern() {}  // Built in a later step.

void AppModell::setSchreiben(const std::filesystem::path&) {}  // Built in a later step.

void AppModell::setOeffnen() {}  // Built in a later step.

void AppModell::setLaden(const std::filesystem::path&) {}  // Built in a later step.
