// Start, graph builds, the core rebuild at a new rate, restart and the
// configuration-change watch. Main thread.

#include <cmath>
#include <cstdio>
#include <string>

#include "Tonmaschine.h"
#include "Umtastung.h"
#include "Zahlen.h"

namespace {

// Rates and latencies from the device: whole numbers for the log, 0 for
// anything that is no usable number.
int64_t ganz(double x) { return Zahl::abgeschnittenSicher(x).value_or(0); }

bool tonmaschineAufbauBrauchbareRate(double r) { return std::isfinite(r) && r >= 1000.0 && r <= 1'000'000.0; }

// What a core rebuild carries over from the old objects to the new ones. The
// rebuild only runs while no track holds a loop, so there is no content to
// keep; everything else the player or the model set stays.
struct Kernzustand {
    struct Spur {
        float lautstaerke;
        float effektAnteil;
        EffektArt effektArt;
        bool zeitdehnen;
        bool slip;
        double tempoFaktor;
        double plattenFaktor;
        double anlaufZeit;
        double handStillNach;
        double handGlaettung;
        double loslassenNach;
    };
    std::optional<double> tempo;
    bool quantisieren;
    bool tempoNurVorgabe;
    Verbundregeln regeln;
    int64_t latenz;
    std::vector<Spur> spuren;
    double bpm;
    int64_t schlaegeJeTakt;
    bool metronomAn;
    float metronomLautstaerke;
    int64_t phase;
    float schwelle;
    float mindestRMS;
    double mindestAbstand;

    static Kernzustand aus(Schleifenverbund& v, const Metronom& m, const Schnalzerkennung& e) {
        Kernzustand z{v.tempo(), v.quantisieren(), v.tempoNurVorgabe(), v.regeln(), v.latenzAusgleich(), {},
                      m.bpm(), m.schlaegeJeTakt(), m.an(), m.lautstaerke(), m.phase(),
                      e.schwelle(), e.mindestRMS(), e.mindestAbstand()};
        for (int64_t i = 0; i < v.anzahl(); ++i) {
            const Schleifenspur& s = v.spur(i);
            const Plattenantrieb& a = s.antrieb();
            z.spuren.push_back({s.lautstaerke(), s.effektAnteil(), s.effektArt(), s.zeitdehnen(), s.slip(),
                                s.tempoFaktor(), s.plattenFaktor(), a.anlaufZeit(), a.handStillNach(),
                                a.handGlaettung(), a.loslassenNach()});
        }
        return z;
    }

    void auf(Schleifenverbund& v, Metronom& m, Schnalzerkennung& e) const {
        v.regelnSetzen(regeln);
        v.quantisierenSetzen(quantisieren);
        v.tempoNurVorgabeSetzen(tempoNurVorgabe);
        v.latenzAusgleichSetzen(latenz);
        v.tempoSetzen(tempo);
        for (int64_t i = 0; i < v.anzahl() && i < static_cast<int64_t>(spuren.size()); ++i) {
            const Spur& z = spuren[static_cast<size_t>(i)];
            Schleifenspur& s = v.spur(i);
            s.lautstaerkeSetzen(z.lautstaerke);
            s.effektAnteilSetzen(z.effektAnteil);
            s.effektArtSetzen(z.effektArt);
            s.zeitdehnenSetzen(z.zeitdehnen);
            s.slipSetzen(z.slip);
            v.tempoFaktorSetzen(i, z.tempoFaktor);
            v.plattenFaktorSetzen(i, z.plattenFaktor);
            s.antrieb().anlaufZeitSetzen(z.anlaufZeit);
            s.antrieb().handStillNachSetzen(z.handStillNach);
            s.antrieb().handGlaettungSetzen(z.handGlaettung);
            s.antrieb().loslassenNachSetzen(z.loslassenNach);
        }
        m.bpmSetzen(bpm);
        m.schlaegeJeTaktSetzen(schlaegeJeTakt);
        m.anSetzen(metronomAn);
        m.lautstaerkeSetzen(metronomLautstaerke);
        m.phaseSetzen(phase);
        e.schwelleSetzen(schwelle);
        e.mindestRMSSetzen(mindestRMS);
        e.mindestAbstandSetzen(mindestAbstand);
    }
};

}  // namespace

void Tonmaschine::starten() {
    if (eins("VINDORA_OHNE_TON")) {
        mikrofonStatus_ = {Mikrofonstatus::Art::verweigert, {}};
        return;
    }
    if (eins("VINDORA_OHNE_MIKRO") || (eins("VINDORA_STUMM") && !eins("VINDORA_MIKRO"))) {
        mikrofonStatus_ = {Mikrofonstatus::Art::verweigert, {}};
        try {
            aufbauen(false, false);
        } catch (const std::exception& e) {
            mikrofonStatus_ = Mikrofonstatus::fehler(e.what());
        }
        return;
    }
    // No permission to ask for here: the microphone counts as granted once
    // an input stream opens.
    eingangGewuenscht_ = true;
    try {
        aufbauen(true, false);
        mikrofonStatus_ = {Mikrofonstatus::Art::erlaubt, {}};
    } catch (const std::exception& e) {
        mikrofonStatus_ = Mikrofonstatus::fehler(e.what());
        try {
            aufbauen(false, false);
        } catch (const std::exception&) {
        }
    }
}

std::optional<std::string> Tonmaschine::neustarten() {
    if (eins("VINDORA_OHNE_TON")) return std::nullopt;
    // A start that found no device built nothing, input included: the wish
    // from the start brings the input back once the device is there again.
    const bool mitEingang = mitEingangAktiv_ || eingangGewuenscht_;
    std::string fehler;
    try {
        aufbauen(mitEingang, true);
        if (mitEingang) mikrofonStatus_ = {Mikrofonstatus::Art::erlaubt, {}};
        protokoll(std::string("Neustart ok, laeuft: ") + (treiber_.laeuft() ? "true" : "false"));
        return std::nullopt;
    } catch (const std::exception& e) {
        fehler = e.what();
    }
    if (mitEingang) {
        // As at the start: the output is worth having without the input.
        try {
            aufbauen(false, true);
            mikrofonStatus_ = Mikrofonstatus::fehler(fehler);
            protokoll(std::string("Neustart ok, laeuft: ") + (treiber_.laeuft() ? "true" : "false") +
                      ", ohne Eingang: " + fehler);
            return std::nullopt;
        } catch (const std::exception& e) {
            fehler = e.what();
        }
    }
    protokoll("Neustart fehlgeschlagen: " + fehler);
    return fehler;
}

void Tonmaschine::konfigurationGeaendert() {
    const auto jetzt = umfeld_.uhr();
    if (letzterAufbau_ && jetzt - *letzterAufbau_ < std::chrono::duration<double>(2.0)) {
        if (!treiber_.laeuft()) {
            try {
                treiber_.fortsetzen();
            } catch (const std::exception&) {
            }
        }
        protokoll(std::string("Audio-Konfiguration geändert kurz nach dem Aufbau: kein Neuaufbau, läuft: ") +
                  (treiber_.laeuft() ? "true" : "false"));
        return;
    }
    protokoll("Audio-Konfiguration geändert (Gerät/Abtastrate), Engine wird neu gestartet");
    neustarten();
}

Geraetewahl Tonmaschine::geraeteWahl(bool mitEingang) const {
    Geraetewahl w;
    w.mitEingang = mitEingang;
    w.ausgangUID = umgebung("VINDORA_AUSGANG").value_or(einstellungen_.ausgangGeraet());
    w.eingangUID = umgebung("VINDORA_EINGANG").value_or(einstellungen_.eingangGeraet());
    w.puffer = einstellungen_.puffer();
    if (const auto p = umgebung("VINDORA_PUFFER")) {
        // A decimal integer with an optional sign, nothing else.
        std::string_view t = *p;
        size_t k = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
        bool zahl = k < t.size();
        for (size_t j = k; j < t.size(); ++j) zahl = zahl && t[j] >= '0' && t[j] <= '9';
        if (zahl && t.size() - k <= 18) w.puffer = std::stoll(std::string(t));
    }
    w.echoUnterdruecken = einstellungen_.echoUnterdruecken();
    if (mitEingang) w.eingangKanaele = kanaele(umgebung("VINDORA_KANAELE").value_or(einstellungen_.eingangKanaele()));
    return w;
}

void Tonmaschine::aufbauen(bool mitEingang, bool rateBehalten) {
    // The streams stop before anything of the core is touched.
    treiber_.anhalten();
    schloss_.renderSteht();
    imSchloss([&] { eingangVerbuchen(); });  // what came last still goes into the old core
    const Geraetewahl wahl = geraeteWahl(mitEingang);
    const Geraetelage lage = treiber_.oeffnen(wahl);
    for (const std::string& m : lage.meldungen) protokoll(m);
    ausgangName_ = lage.ausgangName.empty() ? "—" : lage.ausgangName;
    eingangName_ = mitEingang && !lage.eingangName.empty() ? lage.eingangName : "—";
    geraeteText_ = ", Ausgang „" + ausgangName_ + "“, Eingang „" + eingangName_ + "“";
    if (mitEingang && wahl.echoUnterdruecken) geraeteText_ += " (Echo-Unterdrückung)";
    if (lage.puffer) geraeteText_ += ", Puffer " + std::to_string(*lage.puffer);

    const double ausgangRate = lage.ausgangRate;
    double rate = mitEingang && lage.eingangRate > 0.0 ? lage.eingangRate : ausgangRate;
    bool inhalt = false;
    imSchloss([&] {
        for (int64_t i = 0; i < verbund_->anzahl(); ++i) inhalt = inhalt || spur(i).laenge() >= 1;
    });
    // Loops keep the rate they were made at: the driver converts. A device
    // that names no usable rate changes nothing either.
    if (inhalt || !tonmaschineAufbauBrauchbareRate(rate)) {
        rate = abtastrate_;
    } else if (rate != abtastrate_) {
        // Everything new is made (and its storage touched) before the lock,
        // so a failure leaves the old core whole and the region only swaps.
        Kern k = kernBauen(rate);
        imSchloss([&] { kernEinsetzen(k); });
        vorrat_.reset();  // sized for the old tracks
    }  // the old core goes here, after the lock
    mitEingangAktiv_ = mitEingang;
    protokoll("Start: Ausgabe " + std::to_string(ganz(ausgangRate)) + " Hz, intern " + std::to_string(ganz(rate)) +
              " Hz, Eingang " + (mitEingang ? "an" : "aus") + (rateBehalten ? ", Neustart" : "") + geraeteText_);

    if (mitEingang) {
        eingangKanalzahl_ = lage.eingangKanaele;
        eingangsKanaele_ = wahl.eingangKanaele;
        std::string liste;
        for (const int64_t k : eingangsKanaele_) {
            if (k >= eingangKanalzahl_) continue;
            if (!liste.empty()) liste += '+';
            liste += std::to_string(k + 1);
        }
        protokoll("Eingang: " + std::to_string(eingangKanalzahl_) + " Kanäle, aufgenommen " +
                  (liste.empty() ? "1" : liste));
        // The input stands: its scratch can be sized for the largest block
        // and the resampling ratio (a larger block is handled in pieces).
        const int64_t platz = std::clamp<int64_t>(lage.hoechstBlock, 512, 65536);
        const double verhaeltnis = tonmaschineAufbauBrauchbareRate(lage.eingangRate) ? std::max(1.0, rate / lage.eingangRate) : 1.0;
        eingangMono_.assign(static_cast<size_t>(platz), 0.0f);
        eingangUmgetastet_.assign(static_cast<size_t>(Umtastung::laenge(platz, 1.0, std::min(verhaeltnis, 64.0)) + 2), 0.0f);
        const double latenz = (lage.eingangLatenz + lage.ausgangLatenz) * rate;
        latenzAutomatisch_ = latenz > 0.0 ? Zahl::abgeschnittenSicher(std::min(latenz, 1e9)).value_or(0) : 0;
        imSchloss([&] { verbund_->latenzAusgleichSetzen(latenzAutomatisch_); });
    }

    // Here, not before a rebuild at a new rate: the old core's storage goes.
    ersteBelegung();
    treiber_.starten(rate, *this);
    letzterAufbau_ = umfeld_.uhr();

    // A rebuild must not lose what was set before it: the persisted settings
    // (a manual latency wins over the one just measured), then the model's own.
    einstellungenAnwenden();
    if (nachAufbau_) nachAufbau_();
}

Tonmaschine::Kern Tonmaschine::kernBauen(double rate) {
    Kern k;
    k.rate = rate;
    k.konfiguration = konfiguration_;
    k.konfiguration.abtastrate = rate;
    const KernModul modul(k.konfiguration);
    behaelter_.registriere({&modul});
    k.verbund = behaelter_.aufloese<Schleifenverbund>();
    k.metronom = behaelter_.aufloese<Metronom>();
    k.erkennung = behaelter_.aufloese<Schnalzerkennung>();
    for (int64_t i = 0; i < k.verbund->anzahl(); ++i) speicherBelegen(k.verbund->spur(i));
    k.effekte = effekteErzeugen(rate, k.verbund->anzahl());
    k.filter.reserve(filter_.size());
    for (const DJFilter& f : filter_) {
        DJFilter neu(rate);
        neu.wertSetzen(f.wert());
        k.filter.push_back(neu);
    }
    k.baender = std::make_unique<Baender>(rate);
    return k;
}

void Tonmaschine::kernEinsetzen(Kern& k) {
    // Runs while the streams stand, so the few small lists of the carried
    // settings may be made here: nobody waits for this region.
    Kernzustand::aus(*verbund_, *metronom_, *erkennung_).auf(*k.verbund, *k.metronom, *k.erkennung);
    std::swap(abtastrate_, k.rate);
    std::swap(konfiguration_, k.konfiguration);
    std::swap(verbund_, k.verbund);
    std::swap(metronom_, k.metronom);
    std::swap(erkennung_, k.erkennung);
    std::swap(effekte_, k.effekte);
    std::swap(filter_, k.filter);
    std::swap(baender_, k.baender);
    effekteTempo(verbund_->tempo());
    speicherGroesse_ = verbund_->anzahl() > 0 ? verbund_->spur(0).speicher().size() : 0;
    // An armed record swap was filled for the old core's storage.
    for (int64_t i = 0; i < static_cast<int64_t>(naht_.size()); ++i) nahtVerwerfen(i);
}
