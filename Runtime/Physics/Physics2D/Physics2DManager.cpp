/*
 * Runs the 2D simulation on a single Box2D world and answers scene queries against it.
 * InitializePhysics2D fills one static state with the manager, the world and its helpers;
 * CleanupPhysics2D detaches the components before it deletes that world. A fixed step saves poses,
 * steps the world, writes the results onto transforms bucket by bucket and then reports contacts.
 * Between steps, Interpolate shows blended or projected poses without altering the simulated ones.
 * Ray queries end in CastSegment and point queries in OverlapPointAll, and both filter fixtures
 * through AcceptedCollider. User data pointers on joints, bodies and fixtures lead back to their
 * components.
 */
#include "Runtime/Physics/Physics2D/Physics2DManager.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/Joint2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr float kDefaultFixedDeltaTime = 0.02f;

// Decides which fixture pairs may touch: two bodies that are not dynamic never do (unless a sensor
// is involved), nor a disabled collider, an ignored layer pair or an ignored collider pair.
class ContactFilter2D final : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        // A sensor on either side lifts this rule, so a trigger on a static body can still report
        // a kinematic one.
        if (a->GetBody()->GetType() != b2_dynamicBody && b->GetBody()->GetType() != b2_dynamicBody && !a->IsSensor() &&
            !b->IsSensor())
            return false;
        auto* colliderA = reinterpret_cast<Collider2D*>(a->GetUserData().pointer);
        auto* colliderB = reinterpret_cast<Collider2D*>(b->GetUserData().pointer);
        if (colliderA == nullptr || colliderB == nullptr || !colliderA->GetEnabled() || !colliderB->GetEnabled())
            return false;
        const Physics2DSettings* settings = GetPhysics2DSettings();
        if (settings != nullptr &&
            settings->GetIgnoreLayerCollision(int(colliderA->GetGameObject().GetLayer()),
                                              int(colliderB->GetGameObject().GetLayer())))
            return false;
        // Without a manager there is no table of ignored pairs, so the pair is allowed to touch.
        const Physics2DManager* manager = GetPhysics2DManager();
        return manager == nullptr || !manager->IsCollisionIgnored(colliderA, colliderB);
    }
};

struct Physics2DState
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    // The world keeps raw pointers to the listener and the filter, so both live here, beside the
    // world, and outlast it.
    CollisionListener2D listener;
    ContactFilter2D filter;
};

Physics2DState& State()
{
    // A function-local static is built on first use and keeps its address, which the pointers held
    // by Box2D depend on.
    static Physics2DState state;
    return state;
}

int DepthOf(const Rigidbody2D& body)
{
    // Counts the transform's ancestors: a root gives 0, its grandchild 2. A body without a
    // transform also gives 0.
    int depth = 0;
    const Transform* transform = body.QueryComponent<Transform>();
    for (const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
        ++depth;
    return depth;
}

// Depths as every query takes them: infinities to the largest finite floats, in order.
void NormaliseDepths(float& minDepth, float& maxDepth)
{
    if (minDepth == -std::numeric_limits<float>::infinity())
        minDepth = -FLT_MAX;
    if (maxDepth == std::numeric_limits<float>::infinity())
        maxDepth = FLT_MAX;
    // Bounds given the wrong way round are exchanged, so 5 and -5 become the range -5 to 5. Equal
    // bounds are swapped too, which changes nothing.
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

// The collider behind a fixture when the query's mask, depth range and trigger switch accept it.
Collider2D* AcceptedCollider(b2Fixture* fixture, uint32_t layerMask, float minDepth, float maxDepth)
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // With no settings object, triggers are accepted.
    if (fixture->IsSensor() && settings != nullptr && !settings->GetRaycastsHitTriggers())
        return nullptr;
    auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return nullptr;
    const uint32_t layer = collider->GetGameObject().GetLayer();
    // The range test has to come first, because shifting a 32-bit value by 32 or more is
    // undefined. Layer 3 tests the mask bit with value 8.
    if (layer >= 32 || (layerMask & (1u << layer)) == 0)
        return nullptr;
    const float depth = collider->GetDepth();
    // Both ends of the depth range count as inside, so a range of 2 to 2 still finds a collider at
    // depth 2.
    return depth >= minDepth && depth <= maxDepth ? collider : nullptr;
}

// Collects ray hits, at most one for each collider. Box2D reports fixtures in the order its tree
// is walked, not by distance, so the caller has to sort the results.
class Raycast2DQuery final : public b2RayCastCallback
{
public:
    // nearestOnly keeps the one nearest hit and clips the ray at each closer one.
    Raycast2DQuery(uint32_t layerMask, float minDepth, float maxDepth, const Vector2f& start,
                   std::vector<RaycastHit2D>& results, bool nearestOnly)
        : m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth), m_Start(start), m_Results(results),
          m_NearestOnly(nearestOnly)
    {
    }
    // The return value steers Box2D: -1 ignores this fixture and goes on, 1 goes on with the ray
    // unclipped, and a fraction in between shortens the ray to that point.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = AcceptedCollider(fixture, m_LayerMask, m_MinDepth, m_MaxDepth);
        if (collider == nullptr)
            return -1.0f;
        const Vector2f at(point.x, point.y);
        const float distance = fraction > 0.0f ? Magnitude(at - m_Start) : 0.0f;
        const RaycastHit2D hit{at, at, Vector2f(normal.x, normal.y), distance, fraction, collider};
        if (m_NearestOnly)
        {
            // The list is empty when a nearest-only cast begins, since CastSegment returns early
            // if the start point already gave a hit. It therefore never grows past one element.
            if (m_Results.empty())
                m_Results.push_back(hit);
            else if (fraction < m_Results.front().fraction)
                m_Results.front() = hit;
            return m_Results.front().fraction;
        }
        // A collider can own several fixtures, so a later hit on the same one replaces the kept
        // hit only when it is nearer. A collider that contains the start is already listed at
        // fraction 0 and keeps that entry.
        for (RaycastHit2D& kept : m_Results)
            if (kept.collider == collider)
            {
                if (fraction < kept.fraction)
                    kept = hit;
                return 1.0f;
            }
        m_Results.push_back(hit);
        return 1.0f;
    }

private:
    uint32_t m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    Vector2f m_Start;
    // Owned by the caller, and may already hold the hits at the ray's start when the cast begins.
    std::vector<RaycastHit2D>& m_Results;
    bool m_NearestOnly;
};

// Collects each collider with a fixture that contains the point. Returning true from ReportFixture
// keeps the search going, so overlapping colliders are all found.
class OverlapPointQuery2D final : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const Vector2f& point, uint32_t layerMask, float minDepth, float maxDepth,
                        std::vector<Collider2D*>& results)
        : m_Point(point), m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth), m_Results(results)
    {
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = AcceptedCollider(fixture, m_LayerMask, m_MinDepth, m_MaxDepth);
        if (collider == nullptr || std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
            return true;
        // The tree search compares bounding boxes only, so the shape itself has to confirm the
        // point. A fixture that fails leaves the collider unlisted, and another of its fixtures
        // may still add it.
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(m_Point.x, m_Point.y)))
            m_Results.push_back(collider);
        return true;
    }

private:
    Vector2f m_Point;
    uint32_t m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    std::vector<Collider2D*>& m_Results;
};

// The loop entries are plain function pointers, so these two free functions look the manager up at
// each call instead of being bound to one instance.
void FixedUpdateEntry()
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->FixedUpdate();
}
void InterpolateEntry()
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->Interpolate();
}

// The result may be null, and callers supply their own fallback.
const TimeManager* PeekTime()
{
    return static_cast<const TimeManager*>(PeekGameManagerSlot(kTimeManagerSlot));
}

bool IsFinitePose(const b2Body& body)
{
    return std::isfinite(body.GetPosition().x) && std::isfinite(body.GetPosition().y) && std::isfinite(body.GetAngle());
}
} // namespace

float AngleAboutZ(const Quaternionf& rotation)
{
    // atan2 gives a half angle, so the result lies between -2π and 2π. For z = w = 0.7071 it is
    // π/2; the negated quaternion, which is the same rotation, gives -3π/2, one full turn less.
    return 2.0f * std::atan2(rotation.z, rotation.w);
}

float FiniteOrDefault2D(float value, float fallback, const Object& owner, const char* what)
{
    if (std::isfinite(value))
        return value;
    ErrorStringObjectFormat(owner.GetInstanceID(), "%s: %s must be finite; the default %g is used.",
                            owner.GetClassName().c_str(), what, double(fallback));
    return fallback;
}

Vector2f FiniteOrDefault2D(const Vector2f& value, const Vector2f& fallback,
                           const Object& owner, const char* what)
{
    // One bad component replaces the whole vector, so a result never mixes value and fallback.
    if (IsFinite2D(value))
        return value;
    ErrorStringObjectFormat(owner.GetInstanceID(), "%s: %s must be finite; the default (%g, %g) is used.",
                            owner.GetClassName().c_str(), what, double(fallback.x), double(fallback.y));
    return fallback;
}

Quaternionf ReplaceTwistAboutZ(const Quaternionf& rotation, float angle)
{
    const Quaternionf to(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
    // A body that turns only about z (every 2D body not tilted by hand) has nothing else to keep.
    if (rotation.x == 0.0f && rotation.y == 0.0f)
        return to;
    // The product applies from right to left: undo cancels the present twist, which leaves a
    // quaternion with z = 0 holding just the tilt, and to then turns that by the new angle about
    // the world's z axis.
    const float twist = AngleAboutZ(rotation);
    const Quaternionf undo(0.0f, 0.0f, std::sin(-twist * 0.5f), std::cos(-twist * 0.5f));
    return to * undo * rotation;
}

namespace
{
// Stays null until the bindings install a converter; until then ConvertCollision2D returns null.
Collision2DConverter s_Collision2DConverter = nullptr;
}

void SetCollision2DConverter(Collision2DConverter converter)
{
    s_Collision2DConverter = converter;
}

void* Physics2DManager::ConvertCollision2D(void* record)
{
    return s_Collision2DConverter != nullptr && record != nullptr
               ? s_Collision2DConverter(*static_cast<const ContactRecord2D*>(record))
               : nullptr;
}

Physics2DManager::Physics2DManager() = default;
Physics2DManager::~Physics2DManager() = default;

bool Physics2DManager::AddRigidbody(Rigidbody2D& body)
{
    // Deeper bodies share the last bucket: a depth of 70 goes into bucket 63, where list order
    // alone decides who is written first. Depth is measured at this call, so a body whose ancestry
    // changes moves to another bucket only when it is added again.
    const int bucket = std::min(DepthOf(body), kBucketCount - 1);
    m_Buckets[bucket].PushBack(body.GetBucketNode());
    // The interpolation list is not touched here; the next FixedUpdate rebuilds it from the
    // buckets.
    m_InterpolationDirty = true;
    return true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& body)
{
    // The body sits in up to two lists through nodes of its own, so both have to be unlinked
    // before it goes away.
    body.GetBucketNode().RemoveFromList();
    body.GetInterpolatedNode().RemoveFromList();
    m_InterpolationDirty = true;
}

void Physics2DManager::FixedUpdate()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    // Has to come before the step and the write-back, which replaces CurrentPose: Interpolate
    // blends from the pose saved here to the one written after the step.
    m_Interpolated.VisitAllowingRemoval([](Rigidbody2D* body) {
        if (body->IsBodyActive())
            body->SavePreviousPose();
    });
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const int velocityIterations = settings != nullptr ? settings->GetVelocityIterations() : 8;
    const int positionIterations = settings != nullptr ? settings->GetPositionIterations() : 3;
    world->Step(GetPhysics2DFixedDeltaTime(), velocityIterations, positionIterations);

    // From here to the matching call the transform changes are the manager's own, and the handlers
    // must not take them for outside moves to feed back into Box2D.
    SetColliderTransformMessages(false);
    const bool rebuildInterpolated = m_InterpolationDirty;
    // Refilled during the bucket walk below, so the interpolation list comes out parents first as
    // well.
    if (rebuildInterpolated)
        m_Interpolated.Clear();
    // Ascending depth matters: writing a parent's transform carries its children along, and each
    // child's own simulated pose then corrects that. In the opposite order the parent's write
    // would displace a child already placed.
    for (List<Rigidbody2D>& bucket : m_Buckets)
        bucket.VisitAllowingRemoval([&](Rigidbody2D* body) {
            if (!body->IsBodyActive())
                return;
            // Done before the awake test, so sleeping bodies get it too.
            body->FinishAngularRestore();
            if (rebuildInterpolated && body->GetInterpolate() != 0)
                m_Interpolated.PushBack(body->GetInterpolatedNode());
            if (body->GetBody()->IsAwake())
                WriteBackBody(*body);
        });
    m_InterpolationDirty = false;
    SetColliderTransformMessages(true);

    // The earlier value is put back rather than false, so a caller that had already disallowed
    // immediate destruction keeps that state. Contacts are reported after the write-back, so
    // receivers see transforms that match the finished step.
    const bool disallowed = GetDisallowImmediateDestroy();
    SetDisallowImmediateDestroy(true);
    State().listener.ReportContacts();
    SetDisallowImmediateDestroy(disallowed);
}

void Physics2DManager::WriteBackBody(Rigidbody2D& rigidbody)
{
    b2Body& body = *rigidbody.GetBody();
    // Tested before the transform is read or written, because one NaN written there would spread
    // to the children.
    if (!IsFinitePose(body))
    {
        // Logged, so that what made the simulation blow up can be found.
        WarningStringObject("Rigidbody2D reached a position or angle that is not a number and was reset to the origin.",
                            rigidbody.GetInstanceID());
        rigidbody.ResetBody();
    }
    Transform* transform = rigidbody.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    // The simulation knows only x, y and the angle about z. The world pose is read first so that
    // the object's depth and any tilt survive the write.
    transform->GetPositionAndRotation(position, rotation);
    position.x = body.GetPosition().x;
    position.y = body.GetPosition().y;
    rotation = ReplaceTwistAboutZ(rotation, body.GetAngle());
    // Marks the transform change as the body's own for as long as it lasts.
    rigidbody.SetWritingTransform(true);
    transform->SetPositionAndRotation(position, rotation);
    // CurrentPose holds the simulated pose until the next write-back, while LastWrittenPose
    // follows whatever was last put on the transform, including the poses Interpolate shows.
    rigidbody.CurrentPose() = rigidbody.LastWrittenPose() = Pose2D{position, rotation};
    rigidbody.SetWritingTransform(false);
}

// Places bodies for the frame being drawn, between or beyond the fixed steps. It reads Box2D but
// changes nothing in it.
void Physics2DManager::Interpolate()
{
    if (m_Interpolated.IsEmpty())
        return;
    SetColliderTransformMessages(false);
    m_RigidbodyTransformMessages = false;
    const TimeManager* time = PeekTime();
    const float dt = time != nullptr ? float(time->GetCurTime()) - float(time->GetFixedTime()) : 0.0f;
    // The share of a fixed step that has passed since the last one: at time 1.05, with the fixed
    // time at 1.04 and a step of 0.02, dt is 0.01 and t is 0.5.
    const float t = dt / GetPhysics2DFixedDeltaTime();
    m_Interpolated.VisitAllowingRemoval([&](Rigidbody2D* rigidbody) {
        const b2Body* body = rigidbody->GetBody();
        if (body == nullptr || !body->IsEnabled() || rigidbody->GetInterpolate() == 0 || !rigidbody->HasPreviousPose() ||
            !body->IsAwake())
            return;
        const Pose2D& previous = rigidbody->PreviousPose();
        const Pose2D& current = rigidbody->CurrentPose();
        Pose2D shown;
        if (rigidbody->GetInterpolate() == 1)
        {
            // Clamped so that the blend never leaves the two saved poses. With x at 1 before and 2
            // after the step, u = 0.5 shows 1.5, which trails the simulation by part of a step.
            const float u = t < 0.0f ? 0.0f : std::min(1.0f, t);
            shown.position = previous.position * (1.0f - u) + current.position * u;
            shown.rotation = QuaternionSlerp(previous.rotation, current.rotation, u);
        }
        else if (rigidbody->GetInterpolate() == 2)
        {
            // Carries the simulated pose forward at the present velocity: 3 units a second over a
            // dt of 0.01 adds 0.03. No collision is tested, so the shown pose can run into an
            // obstacle until the next step.
            shown.position = current.position;
            shown.position.x += body->GetLinearVelocity().x * dt;
            shown.position.y += body->GetLinearVelocity().y * dt;
            // While an angular restore is pending, the remembered velocity stands in for the one
            // Box2D holds.
            const float omega =
                rigidbody->IsAngularRestorePending() ? rigidbody->GetRememberedAngularVelocity() : body->GetAngularVelocity();
            shown.rotation = current.rotation;
            // A slower turn than this would not be visible, so the simulated rotation is shown
            // unchanged.
            if (std::fabs(omega) >= 1e-6f && std::fabs(omega) > 1e-5f)
            {
                const float half = std::fabs(omega) * dt * 0.5f;
                // The half angle is built from the size of omega and the sign is added back on the
                // z part. For omega = -2 and dt = 0.01 the half angle is 0.01 and z is -sin(0.01).
                Quaternionf d(0.0f, 0.0f, std::copysign(std::sin(half), omega), std::cos(half));
                const float length = Magnitude(d);
                d = length < 1e-5f ? Quaternionf(0, 0, 0, 1) : d / length;
                shown.rotation = d * current.rotation;
            }
        }
        else
            return;
        Transform* transform = rigidbody->QueryComponent<Transform>();
        if (transform == nullptr)
            return;
        rigidbody->SetWritingTransform(true);
        transform->SetPositionAndRotation(shown.position, shown.rotation);
        // CurrentPose is left alone, so the next frame starts from the simulated pose again and
        // errors do not add up.
        rigidbody->LastWrittenPose() = shown;
        rigidbody->SetWritingTransform(false);
    });
    m_RigidbodyTransformMessages = true;
    SetColliderTransformMessages(true);
}

std::pair<int, int> Physics2DManager::PairKey(const Collider2D* a, const Collider2D* b) const
{
    // Ordering the IDs makes the key independent of argument order: 7 with 3 and 3 with 7 both
    // give (3, 7).
    const int first = a->GetInstanceID();
    const int second = b->GetInstanceID();
    return first < second ? std::make_pair(first, second) : std::make_pair(second, first);
}

bool Physics2DManager::IsCollisionIgnored(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.count(PairKey(a, b)) != 0;
}

bool Physics2DManager::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    // Repeating a call changes nothing, and true means that the pair was valid, not that the table
    // changed. The entry acts through ContactFilter2D, which Box2D asks when it creates a contact
    // or has been told to filter one again.
    if (ignore)
        m_IgnoredPairs.insert(PairKey(a, b));
    else
        m_IgnoredPairs.erase(PairKey(a, b));
    return true;
}

void Physics2DManager::RemoveIgnoredPairsOfCollider(const Collider2D& collider)
{
    const int id = collider.GetInstanceID();
    // The ID can be on either side of a key, so the set is scanned in full rather than searched by
    // its order.
    std::erase_if(m_IgnoredPairs, [id](const std::pair<int, int>& pair) { return pair.first == id || pair.second == id; });
}

void Physics2DManager::SetContactStateForCollider(const Collider2D& collider, int state)
{
    State().listener.SetContactStateForCollider(collider, state);
}
void Physics2DManager::RemoveContactsOfCollider(const Collider2D& collider)
{
    State().listener.RemoveContactsOfCollider(collider);
}
void Physics2DManager::RemoveContactsOfRigidbody(const Rigidbody2D& body)
{
    State().listener.RemoveContactsOfRigidbody(body);
}

int Physics2DManager::RaycastSegment(const Vector2f& start, const Vector2f& end, uint32_t layerMask, float minDepth,
                                     float maxDepth, std::vector<RaycastHit2D>& results)
{
    return CastSegment(start, end, layerMask, minDepth, maxDepth, results, false);
}

int Physics2DManager::CastSegment(const Vector2f& start, const Vector2f& end, uint32_t layerMask, float minDepth,
                                  float maxDepth, std::vector<RaycastHit2D>& results, bool nearestOnly)
{
    results.clear();
    NormaliseDepths(minDepth, maxDepth);
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    // Points from the end back to the start, so a hit at the start gets a normal that faces
    // against the ray: from (0, 0) to (10, 0) it is (-1, 0).
    const Vector2f along = start - end;
    const float c = SqrMagnitude(along);
    // Compared with the squared length, so segments shorter than about 1.2e-7 units are not cast.
    // Box2D asserts on a ray of zero length.
    constexpr float kShortest = 1.4210855e-14f;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (settings == nullptr || settings->GetRaycastsStartInColliders())
    {
        std::vector<Collider2D*> inside;
        // Box2D's ray cast does not report a shape that contains the start, so those colliders are
        // gathered by a point query and entered at fraction 0.
        OverlapPointAll(start, layerMask, minDepth, maxDepth, inside);
        const Vector2f normal = c > kShortest ? along / std::sqrt(c) : Vector2f(0, 0);
        for (Collider2D* collider : inside)
            results.push_back(RaycastHit2D{start, start, normal, 0.0f, 0.0f, collider});
    }
    // The nearest of a ray starting inside a collider is that collider: no cast needed.
    if (nearestOnly && !results.empty())
    {
        // OverlapPointAll sorts by depth, so the hit that remains is the collider with the lowest
        // z.
        results.resize(1);
        return 1;
    }
    // A NaN coordinate fails the first test and an overflowing length the second, so Box2D
    // receives neither.
    if (c > kShortest && std::isfinite(c))
    {
        Raycast2DQuery query(layerMask, minDepth, maxDepth, start, results, nearestOnly);
        world->RayCast(&query, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
        // The stable sort leaves the hits at fraction 0 in the depth order they were entered in.
        std::stable_sort(results.begin(), results.end(),
                         [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    }
    return int(results.size());
}

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance,
                                 uint32_t layerMask, float minDepth, float maxDepth,
                                 std::vector<RaycastHit2D>& results)
{
    return CastRay(origin, direction, distance, layerMask, minDepth, maxDepth, results, false);
}

int Physics2DManager::CastRay(const Vector2f& origin, const Vector2f& direction, float distance, uint32_t layerMask,
                              float minDepth, float maxDepth, std::vector<RaycastHit2D>& results, bool nearestOnly)
{
    const float squared = SqrMagnitude(direction);
    // A zero direction stays zero, so the ray shrinks to its origin and can find only colliders
    // that contain it. Otherwise any length of direction will do: (3, 4) becomes (0.6, 0.8).
    const Vector2f unit = squared != 0.0f ? direction / std::sqrt(squared) : direction;
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const float length = unbounded ? kUnboundedRayLength : distance;
    Vector2f end = origin + unit * length;
    // Covers a distance that is NaN or too large to compute with; the ray then gets the unbounded
    // length.
    if (!std::isfinite(Magnitude(end - origin)))
        end = origin + unit * kUnboundedRayLength;
    CastSegment(origin, end, layerMask, minDepth, maxDepth, results, nearestOnly);
    // An endless ray has no length to take a fraction of, so the value is turned back into units:
    // a hit 250 units away has fraction 0.0025 and ends up with 250.
    if (unbounded)
        for (RaycastHit2D& hit : results)
            hit.fraction *= kUnboundedRayLength;
    return int(results.size());
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, uint32_t layerMask,
                              float minDepth, float maxDepth, RaycastHit2D* results, int length)
{
    if (length <= 0 || results == nullptr)
        return 0;
    // One hit asked for: the nearest, found by clipping the ray rather than listing every hit.
    std::vector<RaycastHit2D> hits;
    CastRay(origin, direction, distance, layerMask, minDepth, maxDepth, hits, length == 1);
    // The hits are sorted by fraction, so a short array receives the nearest ones. Elements past
    // the returned count are not written.
    const int count = std::min(length, int(hits.size()));
    std::copy_n(hits.begin(), count, results);
    return count;
}

// Treats each collider as a flat shape lying at its own depth and finds where the 3D ray passes
// through that plane. The ray's shadow in the xy plane picks the candidates, and the exact
// crossing point then decides.
int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                                         uint32_t layerMask, std::vector<RaycastHit2D>& results)
{
    results.clear();
    const float magnitude = Magnitude(direction);
    const Vector3f unit = magnitude > 0.0f ? direction / magnitude : Vector3f(0, 0, 0);
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const float length = unbounded ? kUnboundedRayLength : distance;
    // A distance of 0 makes this infinite, but the ray then has no extent in z and the test below
    // returns before it is used.
    const float scale = unbounded ? 1.0f : 1.0f / distance;
    const Vector3f end = origin + unit * length;
    // A ray that stays in one z plane crosses no other. The negated comparison also turns away
    // NaN.
    if (!(std::fabs(origin.z - end.z) >= 1e-6f))
        return 0;
    std::vector<RaycastHit2D> hits;
    // The z span of the ray serves as the depth range. A ray straight along z projects to a single
    // point, so its candidates come from the overlap test at the start of CastSegment.
    RaycastSegment(Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), layerMask, std::min(origin.z, end.z),
                   std::max(origin.z, end.z), hits);
    const bool towardsPositiveZ = end.z > origin.z;
    // Orders the hits by when the ray reaches them: ascending depth when it travels towards
    // positive z, descending otherwise.
    std::stable_sort(hits.begin(), hits.end(), [towardsPositiveZ](const RaycastHit2D& a, const RaycastHit2D& b) {
        return towardsPositiveZ ? a.collider->GetDepth() < b.collider->GetDepth()
                                : a.collider->GetDepth() > b.collider->GetDepth();
    });
    for (RaycastHit2D hit : hits)
    {
        if (std::fabs(unit.z) < 1e-6f)
            continue;
        // The length along the ray to the collider's plane: from z = 0 with direction (0, 0.6,
        // 0.8), depth 8 is reached at t = 10, where y has grown by 6.
        const float t = (hit.collider->GetDepth() - origin.z) / unit.z;
        // Drops colliders behind the origin or exactly in its plane.
        if (!(t > 0.0f))
            continue;
        const Vector2f p(origin.x + unit.x * t, origin.y + unit.y * t);
        // The projected segment may cross an outline at a point where the ray is still at another
        // depth, so the collider is asked about the true crossing point.
        if (!hit.collider->OverlapPoint(p))
            continue;
        hit.point = p;
        hit.distance = hit.fraction = t * scale;
        results.push_back(hit);
    }
    return int(results.size());
}

int Physics2DManager::GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction, float distance,
                                                 uint32_t layerMask, RaycastHit2D* results, int length)
{
    if (length <= 0 || results == nullptr)
        return 0;
    std::vector<RaycastHit2D> hits;
    GetRayIntersection(origin, direction, distance, layerMask, hits);
    // When the array is too short, the colliders reached first are the ones kept.
    const int count = std::min(length, int(hits.size()));
    std::copy_n(hits.begin(), count, results);
    return count;
}

int Physics2DManager::OverlapPointAll(const Vector2f& point, uint32_t layerMask, float minDepth, float maxDepth,
                                      std::vector<Collider2D*>& results)
{
    results.clear();
    NormaliseDepths(minDepth, maxDepth);
    b2World* world = GetPhysics2DWorld();
    // Non-finite coordinates would give the tree search a meaningless box.
    if (world == nullptr || !std::isfinite(point.x) || !std::isfinite(point.y))
        return 0;
    OverlapPointQuery2D query(point, layerMask, minDepth, maxDepth, results);
    b2AABB box;
    // A box without size is enough, because the tree search counts touching boxes as overlapping.
    box.lowerBound = box.upperBound = b2Vec2(point.x, point.y);
    world->QueryAABB(&query, box);
    std::stable_sort(results.begin(), results.end(),
                     [](const Collider2D* a, const Collider2D* b) { return a->GetDepth() < b->GetDepth(); });
    return int(results.size());
}

Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, uint32_t layerMask, float minDepth, float maxDepth)
{
    std::vector<Collider2D*> found;
    // The list is sorted by depth, so the front is the collider with the lowest z; among equals it
    // is the first one Box2D reported.
    return OverlapPointAll(point, layerMask, minDepth, maxDepth, found) > 0 ? found.front() : nullptr;
}

void InitializePhysics2D()
{
    Physics2DState& state = State();
    // A second call leaves the running world as it is.
    if (state.manager != nullptr)
        return;
    state.manager = OVRIN_NEW(Physics2DManager, kMemPhysics)();
    SetIPhysics2D(state.manager);
    state.world = OVRIN_NEW(b2World, kMemPhysics)(b2Vec2(0.0f, -9.81f));
    state.world->SetContactListener(&state.listener);
    state.world->SetContactFilter(&state.filter);
    // Fixed in place and created without fixtures or user data, so the walk in CleanupPhysics2D
    // passes over it.
    b2BodyDef ground;
    ground.type = b2_staticBody;
    state.groundBody = state.world->CreateBody(&ground);
}

void CleanupPhysics2D()
{
    Physics2DState& state = State();
    // The slot is cleared only while it still holds this manager, so another implementation
    // installed there stays.
    if (GetIPhysics2D() == state.manager)
        SetIPhysics2D(nullptr);
    // Objects outliving the world keep no pointer into it.
    for (b2Joint* joint = state.world != nullptr ? state.world->GetJointList() : nullptr; joint != nullptr;
         joint = joint->GetNext())
        if (auto* component = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer))
            component->ForgetJoint();
    for (b2Body* body = state.world != nullptr ? state.world->GetBodyList() : nullptr; body != nullptr;
         body = body->GetNext())
    {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
                collider->ForgetFixtures();
        if (auto* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
        {
            rigidbody->ForgetBody();
            // Takes the body's nodes out of the manager's lists before the manager that owns those
            // lists is deleted.
            if (state.manager != nullptr)
                state.manager->RemoveRigidbody(*rigidbody);
        }
    }
    OVRIN_DELETE(state.world, kMemPhysics);
    state.world = nullptr;
    state.groundBody = nullptr;
    OVRIN_DELETE(state.manager, kMemPhysics);
    state.manager = nullptr;
    // The state outlives the world, so a fresh listener replaces the old one and a later
    // InitializePhysics2D starts without its contacts.
    state.listener = CollisionListener2D();
}

Physics2DManager* GetPhysics2DManager()
{
    return State().manager;
}
b2World* GetPhysics2DWorld()
{
    return State().world;
}
b2Body* GetPhysics2DGroundBody()
{
    return State().groundBody;
}

float GetPhysics2DFixedDeltaTime()
{
    const TimeManager* time = PeekTime();
    return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTime;
}

const Physics2DLoopEntries& GetPhysics2DLoopEntries()
{
    // Static, so the returned reference stays valid for callers that hold on to it.
    static const Physics2DLoopEntries entries = {&FixedUpdateEntry, &InterpolateEntry};
    return entries;
}
