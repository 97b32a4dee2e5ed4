/*
 * Keeps the flare sources of the world and draws them for one camera at a time. A source takes a
 * slot with AddFlare, fills it with UpdateFlare and gives it up with DeleteFlare; the slot indexes
 * both the records and the brightness list of each registered camera, so these grow together. The
 * rendering hook calls RenderFlares, which first fades the current camera's values through
 * UpdateVisibility and then builds the quads of the flares still above zero into one dynamic
 * chunk. A camera without a brightness list draws no flares.
 */
#include "Runtime/Rendering/FlareManager.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDirectionalFlareRayLength = 10000.0f;

bool FlareInsideViewport(const Vector3f& viewport) { return viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f; }

void RenderFlaresOfCurrentCamera()
{
    FlareManager::Get().RenderFlares();
}
}

FlareManager& FlareManager::Get()
{
    static FlareManager s_Manager;
    return s_Manager;
}

int FlareManager::AddFlare()
{
    for (size_t slot = 0; slot < m_Records.size(); ++slot)
        if (!m_Records[slot].used)
        {
            m_Records[slot].used = true;
            // A reused slot still holds the previous source's brightness in each camera's list, so
            // it is zeroed and the new flare fades in from nothing.
            for (auto& entry : m_Brightness)
                entry.second[slot] = 0.0f;
            return int(slot);
        }
    m_Records.emplace_back();
    for (auto& entry : m_Brightness)
        entry.second.push_back(0.0f);
    return int(m_Records.size() - 1);
}

void FlareManager::UpdateFlare(int slot, const Flare* flare, const Vector3f& positionOrDirection, bool directional,
                               float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask,
                               uint32_t ignoreLayers)
{
    if (slot < 0 || size_t(slot) >= m_Records.size())
        return;
    FlareRecord& record = m_Records[size_t(slot)];
    // Only the instance ID is kept, so the record holds no pointer to the asset; RenderFlares
    // resolves the ID at each draw.
    record.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    record.position = positionOrDirection;
    record.directional = directional;
    record.brightness = brightness;
    record.color = color;
    record.fadeSpeed = fadeSpeed;
    record.layerMask = layerMask;
    record.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int slot)
{
    // The record stays in place because the other sources hold their slots as indices; AddFlare
    // hands this one out again.
    if (slot >= 0 && size_t(slot) < m_Records.size())
        m_Records[size_t(slot)].used = false;
}

void FlareManager::AddCamera(const Camera& camera)
{
    // One zero per existing record; adding a camera again restarts its fades.
    m_Brightness[camera.GetInstanceID()].assign(m_Records.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera& camera)
{
    m_Brightness.erase(camera.GetInstanceID());
}

// A null result doubles as the test for a camera that is not registered. The pointer stays good
// until the camera is removed or Clear runs, as a map does not move its entries.
std::vector<float>* FlareManager::FindBrightness(const Camera& camera)
{
    auto found = m_Brightness.find(camera.GetInstanceID());
    return found != m_Brightness.end() ? &found->second : nullptr;
}

void FlareManager::Clear()
{
    m_Records.clear();
    m_Brightness.clear();
    m_MaterialID = 0;
}

void FlareManager::UpdateVisibility(Camera& camera)
{
    std::vector<float>* values = FindBrightness(camera);
    if (values == nullptr)
        return;
    // Outside play a whole unit stands in for the frame time: with a fade speed of 3 the step is
    // 3, so the value reaches its target at once.
    float frameStep = 1.0f;
    if (IsWorldPlaying())
        if (const auto* time = static_cast<const TimeManager*>(PeekGameManagerSlot(kTimeManagerSlot)))
            frameStep = time->GetDeltaTime();
    const Vector3f eye = camera.GetTransformPosition();
    for (size_t slot = 0; slot < m_Records.size() && slot < values->size(); ++slot)
    {
        const FlareRecord& record = m_Records[slot];
        // A new record has all bits set in both masks, which leaves 0 here, so it is passed over
        // until UpdateFlare gives it real masks.
        if (!record.used || (record.layerMask & ~record.ignoreLayers) == 0)
            continue;
        const float step = record.fadeSpeed * frameStep;
        float target = 0.0f;
        Vector3f rayDirection;
        float rayLength;
        if (record.directional)
        {
            // The source lies opposite its forward axis, where the flare is drawn.
            rayDirection = -record.position;
            rayLength = kDirectionalFlareRayLength;
            if (FlareInsideViewport(camera.WorldToViewportPoint(eye + rayDirection)))
                target = 1.0f;
        }
        else
        {
            const Vector3f viewport = camera.WorldToViewportPoint(record.position);
            const Vector3f toSource = record.position - eye;
            rayLength = Magnitude(toSource);
            // At distance 0 there is no direction to normalise; a fixed unit axis avoids the
            // division by zero.
            rayDirection = rayLength > 0.0f ? toSource / rayLength : Vector3f(0.0f, 0.0f, 1.0f);
            if (viewport.z < camera.GetFar() && FlareInsideViewport(viewport))
                target = 1.0f;
        }
        // The ray is cast only for sources inside the viewport. Without a raycast interface
        // nothing blocks them.
        if (target > 0.0f)
            if (IRaycast* raycast = GetIRaycast())
            {
                RayHit hit;
                if (raycast->Raycast(eye, rayDirection, rayLength, ~record.ignoreLayers, hit))
                    target = 0.0f;
            }
        // With a fade speed of 3 and frames of 0.02 seconds the step is 0.06: 17 frames to reach
        // 1, 34 frames to return to 0.
        float& value = (*values)[slot];
        // Fading out takes twice as long as fading in.
        if (target > value)
            value = std::min(value + step, 1.0f);
        else if (target < value)
            value = std::max(value - step * 0.5f, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Camera* camera = RenderManagerInstance().GetCurrentCamera();
    GfxDevice* device = CurrentGfxDevice();
    if (camera == nullptr || device == nullptr || FindBrightness(*camera) == nullptr)
        return;
    UpdateVisibility(*camera);
    Material* material = BuiltinShaderMaterial(m_MaterialID, "Hidden/Internal-Flare");
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr)
        return;
    const std::vector<float>& values = *FindBrightness(*camera);

    // Every drawn flare goes into one chunk: count the elements first.
    struct Drawn
    {
        size_t slot;
        Flare* flare;
    };
    std::vector<Drawn> drawn;
    uint32_t elementCount = 0;
    for (size_t slot = 0; slot < m_Records.size() && slot < values.size(); ++slot)
    {
        const FlareRecord& record = m_Records[slot];
        // The negated test also skips a brightness that is not a number.
        if (!record.used || !(values[slot] > 0.0f))
            continue;
        Flare* flare = ResolveInstanceIDAs<Flare>(record.flare);
        if (flare == nullptr || flare->m_FlareTexture.Resolve() == nullptr || flare->m_Elements.empty())
            continue;
        drawn.push_back({slot, flare});
        elementCount += uint32_t(flare->m_Elements.size());
    }
    if (drawn.empty())
        return;

    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    // The quads are built in view space, so the view matrix has to be the identity while they are
    // drawn.
    device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    const float nearPlane = camera->GetNear();
    Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal();
    const VertexChannelAssigns* channels = nullptr;
    DynamicVBO& buffer = device->GetDynamicVBO();
    void* chunk = nullptr;
    if (buffer.GetChunk(kFlareVertexChannels, 4 * elementCount, 0, kDynamicDrawQuads, &chunk, nullptr))
    {
        FlareVertex* vertices = static_cast<FlareVertex*>(chunk);
        const Texture* previous = nullptr;
        for (const Drawn& entry : drawn)
        {
            const FlareRecord& record = m_Records[entry.slot];
            Texture* texture = entry.flare->m_FlareTexture.Resolve();
            // A directional source has a forward axis instead of a place. Its flare is put
            // opposite that axis, at twice the near distance from the eye when the axis has unit
            // length: a near plane of 0.3 gives 0.6, which is beyond the near plane for a source
            // straight ahead.
            const Vector3f view = record.directional
                                      ? -worldToCamera.MultiplyVector3(record.position * (2.0f * nearPlane))
                                      : worldToCamera.MultiplyPoint3(record.position);
            if (texture != previous)
            {
                if (global != nullptr)
                    global->SetTexture(Fragmora::PropertyID("_FlareTexture"), Fragmora::TexEnvTextureOrNull(texture));
                channels = material->SetPassWithShader(0, shader, 0);
                previous = texture;
            }
            entry.flare->BuildVertices(view, record.brightness * values[entry.slot], record.color, vertices);
            // Steps by exactly what BuildVertices wrote, so that the last quad ends at the 4 *
            // elementCount vertices asked for.
            vertices += entry.flare->m_Elements.size() * 4;
        }
        buffer.ReleaseChunk(4 * elementCount, 0);
        if (channels != nullptr)
            buffer.DrawChunk(*channels);
    }
    device->SetViewMatrix(savedView.GetPtr());
    device->SetWorldMatrix(savedWorld.GetPtr());
}

void InstallFlareManagerHook()
{
    GetRenderingHooks().renderFlares = &RenderFlaresOfCurrentCamera;
}
