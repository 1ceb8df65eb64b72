// The program: the instrument's windows over the engine on the driver that
// Treiberwahl picks.
//
// VINDORA_ERSTBILD asks for the time from the process start to the main
// view's first picture on standard output; with the value "beenden" the
// program then quits (the start-up benchmark runs it so). With the value
// "effektliste" it also prints the time from that picture until the effect
// list is there, and quits then (bench/effektliste.sh).
//
// VINDORA_TESTKAMERA=1 puts a synthetic camera in place of the system's
// (machines without a capture device: CI, the camera self-test).

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "AppModell.h"
#include "Audiogeraete.h"
#include "Aussehen.h"
#include "Dateiwahl.h"
#include "Exportdialog.h"
#include "Selbsttest.h"
#include "Shadercache.h"
#include "Testbildkamera.h"
#include "Treiberwahl.h"
#include "VindoraApp.h"
#include "Zahlenformat.h"

namespace {

bool gesetzt(const char* name) {
    const char* w = std::getenv(name);
    return w && *w;
}

// Whether a platform plugin can find a screen. Platforms without one
// (offscreen, minimal, vnc ...) need none.
bool bildschirmDa() {
    const char* plattform = std::getenv("QT_QPA_PLATFORM");
    const std::string p = plattform ? plattform : "";
    const bool fenstersystem = p.empty() || p.rfind("xcb", 0) == 0 || p.rfind("wayland", 0) == 0;
    return !fenstersystem || gesetzt("DISPLAY") || gesetzt("WAYLAND_DISPLAY");
}

// While the application object is made: a platform that cannot open its
// display ends the program with an error instead of aborting it.
void startMelder(QtMsgType art, const QMessageLogContext& kontext, const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(art, kontext, text)));
    if (art == QtFatalMsg) {
        std::fprintf(stderr, "Vindora: kein Bildschirm erreichbar, das Programm braucht eine grafische Sitzung.\n");
        std::_Exit(1);
    }
}

// Milliseconds since the kernel started this process. The start time comes
// in clock ticks (10 ms), rounded down: the figure errs on the long side.
std::optional<double> msSeitProzessstart() {
    std::ifstream datei("/proc/self/stat");
    std::string zeile;
    if (!std::getline(datei, zeile)) return std::nullopt;
    const size_t klammer = zeile.rfind(')');
    if (klammer == std::string::npos) return std::nullopt;
    std::istringstream felder(zeile.substr(klammer + 2));
    std::string feld;
    // Field 22 (starttime); the fields after the name begin with field 3.
    for (int i = 3; i <= 22; ++i)
        if (!(felder >> feld)) return std::nullopt;
    const long takte = sysconf(_SC_CLK_TCK);
    timespec jetzt{};
    if (takte <= 0 || clock_gettime(CLOCK_BOOTTIME, &jetzt) != 0) return std::nullopt;
    const double start = std::strtod(feld.c_str(), nullptr) / static_cast<double>(takte);
    const double nun = static_cast<double>(jetzt.tv_sec) + static_cast<double>(jetzt.tv_nsec) * 1e-9;
    return (nun - start) * 1000.0;
}

// On a virtual machine the first picture waits mostly for the kernel filling
// fresh 4 KB pages one at a time (window images, engine buffers, several
// thousand of them). Large blocks stay on the heap, and the heap grows once
// by a reserve that may take transparent huge pages where the system gives
// them on request: a few faults of 2 MB instead. Freed memory stays with
// the process for reuse. Memory that must stay untouched until it is used
// (the engine's loop storage) is mapped on its own and not affected.
void heapVorbereiten() {
    constexpr int kMB = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, 32 * kMB);
    mallopt(M_TRIM_THRESHOLD, 128 * kMB);
    mallopt(M_TOP_PAD, 64 * kMB);
    const auto vorher = reinterpret_cast<uintptr_t>(sbrk(0));
    // More than the heap top holds: it grows by the reserve. volatile: the
    // compiler may drop an allocation that nothing reads.
    void* volatile block = std::malloc(kMB);
    std::free(block);
    const auto nachher = reinterpret_cast<uintptr_t>(sbrk(0));
    const long seite = sysconf(_SC_PAGESIZE);
    if (seite <= 0 || nachher <= vorher) return;
    const auto s = static_cast<uintptr_t>(seite);
    const uintptr_t anfang = (vorher + s - 1) & ~(s - 1);
    if (nachher > anfang) madvise(reinterpret_cast<void*>(anfang), nachher - anfang, MADV_HUGEPAGE);
}

// Reading fontconfig's configuration and font caches takes several
// milliseconds that the first text of the main window would wait for; a
// thread does it while the application and the model are made. Fontconfig
// is thread-safe, and whoever comes second finds the configuration ready.
class Schriftvorlauf {
public:
    Schriftvorlauf() : faden_([] { FcInit(); }) {}
    ~Schriftvorlauf() { abwarten(); }
    void abwarten() {
        if (faden_.joinable()) faden_.join();
    }

private:
    std::thread faden_;
};

// The system's device list (PortAudio probes ALSA and JACK for it) is read
// on a thread while the engine is built; the model takes it at its
// construction as before, and every later reading asks the system.
std::function<std::vector<Audiogeraet>()> geraeteVorab() {
    auto vorab = std::make_shared<std::future<std::vector<Audiogeraet>>>(
        std::async(std::launch::async, [] { return Audiogeraete::alle(); }));
    return [vorab] {
        if (vorab->valid()) return vorab->get();
        return Audiogeraete::alle();
    };
}

// The panels and questions the model's file operations ask through.
AppModell::Umfeld oberflaechenUmfeld() {
    AppModell::Umfeld u;
    u.exportDialog = [](const QString& titel, const QString& name)
        -> std::optional<std::pair<std::filesystem::path, Audioformat>> {
        const auto wahl = Exportdialog::zeigen(titel, name, QApplication::activeWindow());
        if (!wahl) return std::nullopt;
        return std::pair{wahl->datei, wahl->format};
    };
    u.setDialog = &Dateiwahl::setSichern;
    u.ordnerDialog = &Dateiwahl::ordnerOeffnen;
    u.audioDialog = &Dateiwahl::audiodateiOeffnen;
    u.videoDialog = &Dateiwahl::videodateiOeffnen;
    u.tastaturAnderswo = &VindoraApp::tastaturAnderswo;
    if (const char* k = std::getenv("VINDORA_TESTKAMERA"); k && std::string(k) == "1")
        u.kameraquelle = [] { return std::make_unique<Testbildkamera>(); };
    u.endgueltigLoeschen = [](const QString& frage) {
        return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Vindora"), frage,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    return u;
}

}  // namespace

int main(int argc, char** argv) {
    heapVorbereiten();
    if (!bildschirmDa()) {
        std::fprintf(stderr,
                     "Vindora: kein Bildschirm gefunden (DISPLAY und WAYLAND_DISPLAY sind leer). "
                     "Das Programm braucht eine grafische Sitzung.\n");
        return 1;
    }
    // Before any thread runs and long before the effect worker makes its display.
    Shadercache::einrichten();
    const QtMessageHandler vorher = qInstallMessageHandler(startMelder);
    QApplication app(argc, argv);
    qInstallMessageHandler(vorher);
    // Qt has just taken the C library's locale from the environment; under a
    // German locale printf and strtod would write and read a decimal comma.
    zahlenformatFestlegen();
    // Once the locale stands: fontconfig reads numbers by it.
    Schriftvorlauf schriften;
    QCoreApplication::setOrganizationName(QStringLiteral("Vindora"));
    QCoreApplication::setApplicationName(QStringLiteral("Vindora"));
    // Qt's own dialogs in German and, like every menu and popover, dark.
    Aussehen::einrichten();

    VindoraApp vindora([&schriften, geraete = geraeteVorab()] {
        AppModell::Umfeld umfeld = oberflaechenUmfeld();
        umfeld.geraete = geraete;
        auto modell = std::make_unique<AppModell>(Treiberwahl::treiber(), std::move(umfeld));
        Selbsttest::anmelden(*modell);  // before the start-up reads the environment
        // The views measure text from here on.
        schriften.abwarten();
        return modell;
    });

    if (const char* erstbild = std::getenv("VINDORA_ERSTBILD")) {
        const bool beenden = std::string(erstbild) == "beenden";
        const bool liste = std::string(erstbild) == "effektliste";
        auto bildZeit = std::make_shared<std::optional<double>>();
        QObject::connect(&vindora.hauptansicht(), &Hauptansicht::erstesBild, &app, [beenden, bildZeit] {
            *bildZeit = msSeitProzessstart();
            if (*bildZeit)
                std::printf("Erstes Bild nach %.0f ms\n", **bildZeit);
            else
                std::printf("Erstes Bild: Prozessstart unbekannt\n");
            std::fflush(stdout);
            if (beenden) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
        if (liste) {
            AppModell& modell = vindora.modell();
            QObject::connect(&modell, &AppModell::videoEffektListeGeaendert, &app, [&modell, bildZeit] {
                const auto ms = msSeitProzessstart();
                if (ms && *bildZeit)
                    std::printf("Effektliste (%zu) nach dem ersten Bild: %.0f ms\n", modell.videoEffektListe().size(),
                                *ms - **bildZeit);
                else
                    std::printf("Effektliste: Zeit unbekannt\n");
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
        }
    }

    vindora.hauptfensterZeigen();
    return app.exec();
}
