// What several drivers share: the crate guard, a private work folder, the
// beat offset of a deck and the text forms of crate slots and track states.

#include <QUuid>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "AppModell.h"
#include "Selbsttest.h"
#include "Zahlen.h"

namespace Selbsttest {

bool kisteFreigegeben() {
    const char* wert = std::getenv("VINDORA_ASSIGN");
    return wert && *wert;
}

bool kisteVerweigert(const std::filesystem::path& datei) {
    if (kisteFreigegeben()) return false;
    schreibe(fehler("VINDORA_ASSIGN fehlt"), datei);
    return true;
}

std::filesystem::path arbeitsordner(const std::string& vorsilbe, const std::string& nachsilbe) {
    std::error_code f;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(f);
    if (f) return {};
    const std::filesystem::path ordner =
        tmp / (vorsilbe + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + nachsilbe);
    // A new name: an existing folder (or a link planted there) is not ours.
    if (!std::filesystem::create_directory(ordner, f) || f) return {};
    std::filesystem::permissions(ordner, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, f);
    return ordner;
}

double taktVersatzMs(const Tonmaschine::Taktdaten& t, double sr) {
    const double L = static_cast<double>(t.laenge);
    const double r = t.rate;
    double erwartet = 0.0;
    if (t.laenge > 0 && r > 0.0) {
        const auto seit = Zahl::differenz(t.zaehler, t.phase);
        const double s = seit ? static_cast<double>(*seit) : static_cast<double>(t.zaehler) - static_cast<double>(t.phase);
        erwartet = std::fmod(s * r, L);
        if (erwartet < 0.0) erwartet += L;
    }
    double d = t.stellung - erwartet;
    if (d > L * 0.5) {
        d -= L;
    } else if (d < -L * 0.5) {
        d += L;
    }
    // A braked deck runs near rate 0: large rather than infinite.
    return d / std::max(r, 0.01) / sr * 1000.0;
}

Liste versatz(AppModell& modell, double sr) {
    Liste l;
    for (int64_t i = 0; i < 4; ++i) {
        if (modell.spur(i).zustand != Spurzustand::wiedergabe) {
            l.emplace_back("\u2014");
            continue;
        }
        char puffer[64];
        std::snprintf(puffer, sizeof puffer, "%.1f", taktVersatzMs(modell.tonmaschine().taktdaten(i), sr));
        l.emplace_back(std::string(puffer));
    }
    return l;
}

std::string fachName(const AppModell& modell, int64_t teller, int64_t fach) {
    const auto& k = modell.kiste();
    if (teller < 0 || static_cast<size_t>(teller) >= k.size() || fach < 0 || fach >= 8) return "leer";
    const auto& p = k[static_cast<size_t>(teller)][static_cast<size_t>(fach)];
    return p ? p->filename().string() : std::string("leer");
}

Liste zustaende(const AppModell& modell) {
    Liste l;
    for (const SpurAnzeige& s : modell.spuren()) l.emplace_back(zustandsName(s.zustand));
    return l;
}

}  // namespace Selbsttest
