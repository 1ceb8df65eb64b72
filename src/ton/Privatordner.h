#pragma once
// Temporary files of this process live in a folder of its own: made with
// mkdtemp (mode 0700) under $TMPDIR or /tmp, never under a fixed name in the
// shared folder where another local user could pre-create or link it. Files
// inside are created exclusively (O_EXCL | O_NOFOLLOW).
//
// The folder holds a lock file locked with flock for the life of its owner.
// When a process dies without cleaning up, the lock goes with it; the next
// start finds such folders with `verlassene` and can rescue what they hold.
//
// Plain synchronous file-system calls; not for the render thread.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class Privatordner {
public:
    // The folder of this process, made on first use. Throws std::system_error
    // when it cannot be made.
    static Privatordner& prozess();

    // Makes a new private folder under `basis`. Throws std::system_error.
    explicit Privatordner(const std::filesystem::path& basis);
    // Removes the lock file and the folder when nothing else is left in it.
    ~Privatordner();

    Privatordner(const Privatordner&) = delete;
    Privatordner& operator=(const Privatordner&) = delete;

    const std::filesystem::path& pfad() const { return pfad_; }

    // $TMPDIR when it names a folder, else /tmp.
    static std::filesystem::path basis();

    // Private folders under `basis` that belong to this user and whose owner
    // has ended. This process's own folders are never among them.
    static std::vector<std::filesystem::path> verlassene(const std::filesystem::path& basis);

    // Deletes a folder found by `verlassene` with the files in it; does
    // nothing unless it still is a private folder of this user. Failures are
    // ignored.
    static void entfernen(const std::filesystem::path& ordner);

private:
    std::filesystem::path pfad_;
    int sperre_ = -1;
};

// Creates `datei` exclusively for writing (O_CREAT | O_EXCL | O_NOFOLLOW,
// close-on-exec) with `modus` before the umask; returns the descriptor.
// Throws std::system_error naming the file when it exists or cannot be made.
int neueDateiExklusiv(const std::filesystem::path& datei, mode_t modus);

// A fresh random UUID in its upper-case standard form.
std::string neueUuid();
