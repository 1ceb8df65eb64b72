#pragma once
// A picker of one option out of a few: segments side by side, or in the
// menu look a small drop-down button that opens a menu of the options. Both
// are painted by the widget itself (and kept as an image). Works like a
// binding: it shows the selection it was given (`auswahlSetzen`) and reports
// a choice through `gewaehlt`. Takes no keyboard focus. Main thread only.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "Bildspeicher.h"

class QMenu;

class Segmentwahl : public QWidget {
    Q_OBJECT
public:
    // An option: the identifying tag and the text shown.
    struct Option {
        QString kennung;
        QString text;
        bool operator==(const Option&) const = default;
    };

    explicit Segmentwahl(QWidget* eltern = nullptr);

    void optionenSetzen(std::vector<Option> optionen);
    const std::vector<Option>& optionen() const { return optionen_; }
    // A tag that is no option selects nothing.
    void auswahlSetzen(const QString& kennung);
    const QString& auswahl() const { return auswahl_; }
    // Without a setter the picker keeps a choice itself.
    std::function<void(const QString&)> gewaehlt;

    void menueSetzen(bool menue);
    bool menue() const { return menue_; }
    // The mini size: 16 high with a smaller font (the crossfader's curve).
    void kleinSetzen(bool klein);
    bool klein() const { return klein_; }

    // Segment `i` in widget coordinates (segment look).
    QRectF segmentFeld(int i) const;
    // The menu of the options as a click in the menu look opens it (a new
    // menu owned by the picker).
    QMenu* optionenMenue();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;

private:
    void waehlen(const QString& kennung);
    void malen(QPainter& p);
    void neuZeichnen();
    int hoehe() const { return klein_ ? 16 : 22; }

    std::vector<Option> optionen_;
    QString auswahl_;
    bool menue_ = false;
    bool klein_ = false;
    Bildspeicher speicher_;
};
