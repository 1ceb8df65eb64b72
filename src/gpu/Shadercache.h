#pragma once
// Mesa's on-disk cache of compiled shaders, kept in the program's own cache
// folder across starts: a warm cache turns the seconds of compiling every
// effect kernel at start into a fraction of a second. Mesa reads the
// variables when the first EGL display is made, so the program sets them
// first thing in main, before any other thread runs (setenv is not safe
// beside a reader). Settings the user made in the environment win.

#include <filesystem>
#include <optional>

namespace Shadercache {

// Largest size of the cache, as Mesa reads it.
inline constexpr const char* kHoechstCacheGroesse = "256M";

// <XDG_CACHE_HOME, else HOME/.cache>/Vindora/shader; none without either
// variable (or with a relative XDG_CACHE_HOME and no HOME).
std::optional<std::filesystem::path> ordner();

// Points Mesa at `ordner()` (made when missing) unless MESA_SHADER_CACHE_DIR
// is set already, and limits its size unless MESA_SHADER_CACHE_MAX_SIZE is.
// Returns the folder the cache uses, none when it is left to Mesa.
std::optional<std::filesystem::path> einrichten();

}  // namespace Shadercache
