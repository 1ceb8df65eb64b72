#pragma once
// Service container of the core.
//
// Modules register factories by type (and, where a type has several
// implementations, by name); callers resolve services by type. The key is the
// type named at registration: an implementation registered under an
// interface is found only under that interface. Services live in
// shared_ptrs; an `einzeln` entry builds its instance at the first
// resolution and keeps it, a `jeAnfrage` entry builds a new one every time.
// Value records (VINDORA_WERTDIENST) are handed out as fresh copies.
//
// Threads: every operation takes one recursive lock, held while a factory
// runs, so factories may resolve other services on the same thread; cycles
// are detected per type. The services themselves are not thread-safe.
// Never used on the render thread (it allocates and locks).

#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "Dienstname.h"

enum class Lebensdauer {
    einzeln,    // one instance per entry, built at the first resolution
    jeAnfrage,  // a new instance at every resolution
};

class BehaelterFehler : public std::exception {
public:
    enum class Art { nichtRegistriert, zyklus };

    BehaelterFehler(Art art, std::string subjekt);

    Art art() const { return art_; }
    // The type name, for a named lookup followed by the name in German quotes.
    const std::string& subjekt() const { return subjekt_; }
    const std::string& beschreibung() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

    bool operator==(const BehaelterFehler& b) const { return art_ == b.art_ && subjekt_ == b.subjekt_; }

private:
    Art art_;
    std::string subjekt_;
    std::string text_;
};

class Behaelter;

class Modul {
public:
    virtual ~Modul() = default;
    virtual void registrieren(Behaelter& behaelter) const = 0;
};

class Behaelter {
public:
    template <class T>
    using Fabrik = std::function<std::shared_ptr<T>(Behaelter&)>;

    Behaelter() = default;
    Behaelter(const Behaelter&) = delete;
    Behaelter& operator=(const Behaelter&) = delete;

    // Adds an entry for T; an earlier entry with the same name stays but the
    // newer one wins. `name` is empty for an unnamed registration. A factory
    // may throw; its exception passes through `aufloese` unchanged.
    template <class T>
    void registriere(std::string name, Lebensdauer lebensdauer, Fabrik<T> fabrik) {
        registriereRoh(typeid(T), std::move(name), lebensdauer,
                       [f = std::move(fabrik)](Behaelter& b) -> std::shared_ptr<void> { return f(b); });
    }

    // An `einzeln` entry whose factory returns `objekt`.
    template <class T>
    void registriereInstanz(std::string name, std::shared_ptr<T> objekt) {
        registriere<T>(std::move(name), Lebensdauer::einzeln, [o = std::move(objekt)](Behaelter&) { return o; });
    }

    // Lets each module register, in list order.
    void registriere(std::initializer_list<const Modul*> module);

    template <class T>
    bool istRegistriert() const {
        return istRegistriertRoh(typeid(T));
    }

    // The newest entry of T (of any name), or the newest with `name`.
    // Throws BehaelterFehler, or whatever a factory throws.
    template <class T>
    std::shared_ptr<T> aufloese() {
        return typisiert<T>(aufloeseRoh(typeid(T), DienstName<T>::text, std::nullopt));
    }
    template <class T>
    std::shared_ptr<T> aufloese(std::string_view name) {
        return typisiert<T>(aufloeseRoh(typeid(T), DienstName<T>::text, name));
    }

    // Every entry of T in registration order, names ignored; the first
    // failure stops it.
    template <class T>
    std::vector<std::shared_ptr<T>> aufloeseAlle() {
        std::vector<std::shared_ptr<T>> alle;
        for (auto& roh : aufloeseAlleRoh(typeid(T), DienstName<T>::text)) alle.push_back(typisiert<T>(std::move(roh)));
        return alle;
    }

    // Names of T's entries in registration order; empty names left out,
    // repeated names kept.
    template <class T>
    std::vector<std::string> namen() const {
        return namenRoh(typeid(T));
    }

private:
    using RohFabrik = std::function<std::shared_ptr<void>(Behaelter&)>;

    struct Eintrag {
        Lebensdauer lebensdauer;
        RohFabrik fabrik;
        std::shared_ptr<void> instanz;  // empty until built
        std::string name;
    };

    template <class T>
    static std::shared_ptr<T> typisiert(std::shared_ptr<void> roh) {
        auto p = std::static_pointer_cast<T>(std::move(roh));
        if constexpr (kDienstIstWert<T>)
            return std::make_shared<T>(*p);
        else
            return p;
    }

    void registriereRoh(std::type_index typ, std::string name, Lebensdauer lebensdauer, RohFabrik fabrik);
    bool istRegistriertRoh(std::type_index typ) const;
    std::vector<std::string> namenRoh(std::type_index typ) const;
    std::shared_ptr<void> aufloeseRoh(std::type_index typ, std::string_view typName,
                                      std::optional<std::string_view> name);
    std::vector<std::shared_ptr<void>> aufloeseAlleRoh(std::type_index typ, std::string_view typName);
    std::shared_ptr<void> instanzAus(Eintrag& eintrag, std::type_index typ, std::string_view typName);

    // Entries are held by pointer: a running factory may register more and
    // grow the list under the caller's feet.
    std::map<std::type_index, std::vector<std::unique_ptr<Eintrag>>> eintraege_;
    std::set<std::type_index> imAufbau_;
    mutable std::recursive_mutex schloss_;
};
