#pragma once
// FFmpeg opened on first use. Its libraries pull in about 200 others
// (codecs, devices, filters, their own dependencies); loaded at start they
// cost the program's first picture a few hundred milliseconds, though most
// sessions touch FFmpeg only when a file is opened or written. Callers write
// `ff::avformat_open_input(...)`: the first call of a function opens its
// library and looks it up.
//
// A library that cannot be opened, or lacks a function, throws
// `ff::FFmpegFehlt`.

#include <stdexcept>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace ff {

struct FFmpegFehlt : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Bibliothek { avutil, avcodec, avformat, avdevice, swresample, swscale };

// The function `name` of `bib`, opening the library on the first call.
// Thread-safe.
void* funktion(Bibliothek bib, const char* name);

// Whether FFmpeg's libraries are open in this process (for tests).
bool geladen();

#define VINDORA_FF(bib, name)                                                                           \
    template <typename... A>                                                                            \
    inline auto name(A&&... a) {                                                                        \
        static const auto echt = reinterpret_cast<decltype(&::name)>(funktion(Bibliothek::bib, #name)); \
        return echt(std::forward<A>(a)...);                                                             \
    }

VINDORA_FF(avutil, av_channel_layout_check)
VINDORA_FF(avutil, av_channel_layout_copy)
VINDORA_FF(avutil, av_channel_layout_default)
VINDORA_FF(avutil, av_channel_layout_uninit)
VINDORA_FF(avutil, av_dict_free)
VINDORA_FF(avutil, av_dict_set)
VINDORA_FF(avutil, av_dict_set_int)
VINDORA_FF(avutil, av_frame_alloc)
VINDORA_FF(avutil, av_frame_free)
VINDORA_FF(avutil, av_frame_get_buffer)
VINDORA_FF(avutil, av_frame_make_writable)
VINDORA_FF(avutil, av_frame_move_ref)
VINDORA_FF(avutil, av_frame_unref)
VINDORA_FF(avutil, av_free)
VINDORA_FF(avutil, av_freep)
VINDORA_FF(avutil, av_get_packed_sample_fmt)
VINDORA_FF(avutil, av_image_get_buffer_size)
VINDORA_FF(avutil, av_log_set_level)
VINDORA_FF(avutil, av_malloc)
VINDORA_FF(avutil, av_max_alloc)
VINDORA_FF(avutil, av_rescale_q)
VINDORA_FF(avutil, av_sample_fmt_is_planar)
VINDORA_FF(avutil, av_strerror)

VINDORA_FF(avcodec, av_packet_alloc)
VINDORA_FF(avcodec, av_packet_free)
VINDORA_FF(avcodec, av_packet_move_ref)
VINDORA_FF(avcodec, av_packet_rescale_ts)
VINDORA_FF(avcodec, av_packet_unref)
VINDORA_FF(avcodec, avcodec_alloc_context3)
VINDORA_FF(avcodec, avcodec_descriptor_get)
VINDORA_FF(avcodec, avcodec_find_decoder)
VINDORA_FF(avcodec, avcodec_find_encoder)
VINDORA_FF(avcodec, avcodec_find_encoder_by_name)
VINDORA_FF(avcodec, avcodec_free_context)
VINDORA_FF(avcodec, avcodec_get_name)
VINDORA_FF(avcodec, avcodec_open2)
VINDORA_FF(avcodec, avcodec_parameters_from_context)
VINDORA_FF(avcodec, avcodec_parameters_to_context)
VINDORA_FF(avcodec, avcodec_receive_frame)
VINDORA_FF(avcodec, avcodec_receive_packet)
VINDORA_FF(avcodec, avcodec_send_frame)
VINDORA_FF(avcodec, avcodec_send_packet)

VINDORA_FF(avformat, av_find_best_stream)
VINDORA_FF(avformat, av_find_input_format)
VINDORA_FF(avformat, av_guess_frame_rate)
VINDORA_FF(avformat, av_guess_sample_aspect_ratio)
VINDORA_FF(avformat, av_read_frame)
VINDORA_FF(avformat, av_seek_frame)
VINDORA_FF(avformat, av_stream_get_side_data)
VINDORA_FF(avformat, av_write_frame)
VINDORA_FF(avformat, av_write_trailer)
VINDORA_FF(avformat, avformat_alloc_context)
VINDORA_FF(avformat, avformat_alloc_output_context2)
VINDORA_FF(avformat, avformat_close_input)
VINDORA_FF(avformat, avformat_find_stream_info)
VINDORA_FF(avformat, avformat_free_context)
VINDORA_FF(avformat, avformat_new_stream)
VINDORA_FF(avformat, avformat_open_input)
VINDORA_FF(avformat, avformat_write_header)
VINDORA_FF(avformat, avio_alloc_context)
VINDORA_FF(avformat, avio_context_free)
VINDORA_FF(avformat, avio_flush)

VINDORA_FF(avdevice, avdevice_register_all)

VINDORA_FF(swresample, swr_alloc_set_opts2)
VINDORA_FF(swresample, swr_convert)
VINDORA_FF(swresample, swr_free)
VINDORA_FF(swresample, swr_get_out_samples)
VINDORA_FF(swresample, swr_init)
VINDORA_FF(swresample, swr_set_matrix)

VINDORA_FF(swscale, sws_freeContext)
VINDORA_FF(swscale, sws_getCachedContext)
VINDORA_FF(swscale, sws_getCoefficients)
VINDORA_FF(swscale, sws_getColorspaceDetails)
VINDORA_FF(swscale, sws_scale)
VINDORA_FF(swscale, sws_setColorspaceDetails)

#undef VINDORA_FF

}  // namespace ff
