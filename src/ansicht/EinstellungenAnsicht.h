#pragma once
// The content of the settings window: one form, 460 wide, in nine sections
// ("Audio", "Scratchen", "Autoslice", "Tempo", "Metronom", "Aufnahme",
// "Darstellung", "Programm", "Export"). Every control edits a persisted
// setting directly, so each change is stored at once; there is no confirm or
// cancel step. Every control shows the value as read (clamped to the range
// the program offers) and follows writes by others while the form exists.
//
// What the engine or the model must learn of a change goes through change
// hooks: they run after a key's value really changed, also when another
// writer changed it, never when the form is first shown. A slider drag runs
// its hook once per value; the model debounces the expensive re-slicing.
//
// Main thread only.

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include <QVariant>

#include "Einstellungen.h"

class AppModell;
class AudioMenue;
class QCheckBox;
class QFormLayout;
class QLabel;
class QSlider;

class EinstellungenAnsicht : public QWidget {
    Q_OBJECT
public:
    static constexpr int breite = 460;

    explicit EinstellungenAnsicht(AppModell& modell, QWidget* eltern = nullptr);
    ~EinstellungenAnsicht() override;

    // Reads every setting into the controls and captions.
    void auffrischen();

private:
    QFormLayout* abschnitt(const QString& titel);
    // A caption; `text` computes it on every refresh.
    QLabel* hinweis(QFormLayout* form, std::function<QString()> text, bool umbrechen = false);
    QCheckBox* schalter(QFormLayout* form, const Schaltereinstellung& e, const QString& titel, const char* kennung = nullptr);
    QSlider* regler(QFormLayout* form, const Zahleinstellung& e, const QString& titel, double unten, double oben,
                    double schritt);
    void ganzWahl(QFormLayout* form, const Ganzzahleinstellung& e, const QString& titel,
                  const std::vector<std::pair<QString, int64_t>>& eintraege);
    void geaendert(const QString& schluessel);

    AppModell& modell_;
    AudioMenue* audio_ = nullptr;
    QWidget* inhalt_ = nullptr;
    std::vector<std::function<void()>> auffrischer_;
    // The last value seen of each key with a hook: a hook runs only on a change.
    struct Haken {
        std::function<QVariant()> lesen;
        std::function<void(const QVariant&)> tun;
        QVariant gesehen;
    };
    std::map<QString, Haken> haken_;
};
