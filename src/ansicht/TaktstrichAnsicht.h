#pragma once
// The bar-line sheet for one track: title, help, the waveform area (or the
// notice of a track without data), the status line and the control row.
// Every control calls an editor rule; the editor hands each edit to the
// model at once, so "Fertig" only closes. Main thread.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "Spurfarben.h"
#include "TaktstrichEditor.h"

class QLabel;
class QPushButton;
class QStackedLayout;
class TaktstrichLeinwand;

class TaktstrichAnsicht : public QWidget {
    Q_OBJECT
public:
    TaktstrichAnsicht(AppModell& modell, int64_t spur, QWidget* eltern = nullptr);

    // A line that no longer sits on its suggestion.
    static constexpr QColor eigenFarbe = Studio::srgb(1.0, 0.62, 0.2);
    // The waveform area's frame in window coordinates; empty until a sheet is shown.
    static QRectF rahmen;
    // The last status-line text; empty until first set.
    static QString letzterZustand;

    // The display name of line `strich` of `von` lines.
    static QString name(int64_t strich, int64_t von);

    TaktstrichEditor& editor() { return editor_; }
    // The status line as shown; stores it in `letzterZustand` a turn later.
    QString zustandText();

signals:
    // "Fertig" or Return: the sheet is done.
    void fertig();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void auffrischen();
    void einsMenueBauen();

    AppModell& modell_;
    TaktstrichEditor editor_;
    QStackedLayout* mitte_ = nullptr;
    TaktstrichLeinwand* leinwand_ = nullptr;
    QLabel* zustand_ = nullptr;
    QPushButton* eins_ = nullptr;
    QPushButton* loeschen_ = nullptr;
    QPushButton* automatik_ = nullptr;
};
