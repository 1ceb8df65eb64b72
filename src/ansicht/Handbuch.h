#pragma once
// The manual: "Vindora-Handbuch.pdf" (German) or "Vindora-Manual.pdf" (any
// other first preferred language), looked up afresh on every use among the
// program's own files, falling back to the German one. Nothing is fetched:
// when neither file is installed there is no manual and nothing happens.
// The file opens in the desktop's default application for PDF files.
//
// Main thread only.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>

namespace Handbuch {

// A file of the program by name ("Vindora-Manual.pdf"), when it exists.
using Suche = std::function<std::optional<std::filesystem::path>(const QString& name)>;

// The manual for the preferred languages `sprachen` (first = most preferred).
std::optional<std::filesystem::path> datei(const QStringList& sprachen, const Suche& suche);
// The same with the user's languages and the program's folders: next to the
// program, ../share/vindora beside it, and the application data folders.
std::optional<std::filesystem::path> datei();

// The folders searched for the program's own files.
QStringList ordner();

// Opens `datei` in the desktop's default application; failures are not
// reported.
void oeffnen(const std::filesystem::path& datei);

}  // namespace Handbuch
