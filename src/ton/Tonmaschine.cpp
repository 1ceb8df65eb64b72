// Construction, settings and the small helpers of the engine host.

#include "Tonmaschine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Tonprotokoll.h"
#include "Zahlen.h"
#include "Umgebung.h"

namespace {

// The input scratch before the first build: blocks up to this size and a
// resampling ratio of up to 4 need no piecing.
constexpr int64_t kEingangAnfang = 8192;

}  // namespace

Tonmaschine::Tonmaschine(Behaelter& behaelter, Kernkonfiguration konfiguration, Audiotreiber& treiber,
                         const TonEinstellungen& einstellungen, Umfeld umfeld)
    : behaelter_(behaelter),
      konfiguration_(konfiguration),
      treiber_(treiber),
      einstellungen_(einstellungen),
      umfeld_(std::move(umfeld)),
      selbst_(std::make_shared<Tonmaschine*>(this)),
      abtastrate_(konfiguration.abtastrate) {
    if (!umfeld_.protokoll) umfeld_.protokoll = [](std::string_view t) { Tonprotokoll::schreibe(t); };
    if (!umfeld_.umgebung)
        umfeld_.umgebung = &Umgebung::lesen;
    if (!umfeld_.uhr) umfeld_.uhr = [] { return std::chrono::steady_clock::now(); };
    if (!umfeld_.hauptfaden) umfeld_.hauptfaden = [](std::function<void()> f) { f(); };

    eingangAblage_.assign(4096, 0.0f);
    eingangMono_.assign(static_cast<size_t>(kEingangAnfang), 0.0f);
    eingangUmgetastet_.assign(static_cast<size_t>(4 * kEingangAnfang + 2), 0.0f);

    const KernModul modul(konfiguration_);
    behaelter_.registriere({&modul});
    verbund_ = behaelter_.aufloese<Schleifenverbund>();
    metronom_ = behaelter_.aufloese<Metronom>();
    erkennung_ = behaelter_.aufloese<Schnalzerkennung>();
    speicherGroesse_ = verbund_->anzahl() > 0 ? verbund_->spur(0).speicher().size() : 0;

    const auto n = static_cast<size_t>(verbund_->anzahl());
    fassungen_.assign(n, 0);
    naht_.resize(n);
    pegelQuadrat_.assign(n, 0.0f);
    energie_.assign(n, 0.0);
    quadrate_.assign(n, 0.0f);
    rtSpuren_.assign(n, nullptr);
    rtEffekte_.assign(n, nullptr);
    rtLaut_.assign(n, 0.0f);
    rtAnteil_.assign(n, 0.0f);
    filter_.assign(n, DJFilter(abtastrate_));
    baender_ = std::make_unique<Baender>(abtastrate_);
    simuliert_.assign(n, 0);
    effekte_ = effekteErzeugen(abtastrate_, verbund_->anzahl());

    // The driver may report from any thread; the job it queues for the main
    // thread must not reach a host that is gone.
    treiber_.beiAenderung([w = std::weak_ptr<Tonmaschine*>(selbst_), hf = umfeld_.hauptfaden] {
        hf([w] {
            if (const auto p = w.lock()) (*p)->konfigurationGeaendert();
        });
    });
}

Tonmaschine::~Tonmaschine() {
    treiber_.beiAenderung({});
    treiber_.anhalten();
    schloss_.renderSteht();
}

std::vector<std::array<std::unique_ptr<Effekt>, 2>> Tonmaschine::effekteErzeugen(double rate, int64_t spuren) {
    std::vector<std::array<std::unique_ptr<Effekt>, 2>> neu(static_cast<size_t>(spuren));
    for (auto& jeSpur : neu)
        for (const EffektArt art : kAlleEffektArten)
            jeSpur[static_cast<size_t>(index(art))] = behaelter_.aufloese<EffektFabrik>(rohwert(art))->erzeuge(rate);
    return neu;
}

void Tonmaschine::speicherBelegen(Schleifenspur& s) {
    if (!seitenBelegen(s.speicher())) s.speicherAnfassen();
}

void Tonmaschine::ersteBelegung() {
    if (erstBelegt_) return;
    erstBelegt_ = true;
    // No stream runs yet: the loop storage and the session ring (over 60 MB
    // of zero pages, tens of milliseconds on a virtual machine) are made
    // present now, once, so no locked region ever waits for the kernel to
    // fill a page.
    if (!seitenBelegen(sessionRing_)) sessionRing_.anfassen();
    for (int64_t i = 0; i < verbund_->anzahl(); ++i) speicherBelegen(verbund_->spur(i));
}

void Tonmaschine::nachAufbauSetzen(std::function<void()> hook) { nachAufbau_ = std::move(hook); }

int64_t Tonmaschine::latenzAusEinstellung() const {
    const double ms = einstellungen_.latenzMs();
    if (!(ms >= 0.0)) return latenzAutomatisch_;
    // The facade caps the setting; a wild value still must not overflow.
    return Zahl::abgeschnittenSicher(std::min(ms, 60000.0) / 1000.0 * abtastrate_).value_or(0);
}

void Tonmaschine::einstellungenAnwenden() {
    // Read before the lock: the settings store is no place for the render thread to wait on.
    const bool dehnen = einstellungen_.zeitdehnen();
    const bool slip = einstellungen_.slip();
    const double anlauf = einstellungen_.anlaufZeit();
    const double still = einstellungen_.handStillNach();
    const auto laut = static_cast<float>(einstellungen_.metronomLautstaerke());
    const int64_t latenz = latenzAusEinstellung();

    imSchloss([&] {
        for (int64_t i = 0; i < verbund_->anzahl(); ++i) {
            Schleifenspur& s = spur(i);
            s.zeitdehnenSetzen(dehnen);
            s.slipSetzen(slip);
            s.antrieb().anlaufZeitSetzen(anlauf);
            s.antrieb().handStillNachSetzen(still);
        }
        metronom_->lautstaerkeSetzen(laut);
        verbund_->latenzAusgleichSetzen(latenz);
    });
}

std::vector<int64_t> Tonmaschine::kanaele(std::string_view text) {
    std::vector<int64_t> aus;
    size_t a = 0;
    while (a <= text.size()) {
        size_t e = text.find('+', a);
        if (e == std::string_view::npos) e = text.size();
        std::string_view teil = text.substr(a, e - a);
        a = e + 1;
        const auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
        while (!teil.empty() && leer(teil.front())) teil.remove_prefix(1);
        while (!teil.empty() && leer(teil.back())) teil.remove_suffix(1);
        if (teil.empty()) continue;
        bool negativ = false;
        if (teil.front() == '+' || teil.front() == '-') {
            negativ = teil.front() == '-';
            teil.remove_prefix(1);
        }
        if (teil.empty() || teil.front() == '+' || teil.front() == '-') continue;
        int64_t wert = 0;
        const auto [ende, fehler] = std::from_chars(teil.data(), teil.data() + teil.size(), wert);
        if (fehler != std::errc() || ende != teil.data() + teil.size()) continue;
        if (!negativ && wert > 0) aus.push_back(wert - 1);
    }
    if (aus.empty()) return {0, 1};
    return aus;
}

std::optional<std::string> Tonmaschine::umgebung(std::string_view name) const { return umfeld_.umgebung(name); }

bool Tonmaschine::eins(std::string_view name) const { return umgebung(name) == std::optional<std::string>("1"); }

void Tonmaschine::protokoll(std::string_view text) const { umfeld_.protokoll(text); }

void Tonmaschine::pruefe(int64_t i) const {
    if (i < 0 || i >= static_cast<int64_t>(fassungen_.size())) Zahl::abbruch("Tonmaschine: Spurindex ausserhalb");
}
