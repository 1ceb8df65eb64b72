#pragma once
// The header bar across the top of the main window: the logo, the picker
// of the ring display, and the tempo and transport controls: the BPM
// readout (a double click opens a small field to type an exact tempo), the
// master tempo slider, the "Metronom" and "Takt" switches,
// "Sync", the play/stop-all button, the "Hören" switch and "Tap".
//
// Everything it shows is the model's published state, and every control
// calls one model operation or writes one published property; a switch the
// model refuses snaps back. Its own state is only the tempo entry: the
// typed text and whether the entry is open.
//
// Main thread only.

#include <QString>

#include <optional>

#include "Rackleiste.h"

class AppModell;
class BPMSchieber;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class Segmentwahl;

class Kopfleiste : public Rackleiste {
    Q_OBJECT
public:
    explicit Kopfleiste(AppModell& modell, QWidget* eltern = nullptr);

    // The typed tempo: "," reads as "."; the whole text must be a number in
    // the C library's form (no leading blank, nothing after it).
    static std::optional<double> bpmLesen(const QString& text);
    // "— BPM" without a tempo, else the tempo's text and " BPM".
    static QString bpmAnzeige(std::optional<double> bpm);

    // What a double click on the readout does: opens the entry, empty.
    void bpmTippenOeffnen();
    // Takes over the typed tempo (source "Feld") when it reads as a number,
    // then empties and closes the entry in any case. The model checks the
    // range.
    void bpmUebernehmen();
    bool bpmTippen() const;
    QString bpmText() const;

    // The master tempo slider (76 × 22, identifier "bpmSchieber").
    BPMSchieber* schieber() const { return schieber_; }

private:
    void bpmZeigen();
    void darstellungZeigen();
    void spieltZeigen();
    void mikrofonZeigen();

    AppModell& modell_;
    Segmentwahl* darstellung_;
    QWidget* bpm_;
    BPMSchieber* schieber_;
    QCheckBox* metronom_;
    QCheckBox* takt_;
    QPushButton* sync_;
    QPushButton* alle_;
    QCheckBox* hoeren_;
    QPushButton* tippen_;
    QFrame* eingabe_;
    QLineEdit* feld_;
    std::optional<bool> spielt_;  // what the play/stop-all button shows
};
