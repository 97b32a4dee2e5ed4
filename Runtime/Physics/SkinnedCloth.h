#pragma once
// SkinnedCloth: the mesh of the SkinnedMeshRenderer on the same game object as cloth that swings
// around its skinned pose. Every frame the renderer hands over its skinned vertices (world
// orientation, relative to its root bone), they become the targets of a kit cloth in one of the
// cloth scenes, each vertex may leave its target by its coefficients' distance, and the scene's job
// writes the simulated vertices back into the renderer's buffer in the root bone's frame. The root
// bone's motion through the world comes back as acceleration against it. Main thread, except
// TakeSkinnedTargets and WriteBackSkinnedVertices, which the cloth scene's job runs on a worker.

#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/Physics/Cloth.h"

#include <cstdint>
#include <vector>

class SkinnedMeshRenderer;

namespace Ovrin
{
// Per simulated vertex: how far it may leave its skinned position, the bias of that sphere along the
// normal, and the sphere behind the surface it stays out of. Passed to the kit as they are.
struct ClothConstrainCoefficients
{
    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float maxDistance = 0.05f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0.0f;
};

class SkinnedCloth : public Cloth
{
    OVRIN_DECLARE_OBJECT_CLASS(SkinnedCloth, Cloth, 163)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr float kFadeTime = 0.1f;

    SkinnedCloth(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedCloth() override;

    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    // The late-update list, in place of the cloth base's fixed-update one.
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;

    // The renderer's skinned vertices of this frame, interleaved at stride in its buffer, one per
    // mesh vertex; normals and tangents may be null. Lent until the frame's cloth step has finished.
    void SetSkinnedVertices(const uint8_t* positions, const uint8_t* normals, const uint8_t* tangents, int stride);
    // The streams handed over this frame as the kit cloth's targets (on the scene's worker, before
    // the scene steps).
    void TakeSkinnedTargets();
    // The simulated vertices into the streams handed over this frame (on the scene's worker), which
    // are then forgotten: a renderer that skins no more in a frame is written no more.
    void WriteBackSkinnedVertices();
    // The coefficients, sized to the simulated vertices, with their distances scaled by the fade.
    void ApplyCoefficients();

    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    std::vector<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }
    float GetFadeWeight() const { return m_FadeWeight; }
    bool HoldsSkinnedStreams() const { return m_SkinnedPositions != nullptr; }

private:
    SkinnedMeshRenderer* GetRenderer() const;
    // Points the renderer's cloth reference here (or clears it) and restarts the root's motion.
    void LinkRenderer(bool link);
    Vector3f GetRootPosition() const;
    void ForgetSkinnedStreams();
    // The handed-over streams into the simulated vertices' positions and normals.
    void ReadSkinnedStreams();

    float m_FadeWeight = 0.0f;
    float m_FadeTarget = 1.0f;
    float m_FadeTime = kFadeTime;
    bool m_FirstSkinnedFrame = true;
    uint8_t* m_SkinnedPositions = nullptr;
    uint8_t* m_SkinnedNormals = nullptr;
    uint8_t* m_SkinnedTangents = nullptr;
    Matrix3x3f m_InverseRootRotation;
    int m_SkinnedStride = 0;
    Vector3f m_PreviousRootPosition{0, 0, 0};
    Vector3f m_PreviousRootVelocity{0, 0, 0};
    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    BehaviourListNode m_LateUpdateNode;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    // The coefficients scaled by the fade, kept between the frames of a fade.
    std::vector<ClothConstrainCoefficients> m_FadedCoefficients;
};
} // namespace Ovrin

using Ovrin::ClothConstrainCoefficients;
using Ovrin::SkinnedCloth;

void RegisterClassCallbacks_SkinnedCloth();
