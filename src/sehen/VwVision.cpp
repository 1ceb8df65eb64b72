/*
 * Turns an RGB picture into a person mask and, for portrait, a face. portrait gets the mean of
 * both models from genaueMaske, lets istPerson judge it and only then runs gesichtSuchen, while
 * personMaske uses one model chosen by the picture's shape. A missing or failing model ends the
 * analysis without a mask, whereas an exception from the face source merely leaves face data
 * empty. The overloads without an Umgebung use the process-wide one.
 */
#include "VwVision.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "ArbeitsBild.h"
#include "GesichtsErkennung.h"

namespace VwVision {

namespace {

// The sizes are tested before the casts, which would turn a negative one into a huge number.
bool passend(const std::vector<std::uint8_t>& rgb, int b, int h) {
    return b > 0 && h > 0 && rgb.size() == 3 * static_cast<std::size_t>(b) * static_cast<std::size_t>(h);
}

struct Gesicht {
    std::optional<Gesichtsrechteck> rechteck;
    Merkmale merkmale;
};

// Exceptions of the face source end here as missing data. The two try blocks are separate so that
// a failure in finden means no face, while one in regionen keeps the box and leaves merkmale
// empty.
Gesicht gesichtSuchen(const std::vector<std::uint8_t>& rgb, int b, int h, GesichtsQuelle& quelle) {
    Gesicht g;
    const ArbeitsBild bild = ArbeitsBild::ausRgb(rgb.data(), b, h);
    std::vector<GesichtsFund> funde;
    try {
        funde = quelle.finden(bild);
    } catch (const std::exception&) {
        return g;
    }
    // A box that is no finite positive size is no face.
    std::erase_if(funde, [](const GesichtsFund& f) {
        const Gesichtsrechteck& r = f.rechteck;
        // The finite tests are needed besides the comparisons, because NaN <= 0 is false.
        return !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.b) || !std::isfinite(r.h) || r.b <= 0.0f ||
               r.h <= 0.0f;
    });
    const GesichtsFund* gewaehlt = GesichtsErkennung::groesstes(funde);
    if (!gewaehlt) return g;
    g.rechteck = gewaehlt->rechteck;
    try {
        g.merkmale = GesichtsErkennung::mittelpunkte(quelle.regionen(bild, *gewaehlt));
    } catch (const std::exception&) {
        // A face without landmarks is still a face.
    }
    return g;
}

}  // namespace

Umgebung Umgebung::aus(const std::filesystem::path& ordner, std::shared_ptr<GesichtsQuelle> gesichter) {
    return {std::make_shared<const Segmentierung>(ordner / Segmentierung::kQuadratisch),
            std::make_shared<const Segmentierung>(ordner / Segmentierung::kQuer), std::move(gesichter)};
}

Umgebung Umgebung::standard() {
    // Read once for the process: the models do not change while it runs.
    static const Umgebung u = aus(Segmentierung::ordner(), GesichtsErkennung::standardQuelle());
    return u;
}

// The pointer is borrowed from this Umgebung and is null if that model is missing. A picture with
// equal sides takes quer.
const Segmentierung* Umgebung::ausgewogen(int b, int h) const {
    // The landscape model has fewer pixels, but stretches an upright picture
    // too far; such a picture takes the square one.
    return b >= h ? quer.get() : quadratisch.get();
}

std::optional<std::string> Umgebung::fehlendesModell() const {
    // The square model is asked first, so if both fail only that one is named.
    for (const auto* s : {quadratisch.get(), quer.get()}) {
        if (!s) return std::string("(kein Modell)");
        if (!s->bereit()) return s->datei().string() + " (" + s->fehler() + ")";
    }
    return std::nullopt;
}

bool istPerson(const std::vector<std::uint8_t>& maske, int b, int h) {
    const auto zahl = std::count_if(maske.begin(), maske.end(), [](std::uint8_t v) { return v >= 128; });
    // At 256 × 144 the threshold is about 552.96, so 553 bytes make a person and 552 do not. Size
    // 0 with an empty mask would pass, so callers check the size first, as portrait does through
    // genaueMaske.
    return !(static_cast<float>(b) * static_cast<float>(h) * kVisionPersonAnteil > static_cast<float>(zahl));
}

std::optional<std::vector<std::uint8_t>> genaueMaske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                     const Umgebung& umgebung) {
    if (!passend(rgb, b, h) || !umgebung.quadratisch || !umgebung.quer) return std::nullopt;
    auto a = umgebung.quadratisch->maske(rgb, b, h);
    if (!a) return std::nullopt;
    // Both masks must have the same length, as the averaging indexes them together. Its added 1
    // rounds halves up: 200 and 255 give 228.
    const auto c = umgebung.quer->maske(rgb, b, h);
    if (!c) return std::nullopt;
    // The two models err in different places (the square one stretches a
    // wide picture, the landscape one squeezes it): their mean is closer to
    // the outline than either.
    for (std::size_t i = 0; i < a->size(); ++i) (*a)[i] = static_cast<std::uint8_t>(((*a)[i] + (*c)[i] + 1) / 2);
    return a;
}

std::optional<std::vector<std::uint8_t>> personMaske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                     const Umgebung& umgebung) {
    if (!passend(rgb, b, h)) return std::nullopt;
    const Segmentierung* s = umgebung.ausgewogen(b, h);
    if (!s) return std::nullopt;
    return s->maske(rgb, b, h);
}

std::optional<std::vector<std::uint8_t>> personMaske(const std::vector<std::uint8_t>& rgb, int b, int h) {
    return personMaske(rgb, b, h, Umgebung::standard());
}

Ergebnis portrait(const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand, const Umgebung& umgebung) {
    auto maske = genaueMaske(rgb, b, h, umgebung);
    if (!maske) return Ergebnis::fehler();
    // Without mitNiemand the caller cannot tell an empty picture from a failed analysis.
    if (!istPerson(*maske, b, h)) return mitNiemand ? Ergebnis::niemand() : Ergebnis::fehler();
    const Gesicht gesicht = umgebung.gesichter ? gesichtSuchen(rgb, b, h, *umgebung.gesichter) : Gesicht{};
    // The mask is moved out here, so it must not be read after this point.
    return Ergebnis::person({std::move(*maske), gesicht.rechteck, gesicht.merkmale});
}

Ergebnis portrait(const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand) {
    return portrait(rgb, b, h, mitNiemand, Umgebung::standard());
}

}  // namespace VwVision
