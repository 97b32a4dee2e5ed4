/*
 * Takes a movie from a URL to a running playback clock; no frame is decoded here. The asset opens
 * the file on its own thread and stores status, error and info. The item reads that status once,
 * on a later run-loop turn, so loading must have ended by then for it to become ready. The player
 * has no timer: it works out its time from a start position, a clock reading and the rate, and
 * notices the end only when CurrentTime is called.
 */
#include "Platform/Video/MediaPlayer.h"

#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/System/MonotonicClock.h"

const char* const kPlayerItemDidPlayToEndNotification = "AVPlayerItemDidPlayToEndTimeNotification";
const char* const kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

namespace
{
const char* const kFileScheme = "file://";
const int32_t kPlayerTimescale = 1000000;

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}
}

std::shared_ptr<MovieAsset> MovieAsset::Make(const std::string& url)
{
    for (const char* scheme : {kFileScheme, "http://", "https://"})
        if (StartsWith(url, scheme) && url.size() > std::string(scheme).size())
            return std::shared_ptr<MovieAsset>(new MovieAsset(url));
    return nullptr;
}

MovieAsset::~MovieAsset()
{
    // The loading thread writes to this object's members, so it is joined before they go.
    WaitUntilLoaded();
}

bool MovieAsset::IsFileURL() const
{
    return StartsWith(m_URL, kFileScheme);
}

std::string MovieAsset::Path() const
{
    return IsFileURL() ? m_URL.substr(std::string(kFileScheme).size()) : std::string();
}

void MovieAsset::LoadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    // Assigning to a std::thread that is still joinable ends the process, so an earlier load is
    // joined first.
    WaitUntilLoaded();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status = kMediaKeyStatusLoading;
    }
    m_Loader = std::thread([this, completion] {
        std::string error;
        std::unique_ptr<MovieFile> movie;
        if (IsFileURL())
            movie = MovieFile::Open(Path(), error);
        else
            error = "only files can be read on this machine: " + m_URL;
        {
            // The file was opened without the lock, so StatusOfValue does not block during a slow
            // open.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Status = movie != nullptr ? kMediaKeyStatusLoaded : kMediaKeyStatusFailed;
            m_Error = error;
            if (movie != nullptr)
                m_Info = movie->Info();
        }
        // Called after the lock is released: completion may call StatusOfValue, which takes the
        // same non-recursive mutex.
        completion();
    });
}

MediaKeyStatus MovieAsset::StatusOfValue(const std::string&, std::string* error) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (error != nullptr)
        *error = m_Error;
    return m_Status;
}

void MovieAsset::WaitUntilLoaded()
{
    // A thread cannot join itself, so a call made from within completion returns at once.
    if (m_Loader.joinable() && m_Loader.get_id() != std::this_thread::get_id())
        m_Loader.join();
}

PlayerItem::PlayerItem(std::shared_ptr<MovieAsset> asset) : m_Asset(std::move(asset)), m_Alive(std::make_shared<bool>(true))
{
    // The platform reports readiness later, never inside the call that made the item.
    std::weak_ptr<bool> alive = m_Alive;
    // The item may be destroyed before this turn. m_Alive dies with it, and the expired weak
    // pointer keeps the lambda from touching a dangling this.
    RunLoopPerformLater([this, alive] {
        if (alive.expired())
            return;
        const bool playable = m_Asset->StatusOfValue("playable", &m_Error) == kMediaKeyStatusLoaded && m_Asset->Playable();
        m_Status = playable ? kPlayerItemStatusReadyToPlay : kPlayerItemStatusFailed;
        // A file that opened but has no decodable track leaves no error text, so one is supplied.
        if (!playable && m_Error.empty())
            m_Error = "the item cannot be played";
        if (m_StatusObserver)
            m_StatusObserver(m_Status);
    });
}

PlayerItem::~PlayerItem() = default;

void PlayerItem::ObserveStatus(std::function<void(PlayerItemStatus)> observer)
{
    m_StatusObserver = std::move(observer);
    if (m_StatusObserver)
        m_StatusObserver(m_Status);
}

MediaPlayer::MediaPlayer(std::shared_ptr<PlayerItem> item) : m_Item(std::move(item))
{
}

void MediaPlayer::ReplaceCurrentItem(std::shared_ptr<PlayerItem> item)
{
    m_Item = std::move(item);
    // The rate is kept, so a playing player goes straight on with the new item, which can post its
    // own end.
    SeekToTime(CMTimeZero());
    if (m_ItemObserver)
        m_ItemObserver(m_Item.get());
}

void MediaPlayer::ObserveCurrentItem(std::function<void(PlayerItem*)> observer)
{
    m_ItemObserver = std::move(observer);
    if (m_ItemObserver)
        m_ItemObserver(m_Item.get());
}

double MediaPlayer::ElapsedSeconds() const
{
    // From 2 s at rate 0.5, 4 s of clock give 4 s. At rate 0 the result stays at m_StartSeconds.
    return m_StartSeconds + (GetMachTimeSeconds() - m_ClockAtStart) * static_cast<double>(m_Rate);
}

void MediaPlayer::SetRate(float rate)
{
    // The time so far must be taken with the old rate and clock reading before either changes.
    // Going from rate 1 to 2 at 3 s makes 3 the new start, and one second later the time is 5.
    m_StartSeconds = m_Rate != 0.0f ? ElapsedSeconds() : m_StartSeconds;
    m_ClockAtStart = GetMachTimeSeconds();
    // Only a start from rest allows another end post; a change from 1 to 2 does not.
    if (rate != 0.0f && m_Rate == 0.0f)
        m_EndPosted = false;
    m_Rate = rate;
}

CMTime MediaPlayer::CurrentTime()
{
    double seconds = ElapsedSeconds();
    const CMTime duration = m_Item != nullptr ? m_Item->Duration() : CMTime{};
    // With no item or an invalid duration there is no end to hold at, and time runs on.
    if (CMTimeIsValid(duration) && seconds >= CMTimeGetSeconds(duration))
    {
        seconds = CMTimeGetSeconds(duration);
        m_Rate = 0.0f;
        m_StartSeconds = seconds;
        if (!m_EndPosted)
        {
            m_EndPosted = true;
            // A weak pointer keeps the pending post from prolonging the item's life; if the item
            // is gone by then, nothing is posted.
            std::weak_ptr<PlayerItem> item = m_Item;
            RunLoopPerformLater([item] {
                if (std::shared_ptr<PlayerItem> ended = item.lock())
                    NotificationCenter::Default().Post(kPlayerItemDidPlayToEndNotification, ended.get());
            });
        }
    }
    return CMTimeMakeWithSeconds(seconds, kPlayerTimescale);
}

void MediaPlayer::SeekToTime(CMTime time)
{
    // An invalid time reads as 0 seconds, so it seeks to the start.
    m_StartSeconds = CMTimeGetSeconds(time);
    m_ClockAtStart = GetMachTimeSeconds();
    m_EndPosted = false;
}
