/*
 * Keeps the screen's state and turns requests for a new resolution into one change per frame. A
 * request is only stored; ApplyRequestedResolution later hands it to the virtual
 * SetResolutionImmediate and clears it. That function is empty in the base class, so the real
 * change is the work of a platform's derived manager. The single instance is owned by a pointer in
 * this file, and callers must expect null outside its lifetime.
 */
#include "Runtime/PlayerLoop/Player/ScreenManager.h"

#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/PlayerLoop/Player/LowerResBlitTexture.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"

namespace
{
std::unique_ptr<ScreenManager> s_ScreenManager;
// Kept outside the manager, so it survives when the manager is replaced or released.
void (*s_AttemptRotationToDeviceOrientation)() = nullptr;

// Marks an empty request field. Zero could not serve, since 0 in the full-screen field is a real
// request for a window.
const int kNotRequested = -1;
}

ScreenManager::ScreenManager()
    : m_RequestedWidth(kNotRequested), m_RequestedHeight(kNotRequested), m_RequestedFullscreen(kNotRequested),
      m_RequestedRefreshRate(kNotRequested), m_AllowCursorLock(true), m_CursorInsideWindow(false),
      m_IsFullscreen(false), m_Width(0), m_Height(0), m_AutorotationMask(0), m_ScreenOrientation(kPortrait),
      m_RequestedOrientation(0)
{
}

// Defined here because the header only forward-declares LowerResBlitTexture, while this file
// includes its definition.
ScreenManager::~ScreenManager() = default;

LowerResBlitTexture& ScreenManager::GetLowerResBlitTexture()
{
    // The reference is good only while the object lives, so callers fetch it again instead of
    // keeping it.
    if (LowerResBlitTexture* texture = m_LowerResBlitTexture.Get())
        return *texture;
    auto* texture = CreateObjectFromCode<LowerResBlitTexture>(kMemBaseObject, kAfterLoadCloned);
    texture->SetHideFlags(kHideAndDontSave);
    m_LowerResBlitTexture.Reset(texture);
    return *texture;
}

// Replaces all four fields, so the last request before the end of the frame wins and nothing of an
// earlier one is merged in.
void ScreenManager::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyRequestedResolution()
{
    bool applied = false;
    // A size needs both dimensions: a request of 1280, -1, -1, -1 applies nothing and stays
    // pending. A request of 1280, 720, 1, 60 goes out whole, with full screen true.
    if (m_RequestedWidth != kNotRequested && m_RequestedHeight != kNotRequested)
    {
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullscreen == 1, m_RequestedRefreshRate);
        // Clearing the full-screen field as well keeps the next block from applying the same
        // request twice.
        m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = kNotRequested;
        applied = true;
    }
    if (m_RequestedFullscreen != kNotRequested)
    {
        SetFullscreenImmediate(m_RequestedFullscreen != 0);
        m_RequestedFullscreen = kNotRequested;
        // True means a request was consumed, even when the full-screen state already matched and
        // nothing changed.
        applied = true;
    }
    return applied;
}

void ScreenManager::SetResolutionImmediate(int, int, bool, int)
{
}

std::vector<ScreenResolution> ScreenManager::GetResolutions() const
{
    return {};
}

// Reads the size through the virtual getters, so a derived manager's own size is reported. The
// base knows no refresh rate and gives 0.
ScreenResolution ScreenManager::GetCurrentResolution() const
{
    return {GetWidth(), GetHeight(), 0};
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetScreenSize(float width, float height)
{
    // Adding a half and truncating rounds: 719.6 becomes 720 and 719.4 becomes 719. This holds for
    // sizes that are not negative.
    m_Width = static_cast<int>(static_cast<unsigned>(width + 0.5f));
    m_Height = static_cast<int>(static_cast<unsigned>(height + 0.5f));
}

void ScreenManager::SetAutorotationAllowed(int orientationBit, bool allowed)
{
    // With a mask of 1, allowing bit 8 gives 9; then disallowing bit 1 leaves 8.
    if (allowed)
        m_AutorotationMask |= static_cast<unsigned>(orientationBit);
    else
        m_AutorotationMask &= ~static_cast<unsigned>(orientationBit);
    if (s_AttemptRotationToDeviceOrientation != nullptr)
        s_AttemptRotationToDeviceOrientation();
}

void ScreenManager::RequestCurrentResolutionAgain()
{
    ScreenResolution current = GetCurrentResolution();
    // Pending fields win, so an unapplied change is not lost. With only full screen 0 pending on a
    // 1920 by 1080 screen, the new request is 1920, 1080, 0 and the current refresh rate.
    auto pendingOr = [](int requested, int fallback) { return requested != kNotRequested ? requested : fallback; };
    RequestResolution(pendingOr(m_RequestedWidth, current.width), pendingOr(m_RequestedHeight, current.height),
                      pendingOr(m_RequestedFullscreen, IsFullscreen() ? 1 : 0),
                      pendingOr(m_RequestedRefreshRate, current.refreshRate));
}

void ScreenManager::SetFullscreenImmediate(bool fullscreen)
{
    // Keeps the current size and passes 0 as the refresh rate.
    if (fullscreen != IsFullscreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Withdrawing permission releases a held lock at once; granting it again does not lock the
    // cursor.
    if (!allow)
        SetCursorLock(false);
}

void ScreenManager::InitAutorotationFromPlayerSettings()
{
    PlayerSettings* settings = PeekPlayerSettings();
    if (settings == nullptr)
        return;
    // The settings list landscape right before landscape left; the bits the other way round.
    const int bitsBySetting[] = {kAutorotateToPortrait, kAutorotateToPortraitUpsideDown, kAutorotateToLandscapeRight,
                                 kAutorotateToLandscapeLeft};
    // The platform's rotation callback, when set, runs after each of the four settings.
    for (int setting = 0; setting < 4; ++setting)
        SetAutorotationAllowed(bitsBySetting[setting], settings->IsAutorotationAllowed(setting));
}

void ScreenManager::ApplyDefaultOrientation(int setting)
{
    const int orientationBySetting[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    // Setting 2 requests kLandscapeRight, which is 4. Anything outside 0 to 3 leaves the earlier
    // request as it was.
    if (setting >= 0 && setting < 4)
        RequestOrientation(orientationBySetting[setting]);
}

ScreenManager* GetScreenManager()
{
    return s_ScreenManager.get();
}

void InitScreenManager(std::unique_ptr<ScreenManager> manager)
{
    // An already installed manager is destroyed when the new one takes its place, so pointers from
    // GetScreenManager must not be kept across this call.
    s_ScreenManager = manager != nullptr ? std::move(manager) : std::make_unique<ScreenManager>();
}

void ReleaseScreenManager()
{
    s_ScreenManager.reset();
}

void SetAttemptRotationToDeviceOrientation(void (*attempt)())
{
    s_AttemptRotationToDeviceOrientation = attempt;
}
