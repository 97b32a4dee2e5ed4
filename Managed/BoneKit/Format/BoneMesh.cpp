#include "Managed/BoneKit/Format/BoneMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bonekit
{
namespace
{
Affine2D LocalTransform(const BoneLocal& local)
{
    const float radians = local.rotation * std::numbers::pi_v<float> / 180.0f;
    const float cos = std::cos(radians);
    const float sin = std::sin(radians);
    return {cos * local.scale.x, sin * local.scale.x, -sin * local.scale.y, cos * local.scale.y, local.position.x,
            local.position.y};
}

bool SameColor(Color x, Color y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
}

Affine2D Affine2D::Then(const Affine2D& local) const
{
    return {a * local.a + c * local.b,       b * local.a + d * local.b,       a * local.c + c * local.d,
            b * local.c + d * local.d,       a * local.tx + c * local.ty + tx, b * local.tx + d * local.ty + ty};
}

float Affine2D::RotationDegrees() const
{
    return std::atan2(b, a) * 180.0f / std::numbers::pi_v<float>;
}

bool BoneMeshBuilder::Update(const BoneCharacter& character, const BonePlayback& playback, Color meshColor, bool tint,
                             BoneMesh& mesh)
{
    const Color applied = tint ? meshColor : Color{};
    if (m_Built && playback.PoseVersion() == m_PoseVersion && SameColor(applied, m_Tint))
        return false;
    m_Built = true;
    m_PoseVersion = playback.PoseVersion();
    m_Tint = applied;

    const size_t boneCount = character.bones.size();
    const int32_t clip = playback.PoseClip();
    m_Locals.resize(boneCount);
    mesh.boneWorld.resize(boneCount);
    for (size_t i = 0; i < boneCount; ++i)
    {
        const Bone& bone = character.bones[i];
        m_Locals[i] = clip < 0 ? bone.rest
                               : SampleBone(character, character.clips[static_cast<size_t>(clip)],
                                            static_cast<int32_t>(i), playback.PoseFrame());
        const Affine2D local = LocalTransform(m_Locals[i]);
        // Parents come first in the list, so theirs is already in place.
        mesh.boneWorld[i] = bone.parent < 0 ? local : mesh.boneWorld[static_cast<size_t>(bone.parent)].Then(local);
    }
    m_Order.clear();
    for (size_t i = 0; i < boneCount; ++i)
        if (m_Locals[i].image >= 0)
            m_Order.push_back(static_cast<int32_t>(i));
    std::stable_sort(m_Order.begin(), m_Order.end(),
                     [this](int32_t x, int32_t y) { return m_Locals[size_t(x)].depth < m_Locals[size_t(y)].depth; });

    mesh.positions.clear();
    mesh.uvs.clear();
    mesh.colors.clear();
    mesh.indices.clear();
    for (int32_t index : m_Order)
    {
        const Bone& bone = character.bones[static_cast<size_t>(index)];
        const BoneLocal& local = m_Locals[static_cast<size_t>(index)];
        const AtlasImage& image = character.images[static_cast<size_t>(local.image)];
        const Affine2D& world = mesh.boneWorld[static_cast<size_t>(index)];
        const float left = -bone.pivot.x * bone.size.x;
        const float bottom = -bone.pivot.y * bone.size.y;
        const float right = left + bone.size.x;
        const float top = bottom + bone.size.y;
        const int32_t first = static_cast<int32_t>(mesh.positions.size());
        for (Vector2 corner : {Vector2{left, bottom}, Vector2{left, top}, Vector2{right, top}, Vector2{right, bottom}})
            mesh.positions.push_back(world.Apply(corner));
        mesh.uvs.insert(mesh.uvs.end(), {{image.u0, image.v0}, {image.u0, image.v1}, {image.u1, image.v1}, {image.u1, image.v0}});
        const Color color{local.color.r * applied.r, local.color.g * applied.g, local.color.b * applied.b,
                          local.color.a * applied.a};
        mesh.colors.insert(mesh.colors.end(), 4, color);
        mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    }
    return true;
}
}
