#pragma once
// What the download tests share: a holder of one reference, feeding a stream in pieces, waiting for
// the worker, and a stream whose abort is recorded.

#include "Runtime/AssetFiles/WebStream/MemoryFileStreams.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "tests/AssetFiles/WebStreamTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace webstreamtest
{
// Owns one reference; the download goes when the holder does.
struct DownloadHolder
{
    explicit DownloadHolder(uint32_t crc = 0, WebStreamDownload::FileStreamFactory factory = nullptr,
                            const char* cacheName = nullptr)
        : download(new WebStreamDownload(cacheName, 1, crc, factory))
    {
        download->Retain();
    }
    ~DownloadHolder() { download->Release(); }
    WebStreamDownload* operator->() const { return download; }
    WebStreamDownload* download;
};

inline void Feed(WebStreamDownload& download, const Bytes& stream, size_t piece, bool complete = true)
{
    const size_t step = piece == 0 ? std::max<size_t>(stream.size(), 1) : piece;
    for (size_t at = 0; at < stream.size(); at += step)
        download.FeedData(stream.data() + at, std::min(step, stream.size() - at), false);
    if (complete)
        download.FeedData(nullptr, 0, true);
}

// Waits, without a time limit that could fail a slow run, until the condition holds; the frame
// update runs between checks, as the player loop would run it.
inline void WaitFor(const std::function<bool()>& condition)
{
    while (!condition())
    {
        UpdateWebStreamsForPlayerLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Set by the stream of CreateAbortRecordingStream when it is aborted.
inline std::atomic<bool> g_StreamAborted{false};

inline std::unique_ptr<FileStream> CreateAbortRecordingStream(const WebStreamHeader& header,
                                                              const std::string&, int)
{
    struct AbortRecording : UncompressedFileStream
    {
        void Abort() override { g_StreamAborted = true; }
    };
    auto stream = std::make_unique<AbortRecording>();
    stream->SetExpectedSize(header.completeFileSize - header.headerSize);
    return stream;
}

// The first block of a raw stream twice as long: a download fed it waits for the rest.
inline Bytes FirstBlockOfALongRawStream()
{
    streamwriter::StreamOptions options;
    options.compressed = false;
    const Bytes stream = streamwriter::WriteStream(MakeFiles({2 * kStreamBlockSize}), options);
    return Bytes(stream.begin(), stream.begin() + kStreamBlockSize);
}
}
