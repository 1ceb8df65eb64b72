// FFmpeg through ff::, opened on first use: the calls reach the real
// functions with their arguments and results, and a missing function is an
// error the caller can catch, not a crash.

#include <gtest/gtest.h>

#include <string>

#include "FFmpegLaden.h"

TEST(FFmpegLaden, AufrufeErreichenFFmpegMitArgumentenUndErgebnis) {
    struct Fall {
        int64_t wert;
        AVRational von, nach;
        int64_t erwartet;
    };
    const Fall faelle[] = {
        {48000, {1, 48000}, {1, 1000}, 1000},  // one second of samples in milliseconds
        {3, {1, 25}, {1, 90000}, 10800},       // three frames at 25/s in 90 kHz ticks
        {-7, {1, 2}, {1, 4}, -14},
        {0, {1001, 30000}, {1, 1}, 0},
    };
    for (const Fall& f : faelle) EXPECT_EQ(ff::av_rescale_q(f.wert, f.von, f.nach), f.erwartet) << f.wert;

    EXPECT_STREQ(ff::avcodec_get_name(AV_CODEC_ID_PCM_S16LE), "pcm_s16le");
    EXPECT_EQ(ff::av_get_packed_sample_fmt(AV_SAMPLE_FMT_FLTP), AV_SAMPLE_FMT_FLT);
    EXPECT_TRUE(ff::av_sample_fmt_is_planar(AV_SAMPLE_FMT_S16P));
    EXPECT_FALSE(ff::av_sample_fmt_is_planar(AV_SAMPLE_FMT_S16));

    // Out-parameters and nullptr arguments pass through unchanged.
    AVDictionary* d = nullptr;
    ASSERT_GE(ff::av_dict_set(&d, "titel", "Vindora", 0), 0);
    ASSERT_NE(d, nullptr);
    ff::av_dict_free(&d);
    EXPECT_EQ(d, nullptr);
    AVFrame* bild = ff::av_frame_alloc();
    ASSERT_NE(bild, nullptr);
    ff::av_frame_free(&bild);
    EXPECT_EQ(bild, nullptr);
    EXPECT_TRUE(ff::geladen());
}

TEST(FFmpegLaden, FehlendeFunktionIstEinFehlerMitIhremNamen) {
    try {
        ff::funktion(ff::Bibliothek::avcodec, "vindora_gibt_es_nicht");
        FAIL() << "keine Ausnahme";
    } catch (const ff::FFmpegFehlt& f) {
        EXPECT_NE(std::string(f.what()).find("vindora_gibt_es_nicht"), std::string::npos) << f.what();
    }
}
