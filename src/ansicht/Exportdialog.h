#pragma once
// The save panel of every export (the mix, one track, the session): Qt's
// file dialog whose type choice is the export format. Choosing a format
// gives the name field that format's extension; the format in use is
// remembered in the setting `exportFormat`, and only when the player
// confirms. The file chosen always ends in the format's extension: a typed
// name without it gets it (replaced or appended) before the panel accepts,
// so that the question about replacing a file asks about the one written.
//
// Main thread only. `zeigen` runs the panel modally; an `Exportdialog`
// object holds one panel without running it, so its parts can be checked.

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

#include "Audioformat.h"

class Exportdialog {
public:
    struct Wahl {
        std::filesystem::path datei;
        Audioformat format;

        bool operator==(const Wahl&) const = default;
    };

    // Runs the panel with `titel`, proposing `name` (without extension) with
    // the remembered format's extension. Nothing when the player cancels.
    static std::optional<Wahl> zeigen(const QString& titel, const QString& name, QWidget* eltern = nullptr);

    // The remembered format: the setting `exportFormat` ("m4a" is AAC, a
    // format's raw value is that format, anything else WAV).
    static Audioformat gewaehlt();
    // Stores "m4a" for AAC, the raw value for every other format.
    static void gewaehltSetzen(Audioformat format);

    // The type choices in pop-up order, one per format: "FLAC (24-bit) (*.flac)".
    static QStringList filter();

    // The panel, set up but not shown.
    Exportdialog(const QString& titel, const QString& name, QWidget* eltern = nullptr);

    QFileDialog& panel() { return panel_; }
    Audioformat format() const { return format_; }

    // The outcome once the panel ended with `ergebnis` (a QDialog::DialogCode):
    // on acceptance the chosen file and format, and the format is remembered.
    std::optional<Wahl> auswerten(int ergebnis);

private:
    // Qt's panel, giving the typed name the format's extension on acceptance.
    class Panel : public QFileDialog {
    public:
        Panel(QWidget* eltern, const QString& titel, const Audioformat& format)
            : QFileDialog(eltern, titel), format_(format) {}
        void accept() override;

    private:
        const Audioformat& format_;
    };

    void formatGewechselt(const QString& filter);
    QString nameFeld() const;

    Panel panel_;
    Audioformat format_;
};
