#pragma once
// The 2D physics layer's one world: the process-wide state that holds it (world, static ground body,
// contact listener and filter), the manager that steps it at every fixed step and writes poses back
// onto the transforms parents first (64 depth buckets), the per-frame interpolation and
// extrapolation, and the scene queries. Box2D is included only by this layer's .cpp files. Main
// thread only; Box2D is used single-threaded.

#include "Runtime/ObjectModel/BaseClasses/IPhysics2D.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class b2Body;
class b2World;
class Object;
struct ContactRecord2D;
class Collider2D;
class Rigidbody2D;

// What a 2D query hit, field for field the script struct of that name.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    Collider2D* collider;
};

class Physics2DManager final : public IPhysics2D
{
public:
    static constexpr int kBucketCount = 64;
    // The length a ray without an end is cast over.
    static constexpr float kUnboundedRayLength = 100000.0f;

    Physics2DManager();
    ~Physics2DManager() override;

    void* ConvertCollision2D(void* record) override;

    void FixedUpdate();
    void Interpolate();

    // Links the body into the bucket of its current depth (unlinking it first); true.
    bool AddRigidbody(Rigidbody2D& body);
    void RemoveRigidbody(Rigidbody2D& body);

    // Off while the manager writes poses: the colliders' and bodies' transform handlers read it to
    // tell the manager's writes from outside moves.
    void SetColliderTransformMessages(bool on) { m_ColliderTransformMessages = on; }
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }
    // Off during interpolation only, for the rigid body's own handler.
    bool GetRigidbodyTransformMessages() const { return m_RigidbodyTransformMessages; }

    bool IsCollisionIgnored(const Collider2D* a, const Collider2D* b) const;
    // Suppresses contacts of the pair (either order); false when either is null or both the same.
    bool IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    void RemoveIgnoredPairsOfCollider(const Collider2D& collider);

    void SetContactStateForCollider(const Collider2D& collider, int state);
    void RemoveContactsOfCollider(const Collider2D& collider);
    void RemoveContactsOfRigidbody(const Rigidbody2D& body);

    // Queries in the world's xy plane; depth is the z of a collider's game object. Each fills its
    // result list (emptied first) and returns the count.
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, uint32_t layerMask, float minDepth,
                float maxDepth, RaycastHit2D* results, int length);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, uint32_t layerMask,
                   float minDepth, float maxDepth, std::vector<RaycastHit2D>& results);
    int RaycastSegment(const Vector2f& start, const Vector2f& end, uint32_t layerMask, float minDepth,
                       float maxDepth, std::vector<RaycastHit2D>& results);
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask,
                           std::vector<RaycastHit2D>& results);
    int GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction, float distance,
                                   uint32_t layerMask, RaycastHit2D* results, int length);
    Collider2D* OverlapPoint(const Vector2f& point, uint32_t layerMask, float minDepth, float maxDepth);
    int OverlapPointAll(const Vector2f& point, uint32_t layerMask, float minDepth, float maxDepth,
                        std::vector<Collider2D*>& results);

    // For tests and the write-back: the bodies of a bucket in list order.
    const List<Rigidbody2D>& GetBucket(int index) const { return m_Buckets[index]; }

private:
    // The ray of Raycast and RaycastAll, and the segment it becomes; nearestOnly keeps the one
    // nearest hit (what a one-element Raycast copies).
    int CastRay(const Vector2f& origin, const Vector2f& direction, float distance, uint32_t layerMask, float minDepth,
                float maxDepth, std::vector<RaycastHit2D>& results, bool nearestOnly);
    int CastSegment(const Vector2f& start, const Vector2f& end, uint32_t layerMask, float minDepth, float maxDepth,
                    std::vector<RaycastHit2D>& results, bool nearestOnly);
    void WriteBackBody(Rigidbody2D& body);
    std::pair<int, int> PairKey(const Collider2D* a, const Collider2D* b) const;

    std::set<std::pair<int, int>> m_IgnoredPairs; // instance IDs, the lower first
    List<Rigidbody2D> m_Buckets[kBucketCount];
    List<Rigidbody2D> m_Interpolated;
    bool m_ColliderTransformMessages = true;
    bool m_RigidbodyTransformMessages = true;
    bool m_InterpolationDirty = true;
};

// Made by the class initialisation of Physics2DSettings, undone by its clean-up; the core's 2D slot
// holds the manager in between.
void InitializePhysics2D();
void CleanupPhysics2D();
// Null outside the layer's lifetime.
Physics2DManager* GetPhysics2DManager();
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();

// The scripting layer's builder of the managed Collision2D of a record, as the receiver being
// reported to sees it (installed by the bindings: this layer cannot call up).
using Collision2DConverter = void* (*)(const ContactRecord2D& record);
void SetCollision2DConverter(Collision2DConverter converter);

// The time manager's fixed step, 0.02 s without one.
float GetPhysics2DFixedDeltaTime();

// The player loop's two 2D entries (nothing without a manager); the player installs them.
struct Physics2DLoopEntries
{
    void (*fixedUpdate)();
    void (*interpolate)();
};
const Physics2DLoopEntries& GetPhysics2DLoopEntries();

// The z twist of rotation replaced by angle (radians), any tilt about x and y kept.
Quaternionf ReplaceTwistAboutZ(const Quaternionf& rotation, float angle);
// Both components finite: what Box2D may be given.
inline bool IsFinite2D(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// value when it is finite, else fallback with an error naming owner and what ("<class>: <what> must be
// finite; the default is used."): the one rule for stored and set values Box2D would be given.
float FiniteOrDefault2D(float value, float fallback, const Object& owner, const char* what);
Vector2f FiniteOrDefault2D(const Vector2f& value, const Vector2f& fallback,
                           const Object& owner, const char* what);

// Finite and at most 1,000,000 units from the origin: beyond that Box2D's arithmetic overflows into
// its own asserts, so no shape point or body position goes farther.
inline bool IsWithinReach2D(const Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.x * p.x + p.y * p.y + p.z * p.z <= 1.0e12f;
}

// 2·atan2(q.z, q.w): the angle about z of a rotation.
float AngleAboutZ(const Quaternionf& rotation);
