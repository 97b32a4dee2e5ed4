#pragma once
// A movie loaded from a URL and played into a view or to texture: to texture, each request hands
// out the texture of the newest frame not later than the player's time, converting at most one
// frame per request and dropping older due frames unread. Readiness and the end of the movie are
// told to a delegate. Main thread only; the asset loads on a thread of its own and hops back
// through the run loop.

#include "Classes/Ovrin/CMVideoSampling.h"
#include "Platform/Video/MediaPlayer.h"

#include <memory>
#include <string>

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

// A view showing a player.
class VideoPlayerView
{
public:
    ~VideoPlayerView() { player = nullptr; }
    MediaPlayer* player = nullptr;
};

// Reads the first video track's frames within the movie's time range.
struct VideoAssetReader
{
    enum Status
    {
        kUnknown = 0,
        kReading = 1,
        kCompleted = 2,
        kFailed = 3,
        kCancelled = 4,
    };
    std::unique_ptr<MovieFile> file;
    CMTime end{};
    Status status = kUnknown;
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::string& url);
    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    intptr_t curFrameTexture();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(CMTime time);
    bool setAudioVolume(float volume);
    bool readyToPlay() const { return _playerReady; }
    float videoWidth() const { return _videoSize[0]; }
    float videoHeight() const { return _videoSize[1]; }
    CMTime duration() const { return _duration; }
    float durationSeconds() const;
    void unloadPlayer();

    VideoPlayerDelegate* delegate() const { return _delegate; }
    void setDelegate(VideoPlayerDelegate* delegate) { _delegate = delegate; }
    // The system player, once made (tests and views).
    MediaPlayer* player() const { return _player.get(); }
    // Waits for the asset's loading thread; its completion then waits on the run loop (tests).
    void waitForAssetLoading();
    CMTime currentFrameTimestamp() const { return _curFrameTimestamp; }

private:
    void prepareAsset(const std::shared_ptr<MovieAsset>& asset);
    bool play(VideoPlayerView* view);
    void prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void itemStatusChanged(PlayerItemStatus status);
    void currentItemChanged(PlayerItem* item);
    static void reportErrorWithString(const std::string& text, const char* category);

    VideoPlayerDelegate* _delegate = nullptr; // not owned
    std::shared_ptr<MovieAsset> _asset;
    std::shared_ptr<PlayerItem> _playerItem;
    std::unique_ptr<MediaPlayer> _player;
    std::unique_ptr<VideoAssetReader> _reader;
    std::shared_ptr<const VideoFrame> _cmSampleBuffer;
    std::shared_ptr<const VideoFrame> _nextSampleBuffer; // read ahead, not yet due
    bool _streamEnded = false;
    CMVideoSampling _videoSampling{};
    CMTime _duration{};
    CMTime _curTime{};
    CMTime _curFrameTimestamp{};
    CMTime _lastFrameTimestamp{};
    float _videoSize[2] = {0.0f, 0.0f};
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;
    std::shared_ptr<bool> _alive; // what the asset's completion checks before touching this
};

// Whether an audio-route change has been seen and not yet handled (process-wide).
bool VideoAudioRouteChanged();
void ResetVideoAudioRouteForTests();
