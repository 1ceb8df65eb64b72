/*
 * Chooses the folder for Mesa's shader cache and announces it through environment variables.
 * ordner only works out a path; einrichten creates the folder and sets the variables that are
 * still free.
 */
#include "Shadercache.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace Shadercache {

namespace {

// A variable set to the empty string counts as unset, so it does not block the defaults.
std::optional<std::string> shadercacheVariable(const char* name) {
    const char* w = std::getenv(name);
    if (!w || !*w) return std::nullopt;
    return std::string(w);
}

}  // namespace

std::optional<std::filesystem::path> ordner() {
    // XDG: a relative path in the variable is to be ignored.
    if (const auto xdg = shadercacheVariable("XDG_CACHE_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
        return std::filesystem::path(*xdg) / "Vindora" / "shader";
    if (const auto heim = shadercacheVariable("HOME"); heim && std::filesystem::path(*heim).is_absolute())
        return std::filesystem::path(*heim) / ".cache" / "Vindora" / "shader";
    return std::nullopt;
}

std::optional<std::filesystem::path> einrichten() {
    if (!shadercacheVariable("MESA_SHADER_CACHE_MAX_SIZE"))
        setenv("MESA_SHADER_CACHE_MAX_SIZE", kHoechstCacheGroesse, 1);
    // A folder set by the user is returned as it stands, neither created nor checked.
    if (const auto gesetzt = shadercacheVariable("MESA_SHADER_CACHE_DIR")) return std::filesystem::path(*gesetzt);
    const auto o = ordner();
    if (!o) return std::nullopt;
    std::error_code f;
    // A folder that exists already is no error here, so later starts pass through as well.
    std::filesystem::create_directories(*o, f);
    if (f) return std::nullopt;  // Mesa then keeps its own default
    setenv("MESA_SHADER_CACHE_DIR", o->c_str(), 1);
    return o;
}

}  // namespace Shadercache
