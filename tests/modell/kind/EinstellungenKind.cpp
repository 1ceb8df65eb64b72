// The child of the settings' crash test: stores one value and writes the
// file, stores a second one and then waits to be killed, quits or simply
// returns. The settings folder comes from XDG_CONFIG_HOME, which the test
// sets. Each value is printed on its own line once it is stored.
//
//   einstellungen_kind <warten|beenden|zurueck> <first value> <second value>

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Einstellungen.h"

namespace {

void melden(const char* wert) {
    std::printf("%s\n", wert);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "einstellungen_kind <warten|beenden|zurueck> <wert> <wert>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vindora"));
    QCoreApplication::setApplicationName(QStringLiteral("Vindora"));
    const char* art = argv[1];

    Einstellungen::exportFormat.schreiben(QStringLiteral("flac"));
    Einstellungen::startTempo.schreiben(std::atof(argv[2]));
    Einstellungen::sichern();
    melden(argv[2]);
    Einstellungen::startTempo.schreiben(std::atof(argv[3]));
    melden(argv[3]);

    if (std::strcmp(art, "zurueck") == 0) return 0;
    if (std::strcmp(art, "beenden") == 0) {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        app.exec();
        // Only what the quit itself wrote counts: no destructor runs.
        std::_Exit(0);
    }
    return app.exec();
}
