/*
 * Holds a flat list of halo records and turns it into one triangle strip for each camera that
 * renders. Components add, update and remove records by handle. At draw time BuildVertices moves
 * each record into camera space, drops those out of range or on hidden layers, and writes the rest
 * into a dynamic vertex chunk, which is drawn with an identity view matrix.
 */
#include "Runtime/Rendering/HaloManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(HaloManager)

namespace
{
constexpr int kHaloRenderQueue = 3000;

// Each channel × (k + 1) / 256, two channels at a time.
ColorRGBA32 HaloFadedColor(ColorRGBA32 color, uint32_t k)
{
    // Each 8-bit channel gets a 16-bit lane to grow in: the largest product, 255 × 256 = 65280,
    // still fits, so nothing carries into the neighbour. That holds for k up to 255, which leaves
    // the colour as it was; k = 0 turns every channel to 0.
    const uint32_t packed = color.GetPacked();
    const uint32_t evens = (((packed & 0x00FF00FFu) * (k + 1)) >> 8) & 0x00FF00FFu;
    const uint32_t odds = ((((packed >> 8) & 0x00FF00FFu) * (k + 1)) >> 8) & 0x00FF00FFu;
    return ColorRGBA32::FromPacked(evens | (odds << 8));
}
}

HaloManager* GetHaloManagerPtr()
{
    return static_cast<HaloManager*>(PeekGameManagerSlot(kHaloManagerSlot));
}

Material* GetHaloMaterial()
{
    static int32_t s_MaterialID = 0;
    return BuiltinShaderMaterial(s_MaterialID, "Hidden/Internal-Halo");
}

HaloManager::~HaloManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(*this);
}

void HaloManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    RenderManager& manager = RenderManagerInstance();
    // Removing first keeps a single registration when AfterLoad runs more than once.
    manager.RemoveCameraRenderable(*this);
    manager.AddCameraRenderable(*this, kHaloRenderQueue);
}

int HaloManager::AddHalo()
{
    HaloRecord record;
    // Removal keeps the list in order, so the last handle is the highest and one more is unique
    // among live records: after 1, 2, 5 comes 6. Starting at 1 leaves 0 to mean no record. The
    // handle of a removed last record is given out again, so its owner must forget it.
    record.handle = m_Records.empty() ? 1 : m_Records.back().handle + 1;
    m_Records.push_back(record);
    return record.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask)
{
    // An unknown handle matches no record and changes nothing.
    for (HaloRecord& record : m_Records)
        if (record.handle == handle)
        {
            record.position = position;
            record.color = color;
            record.size = size;
            record.layerMask = layerMask;
            return;
        }
}

void HaloManager::RemoveHalo(int handle)
{
    m_Records.erase(std::remove_if(m_Records.begin(), m_Records.end(),
                                   [handle](const HaloRecord& record) { return record.handle == handle; }),
                    m_Records.end());
}

int HaloManager::BuildVertices(const HaloRecord* records, int count, const Matrix4x4f& worldToCamera,
                               uint32_t cullingMask, FlareVertex* out)
{
    // Counts halos written, not records read, so skipped ones leave no gap in the output. The
    // caller's buffer must still have room for count × 21 vertices.
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const HaloRecord& record = records[i];
        const float s = record.size;
        const Vector3f v = worldToCamera.MultiplyPoint3(record.position);
        // At least its own size in front of the camera (a size or place that is not a number never is).
        if (!(v.z <= -s) || (record.layerMask & cullingMask) == 0)
            continue;
        ColorRGBA32 color = record.color;
        // Between one and two sizes away the halo fades. At z = -1.5 s, k is 382.5 - 255 + 0.5 =
        // 128, about half strength; at -s it is 0 and at -2 s it is 255. A size of 0 never gets to
        // the division, since z is then at most 0 and fails this test.
        if (v.z > -2.0f * s)
        {
            const int k = int(-255.0f * v.z / s - 255.0f + 0.5f);
            color = HaloFadedColor(color, uint32_t(std::clamp(k, 0, 255)));
        }
        // The camera looks along negative z, so adding a third of the size brings the centre
        // nearer than the rim.
        const FlareVertex c = {Vector3f(v.x, v.y, v.z + 0.333f * s), color, 0.5f, 0.5f};
        const FlareVertex rim[8] = {
            {Vector3f(v.x - s, v.y, v.z), color, 0.0f, 0.5f},     {Vector3f(v.x - s, v.y - s, v.z), color, 0.0f, 0.0f},
            {Vector3f(v.x, v.y - s, v.z), color, 0.5f, 0.0f},     {Vector3f(v.x + s, v.y - s, v.z), color, 1.0f, 0.0f},
            {Vector3f(v.x + s, v.y, v.z), color, 1.0f, 0.5f},     {Vector3f(v.x + s, v.y + s, v.z), color, 1.0f, 1.0f},
            {Vector3f(v.x, v.y + s, v.z), color, 0.5f, 1.0f},     {Vector3f(v.x - s, v.y + s, v.z), color, 0.0f, 1.0f},
        };
        // c, c, L, c, BL, ..., c, TL, c, L, c, c: a fan of eight triangles, joined to its neighbours
        // by the doubled centres.
        FlareVertex* vertex = out + written * kVerticesPerHalo;
        *vertex++ = c;
        // Nine pairs for eight corners: the last wraps to corner 0 and closes the ring. With one
        // centre before and two after, that makes 1 + 18 + 2 = 21 vertices.
        for (int corner = 0; corner <= 8; ++corner)
        {
            *vertex++ = c;
            *vertex++ = rim[corner % 8];
        }
        *vertex++ = c;
        *vertex++ = c;
        ++written;
    }
    return written;
}

void HaloManager::RenderRenderable(const CameraCullResults& results)
{
    GfxDevice* device = CurrentGfxDevice();
    Camera* camera = RenderManagerInstance().GetCurrentCamera();
    if (m_Records.empty() || device == nullptr || camera == nullptr || results.replacementShader.Resolve() != nullptr)
        return;
    Material* material = GetHaloMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr)
        return;
    // The cap counts records before any visibility test: 3120 × 21 = 65520 vertices at most.
    const int n = std::min(int(m_Records.size()), kMaxHalos);
    DynamicVBO& buffer = device->GetDynamicVBO();
    void* chunk = nullptr;
    if (!buffer.GetChunk(kFlareVertexChannels, uint32_t(n * kVerticesPerHalo), 0, kDynamicDrawStrip, &chunk,
                         nullptr))
        return;
    const int written = BuildVertices(m_Records.data(), n, camera->GetWorldToCameraMatrix(), camera->GetCullingMask(),
                                      static_cast<FlareVertex*>(chunk));
    // Space was asked for n halos, but only the vertices really written are handed over.
    buffer.ReleaseChunk(uint32_t(written * kVerticesPerHalo), 0);
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    // The vertices are in camera space already, so the view must not be applied again. Both saved
    // matrices go back afterwards for whatever is drawn next.
    device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
    if (const VertexChannelAssigns* channels = material->SetPassWithShader(0, shader, 0))
        buffer.DrawChunk(*channels);
    device->SetViewMatrix(savedView.GetPtr());
    device->SetWorldMatrix(savedWorld.GetPtr());
}

void RegisterClassCallbacks_HaloManager()
{
    RegisterClassCallbacks(HaloManager::kClassID, &HaloManager::RegisterClass, nullptr, nullptr, nullptr);
}
