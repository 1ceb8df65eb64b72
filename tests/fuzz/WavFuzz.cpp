// The core WAV reader on any bytes: from memory and from a file it must give
// the same result (the same samples bit for bit and the same rate, or the
// same WavFehler), never crash, and never return more samples than the
// bytes can hold.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <variant>

#include "Speicherdatei.h"
#include "WavDatei.h"

namespace {

using Ergebnis = std::variant<WavDatei::Inhalt, WavFehler>;

template <class Lesen>
Ergebnis versuchen(Lesen&& lesen) {
    try {
        return lesen();
    } catch (const WavFehler& e) {
        return e;
    }
}

bool gleich(const Ergebnis& a, const Ergebnis& b) {
    if (a.index() != b.index()) return false;
    if (const auto* fa = std::get_if<WavFehler>(&a)) return *fa == std::get<WavFehler>(b);
    const auto& ia = std::get<WavDatei::Inhalt>(a);
    const auto& ib = std::get<WavDatei::Inhalt>(b);
    return ia.abtastrate == ib.abtastrate && ia.werte.size() == ib.werte.size() &&
           (ia.werte.empty() || std::memcmp(ia.werte.data(), ib.werte.data(), ia.werte.size() * sizeof(float)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t n) {
    static Speicherdatei datei("wav");
    datei.fuellen(daten, n);
    const std::span<const uint8_t> bytes(daten, n);
    // With and without a cap, as the import and the crate read.
    for (const std::optional<int64_t> deckel : {std::optional<int64_t>{}, std::optional<int64_t>{7}}) {
        const Ergebnis ausSpeicher = versuchen([&] { return WavDatei::leseBytes(bytes, deckel); });
        const Ergebnis ausDatei = versuchen([&] { return WavDatei::lese(datei.pfad(), deckel); });
        if (!gleich(ausSpeicher, ausDatei)) std::abort();
        if (const auto* i = std::get_if<WavDatei::Inhalt>(&ausSpeicher)) {
            // At least one byte per sample (8-bit is refused), within the cap.
            if (i->werte.size() > n / 2) std::abort();
            if (deckel && static_cast<int64_t>(i->werte.size()) > *deckel) std::abort();
            if (!(i->abtastrate >= WavDatei::kKleinsteRate && i->abtastrate <= WavDatei::kGroessteRate)) std::abort();
        }
    }
    return 0;
}
