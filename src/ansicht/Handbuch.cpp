/*
 * Picks a manual by language, looks for it in a list of folders and opens it through the desktop.
 * The language choice takes its search as a function, so it does not depend on the file system.
 */
#include "Handbuch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

namespace Handbuch {

std::optional<std::filesystem::path> datei(const QStringList& sprachen, const Suche& suche) {
    // Only the first language counts: "de-AT" is German, while "en" followed by "de" is not, nor
    // is an empty list.
    const bool deutsch = !sprachen.isEmpty() && sprachen.front().startsWith(QLatin1String("de"));
    const QString name = deutsch ? QStringLiteral("Vindora-Handbuch") : QStringLiteral("Vindora-Manual");
    if (auto gefunden = suche(name + QStringLiteral(".pdf"))) return gefunden;
    return suche(QStringLiteral("Vindora-Handbuch.pdf"));
}

QStringList ordner() {
    QStringList liste;
    const QString programm = QCoreApplication::applicationDirPath();
    if (!programm.isEmpty()) {
        liste << programm;
        liste << QDir(programm).filePath(QStringLiteral("../share/vindora"));
    }
    liste << QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    return liste;
}

std::optional<std::filesystem::path> datei() {
    const QStringList wo = ordner();
    // Within one name the earlier folder wins. Names are tried one after the other, so the
    // preferred manual in the last folder still beats the fallback in the first.
    return datei(QLocale::system().uiLanguages(), [&wo](const QString& name) -> std::optional<std::filesystem::path> {
        for (const QString& o : wo) {
            const QFileInfo f(QDir(o).filePath(name));
            if (f.isFile() && f.isReadable()) return std::filesystem::path(f.absoluteFilePath().toStdString());
        }
        return std::nullopt;
    });
}

void oeffnen(const std::filesystem::path& datei) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(datei.string())));
}

}  // namespace Handbuch
