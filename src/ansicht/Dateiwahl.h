#pragma once
// The plain file panels of the set folder and the single-track open: the
// model asks through its surroundings, and the shell hands these in. Modal;
// main thread.

#include <QString>

#include <filesystem>
#include <optional>

namespace Dateiwahl {

// Save panel for a set folder (may create folders), proposing `name`.
std::optional<std::filesystem::path> setSichern(const QString& titel, const QString& name);

// Open panel for one folder (any folder; no files).
std::optional<std::filesystem::path> ordnerOeffnen(const QString& titel);

// Open panel for one audio file.
std::optional<std::filesystem::path> audiodateiOeffnen(const QString& titel);

// Open panel for one video file (the content types of Videodatei::typen).
std::optional<std::filesystem::path> videodateiOeffnen(const QString& titel);

}  // namespace Dateiwahl
