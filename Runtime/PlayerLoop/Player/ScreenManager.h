#pragma once
// ScreenManager: the engine's view of the screen (size, full-screen state, orientation and allowed
// autorotation, cursor state) and a pending resolution request applied at the end of a frame. The
// platform derives its own from this base; exactly one exists while the engine runs.

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"

#include <memory>
#include <vector>

class LowerResBlitTexture;

struct ScreenResolution
{
    int width;
    int height;
    int refreshRate;
};

enum ScreenOrientation
{
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Autorotation mask bits: 1 shifted left by orientation - 1.
enum AutorotationBit
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();

    // Stores the request; -1 in a field means nothing requested.
    virtual void RequestResolution(int width, int height, int fullscreen, int refreshRate);
    // End of frame: applies a pending size (with its full-screen state) or a full-screen change
    // alone; true when either was applied.
    virtual bool ApplyRequestedResolution();
    virtual void SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual std::vector<ScreenResolution> GetResolutions() const;
    virtual ScreenResolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetCursorLock() const { return false; }
    virtual void SetCursorLock(bool) {}
    virtual bool GetReservedFlagA() const { return true; }
    virtual void SetReservedFlagA(bool) {}
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int) {}
    virtual bool GetReservedFlagB() const { return true; }
    virtual void SetReservedFlagB(bool) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    // Stores the flag and re-applies the cursor visibility.
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    // Whether the output shows a picture per eye; no platform of ours does.
    virtual bool IsStereoscopic() const { return false; }
    virtual bool IsFullscreen() const { return m_IsFullscreen; }
    virtual bool ReservedQueryA() const { return false; }
    virtual bool ReservedQueryB() const { return false; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
    // Rounds each size to the nearest integer.
    virtual void SetScreenSize(float width, float height);
    // Sets or clears one AutorotationBit, then asks the platform to follow the device.
    virtual void SetAutorotationAllowed(int orientationBit, bool allowed);

    // Requests the pending resolution, or the current one where nothing is pending, so the display
    // surface is rebuilt (after a change of multisampling or vertical sync).
    void RequestCurrentResolutionAgain();
    // Changes the full-screen state only when it differs.
    void SetFullscreenImmediate(bool fullscreen);
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    unsigned GetAutorotationMask() const { return m_AutorotationMask; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }

    // Start-up orientation from the player settings.
    void InitAutorotationFromPlayerSettings();
    // Made on first use (and again when something destroyed it); destroyed with the screen manager.
    LowerResBlitTexture& GetLowerResBlitTexture();
    // The player settings' default orientation (0 portrait, 1 upside down, 2 landscape right,
    // 3 landscape left) as a request; other values request nothing.
    void ApplyDefaultOrientation(int setting);

protected:
    int m_RequestedWidth;
    int m_RequestedHeight;
    int m_RequestedFullscreen;
    int m_RequestedRefreshRate;
    bool m_AllowCursorLock;
    bool m_CursorInsideWindow;
    bool m_IsFullscreen;
    int m_Width;
    int m_Height;
    unsigned m_AutorotationMask;
    int m_ScreenOrientation;
    int m_RequestedOrientation;
    // Hidden, made on first use; a destroy of every object (the shutdown's) may take it first.
    OwnedObject<LowerResBlitTexture> m_LowerResBlitTexture;
};

// The one screen manager; null before InitScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManager();
// Installs the platform's screen manager, or the base one when given none.
void InitScreenManager(std::unique_ptr<ScreenManager> manager = nullptr);
void ReleaseScreenManager();
// The platform's answer to an autorotation change; null when the platform has none.
void SetAttemptRotationToDeviceOrientation(void (*attempt)());
