#pragma once
// Names of service types for the service container's messages.
//
// The container keys its entries by std::type_index, but its error texts name
// the plain type ("Metronom"), which typeid().name() does not give. Every
// type that is registered in the container declares its name next to its
// own definition, at global namespace scope:
//
//     VINDORA_DIENST(Metronom);              // a reference service (shared object)
//     VINDORA_WERTDIENST(Kernkonfiguration);  // a value record (resolved as a copy)

#include <string_view>

template <class T>
inline constexpr bool kDienstOhneNamen = false;

template <class T>
struct DienstName {
    static_assert(kDienstOhneNamen<T>, "Diensttyp ohne VINDORA_DIENST- oder VINDORA_WERTDIENST-Eintrag");
};

// Value records are handed out as copies, never as the cached instance itself.
template <class T>
inline constexpr bool kDienstIstWert = false;

#define VINDORA_DIENST(Typ)                               \
    template <>                                           \
    struct DienstName<Typ> {                              \
        static constexpr std::string_view text = #Typ;    \
    }

#define VINDORA_WERTDIENST(Typ) \
    VINDORA_DIENST(Typ);        \
    template <>                 \
    inline constexpr bool kDienstIstWert<Typ> = true
