/*
 * Plays a movie with the system player, either into a view or as textures that the caller fetches
 * frame by frame. loadVideo loads the asset in the background, prepareAsset then builds the player
 * item on the run loop, and the delegate hears that the player is ready once the item is both
 * current and ready to play. For textures a separate reader decodes the file, and curFrameTexture
 * picks its frames by the player's clock. unloadPlayer returns everything but the asset to the
 * start state.
 */
#include "Classes/Ovrin/VideoPlayer.h"

#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"

#include <cstdio>

namespace
{
// Set by any player on an audio-route change; consumed when a player restarts after it.
bool s_AudioRouteChanged = false;

CMTime Zero()
{
    return CMTimeZero();
}
}

bool VideoAudioRouteChanged()
{
    return s_AudioRouteChanged;
}

void ResetVideoAudioRouteForTests()
{
    s_AudioRouteChanged = false;
}

// The token's only job is to expire: load callbacks hold it weakly and do nothing once the player
// is gone.
VideoPlayer::VideoPlayer() : _alive(std::make_shared<bool>(true))
{
    _curTime = _duration = _lastFrameTimestamp = _curFrameTimestamp = Zero();
}

VideoPlayer::~VideoPlayer()
{
    // Expired first, so that a load callback still queued on the run loop does not touch this
    // object.
    _alive.reset();
    unloadPlayer();
    if (_asset != nullptr)
        _asset->WaitUntilLoaded();
}

// Only file URLs qualify, because the reader opens the movie by its path. An address that makes no
// asset gives false.
bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    std::shared_ptr<MovieAsset> asset = MovieAsset::Make(url);
    return asset != nullptr && asset->IsFileURL();
}

void VideoPlayer::reportErrorWithString(const std::string& text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text.c_str());
}

// True means only that loading has begun. Later failures are printed by prepareAsset and the
// delegate is not told.
bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<MovieAsset> asset = MovieAsset::Make(url);
    if (asset == nullptr)
        return false;
    if (_asset != nullptr)
        _asset->WaitUntilLoaded();
    _asset = asset;
    std::weak_ptr<bool> alive = _alive;
    std::weak_ptr<MovieAsset> loaded = asset;
    // The load may finish elsewhere, so the work is passed to the run loop and the token is tested
    // there, just before use. The asset is held weakly: one that was replaced and has no other
    // owner is skipped.
    asset->LoadValuesAsynchronously({"tracks", "playable"}, [this, alive, loaded] {
        RunLoopPerformLater([this, alive, loaded] {
            std::shared_ptr<MovieAsset> asset = loaded.lock();
            if (!alive.expired() && asset != nullptr)
                prepareAsset(asset);
        });
    });
    return true;
}

void VideoPlayer::waitForAssetLoading()
{
    if (_asset != nullptr)
        _asset->WaitUntilLoaded();
}

void VideoPlayer::prepareAsset(const std::shared_ptr<MovieAsset>& asset)
{
    for (const char* key : {"tracks", "playable"})
    {
        std::string error;
        if (asset->StatusOfValue(key, &error) == kMediaKeyStatusFailed)
        {
            reportErrorWithString(error, "prepareAsset");
            return;
        }
    }
    if (!asset->Playable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // The old item's observers go before the new ones are added. Otherwise the end of a movie
    // could be reported for an item no longer in use.
    if (_playerItem != nullptr)
    {
        _playerItem->StopObservingStatus();
        NotificationCenter::Default().RemoveObserver(this, kPlayerItemDidPlayToEndNotification);
    }
    _playerItem = std::make_shared<PlayerItem>(asset);
    _playerItem->ObserveStatus([this](PlayerItemStatus status) { itemStatusChanged(status); });
    PlayerItem* item = _playerItem.get();
    // Every player's items post under this name, so the sender is compared. The pointer serves
    // only for identity and is not followed.
    NotificationCenter::Default().AddObserver(this, kPlayerItemDidPlayToEndNotification, [this, item](const Notification& notification) {
        if (notification.object == item && _delegate != nullptr)
            _delegate->onPlayerDidFinishPlayingVideo();
    });
    // The player is made once and kept for later loads, so its own observers are added only here.
    if (_player == nullptr)
    {
        _player = std::make_unique<MediaPlayer>(_playerItem);
        _player->ObserveCurrentItem([this](PlayerItem* current) { currentItemChanged(current); });
        _player->allowsExternalPlayback = false;
        NotificationCenter::Default().AddObserver(this, kAudioSessionRouteChangeNotification,
                                                  [](const Notification&) { s_AudioRouteChanged = true; });
    }
    // A kept player still holds the previous item and gets the new one. If the item is already
    // current, it is only moved to the start.
    if (_player->CurrentItem() != _playerItem)
        _player->ReplaceCurrentItem(_playerItem);
    else
        _player->SeekToTime(Zero());
}

void VideoPlayer::currentItemChanged(PlayerItem* item)
{
    if (item == nullptr)
        return;
    // This and itemStatusChanged can come in either order. Each sets its own flag, and whichever
    // comes second finds the other set and reports ready; _playerReady keeps that to one report
    // until unloadPlayer.
    _itemReady = true;
    if (_assetReady && !_playerReady)
    {
        _playerReady = true;
        if (_delegate != nullptr)
            _delegate->onPlayerReady();
    }
}

void VideoPlayer::itemStatusChanged(PlayerItemStatus status)
{
    if (status == kPlayerItemStatusFailed)
        reportErrorWithString(_playerItem->Error(), "prepareAsset");
    if (status != kPlayerItemStatusReadyToPlay)
        return;
    const MovieInfo& info = _playerItem->Asset()->Info();
    // A movie with sound only leaves the size as it was.
    if (info.videoTracks > 0)
    {
        _videoSize[0] = info.naturalWidth;
        _videoSize[1] = info.naturalHeight;
    }
    // Known only once the item is ready. prepareReader uses it as the reader's end time.
    _duration = _playerItem->Duration();
    _assetReady = true;
    if (_itemReady && !_playerReady)
    {
        _playerReady = true;
        if (_delegate != nullptr)
            _delegate->onPlayerReady();
    }
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return play(view);
}

bool VideoPlayer::playToTexture()
{
    return play(nullptr);
}

// A null view selects texture output. If prepareReader fails, playback still starts, but there is
// no reader and curFrameTexture returns 0.
bool VideoPlayer::play(VideoPlayerView* view)
{
    if (!_playerReady)
        return false;
    if (view != nullptr)
        view->player = _player.get();
    else
        prepareReader();
    _lastFrameTimestamp = _curFrameTimestamp = Zero();
    _player->Play();
    return true;
}

void VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return;
    cleanupAssetReader();
    if (!_asset->IsFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return;
    }
    std::string error;
    auto reader = std::make_unique<VideoAssetReader>();
    reader->file = MovieFile::Open(_asset->Path(), error);
    reader->end = _duration;
    if (reader->file == nullptr || !reader->file->StartReading(error))
    {
        reportErrorWithString(error, "prepareReader");
        return;
    }
    reader->status = VideoAssetReader::kReading;
    _reader = std::move(reader);
    // Drops frames left from an earlier run and shuts the sampling down, so that it can be
    // initialized afresh below.
    cleanupCVTextureCache();
    _streamEnded = false;
    CMVideoSampling_Initialize(&_videoSampling);
}

// Meant to be called once per drawn frame. It returns a new texture when a frame has become due,
// the last one while nothing changes, and 0 without a reader or after the end.
intptr_t VideoPlayer::curFrameTexture()
{
    if (_reader == nullptr)
        return 0;
    const intptr_t current = CMVideoSampling_LastSampledTexture(&_videoSampling);
    const CMTime now = _player != nullptr ? _player->CurrentTime() : Zero();
    // A route change (headphones out) pauses the system player: restart it once, and only then.
    if (s_AudioRouteChanged && _player != nullptr)
    {
        s_AudioRouteChanged = false;
        if (_player->Rate() == 0.0f)
            _player->SetRate(1.0f);
    }
    // Tested before the clock, so the movie also finishes if the player's time has stopped moving
    // at the end.
    if (_streamEnded && _nextSampleBuffer == nullptr && _reader->status == VideoAssetReader::kReading)
    {
        // The last frame has been shown.
        _reader->status = VideoAssetReader::kCompleted;
        cleanupCVTextureCache();
        return 0;
    }
    // The clock has not moved since the last call, so no other frame can be due.
    if (CMTimeCompare(now, _curTime) == 0 || _reader->status != VideoAssetReader::kReading)
        return current;
    _curTime = now;
    // The newest frame not later than now is shown; the first later one waits for its time.
    bool tookFrame = false;
    // With frames at 0.00, 0.04, 0.08 and 0.12 s and a clock of 0.10, the first three are taken in
    // turn, only 0.08 is turned into a texture, and 0.12 stays in _nextSampleBuffer for a later
    // call.
    while (_reader->status == VideoAssetReader::kReading)
    {
        if (_nextSampleBuffer == nullptr && !_streamEnded)
        {
            auto frame = std::make_shared<VideoFrame>();
            std::string error;
            // A frame past the end time counts as the end of the stream, just like a failed read.
            // An end without an error text is not reported.
            if (_reader->file->ReadFrame(*frame, error) &&
                (!CMTimeIsValid(_reader->end) || CMTimeCompare(frame->presentationTime, _reader->end) <= 0))
                _nextSampleBuffer = std::move(frame);
            else
            {
                if (!error.empty())
                    reportErrorWithString(error, "curFrameTexture");
                _streamEnded = true;
            }
        }
        if (_nextSampleBuffer == nullptr)
        {
            // The end shows once the last due frame has been shown.
            if (tookFrame)
                break;
            _reader->status = VideoAssetReader::kCompleted;
            cleanupCVTextureCache();
            return 0;
        }
        if (CMTimeCompare(_nextSampleBuffer->presentationTime, _curTime) > 0)
            break;
        _curFrameTimestamp = _nextSampleBuffer->presentationTime;
        _cmSampleBuffer = std::move(_nextSampleBuffer);
        tookFrame = true;
    }
    // A frame taken now is new even at the time of the last one (the first frame, at zero).
    if (tookFrame)
    {
        _lastFrameTimestamp = _curFrameTimestamp;
        int width = 0, height = 0;
        const intptr_t texture = CMVideoSampling_SampleBuffer(&_videoSampling, _cmSampleBuffer, &width, &height);
        // The decoded frame's size replaces the one taken from the track.
        _videoSize[0] = static_cast<float>(width);
        _videoSize[1] = static_cast<float>(height);
        return texture;
    }
    return current;
}

bool VideoPlayer::isPlaying() const
{
    // _playerReady is tested first because _player is null until an asset has been prepared.
    return _playerReady && _player->Rate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (_playerReady && _player->Rate() != 0.0f)
        _player->Pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->Rate() == 0.0f)
        _player->Play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(Zero());
}

void VideoPlayer::seekTo(float seconds)
{
    // A timescale of 1 counts whole seconds, so the half in 2.5 cannot be kept.
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

// The timestamps are set even without a player.
void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (_player != nullptr)
        _player->SeekToTime(time);
    _lastFrameTimestamp = _curFrameTimestamp = time;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    _playerItem->SetAudioMixVolume(volume);
    return true;
}

float VideoPlayer::durationSeconds() const
{
    return CMTimeIsValid(_duration) ? static_cast<float>(CMTimeGetSeconds(_duration)) : 0.0f;
}

void VideoPlayer::cleanupCVTextureCache()
{
    _cmSampleBuffer.reset();
    _nextSampleBuffer.reset();
    CMVideoSampling_Uninitialize(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    // Marked before the reference is dropped, so that any other holder of the reader sees it as
    // cancelled.
    if (_reader != nullptr)
        _reader->status = VideoAssetReader::kCancelled;
    _reader.reset();
}

// Observers are removed before the objects they watch are released, because their callbacks use
// this player and its item.
void VideoPlayer::cleanupPlayer()
{
    if (_player != nullptr)
    {
        NotificationCenter::Default().RemoveObserver(this, kAudioSessionRouteChangeNotification);
        if (_player->CurrentItem() != nullptr)
            _player->CurrentItem()->StopObservingStatus();
        _player->StopObservingCurrentItem();
        _player->Pause();
        _player.reset();
    }
    if (_playerItem != nullptr)
    {
        NotificationCenter::Default().RemoveObserver(this, kPlayerItemDidPlayToEndNotification);
        _playerItem.reset();
    }
}

// Frames and reader go before the player whose clock paces them. With the ready flags cleared,
// play returns false until another load has finished.
void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoSize[0] = _videoSize[1] = 0.0f;
    _curTime = _duration = _lastFrameTimestamp = _curFrameTimestamp = Zero();
    _itemReady = _assetReady = _playerReady = false;
}
