#pragma once
// The introduction card over the whole main window: a dimmed backdrop that
// swallows clicks, and a card with the logo, the page counter, a close
// button, the current page (symbol, title, text, points), one dot per page,
// the check box "Beim Start nicht mehr zeigen" and the buttons "Zurück" and
// "Weiter" / "Los geht’s".
//
// It shows while the model's `einfuehrungOffen` is true and follows
// `einfuehrungSeite`; every button calls one model operation. The card
// enters with a fade and a scale from 0.96 (0.25 s) and leaves the same way
// back (0.2 s), both easing out; the backdrop fades with it. While it
// leaves, clicks pass through to the window below. While it
// exists it tells the model that a view can show the card. Keys reach it
// through the model's key monitor, not through the widgets (its buttons take
// no focus).
//
// Main thread only.

#include <QEasingCurve>
#include <QPixmap>
#include <QWidget>

class AppModell;
class QVariantAnimation;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class EinfuehrungAnsicht : public QWidget {
    Q_OBJECT
public:
    explicit EinfuehrungAnsicht(AppModell& modell, QWidget* eltern = nullptr);
    ~EinfuehrungAnsicht() override;

    // The card and its parts, for the window and for tests.
    QWidget* karte() const { return karte_; }
    QLabel* zaehler() const { return zaehler_; }
    QLabel* titel() const { return titel_; }
    QLabel* text() const { return text_; }
    QStringList punkte() const;
    QPushButton* zurueck() const { return zurueck_; }
    QPushButton* weiter() const { return weiter_; }
    QAbstractButton* schliessen() const;
    QCheckBox* nichtMehr() const { return nichtMehr_; }
    QWidget* punkteLeiste() const { return leiste_; }

    // The entrance and exit: `sichtbarkeit` runs from 0 (gone) to 1 (shown)
    // in 0.25 s and back in 0.2 s along `ausklingen`.
    static constexpr int kEinMs = 250;
    static constexpr int kAusMs = 200;
    static QEasingCurve ausklingen();
    QVariantAnimation* auftritt() const { return auftritt_; }
    double sichtbarkeit() const { return sichtbarkeit_; }

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;
    bool event(QEvent* ereignis) override;

private:
    int64_t seite() const;
    void folgen();
    void seiteZeigen();

    AppModell& modell_;
    QWidget* karte_;
    QLabel* zaehler_;
    QWidget* symbol_;
    QLabel* titel_;
    QLabel* text_;
    QWidget* punkteFeld_;
    QVBoxLayout* punkteLage_;
    QWidget* leiste_;
    QCheckBox* nichtMehr_;
    QPushButton* zurueck_;
    QPushButton* weiter_;
    QPushButton* zu_;
    QVariantAnimation* auftritt_;
    double sichtbarkeit_ = 0.0;
    // The card as a picture while it enters or leaves.
    QPixmap karteBild_;
};
