/*
 * Answers the player's question whether a newer version is out. A check takes the address from the
 * settings, fetches the text there through a module loaded at run time, compares its first line
 * with the running version and turns the result into a message. Fetch and display are held as
 * replaceable functions, so pruefen() stays the same when either is swapped. The controller is a
 * single object made on demand and owned by the application object, which therefore has to exist
 * before steuerung() is called.
 */
#include "Aktualisierung.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QVersionNumber>

#include <dlfcn.h>

#include <filesystem>

namespace {

// A feed is a line or two; anything longer is not one.
constexpr qint64 kHoechstGroesse = 4096;
constexpr int kWarteMs = 10000;

// Owned by the application object: it goes with it, before Qt is torn down.
QPointer<Aktualisierer>& einzig() {
    // The QPointer turns null when the application object deletes the controller, so gemacht()
    // then answers false instead of comparing a dangling pointer.
    static QPointer<Aktualisierer> s;
    return s;
}

// The fetch lives in a module beside the program (../lib/vindora), so a
// start loads no network library; opened on the first check, never closed.
// The path comes from the program's own location, never from outside.
using NetzabrufFertig = std::function<void(std::optional<QByteArray>, QString)>;
using Netzabruf = void (*)(QObject*, const QUrl&, qint64, int, NetzabrufFertig*);

// Returns null with the reason in fehler when a step fails. A program in /usr/bin gives
// /usr/lib/vindora/libvindora_netz.so.
Netzabruf netzabrufLaden(QString& fehler) {
    std::error_code f;
    const std::filesystem::path programm = std::filesystem::read_symlink("/proc/self/exe", f);
    const std::filesystem::path datei =
        (programm.parent_path() / ".." / "lib" / "vindora" / "libvindora_netz.so").lexically_normal();
    void* griff = f ? nullptr : dlopen(datei.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!griff) {
        // dlerror() describes the last failed dl call, so it is asked only if dlopen() was tried;
        // a failed read_symlink() gets its own text.
        const char* grund = f ? nullptr : dlerror();
        fehler = QString::fromUtf8(grund ? grund : "Programmordner unbekannt");
        return nullptr;
    }
    const auto abruf = reinterpret_cast<Netzabruf>(dlsym(griff, "vindora_netz_abruf"));
    if (!abruf) fehler = QString::fromStdString(datei.string()) + QStringLiteral(": vindora_netz_abruf fehlt");
    return abruf;
}

QString laufendeVersion() {
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral(VINDORA_VERSION) : v;
}

}  // namespace

Aktualisierer::Aktualisierer(QObject* eltern) : QObject(eltern) {
    abruf_ = [this](const QUrl& adresse, std::function<void(std::optional<QByteArray>, QString)> fertig) {
        netzAbruf(adresse, std::move(fertig));
    };
    anzeige_ = [](const Ergebnis& e) {
        QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Vindora"), meldung(e, laufendeVersion()));
    };
}

Aktualisierer::~Aktualisierer() = default;

std::optional<QUrl> Aktualisierer::quelle() {
    QSettings s(QStringLiteral("Vindora"), QStringLiteral("Vindora"));
    const QUrl url(s.value(QStringLiteral("aktualisierungQuelle")).toString().trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
    return url;
}

Aktualisierer::Ergebnis Aktualisierer::auswerten(const QByteArray& text, const QString& laufend) {
    const QString zeile = QString::fromUtf8(text.left(kHoechstGroesse)).section(QLatin1Char('\n'), 0, 0).trimmed();
    qsizetype rest = 0;
    // rest is the index of the first character that is no part of the number. For "0.2" it is 3,
    // the whole line; for "0.2 neu" it is 3 of 7, and the line is refused.
    const QVersionNumber neu = QVersionNumber::fromString(zeile, &rest);
    if (neu.isNull() || rest != zeile.size()) return {Ergebnis::Art::fehler, tr("Die Versionsliste ist unlesbar.")};
    const QVersionNumber jetzt = QVersionNumber::fromString(laufend);
    // Compared number by number, so 0.10 is newer than 0.9.
    return {neu > jetzt ? Ergebnis::Art::neuer : Ergebnis::Art::aktuell, neu.toString()};
}

QString Aktualisierer::meldung(const Ergebnis& e, const QString& laufend) {
    switch (e.art) {
        case Ergebnis::Art::keineQuelle:
            return tr("Keine Adresse für Updates eingestellt. Neue Versionen kommen über die Paketverwaltung des Systems.");
        case Ergebnis::Art::aktuell:
            return tr("Vindora %1 ist aktuell.").arg(laufend);
        case Ergebnis::Art::neuer:
            return tr("Vindora %1 ist erschienen (installiert ist %2). Die neue Version kommt über die Paketverwaltung "
                      "des Systems.")
                .arg(e.version, laufend);
        case Ergebnis::Art::fehler:
            return tr("Die Suche nach Updates ist fehlgeschlagen: %1").arg(e.version);
    }
    return {};
}

void Aktualisierer::pruefen() {
    ++anfragen_;
    const std::optional<QUrl> adresse = quelle();
    if (!adresse) {
        anzeige_({Ergebnis::Art::keineQuelle, {}});
        return;
    }
    abruf_(*adresse, [this](std::optional<QByteArray> text, QString fehler) {
        anzeige_(text ? auswerten(*text, laufendeVersion()) : Ergebnis{Ergebnis::Art::fehler, fehler});
    });
}

void Aktualisierer::netzAbruf(const QUrl& adresse, std::function<void(std::optional<QByteArray>, QString)> fertig) {
    // Both are set up once per process, in this order, since the loader writes into ladefehler. A
    // failed load is kept as well: later checks report the same error without trying again.
    static QString ladefehler;
    static const Netzabruf abruf = netzabrufLaden(ladefehler);
    if (!abruf) {
        fertig(std::nullopt, ladefehler);
        return;
    }
    // fertig is a parameter of this call, so the pointer handed over is good only until the call
    // returns.
    abruf(this, adresse, kHoechstGroesse, kWarteMs, &fertig);
}

namespace Aktualisierung {

Aktualisierer& steuerung() {
    if (!einzig()) einzig() = new Aktualisierer(QCoreApplication::instance());
    return *einzig();
}

bool gemacht() { return einzig() != nullptr; }

QString menueText() { return menueText(QLocale::system().uiLanguages()); }

// Just the first language counts, by its two-letter start: "fr-CA" gives French, while "nl"
// followed by "en" gives German.
QString menueText(const QStringList& sprachen) {
    if (sprachen.isEmpty()) return QStringLiteral("Nach Updates suchen …");
    const QString code = sprachen.first().left(2);
    struct Zeile {
        const char* code;
        const char* titel;
    };
    static constexpr Zeile titel[] = {{"en", "Check for Updates…"},      {"fr", "Rechercher des mises à jour…"},
                                      {"it", "Cerca aggiornamenti…"},    {"es", "Buscar actualizaciones…"},
                                      {"ja", "アップデートを確認…"}, {"zh", "检查更新…"}};
    for (const Zeile& z : titel)
        if (code == QLatin1String(z.code)) return QString::fromUtf8(z.titel);
    return QStringLiteral("Nach Updates suchen …");
}

}  // namespace Aktualisierung
