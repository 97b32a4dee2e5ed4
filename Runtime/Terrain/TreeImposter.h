#pragma once
// TreeImposter: one render texture holding a picture of every tree prototype of a terrain, side by
// side in full-height strips, drawn by a hidden orthographic camera from the viewing angle of the
// camera being rendered. Far trees are billboards cut from it. It is drawn again only when that
// angle turns by a tenth of a degree or more, or when the device lost the texture.

#include <cstdint>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Rect.h"

class Camera;
class GameObject;
class RenderTexture;
class TreeDatabase;
struct TreePrototypeData;

class TreeImposter
{
public:
    static constexpr int kCellHeight = 256;
    static constexpr int kMaximumWidth = 2048;
    // Radians the viewing angle must turn before the pictures are drawn again (0.1 degree).
    static constexpr float kRedrawAngle = 0.0017453292f;

    explicit TreeImposter(TreeDatabase& database);
    ~TreeImposter();
    TreeImposter(const TreeImposter&) = delete;
    TreeImposter& operator=(const TreeImposter&) = delete;

    // The texture width for the prototypes' aspects (each capped at 1), and their strips inset by a
    // pixel on either side; a width of 0 without prototypes.
    static int LayOut(const std::vector<float>& aspectRatios, std::vector<Rectf>& areas);
    // The two camera-angle factors of a pitch in radians: 1 - cos(pitch), and the billboards'
    // tilt towards the camera, 0.1 at least.
    static void ComputeBillboardTilt(float pitch, float& first, float& second);
    // Whether an angle pair differs from the last drawn one by at least kRedrawAngle (wrapped
    // into (-pi, pi]); always for a last angle of +infinity.
    static bool ViewAngleMoved(float lastPitch, float lastYaw, float pitch, float yaw);

    // Draws the pictures again when the camera's angle moved; true when the texture object was
    // replaced (the colour space changed), so that the caller hands the new one to its material.
    bool UpdateForCamera(Camera& camera);
    void ComputeBillboardTilt(float& first, float& second) const { ComputeBillboardTilt(m_LastPitch, first, second); }

    bool IsActive() const { return m_Active; }
    const std::vector<Rectf>& GetAreas() const { return m_Areas; }
    RenderTexture* GetTexture() const;
    Camera* GetCamera() const;
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
    float GetLastPitch() const { return m_LastPitch; }
    float GetLastYaw() const { return m_LastYaw; }

private:
    void DrawPrototype(Camera& camera, const Rectf& area, const TreePrototypeData& prototype);

    TreeDatabase* m_Database;
    std::vector<Rectf> m_Areas;
    // Held by instance ID: anything may destroy an object; both are owned and destroyed here.
    PPtr<GameObject> m_CameraObject;
    PPtr<RenderTexture> m_Texture;
    bool m_Active = false;
    float m_LastPitch;
    float m_LastYaw;
    Matrix4x4f m_CameraToWorld;
};

// A render texture of the imposter's kind: colour and depth, sRGB in a linear project, mip-mapped
// where the device filters them.
RenderTexture* CreateImposterRenderTexture(int width, int height);
