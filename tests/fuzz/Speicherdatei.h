#pragma once
// One file in memory (memfd) reachable by a path, for the fuzz targets: the
// readers under test open files by name, and a file on disk per input would
// cost a disk write each time.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

class Speicherdatei {
public:
    explicit Speicherdatei(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
        if (fd_ < 0) std::abort();
        pfad_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~Speicherdatei() { ::close(fd_); }
    Speicherdatei(const Speicherdatei&) = delete;
    Speicherdatei& operator=(const Speicherdatei&) = delete;

    // Replaces the content.
    void fuellen(const uint8_t* daten, size_t n) {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        size_t da = 0;
        while (da < n) {
            const ssize_t k = ::pwrite(fd_, daten + da, n - da, static_cast<off_t>(da));
            if (k <= 0) std::abort();
            da += static_cast<size_t>(k);
        }
    }
    const std::filesystem::path& pfad() const { return pfad_; }

private:
    int fd_;
    std::filesystem::path pfad_;
};
