#pragma once
// The decoding libraries, opened at the first movie instead of at process start: linking them
// would have the dynamic loader relocate them and the hundred-odd libraries they pull in before
// the first frame of every run, movie or not.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <string>

// Every function the movie reader calls, each under its library's own name.
#define OVRIN_VIDEO_FUNCTIONS(X)                                                                                       \
    X(avformat, avformat_open_input)                                                                                   \
    X(avformat, avformat_find_stream_info)                                                                             \
    X(avformat, avformat_close_input)                                                                                  \
    X(avformat, av_read_frame)                                                                                         \
    X(avcodec, avcodec_find_decoder)                                                                                   \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_parameters_to_context)                                                                          \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_unref)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_strerror)                                                                                             \
    X(swscale, sws_getCachedContext)                                                                                   \
    X(swscale, sws_scale)                                                                                              \
    X(swscale, sws_freeContext)

struct VideoLibraries
{
#define OVRIN_VIDEO_POINTER(library, name) decltype(&::name) name = nullptr;
    OVRIN_VIDEO_FUNCTIONS(OVRIN_VIDEO_POINTER)
#undef OVRIN_VIDEO_POINTER
};

// The libraries, opened once per process (thread-safe) and kept open; null, with the loader's
// reason in error, when one of them or one of its functions is missing.
const VideoLibraries* LoadVideoLibraries(std::string& error);
