#pragma once
// A movie file read through libavformat and libavcodec (opened at the first movie): what it holds (tracks, whether it
// plays, duration, the natural size of the first video track) and the frames of that track decoded
// to 32-bit BGRA in presentation order. One reader per file; not thread-safe.

#include "Platform/Video/MediaTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MovieInfo
{
    int videoTracks = 0;
    int audioTracks = 0;
    bool playable = false; // a video or audio track with a decoder
    CMTime duration{};     // invalid when the container does not say
    float naturalWidth = 0.0f;
    float naturalHeight = 0.0f;
};

struct VideoFrame
{
    CMTime presentationTime{};
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<uint8_t> bgra; // rows top first, bytesPerRow apart
};

class MovieFile
{
public:
    // Null, with the reason, when the file cannot be opened or holds nothing to read.
    static std::unique_ptr<MovieFile> Open(const std::string& path, std::string& error);
    ~MovieFile();
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    const MovieInfo& Info() const { return m_Info; }
    // Prepares decoding of the first video track; false, with the reason, when there is none or
    // it has no decoder.
    bool StartReading(std::string& error);
    // The next frame; false at the end of the track, or with error set when decoding failed.
    bool ReadFrame(VideoFrame& frame, std::string& error);

private:
    MovieFile() = default;
    struct Codec;
    MovieInfo m_Info;
    std::unique_ptr<Codec> m_Codec;
};
