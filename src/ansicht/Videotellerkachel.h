#pragma once
// The tile of the video turntable (engine track 4, "teller5" in texts): holds
// the turntable view square and centred, gives it the fifth track colour (or
// the accent while "farbigeTeller" is off), the context menu with the video
// and track commands, the tooltip and one accessibility element.
//
// Every entry calls one operation of the model for track 4; which entries
// are enabled follows the model's state when the menu is made.
//
// Main thread only.

#include <QColor>
#include <QStringList>
#include <QWidget>

class AppModell;
class QMenu;
class Videoteller;

class Videotellerkachel : public QWidget {
    Q_OBJECT
public:
    explicit Videotellerkachel(AppModell& modell, QWidget* eltern = nullptr);

    AppModell& modell() const { return modell_; }
    Videoteller* teller() const { return teller_; }
    // The turntable's colour: the fifth track colour, or the accent.
    QColor farbe() const { return farbeFuer(farbig_); }
    static QColor farbeFuer(bool farbig);
    // The side of the square turntable.
    int durchmesser() const;

    // The context menu (a new menu owned by `eltern`).
    QMenu* kontextMenue(QWidget* eltern);

    // Accessibility: the named actions in their order, and carrying one out
    // (0: the plain click, 1 … 3: the named ones).
    QStringList zugangsAktionen() const;
    void zugangsAktion(int nummer);

protected:
    void resizeEvent(QResizeEvent* ereignis) override;
    void contextMenuEvent(QContextMenuEvent* ereignis) override;

private:
    void farbeFolgen();

    AppModell& modell_;
    Videoteller* teller_;
    bool farbig_ = true;
};
