#pragma once
// The status line of the footer: the model's message, or else what the
// microphone and the loops are doing. Follows the published properties it
// reads. Main thread only.

#include <QLabel>
#include <QString>

#include "Tonmaschine.h"

class AppModell;

class Statuszeile : public QLabel {
    Q_OBJECT
public:
    explicit Statuszeile(AppModell& modell, QWidget* eltern = nullptr);

    // The line for these values; first match wins: a message, waiting for
    // the microphone, the main loop's length, ready, refused, engine error.
    static QString statusText(const QString& meldung, const Tonmaschine::Mikrofonstatus& status, double hauptSekunden,
                        const QString& setName);

private:
    void auffrischen();

    AppModell& modell_;
};
