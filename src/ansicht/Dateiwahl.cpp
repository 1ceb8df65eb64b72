#include "Dateiwahl.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "Audiodatei.h"

namespace Dateiwahl {

namespace {

std::optional<std::filesystem::path> pfad(const QString& gewaehlt) {
    if (gewaehlt.isEmpty()) return std::nullopt;
    return std::filesystem::path(QFile::encodeName(gewaehlt).toStdString());
}

}  // namespace

std::optional<std::filesystem::path> setSichern(const QString& titel, const QString& name) {
    return pfad(QFileDialog::getSaveFileName(nullptr, titel, name));
}

std::optional<std::filesystem::path> ordnerOeffnen(const QString& titel) {
    return pfad(QFileDialog::getExistingDirectory(nullptr, titel));
}

std::optional<std::filesystem::path> audiodateiOeffnen(const QString& titel) {
    QStringList muster;
    // The panel's patterns match case-sensitively on Linux.
    for (const std::string_view e : Audiodatei::endungen) {
        const QString endung = QString::fromLatin1(e.data(), static_cast<qsizetype>(e.size()));
        muster << QStringLiteral("*.") + endung << QStringLiteral("*.") + endung.toUpper();
    }
    const QString filter = QStringLiteral("Audio (") + muster.join(QLatin1Char(' ')) + QLatin1Char(')');
    return pfad(QFileDialog::getOpenFileName(nullptr, titel, QString(), filter));
}

}  // namespace Dateiwahl
