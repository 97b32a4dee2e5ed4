/*
 * Draws a legacy emitter's particles as quads computed on the CPU. Each draw finds the emitter on
 * the same game object, gathers the view, the camera's motion and the size limit, sorts the
 * emitter's own array if the mode asks for it, and then fills and draws one chunk of the dynamic
 * buffer after another. The corners are written in view space, so the device's view matrix is the
 * identity during a chunk's draw and is put back afterwards. Visibility and bounds follow the
 * emitter on separate paths: the scene flag tracks whether it has particles, and the boxes are
 * rebuilt only while marked dirty.
 */
#include "Runtime/Particles/ParticleRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <numeric>

OVRIN_IMPLEMENT_OBJECT_CLASS(ParticleRenderer)

namespace
{
// Half the diagonal of a unit square, the square root of 0.5: a square of size s, turned any way
// about its centre, stays within s times this of it.
constexpr float kHalfDiagonal = 0.70710677f;
constexpr float kMinSpeedSquared = 1e-5f;

// The stretch of a particle along its velocity: zero for one (nearly) at rest.
Vector3f StretchOf(const Vector3f& velocity, float size, float velocityScale, float lengthScale)
{
    const float speedSquared = SqrMagnitude(velocity);
    // Written as a negated comparison so that a NaN speed also counts as rest and never reaches
    // the division.
    if (!(speedSquared > kMinSpeedSquared))
        return Vector3f(0.0f, 0.0f, 0.0f);
    // Dividing by the speed makes the second term a plain length along the motion. Velocity (3, 0,
    // 0), size 0.5, velocityScale 0.1 and lengthScale 2 give 3 * (0.1 + 1 / 3) = 1.3: 0.3 from the
    // speed and 1.0 from the size.
    return velocity * (velocityScale + lengthScale * size / std::sqrt(speedSquared));
}

Vector2f XY(const Vector3f& v)
{
    return Vector2f(v.x, v.y);
}

// The largest drawn size at a view depth.
struct SizeClamp
{
    float factor; // the share of the view's width at the far plane, over the far distance for perspective
    bool orthographic;
    // View space looks down the negative z axis, so -depth is the distance in front of the eye: a
    // factor of 0.25 at depth -10 allows a size of 2.5.
    float At(float depth) const { return orthographic ? factor : -depth * factor; }
};

std::vector<float>& SortKeys()
{
    static std::vector<float> keys; // shared by every renderer, reused across frames
    return keys;
}

}

// Reorders the emitter's own array in place, so the new order remains after the draw. The matrix
// has to take the particles' own space to view space, or the keys would not be depths.
void ParticleRenderer::SortParticles(ParticleArray& particles, const Matrix4x4f& view) const
{
    if (m_StretchParticles != kLegacyParticleSortedBillboard)
        return;
    // Back to front (ascending view depth), keeping the order of equal depths.
    const uint32_t count = particles.Size();
    // The vector still holds the last sort's keys, so it is resized and wholly refilled before
    // use; two sorts must not overlap.
    std::vector<float>& keys = SortKeys();
    keys.resize(count);
    // The third row gives the view z. Its translation part is the same for every particle and
    // cannot change the order, so it is left out of the keys.
    const Vector4f row = view.GetRow(2);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector3f& p = particles[i].position;
        keys[i] = row.x * p.x + row.y * p.y + row.z * p.z;
    }
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // Indices are sorted rather than particles, which are then copied just once out and once back.
    // Keys -5, -2 and -9 give the order 2, 0, 1: the farthest comes first.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    std::vector<Particle> sorted(count);
    for (uint32_t i = 0; i < count; ++i)
        sorted[i] = particles[order[i]];
    std::copy(sorted.begin(), sorted.end(), particles.begin());
}

ParticleRenderer::ParticleRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_RendererType = kRendererTypeLegacyParticle;
    SetSceneVisibleFlag(false); // drawn only while its emitter has particles
}

template <class TransferFunction> void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", 0x800);
    transfer.Transfer(m_LengthScale, "m_LengthScale", 0x800);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_UVAnimation, "UV Animation");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ParticleRenderer)

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_CameraVelocityScale = 0.0f;
    m_StretchParticles = kLegacyParticleBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // A negative limit would win the minimum in BuildQuads and turn the quads inside out.
    m_MaxParticleSize = std::max(m_MaxParticleSize, 0.0f);
    m_UVAnimation.cycles = std::max(m_UVAnimation.cycles, 0.0f);
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
}

void ParticleRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The cells are derived from the tile counts and are not transferred themselves, so they are
    // rebuilt after loading.
    GenerateUVAnimationFrames();
}

// Has to run again whenever the tile counts change, since BuildQuads reads only the cells stored
// here.
void ParticleRenderer::GenerateUVAnimationFrames()
{
    UVAnimation& sheet = m_UVAnimation;
    sheet.xTile = std::max(sheet.xTile, 1);
    sheet.yTile = std::max(sheet.yTile, 1);
    m_UVFrames.clear();
    // Multiplied in 64 bits, as two large tile counts would overflow 32.
    const int64_t count = int64_t(sheet.xTile) * sheet.yTile;
    // An empty list means the whole texture: BuildQuads then uses the rectangle from 0 to 1.
    if (count <= 1)
        return;
    // A sheet larger than any texture could show is drawn whole.
    if (count > (1 << 20))
        return;
    const float width = 1.0f / float(sheet.xTile);
    const float height = 1.0f / float(sheet.yTile);
    m_UVFrames.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i)
    {
        // Cells run left to right from the top row down, while v grows upward, so row 0 starts at
        // 1 - height. On a 4 by 2 sheet, cell 5 is column 1 of row 1: u = 0.25, v = 0.5 - 0.5 = 0,
        // width 0.25, height 0.5.
        const int64_t column = i % sheet.xTile;
        const int64_t row = i / sheet.xTile;
        m_UVFrames[size_t(i)] = {float(column) * width, (1.0f - height) - float(row) * height, width, height};
    }
}

// Looked up afresh on each call, so no pointer to a removed emitter is kept. The result is null
// without a game object or an emitter, and callers have to check it.
ParticleEmitter* ParticleRenderer::FindEmitter() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleEmitter>() : nullptr;
}

void ParticleRenderer::UpdateSceneMembership()
{
    ParticleEmitter* emitter = FindEmitter();
    const bool hasParticles = emitter != nullptr && !emitter->GetParticles().Empty();
    if (GetSceneVisibleFlag() != hasParticles)
        SetSceneVisibleFlag(hasParticles);
    // Particles move while the transform stands still, so the renderer is marked on every call as
    // long as there are any.
    if (hasParticles)
        MarkDirtyInScene();
    // Only a missing emitter ends the updates; an empty one may fill again, and the renderer must
    // then notice.
    if (emitter == nullptr)
        SetInUpdateList(false);
    Super::UpdateSceneMembership();
}

void ParticleRenderer::UpdateTransformInfo()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    if (m_TransformDirty)
        RefreshWorldMatrix(transform);
    if (!m_BoundsDirty)
        return;
    ParticleEmitter* emitter = FindEmitter();
    if (emitter == nullptr)
    {
        m_TransformInfo.worldAABB = AABB::zero;
        m_TransformInfo.localAABB = AABB::zero;
        return;
    }
    const PrivateParticleInfo& info = emitter->GetPrivateInfo();
    MinMaxAABB bounds = info.aabb;
    // BuildQuads draws the tail of this mode at the position minus the stretch, so that point is
    // added for each moving particle.
    if (m_StretchParticles == kLegacyParticleStretchedBackward)
    {
        for (const Particle& particle : emitter->GetParticles())
            if (SqrMagnitude(particle.velocity) > kMinSpeedSquared)
                bounds.Encapsulate(particle.position - StretchOf(particle.velocity, particle.size,
                                                                 m_VelocityScale, m_LengthScale));
    }
    // The padding covers a quad of the largest size at any angle: size 2 adds about 1.41 on each
    // side.
    const AABB padded(bounds.GetCenter(),
                      bounds.GetExtent() + Vector3f::one * (info.maxParticleSize * kHalfDiagonal));
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity;
    if (transform != nullptr)
        transform->GetPositionAndRotation(position, rotation);
    // Only position and rotation are used, matching the scale-free matrix that Render draws with.
    // Without a transform both matrices are the identity.
    Matrix4x4f toWorld, toLocal;
    toWorld.SetTR(position, rotation);
    toLocal.SetTRInverse(position, rotation);
    // The padded box is in the space the particles are simulated in; the other box is derived from
    // it and encloses it after the turn.
    if (info.useWorldSpace)
    {
        m_TransformInfo.worldAABB = padded;
        TransformAABB(padded, toLocal, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = padded;
        TransformAABB(padded, toWorld, m_TransformInfo.worldAABB);
    }
}

// Particle i fills the four vertices from (i - first) * 4, in the order top left, top right,
// bottom right, bottom left of its texture cell. The caller provides room for 4 * (end - first)
// vertices.
void ParticleRenderer::BuildQuads(const ParticleArray& particles, uint32_t first, uint32_t end,
                                  const QuadParams& params, LegacyParticleVertex* vertices) const
{
    const SizeClamp clamp{params.maxSizeFactor, params.orthographic};
    const Matrix4x4f& view = params.view;
    const Vector3f& cameraForward = params.cameraForward;

    // The axes of the flat modes, in the particles' space.
    Vector3f axisU(1.0f, 0.0f, 0.0f), axisW(0.0f, 0.0f, 1.0f);
    if (m_StretchParticles == kLegacyParticleVertical)
    {
        // The horizontal direction at right angles to the camera's view: forward (0, 0, 1) gives
        // (1, 0, 0).
        const Vector3f across(cameraForward.z, 0.0f, -cameraForward.x);
        const float length = Magnitude(across);
        // A camera looking straight up or down leaves no such direction. The zero axis then gives
        // quads without area instead of a division by almost zero.
        axisU = length > 1e-5f ? across / length : Vector3f(0.0f, 0.0f, 0.0f);
        axisW = Vector3f(0.0f, 1.0f, 0.0f);
    }
    const uint32_t frameCount = uint32_t(m_UVFrames.size());
    // The number of cells stepped through in a whole life: 8 cells at 1.5 cycles give 12.
    const float frameSpan = std::floor(float(frameCount) * m_UVAnimation.cycles);

    for (uint32_t i = first; i < end; ++i)
    {
        const Particle& particle = particles[i];
        Vector3f corners[4];
        const Vector3f p = view.MultiplyPoint3(particle.position);
        switch (m_StretchParticles)
        {
        case kLegacyParticleStretched:
        case kLegacyParticleStretchedBackward:
        {
            // Takes out a share of the camera's own motion, so the streak can show movement
            // relative to the camera.
            const Vector3f moving = particle.velocity - params.cameraVelocity * m_CameraVelocityScale;
            const Vector3f stretch = StretchOf(moving, particle.size, m_VelocityScale, m_LengthScale);
            if (m_StretchParticles == kLegacyParticleStretched)
            {
                const Vector3f b = view.MultiplyPoint3(particle.position + stretch);
                const float h = std::min(particle.size, clamp.At(b.z)) * 0.5f;
                Vector2f d = XY(b - p);
                // Motion straight along the view, or no stretch at all, has no direction on
                // screen; the x axis stands in, which keeps the division below defined.
                if (SqrMagnitude(d) < 1e-5f)
                    d = Vector2f(1.0f, 0.0f);
                // The perpendicular of d with length h: d = (3, 4) and h = 0.5 give (-0.4, 0.3).
                const Vector2f o = Vector2f(-d.y, d.x) * (h / Magnitude(d));
                const Vector3f offset(o.x, o.y, 0.0f);
                corners[0] = p + offset, corners[1] = b + offset, corners[2] = b - offset,
                corners[3] = p - offset;
            }
            else
            {
                const Vector3f t = view.MultiplyPoint3(particle.position - stretch);
                const float h = std::min(particle.size, clamp.At(t.z)) * 0.5f;
                // In view space p is also the ray from the eye, so the cross product is at right
                // angles to both that ray and the streak, which turns the ribbon toward the eye.
                const Vector3f c = Cross(p, p - t);
                Vector2f o(c.x, c.y);
                const float length = Magnitude(o);
                // Motion exactly along the ray leaves o at zero, and the quad has no area.
                if (length > 0.0f)
                    o = o * (h / length);
                const Vector3f offset(o.x, o.y, 0.0f);
                corners[0] = p + offset, corners[1] = t + offset, corners[2] = t - offset,
                corners[3] = p - offset;
            }
            break;
        }
        case kLegacyParticleHorizontal:
        case kLegacyParticleVertical:
        {
            const bool turned = particle.rotation != 0.0f;
            const float depth = turned ? p.z : p.z - kHalfDiagonal * particle.size;
            const float h = std::min(particle.size, clamp.At(depth)) * 0.5f;
            Vector3f u = axisU, w = axisW;
            if (turned)
            {
                const float s = std::sin(particle.rotation), co = std::cos(particle.rotation);
                // Turns both axes within their plane and keeps them perpendicular: a quarter turn
                // makes u the old axisW and w the negated axisU.
                u = axisU * co + axisW * s;
                w = axisW * co - axisU * s;
            }
            u = u * h, w = w * h;
            corners[0] = view.MultiplyPoint3(particle.position - u + w);
            corners[1] = view.MultiplyPoint3(particle.position + u + w);
            corners[2] = view.MultiplyPoint3(particle.position + u - w);
            corners[3] = view.MultiplyPoint3(particle.position - u - w);
            break;
        }
        default: // billboards, sorted or not
        {
            const float h = std::min(particle.size, clamp.At(p.z)) * 0.5f;
            const Vector2f offsets[4] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
            const float s = std::sin(particle.rotation), c = std::cos(particle.rotation);
            for (int k = 0; k < 4; ++k)
            {
                Vector2f o = offsets[k];
                // A quarter turn sends the top left offset (-h, h) to (h, h), so positive rotation
                // runs clockwise on screen.
                if (particle.rotation != 0.0f)
                    o = Vector2f(c * o.x + s * o.y,
                                 -s * o.x + c * o.y); // a turn by -rotation in the view plane
                corners[k] = Vector3f(p.x + o.x, p.y + o.y, p.z);
            }
            break;
        }
        }

        UVAnimationFrame rect{0.0f, 0.0f, 1.0f, 1.0f};
        if (frameCount != 0)
        {
            float life = particle.energy / particle.startEnergy;
            // A startEnergy of zero gives infinity or NaN here: infinity is cut to 1, while NaN
            // fails the comparison and becomes 0, as do negative values.
            life = life > 0.0f ? std::min(life, 1.0f) : 0.0f;
            const float step = std::floor((1.0f - life) * frameSpan);
            // With 8 cells, 1.5 cycles and a quarter of the life left, step is 0.75 * 12 = 9,
            // which wraps to cell 1. A step that is not finite must not be converted to an
            // integer, so it takes cell 0.
            const uint32_t frame = std::isfinite(step) ? uint32_t(std::fmod(step, float(frameCount))) : 0;
            rect = m_UVFrames[std::min(frame, frameCount - 1)];
        }
        const float left = rect.u, right = rect.u + rect.width, bottom = rect.v, top = rect.v + rect.height;
        const float us[4] = {left, right, right, left};
        const float vs[4] = {top, top, bottom, bottom};
        for (int k = 0; k < 4; ++k)
            vertices[(i - first) * 4 + k] = {corners[k], Vector3f(0.0f, 0.0f, 1.0f), particle.color, us[k],
                                             vs[k]};
    }
}

void ParticleRenderer::Render(int, const VertexChannelAssigns& channels)
{
    ParticleEmitter* emitter = FindEmitter();
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    GfxDevice* device = CurrentGfxDevice();
    if (emitter == nullptr || emitter->GetParticles().Empty() || camera == nullptr || device == nullptr)
        return;
    ParticleArray& particles = emitter->GetParticles();

    // Kept as a copy, because the device's own matrix is replaced and restored around each chunk.
    const Matrix4x4f deviceView = device->GetViewMatrix();
    QuadParams params{deviceView, camera->GetVelocity(), Vector3f(0.0f, 0.0f, 1.0f), 0.0f,
                      camera->GetOrthographic()};
    if (Transform* eye =
            camera->GetGameObjectPtr() != nullptr ? camera->GetGameObject().FindTransform() : nullptr)
        params.cameraForward = RotateVectorByQuat(eye->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
    // For local simulation the view, the camera's velocity and its forward direction all move into
    // the emitter's space, so BuildQuads can combine them directly with particle positions and
    // velocities.
    if (!emitter->m_UseWorldSpace)
    {
        // The emitter was found through the game object, so that object exists here.
        if (Transform* transform = GetGameObject().FindTransform())
        {
            Matrix4x4f emitterMatrix;
            transform->GetLocalToWorldMatrixNoScale(emitterMatrix);
            params.view = deviceView * emitterMatrix;
            const Quaternionf inverse = Inverse(transform->GetRotation());
            params.cameraVelocity = RotateVectorByQuat(inverse, params.cameraVelocity);
            params.cameraForward = RotateVectorByQuat(inverse, params.cameraForward);
        }
    }

    // The largest drawn size: a share of the view's width at the particle's depth.
    const Rectf rect = camera->ComputePixelRect();
    const float farClip = camera->GetFar();
    const float middle = rect.y + rect.height * 0.5f;
    const float width = Magnitude(camera->ScreenToWorldPoint(Vector3f(rect.x + rect.width, middle, farClip)) -
                                  camera->ScreenToWorldPoint(Vector3f(rect.x, middle, farClip)));
    // In perspective the width shrinks with distance, so the factor is stored per unit of
    // distance. A width of 200 at a far distance of 100 and a share of 0.25 give 0.5; at distance
    // 10 the limit is 5, a quarter of the 20 units visible there.
    params.maxSizeFactor =
        params.orthographic ? width * m_MaxParticleSize : width * m_MaxParticleSize / farClip;

    // Sorted as a whole before the split, so the order also holds from one chunk to the next.
    SortParticles(particles, params.view);
    DynamicVBO& buffer = device->GetDynamicVBO();
    const uint32_t count = particles.Size();
    for (uint32_t first = 0; first < count;)
    {
        const uint32_t n = std::min(count - first, ParticleSystemRenderer::kMaxParticlesPerChunk);
        void* vertices = nullptr;
        // A refused chunk ends the draw. The chunks before it are already drawn and the view
        // matrix is back in place, so nothing has to be undone.
        if (!buffer.GetChunk(kQuadChannels, 4 * n, 0, kDynamicDrawQuads, &vertices, nullptr))
            return;
        BuildQuads(particles, first, first + n, params, static_cast<LegacyParticleVertex*>(vertices));
        buffer.ReleaseChunk(4 * n, 0);
        // The vertices are in view space already.
        device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        if (PropertyOverrideBlock* block = GetCustomProperties())
            device->SetMaterialProperties(block->GetDeviceRecords());
        buffer.DrawChunk(channels);
        // Restored within the loop, which is what lets the early return above leave the device as
        // it was found.
        device->SetViewMatrix(deviceView.GetPtr());
        first += n;
    }
}

void RegisterClassCallbacks_ParticleRenderer()
{
    RegisterClassCallbacks(ParticleRenderer::kClassID, &ParticleRenderer::RegisterClass, nullptr, nullptr,
                           nullptr);
}
