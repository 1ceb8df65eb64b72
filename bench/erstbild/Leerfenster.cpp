// The peer of the start-up benchmark (bench/erstbild.sh): a bare Qt window of
// the main window's size that prints the time from the process start to its
// first picture in the program's words and quits. Same machine, same run:
// what is left over the peer is the program's own start.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process (as the program measures it).
std::optional<double> leerMsSeitStart() {
    std::ifstream datei("/proc/self/stat");
    std::string zeile;
    if (!std::getline(datei, zeile)) return std::nullopt;
    const size_t klammer = zeile.rfind(')');
    if (klammer == std::string::npos) return std::nullopt;
    std::istringstream felder(zeile.substr(klammer + 2));
    std::string feld;
    for (int i = 3; i <= 22; ++i)
        if (!(felder >> feld)) return std::nullopt;
    const long takte = sysconf(_SC_CLK_TCK);
    timespec jetzt{};
    if (takte <= 0 || clock_gettime(CLOCK_BOOTTIME, &jetzt) != 0) return std::nullopt;
    const double start = std::strtod(feld.c_str(), nullptr) / static_cast<double>(takte);
    const double nun = static_cast<double>(jetzt.tv_sec) + static_cast<double>(jetzt.tv_nsec) * 1e-9;
    return (nun - start) * 1000.0;
}

class LeerFenster final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (gemeldet_) return;
        gemeldet_ = true;
        // Taken where the program takes it: once the paint pass is over.
        QTimer::singleShot(0, this, [] {
            if (const auto ms = leerMsSeitStart()) std::printf("Erstes Bild nach %.0f ms\n", *ms);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    }

private:
    bool gemeldet_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    LeerFenster f;
    f.resize(1040, 840);
    f.show();
    return app.exec();
}
