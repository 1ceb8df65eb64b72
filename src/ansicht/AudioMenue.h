#pragma once
// The audio choices: input and output device, the recorded input channels,
// echo suppression and the device buffer. The same choices fill the "Audio"
// menu of the menu bar and the audio rows of the settings window.
//
// Every choice is stored in its persisted setting and applied at once: the
// model restarts the engine with the stored settings and names the devices
// in the status line. The lists follow the model's device list, so a device
// plugged in is offered without reopening anything; refreshing the lists
// never restarts the engine. A stored device that is gone stays stored and
// simply marks no entry.
//
// Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "Audiogeraete.h"

class AppModell;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QMenu;

class AudioMenue : public QObject {
    Q_OBJECT
public:
    // The offered buffer sizes in frames; 0 leaves the device's own.
    static constexpr int64_t kPuffergroessen[] = {0, 64, 128, 256, 512};

    // The channel choices: "1" ... "n", then the pairs "1+2", "3+4" ... for
    // the input device `eingang` (its UID; "" or a device that is gone: the
    // system default `standard`); n is its channel count, at least 2. A
    // stored choice not in the list is appended, so it is always offered.
    static QStringList kanalWahl(const std::vector<Audiogeraet>& geraete, const QString& eingang,
                                 std::optional<uint32_t> standard, const QString& gespeichert);
    // "Wie das Gerät" for 0, otherwise the frames and their milliseconds at 48 kHz.
    static QString pufferText(int64_t rahmen);

    explicit AudioMenue(AppModell& modell, QObject* eltern = nullptr);

    // The menu form: rebuilt on every opening and whenever the device list
    // changes.
    void menueFuellen(QMenu& menue);
    // The form rows (settings window): added to `form`, kept up to date.
    void zeilenFuellen(QFormLayout& form);

    // The current channel choices (for the stored input and channels).
    QStringList kanalWahl() const;

    // The setters every control calls: store, then restart the engine; a
    // value equal to the one in force changes nothing.
    void eingangWaehlen(const QString& uid);
    void ausgangWaehlen(const QString& uid);
    void kanaeleWaehlen(const QString& kanaele);
    void echoWaehlen(bool an);
    void pufferWaehlen(int64_t rahmen);

private:
    void zeilenAuffrischen();

    AppModell& modell_;
    QMenu* menue_ = nullptr;
    QComboBox* eingang_ = nullptr;
    QComboBox* ausgang_ = nullptr;
    QComboBox* kanaele_ = nullptr;
    QCheckBox* echo_ = nullptr;
    QComboBox* puffer_ = nullptr;
};
