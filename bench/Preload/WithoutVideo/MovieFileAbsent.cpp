// The movie reader of a player built without video decoding: linked ahead of the video area, it
// keeps the real reader and the decoding libraries out of the peer player entirely.

#include "Platform/Video/MovieFile.h"

struct MovieFile::Codec
{
};

std::unique_ptr<MovieFile> MovieFile::Open(const std::string& path, std::string& error)
{
    error = "cannot open " + path + ": this player has no video decoding";
    return nullptr;
}

MovieFile::~MovieFile() = default;

bool MovieFile::StartReading(std::string& error)
{
    error = "no video decoding";
    return false;
}

bool MovieFile::ReadFrame(VideoFrame&, std::string& error)
{
    error = "no video decoding";
    return false;
}
