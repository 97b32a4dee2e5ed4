#pragma once
// Cloth: what both cloth components share. The simulation parameters and their range checks, the
// kit cloth and its cooked cloth mesh, the mesh prepared for the kit (welded, with a render remap
// only where seams differ in texture coordinates or colour, and room for torn vertices), the
// buffers the kit writes its results into and their conversion to render buffers, the per-step
// external and random acceleration, and pausing. Each subclass makes its kit cloth (Create).
// Main thread; the kit writes the result buffers only while it steps the cloth's scene.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/XorShift128.h"
#include "Runtime/ObjectModel/Math/Vector4.h"

#include <cstdint>
#include <vector>

class Mesh;

namespace Ovrin
{
class Cloth : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Cloth, Behaviour, 183)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The kit cloth's flags and the wake counter this component uses.
    static constexpr uint32_t kFlagPressure = PhysicsKit::kClothPressure;
    static constexpr float kWakeCounter = 0.39999998f;

    Cloth(MemoryLabel label, ObjectCreationMode mode);
    ~Cloth() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    void Deactivate(int mode) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Torn vertices take their parents' attributes; render buffers follow the simulation.
    virtual void ProcessMeshData();
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    virtual void Create() = 0;
    // Releases the kit cloth and its mesh; every count goes to 0.
    virtual void Cleanup();

    void SetThickness(float value);
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetDamping(float value);
    void SetUseGravity(bool value);
    void SetSelfCollision(bool value);
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }
    float GetThickness() const { return m_Thickness; }
    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetDamping() const { return m_Damping; }
    bool GetUseGravity() const { return m_UseGravity; }
    bool GetSelfCollision() const { return m_SelfCollision; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetMesh(Mesh* mesh);
    Mesh* GetMesh() const;

    // One more (or one fewer) outstanding suspend request; paused while any is outstanding.
    void SetSuspended(bool suspend);

    // Prepares m_Mesh for the kit; false when it yields no collision data.
    bool SetupMeshData(bool transformToWorld, bool externalVertexSource, int tearMultiplier);
    void SetupClothDescription(PhysicsKit::ClothDesc& desc, bool tearable);
    PhysicsKit::ClothMesh* CookClothMesh(bool tearable);
    void SetupReceiveBuffers(PhysicsKit::MeshData& data);

    PhysicsKit::Cloth* GetKitCloth() const { return m_KitCloth; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    // Vertices the last simulation step delivered; 0 once a reader took them.
    uint32_t GetReceivedVertexCount() const { return m_ReceivedVertexCount; }
    void ClearReceivedVertexCount() { m_ReceivedVertexCount = 0; }
    uint32_t GetRenderVertexCount() const { return m_RenderVertexCount; }
    uint32_t GetIndexCount() const { return m_IndexCount; }
    uint32_t GetRenderIndexCount() const { return m_RenderIndexCount; }
    bool UsesRenderRemap() const { return !m_RenderRemap.empty(); }
    // What draws or bounds the cloth reads: the render buffers with a remap, else the simulation's.
    const Vector3f* GetCurrentPositions() const;
    const Vector3f* GetCurrentNormals() const;
    const uint16_t* GetCurrentIndices() const;
    // Room of the current position buffer, torn vertices included.
    size_t GetCurrentCapacity() const { return m_RenderRemap.empty() ? m_Positions.size() : m_RenderPositions.size(); }
    // A colour for each of count vertex slots, new ones opaque white.
    void ResizeColors(size_t count) { m_Colors.resize(count, ColorRGBA32(255, 255, 255, 255)); }
    const std::vector<uint16_t>& GetParentIndices() const { return m_ParentIndices; }
    const std::vector<Vector3f>& GetSimulationPositions() const { return m_Positions; }
    const std::vector<Vector2f>& GetUV() const { return m_UV; }
    const std::vector<Vector2f>& GetUV2() const { return m_UV2; }
    const std::vector<ColorRGBA32>& GetColors() const { return m_Colors; }
    const std::vector<Vector4f>& GetTangents() const { return m_Tangents; }
    bool IsPausedByComponent() const { return m_PausedByComponent; }

protected:
    enum class ValueRange
    {
        kAboveZero,      // not above 0: 0
        kNotNegative,    // below 0: 0
        kUnit,           // below 0: 0, above 1: 1
        kAboveZeroToOne, // not above 0: 0, above 1: 1
    };
    // The value, or its replacement with the range's error logged against this component.
    float CheckValue(float value, ValueRange range) const;
    // Stores the value; a change is woken at the next fixed step.
    template <class T> void StoreValue(T& field, T value)
    {
        m_NeedsWakeUp = m_NeedsWakeUp || field != value;
        field = value;
    }
    // With a kit cloth: a value above 0 goes to it through set and raises the flag, 0 only clears it.
    void ForwardFlaggedValue(float value, uint32_t flag, void (PhysicsKit::Cloth::*set)(float))
    {
        if (m_KitCloth == nullptr)
            return;
        if (value > 0.0f)
            (m_KitCloth->*set)(value);
        SetKitFlag(flag, value > 0.0f);
    }
    // Reads the kit cloth's flags, raises or clears the flag, and writes them back.
    void SetKitFlag(uint32_t flag, bool raise);
    bool ShouldBePaused() const { return !GetEnabled() || m_SuspendCount != 0; }

    PPtr<Mesh> m_Mesh;
    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Thickness;
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;

    PhysicsKit::Cloth* m_KitCloth = nullptr;
    PhysicsKit::Scene* m_KitScene = nullptr;
    int32_t m_SuspendCount = 0;
    bool m_PausedByComponent = false;
    bool m_NeedsWakeUp = false;
    uint32_t m_VertexCount = 0;
    uint32_t m_ReceivedVertexCount = 0;
    uint32_t m_RenderVertexCount = 0;
    uint32_t m_IndexCount = 0;
    uint32_t m_ReceivedIndexCount = 0;
    uint32_t m_RenderIndexCount = 0;
    uint32_t m_ReceivedParentIndexCount = 0;

    std::vector<Vector3f> m_Positions;
    std::vector<Vector3f> m_Normals;
    std::vector<uint16_t> m_Indices;
    std::vector<uint16_t> m_ParentIndices;
    std::vector<uint16_t> m_RenderRemap;
    std::vector<Vector3f> m_RenderPositions;
    std::vector<Vector3f> m_RenderNormals;
    std::vector<uint16_t> m_RenderIndices;
    std::vector<Vector4f> m_Tangents;
    std::vector<Vector2f> m_UV;
    std::vector<Vector2f> m_UV2;
    std::vector<ColorRGBA32> m_Colors;

private:
    BehaviourListNode m_FixedUpdateNode;
};

// The one generator of every cloth's random acceleration (xorshift-128), reseeded with 1 at start
// and after every scene load so that random accelerations repeat from scene to scene.
struct ClothRandom : XorShift128
{
    uint32_t Get() { return Next(); }
    // Uniform in [0, 1], both ends included.
    float GetFraction();
};
ClothRandom& GetClothRandom();
void ResetClothRandom();
} // namespace Ovrin

using Ovrin::Cloth;

void RegisterClassCallbacks_Cloth();
