/*
 * Reads a monotonic clock relative to a start point, unless an Ersatz object has raised a shared
 * flag that makes jetzt() return a stored value instead.
 */
#include "Zeit.h"

#include <atomic>
#include <chrono>

namespace {

const auto kStart = std::chrono::steady_clock::now();
std::atomic<bool> ersetzt{false};
std::atomic<double> ersatzWert{0.0};

}  // namespace

double Zeit::jetzt() {
    if (ersetzt.load(std::memory_order_acquire)) return ersatzWert.load(std::memory_order_acquire);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

Zeit::Ersatz::Ersatz(double start) {
    // The value is stored before the flag, so a thread that sees the flag raised also sees the
    // start value.
    ersatzWert.store(start);
    ersetzt.store(true, std::memory_order_release);
}

Zeit::Ersatz::~Ersatz() { ersetzt.store(false, std::memory_order_release); }

void Zeit::Ersatz::setzen(double sekunden) { ersatzWert.store(sekunden); }

void Zeit::Ersatz::weiter(double sekunden) { ersatzWert.store(ersatzWert.load() + sekunden); }
