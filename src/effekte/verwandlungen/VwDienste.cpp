#include "VwDienste.h"

#include "Sehprotokoll.h"

bool VwDienste::modelleMelden(const VwVision::Umgebung& umgebung) {
    const auto fehlt = umgebung.fehlendesModell();
    if (fehlt) Sehprotokoll::schreibe("Verwandlungen: Segmentierungsmodell fehlt: " + *fehlt);
    return !fehlt;
}

std::shared_ptr<const VwDienste> VwDienste::standard() {
    static const std::shared_ptr<const VwDienste> dienste = [] {
        // The plate and the vision environment first, so that they outlive
        // the queues (statics end in reverse order) and a job still running
        // at the end never finds them gone.
        VwPlatte& platte = VwPlatte::gemeinsam();
        const VwVision::Umgebung umgebung = VwVision::Umgebung::standard();
        modelleMelden(umgebung);  // once per run: the set is made once
        auto d = std::make_shared<VwDienste>();
        d->analyse = std::make_shared<Arbeitsfaden>("vw-analyse");
        d->live = std::make_shared<Arbeitsfaden>("vw-live");
        d->portrait = [umgebung](const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand) {
            return VwVision::portrait(rgb, b, h, mitNiemand, umgebung);
        };
        d->personMaske = [umgebung](const std::vector<std::uint8_t>& rgb, int b, int h) {
            return VwVision::personMaske(rgb, b, h, umgebung);
        };
        d->platte = &platte;
        return std::shared_ptr<const VwDienste>(std::move(d));
    }();
    return dienste;
}
