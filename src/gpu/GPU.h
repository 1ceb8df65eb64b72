#pragma once
// The GPU context of the effects library: one OpenGL 4.3 core context
// without a window (EGL surfaceless; the EGL device platform where that is
// missing), with the few objects every pass shares: the empty vertex array
// of the full-screen strip, one framebuffer for render targets, the sampler
// objects and the uniform buffer of the 64-byte record.
//
// Threads: the constructor makes the context current on the calling thread;
// everything here, and every texture, buffer and program, is used on that
// thread only (the effect worker's). The one exception is a Nebenkontext:
// a second context on another thread that shares the objects, used only to
// compile programs beside the worker while it waits for them. No device at
// all throws GPUFehler::keinGeraet: the caller then has no effects and runs on.
// The other is the device's second queue (Nebenschlange): a thread of its own
// with a context that shares the objects, for work that runs beside the frames.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "BGRABild.h"
#include "EffektUniforms.h"
#include "Textur.h"

class Nebenschlange;

struct GPUFehler : std::runtime_error {
    enum class Fall { keinGeraet, textur };
    Fall fall;
    GPUFehler(Fall f, const std::string& text) : std::runtime_error(text), fall(f) {}
};

class GPU {
public:
    GPU();  // throws GPUFehler
    ~GPU();
    GPU(const GPU&) = delete;
    GPU& operator=(const GPU&) = delete;

    // The one picture format of all effect pictures.
    static constexpr Texturformat pixelFormat = Texturformat::bgra8;

    // A picture texture of the given size; nothing (false) when the GPU refuses.
    // (`lesbar` only documents that the CPU reads it back; GL needs no flag.)
    Textur zielTextur(int breite, int hoehe, bool lesbar = false);
    // A picture texture whose sides below 2 become 1.
    Textur cpuTextur(int breite, int hoehe);
    // The picture as a new texture (a copy; GL has no zero-copy wrapping).
    Textur textur(const BGRABild& bild);

    // Makes this context current on the calling thread when it is not
    // (several contexts in one process, as in tests). The engine and the
    // effect API call it at each entry.
    void aktivieren();

    // Driver description ("4.5 (Core Profile) Mesa ..., llvmpipe ...").
    std::string beschreibung() const;

    // ---- For the pass operations (EffektSchritt and family passes). ----
    // Uploads the record into the uniform buffer (orphaning) and binds it at 0.
    void uniformsSetzen(const EffektUniforms& u);
    // Makes `t` (level 0, layer `schicht`) the render target and sets the viewport.
    bool zielBinden(const Textur& t, int schicht = 0);
    // Binds texture i at sampler unit i (linear, clamped; nearest for integer
    // formats) and, when `bild`, at image unit i for reading and writing.
    void texturBinden(int einheit, const Textur& t, bool bild);
    void texturenLoesen(int anzahl);
    void streifenZeichnen();  // the 4-vertex strip of a full-screen pass
    int maxBildEinheiten() const { return maxBildEinheiten_; }
    // Waits until every command so far has finished.
    void warten();

    // The device's second queue, made on the first request (context thread);
    // null when the driver gives no second context.
    Nebenschlange* nebenschlange();
    // Ends the second queue: its running job finishes, queued ones are
    // dropped. Whoever owns what the jobs use (the engine's programs) calls
    // it before that goes; a later request makes a new queue.
    void nebenschlangeSchliessen();

    // Frames go first. On llvmpipe every context of a display shares one
    // pool of compute threads, and a dispatch waits for those issued before
    // it: a simulation run on the second queue would stretch each of the
    // frame's dispatches by one of its own. While a `Vordergrund` of the
    // effect context lives, the second queue holds back its next dispatch
    // or draw, each at most `nachrangHoechstensMs`, so it never starves.
    class Vordergrund {
    public:
        explicit Vordergrund(GPU& gpu);
        ~Vordergrund();
        Vordergrund(const Vordergrund&) = delete;
        Vordergrund& operator=(const Vordergrund&) = delete;

    private:
        GPU& gpu_;
    };
    static constexpr int nachrangHoechstensMs = 50;
    // Before each dispatch or draw: on the second queue's context waits
    // while a frame is rendered (bounded); elsewhere nothing.
    void nachrangWarten();

private:
    friend class Nebenkontext;
    friend class Nebenschlange;
    struct Geteilt {};
    // A context that shares `teilen`'s objects, with objects of its own,
    // current on the calling thread (the second queue's).
    GPU(const GPU& teilen, Geteilt);
    void einrichten(void* anzeige, void* teilen);
    void* anzeige_ = nullptr;   // EGLDisplay
    void* kontext_ = nullptr;   // EGLContext
    bool geteilt_ = false;
    struct Vorrang;
    std::shared_ptr<Vorrang> vorrang_;  // shared with the second queue's context
    std::unique_ptr<Nebenschlange> nebenschlange_;
    bool nebenschlangeVersucht_ = false;
    uint32_t vao_ = 0;
    uint32_t fbo_ = 0;
    uint32_t ubo_ = 0;
    uint32_t samplerLin_ = 0;
    uint32_t samplerNah_ = 0;
    int maxBildEinheiten_ = 8;
};

// A context that shares the objects of `gpu`, for a thread of its own: made
// current on the thread that constructs it, released with that thread's EGL
// state when destroyed there.
// Whatever it made is usable in `gpu`'s context once `fertig` has run.
// False when the driver gives no second context; the caller then does the
// work in its own context.
class Nebenkontext {
public:
    explicit Nebenkontext(const GPU& gpu);
    ~Nebenkontext();
    Nebenkontext(const Nebenkontext&) = delete;
    Nebenkontext& operator=(const Nebenkontext&) = delete;
    explicit operator bool() const { return kontext_ != nullptr; }
    // Waits until every command of this context has finished.
    void fertig();

private:
    void* anzeige_ = nullptr;
    void* kontext_ = nullptr;
};
