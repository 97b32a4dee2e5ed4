#pragma once
// PhysicsManager: the project's 3D physics settings (global manager, slot 9) and the owner of the
// physics kit's SDK and scenes. The SDK is made once at start-up by the class initialisation and
// lives to the class clean-up; the main scene steps once per fixed step, the inactive scene never.
// With no SDK every step, query and settings operation does nothing. Main thread, except the ray
// queries of the ray-cast service, which it serialises itself.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Ray.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

namespace PhysicsKit
{
class Sdk;
class Scene;
}
class Collider;
class PhysicMaterial;
class Rigidbody;

// What a ray hit: the layout of the managed RaycastHit, the last field the native collider until
// the bindings put its wrapper there.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    Vector2f uv;
    Collider* collider;
};

class PhysicsManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager, 55)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    // Gravity and the layer matrix to the main scene; the default material when this manager is in
    // its slot.
    void AfterLoad(int mode) override;
    // Gravity, the all-ones matrix, 6 iterations and skin width 0.01; the rest keep their values.
    void Reset() override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    const uint32_t* GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void SetLayerCollisionMask(int layer, uint32_t mask);
    // Settings that live in the kit's parameters (their values without an SDK: what was last read).
    float GetBounceThreshold() const;
    float GetSleepVelocity() const;
    float GetSleepAngularVelocity() const;
    float GetMaxAngularVelocity() const;
    float GetMinPenetrationForPenalty() const;
    PPtr<PhysicMaterial> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }

    // The scene gets the group flag of every pair i <= j from bit j of element i (the upper triangle).
    void ApplyLayerCollisionMatrix();
    // The default material's values into kit material 0, or the built-in values when it names none.
    void ApplyDefaultMaterial();
    // False while the manager writes poses: colliders then ignore their transforms' change messages.
    void SetTransformMessagesEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }
    bool AreTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }

    // The player loop's steps (see the hooks below).
    void FixedUpdate();
    void SimulatePaused();
    void ResetInterpolations();
    void Interpolate();
    void StartClothScenes();
    void FinishClothScenes();
    // Dispatches what the last fetch reported (triggers, contacts, joint breaks).
    void ProcessReports();

    // Bodies of the main scene by their number of ancestors (clamped to 63; deeper logs an error):
    // the write-back walks them in that order, parents before children.
    static constexpr int kDepthListCount = 64;
    void AddToDepthList(int depth, ListNode<Rigidbody>& node);
    void AddToInterpolationList(ListNode<Rigidbody>& node) { m_InterpolationList.PushFront(node); }

    // The nearest collider on the masked layers along the ray (unit direction); +infinity means the
    // largest finite distance. False for a ray or distance that is not a number.
    bool RaycastClosest(const Ray& ray, float maxDistance, RaycastHit& hit, uint32_t layerMask) const;
    // Every collider along the ray in the kit's order, in one process-wide vector that the next
    // call empties and refills.
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) const;

private:
    template <class TransferFunction>
    void TransferKitSettings(TransferFunction& transfer);
    // Simulated poses into the transforms, depth list by depth list, sleeping bodies and kinematic
    // ones that follow their transforms skipped.
    void WriteBackPoses();

    Vector3f m_Gravity;
    bool m_RaycastsHitTriggers;
    bool m_TransformMessagesEnabled;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial;
    int32_t m_SolverIterationCount;
    float m_SmoothedClothDeltaTime;
    // The cloth scenes' jobs of this frame and the renderers skinned for their cloths (by ID).
    int m_ClothJobGroup = -1;
    std::vector<int32_t> m_ClothSkinningSet;
    uint32_t m_LayerCollisionMatrix[32];
    // The kit-held settings as last read: what a write reports while there is no SDK (never a
    // made-up value).
    float m_StoredKitSettings[5];
    List<Rigidbody> m_DepthLists[kDepthListCount];
    List<Rigidbody> m_InterpolationList;
};

// The rotation a body turning at angularVelocity reaches after seconds (exactly the given one when
// it does not turn).
Quaternionf ExtrapolatedRotation(const Quaternionf& rotation, const Vector3f& angularVelocity, float seconds);

PhysicsManager& GetPhysicsManager();
PhysicsManager* PeekPhysicsManager();

// The kit objects; null when the kit could not be made or is shut down.
PhysicsKit::Sdk* GetPhysicsSDK();
PhysicsKit::Scene* GetPhysicsScene();
PhysicsKit::Scene* GetInactivePhysicsScene();
size_t GetClothSceneSlotCount();
// The cloth scene a new skinned cloth goes to: the first empty one, else the one whose cloths have
// the fewest particles (the earlier on a tie); an empty slot gets its scene here. Null without a kit.
PhysicsKit::Scene* GetClothScene();

// Makes the SDK and both scenes, registers IRaycast and IPhysics (class initialisation of 55).
void InitializePhysicsSDK();
// Undoes InitializePhysicsSDK (class clean-up of 55).
void ShutdownPhysicsSDK();
// After a level load emptied the main scene: a fresh main scene, the materials kept.
void RecreatePhysicsSceneIfEmpty();

// The player loop's five physics entries, each on the manager in its slot; nothing without a
// manager or an SDK. The player installs them into its module hooks.
struct PhysicsLoopEntries
{
    void (*fixedUpdate)();
    void (*interpolate)();
    void (*simulatePaused)();
    void (*clothUpdate)();
    void (*resetInterpolations)();
};
const PhysicsLoopEntries& GetPhysicsLoopEntries();

void RegisterClassCallbacks_PhysicsManager();
