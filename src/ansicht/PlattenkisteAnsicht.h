#pragma once
// The content of a turntable's crate popover: a header, the eight slots in
// two rows of four and a one-sentence hint. It reads the model's crate state
// and hands each slot plain values and actions that call one crate
// operation each; it re-reads the crate whenever it is shown, so changes
// made in a file manager appear.
//
// Main thread only.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "DrehendePlatte.h"

class AppModell;
class QLabel;
class PlattenFach;

class PlattenkisteAnsicht : public QWidget {
    Q_OBJECT
public:
    // `zuweisen` is called with a slot index when a slot asks for a file.
    PlattenkisteAnsicht(AppModell& modell, int64_t teller, std::function<void(int64_t fach)> zuweisen,
                        double groesse = 76.0, QWidget* eltern = nullptr, DrehendePlatte::Umfeld plattenUmfeld = {});

    int64_t teller() const { return teller_; }
    PlattenFach* fach(int64_t i) const { return faecher_.at(static_cast<size_t>(i)); }
    QString hinweis() const;
    void wenigBewegungSetzen(bool an);

    // The hint's two texts: with the turntable's own, unfiled loop and without.
    static QString hinweisMitPfeil();
    static QString hinweisOhnePfeil();

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;

private:
    void abgleichen();

    AppModell& modell_;
    const int64_t teller_;
    std::array<PlattenFach*, 8> faecher_{};
    QLabel* hinweis_;
};
