/*
 * Creates GL textures of fixed size and moves their pixels to and from the CPU. erzeugen checks
 * the description, picks the texture target and returns a filled object only when GL raised no
 * error. hochladen and auslesen check the picture's side and leave the copying to the raw
 * transfers, which work on mipmap level 0. The format switches belong together: a new format needs
 * its storage, its GLSL name and its CPU layout.
 */
#include "Textur.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Layout of a pixel on the CPU side, which can differ from the storage: half-float formats travel
// as 32-bit floats, so an rg16f pixel takes 8 bytes here but 4 on the GPU.
struct Transfer {
    GLenum format;
    GLenum typ;
    size_t bytes;  // per pixel
};

Transfer transfer(Texturformat f) {
    switch (f) {
    case Texturformat::bgra8: return {GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case Texturformat::r8: return {GL_RED, GL_UNSIGNED_BYTE, 1};
    case Texturformat::rg8: return {GL_RG, GL_UNSIGNED_BYTE, 2};
    case Texturformat::r16f: return {GL_RED, GL_FLOAT, 4};
    case Texturformat::rg16f: return {GL_RG, GL_FLOAT, 8};
    case Texturformat::rgba16f: return {GL_RGBA, GL_FLOAT, 16};
    case Texturformat::r32f: return {GL_RED, GL_FLOAT, 4};
    case Texturformat::rg32f: return {GL_RG, GL_FLOAT, 8};
    case Texturformat::rgba32f: return {GL_RGBA, GL_FLOAT, 16};
    case Texturformat::r32ui: return {GL_RED_INTEGER, GL_UNSIGNED_INT, 4};
    }
    return {GL_RGBA, GL_UNSIGNED_BYTE, 4};
}

}  // namespace

uint32_t Textur::glFormat(Texturformat f) {
    switch (f) {
    case Texturformat::bgra8: return GL_RGBA8;
    case Texturformat::r8: return GL_R8;
    case Texturformat::rg8: return GL_RG8;
    case Texturformat::r16f: return GL_R16F;
    case Texturformat::rg16f: return GL_RG16F;
    case Texturformat::rgba16f: return GL_RGBA16F;
    case Texturformat::r32f: return GL_R32F;
    case Texturformat::rg32f: return GL_RG32F;
    case Texturformat::rgba32f: return GL_RGBA32F;
    case Texturformat::r32ui: return GL_R32UI;
    }
    return GL_RGBA8;
}

// Must stay in step with glFormat: a shader image declared with this name has to fit the storage
// chosen there.
const char* Textur::bildformat(Texturformat f) {
    switch (f) {
    case Texturformat::bgra8: return "rgba8";
    case Texturformat::r8: return "r8";
    case Texturformat::rg8: return "rg8";
    case Texturformat::r16f: return "r16f";
    case Texturformat::rg16f: return "rg16f";
    case Texturformat::rgba16f: return "rgba16f";
    case Texturformat::r32f: return "r32f";
    case Texturformat::rg32f: return "rg32f";
    case Texturformat::rgba32f: return "rgba32f";
    case Texturformat::r32ui: return "r32ui";
    }
    return "rgba8";
}

Textur::~Textur() {
    if (id_) glDeleteTextures(1, &id_);
}

// The source keeps its description but loses its id, so passt is false for it even at the same
// size.
Textur::Textur(Textur&& t) noexcept : id_(std::exchange(t.id_, 0)), b_(t.b_) {}

Textur& Textur::operator=(Textur&& t) noexcept {
    if (this != &t) {
        if (id_) glDeleteTextures(1, &id_);
        id_ = std::exchange(t.id_, 0);
        b_ = t.b_;
    }
    return *this;
}

Textur Textur::erzeugen(const TexturBeschreibung& b) {
    Textur t;
    // A row array uses hoehe as its layer count, so its height also falls under the limit of 2048
    // layers.
    if (b.breite < 1 || b.hoehe < 1 || b.breite > kBildGrenze || b.hoehe > kBildGrenze || b.schichten < 0 ||
        b.schichten > 2048 || (b.zeilen && (b.schichten > 0 || b.mipmaps || b.hoehe > 2048)))
        return t;
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLenum art = b.zeilen ? GL_TEXTURE_1D_ARRAY : b.schichten > 0 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    GLuint id = 0;
    glCreateTextures(art, 1, &id);
    if (!id) return t;
    // Counts the levels down to a longest side of 1: for 640 x 360, log2(640) is about 9.3, which
    // gives 1 + 9 = 10 levels (640, 320, ... 2, 1).
    const int ebenen = b.mipmaps ? 1 + static_cast<int>(std::floor(std::log2(std::max(b.breite, b.hoehe)))) : 1;
    if (art != GL_TEXTURE_2D_ARRAY)  // a 1D array's layers are its height
        glTextureStorage2D(id, ebenen, glFormat(b.format), b.breite, b.hoehe);
    else
        glTextureStorage3D(id, ebenen, glFormat(b.format), b.breite, b.hoehe, b.schichten);
    // Integer textures cannot be filtered; a linear filter would make them incomplete for
    // sampling.
    const bool ganz = ganzzahlig(b.format);
    glTextureParameteri(id, GL_TEXTURE_MIN_FILTER, ganz ? GL_NEAREST : (b.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    glTextureParameteri(id, GL_TEXTURE_MAG_FILTER, ganz ? GL_NEAREST : GL_LINEAR);
    glTextureParameteri(id, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(id, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        return t;
    }
    t.id_ = id;
    t.b_ = b;
    return t;
}

// `daten` may be longer than the picture needs, but not shorter, because GL reads breite * hoehe *
// 4 bytes from the pointer without knowing where it ends.
bool Textur::hochladen(const BGRABild& bild) {
    if (!id_ || b_.format != Texturformat::bgra8 || bild.breite != b_.breite || bild.hoehe != b_.hoehe ||
        bild.daten.size() < static_cast<size_t>(bild.breite) * bild.hoehe * 4u)
        return false;
    return rohHochladen(bild.daten.data());
}

BGRABild Textur::auslesen() const {
    BGRABild bild;
    if (!id_ || b_.format != Texturformat::bgra8) return bild;
    bild = BGRABild(b_.breite, b_.hoehe);
    if (!rohAuslesen(bild.daten.data(), bild.daten.size())) return BGRABild();
    return bild;
}

size_t Textur::rohGroesse() const {
    // The cast comes first so that the whole product is computed in size_t. An rg16f array of 100
    // x 50 with 3 layers gives 100 * 50 * 3 * 8 = 120000 bytes; a row array's layers are already
    // counted by hoehe.
    return static_cast<size_t>(b_.breite) * b_.hoehe * std::max(1, b_.schichten) * transfer(b_.format).bytes;
}

bool Textur::rohHochladen(const void* daten, int schicht) {
    if (!id_) return false;
    const Transfer tr = transfer(b_.format);
    // Rows are packed without gaps. GL's default alignment of 4 would step 8 bytes per row through
    // an r8 picture 5 wide and shear it. The setting belongs to the context, so it is made again
    // before the transfer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // A row array takes the 2D path, where y picks the layer, so one call fills all its rows.
    // `schicht` counts only for 2D arrays.
    if (istFeld())
        glTextureSubImage3D(id_, 0, 0, 0, schicht, b_.breite, b_.hoehe, 1, tr.format, tr.typ, daten);
    else
        glTextureSubImage2D(id_, 0, 0, 0, b_.breite, b_.hoehe, tr.format, tr.typ, daten);
    return glGetError() == GL_NO_ERROR;
}

bool Textur::rohAuslesen(void* daten, size_t bytes) const {
    // The GL call below returns all layers of an array at once, so the buffer must hold
    // rohGroesse() and not just one layer.
    if (!id_ || bytes < rohGroesse()) return false;
    const Transfer tr = transfer(b_.format);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTextureImage(id_, 0, tr.format, tr.typ, static_cast<GLsizei>(bytes), daten);
    return glGetError() == GL_NO_ERROR;
}

void Textur::mipmapsErzeugen() {
    // Does nothing for a texture made without `mipmaps`, which has a single level.
    if (id_ && b_.mipmaps) glGenerateTextureMipmap(id_);
}
