#pragma once
// Where a new particle starts and where it first heads: on or in a sphere, hemisphere, cone, box or mesh of the
// emitter. The module draws from its own generator in a fixed order, so a reseeded system repeats its shapes.
// For the mesh shape it keeps a cache of the mesh's vertices and area-sorted triangles, rebuilt when the mesh
// tells its users it changed.

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemRandom.h"
#include "Runtime/Particles/ParticleSystemState.h"

enum ShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
    kShapeTypeCount
};

enum ShapePlacementMode
{
    kPlacementVertex = 0,
    kPlacementEdge = 1,
    kPlacementTriangle = 2,
    kPlacementModeCount
};

struct MeshSampleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

struct MeshSampleTriangle
{
    float area;
    uint16_t indices[3];
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;

    // Shapes particles [first, Size()), which the initial module just started: offsets their positions by the
    // shape point, scaled by the emitter's scale and turned by matrix, and turns their velocities (keeping the
    // speed) along the shape's direction.
    void Start(const ParticleSystemState& state, ParticleSystemParticles& ps, const Matrix4x4f& matrix,
               uint32_t first);
    // The box the new particles can reach: the shape's box times scale, grown by the directions over the near
    // and far distances.
    void CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Vector3f& scale, float nearDistance,
                                   float farDistance) const;
    // Type and placement in range, angle in [0, 90], radius above 0.01, lengths and box sizes at least 0.
    void CheckConsistency();
    // Binds the module to its system (told about mesh changes), resolves the mesh and builds its caches.
    void AwakeFromLoad(Object& system, const ParticleSystemReadOnlyState& roState);
    void ResetSeed(const ParticleSystemReadOnlyState& roState);
    void DidModifyMeshData();
    void DidDeleteMesh() { m_CachedMesh = nullptr; }

    const DynamicArray<MeshSampleVertex>& GetSampleVertices() const { return m_Vertices; }
    const DynamicArray<MeshSampleTriangle>& GetSampleTriangles() const { return m_Triangles; }
    float GetTotalArea() const { return m_TotalArea; }

    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }

    int32_t type = kShapeCone;
    float radius = 1.0f;
    float angle = 25.0f; // the cone's half-angle, degrees
    float length = 5.0f;
    float boxX = 1.0f;
    float boxY = 1.0f;
    float boxZ = 1.0f;
    int32_t placementMode = kPlacementVertex;
    PPtr<Mesh> m_Mesh;
    bool randomDirection = false;

private:
    // The shape point and direction of one particle, and whether a random direction replaces the latter;
    // false for a mesh shape that has nothing to sample.
    bool Sample(Vector3f& p, Vector3f& d, bool& random, ColorRGBA32& tint, bool& tinted);
    void SampleMesh(Vector3f& p, Vector3f& d, ColorRGBA32& tint);

    Mesh* m_CachedMesh = nullptr;
    DynamicArray<MeshSampleVertex> m_Vertices;
    DynamicArray<MeshSampleTriangle> m_Triangles; // largest first
    float m_TotalArea = 0.0f;
    ListNode<Object> m_MeshUserNode;
    Rand m_Random;
};
