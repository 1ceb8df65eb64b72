/*
 * Builds Qt file panels, runs them modally and turns the answer into an optional filesystem path.
 * The functions for sets, folders, audio and video differ only in how they configure their panel;
 * they all end in `ausfuehren`, which puts the German list in place, shows the panel and converts
 * the first selected name. A cancelled panel and an empty selection both come back as nullopt, so
 * a caller cannot tell them apart.
 */
#include "Dateiwahl.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include "Audiodatei.h"
#include "Videodatei.h"

namespace Dateiwahl {

namespace {

// The file list's size and date columns in German; everything else as Qt's
// file model gives it.
class DeutscheListe final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int rolle) const override {
        const auto* dateien = qobject_cast<const QFileSystemModel*>(sourceModel());
        // The column numbers below are those of QFileSystemModel, so other source models, other
        // roles and invalid indexes stay with the base class.
        if (rolle != Qt::DisplayRole || !dateien || !index.isValid())
            return QIdentityProxyModel::data(index, rolle);
        // The file model only understands its own indexes; the proxy's index has to be mapped
        // before asking for size or date.
        const QModelIndex quelle = mapToSource(index);
        static const QLocale deutsch(QLocale::German, QLocale::Germany);
        switch (index.column()) {
            case 1:  // size; folders have none
                // Leaving the switch leads to the base call at the end, so a folder shows what the
                // file model itself gives.
                if (dateien->isDir(quelle)) break;
                return deutsch.formattedDataSize(dateien->size(quelle));
            case 3:  // date modified
                return deutsch.toString(dateien->lastModified(quelle), QLocale::ShortFormat);
            default: break;
        }
        return QIdentityProxyModel::data(index, rolle);
    }
};

std::optional<std::filesystem::path> pfad(const QString& gewaehlt) {
    if (gewaehlt.isEmpty()) return std::nullopt;
    // `encodeName` turns the text into the bytes of a local file name, which is the form a path
    // holds on Linux.
    return std::filesystem::path(QFile::encodeName(gewaehlt).toStdString());
}

std::optional<std::filesystem::path> ausfuehren(QFileDialog& panel) {
    // Has to come before `exec`, which shows the list and returns only once the panel is closed.
    deutschAnzeigen(panel);
    if (panel.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList gewaehlt = panel.selectedFiles();
    return gewaehlt.isEmpty() ? std::nullopt : pfad(gewaehlt.first());
}

std::optional<std::filesystem::path> dateiOeffnen(const QString& titel, const QString& filter) {
    QFileDialog panel(nullptr, titel, QString(), filter);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::ExistingFile);
    return ausfuehren(panel);
}

}  // namespace

void deutschAnzeigen(QFileDialog& panel) {
    // DeutscheListe has no Q_OBJECT macro, so `dynamic_cast` is what recognises it. A panel that
    // already has the proxy keeps it.
    if (dynamic_cast<DeutscheListe*>(panel.proxyModel())) return;
    // The panel is the proxy's parent and deletes it along with itself.
    panel.setProxyModel(new DeutscheListe(&panel));
}

std::optional<std::filesystem::path> setSichern(const QString& titel, const QString& name) {
    QFileDialog panel(nullptr, titel, name);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setDefaultSuffix(QStringLiteral("vindora"));
    return ausfuehren(panel);
}

std::optional<std::filesystem::path> ordnerOeffnen(const QString& titel) {
    QFileDialog panel(nullptr, titel);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    return ausfuehren(panel);
}

std::optional<std::filesystem::path> audiodateiOeffnen(const QString& titel) {
    QStringList muster;
    // The panel's patterns match case-sensitively on Linux.
    for (const std::string_view e : Audiodatei::endungen) {
        const QString endung = QString::fromLatin1(e.data(), static_cast<qsizetype>(e.size()));
        // An ending "xyz" yields "*.xyz" and "*.XYZ".
        muster << QStringLiteral("*.") + endung << QStringLiteral("*.") + endung.toUpper();
    }
    return dateiOeffnen(titel, QStringLiteral("Audio (") + muster.join(QLatin1Char(' ')) + QLatin1Char(')'));
}

std::optional<std::filesystem::path> videodateiOeffnen(const QString& titel) {
    // The file names of every known type a content type of the list covers
    // ("video/*" stands for all video types).
    QStringList muster;
    // Several types can share a pattern, and one without letters is its own upper case; the set
    // admits each pattern once while `muster` keeps the order.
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
    return dateiOeffnen(titel, QStringLiteral("Video (") + muster.join(QLatin1Char(' ')) + QLatin1Char(')'));
}

}  // namespace Dateiwahl
