#pragma once
// The footer of the main window, in the panel container: left to right the
// two level bars "Eingang" and "Summe" (only while the fluorescent level
// meter is off; it shows the same levels), the status line, and a short
// reminder of the mouse and key gestures, in one row 34 high.
//
// The level bars follow the model's live values on their own timeline, at
// most 30 times a second and only while they are shown; a bar repaints
// only when its coloured part moves. The status line follows the published
// properties it reads. Nothing else in the footer ever repaints by itself.
//
// Main thread only.

#include <QTimer>

#include "Rackleiste.h"

class AppModell;
class Pegelbalken;
class QLabel;
class Statuszeile;

class Fussleiste : public Rackleiste {
    Q_OBJECT
public:
    static constexpr int kZeilenHoehe = 34;

    explicit Fussleiste(AppModell& modell, QWidget* eltern = nullptr);

    // The pair of level bars (identifier "pegelbalken"), the bars, the
    // status line and the gesture hint.
    QWidget* pegelPaar() const { return paar_; }
    Pegelbalken* eingang() const { return eingang_; }
    Pegelbalken* summe() const { return summe_; }
    Statuszeile* statuszeile() const { return status_; }
    QLabel* hinweis() const { return hinweis_; }

    // One step of the level bars' timeline: the latest live values.
    void pegelTakt();

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void einstellungLesen();

    AppModell& modell_;
    QWidget* paar_;
    Pegelbalken* eingang_;
    Pegelbalken* summe_;
    Statuszeile* status_;
    QLabel* hinweis_;
    QTimer takt_;
};
