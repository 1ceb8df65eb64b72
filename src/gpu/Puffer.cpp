/*
 * Manages one buffer object by name, without binding it. erzeugen allocates and zeroes the storage
 * and gives out a filled object only when GL reports no error. The transfer methods check their
 * range against bytes_ and return false before they reach GL; on an empty object no method issues
 * a GL call.
 */
#include "Puffer.h"

#include <epoxy/gl.h>

#include <utility>

Puffer::~Puffer() {
    if (id_) glDeleteBuffers(1, &id_);
}

Puffer::Puffer(Puffer&& p) noexcept : id_(std::exchange(p.id_, 0)), bytes_(std::exchange(p.bytes_, 0)) {}

Puffer& Puffer::operator=(Puffer&& p) noexcept {
    if (this != &p) {
        if (id_) glDeleteBuffers(1, &id_);
        id_ = std::exchange(p.id_, 0);
        bytes_ = std::exchange(p.bytes_, 0);
    }
    return *this;
}

Puffer Puffer::erzeugen(size_t bytes) {
    Puffer p;
    if (bytes == 0) bytes = 1;
    if (bytes > (size_t{1} << 30)) return p;
    // Drains errors left by earlier calls, so that the check below speaks for this allocation
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint id = 0;
    glCreateBuffers(1, &id);
    if (!id) return p;
    glNamedBufferData(id, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
    const uint32_t null = 0;
    glClearNamedBufferData(id, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, &null);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &id);
        return p;
    }
    p.id_ = id;
    p.bytes_ = bytes;
    return p;
}

bool Puffer::neuBeschreiben(const void* daten, size_t n) {
    if (!id_ || n > bytes_) return false;
    // Allocates bytes_ again, not n, so the size stays the same; what lies beyond n is undefined
    // afterwards.
    glNamedBufferData(id_, static_cast<GLsizeiptr>(bytes_), nullptr, GL_DYNAMIC_DRAW);
    if (n) glNamedBufferSubData(id_, 0, static_cast<GLsizeiptr>(n), daten);
    return true;
}

bool Puffer::schreiben(const void* daten, size_t n, size_t versatz) {
    // Testing versatz first keeps the subtraction from wrapping. With 16 bytes, offset 12 and n =
    // 8, 8 > 4 is refused.
    if (!id_ || versatz > bytes_ || n > bytes_ - versatz) return false;
    if (n) glNamedBufferSubData(id_, static_cast<GLintptr>(versatz), static_cast<GLsizeiptr>(n), daten);
    return true;
}

void Puffer::fuellen(uint32_t wert) {
    if (!id_) return;
    if (bytes_ % 4 == 0)
        glClearNamedBufferData(id_, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &wert);
}

bool Puffer::lesen(void* daten, size_t n, size_t versatz) const {
    if (!id_ || versatz > bytes_ || n > bytes_ - versatz) return false;
    glGetNamedBufferSubData(id_, static_cast<GLintptr>(versatz), static_cast<GLsizeiptr>(n), daten);
    return true;
}
