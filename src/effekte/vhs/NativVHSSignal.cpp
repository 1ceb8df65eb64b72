#include "NativVHSSignal.h"

#include <cmath>
#include <random>

#include "EffektSchritt.h"

NativVHSSignal::NativVHSSignal() {
    std::random_device quelle;
    saat = static_cast<float>(std::uniform_int_distribution<uint32_t>(0, 0xFFFFF)(quelle));
}

NativVHSSignal::Stoerung NativVHSSignal::stoerung(long long tick, int hoehe) {
    Stoerung st;
    const long long t = tick < 0 ? 0 : tick;
    if (hoehe >= 5 && t % 29 <= 2) st.trackingOben = static_cast<int>((7 * t) % hoehe);
    st.kopf = hoehe >= 6 && t % 17 < 2;
    return st;
}

std::pair<int, int> NativVHSSignal::chromaGroesse(int w, int h) {
    const int cw = std::max(1, std::min(w, static_cast<int>(NativVHS::rint(w / 7.0))));
    const int ch = std::max(1, std::min(h, static_cast<int>(NativVHS::rint(h * 0.5))));
    return {cw, ch};
}

std::vector<Vier> NativVHSSignal::saetze(long long tick, float wear, float saat, int hoehe) {
    const Stoerung st = stoerung(tick, hoehe);
    const double phase = std::fmod(static_cast<double>(tick) * 0.27, 2.0 * M_PI);
    return {Vier{wear, static_cast<float>(phase), saat, static_cast<float>(tick & 0xFFFFFF)},
            Vier{static_cast<float>(st.trackingOben), st.kopf ? 1.0f : 0.0f, 0.0f, 0.0f}};
}

Textur* NativVHSSignal::rechnen(EffektSchritt& s, long long tick, float wear) {
    const auto [w, h] = NativVHS::bandGroesse(s.eingang.breite(), s.eingang.hoehe());
    const auto [cw, ch] = chromaGroesse(w, h);
    Textur* klein = speicher.textur("klein", w, h);
    Textur* chroma = speicher.textur("chroma", cw, ch);
    Textur* tief = speicher.textur("tief", w, h);
    if (!klein || !chroma || !tief) return nullptr;
    const Puffer p = vhsPuffer(saetze(tick, wear, saat, h));
    const int laeufe = (w + kLauf - 1) / kLauf;
    // Only frames with head switching pay for the dropout noise.
    const bool ausfall = stoerung(tick, h).kopf;
    if (s.eingang.breite() == w && s.eingang.hoehe() == h) {
        // The band is the frame itself: `klein` would be the frame turned into
        // YCrCb, so the chroma plane reduces the frame with the same turn per
        // pixel and the playback reads the frame, writing `klein` as it goes.
        vhsRechnen(s, "nvhs_flaeche", {&s.eingang, chroma}, {}, cw, ch, Vier{1, 0, 0, 0});
        vhsRechnen(s, ausfall ? "nvhs_signalDirektAusfall" : "nvhs_signalDirekt", {&s.eingang, chroma, tief, klein}, {&p},
                   laeufe, h);
        return tief;
    }
    vhsRechnen(s, "nvhs_flaeche", {&s.eingang, klein}, {}, w, h, Vier{1, 0, 0, 0});
    vhsRechnen(s, "nvhs_flaeche", {klein, chroma}, {}, cw, ch, Vier{0, 0, 0, 0});
    vhsRechnen(s, ausfall ? "nvhs_signalAusfall" : "nvhs_signal", {klein, chroma, tief}, {&p}, laeufe, h);
    return tief;
}
