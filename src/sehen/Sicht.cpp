/*
 * Finds the vision module beside the program, loads it on the first call of `modul()` and hands
 * out the one object its entry function gives. A step that fails logs one line and gives null;
 * that null is kept as well, so a failed load is not tried again.
 */
#include "Sicht.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "Sehprotokoll.h"

namespace Sicht {

namespace {

// Beside the program, never from the environment: nothing outside changes
// which code is loaded.
std::filesystem::path sichtModulDatei() {
    std::error_code f;
    const std::filesystem::path programm = std::filesystem::read_symlink("/proc/self/exe", f);
    if (f) return {};
    return (programm.parent_path() / ".." / "lib" / "vindora" / "libvindora_sicht.so").lexically_normal();
}

Modul* sichtModulLaden() {
    const std::filesystem::path datei = sichtModulDatei();
    if (datei.empty()) {
        Sehprotokoll::schreibe("Sichtmodul: Programmordner unbekannt, Gesichter und Personen werden nicht erkannt");
        return nullptr;
    }
    // Kept for the life of the process: its objects may live that long.
    void* griff = dlopen(datei.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!griff) {
        const char* grund = dlerror();
        Sehprotokoll::schreibe("Sichtmodul nicht ladbar (" + std::string(grund ? grund : datei.string()) +
                               "), Gesichter und Personen werden nicht erkannt");
        return nullptr;
    }
    using Eintrag = Modul* (*)();
    const auto eintrag = reinterpret_cast<Eintrag>(dlsym(griff, "vindora_sicht_modul"));
    Modul* m = eintrag ? eintrag() : nullptr;
    // Asked before anything else is called on the object, since a module built for another
    // interface may order its virtual functions differently.
    if (!m || m->fassung() != Modul::kFassung) {
        Sehprotokoll::schreibe("Sichtmodul passt nicht zum Programm (" + datei.string() +
                               "), Gesichter und Personen werden nicht erkannt");
        return nullptr;
    }
    m->melderSetzen([](std::string_view zeile) { Sehprotokoll::schreibe(zeile); });
    return m;
}

}  // namespace

Modul* modul() {
    // The initialiser of a local static runs once, even when several threads arrive together; the
    // others wait for it.
    static Modul* const m = sichtModulLaden();
    return m;
}

}  // namespace Sicht
