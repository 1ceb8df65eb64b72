/*
 * Asks where to save an export and keeps three things in step: the type chosen in the panel, the
 * extension of the typed name and the stored format preference. The constructor starts from the
 * stored format, `formatGewechselt` follows a change of type, and `Panel::accept` corrects the
 * typed name before Qt checks it. `auswerten` turns the outcome into a path with its format and
 * alone stores the choice, so a cancelled dialog leaves the preference as it was.
 */
#include "Exportdialog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "Dateiwahl.h"
#include "Einstellungen.h"

namespace {

QString endung(Audioformat f) {
    const std::string_view e = Audioformate::endung(f);
    // A string_view need not end in a zero byte, so its length is passed along.
    return QString::fromUtf8(e.data(), static_cast<qsizetype>(e.size()));
}

QString fuerFormat(const QString& name, Audioformat f) {
    return QString::fromStdString(Audioformate::nameFuer(name.toStdString(), f));
}

// The position in `alle` is also the row in `filter()`, which walks the same list; the constructor
// and `formatGewechselt` depend on that shared order. A format not in the list falls back to the
// first row.
qsizetype stelle(Audioformat f) {
    for (size_t i = 0; i < Audioformate::alle.size(); ++i)
        if (Audioformate::alle[i] == f) return static_cast<qsizetype>(i);
    return 0;
}

}  // namespace

Audioformat Exportdialog::gewaehlt() {
    return Audioformate::ausEinstellung(Einstellungen::exportFormat.lesen().toStdString());
}

void Exportdialog::gewaehltSetzen(Audioformat format) {
    const std::string_view w = Audioformate::einstellungswert(format);
    Einstellungen::exportFormat.schreiben(QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size())));
}

QStringList Exportdialog::filter() {
    QStringList l;
    for (const Audioformat f : Audioformate::alle) l << QString::fromStdString(Audioformate::dateifilter(f));
    return l;
}

Exportdialog::Exportdialog(const QString& titel, const QString& name, QWidget* eltern)
    : panel_(eltern, titel, format_), format_(gewaehlt()) {
    panel_.setObjectName(QStringLiteral("exportdialog"));
    panel_.setAcceptMode(QFileDialog::AcceptSave);
    panel_.setFileMode(QFileDialog::AnyFile);
    // Qt's own panel: the desktop's native ones do not let the name field
    // follow the chosen type. It creates folders, too.
    panel_.setOption(QFileDialog::DontUseNativeDialog);
    Dateiwahl::deutschAnzeigen(panel_);
    panel_.setLabelText(QFileDialog::FileType, QObject::tr("Format:"));
    panel_.setNameFilters(filter());
    panel_.selectNameFilter(filter().at(stelle(format_)));
    panel_.setDefaultSuffix(endung(format_));
    // `name` is expected without an extension; one already present would be followed by a second.
    panel_.selectFile(name + QLatin1Char('.') + endung(format_));
    QObject::connect(&panel_, &QFileDialog::filterSelected, &panel_,
                     [this](const QString& f) { formatGewechselt(f); });
}

std::optional<Exportdialog::Wahl> Exportdialog::zeigen(const QString& titel, const QString& name, QWidget* eltern) {
    Exportdialog d(titel, name, eltern);
    return d.auswerten(d.panel_.exec());
}

std::optional<Exportdialog::Wahl> Exportdialog::auswerten(int ergebnis) {
    if (ergebnis != QDialog::Accepted) return std::nullopt;
    const QStringList dateien = panel_.selectedFiles();
    if (dateien.isEmpty() || dateien.first().isEmpty()) return std::nullopt;
    gewaehltSetzen(format_);
    // Also when the panel was accepted past its own check.
    const QFileInfo datei(dateien.first());
    // Only the file name is adjusted, the folder stays as chosen.
    const QString name = QDir(datei.path()).filePath(fuerFormat(datei.fileName(), format_));
    return Wahl{std::filesystem::path(QFile::encodeName(name).toStdString()), format_};
}

// Handles the typed text in three ways: a folder is entered and the panel stays open, another name
// first gets the extension of the format, and an empty field goes straight to Qt. Correcting the
// name before the base call lets Qt's check for an existing file see the final name.
void Exportdialog::Panel::accept() {
    if (auto* feld = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        const QString getippt = feld->text();
        // filePath leaves an absolute path as typed and resolves a relative one against the folder
        // on show.
        const QFileInfo ort(QDir(directory()).filePath(getippt));
        // A folder's name opens that folder (Qt would give it the extension).
        if (!getippt.isEmpty() && ort.isDir()) {
            setDirectory(QDir::cleanPath(ort.absoluteFilePath()));
            feld->clear();
            return;
        }
        if (!getippt.isEmpty()) {
            const QString richtig = fuerFormat(getippt, format_);
            if (richtig != getippt) feld->setText(richtig);
        }
    }
    QFileDialog::accept();
}

QString Exportdialog::nameFeld() const {
    // The name field of Qt's panel; its text is what the player typed.
    if (const auto* feld = panel_.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) return feld->text();
    // Fallback if the panel has no such field: the name part of the first selected path, or
    // nothing.
    const QStringList dateien = panel_.selectedFiles();
    return dateien.isEmpty() ? QString() : QFileInfo(dateien.first()).fileName();
}

// Finds the format by the row of the filter text; an unknown text changes nothing. The name typed
// so far is kept and only given the new extension.
void Exportdialog::formatGewechselt(const QString& f) {
    const qsizetype i = filter().indexOf(f);
    if (i < 0) return;
    format_ = Audioformate::alle[static_cast<size_t>(i)];
    panel_.setDefaultSuffix(endung(format_));
    panel_.selectFile(QString::fromStdString(Audioformate::nameMitEndung(nameFeld().toStdString(), format_)));
}
