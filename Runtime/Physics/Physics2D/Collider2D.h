#pragma once
// Collider2D: the base of the 2D colliders. It turns the shapes a concrete collider describes into
// fixtures on one body (the game object's own rigid body, the nearest ancestor's, or the world's
// static ground body), expressed in that body's frame, with the material and the trigger flag, and
// rebuilds them whenever the game object, its transform or the collider changes. It tells the
// contact listener when its fixtures go away. Main thread.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

#include <vector>

class b2Body;
class b2Fixture;
class b2Shape;
class PhysicsMaterial2D;
class Rigidbody2D;
struct b2FixtureDef;

class Collider2D : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Collider2D, Behaviour, 53)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Collider2D(MemoryLabel label, ObjectCreationMode mode);
    ~Collider2D() override;

    void AfterLoad(int mode) override;
    void Reset() override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Builds this collider's fixtures, never on excluded's body.
    virtual void CreateShapes(Rigidbody2D* excluded) = 0;

    // The body to attach to and the matrix from the collider's local plane into its frame.
    void FindBodyAndTransform(b2Body*& body, Matrix4x4f& matrix, Rigidbody2D* excluded);
    // Completes definition (material, density 1, trigger, user data) and makes one fixture per shape
    // (with no shapes, the one the definition names).
    void CreateFixtures(b2FixtureDef& definition, b2Body& body, const std::vector<b2Shape*>* shapes);
    void Recreate(bool keepContacts, Rigidbody2D* excluded);
    void DestroyFixtures(bool keepContacts);
    // The world is going away with the fixtures in it.
    void ForgetFixtures();

    Rigidbody2D* GetAttachedRigidbody() const;
    bool OverlapPoint(const Vector2f& point) const;
    void OnTransformChanged(uint32_t mask);
    void OnLayersChanged();

    void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetMaterial(PPtr<PhysicsMaterial2D> material);
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    // The instance ID as it was when the fixtures were made: contact records are keyed by it, and
    // they are removed in the destructor, when the object no longer has one.
    int32_t GetContactID() const { return m_ContactID; }
    // The z of the game object's world position.
    float GetDepth() const;

protected:
    // The collider's own transform's lossy scale, (1, 1, 1) without one.
    Vector3f GetLossyScale() const;
    // Active in the hierarchy with a game object: what every CreateShapes needs first.
    bool CanBuild() const;
    // The bounds of what the game object draws, in its local space, for fitting a new collider to
    // it; false without a game object or renderer.
    bool FindRendererBounds(Vector2f& center, Vector2f& extents) const;

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;
    std::vector<b2Fixture*> m_Fixtures;
    int32_t m_ContactID = 0;
};

// The stored size of a vector field of the colliders: shown as a vector.
constexpr uint32_t kMetaCollider2DVector = 0x200000;

void RegisterClassCallbacks_Collider2D();
