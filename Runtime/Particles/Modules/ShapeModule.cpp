/*
 * Places each newly started particle on a shape and aims it. Start calls Sample per particle,
 * which draws from m_Random and, for a mesh, hands over to SampleMesh and the tables
 * DidModifyMeshData built, so AwakeFromLoad has to run before a mesh yields points. The number and
 * order of draws are part of the result: one added or moved shifts what later particles of a
 * seeded system get. CalculateProceduralBounds describes the same shapes separately, so a change
 * to the geometry in Sample belongs there too.
 */
#include "Runtime/Particles/Modules/ShapeModule.h"

#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"
#include "Runtime/Particles/ParticleSystemGradients.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float kTwoPi = 6.2831855f;

struct DiscPoint
{
    float x, y;
};

// Even over the unit disc. Area grows with the square of the radius, so without the square root
// points would crowd the centre: a draw of 0.25 gives rho 0.5, and the inner half radius holds a
// quarter of the area.
DiscPoint RandomDiscPoint(Rand& random)
{
    float theta = RangedRandom(random, 0.0f, kTwoPi);
    float rho = std::sqrt(RangedRandom(random, 0.0f, 1.0f));
    return {rho * std::cos(theta), rho * std::sin(theta)};
}

DiscPoint RandomRimPoint(Rand& random)
{
    float theta = RangedRandom(random, 0.0f, kTwoPi);
    float x = std::cos(theta), y = std::sin(theta);
    float length = std::sqrt(x * x + y * y);
    if (!(length > 1e-5f))
        return {0.0f, 0.0f};
    return {x / length, y / length};
}

// Even over the sphere's surface, because slices of equal height in z have equal area. s is the
// radius of the circle at that height: z = 0.6 gives s = 0.8.
Vector3f RandomUnitVector(Rand& random)
{
    float z = RangedRandom(random, -1.0f, 1.0f);
    float phi = RangedRandom(random, 0.0f, kTwoPi);
    float s = std::sqrt(1.0f - z * z);
    return Vector3f(s * std::cos(phi), s * std::sin(phi), z);
}

// A channel in [0, 1] back to 8 bits: below 0 (and NaN) gives 0, above 1 gives 255.
uint8_t ToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. Values from 1 up are
    // caught first, so the cast stays within 8 bits.
    return v >= 1.0f ? 255 : uint8_t(v * 255.0f + 0.5f);
}

// SampleMesh passes weights that are not negative and sum to 1, so each channel stays between
// those of the three corners, apart from rounding.
ColorRGBA32 BlendWeighted(const ColorRGBA32 c[3], const float w[3])
{
    auto channel = [&](uint8_t ColorRGBA32::*member) {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
            sum += float(c[k].*member) / 255.0f * w[k];
        return ToByte(sum);
    };
    return ColorRGBA32(channel(&ColorRGBA32::r), channel(&ColorRGBA32::g), channel(&ColorRGBA32::b),
                       channel(&ColorRGBA32::a));
}

// NaN fails the comparison and also gives 0.
float AtLeastZero(float v)
{
    return v > 0.0f ? v : 0.0f;
}

// The cone types are 4, 7, 8 and 9 in the enum, with box and mesh between them, so a range test
// would not do. The numbers are serialized through type and cannot be reordered.
bool IsConeType(int type)
{
    return type == kShapeCone || type == kShapeConeShell || type == kShapeConeVolume || type == kShapeConeVolumeShell;
}
} // namespace

ShapeModule::ShapeModule() : ParticleSystemModule(true), m_Vertices(kMemParticles), m_Triangles(kMemParticles)
{
}

// A nonzero seed restarts the same sequence on each call; zero stands for no fixed seed and takes
// one from NextRandomSeed.
void ShapeModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    m_Random.Seed(roState.randomSeed != 0 ? roState.randomSeed : uint32_t(NextRandomSeed()));
}

void ShapeModule::CheckConsistency()
{
    type = std::clamp(type, 0, int32_t(kShapeTypeCount) - 1);
    placementMode = std::clamp(placementMode, 0, int32_t(kPlacementModeCount) - 1);
    // The comparison comes first so that NaN ends at the lower limit, here 0 and for radius 0.01.
    angle = angle > 0.0f ? std::min(angle, 90.0f) : 0.0f;
    radius = radius > 0.01f ? radius : 0.01f;
    length = AtLeastZero(length);
    boxX = AtLeastZero(boxX);
    boxY = AtLeastZero(boxY);
    boxZ = AtLeastZero(boxZ);
}

void ShapeModule::AwakeFromLoad(Object& system, const ParticleSystemReadOnlyState& roState)
{
    // The node may still be in the user list of the mesh from an earlier load, so it leaves that
    // list before joining another.
    m_MeshUserNode.RemoveFromList();
    m_MeshUserNode.SetOwner(&system);
    // Sampling and bounds use this plain pointer instead of resolving m_Mesh each time;
    // DidDeleteMesh has to clear it when the mesh goes away.
    m_CachedMesh = m_Mesh;
    if (m_CachedMesh != nullptr)
        m_CachedMesh->AddUser(m_MeshUserNode);
    DidModifyMeshData();
    ResetSeed(roState);
}

// Emptying the tables first means that each early return below leaves nothing to sample, which
// Sample checks for before it calls SampleMesh.
void ShapeModule::DidModifyMeshData()
{
    m_Vertices.Resize(0);
    m_Triangles.Resize(0);
    m_TotalArea = 0.0f;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    const SubMesh& subMesh = mesh->GetSubMesh(0);
    const uint16_t* indices = mesh->GetSubMeshIndexPointer(0);
    // A file's submesh may claim more indices than the buffer holds.
    uint32_t available = indices != nullptr ? uint32_t((mesh->GetIndexBuffer().size() - subMesh.firstByte) / 2) : 0;
    uint32_t indexCount = std::min(subMesh.indexCount, available);
    std::vector<uint16_t> list;
    if (subMesh.topology == kPrimitiveTriangles)
    {
        // Whole triangles only: 8 indices give 6.
        list.assign(indices, indices + indexCount / 3 * 3);
    }
    else if (subMesh.topology == kPrimitiveTriangleStripDeprecated)
    {
        // StripToTriangleList writes through a bare pointer, so the list gets its full size
        // beforehand.
        list.resize(size_t(CountStripTriangles(indices, indexCount)) * 3);
        StripToTriangleList(indices, indexCount, list.data());
    }
    else
    {
        m_CachedMesh = nullptr; // nothing to sample on lines or points
        return;
    }

    const VertexData& vertexData = mesh->GetVertexData();
    const uint32_t vertexCount = mesh->GetVertexCount();
    // Positions and normals are read in place as Vector3f, so a channel in another format or with
    // fewer than three components counts as absent rather than being misread.
    auto floatChannel = [&](int channel) {
        const ChannelInfo& info = vertexData.GetChannel(channel);
        return vertexData.HasChannel(channel) && info.format == uint8_t(ChannelFormat::Float32) &&
               info.dimension >= 3;
    };
    if (!floatChannel(kVertexChannelPosition))
        return;
    const bool hasNormals = floatChannel(kVertexChannelNormal);
    const bool hasColors = vertexData.HasChannel(kVertexChannelColor) &&
                           vertexData.GetChannel(kVertexChannelColor).format == uint8_t(ChannelFormat::Color32);
    StrideIterator<Vector3f> positions = vertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    // The normal and colour iterators are made even when their channel was turned down; the loop
    // reads them only under hasNormals and hasColors.
    StrideIterator<Vector3f> normals = vertexData.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
    StrideIterator<ColorRGBA32> colors = vertexData.MakeStrideIterator<ColorRGBA32>(kVertexChannelColor);
    // The whole mesh's vertices are copied, so the submesh's indices work here without remapping.
    m_Vertices.Resize(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        m_Vertices[v].position = positions[v];
        m_Vertices[v].normal = hasNormals ? normals[v] : Vector3f(0.0f, 0.0f, 0.0f);
        m_Vertices[v].color = hasColors ? colors[v] : ColorRGBA32(255, 255, 255, 255);
    }

    m_Triangles.Reserve(uint32_t(list.size() / 3));
    for (size_t t = 0; t + 2 < list.size(); t += 3)
    {
        // A triangle naming a vertex the mesh does not have cannot be sampled.
        if (list[t] >= vertexCount || list[t + 1] >= vertexCount || list[t + 2] >= vertexCount)
            continue;
        const Vector3f& a = m_Vertices[list[t]].position;
        const Vector3f& b = m_Vertices[list[t + 1]].position;
        const Vector3f& c = m_Vertices[list[t + 2]].position;
        // The cross product of two edges is twice the triangle's area in length: edges (2, 0, 0)
        // and (0, 3, 0) give 6, so the area is 3.
        MeshSampleTriangle triangle = {0.5f * Magnitude(Cross(b - a, c - a)), {list[t], list[t + 1], list[t + 2]}};
        m_TotalArea += triangle.area;
        m_Triangles.PushBack(triangle);
    }
    // Largest first lets the walk in SampleMesh stop early: areas 6, 3 and 1 take 1.5 steps on
    // average, against 2.5 in rising order.
    std::sort(m_Triangles.begin(), m_Triangles.end(),
              [](const MeshSampleTriangle& x, const MeshSampleTriangle& y) { return x.area > y.area; });
}

// Needs both tables filled: the vertex count is a divisor and the first triangle is read without a
// test. Vertex placement gives each vertex the same chance, whatever the size of the triangles
// around it.
void ShapeModule::SampleMesh(Vector3f& p, Vector3f& d, ColorRGBA32& tint)
{
    if (placementMode == kPlacementVertex)
    {
        const MeshSampleVertex& vertex = m_Vertices[m_Random.Get() % m_Vertices.Size()];
        p = vertex.position;
        d = vertex.normal;
        tint = vertex.color;
        return;
    }
    // Picks a triangle with a chance proportional to its area: for areas 6, 3 and 1, a target of 7
    // passes the running sum 6 and stops at 9, the second triangle.
    float target = RangedRandom(m_Random, 0.0f, m_TotalArea);
    // Stands if rounding leaves the sum just short of the target, as m_TotalArea was added up
    // before the sort, in another order.
    const MeshSampleTriangle* chosen = &m_Triangles[0];
    float sum = 0.0f;
    for (const MeshSampleTriangle& triangle : m_Triangles)
    {
        sum += triangle.area;
        if (sum >= target)
        {
            chosen = &triangle;
            break;
        }
    }
    float b = m_Random.GetFloat();
    float a = m_Random.GetFloat();
    // The two draws fill a unit square, and the half beyond the diagonal is folded back so that
    // points stay inside the triangle and evenly spread: a = 0.75, b = 0.5 become 0.25 and 0.5,
    // leaving 0.25 for the third corner.
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    float w[3] = {b, a, 1.0f - a - b};
    if (placementMode == kPlacementEdge)
    {
        // The dropped vertex's weight goes half to each of the other two: the point lies on their edge.
        uint32_t dropped = m_Random.Get() % 3;
        // Weights 0.5, 0.3 and 0.2 with the first dropped become 0, 0.55 and 0.45, so the sum is
        // still 1.
        float half = w[dropped] * 0.5f;
        w[dropped] = 0.0f;
        w[(dropped + 1) % 3] += half;
        w[(dropped + 2) % 3] += half;
    }
    const MeshSampleVertex* v[3] = {&m_Vertices[chosen->indices[0]], &m_Vertices[chosen->indices[1]],
                                    &m_Vertices[chosen->indices[2]]};
    p = v[0]->position * w[0] + v[1]->position * w[1] + v[2]->position * w[2];
    d = v[0]->normal * w[0] + v[1]->normal * w[1] + v[2]->normal * w[2];
    const ColorRGBA32 c[3] = {v[0]->color, v[1]->color, v[2]->color};
    tint = BlendWeighted(c, w);
}

// p comes out before emitter scale and matrix, and d need not have unit length, since Start
// normalizes it. tint means something only when tinted is set, and p and d only when the result is
// true. Sphere and hemisphere types leave the switch to share the ending; the others return from
// their case.
bool ShapeModule::Sample(Vector3f& p, Vector3f& d, bool& random, ColorRGBA32& tint, bool& tinted)
{
    const float R = radius;
    const float alpha = angle / 360.0f * kTwoPi;
    const float sinAlpha = std::sin(alpha), cosAlpha = std::cos(alpha);
    random = randomDirection;
    tinted = false;
    switch (type)
    {
    case kShapeSphere:
    case kShapeHemisphere:
    {
        Vector3f v = RandomUnitVector(m_Random);
        // The cube root fills the volume evenly: a draw of 0.125 gives half the radius, which
        // encloses an eighth of the volume.
        p = v * (R * std::pow(m_Random.GetFloat(), 0.33333334f));
        break;
    }
    case kShapeSphereShell:
    case kShapeHemisphereShell:
        p = RandomUnitVector(m_Random) * R;
        break;
    case kShapeCone:
    case kShapeConeShell:
    {
        DiscPoint c = type == kShapeCone ? RandomDiscPoint(m_Random) : RandomRimPoint(m_Random);
        // A random direction stays in the cone: an independent disc point aims it.
        DiscPoint aim = randomDirection ? RandomDiscPoint(m_Random) : c;
        p = Vector3f(R * c.x, R * c.y, 0.0f);
        // An aim on the rim tilts d by the full angle, and one at the centre leaves it along z.
        d = Vector3f(sinAlpha * aim.x, sinAlpha * aim.y, cosAlpha);
        // Cleared so that Start does not replace d with a direction from the whole sphere.
        random = false;
        return true;
    }
    case kShapeConeVolume:
    case kShapeConeVolumeShell:
    {
        DiscPoint c = type == kShapeConeVolume ? RandomDiscPoint(m_Random) : RandomRimPoint(m_Random);
        d = Vector3f(sinAlpha * c.x, sinAlpha * c.y, cosAlpha);
        // d is shorter than 1 for points inside the disc, so it is normalized to let the distance
        // along it reach the full length. The point keeps to the cone even when Start later picks
        // a random direction.
        p = Vector3f(R * c.x, R * c.y, 0.0f) + NormalizeSafe(d) * (length * m_Random.GetFloat());
        return true;
    }
    case kShapeBox:
    {
        // Separate statements fix the draw order as x, y, z; C++ leaves the order of evaluating
        // constructor arguments open.
        float x = RangedRandom(m_Random, -boxX * 0.5f, boxX * 0.5f);
        float y = RangedRandom(m_Random, -boxY * 0.5f, boxY * 0.5f);
        float z = RangedRandom(m_Random, -boxZ * 0.5f, boxZ * 0.5f);
        p = Vector3f(x, y, z);
        d = Vector3f(0.0f, 0.0f, 1.0f);
        return true;
    }
    case kShapeMesh:
        if (m_CachedMesh == nullptr || m_Vertices.Size() == 0 || m_Triangles.Size() == 0)
            return false;
        SampleMesh(p, d, tint);
        tinted = true;
        return true;
    default:
        return false;
    }
    // Mirroring the lower half upward keeps the spread even and takes no extra draw.
    if (type == kShapeHemisphere || type == kShapeHemisphereShell)
        p.z = std::fabs(p.z);
    // Directions point outward from the centre, through the sampled point.
    d = p;
    return true;
}

void ShapeModule::Start(const ParticleSystemState& state, ParticleSystemParticles& ps, const Matrix4x4f& matrix,
                        uint32_t first)
{
    for (uint32_t i = first; i < ps.Size(); ++i)
    {
        Vector3f p, d;
        bool random, tinted;
        ColorRGBA32 tint;
        if (!Sample(p, d, random, tint, tinted))
            continue; // the initial module's start stands
        if (random)
            d = RandomUnitVector(m_Random);
        Vector3f direction = NormalizeSafe(d);
        // The emitter's scale stretches only the offset; the direction below goes through matrix
        // alone.
        Vector3f offset = matrix.MultiplyVector3(Scale(p, state.emitterScale));
        ps.position[i] += offset;
        // Only the length of the velocity set earlier survives; its direction is replaced.
        ps.velocity[i] = matrix.MultiplyVector3(direction * Magnitude(ps.velocity[i]));
        if (tinted)
            ps.color[i] = TintColor(ps.color[i], tint);
        if (ps.usesAxisOfRotation)
        {
            const Vector3f forward(0.0f, 0.0f, 1.0f);
            Vector3f axis = Cross(forward, direction);
            // For a unit direction the squared length is the squared sine of its angle to z, so
            // 0.01 means within about 6 degrees of z, where the cross product is too short to give
            // a steady axis. The offset is tried next, then a fixed y axis, so Normalize gets a
            // usable length.
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Cross(forward, offset);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(0.0f, 1.0f, 0.0f);
            ps.axisOfRotation[i] = Normalize(axis);
        }
    }
}

void ShapeModule::CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Vector3f& scale, float nearDistance,
                                            float farDistance) const
{
    const float R = radius;
    const float alpha = angle / 360.0f * kTwoPi;
    const float sinAlpha = std::sin(alpha);
    switch (type)
    {
    case kShapeSphere:
    case kShapeSphereShell:
        lo = Vector3f(-R, -R, -R);
        hi = Vector3f(R, R, R);
        break;
    case kShapeHemisphere:
    case kShapeHemisphereShell:
        lo = Vector3f(-R, -R, 0.0f);
        hi = Vector3f(R, R, R);
        break;
    case kShapeCone:
    case kShapeConeShell:
        lo = Vector3f(-R, -R, -0.0f);
        hi = Vector3f(R, R, 0.0f);
        break;
    case kShapeConeVolume:
    case kShapeConeVolumeShell:
    {
        // The rim moves outward along the slanted side: radius 1, length 5 and angle 30 give 1 +
        // 2.5 = 3.5 at a height of about 4.33.
        float e = R + length * sinAlpha;
        lo = Vector3f(-e, -e, -0.0f);
        hi = Vector3f(e, e, length * std::cos(alpha));
        break;
    }
    case kShapeBox:
        hi = Vector3f(boxX, boxY, boxZ) * 0.5f;
        lo = -hi;
        break;
    default: // the mesh's first submesh, or nothing
        if (m_CachedMesh != nullptr && m_CachedMesh->GetSubMeshCount() != 0)
        {
            const AABB& box = m_CachedMesh->GetSubMesh(0).localAABB;
            lo = box.GetMin();
            hi = box.GetMax();
        }
        else
        {
            lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
        }
        break;
    }
    // Scale applies to the shape but not to the travel distances, matching Start.
    lo = Scale(lo, scale);
    hi = Scale(hi, scale);

    // Per-axis limits of the unit direction; the full range stays for spheres, meshes and random
    // directions.
    Vector3f dlo(-1.0f, -1.0f, -1.0f), dhi(1.0f, 1.0f, 1.0f);
    // These two keep a random direction within the cone in Sample, so the cone's narrower limits
    // still hold for them.
    const bool keepsCone = type == kShapeCone || type == kShapeConeShell;
    if (randomDirection && !keepsCone)
    {
        nearDistance = std::fabs(nearDistance);
        farDistance = std::fabs(farDistance);
    }
    else if (type == kShapeHemisphere || type == kShapeHemisphereShell)
    {
        dlo.z = 0.0f;
    }
    else if (IsConeType(type))
    {
        dlo = Vector3f(-sinAlpha, -sinAlpha, 0.0f);
        dhi = Vector3f(sinAlpha, sinAlpha, 1.0f);
    }
    else if (type == kShapeBox)
    {
        dlo = Vector3f(0.0f, 0.0f, 0.0f);
        dhi = Vector3f(0.0f, 0.0f, 1.0f);
    }
    // The unmoved shape is part of each minimum and maximum, so travel can only grow the box. A
    // cone of radius 1 and angle 30 at scale 1, with distances 0 and 10, spans -6 to 6 in x and 0
    // to 10 in z.
    for (int axis = 0; axis < 3; ++axis)
    {
        float a = nearDistance, b = farDistance;
        float l = lo[axis], h = hi[axis];
        lo[axis] = std::min({l, l + b * dlo[axis], a * dlo[axis], a * dhi[axis]});
        hi[axis] = std::max({h, h + b * dhi[axis], a * dlo[axis], a * dhi[axis]});
    }
}
