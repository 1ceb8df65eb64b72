// The record crate's side of the model: reading the crate, putting records
// on turntables (at once or at the loop end), filing loops into slots.

#include "AppModell.h"
#include "Plattenkiste.h"

void AppModell::werteLaden(int64_t, std::span<const float>, bool) {}  // Built in a later step.

std::optional<QString> AppModell::platteEinpassen(int64_t, const QString&) { return std::nullopt; }  // Built in a later step.

void AppModell::platteWechselnAmEnde(int64_t, int64_t, const std::filesystem::path&,
                                     std::function<void(std::optional<QString>)>) {}  // Built in a later step.

void AppModell::kisteLesen() {
    std::vector<std::array<std::optional<std::filesystem::path>, 8>> reihen(spuren_.size());
    for (size_t t = 0; t < reihen.size(); ++t)
        for (int64_t f = 0; f < Plattenkiste::faecher; ++f)
            reihen[t][static_cast<size_t>(f)] = Plattenkiste::datei(static_cast<int64_t>(t), f);
    setzen(kiste_, std::move(reihen), &AppModell::kisteGeaendert);
}

void AppModell::startplattenAuflegen() {}  // Built in a later step.

bool AppModell::platteZuweisen(int64_t, int64_t, const std::filesystem::path&) { return false; }  // Built in a later step.

bool AppModell::schleifeAblegen(int64_t, int64_t, int64_t) { return false; }  // Built in a later step.

bool AppModell::schleifeEinsortieren(int64_t) { return false; }  // Built in a later step.

bool AppModell::eigeneSchleife(int64_t) { return false; }  // Built in a later step.

bool AppModell::platteEinsortieren(int64_t, const std::filesystem::path&) { return false; }  // Built in a later step.

void AppModell::platteLeeren(int64_t, int64_t) {}  // Built in a later step.

void AppModell::platteLaden(int64_t, int64_t, bool) {}  // Built in a later step.
