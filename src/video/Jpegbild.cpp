#include "Jpegbild.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "Videodatei.h"

namespace {

struct JpegbildFehler {
    jpeg_error_mgr basis;
    std::jmp_buf sprung;
};

[[noreturn]] void jpegbildAbbruch(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegbildFehler*>(c->err)->sprung, 1); }

// Warnings that mean the picture data are damaged end the decoding as
// errors do; the others (an unknown JFIF revision, a colour hint) pass.
void jpegbildMeldung(j_common_ptr c, int stufe) {
    if (stufe >= 0) return;
    switch (c->err->msg_code) {
        case JWRN_ARITH_BAD_CODE:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            jpegbildAbbruch(c);
        default: return;
    }
}

void jpegbildStumm(j_common_ptr) {}

// A progressive picture keeps the coefficients of the whole picture while
// it is decoded (up to 6 bytes a pixel): its header alone would make the
// decoder allocate hundreds of megabytes for 8192 x 8192. More is refused.
constexpr long kJpegbildSpeicher = 64L << 20;
// Each scan of a progressive picture passes over the whole picture: a
// file of thousands of tiny scans would cost minutes. libjpeg-turbo's own
// tools stop at the same count.
constexpr int kJpegbildScans = 500;

void jpegbildFortschritt(j_common_ptr c) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > kJpegbildScans) jpegbildAbbruch(c);
}

// The steps that may end in a longjmp hold nothing with a destructor.
bool jpegbildKopf(jpeg_decompress_struct& d, JpegbildFehler& fehler, const QByteArray& bytes) {
    if (setjmp(fehler.sprung)) return false;
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    return jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK;
}

bool jpegbildStart(jpeg_decompress_struct& d, JpegbildFehler& fehler) {
    if (setjmp(fehler.sprung)) return false;
    return jpeg_start_decompress(&d) != 0;
}

bool jpegbildZeilen(jpeg_decompress_struct& d, JpegbildFehler& fehler, uchar* bits, qsizetype proZeile) {
    if (setjmp(fehler.sprung)) return false;
    while (d.output_scanline < d.output_height) {
        JSAMPROW zeile = bits + static_cast<qsizetype>(d.output_scanline) * proZeile;
        if (jpeg_read_scanlines(&d, &zeile, 1) != 1) return false;
    }
    return jpeg_finish_decompress(&d) != 0;
}

QImage jpegbildDekodieren(jpeg_decompress_struct& d, JpegbildFehler& fehler, const QByteArray& bytes,
                          int hoechsteSeite) {
    if (!jpegbildKopf(d, fehler, bytes)) return {};
    const auto w = static_cast<int>(d.image_width), h = static_cast<int>(d.image_height);
    if (w <= 0 || h <= 0 || w > hoechsteSeite || h > hoechsteSeite) return {};
    if (d.num_components != 1 && d.num_components != 3) return {};
    Videodatei::Groesse ziel{w, h};
    if (w > Videodatei::kBreite || h > Videodatei::kHoehe) ziel = Videodatei::ausgabegroesse(w, h);
    // The decoder scales by 1/2, 1/4 or 1/8 on its own; the rest is smoothed after.
    unsigned teiler = 1;
    auto teil = [](int seite, unsigned t) { return static_cast<int>((static_cast<unsigned>(seite) + t - 1) / t); };
    while (teiler < 8 && teil(w, 2 * teiler) >= ziel.breite && teil(h, 2 * teiler) >= ziel.hoehe) teiler *= 2;
    d.scale_num = 1;
    d.scale_denom = teiler;
    d.out_color_space = JCS_EXT_BGRA;
    if (!jpegbildStart(d, fehler)) return {};
    QImage roh(static_cast<int>(d.output_width), static_cast<int>(d.output_height), QImage::Format_RGB32);
    if (roh.isNull() || !jpegbildZeilen(d, fehler, roh.bits(), roh.bytesPerLine())) return {};
    if (roh.size() == QSize(ziel.breite, ziel.hoehe)) return roh;
    return roh.scaled(ziel.breite, ziel.hoehe, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QImage jpegbildLesen(const QByteArray& bytes, int hoechsteSeite) {
    jpeg_decompress_struct d{};
    JpegbildFehler fehler{};
    d.err = jpeg_std_error(&fehler.basis);
    fehler.basis.error_exit = jpegbildAbbruch;
    fehler.basis.emit_message = jpegbildMeldung;
    fehler.basis.output_message = jpegbildStumm;
    jpeg_create_decompress(&d);
    d.mem->max_memory_to_use = kJpegbildSpeicher;
    jpeg_progress_mgr fortschritt{};
    fortschritt.progress_monitor = jpegbildFortschritt;
    d.progress = &fortschritt;
    const QImage bild = jpegbildDekodieren(d, fehler, bytes, hoechsteSeite);
    jpeg_destroy_decompress(&d);
    if (bild.isNull()) return {};
    return bild.format() == QImage::Format_RGB32 ? bild : bild.convertToFormat(QImage::Format_RGB32);
}
