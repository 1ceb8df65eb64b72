#pragma once
// One GL program per kernel entry (GL has no libraries of functions): the
// entry's text behind the prelude, compiled for its stage and linked; a
// fragment entry is linked with the prelude's vertex stage. Compute entries
// report their local size, which the pass uses to cover its exact thread
// count with whole groups. Context thread only.

#include <array>
#include <cstdint>
#include <string>

#include "Shadereinstieg.h"

class Programm {
public:
    Programm() = default;
    ~Programm();
    Programm(Programm&& p) noexcept;
    Programm& operator=(Programm&& p) noexcept;
    Programm(const Programm&) = delete;
    Programm& operator=(const Programm&) = delete;

    explicit operator bool() const { return id_ != 0; }
    uint32_t id() const { return id_; }
    Stufe stufe() const { return stufe_; }
    const std::array<int, 3>& gruppe() const { return gruppe_; }
    // Location of the compute prelude's thread count, -1 when unused.
    int gitterOrt() const { return gitterOrt_; }

    // Compiles one stage (a GL shader object, 0 on failure with `fehler` set,
    // its lines naming their files).
    static uint32_t stufeUebersetzen(const Shadereinstieg& e, std::string& fehler);
    // Compiles and links the entry; for fragment entries `vertex` is the
    // compiled vertex stage. Empty with `fehler` set on failure.
    static Programm bauen(const Shadereinstieg& e, uint32_t vertex, std::string& fehler);

private:
    uint32_t id_ = 0;
    Stufe stufe_ = Stufe::fragment;
    std::array<int, 3> gruppe_{1, 1, 1};
    int gitterOrt_ = -1;
};
