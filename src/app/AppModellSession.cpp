// Session recording, preview and the exports.

#include "AppModell.h"

void AppModell::sessionTaste() {}  // Built in a later step.

void AppModell::sessionUmschalten() {}  // Built in a later step.

void AppModell::sessionAnhoeren() {}  // Built in a later step.

void AppModell::sessionExportieren() {}  // Built in a later step.

void AppModell::sessionExportieren(const std::filesystem::path&, std::optional<Audioformat>) {}  // Built in a later step.

void AppModell::exportieren(const std::filesystem::path&, std::optional<Audioformat>) {}  // Built in a later step.

void AppModell::alleExportieren() {}  // Built in a later step.

QString AppModell::dauer(double) { return {}; }  // Built in a later step.
