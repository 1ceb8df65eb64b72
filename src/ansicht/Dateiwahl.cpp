#include "Dateiwahl.h"

#include <QFile>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include "Audiodatei.h"
#include "Videodatei.h"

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

std::optional<std::filesystem::path> videodateiOeffnen(const QString& titel) {
    // The file names of every known type a content type of the list covers
    // ("video/*" stands for all video types).
    QStringList muster;
    QSet<QString> gesehen;
    for (const QMimeType& t : QMimeDatabase().allMimeTypes()) {
        const QString name = t.name();
        const bool passt = std::any_of(Videodatei::typen.begin(), Videodatei::typen.end(), [&](std::string_view typ) {
            const QString q = QString::fromLatin1(typ.data(), static_cast<qsizetype>(typ.size()));
            return q.endsWith(QLatin1String("/*")) ? name.startsWith(q.chopped(1)) : t.inherits(q);
        });
        if (!passt) continue;
        for (const QString& m : t.globPatterns()) {
            // The panel's patterns match case-sensitively on Linux.
            for (const QString& v : {m, m.toUpper()})
                if (!gesehen.contains(v)) {
                    gesehen.insert(v);
                    muster << v;
                }
        }
    }
    const QString filter = QStringLiteral("Video (") + muster.join(QLatin1Char(' ')) + QLatin1Char(')');
    return pfad(QFileDialog::getOpenFileName(nullptr, titel, QString(), filter));
}

}  // namespace Dateiwahl
