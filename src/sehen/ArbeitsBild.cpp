/*
 * Brings pixels from a frame or from packed RGB into tightly packed BGRA rows, and writes such
 * rows out as PNG. Both ways in end in the constructor, which derives the grey levels, so the two
 * pixel forms agree from the start. A frame of the wanted size is copied here; scaling is left to
 * the `Sicht` module and fails when that is absent.
 */
#include "ArbeitsBild.h"

#include <csetjmp>
#include <cstring>
#include <exception>

#include <png.h>

#include "Sicht.h"

namespace {

// libpng calls this repeatedly with pieces of the file; appending them in order builds the whole
// PNG in the vector registered as its I/O pointer.
void pngSchreiben(png_structp png, png_bytep daten, png_size_t laenge) {
    auto* ziel = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    ziel->insert(ziel->end(), daten, daten + laenge);
}

void pngLeeren(png_structp) {}

}  // namespace

ArbeitsBild::ArbeitsBild(int b, int h, std::vector<std::uint8_t> pixel)
    : breite(b), hoehe(h), bgra(std::move(pixel)) {
    const std::size_t n = static_cast<std::size_t>(b) * static_cast<std::size_t>(h);
    grau.breite = b;
    grau.hoehe = h;
    grau.werte.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The weights sum to 16384 = 2^14, so white stays 255, and adding 8192 rounds to the
        // nearest integer. Pure red gives (255·4899 + 8192) >> 14 = 76.
        const std::uint32_t B = bgra[i * 4], G = bgra[i * 4 + 1], R = bgra[i * 4 + 2];
        grau.werte[i] = static_cast<float>((R * 4899u + G * 9617u + B * 1868u + 8192u) >> 14);
    }
}

std::optional<ArbeitsBild> ArbeitsBild::aus(const PixelPuffer& puffer, int breite, int hoehe) {
    if (puffer.format != PixelPuffer::Format::bgra8 || puffer.daten == nullptr) return std::nullopt;
    if (breite <= 0 || hoehe <= 0 || puffer.breite <= 0 || puffer.hoehe <= 0 || puffer.zeilenBytes < 4 * puffer.breite)
        return std::nullopt;
    const std::size_t zeile = static_cast<std::size_t>(breite) * 4;
    std::vector<std::uint8_t> bytes(zeile * static_cast<std::size_t>(hoehe));
    if (puffer.breite == breite && puffer.hoehe == hoehe) {
        // Row by row, because source rows may carry padding that the packed target has no room
        // for.
        for (int y = 0; y < hoehe; ++y)
            std::memcpy(bytes.data() + zeile * static_cast<std::size_t>(y),
                        puffer.daten + static_cast<std::size_t>(puffer.zeilenBytes) * static_cast<std::size_t>(y), zeile);
        return ArbeitsBild(breite, hoehe, std::move(bytes));
    }
    // Area averaging, as the GPU working copy of the face loop scales, so both
    // paths hand the tracker alike pictures.
    Sicht::Modul* m = Sicht::modul();
    if (!m || !m->skalieren(puffer, breite, hoehe, bytes.data())) return std::nullopt;
    return ArbeitsBild(breite, hoehe, std::move(bytes));
}

ArbeitsBild ArbeitsBild::ausRgb(const std::uint8_t* rgb, int breite, int hoehe) {
    const std::size_t n = static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe);
    std::vector<std::uint8_t> bytes(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i * 4] = rgb[i * 3 + 2];
        bytes[i * 4 + 1] = rgb[i * 3 + 1];
        bytes[i * 4 + 2] = rgb[i * 3];
        bytes[i * 4 + 3] = 255;
    }
    return ArbeitsBild(breite, hoehe, std::move(bytes));
}

std::optional<std::vector<std::uint8_t>> ArbeitsBild::png() const {
    if (breite <= 0 || hoehe <= 0 || bgra.size() < static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe) * 4)
        return std::nullopt;
    std::vector<std::uint8_t> daten;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    // libpng reports its errors by a jump back here; nothing between owns memory.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &daten, pngSchreiben, pngLeeren);
    png_set_IHDR(png, info, static_cast<png_uint_32>(breite), static_cast<png_uint_32>(hoehe), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Must precede `png_write_info`, which emits the header and colour chunks.
    png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    // Rows are B, G, R, A: swap to RGB and skip the fourth byte.
    png_set_bgr(png);
    // When writing, this makes libpng drop the byte after each colour triple; the header declares
    // RGB without alpha, yet the rows handed in keep four bytes per pixel.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < hoehe; ++y)
        png_write_row(png, bgra.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(breite) * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return daten;
}
