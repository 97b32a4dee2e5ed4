/*
 * Runs a camera's image filters in two ordered groups, one after the opaque objects and one at the
 * end, handing each filter's output to the next through pooled temporary textures. Prepare takes
 * the camera's two textures, Run handles one group per call, and the run of the final group gives
 * the textures back. Filters call scripts that may destroy nearly anything, so textures are held
 * as live pointers and looked up again after each call. Blit draws the full-screen quad, and a
 * file-wide record of the running filter tells it whose depth surface to bind.
 */
#include "Runtime/Rendering/ImageFilters.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// The filter call running now: a destination of the source's size draws with the source's depth.
// The filter's script may destroy either texture while it runs.
struct RunningFilter
{
    bool running = false;
    LiveObjectPointer<RenderTexture> source;
    LiveObjectPointer<RenderTexture> destination;
};
// Written by Run around each filter call and read by BindFilterTarget. Run puts the former value
// back at its end, so a run started inside a filter does not lose the outer one's record.
RunningFilter s_RunningFilter;
bool s_UnsupportedErrorLogged = false;

int FilterComponentIndex(const ImageFilter& filter)
{
    // A filter without a behaviour or game object gets -1 and so sorts ahead of real components.
    const GameObject* gameObject = filter.behaviour != nullptr ? filter.behaviour->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(filter.behaviour) : -1;
}

bool SameFilter(const ImageFilter& a, const ImageFilter& b)
{
    // The behaviour and its render function alone make the identity. The other flags are left out,
    // so a filter is still found if they have changed since it was added.
    return a.behaviour == b.behaviour && a.render == b.render;
}

void CorrectTexelSign(RenderTexture* texture)
{
    // Blit reads the sign set here to decide whether the image has to be flipped.
    if (GfxDevice* device = CurrentGfxDevice(); texture != nullptr && device != nullptr)
        texture->CorrectTexelSizeSign(device->UsesOpenGLTextureCoords());
}

RenderTexture* GetFilterTemporary(bool withDepth, bool hdr, int antiAliasing)
{
    // Only a non-HDR texture in linear colour space is taken as sRGB; the other three combinations
    // are linear.
    const bool linear = QueryPlayerColorSpace() == 1;
    RenderTexture* texture = RenderBufferManager::Get().GetTempBuffer(
        -1, -1, withDepth ? 2 : 0, hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0,
        linear && !hdr ? kTempBufferReadWriteSRGB : kTempBufferReadWriteLinear, antiAliasing);
    CorrectTexelSign(texture);
    return texture;
}

// Binds the destination (null: the back buffer); while a filter writes it at its source's size,
// with the source's depth, so that the scene's depth buffer stays bound.
void BindFilterTarget(RenderTexture* destination)
{
    GfxDevice& device = *CurrentGfxDevice();
    if (destination == nullptr)
    {
        RenderSurfaceHandle color = device.GetBackBufferColorSurface();
        if (color != nullptr)
            RenderTexture::SetActiveSurfaces(1, &color, device.GetBackBufferDepthSurface(), nullptr, 0, -1, 0);
        else
            RenderTexture::SetActive(nullptr);
        return;
    }
    if (RenderTexture::CreateIfNeeded(destination) == nullptr)
        return;
    // The sizes must agree for the depth to be shared. A half-size destination, such as 960 × 540
    // from a 1920 × 1080 source, falls through to the plain SetActive below.
    RenderTexture* const source = s_RunningFilter.source.Get();
    if (s_RunningFilter.running && s_RunningFilter.destination.Get() == destination && source != nullptr &&
        source->GetWidth() == destination->GetWidth() && source->GetHeight() == destination->GetHeight() &&
        RenderTexture::CreateIfNeeded(source) != nullptr)
    {
        RenderSurfaceHandle color = destination->GetColorSurface();
        RenderTexture::SetActiveSurfaces(1, &color, source->GetDepthSurface(), destination, 0, -1, 0);
        return;
    }
    RenderTexture::SetActive(destination);
}

void DrawBlitQuad(GfxDevice& device, float u, float v, bool flip)
{
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& corner : corners)
    {
        // The corners serve as positions from 0 to 1 and, scaled by u and v, as texture
        // coordinates. With v = 0.75 and flip set, the corner at y = 0 reads t = 0.75 and the one
        // at y = 1 reads 0, so padding beyond v is not sampled in either direction.
        const float s = corner[0] * u;
        const float t = flip ? (1.0f - corner[1]) * v : corner[1] * v;
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        device.ImmediateTexCoordAll(s, t, 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}
}

bool ImageFiltersSupported()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.npotRenderTextures > 0;
}

ImageFilters::~ImageFilters()
{
    ReleaseTextures();
}

void ImageFilters::Add(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.opaque ? m_AfterOpaque : m_Final;
    const int index = FilterComponentIndex(filter);
    // Walks back from the end past higher component indices, which keeps the list in component
    // order. Equal indices stay in order of arrival: adding a second 3 to 1, 3, 5 puts it between
    // 3 and 5.
    auto at = list.end();
    while (at != list.begin() && FilterComponentIndex(*(at - 1)) > index)
        --at;
    list.insert(at, filter);
}

void ImageFilters::Remove(const ImageFilter& filter)
{
    for (std::vector<ImageFilter>* list : {&m_AfterOpaque, &m_Final})
        std::erase_if(*list, [&filter](const ImageFilter& listed) { return SameFilter(listed, filter); });
}

std::vector<ImageFilter> ImageFilters::GetAll() const
{
    std::vector<ImageFilter> all = m_AfterOpaque;
    all.insert(all.end(), m_Final.begin(), m_Final.end());
    return all;
}

bool ImageFilters::Contains(const ImageFilter& filter) const
{
    auto same = [&filter](const ImageFilter& listed) { return SameFilter(listed, filter); };
    return std::any_of(m_AfterOpaque.begin(), m_AfterOpaque.end(), same) ||
           std::any_of(m_Final.begin(), m_Final.end(), same);
}

void ImageFilters::Prepare(bool needFirst, bool hdr, int antiAliasing)
{
    // A frame cut short (its final group never ran) leaves its textures: they go back first.
    ReleaseTextures();
    if (Empty() && !needFirst)
        return;
    if (!ImageFiltersSupported())
    {
        if (!s_UnsupportedErrorLogged)
        {
            s_UnsupportedErrorLogged = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    // One converting filter is enough for the group's output to be LDR, and the second texture
    // receives that output.
    const bool afterOpaqueToLDR = std::any_of(m_AfterOpaque.begin(), m_AfterOpaque.end(),
                                              [](const ImageFilter& filter) { return filter.transformsToLDR; });
    // The first texture has depth and the asked antialiasing. The second has neither, as
    // BindFilterTarget can lend a filter's target the depth of its source.
    m_FirstTexture.Set(GetFilterTemporary(true, hdr, antiAliasing));
    m_SecondTexture.Set(GetFilterTemporary(false, hdr && !afterOpaqueToLDR, 1));
}

RenderTexture* ImageFilters::GetFirstTexture() const
{
    return m_FirstTexture.Get();
}

RenderTexture* ImageFilters::GetFinalTexture() const
{
    return m_FinalTexture.Get();
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool needFirst, bool afterOpaqueDone) const
{
    // This has to agree with the destination Run picks for the after-opaque group, or the final
    // group would read a texture nobody filled. With filters in both groups and both flags false,
    // that group writes the second texture and the final group reads it; with only afterOpaqueDone
    // set, the final group reads the first.
    if (!m_AfterOpaque.empty() && (!m_Final.empty() || needFirst) && (needFirst || !afterOpaqueDone))
        return m_SecondTexture.Get();
    return m_FirstTexture.Get();
}

void ImageFilters::ReleaseTextures()
{
    // One destroyed since it was taken left the pool by itself.
    for (LiveObjectPointer<RenderTexture>* texture : {&m_FirstTexture, &m_SecondTexture})
    {
        if (RenderTexture* live = texture->Get())
            RenderBufferManager::Get().ReleaseTempBuffer(live);
        // Cleared so that a second call releases nothing twice; Prepare, Run and the destructor
        // may all come here for the same textures.
        texture->Set(nullptr);
    }
    // Only forgotten, not released: it merely points at a texture taken elsewhere.
    m_FinalTexture.Set(nullptr);
}

// Answers false only when a filter destroyed the camera, and this object may then be gone too, so
// the caller must not use it again. An empty group, a missing device and missing support all
// answer true.
bool ImageFilters::Run(int cameraID, RenderTexture* destination, bool needFirst, bool afterOpaque,
                       bool grabbedFromScreen, bool hdr)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr || !ImageFiltersSupported())
        return true;
    // If no filter runs, the result is whatever was being drawn into.
    m_FinalTexture.Set(RenderTexture::GetActive());
    // The filters run scripts that may destroy any texture of the chain: each is held with its ID
    // and looked up again after every filter.
    LiveObjectPointer<RenderTexture> source;
    LiveObjectPointer<RenderTexture> groupDestination(destination);
    if (afterOpaque)
    {
        source.Set(m_FirstTexture.Get());
        if ((!m_Final.empty() && !grabbedFromScreen) || needFirst)
            groupDestination.Set(m_SecondTexture.Get());
    }
    else
        source.Set(GetTargetAfterOpaque(needFirst, grabbedFromScreen));

    // The scripts may also change the lists or destroy behaviours, the camera and this record: the
    // group is copied and each filter looked up again before its call.
    const std::vector<ImageFilter> group = afterOpaque ? m_AfterOpaque : m_Final;
    // The copied filters hold plain pointers, which dangle once a script destroys a behaviour. The
    // IDs are taken now, while the pointers can still be followed.
    std::vector<int32_t> behaviourIDs;
    behaviourIDs.reserve(group.size());
    for (const ImageFilter& filter : group)
        behaviourIDs.push_back(filter.behaviour != nullptr ? filter.behaviour->GetInstanceID() : 0);
    // Intermediates of this group, back to the pool at its end; one destroyed meanwhile left it.
    std::vector<LiveObjectPointer<RenderTexture>> taken;
    // Gives back only what this group took itself, and strikes it off the list so that
    // releaseTaken does not return it again.
    auto release = [&taken](RenderTexture* texture)
    {
        if (texture == nullptr)
            return;
        const auto found = std::find_if(taken.begin(), taken.end(),
                                        [texture](const LiveObjectPointer<RenderTexture>& held) { return held.Get() == texture; });
        if (found == taken.end())
            return; // the camera's own textures go back with the final group
        RenderBufferManager::Get().ReleaseTempBuffer(texture);
        taken.erase(found);
    };
    auto releaseTaken = [&taken]
    {
        for (const LiveObjectPointer<RenderTexture>& held : taken)
            if (RenderTexture* texture = held.Get())
                RenderBufferManager::Get().ReleaseTempBuffer(texture);
        taken.clear();
    };
    const RunningFilter saved = s_RunningFilter;
    LiveObjectPointer<RenderTexture> intermediate;
    bool chainHDR = hdr;
    int ran = 0;
    for (size_t i = 0; i < group.size(); ++i)
    {
        const ImageFilter& filter = group[i];
        Behaviour* behaviour = ResolveInstanceIDAs<Behaviour>(behaviourIDs[i]);
        // Comparing the pointers catches an ID that now leads to another object, and Contains
        // drops a filter that an earlier one removed. Filters added meanwhile are not in the copy
        // and wait for a later run.
        if (behaviour == nullptr || behaviour != filter.behaviour || !Contains(filter))
            continue;
        const bool chainWasHDR = chainHDR;
        LiveObjectPointer<RenderTexture> target(groupDestination.Get());
        // The last filter writes the group's destination, the others an intermediate. For three
        // filters from S to D without a change of format, the first writes S to a new T, the
        // second T back to S, and the third S to D, so one temporary is enough however long the
        // chain.
        if (i + 1 < group.size())
        {
            // From here on the chain is LDR, so the HDR intermediate is exchanged for an LDR one
            // and chainHDR stays false for the filters that follow.
            if (filter.transformsToLDR && chainHDR)
            {
                release(intermediate.Get());
                intermediate.Set(GetFilterTemporary(false, false, 1));
                taken.push_back(intermediate);
                chainHDR = false;
            }
            else if (intermediate.Get() == nullptr)
            {
                intermediate.Set(GetFilterTemporary(false, chainHDR, 1));
                taken.push_back(intermediate);
            }
            target = intermediate;
        }
        RenderTexture* const from = source.Get();
        RenderTexture* const to = target.Get();
        s_RunningFilter = {true, source, target};
        // The target's old contents are thrown away before it is overwritten. The last argument is
        // false when source and target share a depth surface, which would otherwise lose the
        // source's depth as well.
        if (to != nullptr)
            RenderTexture::DiscardSurfaceContents(
                to, true, from == nullptr || to->GetDepthSurface() != from->GetDepthSurface());
        filter.render(*behaviour, from, to);
        // The camera has to be looked up before any member is touched. The branch below works with
        // locals and statics alone for that reason.
        if (ResolveInstanceIDAs<Camera>(cameraID) == nullptr)
        {
            // The camera went with its filters' record; what this group took goes back.
            releaseTaken();
            s_RunningFilter = saved;
            device->SetSRGBWrite(false);
            return false;
        }
        // True just for the filter that took the chain from HDR to LDR. Its source is still HDR
        // and must not become the next target, so the next filter finds no intermediate and takes
        // an LDR one.
        const bool sourceGivenBack = chainWasHDR && filter.transformsToLDR && !chainHDR;
        if (sourceGivenBack)
            release(source.Get());
        CorrectTexelSign(source.Get());
        // A source given back to the pool is no intermediate to write again: the next takes another.
        if (sourceGivenBack)
            intermediate.Set(nullptr);
        else
            intermediate = source;
        source = target;
        ++ran;
    }
    // With no final filter to write the destination, the image would stay in the camera's texture,
    // so it is copied across.
    if (!afterOpaque && needFirst && group.empty())
    {
        BlitCopy(source.Get(), groupDestination.Get());
        m_FinalTexture = groupDestination;
    }
    else if (ran > 0)
        m_FinalTexture = groupDestination;
    releaseTaken();
    // The after-opaque group must leave the camera's textures alone, since the final group still
    // reads one of them.
    if (!afterOpaque)
        ReleaseTextures();
    device->SetSRGBWrite(false);
    s_RunningFilter = saved;
    return true;
}

void ImageFilters::ResetUnsupportedErrorForTests()
{
    s_UnsupportedErrorLogged = false;
}

void ImageFilters::BlitCopy(RenderTexture* source, RenderTexture* destination)
{
    static int32_t s_BlitCopyID = 0;
    Material* material = BuiltinShaderMaterial(s_BlitCopyID, "Hidden/BlitCopy");
    if (material != nullptr)
        Blit(source, destination, material, -1, true);
}

void ImageFilters::Blit(RenderTexture* source, RenderTexture* destination, Material* material, int pass,
                        bool setTarget)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr || material == nullptr)
        return;
    // Only a frame begun here is ended here; a call made within a running frame leaves it open for
    // its owner.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
    {
        device->BeginFrame();
        device->IsValidState();
    }
    // With setTarget false the bound target is normally kept, but an antialiased active texture
    // makes the destination be bound all the same.
    const RenderTexture* active = RenderTexture::GetActive();
    if ((active != nullptr && active->GetAntiAliasing() > 1) || setTarget)
    {
        BindFilterTarget(destination);
        RenderTexture::ApplySRGBWrite(destination);
    }
    float u = 1.0f, v = 1.0f;
    bool flip = false;
    if (source != nullptr)
    {
        static const int32_t mainTex = Fragmora::PropertyID("_MainTex");
        // A material without this property is still drawn, just without the source.
        if (material->HasProperty(mainTex))
            material->SetTexture(mainTex, source);
        flip = source->GetTexelSizeY() < 0.0f;
        // An image padded inside a larger device texture reads only its own part.
        if (source->GetLightmapFormat() == 6 && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            // An image 500 wide in a texture 512 wide gives u = 500 / 512, about 0.977, so the
            // quad stops at the image's edge.
            u = float(source->GetDataWidth()) / float(source->GetGLWidth());
            v = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }
    const int passCount = material->GetPassCount();
    // -1 stands for every pass. With three passes, -1 draws 0, 1 and 2, while 3 or -2 logs the
    // error and draws nothing; the frame is still ended below.
    if (pass != -1 && (pass < 0 || pass >= passCount))
        ErrorString("Invalid pass number for Graphics.Blit");
    else
    {
        const Shader* shader = material->GetShader();
        const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
        // Must come before the projection set-up, which replaces the matrices it keeps.
        DeviceMatricesSaver saved(*device);
        SetupPixelCorrectOrtho(-1.0f, 100.0f, false, *device);
        for (int p = pass == -1 ? 0 : pass; p < (pass == -1 ? passCount : pass + 1); ++p)
            if (material->SetPass(p, subShader) != nullptr)
                DrawBlitQuad(*device, u, v, flip);
    }
    if (beganFrame)
        device->EndFrame();
}
