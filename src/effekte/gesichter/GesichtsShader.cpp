/*
 * Builds one list of entry pointers from the shared kernels, renamed to an effect's prefix, and
 * the effect's own entries. The renamed copies live in two static deques that only grow, so
 * pointers handed out earlier stay valid, and one mutex covers their growth.
 */
#include "GesichtsShader.h"

#include <deque>
#include <mutex>

#include "gesichter_shader.h"

namespace GesichtsShader {

Shadertext text(const std::string& praefix, std::initializer_list<const Shadereinstieg*> eigene) {
    // Renamed copies of the shared entries; a deque keeps their addresses.
    static std::mutex sperre;
    static std::deque<std::string> namen;
    static std::deque<Shadereinstieg> eintraege;
    static const Shadereinstieg* const gemeinsam[] = {&shader::gesichter::gs_verkleinern, &shader::gesichter::gs_netz,
                                                      &shader::gesichter::gs_blurH, &shader::gesichter::gs_blurV,
                                                      &shader::gesichter::gs_einsetzen};
    std::lock_guard<std::mutex> halt(sperre);
    Shadertext t;
    for (const Shadereinstieg* e : gemeinsam) {
        // "gs_netz" becomes "<praefix>_netz".
        namen.push_back(praefix + std::string(e->name.substr(2)));
        // The name is stored first because the new entry is built on the stored string.
        eintraege.push_back(Shadereinstieg{namen.back(), e->stufe, e->text, e->dateien});
        t.push_back(&eintraege.back());
    }
    t.insert(t.end(), eigene.begin(), eigene.end());
    return t;
}

}  // namespace GesichtsShader
