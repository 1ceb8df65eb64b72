/*
 * Replaces the program's operator new and delete with versions built on malloc, which add one to a
 * thread-local counter per request while that thread has counting switched on. Messung notes the
 * counter at its start and reports the difference, so the counter is never reset. Direct calls to
 * malloc are not counted.
 */
#include "AllokationsZaehler.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool scharf = false;
thread_local int64_t zaehler = 0;

void* holen(std::size_t n) {
    if (scharf) ++zaehler;
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}

void* holenAusgerichtet(std::size_t n, std::align_val_t a) {
    if (scharf) ++zaehler;
    void* p = nullptr;
    // posix_memalign accepts only multiples of the pointer size, so with 8-byte pointers an
    // alignment of 4 is raised to 8.
    const std::size_t ausrichtung = static_cast<std::size_t>(a) < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(a);
    if (posix_memalign(&p, ausrichtung, n == 0 ? 1 : n) != 0) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace AllokationsZaehler {

void scharfSchalten(bool an) { scharf = an; }
int64_t gezaehlt() { return zaehler; }

Messung::Messung() : start_(zaehler) { scharf = true; }
// Switches counting off outright instead of restoring the earlier state, so measurements on one
// thread must follow each other, not nest.
Messung::~Messung() { scharf = false; }
int64_t Messung::anzahl() const { return zaehler - start_; }

}  // namespace AllokationsZaehler

void* operator new(std::size_t n) { return holen(n); }
void* operator new[](std::size_t n) { return holen(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try { return holen(n); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try { return holen(n); } catch (...) { return nullptr; }
}
void* operator new(std::size_t n, std::align_val_t a) { return holenAusgerichtet(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return holenAusgerichtet(n, a); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Memory from posix_memalign is released with free as well, so the aligned forms need no path of
// their own.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
