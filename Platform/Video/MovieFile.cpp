/*
 * Opens a container, sums up its streams and decodes the first video stream one frame per call.
 * Open fills the info but makes no decoder; StartReading does that, and ReadFrame calls it when
 * needed. ReadFrame then alternates between asking the decoder for a frame and feeding it packets.
 * The library objects hang on one Codec, and calls to them go through a function table loaded at
 * run time.
 */
#include "Platform/Video/MovieFile.h"

#include "Platform/Video/VideoLibraries.h"

// Owns every library object of one movie. All pointers start null and the free functions accept
// that, so the destructor works however far setup got.
struct MovieFile::Codec
{
    explicit Codec(const VideoLibraries& libraries) : av(libraries) {}
    // The table is a static that lives as long as the process, so a reference is enough.
    const VideoLibraries& av;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int videoStream = -1;
    // Set once the file has run out and the decoder has been told so.
    bool flushed = false;

    ~Codec()
    {
        av.sws_freeContext(scaler);
        av.av_frame_free(&frame);
        av.av_packet_free(&packet);
        av.avcodec_free_context(&decoder);
        av.avformat_close_input(&format);
    }
};

namespace
{
std::string AVErrorText(const VideoLibraries& av, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof(text));
    return text;
}

// A stream time in the stream's own time base, kept exact where the base fits.
CMTime StreamTime(int64_t ticks, AVRational base)
{
    // With base 1/90000, 180000 ticks stay 180000/90000, exactly 2 s. With base 1001/30000, 30
    // ticks are 1.001 s and become 1001000 at timescale 1000000.
    if (base.num == 1)
        return CMTimeMake(ticks, base.den);
    return CMTimeMakeWithSeconds(static_cast<double>(ticks) * av_q2d(base), 1000000);
}
}

std::unique_ptr<MovieFile> MovieFile::Open(const std::string& path, std::string& error)
{
    const VideoLibraries* libraries = LoadVideoLibraries(error);
    if (libraries == nullptr)
    {
        error = "cannot open " + path + ": the video libraries are not available (" + error + ")";
        return nullptr;
    }
    const VideoLibraries& av = *libraries;
    std::unique_ptr<MovieFile> movie(new MovieFile);
    movie->m_Codec = std::make_unique<Codec>(av);
    Codec& codec = *movie->m_Codec;
    // On failure the library frees the context and sets the pointer to null, so the destructor has
    // nothing left to close.
    int result = av.avformat_open_input(&codec.format, path.c_str(), nullptr, nullptr);
    if (result < 0)
    {
        error = "cannot open " + path + ": " + AVErrorText(av, result);
        return nullptr;
    }
    // Some containers carry no full header, so the library reads ahead in the packets to fill in
    // the stream parameters used below.
    result = av.avformat_find_stream_info(codec.format, nullptr);
    if (result < 0)
    {
        error = "cannot read the tracks of " + path + ": " + AVErrorText(av, result);
        return nullptr;
    }
    MovieInfo& info = movie->m_Info;
    for (unsigned i = 0; i < codec.format->nb_streams; ++i)
    {
        const AVCodecParameters* parameters = codec.format->streams[i]->codecpar;
        const bool decodable = av.avcodec_find_decoder(parameters->codec_id) != nullptr;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            // Only the first video stream sets the size and the stream to decode; later ones are
            // just counted. Any decodable video or audio stream makes the movie playable, so
            // StartReading can still fail on a playable one.
            if (info.videoTracks++ == 0)
            {
                codec.videoStream = static_cast<int>(i);
                info.naturalWidth = static_cast<float>(parameters->width);
                info.naturalHeight = static_cast<float>(parameters->height);
            }
            info.playable = info.playable || decodable;
        }
        else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
        {
            ++info.audioTracks;
            info.playable = info.playable || decodable;
        }
    }
    // The container's duration is in AV_TIME_BASE units: 2500000 is 2.5 s. When it is unknown or
    // not positive, the default invalid time stays.
    if (codec.format->duration != AV_NOPTS_VALUE && codec.format->duration > 0)
        info.duration = CMTimeMake(codec.format->duration, AV_TIME_BASE);
    return movie;
}

MovieFile::~MovieFile() = default;

bool MovieFile::StartReading(std::string& error)
{
    Codec& codec = *m_Codec;
    const VideoLibraries& av = codec.av;
    // A repeated call changes nothing, so the reading position is kept.
    if (codec.decoder != nullptr)
        return true;
    if (codec.videoStream < 0)
    {
        error = "no video track";
        return false;
    }
    const AVCodecParameters* parameters = codec.format->streams[codec.videoStream]->codecpar;
    const AVCodec* decoder = av.avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr)
    {
        error = "no decoder for the video track";
        return false;
    }
    codec.decoder = av.avcodec_alloc_context3(decoder);
    // A failed allocation is turned into an error code so that it takes the same exit as the other
    // failures.
    int result = codec.decoder != nullptr ? av.avcodec_parameters_to_context(codec.decoder, parameters) : AVERROR(ENOMEM);
    if (result >= 0)
        result = av.avcodec_open2(codec.decoder, decoder, nullptr);
    if (result < 0)
    {
        error = "cannot start the video decoder: " + AVErrorText(av, result);
        // This also sets the pointer to null; otherwise the next call would take the half-made
        // decoder for a ready one.
        av.avcodec_free_context(&codec.decoder);
        return false;
    }
    codec.packet = av.av_packet_alloc();
    codec.frame = av.av_frame_alloc();
    return true;
}

bool MovieFile::ReadFrame(VideoFrame& out, std::string& error)
{
    Codec& codec = *m_Codec;
    const VideoLibraries& av = codec.av;
    if (codec.decoder == nullptr && !StartReading(error))
        return false;
    for (;;)
    {
        // The decoder is asked before it is fed, because one packet may yield no frame or several.
        int result = av.avcodec_receive_frame(codec.decoder, codec.frame);
        if (result == 0)
            break;
        // The end leaves error untouched, so a caller must pass it empty to tell the end from a
        // failure.
        if (result == AVERROR_EOF)
            return false;
        if (result != AVERROR(EAGAIN))
        {
            error = "decoding failed: " + AVErrorText(av, result);
            return false;
        }
        if (codec.flushed)
            return false;
        result = av.av_read_frame(codec.format, codec.packet);
        if (result < 0)
        {
            // The end of the file: drain what the decoder still holds.
            codec.flushed = true;
            av.avcodec_send_packet(codec.decoder, nullptr);
            continue;
        }
        // Packets of other streams are dropped; result then still holds the successful read and
        // passes the check below.
        if (codec.packet->stream_index == codec.videoStream)
            result = av.avcodec_send_packet(codec.decoder, codec.packet);
        // The decoder holds its own reference to the data it needs, and the packet must be
        // released before the next read.
        av.av_packet_unref(codec.packet);
        if (result < 0 && result != AVERROR(EAGAIN))
        {
            error = "decoding failed: " + AVErrorText(av, result);
            return false;
        }
    }
    AVFrame* frame = codec.frame;
    const int width = frame->width, height = frame->height;
    // The scaler is reused while size and format stay the same and is replaced when they change.
    // Source and target sizes are equal, so only the pixel format is converted.
    codec.scaler = av.sws_getCachedContext(codec.scaler, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                                        AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (codec.scaler == nullptr || width <= 0 || height <= 0)
    {
        error = "cannot convert the frame to BGRA";
        av.av_frame_unref(frame);
        return false;
    }
    out.width = width;
    out.height = height;
    // Four bytes per pixel without padding: a width of 640 gives 2560.
    out.bytesPerRow = width * 4;
    out.bgra.assign(static_cast<size_t>(out.bytesPerRow) * static_cast<size_t>(height), 0);
    uint8_t* planes[4] = {out.bgra.data(), nullptr, nullptr, nullptr};
    int strides[4] = {out.bytesPerRow, 0, 0, 0};
    av.sws_scale(codec.scaler, frame->data, frame->linesize, 0, height, planes, strides);
    // A frame without any usable timestamp is placed at 0.
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : 0;
    out.presentationTime = StreamTime(pts, codec.format->streams[codec.videoStream]->time_base);
    av.av_frame_unref(frame);
    return true;
}
