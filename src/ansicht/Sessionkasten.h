#pragma once
// The session recorder box of the right-hand rack, titled "Rekord Jamsession":
// the session export button, the round record/stop and listen keys with
// their captions, a status line with the running time, and the question
// asked before a recorded session is replaced.
//
// It decides nothing about audio: texts, colours, symbols and enable states
// follow the model's published session state (none, recording, recorded,
// playing back), and each control calls one model operation without
// arguments. The question is bound to the model's `sessionNeuFragen`: it
// opens whenever the model raises it (the record key or the menu command)
// and clears it when it closes.
//
// Main thread only.

#include <QString>
#include <QWidget>

#include "Bildspeicher.h"

class AppModell;
class QAbstractButton;
class QLabel;
class QMessageBox;
class Transportknopf;

class Sessionkasten : public QWidget {
    Q_OBJECT
public:
    explicit Sessionkasten(AppModell& modell, QWidget* eltern = nullptr);

    QAbstractButton* exportKnopf() const { return export_; }
    Transportknopf* aufnahmeKnopf() const { return aufnahme_; }
    Transportknopf* anhoerenKnopf() const { return anhoeren_; }
    QLabel* statusZeile() const { return status_; }
    // The replace question while it shows, else none.
    QMessageBox* frage() const { return frage_; }

    // The status line for a state: "● " and the running time while
    // recording, "Session bereit" with a recording, else a single blank.
    static QString statusText(bool laeuft, bool vorhanden, int64_t sekunden);
    // The export button's help, first match: recording, recorded, none.
    static QString exportHilfe(bool laeuft, bool vorhanden);

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void zeigen();
    void frageAbgleichen();

    AppModell& modell_;
    QAbstractButton* export_;
    Transportknopf* aufnahme_;
    Transportknopf* anhoeren_;
    QLabel* aufnahmeText_;
    QLabel* anhoerenText_;
    QLabel* status_;
    QMessageBox* frage_ = nullptr;
    Bildspeicher speicher_;
};
