#pragma once
// A regular file opened for reading. Files come from outside, and a name
// that was a file a moment ago may be a pipe or a device now: the file is
// opened without waiting (O_NONBLOCK) and only then checked, so a pipe is
// refused at once instead of blocking the open until someone writes to it,
// and the check and every read concern the same open file.
//
// Plain synchronous file-system calls; any thread but the render thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>

class Lesedatei {
public:
    // Throws std::filesystem::filesystem_error carrying `was`: the open's
    // error, EISDIR for a folder, EINVAL for anything else that is not a
    // regular file.
    explicit Lesedatei(const std::filesystem::path& pfad, const char* was = "Datei nicht lesbar");
    ~Lesedatei();
    Lesedatei(const Lesedatei&) = delete;
    Lesedatei& operator=(const Lesedatei&) = delete;

    int fd() const { return fd_; }
    // The size when it was opened.
    uint64_t groesse() const { return groesse_; }

    // Up to `n` bytes at `pos`; fewer only at the end of the file. Throws
    // filesystem_error on a read error.
    size_t liesBis(uint64_t pos, void* ziel, size_t n);
    // Exactly `n` bytes at `pos`; a file that ends before is a read error (EIO).
    void lies(uint64_t pos, void* ziel, size_t n);

private:
    [[noreturn]] void fehler(int nummer) const;

    std::filesystem::path pfad_;
    const char* was_;
    int fd_ = -1;
    uint64_t groesse_ = 0;
};
