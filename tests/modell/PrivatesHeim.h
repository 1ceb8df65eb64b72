#pragma once
// A private home for a headless run: fresh XDG folders and a temporary folder
// under a new folder in /tmp, and the offscreen platform, so nothing touches a
// real settings file, crate, log or another run's temporary files. The
// application tests and the view benchmarks run in one.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

// Makes the home from `vorlage` (a mkdtemp template) and points the
// environment at it; the home's path, or empty when it cannot be made.
inline std::string privatesHeim(std::string vorlage) {
    const char* heim = mkdtemp(vorlage.data());
    if (!heim) return {};
    const std::string h = heim;
    for (const char* unter : {"/config", "/data", "/state", "/cache", "/run", "/Music", "/tmp"})
        std::filesystem::create_directories(h + unter);
    std::filesystem::permissions(h + "/run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("HOME", heim, 1);
    setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (h + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
    setenv("XDG_MUSIC_DIR", (h + "/Music").c_str(), 1);
    // Private folders (and what a crashed run left in them) stay in here too.
    setenv("TMPDIR", (h + "/tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return h;
}

// Removes the home; false when it is still there after two seconds. The GPU
// driver writes its shader cache in here from a thread of its own, which can
// still be renaming a file while the folder goes: try again rather than stop.
inline bool heimEntfernen(const std::string& h) {
    for (int versuch = 0; versuch < 200; ++versuch) {
        std::error_code f;
        std::filesystem::remove_all(h, f);
        if (!f) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
