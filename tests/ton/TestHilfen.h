#pragma once
// Shared helpers for the audio host tests: temporary folders inside the
// test's own scratch area and test signals.

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testhilfe {

// A fresh folder under $TMPDIR (which the test environment points into its
// own scratch folder), removed with everything in it.
class Ordner {
public:
    Ordner() {
        const char* basis = std::getenv("TMPDIR");
        std::string vorlage = std::string(basis && *basis ? basis : "/tmp") + "/test-XXXXXX";
        if (!::mkdtemp(vorlage.data())) std::abort();
        pfad_ = vorlage;
    }
    ~Ordner() {
        std::error_code f;
        std::filesystem::remove_all(pfad_, f);
    }
    const std::filesystem::path& pfad() const { return pfad_; }
    std::filesystem::path operator/(const std::string& name) const { return pfad_ / name; }

private:
    std::filesystem::path pfad_;
};

// Two sines and a little deterministic noise, quantised to the 24-bit grid so
// the lossless formats must give it back bit for bit.
inline std::vector<float> signal24(int64_t n, double rate) {
    std::vector<float> w(static_cast<size_t>(n));
    uint32_t zufall = 12345;
    for (int64_t i = 0; i < n; ++i) {
        zufall = zufall * 1664525u + 1013904223u;
        const double rauschen = (static_cast<double>(zufall >> 8) / 16777216.0 - 0.5) * 0.05;
        const double t = static_cast<double>(i) / rate;
        const double x = 0.5 * std::sin(2 * M_PI * 440 * t) + 0.3 * std::sin(2 * M_PI * 3150 * t) + rauschen;
        w[static_cast<size_t>(i)] = static_cast<float>(std::round(x * 8388608.0) / 8388608.0);
    }
    return w;
}

inline std::vector<uint8_t> bytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void textDatei(const std::filesystem::path& p, const std::string& inhalt) {
    std::ofstream f(p, std::ios::binary);
    f << inhalt;
}

inline uint32_t u32(const std::vector<uint8_t>& b, size_t i) {
    return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<uint32_t>(b[i + 3]) << 24);
}

// Limits the size of files this process may write (writes beyond fail with
// EFBIG instead of raising SIGXFSZ) until the object goes away.
class Dateigrenze {
public:
    explicit Dateigrenze(rlim_t bytes) {
        alterHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &alt_);
        rlimit neu = alt_;
        neu.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &neu);
    }
    ~Dateigrenze() {
        setrlimit(RLIMIT_FSIZE, &alt_);
        std::signal(SIGXFSZ, alterHandler_);
    }

private:
    rlimit alt_{};
    void (*alterHandler_)(int);
};

}  // namespace testhilfe
