#pragma once
// A character's pose as one mesh: each bone's world transform down the tree, and a quad per bone
// that shows an image, in depth order, its vertex colours the bone's colour times the mesh colour.

#include "Managed/BoneKit/Format/BonePlayback.h"

#include <cstdint>
#include <vector>

namespace bonekit
{
// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2D
{
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2D Then(const Affine2D& local) const; // this parent's transform, then local inside it
    float RotationDegrees() const;
};

struct BoneMesh
{
    std::vector<Vector2> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    // Two triangles per shown quad, the lowest depth first.
    std::vector<int32_t> indices;
    // Each bone's world transform in the character's space, in the bones' order.
    std::vector<Affine2D> boneWorld;
};

class BoneMeshBuilder
{
public:
    // Rewrites mesh from the playback's pose, tinted by meshColor when tint is set; false (mesh
    // left as it was) when neither the pose nor the tint changed since the last call.
    bool Update(const BoneCharacter& character, const BonePlayback& playback, Color meshColor, bool tint,
                BoneMesh& mesh);

private:
    bool m_Built = false;
    uint64_t m_PoseVersion = 0;
    Color m_Tint;
    std::vector<BoneLocal> m_Locals;
    std::vector<int32_t> m_Order;
};
}
