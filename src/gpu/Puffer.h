#pragma once
// A GL buffer owned by one object (move-only), bound as a storage buffer
// (std430) of a pass. CPU writes that replace the whole content orphan the
// old storage first, so a pass still reading it is never disturbed (GL has
// no per-command-buffer lifetime). Context thread only.

#include <cstddef>
#include <cstdint>

class Puffer {
public:
    Puffer() = default;
    ~Puffer();
    Puffer(Puffer&& p) noexcept;
    Puffer& operator=(Puffer&& p) noexcept;
    Puffer(const Puffer&) = delete;
    Puffer& operator=(const Puffer&) = delete;

    // A new zero-filled buffer of `bytes` (at least 1), or an empty one.
    static Puffer erzeugen(size_t bytes);

    explicit operator bool() const { return id_ != 0; }
    uint32_t id() const { return id_; }
    size_t groesse() const { return bytes_; }

    // Replaces the whole content (orphaning); `n` at most groesse().
    bool neuBeschreiben(const void* daten, size_t n);
    // Writes part of the content in place.
    bool schreiben(const void* daten, size_t n, size_t versatz = 0);
    // Fills every 32-bit word with `wert`.
    void fuellen(uint32_t wert);
    // Reads back (waits for the GPU work that writes it).
    bool lesen(void* daten, size_t n, size_t versatz = 0) const;

private:
    uint32_t id_ = 0;
    size_t bytes_ = 0;
};
