#pragma once
// The platform's media playback in place of the system one: a movie asset made from a URL and
// loaded off the main thread, a player item over it, and a player that keeps time on the
// monotonic clock while its rate is not 0. Items become ready on a later run-loop turn; the end
// of an item is posted as kPlayerItemDidPlayToEndNotification (once per start) when the player
// finds its time at the item's duration. Main thread only, except the asset's loading.

#include "Platform/Video/MediaTime.h"
#include "Platform/Video/MovieFile.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Posted on the main thread with the item as object.
extern const char* const kPlayerItemDidPlayToEndNotification;
// Posted by whatever changes the audio route (headphones in or out); any poster.
extern const char* const kAudioSessionRouteChangeNotification;

enum MediaKeyStatus
{
    kMediaKeyStatusUnknown = 0,
    kMediaKeyStatusLoading = 1,
    kMediaKeyStatusLoaded = 2,
    kMediaKeyStatusFailed = 3,
};

class MovieAsset
{
public:
    // Null when the text is not a URL ("file://", "http://" or "https://" followed by something).
    static std::shared_ptr<MovieAsset> Make(const std::string& url);
    ~MovieAsset();

    const std::string& URL() const { return m_URL; }
    bool IsFileURL() const;
    std::string Path() const;
    // Loads what the keys need on a thread of its own and then calls completion there.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    // Until loaded: unknown. The error is the reason of a failed key.
    MediaKeyStatus StatusOfValue(const std::string& key, std::string* error) const;
    // After loading.
    const MovieInfo& Info() const { return m_Info; }
    bool Playable() const { return m_Info.playable; }
    // Waits until the loading thread has ended (tests, and destruction).
    void WaitUntilLoaded();

private:
    explicit MovieAsset(std::string url) : m_URL(std::move(url)) {}
    std::string m_URL;
    mutable std::mutex m_Mutex;
    MediaKeyStatus m_Status = kMediaKeyStatusUnknown;
    std::string m_Error;
    MovieInfo m_Info;
    std::thread m_Loader;
};

enum PlayerItemStatus
{
    kPlayerItemStatusUnknown = 0,
    kPlayerItemStatusReadyToPlay = 1,
    kPlayerItemStatusFailed = 2,
};

class PlayerItem
{
public:
    explicit PlayerItem(std::shared_ptr<MovieAsset> asset);
    ~PlayerItem();
    const std::shared_ptr<MovieAsset>& Asset() const { return m_Asset; }
    PlayerItemStatus Status() const { return m_Status; }
    const std::string& Error() const { return m_Error; }
    CMTime Duration() const { return m_Asset->Info().duration; }
    // Called with the status now and at every change; one observer.
    void ObserveStatus(std::function<void(PlayerItemStatus)> observer);
    void StopObservingStatus() { m_StatusObserver = nullptr; }
    // The audio mix: one volume for every audio track (1 by default).
    void SetAudioMixVolume(float volume) { m_Volume = volume; }
    float AudioMixVolume() const { return m_Volume; }

private:
    std::shared_ptr<MovieAsset> m_Asset;
    PlayerItemStatus m_Status = kPlayerItemStatusUnknown;
    std::string m_Error;
    std::function<void(PlayerItemStatus)> m_StatusObserver;
    std::shared_ptr<bool> m_Alive;
    float m_Volume = 1.0f;
};

class MediaPlayer
{
public:
    explicit MediaPlayer(std::shared_ptr<PlayerItem> item);
    const std::shared_ptr<PlayerItem>& CurrentItem() const { return m_Item; }
    void ReplaceCurrentItem(std::shared_ptr<PlayerItem> item);
    // Called with the current item now and at every change; one observer.
    void ObserveCurrentItem(std::function<void(PlayerItem*)> observer);
    void StopObservingCurrentItem() { m_ItemObserver = nullptr; }

    float Rate() const { return m_Rate; }
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    // The time now, held at the item's duration; reaching it stops the player and posts the end.
    CMTime CurrentTime();
    void SeekToTime(CMTime time);
    bool allowsExternalPlayback = true;

private:
    double ElapsedSeconds() const;
    std::shared_ptr<PlayerItem> m_Item;
    std::function<void(PlayerItem*)> m_ItemObserver;
    float m_Rate = 0.0f;
    double m_StartSeconds = 0.0; // item time when the rate last changed
    double m_ClockAtStart = 0.0;
    bool m_EndPosted = false;
};
