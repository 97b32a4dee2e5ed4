/*
 * Draws an interactive cloth from a vertex buffer that is refilled when the simulation delivers
 * new vertices, when a draw needs channels the buffer lacks, or when its contents were lost. The
 * cloth's received vertex count is the signal: Render sees it above 0, and UpdateClothData has the
 * cloth process its results, clears the count and recomputes the bounds. FillVertexBuffer then
 * lays out one interleaved stream, which WriteVertices fills in the same order. Separately,
 * visibility changes suspend and resume the simulation through the cloth's counted requests.
 */
#include "Runtime/Physics/ClothRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"

#include <algorithm>
#include <cstring>

namespace Ovrin
{
OVRIN_IMPLEMENT_OBJECT_CLASS(ClothRenderer)

namespace
{
// Stream 0 rewritten at every fill (mode 1) and, until the first fill, kept dynamic (mode 2).
constexpr int kClothStreamRefilled = 1;
constexpr int kClothStreamDynamic = 2;

// Copies the bytes and moves the caller's pointer past them, so consecutive calls pack values
// without padding.
template <class T> void WriteClothChannel(uint8_t*& out, const T& value)
{
    std::memcpy(out, &value, sizeof(T));
    out += sizeof(T);
}
} // namespace

ClothRenderer::ClothRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

ClothRenderer::~ClothRenderer()
{
    // A cloth this renderer suspended does not stay suspended without it (found by ID: the game
    // object's components cannot be asked from a destructor).
    if (m_PausedByVisibility)
        if (auto* cloth = ResolveInstanceIDAs<InteractiveCloth>(m_SuspendedClothID))
            cloth->SetSuspended(false);
    if (m_VertexBuffer != nullptr)
        if (GfxDevice* device = CurrentGfxDevice())
            device->DeleteVBO(m_VertexBuffer);
}

template <class TransferFunction> void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible", 0);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ClothRenderer)

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

// Looked up on each use, not cached, since the component may come and go. Null without a game
// object or a cloth, so callers have to test it.
InteractiveCloth* ClothRenderer::GetCloth() const
{
    return GetGameObjectPtr() != nullptr ? QueryComponent<InteractiveCloth>() : nullptr;
}

void ClothRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (m_VertexBuffer == nullptr)
        CreateVertexBuffer();
}

void ClothRenderer::CreateVertexBuffer()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    m_VertexBuffer = device->CreateVBO();
    if (m_VertexBuffer == nullptr)
        return;
    m_VertexBuffer->SetVertexStreamMode(0, kClothStreamDynamic);
    m_VertexBuffer->SetIndicesDynamic(true);
    // With no channels recorded, the first draw that requests any is certain to fill the buffer.
    m_BufferChannels = 0;
}

void ClothRenderer::Render(int /*subsetIndex*/, const VertexChannelAssigns& channels)
{
    InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || (cloth->GetVertexCount() == 0 && cloth->GetReceivedVertexCount() == 0))
        return;
    // A buffer that could not be made at after-load (no device then) is made at the first draw.
    if (m_VertexBuffer == nullptr)
        CreateVertexBuffer();
    GfxDevice* device = CurrentGfxDevice();
    if (m_VertexBuffer == nullptr || device == nullptr)
        return;
    const uint32_t requested = channels.sourceMask;
    const bool newData = cloth->GetReceivedVertexCount() != 0;
    // If the buffer holds channels 0b0101 and the draw requests 0b1101, the remainder 0b1000
    // forces a refill.
    if ((requested & ~m_BufferChannels) != 0 || newData || m_VertexBuffer->IsVertexBufferLost())
    {
        if (newData)
            UpdateClothData();
        FillVertexBuffer(requested, m_MissingChannels);
    }
    if (PropertyOverrideBlock* block = GetCustomProperties())
        device->SetMaterialProperties(block->GetDeviceRecords());
    // The indices the buffer was given: with a render remap the cloth's own count may differ.
    m_VertexBuffer->DrawVBO(channels, 0, cloth->GetRenderIndexCount(), kPrimitiveTriangles, 0,
                            cloth->GetRenderVertexCount());
}

// The order matters: ProcessMeshData compares the received count with the known one, so it must
// run before the count is cleared, and the bounds read the positions it has just refreshed.
void ClothRenderer::UpdateClothData()
{
    InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr)
        return;
    cloth->ProcessMeshData();
    cloth->ClearReceivedVertexCount();
    UpdateBounds();
}

void ClothRenderer::UpdateBounds()
{
    InteractiveCloth* cloth = GetCloth();
    m_Bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Every drawn vertex: with a render remap the drawn ones outnumber the simulated ones.
    const size_t count = cloth != nullptr ? std::min<size_t>(cloth->GetRenderVertexCount(), cloth->GetCurrentCapacity())
                                          : 0;
    // Without a cloth or vertices the bounds stay an empty box at the origin, and positions[0] is
    // not read.
    if (cloth != nullptr && cloth->GetVertexCount() != 0 && count != 0)
    {
        const Vector3f* positions = cloth->GetCurrentPositions();
        MinMaxAABB box(positions[0], positions[0]);
        for (size_t i = 1; i < count; ++i)
            box.Encapsulate(positions[i]);
        m_Bounds = box.ToAABB();
    }
    MarkDirtyInScene();
    m_ClothBoundsDirty = false;
}

// The cloth's positions are used as world coordinates, so the world matrix is the identity and
// moving the transform does not move the drawn cloth. The local box is derived backwards from the
// world box.
void ClothRenderer::UpdateTransformInfo()
{
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType = 0;
    if (m_ClothBoundsDirty)
        UpdateClothData();
    m_TransformInfo.worldAABB = m_Bounds;
    Matrix4x4f worldToLocal;
    worldToLocal.SetIdentity();
    if (const Transform* transform = QueryComponent<Transform>())
        transform->GetWorldToLocalMatrixNoScale(worldToLocal);
    TransformAABB(m_Bounds, worldToLocal, m_TransformInfo.localAABB);
}

// A channel is available only if its buffer has a slot for every vertex the current position
// buffer can hold. Requested channels that fail this are reported through missing and left out of
// the stream.
void ClothRenderer::FillVertexBuffer(uint32_t requested, uint32_t& missing)
{
    InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || m_VertexBuffer == nullptr)
        return;
    const size_t n = cloth->GetCurrentCapacity();
    // Makes the colour channel available even for a mesh without colours.
    if (cloth->GetColors().size() != n)
        cloth->ResizeColors(n);
    uint32_t available = kChannelPosition | kChannelNormal | kChannelColor;
    if (cloth->GetUV().size() == n)
        available |= kChannelUV;
    if (cloth->GetUV2().size() == n)
        available |= kChannelUV2;
    if (cloth->GetTangents().size() == n)
        available |= kChannelTangent;
    missing = requested & ~available;
    const uint32_t used = requested & available;

    VertexBufferData layout = {};
    uint32_t offset = 0;
    // Packs the used channels one after another in ascending channel order. Position, normal and
    // colour take 12, 12 and 4 bytes, giving offsets 0, 12 and 24 and a stride of 28.
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if ((used & (1u << channel)) == 0)
            continue;
        layout.channels[channel] = {0, uint8_t(offset), kDefaultVertexChannelFormat[channel],
                                    kDefaultVertexChannelDimension[channel]};
        offset += kDefaultVertexChannelSize[channel];
    }
    // Never more vertices than the cloth's buffers hold.
    const uint32_t count = uint32_t(std::min<size_t>(cloth->GetRenderVertexCount(), n));
    layout.streams[0] = {used, 0, 0, uint8_t(offset), 0};
    // No source is passed with the layout; the vertices are written straight into the mapped
    // stream below.
    layout.buffer = nullptr;
    layout.vertexCount = int(count);
    layout.dataSize = int(offset * count);

    m_VertexBuffer->SetVertexStreamMode(0, kClothStreamRefilled);
    m_VertexBuffer->UpdateVertexData(layout);
    VertexStreamData mapped = {};
    if (!m_VertexBuffer->MapVertexStream(mapped, 0))
        return;
    WriteVertices(*cloth, used, count, mapped.buffer);
    m_VertexBuffer->UnmapVertexStream(0);
    // Recorded only after the vertices were written, so a failed mapping leaves the earlier record
    // in place.
    m_BufferChannels = used;
    const IndexBufferData indices = {cloth->GetCurrentIndices(), int(cloth->GetRenderIndexCount()),
                                     1u << kPrimitiveTriangles};
    m_VertexBuffer->UpdateIndexData(indices);
}

// Writes through one advancing pointer, so the order of these tests must match the offsets
// FillVertexBuffer assigned; a new channel has to be added in both. The caller keeps count within
// the size of every buffer read here.
void ClothRenderer::WriteVertices(InteractiveCloth& cloth, uint32_t used, uint32_t count, uint8_t* out) const
{
    const Vector3f* positions = cloth.GetCurrentPositions();
    const Vector3f* normals = cloth.GetCurrentNormals();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (used & kChannelPosition)
            WriteClothChannel(out, positions[i]);
        if (used & kChannelNormal)
            WriteClothChannel(out, normals[i]);
        if (used & kChannelColor)
            WriteClothChannel(out, cloth.GetColors()[i]);
        if (used & kChannelUV)
            WriteClothChannel(out, cloth.GetUV()[i]);
        if (used & kChannelUV2)
            WriteClothChannel(out, cloth.GetUV2()[i]);
        if (used & kChannelTangent)
            WriteClothChannel(out, cloth.GetTangents()[i]);
    }
}

void ClothRenderer::RendererBecameInvisible()
{
    // Copied to a local first, because members may not be read after the base call if this object
    // is gone.
    const int32_t id = GetInstanceID();
    Super::RendererBecameInvisible();
    // The message to scripts may have destroyed this renderer.
    if (ResolveInstanceID(id) == nullptr)
        return;
    // One suspension per absence: the cloth's suspend count must come back to where it was.
    if (!m_PauseWhenNotVisible || m_PausedByVisibility)
        return;
    m_PausedByVisibility = true;
    InteractiveCloth* cloth = GetCloth();
    // An ID instead of a pointer: the cloth may be destroyed while out of view, and the resume
    // must reach the same cloth that was suspended, not whichever one the game object has by then.
    m_SuspendedClothID = cloth != nullptr ? cloth->GetInstanceID() : 0;
    if (cloth != nullptr)
        cloth->SetSuspended(true);
}

void ClothRenderer::RendererBecameVisible()
{
    const int32_t id = GetInstanceID();
    Super::RendererBecameVisible();
    if (ResolveInstanceID(id) == nullptr)
        return;
    // Tests what was done, not m_PauseWhenNotVisible, so a suspension is still undone if that
    // setting was turned off while the cloth was out of view.
    if (!m_PausedByVisibility)
        return;
    m_PausedByVisibility = false;
    if (auto* cloth = ResolveInstanceIDAs<InteractiveCloth>(m_SuspendedClothID))
        cloth->SetSuspended(false);
    m_SuspendedClothID = 0;
}
} // namespace Ovrin

void RegisterClassCallbacks_ClothRenderer()
{
    RegisterClassCallbacks(ClothRenderer::kClassID, &ClothRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
