/*
 * Keeps a list of factories per type and turns a lookup into an object by running one of them. A
 * lookup picks an entry under the lock and passes it to instanzAus, which returns the kept
 * instance or calls the factory. Factories receive the container and may come back into it on the
 * same thread, so the set of types under construction is shared across those nested calls and
 * exposes cycles.
 */
#include "Behaelter.h"

namespace {

std::string fehlerText(BehaelterFehler::Art art, const std::string& subjekt) {
    switch (art) {
        case BehaelterFehler::Art::nichtRegistriert:
            return "Kein Dienst fuer " + subjekt + " registriert";
        case BehaelterFehler::Art::zyklus:
            return "Zyklische Abhaengigkeit beim Aufloesen von " + subjekt;
    }
    return subjekt;
}

// U+201E and U+201C, the German low and high quotation marks.
constexpr std::string_view kAnfang = "\xE2\x80\x9E";
constexpr std::string_view kEnde = "\xE2\x80\x9C";

}  // namespace

// The text is built from subjekt_, not from the parameter, which has been moved from by then. This
// relies on art_ and subjekt_ being declared before text_.
BehaelterFehler::BehaelterFehler(Art art, std::string subjekt)
    : art_(art), subjekt_(std::move(subjekt)), text_(fehlerText(art_, subjekt_)) {}

void Behaelter::registriere(std::initializer_list<const Modul*> module) {
    // No lock of its own: each registration inside takes it.
    for (const Modul* modul : module) modul->registrieren(*this);
}

void Behaelter::registriereRoh(std::type_index typ, std::string name, Lebensdauer lebensdauer, RohFabrik fabrik) {
    std::lock_guard sperre(schloss_);
    eintraege_[typ].push_back(std::make_unique<Eintrag>(Eintrag{lebensdauer, std::move(fabrik), nullptr, std::move(name)}));
}

bool Behaelter::istRegistriertRoh(std::type_index typ) const {
    std::lock_guard sperre(schloss_);
    const auto it = eintraege_.find(typ);
    // The find leaves the map unchanged, so asking about an unknown type adds no empty list.
    return it != eintraege_.end() && !it->second.empty();
}

std::vector<std::string> Behaelter::namenRoh(std::type_index typ) const {
    std::lock_guard sperre(schloss_);
    std::vector<std::string> namen;
    if (const auto it = eintraege_.find(typ); it != eintraege_.end())
        for (const auto& e : it->second)
            if (!e->name.empty()) namen.push_back(e->name);
    return namen;
}

std::shared_ptr<void> Behaelter::aufloeseRoh(std::type_index typ, std::string_view typName,
                                             std::optional<std::string_view> name) {
    std::lock_guard sperre(schloss_);
    Eintrag* gewaehlt = nullptr;
    if (const auto it = eintraege_.find(typ); it != eintraege_.end()) {
        // The newest matching registration wins.
        for (auto e = it->second.rbegin(); e != it->second.rend(); ++e) {
            // Without a name the first entry seen from the back is taken, even a named one. With
            // entries "a", "b", "a", a lookup of "a" gives the third and a lookup of "b" the
            // second.
            if (!name || (*e)->name == *name) {
                gewaehlt = e->get();
                break;
            }
        }
    }
    if (!gewaehlt) {
        std::string subjekt(typName);
        if (name) subjekt += " " + std::string(kAnfang) + std::string(*name) + std::string(kEnde);
        throw BehaelterFehler(BehaelterFehler::Art::nichtRegistriert, std::move(subjekt));
    }
    return instanzAus(*gewaehlt, typ, typName);
}

std::vector<std::shared_ptr<void>> Behaelter::aufloeseAlleRoh(std::type_index typ, std::string_view typName) {
    std::lock_guard sperre(schloss_);
    std::vector<std::shared_ptr<void>> alle;
    const auto it = eintraege_.find(typ);
    if (it == eintraege_.end()) return alle;
    // By index: a factory may append to this very list while we walk it.
    auto& liste = it->second;
    // The count is fixed before the first factory runs, so entries added during the walk are left
    // out of this result.
    const size_t anzahl = liste.size();
    for (size_t i = 0; i < anzahl; ++i) alle.push_back(instanzAus(*liste[i], typ, typName));
    return alle;
}

std::shared_ptr<void> Behaelter::instanzAus(Eintrag& eintrag, std::type_index typ, std::string_view typName) {
    // This comes before the cycle check, so a factory may still fetch an instance of its own type
    // that is already built, for example from an older named entry.
    if (eintrag.lebensdauer == Lebensdauer::einzeln && eintrag.instanz) return eintrag.instanz;
    // Per type, not per entry: a factory resolving its own type under another
    // name is a cycle too.
    if (imAufbau_.contains(typ)) throw BehaelterFehler(BehaelterFehler::Art::zyklus, std::string(typName));

    imAufbau_.insert(typ);
    // The destructor takes the type out again on every way out, including a throwing factory.
    // Otherwise a later attempt would be reported as a cycle.
    struct Aufraeumen {
        std::set<std::type_index>& menge;
        std::type_index typ;
        ~Aufraeumen() { menge.erase(typ); }
    } aufraeumen{imAufbau_, typ};

    std::shared_ptr<void> neu = eintrag.fabrik(*this);
    // A factory that hands back nothing has not produced the requested type.
    if (!neu) throw BehaelterFehler(BehaelterFehler::Art::nichtRegistriert, std::string(typName));
    // The instance is kept only after the factory has succeeded. After a failure the entry stays
    // unbuilt, and the next resolution runs the factory again.
    if (eintrag.lebensdauer == Lebensdauer::einzeln) eintrag.instanz = neu;
    return neu;
}
