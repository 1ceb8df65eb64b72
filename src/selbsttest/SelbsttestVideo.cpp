// The video self-test (VINDORA_VIDEOTEST): the facts of the video on
// turntable 5, the per-frame drive at 60 steps a second through its grips
// (free, picture held, turned by hand, released, both held while
// scratching, sound held while scratching, released), then the effect
// menu, one effect rendered through the effect worker, and a set with its
// video part written and loaded back. It measures; the reader judges.

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "AppModell.h"
#include "Selbsttest.h"
#include "Videobildgeber.h"
#include "Videoplatte.h"
#include "Videoteller.h"

namespace Selbsttest {

namespace {

namespace fs = std::filesystem;
using Griff = Videoantrieb::Griff;

constexpr int64_t kSelbsttestVideoSpur = 4;
constexpr int kVideoPruefungen = 200;
constexpr int kListenPruefungen = 200;
constexpr int kRenderVersuche = 60;
constexpr double kRenderHoechstens = 60.0;  // seconds
constexpr double kZonenRadien[] = {0.2, 0.5, 0.8, 0.95};
// Words the display renames keep out of the menu.
constexpr const char* kFremdnamen[] = {"Matrix", "Predator", "Technicolor", "Kavren", "Droste", "Super-8"};

const char* griffName(Griff g) {
    switch (g) {
        case Griff::keiner: return "keiner";
        case Griff::video: return "video";
        case Griff::ton: return "ton";
        case Griff::beide: return "beide";
    }
    return "keiner";
}

// The drive of track 4 as the video turntable's redraw steps it.
class Antrieb {
public:
    explicit Antrieb(AppModell& m) : m_(m) {}

    double nennRate() const { return videoNennRate(m_); }

    // One step: (sound position, picture position).
    std::pair<double, double> schritt() {
        const double t = m_.medienzeit();
        zeit_ = t;
        const double ton = m_.live().anteilJetzt(kSelbsttestVideoSpur, t);
        const double tonRate = m_.spur(kSelbsttestVideoSpur).zustand == Spurzustand::wiedergabe ? nennRate() : 0.0;
        Videoantrieb& a = m_.videoAntrieb();
        a.schlaegeSetzen(m_.videoSchlaege());
        const double bild = a.schritt(t, ton, tonRate);
        return {ton, bild};
    }

    // The media time of the last step.
    double zeit() const { return zeit_; }

private:
    AppModell& m_;
    double zeit_ = 0.0;
};

// Runs the drive for `dauer` seconds at 60 steps a second: one step at
// once, then per step the action, a sleep until the step is due and a step.
#define LAUFEN(ergebnis, antrieb, dauer, aktion)                         \
    do {                                                                 \
        const double beginn_ = jetzt();                                  \
        ergebnis = (antrieb).schritt();                                  \
        const int64_t n_ = static_cast<int64_t>((dauer) * 60.0);         \
        for (int64_t k_ = 0; k_ < n_; ++k_) {                            \
            aktion;                                                      \
            co_await warte(bisSchritt(beginn_, k_ + 1));                 \
            ergebnis = (antrieb).schritt();                              \
        }                                                                \
    } while (false)

std::string selbsttestVideoGroesse(const QImage& b) { return std::to_string(b.width()) + "x" + std::to_string(b.height()); }

Wert rasterWert(double versatz, int64_t schlaege) {
    const std::optional<double> r = rasterAbstand(versatz, schlaege);
    if (!r) return int64_t{-1};
    return *r;
}

Aufgabe videoAblauf(AppModell& m, fs::path datei) {
    Ergebnis e;
    e["fussabdruckVorherMB"] = fussabdruckMB();
    for (int i = 0; i < kVideoPruefungen && !m.video(); ++i) co_await warte(0.1);
    if (!m.video()) {
        e["fehler"] = "kein Video geladen: " + m.meldung().toStdString();
        schreibe(e, datei);
        co_return;
    }
    co_await warte(1.0);

    // The content found now is the one the render takes its source from.
    const std::shared_ptr<const Videoplatte> platte = m.video();
    const Livewerte& l = m.live();
    const double sekunden = l.sekunden.size() > kSelbsttestVideoSpur ? l.sekunden[kSelbsttestVideoSpur] : 0.0;
    e["meldung"] = m.meldung().toStdString();
    e["bilder"] = static_cast<int64_t>(platte->bilder().size());
    e["bildgroesse"] = platte->bilder().empty() ? std::string("nil") : selbsttestVideoGroesse(platte->bilder().front());
    e["sekunden"] = sekunden;
    e["zustand"] = zustandsName(m.spur(kSelbsttestVideoSpur).zustand);
    e["bpm"] = m.bpm().value_or(-1.0);
    e["schlaege"] = m.videoSchlaege();
    e["fussabdruckMitVideoMB"] = fussabdruckMB();
    const QImage streifen = platte->filmstreifen(800, 0.67, 0.95);
    e["filmstreifen"] = streifen.isNull() ? std::string("nil") : selbsttestVideoGroesse(streifen);
    Liste zonen;
    for (const double r : kZonenRadien) zonen.emplace_back(griffName(Videoteller::zoneFuer(r, true)));
    zonen.emplace_back(griffName(Videoteller::zoneFuer(0.5, false)));
    e["zonen"] = std::move(zonen);

    Antrieb an(m);
    Videoantrieb& a = m.videoAntrieb();
    std::pair<double, double> p0, p1, p2;

    // Free play: picture and sound together.
    a.zuruecksetzen();
    LAUFEN(p1, an, 0.5, );
    e["gemeinsamAbstand"] = kreisAbstand(p1.first, p1.second);

    // The picture platter held still while the sound plays on.
    a.greifen(Griff::video, an.nennRate());
    p0 = an.schritt();
    const double z0 = an.zeit();
    LAUFEN(p1, an, 0.5, );
    e["aussenBildBewegt"] = kreisAbstand(p0.second, p1.second);
    e["aussenTonBewegt"] = tonWeg(p0.first, p1.first, an.nennRate(), an.zeit() - z0, 0.5);

    // The hand turns the held picture platter backwards.
    LAUFEN(p2, an, 0.5, a.hand(-0.005));
    e["aussenHandBild"] = kreisAbstand(p1.second, p2.second);

    // Released: the offset snaps onto the nearest beat.
    a.loslassen(m.medienzeit());
    LAUFEN(p1, an, 0.8, );
    {
        const double v = a.versatz();
        const int64_t s = m.videoSchlaege();
        e["versatzNachEinrasten"] = v;
        e["versatzInSchlaegen"] = v * static_cast<double>(std::max<int64_t>(s, 1));
        e["nachEinrastenAbstandZumRaster"] = rasterWert(v, s);
    }

    // Both platters held while the sound is scratched backwards.
    a.greifen(Griff::beide, an.nennRate());
    const double w = a.versatz();
    LAUFEN(p1, an, 0.4, m.scratch(kSelbsttestVideoSpur, -0.01, 1.0 / 60.0));
    m.tonmaschine().scratchEnde(kSelbsttestVideoSpur);
    a.loslassen(m.medienzeit());
    e["etikettVersatzAenderung"] = std::abs(a.versatz() - w);
    LAUFEN(p1, an, 0.8, );

    // The sound platter held and scratched: the picture runs on.
    const double r = an.nennRate();
    a.greifen(Griff::ton, r);
    p0 = an.schritt();
    const double t0 = m.medienzeit();
    LAUFEN(p1, an, 0.4, m.scratch(kSelbsttestVideoSpur, -0.01, 1.0 / 60.0));
    e["innenBildSoll"] = r * (m.medienzeit() - t0);
    e["innenBildIst"] = gefaltet(p1.second - p0.second);
    e["innenTonIst"] = gefaltet(p1.first - p0.first);
    m.tonmaschine().scratchEnde(kSelbsttestVideoSpur);
    a.loslassen(m.medienzeit());

    LAUFEN(p1, an, 2.0, );
    e["innenNachEinrastenRaster"] = rasterWert(a.versatz(), m.videoSchlaege());
    e["rastetNochEin"] = a.rastetEin();

    // The effect menu.
    m.videoEffekteVorbereiten();
    for (int i = 0; i < kListenPruefungen && m.videoEffektListe().empty(); ++i) co_await warte(0.1);
    const std::vector<Videoeffekte::Eintrag> liste = m.videoEffektListe();
    e["effekte"] = static_cast<int64_t>(liste.size());
    Liste kategorien, weggelassen, marken;
    for (const AppModell::Effektgruppe& g : m.videoEffektGruppen())
        kategorien.emplace_back(g.kategorie + " (" + std::to_string(g.eintraege.size()) + ")");
    for (const Videoeffekte::Eintrag& x : liste) {
        if (Videoeffekte::weggelassen().count(x.name)) weggelassen.emplace_back(x.name);
        if (std::any_of(std::begin(kFremdnamen), std::end(kFremdnamen),
                        [&](const char* n) { return x.titel.find(n) != std::string::npos; }))
            marken.emplace_back(x.titel);
    }
    e["kategorien"] = std::move(kategorien);
    e["weggelassenSichtbar"] = std::move(weggelassen);
    e["markenImMenue"] = std::move(marken);

    // One effect through the worker: the first VHS one, else the first.
    if (!liste.empty()) {
        auto it = std::find_if(liste.begin(), liste.end(),
                               [](const Videoeffekte::Eintrag& x) { return x.name.find("VHS") != std::string::npos; });
        const std::string name = (it != liste.end() ? *it : liste.front()).name;
        const QImage quelle = platte->bilder().empty() ? QImage() : platte->bilder().front();
        // Polls that find a render in work do not count: the first render
        // builds the effect's shaders, which a busy machine takes seconds
        // for. The wall-clock cap keeps a render that never ends from
        // holding the run.
        std::optional<QImage> fertig;
        const double bis = jetzt() + kRenderHoechstens;
        for (int i = 0; i < kRenderVersuche && !quelle.isNull() && jetzt() < bis;) {
            if (!m.videoBild().beschaeftigt()) ++i;
            QImage b = m.videoBild().bild(quelle, name, 1.0f, m.medienzeit(), {0.5f, 0.5f, 0.5f, 0.5f});
            // A frame of the effect, not the source handed back.
            if (!b.isNull() && b.cacheKey() != quelle.cacheKey()) {
                fertig = std::move(b);
                break;
            }
            co_await warte(0.05);
        }
        e["effektName"] = name;
        if (fertig) {
            char d[64];
            std::snprintf(d, sizeof d, "%.1f", unterschied(quelle, *fertig));
            e["effektBild"] = selbsttestVideoGroesse(*fertig) + ", Unterschied " + d;
        } else {
            e["effektBild"] = "nil";
        }
    }

    // The set with its video part, written and loaded back.
    const fs::path set = arbeitsordner("vindora-videotest-", ".vindora");
    bool geschrieben = false;
    try {
        if (set.empty()) throw std::runtime_error("kein temporärer Ordner");
        m.setSchreiben(set);
        geschrieben = true;
    } catch (const std::exception& x) {
        e["setFehler"] = std::string(x.what());
    }
    if (geschrieben) {
        int64_t jpgs = 0;
        std::error_code f;
        for (fs::directory_iterator it(set / "video", f); !f && it != fs::directory_iterator(); it.increment(f)) {
            const std::string n = it->path().filename().string();
            if (n.size() >= 4 && n.compare(n.size() - 4, 4, ".jpg") == 0) ++jpgs;
        }
        e["setJPGs"] = jpgs;
        m.videoEntfernen(true);
        m.setLaden(set);
        e["setGeladenBilder"] = m.video() ? static_cast<int64_t>(m.video()->bilder().size()) : int64_t{0};
        e["setGeladenZustand"] = zustandsName(m.spur(kSelbsttestVideoSpur).zustand);
        QFile::moveToTrash(QString::fromStdString(set.string()));
    }
    e["fussabdruckEndeMB"] = fussabdruckMB();
    e["fertig"] = true;
    schreibe(e, datei);
}

#undef LAUFEN

}  // namespace

double videoNennRate(const AppModell& m) {
    const Livewerte& l = m.live();
    const double rate = l.rate.size() > kSelbsttestVideoSpur ? l.rate[kSelbsttestVideoSpur] : 0.0;
    const double sek = l.sekunden.size() > kSelbsttestVideoSpur ? l.sekunden[kSelbsttestVideoSpur] : 0.0;
    return rate / std::max(sek, 0.001);
}

double kreisAbstand(double a, double b) {
    const double d = std::abs(a - b);
    const double f = d - std::trunc(d);
    return std::min(f, 1.0 - f);
}

double gefaltet(double d) {
    if (d < -0.5) d += 1.0;
    if (d > 0.5) d -= 1.0;
    return d;
}

std::optional<double> rasterAbstand(double versatz, int64_t schlaege) {
    if (schlaege <= 0) return std::nullopt;
    const double x = static_cast<double>(schlaege) * versatz;
    return std::abs(std::round(x) - x);  // std::round: halves away from zero
}

double tonWeg(double von, double bis, double rate, double dauer, double soll) {
    // A main thread that wakes late lengthens the stretch while the sound
    // rightly plays on. The whole loops a wrapped difference cannot see
    // come from the rate.
    if (!(dauer > soll)) return kreisAbstand(von, bis);
    const double erwartet = rate * dauer;
    const double weg = erwartet + gefaltet(bis - von - erwartet);
    return kreisAbstand(0.0, weg * soll / dauer);
}

double fussabdruckAus(std::optional<uint64_t> bytes) {
    if (!bytes) return -1.0;
    return eineStelle(static_cast<double>(*bytes) / 1048576.0);
}

double fussabdruckMB() {
    // What the process holds in memory: resident plus swapped out.
    std::ifstream status("/proc/self/status");
    std::string zeile;
    std::optional<uint64_t> kb;
    while (std::getline(status, zeile)) {
        if (zeile.rfind("VmRSS:", 0) != 0 && zeile.rfind("VmSwap:", 0) != 0) continue;
        std::istringstream s(zeile.substr(zeile.find(':') + 1));
        uint64_t n = 0;
        if (s >> n) kb = kb.value_or(0) + n;
    }
    if (!kb) return fussabdruckAus(std::nullopt);
    return fussabdruckAus(*kb * 1024);
}

double unterschied(const QImage& a, const QImage& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int64_t n = static_cast<int64_t>(a.width()) * a.height();
    if (n == 0) return 0.0;
    double summe = 0.0;
    for (int zeile = 0; zeile < a.height(); ++zeile) {
        const uchar* p = x.constScanLine(zeile);
        const uchar* q = y.constScanLine(zeile);
        for (int s = 0; s < a.width() * 4; s += 4)
            for (int k = 0; k < 3; ++k) summe += std::abs(static_cast<int>(p[s + k]) - static_cast<int>(q[s + k]));
    }
    return summe / (3.0 * static_cast<double>(n));
}

void video(AppModell& modell, std::filesystem::path datei) { videoAblauf(modell, std::move(datei)); }

}  // namespace Selbsttest
