#pragma once
// The right-hand rack of the main window, top to bottom: a tall button
// that mixes all tracks into one file, a hint on the file format, the
// session recorder box (`Sessionkasten`), a button that opens the manual,
// and, while the setting "taenzer" is on, the dancing figure.
//
// It reads published model state and calls one model operation per button;
// it redraws only when what it reads changes. The dancer follows the
// model's live beat values on its own timeline, at most 30 times a second
// and only while it is shown.
//
// The manual file comes from `handbuchDatei`; without one, or when it yields
// nothing, the manual button does nothing.
//
// Main thread only.

#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class AppModell;
class QAbstractButton;
class QLabel;
class QPushButton;
class Sessionkasten;
class Taenzer;

class Exportleiste : public QWidget {
    Q_OBJECT
public:
    explicit Exportleiste(AppModell& modell, QWidget* eltern = nullptr);

    QAbstractButton* exportKnopf() const { return export_; }
    Sessionkasten* sessionKasten() const { return kasten_; }
    QPushButton* handbuchKnopf() const { return handbuch_; }
    Taenzer* taenzer() const { return taenzer_; }

    // Where the manual is, asked on every press; and how it is opened
    // (default: the desktop's application for the file).
    std::function<std::optional<std::filesystem::path>()> handbuchDatei;
    std::function<void(const std::filesystem::path&)> oeffnen;

    // The export button's help with and without loops.
    static QString exportHilfe(bool hatSchleifen);

    // One step of the dancer's timeline: the latest live beat values.
    void taenzerTakt();

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void schleifenZeigen();
    void einstellungLesen();
    void handbuchOeffnen();

    AppModell& modell_;
    QAbstractButton* export_;
    QLabel* formatHinweis_;
    Sessionkasten* kasten_;
    QPushButton* handbuch_;
    Taenzer* taenzer_;
    QTimer takt_;
};
