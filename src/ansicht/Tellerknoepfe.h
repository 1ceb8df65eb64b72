#pragma once
// The column of small round buttons beside a loop turntable: record speed
// 33 / 45 / ½, brake and restart, backspin, and below them the slot of the
// turntable's crate button. They show the track's published record and call
// the model's turntable operations for their track; they keep no state and
// follow the model's signal for their own track only.
// Main thread only.

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "Bildspeicher.h"
#include "Symbolzeichner.h"

class AppModell;
struct SpurAnzeige;

// One round 28 × 28 button: a text or a symbol on a disc that is lit in the
// given colour. Takes no keyboard focus.
class RunderKnopf : public QAbstractButton {
    Q_OBJECT
public:
    explicit RunderKnopf(QWidget* eltern = nullptr);

    void inhaltSetzen(const QString& text);                    // the rounded bold text
    void inhaltSetzen(Symbolzeichner::Symbol symbol);
    void leuchtenSetzen(bool an, const QColor& farbe, double deckkraft);
    void deckkraftSetzen(double deckkraft);                     // of the whole button
    bool leuchtet() const { return an_; }
    double deckkraft() const { return deckkraft_; }
    std::optional<Symbolzeichner::Symbol> symbol() const { return symbol_; }

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    std::optional<Symbolzeichner::Symbol> symbol_;
    bool an_ = false;
    QColor farbe_;
    double leuchtDeckkraft_ = 0.8;
    double deckkraft_ = 1.0;
    Bildspeicher speicher_;
};

class Tellerknoepfe : public QWidget {
    Q_OBJECT
public:
    Tellerknoepfe(AppModell& modell, int spur, QWidget* eltern = nullptr);

    // The colour of lit buttons.
    void farbeSetzen(const QColor& farbe);
    // Shows the track's published record (also on each change of it).
    void anzeigen();

    // The crate button's place (identifier "kiste" + track number); the
    // crate button replaces it.
    QWidget* kistenPlatz() const { return kiste_; }
    void kisteEinsetzen(QWidget* knopf);

    // What the speed button shows for a record speed, and the factor a
    // press sets next (33 → 45 → ½ → 33).
    static QString plattenText(double platte);
    static double naechsterFaktor(double platte);

    QSize sizeHint() const override { return {34, 4 * 28 + 3 * 8}; }

private:
    void anzeigen(const SpurAnzeige& spur);

    AppModell& modell_;
    int spur_;
    QColor farbe_;
    RunderKnopf* platte_;
    RunderKnopf* bremsen_;
    RunderKnopf* backspin_;
    QWidget* kiste_;
};
