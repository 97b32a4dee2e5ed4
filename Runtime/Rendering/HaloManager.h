#pragma once
// HaloManager: the scene's halos (Halo components and lights drawing one). A camera renderable at
// queue 3000, it draws every halo the camera sees as one triangle strip of small screen-facing
// discs with "Hidden/Internal-Halo".

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Rendering/RenderManager.h"

#include <cstdint>
#include <vector>

struct HaloRecord
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f); // world space
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
    float size = 1.0f;
    int32_t handle = 0;
    uint32_t layerMask = 1;
};

struct FlareVertex;

class HaloManager : public LevelGameManager, public Renderable
{
    OVRIN_DECLARE_OBJECT_CLASS(HaloManager, LevelGameManager, 127)
public:
    using Super::Super;
    // Leaves the camera renderables.
    ~HaloManager() override;

    static constexpr int kMaxHalos = 3120; // what one chunk holds
    static constexpr int kVerticesPerHalo = 21;

    void AfterLoad(int mode) override;
    void RenderRenderable(const CameraCullResults& results) override;

    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask);
    void RemoveHalo(int handle);
    const std::vector<HaloRecord>& GetRecords() const { return m_Records; }

    // Writes the 21 strip vertices of the halos the camera sees, the first n records at most;
    // answers how many halos were written.
    static int BuildVertices(const HaloRecord* records, int count, const Matrix4x4f& worldToCamera,
                             uint32_t cullingMask, FlareVertex* vertices);

private:
    std::vector<HaloRecord> m_Records;
};

// The scene's halo manager, or null.
HaloManager* GetHaloManagerPtr();
// The halo material, made on first need; null without the shader.
class Material;
Material* GetHaloMaterial();

void RegisterClassCallbacks_HaloManager();
