/*
 * Opens a path, turns away everything that is not a regular file, and reads from it at absolute
 * positions. The constructor records descriptor and size; liesBis and lies then use pread, so no
 * file offset is shared between calls, and failures leave through fehler as a filesystem_error.
 */
#include "Lesedatei.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

Lesedatei::Lesedatei(const std::filesystem::path& pfad, const char* was)
    : pfad_(pfad), was_(was), fd_(::open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
    if (fd_ < 0) fehler(errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fehler(errno);
    if (S_ISDIR(st.st_mode)) fehler(EISDIR);
    if (!S_ISREG(st.st_mode)) fehler(EINVAL);
    groesse_ = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

Lesedatei::~Lesedatei() {
    if (fd_ >= 0) ::close(fd_);
}

void Lesedatei::fehler(int nummer) const {
    throw std::filesystem::filesystem_error(was_, pfad_, std::error_code(nummer, std::generic_category()));
}

size_t Lesedatei::liesBis(uint64_t pos, void* ziel, size_t n) {
    auto* z = static_cast<uint8_t*>(ziel);
    size_t gelesen = 0;
    while (gelesen < n) {
        // One call asks for at most 1 GiB. A short count only means another round for the rest; a
        // count of 0 is the end of the file.
        const ssize_t k = ::pread(fd_, z + gelesen, std::min<size_t>(n - gelesen, size_t{1} << 30),
                                  static_cast<off_t>(pos + gelesen));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) fehler(errno);
        if (k == 0) break;
        gelesen += static_cast<size_t>(k);
    }
    return gelesen;
}

void Lesedatei::lies(uint64_t pos, void* ziel, size_t n) {
    // The file shrank while it was read.
    if (liesBis(pos, ziel, n) != n) fehler(EIO);
}
