#pragma once
// The root view of the main window: the header bar, the central area and the
// footer on the dark background, or, when VINDORA_BUEHNE is "1", the stage
// view that shows nothing but the video turntable.
//
// The central area is laid out by `Anordnung` on every resize; when the
// layout changes, the panels move to their new frames along a spring
// (`Federbahn`) unless the desktop asks for reduced motion. The view holds no
// state of its own besides three persisted switches (level meter, light
// organ, video turntable), which it follows as they change.
//
// Every child has one factory method (`kachelMachen`, `kopfleisteMachen`,
// ...), so replacing a view changes only its factory.
//
// The first appearance starts the model, once per process (`Startwache`),
// right after the first picture, so the window shows before the start-up runs.
// The view presents the bar-line sheet while the model's `taktstrichBlatt`
// is set and clears it when the sheet is closed.
//
// Main thread only.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QMargins>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Anordnung.h"
#include "Federbahn.h"

class AppModell;
class EinfuehrungAnsicht;
class QTimer;
class TaktstrichAnsicht;

// Starts a model at most once, whoever asks how often; the program shares
// one per process and never resets it.
class Startwache {
public:
    static Startwache& prozess();

    // Starts `modell` unless this guard has started a model already.
    void einmal(AppModell& modell);
    bool gestartet() const { return gestartet_; }

private:
    bool gestartet_ = false;
};

// The main view's surroundings; members left empty take the system's.
struct HauptansichtUmfeld {
    // One environment variable (default: the process environment).
    std::function<std::optional<std::string>(std::string_view)> umgebung;
    // The desktop asks for reduced motion (default: never; Qt offers no
    // common switch for it on Linux).
    std::function<bool()> wenigerBewegung;
    // The start guard (default: the process's).
    Startwache* wache = nullptr;
};

class Hauptansicht : public QWidget {
    Q_OBJECT
public:
    using Umfeld = HauptansichtUmfeld;

    static constexpr int rand = 14;          // padding around the stack
    static constexpr int abstand = 10;       // between header, central area and footer
    static constexpr double leiste = 180;    // width of the right-hand rack
    static constexpr QSize kMindestgroesse{1020, 760};
    // The stage view's background, sRGB 0.04, 0.086, 0.157.
    static QColor buehnenfarbe();

    explicit Hauptansicht(AppModell& modell, Umfeld umfeld = {}, QWidget* eltern = nullptr);
    ~Hauptansicht() override;

    bool buehne() const { return buehne_; }
    // The central area in this view's coordinates, and its current layout.
    QRect mittelflaeche() const;
    const Anordnung& anordnung() const { return anordnung_; }
    bool bewegtSich() const;

    // The children, for the window and for tests; empty where the current
    // view (normal or stage) has none.
    QWidget* kopfleiste() const { return kopf_; }
    QWidget* fussleiste() const { return fuss_; }
    QWidget* kachel(int64_t spur) const;
    QWidget* videoteller() const { return videoteller_; }
    QWidget* videoregler() const { return videoregler_; }
    QWidget* pegel() const { return pegel_; }
    QWidget* lichtorgel() const { return lichtorgel_; }
    QWidget* crossfader() const { return crossfader_; }
    QWidget* exportleiste() const { return exportleiste_; }
    QDialog* taktstrichBlatt() const { return blatt_; }
    EinfuehrungAnsicht* einfuehrung() const { return einfuehrung_; }

signals:
    // Each time the view is shown.
    void erschienen();
    // Once, when the view and its children have painted for the first time.
    void erstesBild();

protected:
    void showEvent(QShowEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;

private:
    // --- One factory per child
    QWidget* kopfleisteMachen();
    QWidget* fussleisteMachen();
    QWidget* kachelMachen(int64_t spur);
    QWidget* videotellerMachen();
    QWidget* videoreglerMachen();
    QWidget* pegelMachen();
    QWidget* lichtorgelMachen();
    QWidget* crossfaderMachen();
    QWidget* exportleisteMachen();
    TaktstrichAnsicht* taktstrichAnsichtMachen(int64_t spur);

    void normalAufbauen();
    void buehneAufbauen();
    void anordnen();
    void mitteAnordnen();
    void einstellungGeaendert(const QString& schluessel);
    void federTakt();
    void blattAbgleichen();
    void blattGeschlossen();

    // A panel of the central area and the spring that moves it.
    struct Teil {
        QWidget* widget = nullptr;
        Federbahn bahn;
        bool gesetzt = false;
        QMargins rand;  // drawn outside the frame (a tile's shadow)
    };
    void teilSetzen(Teil& teil, std::optional<Anordnung::Rechteck> rahmen, bool sofort);

    AppModell& modell_;
    Umfeld umfeld_;
    bool buehne_ = false;
    bool erstesBildGemeldet_ = false;

    // The persisted switches, read once and then followed.
    bool fluoreszenzAn_ = true;
    bool lichtorgelAn_ = true;
    bool videoTellerEin_ = true;

    QWidget* kopf_ = nullptr;
    QWidget* fuss_ = nullptr;
    QWidget* mitte_ = nullptr;
    std::array<QWidget*, 4> kacheln_{};
    QWidget* videoteller_ = nullptr;
    QWidget* videoregler_ = nullptr;
    QWidget* pegel_ = nullptr;
    QWidget* lichtorgel_ = nullptr;
    QWidget* crossfader_ = nullptr;
    QWidget* exportleiste_ = nullptr;
    EinfuehrungAnsicht* einfuehrung_ = nullptr;

    // In drawing order: tiles, video turntable, video controls, meter, light
    // organ, crossfader, rack.
    std::vector<Teil> teile_;
    Anordnung anordnung_;
    bool angeordnet_ = false;
    QTimer* federTakt_ = nullptr;
    QElapsedTimer federUhr_;

    QPointer<QDialog> blatt_;
};
