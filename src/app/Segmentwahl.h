#pragma once
// A picker of one option out of a few: segments side by side (painted, one
// widget), or in the menu look a small drop-down. Works like a binding: it
// shows the selection it was given (`auswahlSetzen`) and reports a choice
// through `gewaehlt`. Takes no keyboard focus. Main thread only.

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;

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
    QComboBox* menueFeld() const { return menueFeld_; }

    // Segment `i` in widget coordinates (segment look).
    QRectF segmentFeld(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    void waehlen(const QString& kennung);
    void menueAbgleichen();

    std::vector<Option> optionen_;
    QString auswahl_;
    bool menue_ = false;
    QComboBox* menueFeld_;
};
