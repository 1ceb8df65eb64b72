#pragma once
// The plain file panels of the set folder and the single-track open: the
// model asks through its surroundings, and the shell hands these in. Modal;
// main thread.

#include <QString>

#include <filesystem>
#include <optional>

class QFileDialog;

namespace Dateiwahl {

// Save panel for a set folder (may create folders), proposing `name`; a
// name typed without an extension gets ".vindora".
std::optional<std::filesystem::path> setSichern(const QString& titel, const QString& name);

// Open panel for one folder (any folder; no files).
std::optional<std::filesystem::path> ordnerOeffnen(const QString& titel);

// Open panel for one audio file.
std::optional<std::filesystem::path> audiodateiOeffnen(const QString& titel);

// Open panel for one video file (the content types of Videodatei::typen).
std::optional<std::filesystem::path> videodateiOeffnen(const QString& titel);

// Qt's own panel shows the dates and sizes of its list in German, like the
// rest of the program (its file list follows the system's locale, which is
// often English or C). Every panel of the program gets this.
void deutschAnzeigen(QFileDialog& panel);

}  // namespace Dateiwahl
