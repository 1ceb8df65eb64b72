/*
 * Sets up windowless OpenGL contexts on EGL and issues the bindings that passes share. The public
 * constructor finds a display and hands it to `einrichten`; the private one reuses another GPU's
 * display and shares its objects. Both contexts then hold the same `Vorrang`: `Vordergrund` counts
 * frames in it, and `nachrangWarten` waits for that count to reach zero. Textures, buffers and
 * programs are visible across sharing contexts, but vertex arrays and framebuffers are not, so
 * each GPU makes its own.
 */
#include "GPU.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "Nebenschlange.h"


namespace {

// Matches whole names only. A plain strstr would also accept a name that is merely part of a
// longer one, so a hit counts only between spaces or the ends of the list. A null list, which EGL
// returns when it has no client extensions, gives false.
bool hatErweiterung(const char* liste, const char* name) {
    if (!liste) return false;
    const size_t n = std::strlen(name);
    for (const char* p = liste; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool anfang = p == liste || p[-1] == ' ';
        const bool ende = p[n] == ' ' || p[n] == '\0';
        if (anfang && ende) return true;
    }
    return false;
}

// Surfaceless first (Mesa), then the first EGL device (some proprietary
// drivers have no surfaceless platform).
EGLDisplay anzeigeOeffnen() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hatErweiterung(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint ma = 0, mi = 0;
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &ma, &mi)) return d;
    }
    if (hatErweiterung(client, "EGL_EXT_platform_device") && hatErweiterung(client, "EGL_EXT_device_enumeration")) {
        EGLint n = 0;
        // Asks only for the number of devices, which sizes the array for the second call.
        eglQueryDevicesEXT(0, nullptr, &n);
        std::vector<EGLDeviceEXT> geraete(static_cast<size_t>(std::max(n, 0)));
        if (n > 0 && eglQueryDevicesEXT(n, geraete.data(), &n)) {
            for (EGLint i = 0; i < n; ++i) {
                EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, geraete[i], nullptr);
                EGLint ma = 0, mi = 0;
                if (d != EGL_NO_DISPLAY && eglInitialize(d, &ma, &mi)) return d;
            }
        }
    }
    return EGL_NO_DISPLAY;
}

const EGLint kKontextAttribute[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 3,
                                    EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};

}  // namespace

struct GPU::Vorrang {
    std::mutex sperre;
    std::condition_variable frei;
    // A counter and not a flag, so that overlapping `Vordergrund` objects release the second queue
    // only when the last one ends.
    int bilder = 0;  // frames being rendered
};

GPU::GPU() : vorrang_(std::make_shared<Vorrang>()) {
    if (!epoxy_has_egl()) throw GPUFehler(GPUFehler::Fall::keinGeraet, "no EGL library");
    EGLDisplay d = anzeigeOeffnen();
    if (d == EGL_NO_DISPLAY) throw GPUFehler(GPUFehler::Fall::keinGeraet, "no EGL display");
    einrichten(d, EGL_NO_CONTEXT);
}

GPU::GPU(const GPU& teilen, Geteilt) : geteilt_(true), vorrang_(teilen.vorrang_) {
    einrichten(teilen.anzeige_, teilen.kontext_);
}

GPU::Vordergrund::Vordergrund(GPU& gpu) : gpu_(gpu) {
    if (!gpu_.vorrang_) return;
    std::lock_guard<std::mutex> l(gpu_.vorrang_->sperre);
    ++gpu_.vorrang_->bilder;
}

GPU::Vordergrund::~Vordergrund() {
    if (!gpu_.vorrang_) return;
    {
        std::lock_guard<std::mutex> l(gpu_.vorrang_->sperre);
        --gpu_.vorrang_->bilder;
    }
    // Notifies after the lock is released, so a woken thread does not run straight into it.
    gpu_.vorrang_->frei.notify_all();
}

void GPU::nachrangWarten() {
    if (!geteilt_ || !vorrang_) return;
    std::unique_lock<std::mutex> l(vorrang_->sperre);
    // The condition is tested first, so without a frame in progress this returns at once. After
    // the time limit it goes on even if the count is still above zero.
    vorrang_->frei.wait_for(l, std::chrono::milliseconds(nachrangHoechstensMs), [&] { return vorrang_->bilder == 0; });
}

void GPU::einrichten(void* anzeige, void* teilen) {
    EGLDisplay d = anzeige;
    if (!eglBindAPI(EGL_OPENGL_API)) throw GPUFehler(GPUFehler::Fall::keinGeraet, "no OpenGL on EGL");
    // No config is given because the context never draws to an EGL surface, only to framebuffer
    // objects.
    EGLContext k = eglCreateContext(d, EGL_NO_CONFIG_KHR, static_cast<EGLContext>(teilen), kKontextAttribute);
    if (k == EGL_NO_CONTEXT) throw GPUFehler(GPUFehler::Fall::keinGeraet, "no OpenGL 4.3 core context");
    if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, k)) {
        // The destructor does not run for a constructor that throws, so the new context has to be
        // destroyed by hand here, and again in the version check below.
        eglDestroyContext(d, k);
        throw GPUFehler(GPUFehler::Fall::keinGeraet, "context cannot be made current");
    }
    anzeige_ = d;
    kontext_ = k;
    // epoxy reports the version as major * 10 + minor, so 4.3 is 43.
    if (epoxy_gl_version() < 43) {
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(d, k);
        throw GPUFehler(GPUFehler::Fall::keinGeraet, "OpenGL below 4.3");
    }
    glCreateVertexArrays(1, &vao_);
    glCreateFramebuffers(1, &fbo_);
    glCreateBuffers(1, &ubo_);
    glNamedBufferData(ubo_, sizeof(EffektUniforms), nullptr, GL_STREAM_DRAW);
    glCreateSamplers(1, &samplerLin_);
    glSamplerParameteri(samplerLin_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(samplerLin_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glCreateSamplers(1, &samplerNah_);
    glSamplerParameteri(samplerNah_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(samplerNah_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (GLuint s : {samplerLin_, samplerNah_}) {
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glGetIntegerv(GL_MAX_IMAGE_UNITS, &maxBildEinheiten_);
    if (glGetError() != GL_NO_ERROR || !vao_ || !fbo_ || !ubo_)
        throw GPUFehler(GPUFehler::Fall::textur, "GL objects cannot be made");
}

GPU::~GPU() {
    // The queue's thread uses this context's objects: it goes first.
    nebenschlange_.reset();
    // Remembered so that destroying this GPU can give the thread back another context that was
    // current before.
    const EGLContext vorher = eglGetCurrentContext();
    aktivieren();
    glDeleteSamplers(1, &samplerLin_);
    glDeleteSamplers(1, &samplerNah_);
    glDeleteBuffers(1, &ubo_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteVertexArrays(1, &vao_);
    // The display is shared by every context of the process: not terminated.
    eglMakeCurrent(anzeige_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // Comes after the release above: EGL puts off destroying a context for as long as it is
    // current on a thread.
    eglDestroyContext(anzeige_, kontext_);
    if (geteilt_) eglReleaseThread();  // the queue's thread ends with it
    else if (vorher != EGL_NO_CONTEXT && vorher != kontext_)
        eglMakeCurrent(anzeige_, EGL_NO_SURFACE, EGL_NO_SURFACE, vorher);
}

Nebenschlange* GPU::nebenschlange() {
    if (!nebenschlange_ && !nebenschlangeVersucht_ && !geteilt_) {
        // Set before the attempt, so a driver that refuses is not asked again on every request. A
        // sharing context never gets this far, so second queues do not nest.
        nebenschlangeVersucht_ = true;
        auto s = std::make_unique<Nebenschlange>(*this);
        if (*s) nebenschlange_ = std::move(s);
    }
    return nebenschlange_.get();
}

void GPU::nebenschlangeSchliessen() {
    nebenschlange_.reset();
    nebenschlangeVersucht_ = false;
}

void GPU::aktivieren() {
    if (eglGetCurrentContext() != kontext_) eglMakeCurrent(anzeige_, EGL_NO_SURFACE, EGL_NO_SURFACE, kontext_);
}

Nebenkontext::Nebenkontext(const GPU& gpu) {
    if (!eglBindAPI(EGL_OPENGL_API)) return;
    EGLContext k = eglCreateContext(gpu.anzeige_, EGL_NO_CONFIG_KHR, gpu.kontext_, kKontextAttribute);
    if (k == EGL_NO_CONTEXT) return;
    if (!eglMakeCurrent(gpu.anzeige_, EGL_NO_SURFACE, EGL_NO_SURFACE, k)) {
        eglDestroyContext(gpu.anzeige_, k);
        return;
    }
    // Set only after every step has worked. After an early return both members stay null,
    // `operator bool` gives false and the destructor does nothing.
    anzeige_ = gpu.anzeige_;
    kontext_ = k;
}

Nebenkontext::~Nebenkontext() {
    if (!kontext_) return;
    eglMakeCurrent(anzeige_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(anzeige_, kontext_);
    eglReleaseThread();  // the thread's own EGL state, or it outlives the thread
}

void Nebenkontext::fertig() {
    if (kontext_) glFinish();
}

Textur GPU::zielTextur(int breite, int hoehe, bool) {
    return Textur::erzeugen({pixelFormat, breite, hoehe});
}

Textur GPU::cpuTextur(int breite, int hoehe) {
    return Textur::erzeugen({pixelFormat, std::max(breite, 1), std::max(hoehe, 1)});
}

Textur GPU::textur(const BGRABild& bild) {
    Textur t = Textur::erzeugen({pixelFormat, bild.breite, bild.hoehe});
    // A failed upload gives an empty texture instead of one with undefined content, so callers
    // have a single failure to test for.
    if (t && !t.hochladen(bild)) return Textur();
    return t;
}

std::string GPU::beschreibung() const {
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, from which a std::string must not be built.
    return std::string(v ? v : "?") + ", " + (r ? r : "?");
}

void GPU::uniformsSetzen(const EffektUniforms& u) {
    // Replacing the whole store, not writing into it, lets the driver supply new memory while
    // earlier passes still read the old record. Each pass thus keeps its own values without a
    // wait.
    glNamedBufferData(ubo_, sizeof(EffektUniforms), &u, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo_);
}

bool GPU::zielBinden(const Textur& t, int schicht) {
    if (!t) return false;
    // `schicht` counts only for array textures; for others it is ignored.
    if (t.istFeld())
        glNamedFramebufferTextureLayer(fbo_, GL_COLOR_ATTACHMENT0, t.id(), 0, schicht);
    else
        glNamedFramebufferTexture(fbo_, GL_COLOR_ATTACHMENT0, t.id(), 0);
    // Checked before the bind, so a refused target leaves the bound framebuffer and the viewport
    // as they were.
    if (glCheckNamedFramebufferStatus(fbo_, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, t.breite(), t.hoehe());
    return true;
}

void GPU::texturBinden(int einheit, const Textur& t, bool bild) {
    glBindTextureUnit(static_cast<GLuint>(einheit), t.id());
    // Integer textures are incomplete under linear filtering and would not deliver their texels,
    // hence the nearest sampler.
    glBindSampler(static_cast<GLuint>(einheit), Textur::ganzzahlig(t.format()) ? samplerNah_ : samplerLin_);
    // Past the image unit limit the texture is bound for sampling only: with 8 units, index 7
    // still gets an image and index 8 does not. Array textures are bound layered, so a shader
    // reaches all their layers.
    if (bild && einheit < maxBildEinheiten_)
        glBindImageTexture(static_cast<GLuint>(einheit), t.id(), 0,
                           t.istFeld() || t.istZeilenfeld() ? GL_TRUE : GL_FALSE, 0, GL_READ_WRITE,
                           Textur::glFormat(t.format()));
}

void GPU::texturenLoesen(int anzahl) {
    // A texture left bound could be sampled while it is the target of a later pass, and GL leaves
    // the result of such a loop undefined.
    for (int i = 0; i < anzahl; ++i) glBindTextureUnit(static_cast<GLuint>(i), 0);
}

void GPU::streifenZeichnen() {
    nachrangWarten();
    // The core profile draws only with a vertex array bound. It stays empty, as the four vertices
    // carry no attributes.
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GPU::warten() { glFinish(); }
