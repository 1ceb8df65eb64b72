#pragma once
// The update check behind the menu item "Nach Updates suchen …".
//
// Packages come from the system's package manager, so the program never
// downloads or installs anything itself. When the player asks, the one
// controller of the process reads a version feed from the address stored
// under "aktualisierungQuelle" in the settings file (none by default; only
// https addresses are used) and says whether a newer version exists. The
// feed is a small text whose first line is the newest version ("0.2").
//
// The controller is made on first use, once per process: the main window's
// first appearance makes it, and the menu item uses the same one.
//
// Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class Aktualisierer : public QObject {
    Q_OBJECT
public:
    // The answer of one check.
    struct Ergebnis {
        enum class Art { keineQuelle, aktuell, neuer, fehler } art = Art::keineQuelle;
        QString version;  // the feed's version (neuer, aktuell) or the error text (fehler)
    };
    // Reads the feed at an address and hands its text (or an error) on.
    using Abruf = std::function<void(const QUrl& adresse, std::function<void(std::optional<QByteArray> text, QString fehler)>)>;

    explicit Aktualisierer(QObject* eltern = nullptr);
    ~Aktualisierer() override;

    // The check-for-updates action: asks the feed and shows the answer.
    void pruefen();
    int anfragen() const { return anfragen_; }

    // For tests: the fetch, the address and what shows the answer.
    void abrufSetzen(Abruf abruf) { abruf_ = std::move(abruf); }
    void anzeigeSetzen(std::function<void(const Ergebnis&)> anzeige) { anzeige_ = std::move(anzeige); }

    // The address in force: a valid https URL from the settings, else none.
    static std::optional<QUrl> quelle();
    // The answer for a feed's text and the running version.
    static Ergebnis auswerten(const QByteArray& text, const QString& laufend);
    // The message shown for an answer.
    static QString meldung(const Ergebnis& e, const QString& laufend);

private:
    void netzAbruf(const QUrl& adresse, std::function<void(std::optional<QByteArray>, QString)> fertig);

    int anfragen_ = 0;
    Abruf abruf_;
    std::function<void(const Ergebnis&)> anzeige_;
};

namespace Aktualisierung {

// The process's controller, made on first use.
Aktualisierer& steuerung();
// Whether it exists yet.
bool gemacht();

// The item's title by the first preferred language (German for any other).
QString menueText();
QString menueText(const QStringList& sprachen);

}  // namespace Aktualisierung
