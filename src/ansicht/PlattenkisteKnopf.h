#pragma once
// The small round crate button among a loop turntable's side buttons. It
// shows, as a small record, the colour of the slot whose record is on the
// turntable (grey when the loop is not from the crate). A click opens the
// turntable's crate as a popover; audio files dropped on it go into the
// first empty slots through the model's checked crate import.
//
// The popover is shown exactly while the model's `kisteOffen` names this
// turntable, so at most one crate is open; when the popover closes itself
// (a click outside, Escape) it clears `kisteOffen` only if that still names
// this turntable. A slot asking for a file closes the popover and opens the
// file panel a quarter second later; a successful assignment reopens it.
//
// Only local files are taken from a drop; anything else is skipped. Main
// thread only.

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "DrehendePlatte.h"

class AppModell;
class PlattenkisteAnsicht;

class PlattenkisteKnopf : public QAbstractButton {
    Q_OBJECT
public:
    // The file panel: one audio file, nothing when cancelled.
    using Wahl = std::function<std::optional<std::filesystem::path>()>;

    PlattenkisteKnopf(AppModell& modell, int64_t teller, double groesse = 28.0, QWidget* eltern = nullptr);
    ~PlattenkisteKnopf() override;

    int64_t teller() const { return teller_; }
    // The colour of the small record: the loaded slot's, or grey.
    QColor plattenFarbe() const;
    bool zieltreffer() const { return zieltreffer_; }
    std::optional<int64_t> zielFach() const { return zielFach_; }
    bool waehlt() const { return waehlt_; }

    // The open popover and its content, or null.
    QWidget* popover() const { return popover_; }
    PlattenkisteAnsicht* ansicht() const { return ansicht_; }

    // Sorts dropped files in, in the order given; true when at least one went in.
    bool dateienAblegen(const QList<QUrl>& urls);
    // A slot asks for a file.
    void zuweisen(int64_t fach);

    // For tests and the shell: the panel, the record motion, reduced motion.
    void dateiwahlSetzen(Wahl wahl) { dateiwahl_ = std::move(wahl); }
    void plattenUmfeldSetzen(DrehendePlatte::Umfeld u) { plattenUmfeld_ = std::move(u); }
    void wenigBewegungSetzen(bool an) { wenigBewegung_ = an; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dragMoveEvent(QDragMoveEvent* ereignis) override;
    void dragLeaveEvent(QDragLeaveEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void abgleichen();
    void oeffnen();
    void schliessen();
    void dateiWaehlen();
    void zieltrefferSetzen(bool an);

    AppModell& modell_;
    const int64_t teller_;
    const double groesse_;
    std::optional<int64_t> zielFach_;
    bool waehlt_ = false;
    bool zieltreffer_ = false;
    bool wenigBewegung_ = false;
    Wahl dateiwahl_;
    DrehendePlatte::Umfeld plattenUmfeld_;
    QPointer<QWidget> popover_;
    QPointer<PlattenkisteAnsicht> ansicht_;
    bool schliesstSelbst_ = false;
    bool oeffnetGleich_ = false;
    QImage platte_;        // the small record, drawn again only when its colour changes
    QColor platteFarbe_;
};
