/*
 * Draws a particle system, together with those descendants that have no renderer of their own, as
 * camera-dependent quads or as copies of meshes. RenderParticles gathers the particles, sorts
 * them, has colours, sizes and sheet frames computed, and then fills dynamic buffers chunk by
 * chunk. RenderBatch puts several quad renderers into one chunk by passing RenderParticles a place
 * to write to. Quads are built in view space and drawn with an identity view matrix, so the
 * device's view has to be read before that and restored after. Usable meshes are cached ahead of
 * drawing and forgotten when they are deleted.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer)

namespace
{
// Steps of a sort key per unit of depth or second of age: 1.5 becomes 60000. Values closer than
// 1/40000 can share a key.
constexpr float kSortKeyScale = 40000.0f;

// The frame values each particle's four corners need: the frame's rectangle, the next frame's, the blend.
struct SheetCoordinates
{
    float u0, u1, vTop, vBottom;
    float nextU0, nextU1, nextVTop, nextVBottom;
    float blend;
};

SheetCoordinates SheetCoordinatesOf(const ParticleGeometryParams& params, const float* sheet, uint32_t i)
{
    // Without a sheet both frames are the whole texture and the blend is 0. The sheet pointer is
    // not read, so it may be null here.
    if (!params.usesSheet)
        return {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    const float du = 1.0f / float(params.tilesX), dv = 1.0f / float(params.tilesY);
    SheetFrame frame = GetSheetFrame(sheet[i], params.tilesX, params.tilesY);
    // Frames run left to right, then down from the top, while v grows upwards. On a sheet of 4 by
    // 2, frame 5 is column 1 of row 1, so u = 0.25 and vTop = 0.5.
    auto corner = [&](uint64_t g, float& u, float& v) {
        u = float(g % uint64_t(params.tilesX)) * du;
        v = 1.0f - float(g / uint64_t(params.tilesX)) * dv;
    };
    SheetCoordinates c;
    corner(frame.frame, c.u0, c.vTop);
    // The next frame is not wrapped: past the last it lies below the sheet.
    corner(uint64_t(frame.frame) + 1, c.nextU0, c.nextVTop);
    c.u1 = c.u0 + du;
    c.vBottom = c.vTop - dv;
    c.nextU1 = c.nextU0 + du;
    c.nextVBottom = c.nextVTop - dv;
    c.blend = frame.blend;
    return c;
}

// Corner k gets (u0, vTop), (u1, vTop), (u1, vBottom), (u0, vBottom), the next frame's alike.
inline void WriteCorner(ParticleQuadVertex& vertex, const SheetCoordinates& c, int k, const Vector3f& position,
                        const Vector3f& normal, ColorRGBA32 color)
{
    // Corners go round the quad from the top left: 1 and 2 are on the right, 2 and 3 at the
    // bottom.
    const bool right = k == 1 || k == 2, bottom = k >= 2;
    vertex.position = position;
    vertex.normal = normal;
    vertex.color = color;
    vertex.u = right ? c.u1 : c.u0;
    vertex.v = bottom ? c.vBottom : c.vTop;
    vertex.nextU = right ? c.nextU1 : c.nextU0;
    vertex.nextV = bottom ? c.nextVBottom : c.nextVTop;
    vertex.blend = c.blend;
    vertex.unused = 0.0f;
}
} // namespace

void ParticleSystemRenderer::GenerateParticleQuads(int mode, const ParticleGeometryParams& params,
                                                   const ParticleSystemParticles& ps, const ColorRGBA32* colors,
                                                   const float* sizes, const float* sheet, uint32_t start,
                                                   uint32_t end, ParticleQuadVertex* out)
{
    // Four vertices per particle, positions in view space. The index i runs over the full arrays,
    // but out points at the vertices of particle start, so a caller can pass a fresh chunk for
    // each range.
    for (uint32_t i = start; i < end; ++i, out += 4)
    {
        const Vector3f P = params.view.MultiplyPoint3(ps.position[i]);
        const float size = sizes[i];
        // Half of the drawn size: a size of 2 under a limit of 1 gives 0.5.
        const float h = std::min(size, params.MaxSize(P.z)) * 0.5f;
        const SheetCoordinates c = SheetCoordinatesOf(params, sheet, i);
        const ColorRGBA32 color = colors[i];
        if (mode == kParticleRenderStretched)
        {
            // The streak follows the movement as seen from the camera, so a share of the camera's
            // own velocity is taken off. Both are in view space here.
            Vector3f v = params.view.MultiplyVector3(ps.velocity[i] + ps.animatedVelocity[i]) -
                         params.cameraVelocity * params.cameraVelocityScale;
            const float speed = Magnitude(v);
            // The length takes the whole size, even when the width is limited.
            const float length = size * params.lengthScale + speed * params.velocityScale;
            Vector3f d(0.0f, 0.0f, 0.0f), side(1.0f, 0.0f, 0.0f);
            // Below this speed the direction would be noise, and dividing by 0 must be avoided.
            // The tail then has no length and the quad no area.
            if (SqrMagnitude(v) > 1e-5f)
            {
                d = v / speed;
                // The cross product is perpendicular to both the line of sight and the movement,
                // so the streak shows its width to the viewer. Its x and y alone are normalised,
                // which keeps the side in the view plane. A particle moving straight along the
                // line of sight has no such side and gets width 0.
                Vector3f cross = Cross(P, d);
                float across = std::sqrt(cross.x * cross.x + cross.y * cross.y);
                side = across > 0.0f ? Vector3f(cross.x / across, cross.y / across, 0.0f) : Vector3f(0, 0, 0);
            }
            // The tail is subtracted: the particle is at the leading end, and corners 1 and 2
            // trail behind it.
            const Vector3f tail = d * length, offset = side * h;
            const Vector3f upper = side * params.normalFactor + params.bentNormal;
            const Vector3f lower = -side * params.normalFactor + params.bentNormal;
            WriteCorner(out[0], c, 0, P + offset, upper, color);
            WriteCorner(out[1], c, 1, P - tail + offset, upper, color);
            WriteCorner(out[2], c, 2, P - tail - offset, lower, color);
            WriteCorner(out[3], c, 3, P - offset, lower, color);
            continue;
        }
        const float r = ps.rotation[i];
        if (mode == kParticleRenderBillboard)
        {
            // A positive angle turns the quad clockwise on screen: at a quarter turn, corner (-1,
            // 1) goes to (1, 1).
            const float cr = std::cos(r), sr = std::sin(r);
            const float dx[4] = {-1.0f, 1.0f, 1.0f, -1.0f}, dy[4] = {1.0f, 1.0f, -1.0f, -1.0f};
            for (int k = 0; k < 4; ++k)
            {
                const Vector3f turned(dx[k] * cr + dy[k] * sr, -dx[k] * sr + dy[k] * cr, 0.0f);
                // Positions stay in view space but normals are turned back out of it with the
                // inverse view.
                const Vector3f normal =
                    params.inverseView.MultiplyVector3(turned * params.normalFactor) + params.bentNormal;
                WriteCorner(out[k], c, k, P + turned * h, normal, color);
            }
            continue;
        }
        // Horizontal and vertical: the corners on the span axes, the diagonal the drawn size.
        for (int k = 0; k < 4; ++k)
        {
            // The corners start at 45 degrees and follow in quarter turns, each at distance h from
            // the centre. A size of 1 thus gives sides of about 0.71, where a billboard's sides
            // are 1.
            const float a = r + 0.7853982f + float(k) * 1.5707964f;
            const Vector3f e = params.xSpan * std::cos(a) + params.ySpan * std::sin(a);
            const Vector3f normal = params.inverseView.MultiplyVector3(e * params.normalFactor) + params.bentNormal;
            WriteCorner(out[k], c, k, P + e * h, normal, color);
        }
    }
}

namespace
{
// One usable mesh's channels for copying; a missing channel reads a constant (stride 0).
struct ParticleMeshSource
{
    uint32_t vertexCount;
    StrideIterator<Vector3f> position, normal;
    StrideIterator<Vector4f> tangent;
    StrideIterator<ColorRGBA32> color;
    StrideIterator<Vector2f> uv;
    const std::vector<uint16_t>* indices;
};

ParticleMeshSource MeshSourceOf(const Mesh& mesh, const std::vector<uint16_t>& indices)
{
    // Static, because the iterators point at these values and are used after this function
    // returns. Stride 0 makes each vertex read the same one.
    static Vector3f zero3(0.0f, 0.0f, 0.0f);
    static Vector4f zero4(0.0f, 0.0f, 0.0f, 0.0f);
    static ColorRGBA32 white(255, 255, 255, 255);
    static Vector2f zero2(0.0f, 0.0f);
    const VertexData& data = mesh.GetVertexData();
    // A channel stored in another format, or with fewer components, would be misread through the
    // typed iterator, so it counts as missing.
    auto hasFloats = [&](int channel, int dimension) {
        const ChannelInfo& info = data.GetChannel(channel);
        return data.HasChannel(channel) && info.format == uint8_t(ChannelFormat::Float32) &&
               info.dimension >= dimension;
    };
    ParticleMeshSource source;
    source.vertexCount = mesh.GetVertexCount();
    source.position = data.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    source.normal = hasFloats(kVertexChannelNormal, 3) ? data.MakeStrideIterator<Vector3f>(kVertexChannelNormal)
                                                        : StrideIterator<Vector3f>(&zero3, 0);
    source.tangent = hasFloats(kVertexChannelTangent, 4) ? data.MakeStrideIterator<Vector4f>(kVertexChannelTangent)
                                                          : StrideIterator<Vector4f>(&zero4, 0);
    const bool hasColors = data.HasChannel(kVertexChannelColor) &&
                           data.GetChannel(kVertexChannelColor).format == uint8_t(ChannelFormat::Color32);
    source.color = hasColors ? data.MakeStrideIterator<ColorRGBA32>(kVertexChannelColor)
                             : StrideIterator<ColorRGBA32>(&white, 0);
    source.uv = hasFloats(kVertexChannelUV, 2) ? data.MakeStrideIterator<Vector2f>(kVertexChannelUV)
                                               : StrideIterator<Vector2f>(&zero2, 0);
    // Points into the renderer's index list, which has to stay unchanged while the source is in
    // use.
    source.indices = &indices;
    return source;
}

void OnRendererMeshDeleted(Object* receiver, int, MessageData& data)
{
    // The message carries the address of the mesh being deleted, which ForgetMesh merely compares.
    static_cast<ParticleSystemRenderer*>(receiver)->ForgetMesh(reinterpret_cast<const Mesh*>(data.data));
}

// The render loop's batcher hands over instances; the particle batch draw takes renderers.
void RenderParticleInstances(const BatchInstance* instances, int count, const VertexChannelAssigns& channels)
{
    std::vector<ParticleSystemRenderer*> renderers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        renderers[size_t(i)] = static_cast<ParticleSystemRenderer*>(instances[i].renderer);
    ParticleSystemRenderer::RenderBatch(renderers.data(), count, channels);
}

void InitializeParticleSystemRendererClass()
{
    // Hooks batched drawing to this renderer type, and below, the deletion of meshes to the cached
    // pointers.
    SetBatchRenderFunction(kRendererTypeParticleSystem, &RenderParticleInstances);
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(ParticleSystemRenderer::kClassID, kMsgOnDidModifyMeshDelete,
                                  &OnRendererMeshDeleted, 0);
}

// A sort key from a float, truncated toward zero; NaN gives 0 and values beyond the integer range its ends.
int32_t SortKey(float value)
{
    float scaled = value * kSortKeyScale;
    // NaN is the one value that differs from itself. Left in, it would break the ordering the sort
    // relies on.
    if (!(scaled == scaled))
        return 0;
    // The largest float below 2^31. Converting a float outside the integer's range is undefined,
    // so both ends are caught before the cast.
    if (scaled >= 2147483520.0f)
        return INT32_MAX;
    if (scaled <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(scaled);
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_RendererType = kRendererTypeParticleSystem;
    // The nodes hang in the meshes' user lists, and the owner tells those lists which object to
    // notify.
    for (ListNode<Object>& node : m_MeshNodes)
        node.SetOwner(this);
    // Drawn only once a particle system is found beside it.
    SetSceneVisibleFlag(false);
}

template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    // The first slot's name has no number, unlike the other three.
    static const char* const meshNames[4] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(m_Meshes[i], meshNames[i]);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ParticleSystemRenderer)

void ParticleSystemRenderer::Reset()
{
    m_RenderMode = kParticleRenderBillboard;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_SortMode = kParticleSortNone;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_LocalBounds = AABB::zero;
}

void ParticleSystemRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The cached meshes and index lists are not transferred, so they are rebuilt from the loaded
    // references.
    UpdateCachedMeshes();
}

// Packs the usable meshes to the front of the cache with triangle lists ready to copy. References
// A, none, B give slots 0 = A and 1 = B; RenderMeshes counts on there being no gap, as it stops at
// the first empty slot.
void ParticleSystemRenderer::UpdateCachedMeshes()
{
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        m_CachedMeshes[j] = nullptr;
        // Leaves the old mesh's user list before the slot is used again; a node can be in one list
        // at a time.
        m_MeshNodes[j].RemoveFromList();
        m_MeshIndices[j].clear();
    }
    int slot = 0;
    for (const PPtr<Mesh>& reference : m_Meshes)
    {
        Mesh* mesh = reference;
        // Meshes with several submeshes, or none, are passed over without using up a slot.
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshIndexPointer(0);
        // Indices take 2 bytes each: a buffer of 120 bytes with the submesh starting at byte 60
        // has 30 left. The submesh's own count is capped to that, so the copy stays inside the
        // buffer.
        const uint32_t available =
            indices != nullptr ? uint32_t((mesh->GetIndexBuffer().size() - subMesh.firstByte) / 2) : 0;
        const uint32_t count = std::min(subMesh.indexCount, available);
        std::vector<uint16_t>& list = m_MeshIndices[slot];
        if (subMesh.topology == kPrimitiveTriangles)
        {
            // Drops an incomplete last triangle: 32 indices give 30.
            list.assign(indices, indices + count / 3 * 3);
        }
        else if (subMesh.topology == kPrimitiveTriangleStripDeprecated)
        {
            // The triangles are counted first because the conversion writes into memory sized
            // beforehand. Any other topology leaves the list empty.
            list.resize(size_t(CountStripTriangles(indices, count)) * 3);
            StripToTriangleList(indices, count, list.data());
        }
        // Indices naming vertices the mesh lacks would read past its buffer.
        const uint32_t vertexCount = mesh->GetVertexCount();
        if (std::any_of(list.begin(), list.end(), [&](uint16_t index) { return index >= vertexCount; }))
            list.clear();
        m_CachedMeshes[slot] = mesh;
        bool linked = false;
        // A mesh used in several slots is linked once. One notice is enough, since ForgetMesh
        // clears each slot that holds the mesh.
        for (int j = 0; j < slot; ++j)
            linked |= m_CachedMeshes[j] == mesh;
        if (!linked)
            mesh->AddUser(m_MeshNodes[slot]);
        ++slot;
    }
}

void ParticleSystemRenderer::ForgetMesh(const Mesh* mesh)
{
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        if (m_CachedMeshes[j] != mesh)
            continue;
        // The index list may stay: RenderMeshes tests the pointer first and stops at a null one.
        m_CachedMeshes[j] = nullptr;
        m_MeshNodes[j].RemoveFromList();
    }
}

int ParticleSystemRenderer::ChooseMesh(uint32_t randomSeed, int count)
{
    // The value depends on nothing but the seed, so a particle keeps its mesh from frame to frame
    // as long as the number of usable meshes stays the same. The unsigned arithmetic is meant to
    // wrap.
    const uint32_t a = randomSeed + 0xBC524E5Fu;
    const uint32_t b = a * 0x6AB51B9Du + 0x714ACB3Fu;
    const uint32_t t = a ^ (a << 11);
    const uint32_t q = ((b ^ t ^ (t >> 8)) & 0x7FFFFFu) ^ (b >> 19);
    // q has at most 23 bits and the factor is 2^-23, so x is at least 0 and below 1.
    const float x = float(q) * 1.1920929e-7f;
    // Splits 0 to 1 into equal shares: with 3 meshes, x = 0.5 lies between 1/3 and 2/3 and picks
    // mesh 1. A value on a border goes to the lower mesh, and the last one takes whatever rounding
    // leaves over.
    for (int k = 0; k < count; ++k)
        if (float(k) / float(count) <= x && x <= float(k + 1) / float(count))
            return k;
    return count - 1;
}

void ParticleSystemRenderer::RenderMeshes(const ParticleSystemParticles& ps, const ColorRGBA32* colors,
                                          const float* sizes, const Matrix4x4f& view, const Matrix4x4f& world,
                                          const VertexChannelAssigns& channels)
{
    ParticleMeshSource sources[kMaxMeshes];
    // Counts the leading slots that can be drawn. The search ends at the first slot without a
    // mesh, indices or vertices, and particles are spread over the meshes before it.
    int usable = 0;
    while (usable < kMaxMeshes && m_CachedMeshes[usable] != nullptr && !m_MeshIndices[usable].empty() &&
           m_CachedMeshes[usable]->GetVertexCount() != 0)
    {
        sources[usable] = MeshSourceOf(*m_CachedMeshes[usable], m_MeshIndices[usable]);
        ++usable;
    }
    if (usable == 0)
        return;
    // Normals and tangents are written only if the shader channels ask for them. Shifting bit 5
    // down to bit 1 makes tangents bring normals along: a source mask of 0x21 gives 0x22 here and
    // 0x2F in the full mask.
    const uint32_t normalTangent = (channels.sourceMask & 0x22u) | ((channels.sourceMask >> 4) & 2u);
    // The fixed bits are the channels written for each vertex whatever the shader uses: position,
    // colour and texture coordinates.
    const uint32_t mask = normalTangent | 0x0Du;
    const bool normals = (mask & 0x02u) != 0, tangents = (mask & 0x20u) != 0;
    GfxDevice& device = *CurrentGfxDevice();
    DynamicVBO& buffer = device.GetDynamicVBO();
    const uint32_t count = ps.Size();
    std::vector<int> chosen(count);
    // Chosen once up front, as both the chunk's totals and the copying below need it.
    for (uint32_t i = 0; i < count; ++i)
        chosen[i] = ChooseMesh(ps.randomSeed[i], usable);
    for (uint32_t first = 0; first < count;)
    {
        uint32_t end = first, vertexTotal = 0, indexTotal = 0;
        // The limits are tested before a particle is added, so a chunk takes at least one and the
        // outer loop moves on even with a very large mesh.
        while (end < count && vertexTotal < kMaxMeshChunkVertices && indexTotal < kMaxMeshChunkIndices)
        {
            vertexTotal += sources[chosen[end]].vertexCount;
            indexTotal += uint32_t(sources[chosen[end]].indices->size());
            ++end;
        }
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        // Without memory for a chunk, the particles from first on are not drawn.
        if (!buffer.GetChunk(mask, vertexTotal, indexTotal, DynamicDrawModeForTopology(kPrimitiveTriangles),
                             &vertexMemory, &indexMemory))
            return;
        // Written through a byte pointer, since the size of a vertex depends on the mask: 24 bytes
        // without normals and tangents, 52 with both.
        uint8_t* out = static_cast<uint8_t*>(vertexMemory);
        uint16_t* indexOut = static_cast<uint16_t*>(indexMemory);
        uint32_t base = 0;
        for (uint32_t i = first; i < end; ++i)
        {
            const ParticleMeshSource& source = sources[chosen[i]];
            // An axis of length 0 cannot be normalised and is replaced by the y axis.
            const Vector3f axis = NormalizeSafe(ps.axisOfRotation[i], Vector3f(0.0f, 1.0f, 0.0f));
            // A quaternion holds half the angle: a rotation of pi about y gives (0, 1, 0) for the
            // imaginary part and 0 for the real one.
            const float half = ps.rotation[i] * 0.5f;
            const Vector3f imaginary = axis * std::sin(half);
            Matrix4x4f rotated;
            rotated.SetTR(ps.position[i], Quaternionf(imaginary.x, imaginary.y, imaginary.z, std::cos(half)));
            // The size goes into a copy used for positions alone. Normals and tangents take the
            // unscaled matrix and so keep their length.
            Matrix4x4f scaled = rotated;
            for (int e = 0; e < 12; ++e)
                scaled[e] *= sizes[i]; // the three axis columns
            for (uint32_t v = 0; v < source.vertexCount; ++v)
            {
                const Vector3f position = scaled.MultiplyPoint3(source.position[v]);
                // The order of these writes, position, normal, colour, texture coordinates,
                // tangent, is the buffer's vertex layout and must agree with the mask.
                std::memcpy(out, &position, 12);
                out += 12;
                if (normals)
                {
                    const Vector3f normal = rotated.MultiplyVector3(source.normal[v]);
                    std::memcpy(out, &normal, 12);
                    out += 12;
                }
                // The mesh's own vertex colour is tinted by the particle's. Meshes without colours
                // supply white.
                const ColorRGBA32 color = TintColor(colors[i], source.color[v]);
                std::memcpy(out, &color, 4);
                std::memcpy(out + 4, &source.uv[v], 8);
                out += 12;
                if (tangents)
                {
                    const Vector4f& t = source.tangent[v];
                    const Vector3f turned = rotated.MultiplyVector3(Vector3f(t.x, t.y, t.z));
                    // w is a sign for the bitangent, not part of the direction, so it is not
                    // rotated.
                    const Vector4f tangent(turned.x, turned.y, turned.z, t.w);
                    std::memcpy(out, &tangent, 16);
                    out += 16;
                }
            }
            // Indices are relative to their own mesh and are moved to where this copy begins:
            // after one mesh of 24 vertices, index 5 becomes 29.
            for (uint16_t index : *source.indices)
                *indexOut++ = uint16_t(index + base);
            base += source.vertexCount;
        }
        // The memory is handed back with the counts written before the chunk is drawn.
        buffer.ReleaseChunk(vertexTotal, indexTotal);
        // Unlike the quads, these vertices are still in the particles' own space, so the device
        // needs the real view and world matrices.
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(world.GetPtr());
        buffer.DrawChunk(channels);
        first = end;
    }
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written so that NaN, which fails the comparison, becomes 0 just like a negative value. The
    // same holds for the next line, which also limits the value to 1.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    m_NormalDirection = m_NormalDirection > 0.0f ? std::min(m_NormalDirection, 1.0f) : 0.0f;
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    // Kept in a local because this object may be gone after the call below; from there on it is
    // reached through the ID.
    const int32_t id = GetInstanceID();
    Super::RendererBecameVisible();
    // The handlers may have destroyed the renderer.
    ParticleSystemRenderer* alive = ResolveInstanceIDAs<ParticleSystemRenderer>(id);
    if (alive == nullptr || alive->GetGameObjectPtr() == nullptr)
        return;
    if (ParticleSystem* system = alive->GetGameObjectPtr()->QueryComponent<ParticleSystem>())
        system->OnRendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    const int32_t id = GetInstanceID();
    Super::RendererBecameInvisible();
    ParticleSystemRenderer* alive = ResolveInstanceIDAs<ParticleSystemRenderer>(id);
    // A renderer that has left the scene does not tell its system, so the system is not culled for
    // that.
    if (alive == nullptr || alive->GetGameObjectPtr() == nullptr || !alive->IsInScene())
        return;
    if (ParticleSystem* system = alive->GetGameObjectPtr()->QueryComponent<ParticleSystem>())
        system->OnRendererBecameInvisible();
}

void ParticleSystemRenderer::ComputeParticleSystemBounds(ParticleSystem& system, MinMaxAABB& box) const
{
    // Every box into the renderer's space: by position and rotation only, from world space for systems that
    // simulate there, from the descendant's own space otherwise.
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->FindTransform() : nullptr;
    Matrix4x4f toLocal = Matrix4x4f::identity;
    if (transform != nullptr)
        transform->GetWorldToLocalMatrixNoScale(toLocal);
    box = MinMaxAABB();
    ForEachDrawnSystem(system, [&](ParticleSystem& drawn) {
        const ParticleSystemState& state = drawn.GetState();
        // From corners to centre and half size: 0 to 4 becomes centre 2, extent 2.
        AABB bounds((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
        Matrix4x4f matrix = toLocal;
        if (drawn.GetReadOnlyState().moveWithTransform)
        {
            if (&drawn == &system)
            {
                matrix = Matrix4x4f::identity; // the root's own space is the renderer's
            }
            else if (Transform* own = drawn.GetGameObject().FindTransform())
            {
                Matrix4x4f toWorld;
                own->GetLocalToWorldMatrixNoScale(toWorld);
                // Applied right to left: from the descendant's space to the world, then into the
                // renderer's space.
                matrix = toLocal * toWorld;
            }
        }
        AABB moved;
        TransformAABB(bounds, matrix, moved);
        // The turned box is itself axis-aligned, so its two extreme corners are enough to enclose
        // it.
        box.Encapsulate(moved.GetMin());
        box.Encapsulate(moved.GetMax());
    });
}

void ParticleSystemRenderer::SetLocalAABB(const AABB& bounds)
{
    m_LocalBounds = bounds;
    // The bounds are only stored here. Being in the update list lets the renderer pick them up
    // later through UpdateLocalAABB.
    SetInUpdateList(true);
}

void ParticleSystemRenderer::UpdateSceneMembership()
{
    // The renderer starts out invisible. The flag is set here, once a system is on the same game
    // object, and before the base class decides on membership.
    if (FindSystem() != nullptr)
    {
        if (!GetSceneVisibleFlag())
            SetSceneVisibleFlag(true);
        MarkDirtyInScene();
    }
    else
    {
        SetInUpdateList(false);
    }
    Super::UpdateSceneMembership();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

template <class Visit>
void ParticleSystemRenderer::ForEachDrawnSystem(ParticleSystem& system, Visit&& visit)
{
    // Visits a parent before its children and follows child order, so repeated walks of an
    // unchanged hierarchy meet the systems in the same order. The walk goes down only through
    // objects that have a system; a child without one ends its branch. The visitor is passed on by
    // reference, so what it gathers carries over between systems.
    visit(system);
    GameObject* gameObject = system.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    for (int c = 0; c < transform->GetChildrenCount(); ++c)
    {
        GameObject* child = transform->GetChild(c)->GetGameObjectPtr();
        if (child == nullptr || child->QueryComponent<ParticleSystemRenderer>() != nullptr)
            continue; // a renderer of its own draws that subtree
        if (ParticleSystem* childSystem = child->QueryComponent<ParticleSystem>())
            ForEachDrawnSystem(*childSystem, visit);
    }
}

uint32_t ParticleSystemRenderer::CountRenderableParticles(ParticleSystem& system)
{
    // Summed in 64 bits and capped, so many large systems cannot wrap to a small count.
    uint64_t total = 0;
    ForEachDrawnSystem(system, [&](ParticleSystem& drawn) { total += drawn.GetParticles().Size(); });
    return uint32_t(std::min<uint64_t>(total, UINT32_MAX));
}

void ParticleSystemRenderer::SortParticles(const Matrix4x4f& matrix, ParticleSystemParticles& ps, int sortMode,
                                           ColorRGBA32* colors, float* sizes, float* sheet)
{
    const uint32_t count = ps.Size();
    if (sortMode == kParticleSortNone || count < 2)
        return;
    // Keys with indices are sorted rather than the particles, whose data is spread over many
    // arrays.
    std::vector<std::pair<int32_t, uint32_t>> entries(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        float value;
        if (sortMode == kParticleSortByViewDepth)
        {
            const Vector3f& p = ps.position[i];
            // The z row of the matrix without its translation, which is the same for each particle
            // and cannot change the order.
            value = matrix[2] * p.x + matrix[6] * p.y + matrix[10] * p.z;
        }
        else
        {
            // The particles drawn last end up on top. Ages 1 and 3 give 1 and 3, so the older is
            // drawn last; negated, -3 comes before -1 and the younger is drawn last.
            value = ps.startLifetime[i] - ps.lifetime[i];
            if (sortMode == kParticleSortYoungestOnTop)
                value = -value;
        }
        entries[i] = {SortKey(value), i};
    }
    // Particles with equal keys come out in no fixed order.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each particle's destination, then the cycles of the permutation swapped through.
    std::vector<uint32_t> destination(count);
    // The sorted list tells which particle belongs at each place; this turns it round to tell
    // where each particle has to go.
    for (uint32_t position = 0; position < count; ++position)
        destination[entries[position].second] = position;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Each swap puts one particle in its final place. Destinations 2, 0, 1 become 1, 0, 2
        // after swapping 0 with 2, and 0, 1, 2 after swapping 0 with 1.
        while (destination[i] != i)
        {
            uint32_t j = destination[i];
            ps.SwapParticles(i, j);
            // The values move with their particles if they were computed before the sort. Without
            // them the caller computes them afterwards, in sorted order. Colours and sizes come as
            // a pair, so one test covers both.
            if (colors != nullptr)
            {
                std::swap(colors[i], colors[j]);
                std::swap(sizes[i], sizes[j]);
            }
            if (sheet != nullptr)
                std::swap(sheet[i], sheet[j]);
            std::swap(destination[i], destination[j]);
        }
    }
}

ParticleSystem* ParticleSystemRenderer::FindSystem() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

void ParticleSystemRenderer::Render(int, const VertexChannelAssigns& channels)
{
    // The particles are read and may be reordered below, so the jobs have to be finished first.
    // RenderParticles does not wait by itself.
    ParticleSystem::SyncJobs();
    RenderParticles(channels, nullptr);
}

uint32_t ParticleSystemRenderer::RenderParticles(const VertexChannelAssigns& channels,
                                                 ParticleQuadVertex* batchVertices)
{
    GameObject* gameObject = GetGameObjectPtr();
    ParticleSystem* system = FindSystem();
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    GfxDevice* device = CurrentGfxDevice();
    if (system == nullptr || camera == nullptr || device == nullptr)
        return 0;
    // Fixes the size of all buffers below, so the hierarchy must not change until the draw is
    // done.
    const uint32_t count = CountRenderableParticles(*system);
    if (count == 0)
        return 0;
    const bool meshes = m_RenderMode == kParticleRenderMesh;
    if (meshes)
        ForEachDrawnSystem(*system, [](ParticleSystem& drawn) {
            // Mesh particles need an axis to turn about, so it is switched on at the first draw.
            // Sets that have it are left alone, because switching it on again would put each axis
            // back to (0, 1, 0).
            for (ParticleSystemParticles* set : {&drawn.GetParticles(), &drawn.GetStagingParticles()})
                if (!set->usesAxisOfRotation)
                    set->SetUsesAxisOfRotation();
        });

    // Copied, because the device's view matrix is replaced during drawing and restored from this.
    const Matrix4x4f V = device->GetViewMatrix();
    Matrix4x4f W = Matrix4x4f::identity;
    ParticleGeometryParams params;
    V.InvertAffine(params.inverseView);
    int32_t tilesX, tilesY;
    system->GetNumTiles(tilesX, tilesY);
    params.tilesX = tilesX;
    params.tilesY = tilesY;
    std::vector<ColorRGBA32> colors(count);
    std::vector<float> sizes(count), sheet;
    ParticleSystemParticles combined;
    std::vector<uint8_t> scratch;
    ParticleSystemParticles* drawn = &system->GetParticles();
    // True when the system's own particles make up the whole count, so no descendant adds any and
    // nothing needs copying.
    if (drawn->Size() >= count)
    {
        // The system alone: its own arrays, in its own space.
        if (system->GetReadOnlyState().moveWithTransform)
            if (Transform* transform = gameObject->FindTransform())
                transform->GetLocalToWorldMatrixNoScale(W);
        // Takes the particles from their own space straight to view space. For a system simulated
        // in the world, W stays identity.
        params.view = V * W;
        params.usesSheet = system->GetUVModule().enabled;
        sheet.resize(params.usesSheet ? count : 0);
        // Sorted before the render values are computed, so these come out in drawing order. This
        // reorders the system's own particles.
        SortParticles(params.view, *drawn, m_SortMode);
        system->ComputeRenderValues(*drawn, colors.data(), sizes.data(), params.usesSheet ? sheet.data() : nullptr,
                                    0, count);
    }
    else
    {
        // With the descendants that have no renderer: one world-space copy of them all.
        params.view = V;
        // One system with a sheet is enough to need frames for all particles in the combined set.
        params.usesSheet = false;
        ForEachDrawnSystem(*system, [&](ParticleSystem& s) { params.usesSheet |= s.GetUVModule().enabled; });
        sheet.resize(params.usesSheet ? count : 0);
        // Has to be set before attaching, since only arrays in use become views onto the buffer.
        combined.usesAxisOfRotation = meshes;
        // Has room for every optional array, so it is large enough whichever are in use. It is
        // declared outside this block because the combined set points into it until the end of the
        // draw.
        scratch.resize(size_t(count) * ParticleSystemParticles::BytesPerParticle());
        combined.AttachToBuffer(scratch.data(), count);
        uint32_t pos = 0;
        ForEachDrawnSystem(*system, [&](ParticleSystem& s) {
            const ParticleSystemParticles& source = s.GetParticles();
            const uint32_t n = source.Size();
            // Keeps the appended range inside the buffers, which were sized for count particles.
            if (n == 0 || pos + n > count)
                return;
            combined.AppendRange(source, pos, meshes, false);
            // Systems that simulate in world space are already where they belong. The others are
            // moved there in the copy, so their own particles stay unchanged.
            if (s.GetReadOnlyState().moveWithTransform)
            {
                Matrix4x4f toWorld = Matrix4x4f::identity;
                if (Transform* transform = s.GetGameObject().FindTransform())
                    transform->GetLocalToWorldMatrixNoScale(toWorld);
                for (uint32_t i = pos; i < pos + n; ++i)
                {
                    // Positions take the translation along; velocities and axes are directions and
                    // are only turned.
                    combined.position[i] = toWorld.MultiplyPoint3(combined.position[i]);
                    combined.velocity[i] = toWorld.MultiplyVector3(combined.velocity[i]);
                    combined.animatedVelocity[i] = toWorld.MultiplyVector3(combined.animatedVelocity[i]);
                    if (meshes)
                        combined.axisOfRotation[i] = toWorld.MultiplyVector3(combined.axisOfRotation[i]);
                }
            }
            // Done by each system for its own range, as the modules that shape colour and size
            // differ between them.
            s.ComputeRenderValues(combined, colors.data(), sizes.data(), params.usesSheet ? sheet.data() : nullptr,
                                  pos, pos + n);
            pos += n;
        });
        // The combined set is in world space, so V alone gives the depth. The values exist already
        // and have to be swapped along.
        SortParticles(V, combined, m_SortMode, colors.data(), sizes.data(), params.usesSheet ? sheet.data() : nullptr);
        drawn = &combined;
    }
    ParticleSystemParticles& ps = *drawn;

    if (m_RenderMode == kParticleRenderMesh)
    {
        // W is identity for the combined set, whose particles are in the world already.
        RenderMeshes(ps, colors.data(), sizes.data(), V, W, channels);
        return count;
    }

    // The largest drawn size: a share of the view's width at the particle's depth.
    const Rectf rect = camera->ComputePixelRect();
    const float farClip = camera->GetFar();
    const float middle = rect.y + rect.height * 0.5f;
    // The width of the view at the far plane, measured between the left and right edges at mid
    // height.
    const float width = Magnitude(camera->ScreenToWorldPoint(Vector3f(rect.x + rect.width, middle, farClip)) -
                                  camera->ScreenToWorldPoint(Vector3f(rect.x, middle, farClip)));
    params.orthoMaxSize = camera->GetOrthographic() ? width * m_MaxParticleSize : 0.0f;
    // In perspective the view's width grows in step with the distance. A width of 100 at far = 50
    // and a share of 0.5 give -1, which times z = -10 is 10: half of the width of 20 there. Points
    // in front have negative z, hence the sign.
    params.perspectiveSizeFactor = camera->GetOrthographic() ? 0.0f : -(width * m_MaxParticleSize) / farClip;
    // In view space, like the particle velocities it is subtracted from.
    params.cameraVelocity = V.MultiplyVector3(camera->GetVelocity());
    params.cameraVelocityScale = m_CameraVelocityScale;
    params.velocityScale = m_VelocityScale;
    params.lengthScale = m_LengthScale;

    // These spans lie flat in the world's xz plane and serve horizontal quads.
    Vector3f xSpan(-1.0f, 0.0f, 0.0f), ySpan(0.0f, 0.0f, 1.0f);
    if (m_RenderMode == kParticleRenderVertical)
    {
        // A vertical quad stays upright: one span is the world's up, the other has no y part and
        // follows the heading of the view.
        xSpan = NormalizeSafe(Vector3f(V[10], 0.0f, -V[8]));
        ySpan = Vector3f(0.0f, 1.0f, 0.0f);
    }
    // The quads are built in view space, so the spans are taken there.
    params.xSpan = V.MultiplyVector3(xSpan);
    params.ySpan = V.MultiplyVector3(ySpan);
    // A setting from 0 to 1 becomes an angle from 0 to 90 degrees. At 0 the normals point outward
    // from the quad's centre; at 1 the cosine is 0 and they all follow the bend direction.
    const float theta = m_NormalDirection * 1.5707964f;
    // Billboard corners such as (1, 1) have length 1.41, so the extra factor brings them to 1. The
    // other modes start from unit vectors.
    params.normalFactor = (m_RenderMode == kParticleRenderBillboard ? 0.70710677f : 1.0f) * std::cos(theta);
    Vector3f bend(0.0f, 0.0f, 1.0f);
    if (m_RenderMode == kParticleRenderHorizontal || m_RenderMode == kParticleRenderVertical)
        bend = V.MultiplyVector3(NormalizeSafe(Cross(params.xSpan, params.ySpan)));
    params.bentNormal = params.inverseView.MultiplyVector3(bend * std::sin(theta));

    // Writes all count particles at once: the batch has reserved the room and leaves the view
    // matrix in place until each of its renderers is done.
    if (batchVertices != nullptr)
    {
        // The batch owner draws them with its chunk.
        GenerateParticleQuads(m_RenderMode, params, ps, colors.data(), sizes.data(), sheet.data(), 0, count,
                              batchVertices);
        return count;
    }
    DynamicVBO& buffer = device->GetDynamicVBO();
    for (uint32_t first = 0; first < count;)
    {
        const uint32_t n = std::min(count - first, kMaxParticlesPerChunk);
        void* vertices = nullptr;
        // Returns how many particles earlier chunks have already drawn.
        if (!buffer.GetChunk(kQuadChannels, 4 * n, 0, kDynamicDrawQuads, &vertices,
                             nullptr))
            return first;
        GenerateParticleQuads(m_RenderMode, params, ps, colors.data(), sizes.data(), sheet.data(), first, first + n,
                      static_cast<ParticleQuadVertex*>(vertices));
        buffer.ReleaseChunk(4 * n, 0);
        // The vertices are in view space already.
        device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        buffer.DrawChunk(channels);
        // Restored after each chunk, so later draws and an early return find the view they expect.
        device->SetViewMatrix(V.GetPtr());
        first += n;
    }
    return count;
}

void ParticleSystemRenderer::RenderBatch(ParticleSystemRenderer* const* renderers, int count,
                                         const VertexChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    // Gathers neighbouring renderers into runs that fit one chunk. Their order is kept, as it is
    // the order they must be drawn in.
    int runStart = 0;
    uint32_t runTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        ParticleSystem* system = renderers[i]->FindSystem();
        const uint32_t particles = system != nullptr ? CountRenderableParticles(*system) : 0;
        // Meshes are never batched: such a renderer draws alone between the runs.
        if (renderers[i]->m_RenderMode == kParticleRenderMesh)
        {
            // What was gathered comes before the mesh renderer and so has to be drawn first.
            if (runTotal > 0)
                RenderBatchRun(renderers + runStart, i - runStart, runTotal, channels);
            RenderBatchRun(renderers + i, 1, particles, channels);
            runStart = i + 1;
            runTotal = 0;
            continue;
        }
        // Renderers without particles also pass here and join the run at no cost.
        if (runTotal + particles <= kMaxParticlesPerChunk)
        {
            runTotal += particles;
            continue;
        }
        if (runTotal > 0)
        {
            RenderBatchRun(renderers + runStart, i - runStart, runTotal, channels);
            // With a limit of 100 and counts 60 and 50, the second does not fit: the first is
            // drawn, and stepping i back makes the loop look at the second again. The total is
            // then 0, so the same renderer cannot be sent back twice.
            runStart = i--; // this one starts the next run
        }
        else
        {
            // Too many particles for one chunk even alone; drawn by itself, it is split into
            // several.
            RenderBatchRun(renderers + i, 1, particles, channels);
            runStart = i + 1;
        }
        runTotal = 0;
    }
    // The last run has no successor to trigger its drawing.
    if (runTotal > 0)
        RenderBatchRun(renderers + runStart, count - runStart, runTotal, channels);
}

void ParticleSystemRenderer::RenderBatchRun(ParticleSystemRenderer* const* renderers, int count, uint32_t total,
                                            const VertexChannelAssigns& channels)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    // These renderers draw on their own, each through chunks of its own.
    if (count == 1 || total > kMaxParticlesPerChunk)
    {
        for (int i = 0; i < count; ++i)
            renderers[i]->RenderParticles(channels, nullptr);
        return;
    }
    // The run shares the first renderer's property block.
    if (PropertyOverrideBlock* block = renderers[0]->GetCustomProperties())
        device->SetMaterialProperties(block->GetDeviceRecords());
    // Each RenderParticles call below reads the view from the device, so it is replaced only after
    // the last of them.
    const Matrix4x4f view = device->GetViewMatrix();
    DynamicVBO& buffer = device->GetDynamicVBO();
    void* vertices = nullptr;
    if (!buffer.GetChunk(kQuadChannels, 4 * total, 0, kDynamicDrawQuads, &vertices,
                         nullptr))
        return;
    ParticleQuadVertex* next = static_cast<ParticleQuadVertex*>(vertices);
    uint32_t written = 0;
    for (int i = 0; i < count && written < total; ++i)
    {
        ParticleSystem* system = renderers[i]->FindSystem();
        // Counted again: the run's total was counted for these very systems, so nothing overflows the chunk.
        if (system == nullptr || written + CountRenderableParticles(*system) > total)
            continue;
        // A renderer may write nothing. Advancing by what it really wrote keeps the quads free of
        // gaps.
        const uint32_t drawn = renderers[i]->RenderParticles(channels, next);
        next += 4 * drawn;
        written += drawn;
    }
    // Released with the count written, which can be lower than the total reserved.
    buffer.ReleaseChunk(4 * written, 0);
    device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
    buffer.DrawChunk(channels);
    // Each quad counts as two triangles and four vertices.
    device->AddBatchingStats(int(2 * written), int(4 * written), count);
    device->SetViewMatrix(view.GetPtr());
}

void RegisterClassCallbacks_ParticleSystemRenderer()
{
    // The initialiser passed along installs the batch function and the mesh deletion handler.
    RegisterClassCallbacks(ParticleSystemRenderer::kClassID, &ParticleSystemRenderer::RegisterClass,
                           &InitializeParticleSystemRendererClass, nullptr, nullptr);
}
