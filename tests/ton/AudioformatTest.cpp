/*
 * Tables of inputs and expected results pin down how a format maps to its raw value, title,
 * extension and stored setting, and how it is read back from a setting or a file name. Two formats
 * share the extension m4a, so a name alone cannot tell them apart, while the stored setting can.
 * The cases share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "Audioformat.h"

namespace {

using F = Audioformat;

TEST(Audioformat, AngabenJeFormat) {
    struct Zeile {
        F format;
        const char* roh;
        const char* titel;
        const char* endung;
        const char* einstellung;
    };
    const Zeile tafel[] = {
        {F::wav, "wav", "WAV (32-bit float)", "wav", "wav"},
        {F::aiff, "aiff", "AIFF (24-bit)", "aiff", "aiff"},
        {F::flac, "flac", "FLAC (24-bit)", "flac", "flac"},
        {F::alac, "alac", "Apple Lossless (M4A)", "m4a", "alac"},
        {F::aac, "aac", "AAC 256 kbit/s (M4A)", "m4a", "m4a"},
    };
    // This stops the test on a mismatch, because the loop indexes alle by table row; it also
    // catches a format added without a row here.
    ASSERT_EQ(Audioformate::alle.size(), std::size(tafel));
    for (size_t i = 0; i < std::size(tafel); ++i) {
        const auto& z = tafel[i];
        EXPECT_EQ(Audioformate::alle[i], z.format);  // the pop-up order
        EXPECT_EQ(Audioformate::rohwert(z.format), z.roh);
        EXPECT_EQ(Audioformate::ausRohwert(z.roh), z.format);
        EXPECT_EQ(Audioformate::titel(z.format), z.titel);
        EXPECT_EQ(Audioformate::endung(z.format), z.endung);
        EXPECT_EQ(Audioformate::einstellungswert(z.format), z.einstellung);
        // What is stored is read back as the same format.
        EXPECT_EQ(Audioformate::ausEinstellung(Audioformate::einstellungswert(z.format)), z.format);
    }
}

TEST(Audioformat, GemerkteWahlAusDerEinstellung) {
    // Matching is exact and falls back to WAV, so "FLAC", "aif" and the empty string all give WAV.
    // AAC is saved as "m4a", yet "aac" is accepted too.
    const std::pair<const char*, F> tafel[] = {
        {"m4a", F::aac}, {"alac", F::alac}, {"aac", F::aac}, {"flac", F::flac},  {"aiff", F::aiff},
        {"wav", F::wav}, {"", F::wav},      {"mp3", F::wav}, {"FLAC", F::wav},   {"aif", F::wav},
    };
    for (const auto& [wert, format] : tafel) EXPECT_EQ(Audioformate::ausEinstellung(wert), format) << wert;
}

TEST(Audioformat, FormatAusDateiendung) {
    // Unlike the stored setting, an extension matches in either case, and "aif" counts as AIFF.
    // The dot in "a.b/mix" belongs to the folder, so that name has no extension.
    const std::pair<const char*, F> tafel[] = {
        {"mix.M4A", F::aac},   {"mix.m4a", F::aac},  {"mix.aif", F::aiff},  {"mix.AIFF", F::aiff},
        {"mix.flac", F::flac}, {"mix", F::wav},      {"mix.wav", F::wav},   {"mix.mp3", F::wav},
        {"a.b/mix", F::wav},
    };
    for (const auto& [name, format] : tafel) EXPECT_EQ(Audioformate::aus(name), format) << name;
}

TEST(Audioformat, NamensfeldFolgtDemFormat) {
    struct Zeile {
        const char* name;
        F format;
        const char* erwartet;
    };
    const Zeile tafel[] = {
        {"Set-Export.wav", F::flac, "Set-Export.flac"},
        {"Set-Export.wav", F::aac, "Set-Export.m4a"},
        {"mein.set.m4a", F::aiff, "mein.set.aiff"},
        {"ohne", F::alac, "ohne.m4a"},
        {"", F::wav, ".wav"},
    };
    for (const auto& z : tafel) EXPECT_EQ(Audioformate::nameMitEndung(z.name, z.format), z.erwartet) << z.name;
}

// The name a file is written under always ends in its format's extension.
TEST(Audioformat, GeschriebenerNamePasstZumInhalt) {
    struct Zeile {
        const char* name;
        F format;
        const char* erwartet;
    };
    // An ending is replaced only if it belongs to a known format, so "mix.mp3" grows to
    // "mix.mp3.wav". A trailing dot is reused: "mix." gives "mix.aiff", not "mix..aiff".
    const Zeile tafel[] = {
        {"mix2.flac", F::wav, "mix2.wav"},       // another format's extension is replaced
        {"mix2.wav", F::flac, "mix2.flac"},
        {"mix2.aif", F::aac, "mix2.m4a"},
        {"mix2.m4a", F::aiff, "mix2.aiff"},
        {"mix2.FLAC", F::flac, "mix2.FLAC"},     // the right one stays as typed
        {"mix2.aif", F::aiff, "mix2.aif"},
        {"mix2.m4a", F::alac, "mix2.m4a"},
        {"mix2", F::wav, "mix2.wav"},            // none: appended
        {"take.2", F::flac, "take.2.flac"},      // a dot in the name: appended
        {"mix.mp3", F::wav, "mix.mp3.wav"},
        {"mix.", F::aiff, "mix.aiff"},
        {".wav", F::flac, ".wav.flac"},          // a leading dot is no extension
        {"a.b/mix", F::wav, "a.b/mix.wav"},
        {"/tmp/x/mix2.flac", F::wav, "/tmp/x/mix2.wav"},
    };
    for (const auto& z : tafel) {
        EXPECT_EQ(Audioformate::nameFuer(z.name, z.format), z.erwartet) << z.name;
        // Applying it again changes nothing, and the name implies the format.
        EXPECT_EQ(Audioformate::nameFuer(z.erwartet, z.format), z.erwartet) << z.name;
        const F gelesen = Audioformate::aus(std::string(z.erwartet));
        // "mix2.m4a" reads as AAC even for the ALAC row, so that one answer is turned into ALAC
        // before comparing; the other rows must match directly.
        EXPECT_EQ(gelesen == F::aac && z.format == F::alac ? F::alac : gelesen, z.format) << z.name;
    }
}

TEST(Audioformat, Dateifilter) {
    EXPECT_EQ(Audioformate::dateifilter(F::flac), "FLAC (24-bit) (*.flac)");
}

}  // namespace
