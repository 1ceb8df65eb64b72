/*
 * Loads the target face of a morph from a folder and keeps the settings that go with it. A PNG is
 * decoded to premultiplied RGBA and turned upright, then scaled to a square of kZielSeite; the
 * points from the JSON file are scaled to the same square and triangulated. A bad picture or point
 * file is logged and yields no target. The standard target is loaded once and kept, while the
 * changeable state sits behind a mutex and is handed out as a copy.
 */
#include "Gesichtsmorph.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Delaunay.h"
#include "NativeBildeffekte.h"
#include "Sehprotokoll.h"

namespace Gesichtsmorph {

namespace {

struct Speicher {
    std::mutex sperre;
    std::shared_ptr<const GesichtsZiel> ziel;  // no operation chooses another target yet
    int version = 0;
    bool dramatik = false;
};

// Made on first use, so it does not depend on the order in which static objects of other files are
// built.
Speicher& speicher() {
    static Speicher s;
    return s;
}

// ---- PNG ----

void pngFehler(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// An empty handler keeps libpng from printing its warnings to stderr.
void pngWarnung(png_structp, png_const_charp) {}

// The orientation tag (1...8) of an Exif block, 1 when absent or unreadable.
int ausrichtung(const uint8_t* d, size_t n) {
    // The header takes eight bytes: the byte order mark first, and from byte 4 the offset of the
    // first directory.
    if (n < 8) return 1;
    const bool intel = d[0] == 'I' && d[1] == 'I';
    if (!intel && !(d[0] == 'M' && d[1] == 'M')) return 1;
    const auto u16 = [&](size_t o) -> uint32_t {
        return intel ? (d[o] | (d[o + 1] << 8)) : ((d[o] << 8) | d[o + 1]);
    };
    const auto u32 = [&](size_t o) -> uint32_t {
        return intel ? (d[o] | (d[o + 1] << 8) | (d[o + 2] << 16) | (static_cast<uint32_t>(d[o + 3]) << 24))
                     : ((static_cast<uint32_t>(d[o]) << 24) | (d[o + 1] << 16) | (d[o + 2] << 8) | d[o + 3]);
    };
    const size_t ifd = u32(4);
    // Comparing before subtracting keeps the unsigned difference from wrapping. With n = 20 and
    // ifd = 19 one byte is left, too little for the entry count, so the result is 1.
    if (ifd > n || n - ifd < 2) return 1;
    const size_t eintraege = u16(ifd);
    for (size_t i = 0; i < eintraege; ++i) {
        // Entries are 12 bytes each and follow the two-byte count. For a directory at 8 the second
        // entry starts at 22.
        const size_t o = ifd + 2 + 12 * i;
        if (o > n || n - o < 12) return 1;
        // The tag counts only when stored as a 16-bit value (type 3), which then sits in the entry
        // itself at byte 8.
        if (u16(o) == 0x0112 && u16(o + 2) == 3) {
            const uint32_t w = u16(o + 8);
            return (w >= 1 && w <= 8) ? static_cast<int>(w) : 1;
        }
    }
    return 1;
}

// Turns the stored picture upright by its orientation tag.
RGBABild aufrichten(RGBABild b, int tag) {
    if (tag <= 1) return b;
    const int w = b.breite, h = b.hoehe;
    // Tags 5 to 8 include a quarter turn or a transposition, so width and height change places.
    const bool quer = tag >= 5;
    RGBABild r{quer ? h : w, quer ? w : h, std::vector<uint8_t>(b.rgba.size())};
    for (int y = 0; y < r.hoehe; ++y)
        for (int x = 0; x < r.breite; ++x) {
            // Works backwards: for each target pixel it looks up the source pixel. With tag 6 a
            // picture 4 wide and 3 high becomes 3 by 4, and target (0, 0) reads source (0, 2), the
            // bottom left corner.
            int sx = x, sy = y;
            switch (tag) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x; sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y; sy = x; break;
                case 6: sx = y; sy = h - 1 - x; break;
                case 7: sx = w - 1 - y; sy = h - 1 - x; break;
                case 8: sx = w - 1 - y; sy = x; break;
                default: break;
            }
            const size_t von = (static_cast<size_t>(sy) * w + sx) * 4, nach = (static_cast<size_t>(y) * r.breite + x) * 4;
            std::copy(b.rgba.begin() + static_cast<long>(von), b.rgba.begin() + static_cast<long>(von) + 4,
                      r.rgba.begin() + static_cast<long>(nach));
        }
    return r;
}

// Everything the reader fills lives here, behind a pointer set before the
// jump point, so nothing it needs after a libpng error sits in a register.
struct Lesen {
    std::FILE* datei = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    RGBABild bild;
    std::vector<png_bytep> zeilen;
    int tag = 1;
    // Runs on every way out of bildLaden, including after a libpng error. The file is closed last
    // because the read struct refers to it, and `info` may still be null if its creation failed.
    ~Lesen() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (datei) std::fclose(datei);
    }
};

// Needs `png` and `info` created and the eight signature bytes already read. A libpng error in any
// call below jumps back to the setjmp, which then returns nonzero, so the result is false; buffers
// filled so far belong to `l` and are freed with it.
bool pngLesen(Lesen& l) {
    if (setjmp(png_jmpbuf(l.png))) return false;
    png_init_io(l.png, l.datei);
    png_set_sig_bytes(l.png, 8);
    // Set before the header is read, so libpng itself refuses larger pictures and chunks.
    png_set_user_limits(l.png, kGrenzeBild, kGrenzeBild);
    png_set_chunk_malloc_max(l.png, 8u << 20);
    png_read_info(l.png, l.info);
    const png_uint_32 w = png_get_image_width(l.png, l.info), h = png_get_image_height(l.png, l.info);
    if (w < 1 || h < 1 || w > static_cast<png_uint_32>(kGrenzeBild) || h > static_cast<png_uint_32>(kGrenzeBild))
        return false;
    const int art = png_get_color_type(l.png, l.info);
    png_set_expand(l.png);
    png_set_strip_16(l.png);
    if (art == PNG_COLOR_TYPE_GRAY || art == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(l.png);
    // png_set_expand already turns a transparency chunk into an alpha channel. Only pictures with
    // neither get an opaque one, so that each pixel ends up with four bytes.
    if (!(art & PNG_COLOR_MASK_ALPHA) && !png_get_valid(l.png, l.info, PNG_INFO_tRNS))
        png_set_add_alpha(l.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(l.png);
    // Must follow all the transformations above, since the row size checked next is the one after
    // them.
    png_read_update_info(l.png, l.info);
    if (png_get_rowbytes(l.png, l.info) != static_cast<size_t>(w) * 4) return false;
    l.bild.breite = static_cast<int>(w);
    l.bild.hoehe = static_cast<int>(h);
    l.bild.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    l.zeilen.resize(h);
    // The rows point into the pixel vector, which must not be resized until reading has ended.
    for (png_uint_32 y = 0; y < h; ++y) l.zeilen[y] = l.bild.rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(l.png, l.zeilen.data());
    // The Exif block may follow the picture data.
    png_read_end(l.png, l.info);
    png_uint_32 n = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(l.png, l.info, &n, &exif) && exif) l.tag = ausrichtung(exif, n);
    return true;
}

void melden(const std::string& grund, const std::filesystem::path& pfad) {
    Sehprotokoll::schreibe("Gesichtsmorph: Vorlage abgelehnt (" + grund + "): " + pfad.string());
}

bool endlich(const nlohmann::json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

}  // namespace

Zustand zustand() {
    Speicher& s = speicher();
    std::lock_guard<std::mutex> halt(s.sperre);
    return Zustand{s.ziel, s.version, s.dramatik};
}

void dramatikSetzen(bool an) {
    Speicher& s = speicher();
    std::lock_guard<std::mutex> halt(s.sperre);
    s.dramatik = an;
}

// The load runs once per process, and a failure is kept too: later calls return null without
// trying again.
std::shared_ptr<const GesichtsZiel> standard() {
    static const std::shared_ptr<const GesichtsZiel> ziel = []() -> std::shared_ptr<const GesichtsZiel> {
        const auto ordner = NativeBildeffekte::vorlagen();
        if (!ordner) {
            Sehprotokoll::schreibe("Gesichtsmorph: kein Vorlagenordner \"Bildeffekte\" mit matrix_agent.png");
            return nullptr;
        }
        auto z = laden(*ordner);
        return z ? std::make_shared<const GesichtsZiel>(std::move(*z)) : nullptr;
    }();
    return ziel;
}

std::optional<RGBABild> bildLaden(const std::filesystem::path& datei) {
    auto l = std::make_unique<Lesen>();
    l->datei = std::fopen(datei.c_str(), "rb");
    if (!l->datei) return std::nullopt;
    uint8_t kennung[8];
    if (std::fread(kennung, 1, 8, l->datei) != 8 || png_sig_cmp(kennung, 0, 8) != 0) return std::nullopt;
    l->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFehler, pngWarnung);
    if (!l->png) return std::nullopt;
    l->info = png_create_info_struct(l->png);
    if (!l->info || !pngLesen(*l)) return std::nullopt;
    // Premultiplied, as drawn into a bitmap with premultiplied alpha.
    for (size_t i = 0; i < l->bild.rgba.size(); i += 4) {
        const unsigned a = l->bild.rgba[i + 3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255, so 100.
        // Alpha 0 turns the colour black.
        for (size_t k = 0; k < 3; ++k) l->bild.rgba[i + k] = static_cast<uint8_t>((l->bild.rgba[i + k] * a + 127) / 255);
    }
    return aufrichten(std::move(l->bild), l->tag);
}

// Bilinear scaling of the three colour channels; alpha is always 255 in the result. An empty
// source or one with too few bytes gives a plain white picture.
std::vector<uint8_t> linearSkalieren(const std::vector<uint8_t>& rgba, int w, int h, int nw, int nh) {
    std::vector<uint8_t> aus(static_cast<size_t>(nw) * nh * 4, 255);
    if (w < 1 || h < 1 || rgba.size() < static_cast<size_t>(w) * h * 4) return aus;
    const auto achse = [](int i, int alt, int neu, int& a0, int& a1, double& f) {
        // Maps pixel centres onto each other. From 4 to 2 pixels, target 0 lands at 0.5 and mixes
        // source 0 and 1 equally; from 2 to 4 it lands at -0.25 and is held at the edge pixel.
        const double s = (static_cast<double>(alt) / neu) * (i + 0.5) - 0.5;
        a0 = static_cast<int>(std::floor(s));
        f = s - a0;
        if (a0 < 0) {
            a0 = 0;
            f = 0.0;
        } else if (a0 >= alt - 1) {
            a0 = alt - 1;
            f = 0.0;
        }
        a1 = std::min(alt - 1, a0 + 1);
    };
    const auto src = [&](int y, int x, int k) { return static_cast<double>(rgba[(static_cast<size_t>(y) * w + x) * 4 + k]); };
    for (int i = 0; i < nh; ++i) {
        int y0, y1;
        double fy;
        achse(i, h, nh, y0, y1, fy);
        for (int j = 0; j < nw; ++j) {
            int x0, x1;
            double fx;
            achse(j, w, nw, x0, x1, fx);
            for (int k = 0; k < 3; ++k) {
                const double v = (src(y0, x1, k) * fx + src(y0, x0, k) * (1 - fx)) * (1 - fy) +
                                 (src(y1, x1, k) * fx + src(y1, x0, k) * (1 - fx)) * fy;
                aus[(static_cast<size_t>(i) * nw + j) * 4 + k] = static_cast<uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
            }
        }
    }
    return aus;
}

std::optional<GesichtsZiel> laden(const std::filesystem::path& ordner) {
    const std::filesystem::path bildDatei = ordner / "matrix_agent.png", punkteDatei = ordner / "matrix_agent.json";
    const auto bild = bildLaden(bildDatei);
    if (!bild) {
        melden("Bild fehlt, ist kein lesbares PNG oder groesser als " + std::to_string(kGrenzeBild) + " Pixel",
               bildDatei);
        return std::nullopt;
    }

    std::error_code f;
    const auto groesse = std::filesystem::file_size(punkteDatei, f);
    // The size is checked before the file is read into memory, and the error code first, because
    // the size means nothing after a failure.
    if (f || groesse > kGrenzeJson) {
        melden(f ? "Punktedatei fehlt" : "Punktedatei zu gross", punkteDatei);
        return std::nullopt;
    }
    std::ifstream ein(punkteDatei, std::ios::binary);
    std::stringstream text;
    text << ein.rdbuf();
    if (!ein) {
        melden("Punktedatei unlesbar", punkteDatei);
        return std::nullopt;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        melden("kein JSON-Objekt", punkteDatei);
        return std::nullopt;
    }
    const auto groesseIt = j.find("size");
    // The order matters: type and length are checked before the elements are touched, and each
    // element is known to be a number before it is converted.
    if (groesseIt == j.end() || !groesseIt->is_array() || groesseIt->size() != 2 || !endlich((*groesseIt)[0]) ||
        !endlich((*groesseIt)[1]) || !((*groesseIt)[0].get<double>() > 0.0) || !((*groesseIt)[1].get<double>() > 0.0)) {
        melden("\"size\" ist nicht zwei positive Zahlen", punkteDatei);
        return std::nullopt;
    }
    const auto punkteIt = j.find("points");
    if (punkteIt == j.end() || !punkteIt->is_array()) {
        melden("\"points\" fehlt oder ist keine Liste", punkteDatei);
        return std::nullopt;
    }
    // Only the 28 points of the layout are used; more would name corners the
    // tracked face does not have.
    const float sx = static_cast<float>(kZielSeite / (*groesseIt)[0].get<double>());
    const float sy = static_cast<float>(kZielSeite / (*groesseIt)[1].get<double>());
    std::vector<Punkt> punkte;
    for (const auto& p : *punkteIt) {
        // Entries beyond the 28th are not kept but must still be valid, or the whole file is
        // rejected.
        if (!p.is_array() || p.size() < 2 || !std::all_of(p.begin(), p.end(), endlich)) {
            melden("\"points\" sind nicht Paare endlicher Zahlen", punkteDatei);
            return std::nullopt;
        }
        if (punkte.size() < static_cast<size_t>(GesichtsPunkte::anzahl)) {
            const Punkt q{p[0].get<float>() * sx, p[1].get<float>() * sy};
            // A finite double can still become infinite as a float, so the scaled point is tested
            // again.
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || std::abs(q.x) > 1e5f || std::abs(q.y) > 1e5f) {
                melden("Punkt weit ausserhalb des Bildes", punkteDatei);
                return std::nullopt;
            }
            punkte.push_back(q);
        }
    }
    if (punkte.size() < static_cast<size_t>(GesichtsPunkte::anzahl)) {
        melden("weniger als 28 Punkte", punkteDatei);
        return std::nullopt;
    }

    GesichtsZiel z;
    z.breite = kZielSeite;
    z.hoehe = kZielSeite;
    z.rgba = linearSkalieren(bild->rgba, bild->breite, bild->hoehe, kZielSeite, kZielSeite);
    // The triangles are computed before the points are moved away, and their indices refer to that
    // same order.
    z.dreiecke = Delaunay::dreiecke(punkte);
    z.punkte = std::move(punkte);
    return z;
}

}  // namespace Gesichtsmorph
