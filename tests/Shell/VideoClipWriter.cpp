/*
 * Encodes each colour as one frame and muxes the packets into a Matroska file. A single ok flag
 * runs through the stages (allocate, open the encoder, write the header, encode, flush, write the
 * trailer), so the first failure skips the later ones and control still reaches the shared
 * cleanup. Drain runs after each frame sent and once more after the flush.
 */
#include "tests/Shell/VideoClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ovrintest
{
namespace
{
bool Drain(AVCodecContext* encoder, AVFormatContext* format, AVStream* stream, AVPacket* packet)
{
    // Ends when the encoder has no packet to give, either because it wants another frame or
    // because it is fully flushed.
    while (avcodec_receive_packet(encoder, packet) == 0)
    {
        // The muxer may replace the stream's time base when it writes the header. With Matroska's
        // milliseconds, frame 3 at 10 frames a second goes from 3 to 300.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0)
            return false;
    }
    return true;
}
}

bool WriteSolidColourClip(const std::string& path, int width, int height, int framesPerSecond, const std::vector<RGB>& colours,
                          std::string& error)
{
    AVFormatContext* format = nullptr;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (codec == nullptr || avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0)
    {
        // Nothing to free here: format is still null on both ways in.
        error = "no FFV1 encoder or Matroska muxer";
        return false;
    }
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = stream != nullptr && encoder != nullptr && packet != nullptr && frame != nullptr;
    if (ok)
    {
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = AV_PIX_FMT_0RGB32; // BGRA byte order, alpha ignored
        encoder->time_base = AVRational{1, framesPerSecond};
        encoder->framerate = AVRational{framesPerSecond, 1};
        // Has to be set before the encoder opens, as that is when it decides where its header data
        // goes.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    }
    if (ok)
    {
        stream->time_base = encoder->time_base;
        ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    }
    frame->format = AV_PIX_FMT_0RGB32;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    for (size_t i = 0; ok && i < colours.size(); ++i)
    {
        // The encoder may still hold a reference to the last frame's buffer; this copies it if so,
        // instead of painting over it.
        ok = av_frame_make_writable(frame) >= 0;
        for (int y = 0; ok && y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows are stepped by linesize, which can exceed width * 4 through alignment
                // padding.
                uint8_t* pixel = frame->data[0] + y * frame->linesize[0] + x * 4;
                pixel[0] = colours[i][2];
                pixel[1] = colours[i][1];
                pixel[2] = colours[i][0];
                pixel[3] = 255;
            }
        // Counted in time_base units, so frame i is shown at i / framesPerSecond seconds.
        frame->pts = static_cast<int64_t>(i);
        ok = ok && avcodec_send_frame(encoder, frame) >= 0 && Drain(encoder, format, stream, packet);
    }
    // A null frame starts the flush; packets the encoder held back must be written before the
    // trailer.
    ok = ok && avcodec_send_frame(encoder, nullptr) >= 0 && Drain(encoder, format, stream, packet) && av_write_trailer(format) >= 0;
    if (!ok)
        error = "encoding " + path + " failed";
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    // The file handle is closed before the context that holds it is freed.
    if (format != nullptr && format->pb != nullptr)
        avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}
}
