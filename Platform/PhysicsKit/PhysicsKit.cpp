/*
 * Puts a physics kit's interface (materials, shapes, actors, joints, wheels, cloths, capsule
 * controllers, height fields, cooked meshes) on top of Bullet. Sdk owns the scenes and installs
 * Bullet's process-wide hooks; a Scene owns one Bullet world and the objects made in it, whose
 * Bullet side sits in Internal structs and is traced back through user pointers and user indices.
 * Scene::Simulate places kinematic bodies, prepares wheels, joints and cloths, steps Bullet once
 * and gathers contacts and triggers; Scene::FetchResults then hands those to the report callbacks
 * and releases broken joints. Scene queries hold the scene's query mutex, use Bullet's broad phase
 * to find candidates and test rays with the kit's own exact code. An actor has to lose its joints,
 * cloth pins and report records before it is deleted.
 */
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btConvexHullComputer.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include <emmintrin.h>

// The code below relies on this size: cooked float arrays are handed to Bullet by pointer as
// single-precision data, and the cloth reader stores four packed floats straight into a btVector3.
static_assert(sizeof(btScalar) == 4, "the physics kit is single precision: pkg-config bullet, never bullet-float64");

namespace PhysicsKit
{
// Bullet's field over the heights in its own order (rows fastest), placed with the grid's sample
// (0, 0) at the origin: Bullet centres a field on its bounds.
struct HeightField::Internal
{
    // Sample (row, column) sits at index row + column * rows. Bullet's field shapes keep a pointer
    // into this vector and copy nothing, so it must keep its storage for as long as a field shape
    // reads it, the fields that MakeBulletShape creates for kit shapes included.
    std::vector<short> heights;
    btHeightfieldTerrainShape* shape = nullptr;
    btTransform placement;
    float lowest = 0.0f;
    float highest = 0.0f;
};

struct Shape::Internal
{
    // Made by MakeBulletShape and deleted by ~Shape. Its user pointer leads back to the kit shape,
    // which is how a compound child or a contact wrapper is traced to its owner.
    btCollisionShape* shape = nullptr;
    // The shape's own world object: always for a static actor, and for a trigger of a body (the
    // body's solid shapes live in its collision shape instead).
    btCollisionObject object;
    // Tells which of two places holds the pose and the collision: true means the object above is
    // in the world at its own transform, false means the shape lives in its body's collision shape
    // or, for a wheel, nowhere in the world. WorldTransformOf and ForEachShapeOf both branch on
    // it.
    bool inWorld = false;
    Vec3 halfExtents{0, 0, 0};
    float radius = 0.0f;
    float height = 0.0f;
    uint32_t capsuleFlags = 0;
    ConvexMesh* convex = nullptr;
    TriangleMesh* mesh = nullptr;
    uint32_t meshFlags = 0;
    // A height-field shape: its own scaled Bullet field inside the compound that places sample
    // (0, 0) at the shape's origin, and that offset.
    HeightField* heightField = nullptr;
    Vec3 fieldScale{1, 1, 1};
    uint16_t materialIndexHighBits = 0;
    uint16_t holeMaterial = 0;
    // Owned here as well as referenced by the compound in shape, because a btCompoundShape does
    // not delete its children; ~Shape therefore deletes both.
    btHeightfieldTerrainShape* field = nullptr;
    btVector3 fieldOffset{0, 0, 0};
    // A wheel: its description's values, its spin and the last step's contact.
    WheelShapeDesc* wheel = nullptr;
    // In radians per second, kept from step to step: the motor, the brake and the tire's reaction
    // change it in Scene::StepWheels.
    float axleSpeed = 0.0f;
    bool grounded = false;
    WheelContactData contact;
};

struct TriangleMesh::Internal
{
    // The array only describes buffers: it points into the mesh's own point and triangle vectors,
    // which must not be resized once the shape exists.
    btTriangleIndexVertexArray array;
    btBvhTriangleMeshShape* shape = nullptr;
};

TriangleMesh::~TriangleMesh()
{
    // The Bullet shape reads the index array held in Internal, so it goes first. A mesh refused
    // while loading has no Internal yet, hence the test.
    if (m_Internal != nullptr)
        delete m_Internal->shape;
    delete m_Internal;
}

struct Actor::Internal
{
    // Owned by the actor. Its collision shape is the empty shape, a single kit shape's Bullet
    // shape or the compound below, whichever RebuildBodyShape last chose.
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr; // the solid shapes when there are several or one is offset
    btEmptyShape empty;                  // the collision shape of a body without solid shapes
    BodyDesc state;                      // mass, inertia, dampings, flags as given
    // Where a kinematic body should be after the next step. MoveGlobalPose sets it and
    // Scene::Simulate uses it up, clearing hasTarget.
    Pose target;
    bool hasTarget = false;
    uint32_t triggerCount = 0;
};

namespace
{
// Set by Sdk::Create after the constructor has finished and cleared by Sdk::Release before the
// destructor runs, so code that runs while the SDK is built or torn down sees null through GetSdk.
Sdk* g_Sdk = nullptr;
Allocator* g_Allocator = nullptr;
OutputStream* g_Stream = nullptr;
bool g_AbortOnNonFinite = false;

// What a Bullet object's user index says its user pointer is.
constexpr int kShapeObject = 0;
constexpr int kBodyObject = 1;
constexpr int kClothObject = 2;
// Bodies fall asleep after this long below the sleep velocities (Bullet's global, owned here).
constexpr float kSleepDelay = 0.4f;
// The value ~Sdk writes back to gDeactivationTime, so that the global does not keep the kit's
// shorter delay once the kit is gone.
constexpr float kBulletSleepDelay = 2.0f;

// Defaults of the kit's parameters after start-up.
constexpr float kDefaultSkinWidth = 0.025f;
constexpr float kDefaultSleepLinearVelocity = 0.15f;
constexpr float kDefaultSleepAngularVelocity = 0.14f;
constexpr float kDefaultBounceThreshold = -2.0f;
constexpr float kDefaultMaxAngularVelocity = 7.0f;
// Reserved: ShapeDesc::IsValid refuses it and Scene::CreateMaterial stops handing out indices
// before it reaches this value.
constexpr uint16_t kInvalidMaterialIndex = 0xFFFF;
constexpr uint16_t kGroupCount = 32;
// Added around the scene's extent when a ray is clipped to it.
constexpr float kClipMargin = 1.0f;

#define KIT_ERROR(code, message) ReportKitError(code, message, __FILE__, __LINE__)

// Errors raised while no SDK exists have no stream to go to and are dropped silently, so callers
// still have to act on the return value.
void ReportKitError(int code, const char* message, const char* file, int line)
{
    if (g_Stream != nullptr)
        g_Stream->ReportError(code, message, file, line);
}

// Takes an object out of its scene's list; false (reported) when the scene does not hold it.
template <class T> bool TakeOutOfSceneList(std::vector<T*>& list, T& object, const char* notHeld)
{
    // The object is only unlinked here. Callers go on to cut its remaining ties and delete it, and
    // on false they must leave it alone, since it may belong to another scene.
    auto found = std::find(list.begin(), list.end(), &object);
    if (found == list.end())
    {
        KIT_ERROR(kErrorInvalidOperation, notHeld);
        return false;
    }
    list.erase(found);
    return true;
}

bool IsFinite(float value)
{
    // The kit's notion of finite is IsUsableValue, and the overloads for vectors, rotations and
    // poses all come down to it. Checks that must let the largest float through, such as joint
    // break limits, call std::isfinite or std::isnan directly instead.
    return IsUsableValue(value);
}
bool IsFinite(const Vec3& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}
bool IsFinite(const Quat& q)
{
    return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w);
}
bool IsFinite(const Pose& pose)
{
    return IsFinite(pose.rotation) && IsFinite(pose.position);
}

// The gate before Bullet: a value that is not finite is refused with an error (or, in fuzz runs,
// ends the process, proving that the engine tested first).
template <class Value>
bool CheckFinite(const Value& value, const char* what, const char* file, int line)
{
    // Returns true when the value may be used, so callers write it as a guard and return on false.
    // The file and line are those of the macro's place of use, which makes a report point at the
    // setter that refused the value.
    if (IsFinite(value))
        return true;
    if (g_AbortOnNonFinite)
        std::abort();
    ReportKitError(kErrorInvalidParameter, what, file, line);
    return false;
}
#define KIT_CHECK_FINITE(value, what) CheckFinite(value, what, __FILE__, __LINE__)

btVector3 ToBullet(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
Vec3 FromBullet(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}
btTransform ToBullet(const Pose& pose)
{
    // The kit's quaternion and Bullet's both list x, y, z, w, so the components pass over in order
    // with no reshuffling.
    return btTransform(btQuaternion(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w),
                       ToBullet(pose.position));
}
Pose FromBullet(const btTransform& transform)
{
    const btQuaternion q = transform.getRotation();
    return Pose{Quat{q.x(), q.y(), q.z(), q.w()}, FromBullet(transform.getOrigin())};
}

void* AllocateForBullet(size_t size)
{
    // Bullet allocates through here from the moment the Sdk constructor installs the hooks until
    // its destructor removes them; g_Allocator must stay set for that whole span because there is
    // no null test.
    return g_Allocator->Allocate(size, __FILE__, __LINE__);
}
void* AllocateAlignedForBullet(size_t size, int alignment)
{
    // Our allocator gives 16-byte alignment, all Bullet asks for.
    (void)alignment;
    return g_Allocator->Allocate(size, __FILE__, __LINE__);
}
void FreeForBullet(void* block)
{
    g_Allocator->Free(block);
}

// A shape's own object; null for a body's object.
const Shape* ShapeOf(const btCollisionObject* object)
{
    // The user pointer is untyped, and a shape's object, a body and a cloth each store a different
    // class in it. The index is therefore compared before the cast; skipping that would read an
    // Actor or a Cloth as a Shape.
    return object->getUserIndex() == kShapeObject ? static_cast<const Shape*>(object->getUserPointer()) : nullptr;
}

const Actor* BodyActorOf(const btCollisionObject* object)
{
    return object->getUserIndex() == kBodyObject ? static_cast<const Actor*>(object->getUserPointer()) : nullptr;
}

const Actor* OwnerActorOf(const btCollisionObject* object)
{
    const Shape* shape = ShapeOf(object);
    // A shape's own object leads to its actor through the shape, a body directly. A cloth's object
    // matches neither index and gives null, as does a Bullet object the kit has not marked.
    return shape != nullptr ? &shape->GetActor() : BodyActorOf(object);
}

// Every kit shape a Bullet object stands for: its shape, or a body's solid shapes.
template <class Function>
void ForEachShapeOf(const btCollisionObject* object, Function&& function)
{
    if (const Shape* shape = ShapeOf(object))
    {
        // An object of its own stands for exactly one shape, whether that shape belongs to a
        // static actor or is a trigger on a body.
        function(shape);
        return;
    }
    // For a body, the shapes with an object of their own are left out: its triggers are met
    // separately in the broad phase, and counting them here would report them twice. A shape that
    // is not solid, such as a wheel, is passed over as well.
    if (const Actor* actor = BodyActorOf(object))
        for (uint32_t i = 0; i < actor->GetNbShapes(); ++i)
            if (!actor->GetShapes()[i]->GetInternal()->inWorld && actor->GetShapes()[i]->IsSolid())
                function(actor->GetShapes()[i]);
}

// The kit shape of a contact point's side: the compound child it names, or the object's one shape.
Shape* ShapeAt(const btCollisionObject* object, int childIndex)
{
    // Constness is cast away because reports and hits hand out mutable shapes; nothing is changed
    // here.
    if (const Shape* shape = ShapeOf(object))
        return const_cast<Shape*>(shape);
    const btCollisionShape* collisionShape = object->getCollisionShape();
    if (collisionShape->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(collisionShape);
        // A point may carry an index that names no child, for example a negative one. The first
        // child then stands in, so a report still names a shape of the right body.
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
            childIndex = 0;
        // Tested after the index is reset to 0, because index 0 does not exist in an empty
        // compound either.
        if (compound->getNumChildShapes() == 0)
            return nullptr;
        collisionShape = compound->getChildShape(childIndex);
    }
    // Null for a body without solid shapes, whose btEmptyShape has no user pointer. GatherReports
    // skips a trigger pair with a null side.
    return static_cast<Shape*>(collisionShape->getUserPointer());
}

btRigidBody& BodyOf(const Actor& actor)
{
    return *actor.GetBodyInternal()->body;
}

// Which of the two surfaces' modes rules: the higher.
bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                  const btCollisionObjectWrapper* wrap1, int, int)
{
    // The wrappers hold the touching shape itself, a compound's child included; a mesh's triangle is
    // a temporary shape of its own, whose object is the mesh shape's.
    auto shapeOf = [](const btCollisionObjectWrapper* wrap) {
        const auto* shape = static_cast<const Shape*>(wrap->getCollisionShape()->getUserPointer());
        return shape != nullptr ? shape : ShapeOf(wrap->getCollisionObject());
    };
    const Shape* shape0 = shapeOf(wrap0);
    const Shape* shape1 = shapeOf(wrap1);
    if (shape0 == nullptr || shape1 == nullptr)
        return false;
    // The material is looked up anew for each contact point through the shape's index, so a
    // changed material acts on the next contact added. An index whose material was released falls
    // back to the scene's default material.
    const Scene& scene = shape0->GetActor().GetScene();
    const MaterialDesc& a = scene.GetMaterialFromIndex(shape0->GetMaterial())->GetDesc();
    const MaterialDesc& b = scene.GetMaterialFromIndex(shape1->GetMaterial())->GetDesc();
    // Either material can switch friction off for the pair, whatever the combine modes say.
    // Otherwise the dynamic friction values are the ones combined, since Bullet's contact point
    // has a single sliding friction.
    const bool frictionless = ((a.flags | b.flags) & kMaterialDisableFriction) != 0;
    point.m_combinedFriction = frictionless ? 0.0f
                                            : CombineMaterialValues(a.dynamicFriction, a.frictionCombineMode,
                                                                    b.dynamicFriction, b.frictionCombineMode);
    point.m_combinedRestitution =
        CombineMaterialValues(a.restitution, a.restitutionCombineMode, b.restitution, b.restitutionCombineMode);
    return true;
}

// The part [t0, t1] of the ray that lies in the box; false when none does.
bool ClipRayToBox(const btVector3& origin, const btVector3& direction, const btVector3& boxMin,
                  const btVector3& boxMax, float& t0, float& t1)
{
    // Narrows the interval the caller passes in, axis by axis, and leaves it untouched for an axis
    // the ray runs along. For the x axis alone, origin -10, direction +1 and a box from -1 to 6
    // turn [0, 100] into [9, 16].
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = direction[axis];
        if (std::fabs(d) < 1e-20f)
        {
            if (origin[axis] < boxMin[axis] || origin[axis] > boxMax[axis])
                return false;
            continue;
        }
        // A negative direction meets the far face first, so the two distances come out in reverse
        // and are swapped before they narrow the interval.
        float ta = (boxMin[axis] - origin[axis]) / d;
        float tb = (boxMax[axis] - origin[axis]) / d;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    return true;
}

bool ShapeMatches(const Shape* shape, ShapesType shapesType, uint32_t groups)
{
    // A group mask has one bit per group, so group 5 needs bit 5 set. A null shape simply does not
    // match, which spares callers a test.
    if (shape == nullptr || shape->GetFlag(kShapeDisableRaycasting) || ((groups >> shape->GetGroup()) & 1u) == 0)
        return false;
    const uint32_t kind = shape->GetActor().IsDynamic() ? kDynamicShapes : kStaticShapes;
    return (shapesType & kind) != 0;
}

// Exact ray tests of the primitives in the shape's frame (Bullet's convex casts are iterative and
// miss by millimetres). Each answers the distance t in [0, maxDistance] along the unit direction and
// the local normal; a ray that starts inside hits at 0 against its own direction.
bool RayBoxLocal(const btVector3& o, const btVector3& d, float maxDistance, const btVector3& e, float& t,
                 btVector3& normal)
{
    // Clips the ray against three pairs of faces and remembers which face it entered last, because
    // that face gives the normal. From (-5, 0, 0) along +x against half extents of 1, the x pair
    // gives 4 and 6, so t is 4 and the normal (-1, 0, 0).
    float t0 = 0.0f, t1 = maxDistance;
    int axis0 = -1;
    float sign0 = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to a pair of faces never crosses them, and dividing by its zero component
        // would give infinities or NaN. It either lies between the two faces or misses the box.
        if (d[axis] == 0.0f)
        {
            if (o[axis] < -e[axis] || o[axis] > e[axis])
                return false;
            continue;
        }
        const float inverse = 1.0f / d[axis];
        float ta = (-e[axis] - o[axis]) * inverse, tb = (e[axis] - o[axis]) * inverse;
        // Entering through the low face gives a normal along -axis. After a swap the ray travels
        // towards -axis and enters through the high face, so the sign turns positive: from x = 5
        // along -x the distances 6 and 4 swap, giving t 4 and normal +x.
        float sign = -1.0f;
        if (ta > tb)
        {
            std::swap(ta, tb);
            sign = 1.0f;
        }
        if (ta > t0)
        {
            t0 = ta;
            axis0 = axis;
            sign0 = sign;
        }
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    t = t0;
    normal = btVector3(0, 0, 0);
    // No face was entered at a distance above 0, so the origin is inside the box or on its
    // surface.
    if (axis0 < 0)
        normal = -d;
    else
        normal[axis0] = sign0;
    return true;
}

// The first t >= 0 where the ray meets the sphere of radius r around c.
bool RaySphereLocal(const btVector3& o, const btVector3& d, float maxDistance, const btVector3& c, float r, float& t,
                    btVector3& normal)
{
    // Solves |m + t d| = r for a unit d, which makes the quadratic's leading factor 1. With centre
    // 0, radius 1, origin (0, 0, -3) and direction +z: b is -3, cc is 8, the discriminant 1 and t
    // = 3 - 1 = 2.
    const btVector3 m = o - c;
    const float b = m.dot(d);
    const float cc = m.length2() - r * r;
    if (cc <= 0.0f)
    {
        t = 0.0f;
        normal = -d;
        return true;
    }
    // The origin is outside here, so a direction that points away from the centre can never reach
    // the sphere. Without this test the formula would give a hit behind the origin.
    if (b > 0.0f)
        return false;
    const float discriminant = b * b - cc;
    if (discriminant < 0.0f)
        return false;
    t = -b - std::sqrt(discriminant);
    if (t > maxDistance)
        return false;
    // Rounding for an origin just outside the surface can make t slightly negative; callers rely
    // on t not being below 0.
    t = std::max(t, 0.0f);
    normal = (m + d * t) / r;
    return true;
}

// The capsule around the local Y segment from -h to +h: the cylinder between the caps, then the caps.
bool RayCapsuleLocal(const btVector3& o, const btVector3& d, float maxDistance, float r, float h, float& t,
                     btVector3& normal)
{
    // Shrinks best as candidates are found, so each later test competes with the nearest hit so
    // far. On a miss t is still written, with the full distance, so callers have to look at the
    // result first.
    bool found = false;
    float best = maxDistance;
    // Inside the cylinder part or either cap: a hit at 0.
    const float radial2 = o.x() * o.x() + o.z() * o.z();
    if ((std::fabs(o.y()) <= h && radial2 <= r * r) || (o - btVector3(0, h, 0)).length2() <= r * r ||
        (o - btVector3(0, -h, 0)).length2() <= r * r)
    {
        t = 0.0f;
        normal = -d;
        return true;
    }
    // The squared length of the direction's part across the axis. It is 0 for a ray parallel to
    // the capsule's axis, which can only enter through a cap, and would be the divisor below.
    const float a = d.x() * d.x() + d.z() * d.z();
    if (a > 0.0f)
    {
        const float b = o.x() * d.x() + o.z() * d.z();
        const float c = radial2 - r * r;
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f)
        {
            const float tc = (-b - std::sqrt(discriminant)) / a;
            const float y = o.y() + d.y() * tc;
            // The infinite cylinder's hit counts only where the capsule really is cylindrical.
            // Hits above h or below -h belong to the cap spheres tested next.
            if (tc >= 0.0f && tc <= best && std::fabs(y) <= h)
            {
                best = tc;
                normal = btVector3(o.x() + d.x() * tc, 0, o.z() + d.z() * tc) / r;
                found = true;
            }
        }
    }
    // Each cap is a full sphere, of which only the outer half is surface; the test on y refuses
    // hits on the half buried in the cylinder. With r = 1 and h = 1, a ray from (0, 5, 0) straight
    // down hits the upper cap at t = 3, where y = 2.
    for (float capY : {h, -h})
    {
        float tc;
        btVector3 capNormal;
        if (RaySphereLocal(o, d, best, btVector3(0, capY, 0), r, tc, capNormal) &&
            (capY > 0 ? o.y() + d.y() * tc >= h : o.y() + d.y() * tc <= -h) && (!found || tc < best))
        {
            best = tc;
            normal = capNormal;
            found = true;
        }
    }
    t = best;
    return found;
}

// The ray against the hull's face planes: the part of the ray inside all of them.
bool RayConvexLocal(const btVector3& o, const btVector3& d, float maxDistance, const ConvexMesh& mesh, float& t,
                    btVector3& normal)
{
    // Planes are stored as four floats, a unit normal pointing out and an offset, so a point p is
    // inside when n.p <= offset. The ray enters the hull at the last plane it crosses inwards and
    // leaves at the first one it crosses outwards.
    float t0 = 0.0f, t1 = maxDistance;
    int entering = -1;
    const float* planes = mesh.GetPlanes();
    for (uint32_t i = 0; i < mesh.GetNbPlanes(); ++i)
    {
        const btVector3 n(planes[4 * i], planes[4 * i + 1], planes[4 * i + 2]);
        const float distance = planes[4 * i + 3] - n.dot(o); // >= 0 inside
        const float along = n.dot(d);
        if (along == 0.0f)
        {
            if (distance < 0.0f)
                return false;
            continue;
        }
        // The distance at which the ray crosses the plane. For n = (-1, 0, 0) with offset 1,
        // origin (-4, 0, 0) and direction +x: distance is 1 - 4 = -3, along is -1 and the entry is
        // at 3. The opposite plane gives 5 / 1 = 5 as the exit.
        const float at = distance / along;
        if (along < 0.0f)
        {
            if (at > t0)
            {
                t0 = at;
                entering = int(i);
            }
        }
        else
        {
            t1 = std::min(t1, at);
        }
        // Leaving before having entered means the ray passes by the hull. The test runs per plane
        // so that most misses stop early without looking at the rest.
        if (t0 > t1)
            return false;
    }
    t = t0;
    normal = entering < 0 ? -d
                          : btVector3(planes[4 * entering], planes[4 * entering + 1], planes[4 * entering + 2]);
    return true;
}

// What an exact ray test of one shape finds: the distance along the ray, the normal in the shape's
// frame, and for a triangle mesh the triangle (its index in the cooked mesh) with the barycentric
// coordinates of the impact, impact = (1 - u - v) A + u B + v C.
struct ShapeRayHit
{
    float t = 0.0f;
    btVector3 normal{0, 0, 0};
    uint32_t face = 0;
    float u = 0.0f, v = 0.0f;
};

// The nearest of the triangles a shape reports along a ray.
struct NearestTriangle : btTriangleRaycastCallback
{
    NearestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3& hitNormal, btScalar fraction, int, int triangleIndex) override
    {
        // Bullet calls this for triangles in the order its tree finds them, not by distance, so
        // the nearest is kept by comparison. The returned fraction becomes the callback's new
        // limit, which lets Bullet skip triangles further away.
        if (fraction < best)
        {
            best = fraction;
            bestNormal = hitNormal;
            bestTriangle = triangleIndex;
        }
        return fraction;
    }
    // Above the range of real fractions, 0 to 1, so a value still over 1 afterwards means that no
    // triangle was reported.
    float best = 2.0f;
    btVector3 bestNormal{0, 0, 0};
    int bestTriangle = 0;
};

// The nearest triangle's distance along the ray and its normal, facing the ray whichever side was hit.
bool TakeNearestTriangle(const NearestTriangle& nearest, float length, const btVector3& d, ShapeRayHit& hit)
{
    // Fractions are relative to the segment the caller built, so the distance is the fraction
    // times that segment's length: 0.25 of a segment of 40 is 10.
    if (nearest.best > 1.0f)
        return false;
    hit.t = nearest.best * length;
    hit.normal = nearest.bestNormal.normalized();
    if (hit.normal.dot(d) > 0.0f)
        hit.normal = -hit.normal;
    return true;
}

// The nearest triangle of a height-field shape along the ray (in the shape's frame), either side.
bool RayHeightFieldLocal(const btVector3& o, const btVector3& d, float maxDistance, const Shape::Internal& internal,
                         ShapeRayHit& hit)
{
    // The caller may pass an enormous distance, and origin plus direction times that could
    // overflow. The same shortened length then has to be used to turn the fraction back into a
    // distance.
    const float length = std::min(maxDistance, 1e9f);
    // The field is the child of a compound, shifted by fieldOffset so that sample (0, 0) is at the
    // shape's origin. The ray is shifted the other way, because performRaycast works in the
    // field's own centred frame. A shift leaves distances and normals unchanged.
    const btVector3 from = o - internal.fieldOffset;
    const btVector3 to = from + d * length;
    NearestTriangle nearest(from, to);
    internal.field->performRaycast(&nearest, from, to);
    return TakeNearestTriangle(nearest, length, d, hit);
}

// The nearest triangle along the ray, both faces counting.
bool RayTrianglesLocal(const btVector3& o, const btVector3& d, float maxDistance, const TriangleMesh& mesh,
                       ShapeRayHit& hit)
{
    // Capped as for height fields: the far end must be a finite point, and TakeNearestTriangle
    // needs the very same length.
    const float length = std::min(maxDistance, 1e9f);
    const btVector3 to = o + d * length;
    NearestTriangle nearest(o, to);
    mesh.GetInternal()->shape->performRaycast(&nearest, o, to);
    if (!TakeNearestTriangle(nearest, length, d, hit))
        return false;
    hit.face = uint32_t(nearest.bestTriangle);
    // The face index is Bullet's triangle number, which equals the cooked triangle's number
    // because the mesh is registered as one part in its original order.
    const uint32_t* corners = mesh.GetTriangles() + 3 * size_t(hit.face);
    const auto corner = [&](int k) {
        const float* p = mesh.GetVertices() + 3 * size_t(corners[k]);
        return btVector3(p[0], p[1], p[2]);
    };
    const btVector3 a = corner(0), e1 = corner(1) - a, e2 = corner(2) - a, w = o + d * hit.t - a;
    // The impact's coordinates in the triangle's edges, by the normal equations of w = u e1 + v e2.
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), w1 = w.dot(e1), w2 = w.dot(e2);
    // Zero for a triangle whose edges are parallel, where u and v keep their initial 0. For edges
    // (1, 0, 0) and (0, 1, 0) and w = (0.25, 0.5, 0) the result is u = 0.25, v = 0.5, leaving
    // weight 0.25 for the first corner.
    const float denominator = d11 * d22 - d12 * d12;
    if (denominator != 0.0f)
    {
        hit.u = (d22 * w1 - d12 * w2) / denominator;
        hit.v = (d11 * w2 - d12 * w1) / denominator;
    }
    return true;
}

btTransform WorldTransformOf(const Shape& shape)
{
    const Shape::Internal& internal = *shape.GetInternal();
    // A shape with its own object is placed by SetObjectInWorld or PlaceShapes; a body's solid
    // shape or wheel has no object in the world, so its place follows from the body's pose of this
    // moment.
    if (internal.inWorld)
        return internal.object.getWorldTransform();
    return BodyOf(shape.GetActor()).getWorldTransform() * ToBullet(shape.GetLocalPose());
}

// The exact test of one shape against the world ray; the hit's normal comes back in world axes.
bool RayShape(const Shape& shape, const btVector3& origin, const btVector3& direction, float maxDistance,
              ShapeRayHit& hit)
{
    const Shape::Internal& internal = *shape.GetInternal();
    const btTransform pose = WorldTransformOf(shape);
    const btMatrix3x3& basis = pose.getBasis();
    // Into the shape's frame: the basis is a rotation, so its transpose inverts it.
    const btVector3 o = (origin - pose.getOrigin()) * basis;
    // A direction is only rotated. Subtracting the position, as done for the origin, would bend
    // it.
    const btVector3 d = direction * basis;
    bool found = false;
    switch (shape.GetType())
    {
    case kShapeBox:
        found = RayBoxLocal(o, d, maxDistance, ToBullet(internal.halfExtents), hit.t, hit.normal);
        break;
    case kShapeSphere:
        found = RaySphereLocal(o, d, maxDistance, btVector3(0, 0, 0), internal.radius, hit.t, hit.normal);
        break;
    case kShapeCapsule:
        found = RayCapsuleLocal(o, d, maxDistance, internal.radius, internal.height * 0.5f, hit.t, hit.normal);
        break;
    case kShapeConvex:
        found = RayConvexLocal(o, d, maxDistance, *internal.convex, hit.t, hit.normal);
        break;
    case kShapeMesh:
        found = RayTrianglesLocal(o, d, maxDistance, *internal.mesh, hit);
        break;
    case kShapeHeightField:
        found = RayHeightFieldLocal(o, d, maxDistance, internal, hit);
        break;
    case kShapeWheel: // a ray's own wheel, not a surface
        break;
    }
    // The tests give normals in the shape's frame. Rotating and renormalising happens once here,
    // so that none of them has to know the shape's pose.
    if (found)
        hit.normal = (basis * hit.normal).normalized();
    return found;
}

// The segment of the ray the broad phase walks: the ray clipped to the scene's extent, so that no
// infinite or huge distance reaches Bullet. Distances stay measured on the whole ray.
bool ClipRay(const Vec3& origin, const Vec3& direction, float maxDistance, const btVector3& boxMin,
             const btVector3& boxMax, btVector3& from, btVector3& to)
{
    // The comparison is negated so that it also refuses 0 and negative distances; NaN is named
    // separately. Bad distances are refused without a report, while a vector that is not finite is
    // reported.
    if (!KIT_CHECK_FINITE(origin, "ray origin is not finite") ||
        !KIT_CHECK_FINITE(direction, "ray direction is not finite") || std::isnan(maxDistance) ||
        !(maxDistance > 0.0f))
        return false;
    const btVector3 o = ToBullet(origin), d = ToBullet(direction);
    const btVector3 margin(kClipMargin, kClipMargin, kClipMargin);
    float t0 = 0.0f, t1 = std::min(maxDistance, kMaxDistance);
    if (!ClipRayToBox(o, d, boxMin - margin, boxMax + margin, t0, t1))
        return false;
    // For a box from 0 to 5 on x, widened by 1, a ray from x = -10 along +x with a limit of 12
    // walks from -1 (t 9) to 2 (t 12).
    from = o + d * t0;
    to = o + d * t1;
    return true;
}

void FillHit(const Shape* shape, const btVector3& origin, const btVector3& direction, const ShapeRayHit& found,
             RaycastHit& hit)
{
    // The impact is computed from the whole ray's origin and the distance, not from the clipped
    // segment. The direction must be the one the distance was measured along.
    hit.shape = const_cast<Shape*>(shape);
    hit.worldImpact = FromBullet(origin + direction * found.t);
    hit.worldNormal = FromBullet(found.normal);
    hit.faceID = found.face;
    hit.distance = found.t;
    hit.u = found.u;
    hit.v = found.v;
}

// Walks the broad phase along the ray and tests each matching shape exactly.
struct RayWalk : btBroadphaseRayCallback
{
    RayWalk(const btVector3& rayFrom, const btVector3& rayTo, const btVector3& rayOrigin,
            const btVector3& rayDirection, float distance, ShapesType type, uint32_t mask)
        : origin(rayOrigin), direction(rayDirection), maxDistance(distance), shapesType(type), groups(mask)
    {
        // Bullet's broad phase expects the callback to bring the inverse direction, the signs and
        // the segment length ready made; its tree walk reads nothing else about the ray. A zero
        // component gets a huge inverse instead of an infinite one.
        const btVector3 along = (rayTo - rayFrom).normalized();
        for (int axis = 0; axis < 3; ++axis)
        {
            m_rayDirectionInverse[axis] = along[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / along[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        // Stays at the full clipped length for the whole walk. Hits do not shorten it, so the
        // boxes along the segment are visited in tree order and the subclasses decide what to
        // keep.
        m_lambda_max = along.dot(rayTo - rayFrom);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        // Returning false does not end Bullet's tree walk at once, so after a stop further boxes
        // may still arrive here and are turned away.
        if (stopped)
            return false;
        // One box may stand for several kit shapes, a body's solid ones. stopped is read again for
        // each of them, since a report may end the walk between two shapes of the same body.
        ForEachShapeOf(static_cast<const btCollisionObject*>(proxy->m_clientObject), [&](const Shape* shape) {
            ShapeRayHit found;
            if (!stopped && ShapeMatches(shape, shapesType, groups) &&
                RayShape(*shape, origin, direction, maxDistance, found))
                OnShapeHit(shape, found);
        });
        return true;
    }
    virtual void OnShapeHit(const Shape* shape, const ShapeRayHit& found) = 0;

    btVector3 origin, direction;
    float maxDistance;
    ShapesType shapesType;
    uint32_t groups;
    bool stopped = false;
};

struct ClosestWalk : RayWalk
{
    using RayWalk::RayWalk;
    void OnShapeHit(const Shape* shape, const ShapeRayHit& found) override
    {
        // Strictly nearer wins, so of two hits at the same distance the one met first stays. The
        // negated comparison also drops a NaN distance once there is a hit.
        if (best != nullptr && !(found.t < bestHit.t))
            return;
        best = shape;
        bestHit = found;
    }
    const Shape* best = nullptr;
    ShapeRayHit bestHit;
};

struct AllWalk : RayWalk
{
    AllWalk(const btVector3& rayFrom, const btVector3& rayTo, const btVector3& rayOrigin,
            const btVector3& rayDirection, float distance, ShapesType type, uint32_t mask, RaycastReport& hitReport)
        : RayWalk(rayFrom, rayTo, rayOrigin, rayDirection, distance, type, mask), report(hitReport)
    {
    }
    void OnShapeHit(const Shape* shape, const ShapeRayHit& found) override
    {
        RaycastHit hit;
        FillHit(shape, origin, direction, found, hit);
        // Counted before the report is asked, so the hit on which the caller says stop is included
        // in the result of RaycastAllShapes.
        ++count;
        if (!report.OnHit(hit))
            stopped = true;
    }
    RaycastReport& report;
    uint32_t count = 0;
};

struct OverlapCallback : btBroadphaseAabbCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        ForEachShapeOf(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                       [this](const Shape* shape) { Test(shape); });
        return true;
    }
    void Test(const Shape* shape)
    {
        // The filters mirror those of ShapeMatches except for the raycast flag, which has no say
        // in overlap queries.
        if (((groups >> shape->GetGroup()) & 1u) == 0)
            return;
        const uint32_t kind = shape->GetActor().IsDynamic() ? kDynamicShapes : kStaticShapes;
        if ((shapesType & kind) == 0)
            return;
        // The broad phase boxes are fattened: test the shape's own box.
        Bounds bounds;
        shape->GetWorldBounds(bounds);
        // The boxes touch when they overlap on all three axes; equal edges count as touching. The
        // shape's own world box decides, so a rotated shape can match with a corner of its box
        // alone.
        if (bounds.min.x > box.max.x || bounds.max.x < box.min.x || bounds.min.y > box.max.y ||
            bounds.max.y < box.min.y || bounds.min.z > box.max.z || bounds.max.z < box.min.z)
            return;
        // Shapes past the array's end are counted but not stored. With room for 4 and 6 matches
        // the caller gets 4 pointers and the answer 6, and so learns the size it needs.
        if (count < maxShapes)
            shapes[count] = const_cast<Shape*>(shape);
        ++count;
    }
    Bounds box;
    ShapesType shapesType = kAllShapes;
    uint32_t groups = 0;
    uint32_t maxShapes = 0;
    Shape** shapes = nullptr;
    uint32_t count = 0;
};

btCollisionShape* MakeBulletShape(ShapeType type, Shape::Internal& internal)
{
    // Reads its measures from Internal, never from a description, so it serves both the first
    // build and a later change of size. The values have to be in place before the call.
    const Vec3& halfExtents = internal.halfExtents;
    const float radius = internal.radius, height = internal.height;
    switch (type)
    {
    case kShapeConvex: {
        auto* hull = new btConvexHullShape(internal.convex->GetVertices(), int(internal.convex->GetNbVertices()),
                                           3 * sizeof(float));
        // The margin is set to 0 so that the hull collides at the cooked faces, the same surface
        // that RayConvexLocal tests.
        hull->setMargin(0.0f);
        return hull;
    }
    case kShapeMesh:
        // A wrapper of the mesh's one shape, so that each kit shape has a Bullet shape of its own.
        return new btScaledBvhTriangleMeshShape(internal.mesh->GetInternal()->shape, btVector3(1, 1, 1));
    case kShapeBox: {
        auto* box = new btBoxShape(ToBullet(halfExtents));
        // The box is exactly its half extents: no rounded margin outside them.
        box->setMargin(0.0f);
        return box;
    }
    case kShapeSphere:
    case kShapeWheel: // a wheel's box is its sphere's
        return new btSphereShape(radius);
    case kShapeCapsule:
        // Bullet's capsule takes the length of the cylindrical part, between the centres of the
        // caps, and lies along y. RayShape halves the same height to get the cap centres at +h and
        // -h.
        return new btCapsuleShape(radius, height);
    case kShapeHeightField: {
        // A scaled field of its own over the height field's heights; Bullet centres a field on its
        // bounds, so the compound moves it back to put sample (0, 0) at the origin.
        const HeightField& source = *internal.heightField;
        const HeightField::Internal& grid = *source.GetInternal();
        const btVector3 scale = ToBullet(internal.fieldScale);
        // The field gets the source's height data by pointer, so the HeightField has to outlive
        // the shape. Heights are passed at scale 1 and the real scale follows as local scaling,
        // which lets shapes of different scale share one grid.
        internal.field = new btHeightfieldTerrainShape(int(source.GetNbRows()), int(source.GetNbColumns()),
                                                       grid.heights.data(), 1.0f, grid.lowest, grid.highest, 1,
                                                       PHY_SHORT, source.SplitsOnRisingDiagonal());
        internal.field->setLocalScaling(scale);
        // The grid's centre in unscaled samples, stretched by the shape's scale. A centre of (1,
        // 5, 2) with scale (2, 0.1, 2) gives (2, 0.5, 4). RayHeightFieldLocal subtracts the same
        // offset.
        internal.fieldOffset = grid.placement.getOrigin() * scale;
        auto* compound = new btCompoundShape(false, 1);
        btTransform child;
        child.setIdentity();
        child.setOrigin(internal.fieldOffset);
        compound->addChildShape(child, internal.field);
        return compound;
    }
    }
    return nullptr;
}

float ShapeVolume(const Shape& shape)
{
    // Surfaces and wheels count as 0, so they add nothing to a body's volume in
    // UpdateMassFromShapes. A capsule of radius 1 and height 2 is its sphere, about 4.19, plus a
    // cylinder of about 6.28.
    const Shape::Internal& internal = *shape.GetInternal();
    const float sphere = 4.0f / 3.0f * SIMD_PI * internal.radius * internal.radius * internal.radius;
    switch (shape.GetType())
    {
    case kShapeBox:
        return 8.0f * internal.halfExtents.x * internal.halfExtents.y * internal.halfExtents.z;
    case kShapeSphere:
        return sphere;
    case kShapeCapsule:
        return sphere + SIMD_PI * internal.radius * internal.radius * internal.height;
    case kShapeConvex:
        return internal.convex->GetVolume();
    case kShapeMesh:
    case kShapeHeightField:
    case kShapeWheel:
        return 0.0f;
    }
    return 0.0f;
}

// Pairs are kept by their two actors (contacts) or their two shapes (triggers), first side first.
struct PairKey
{
    const void* first;
    const void* second;
    // The order counts: (a, b) and (b, a) are different keys. GatherReports looks for both orders
    // of a contact pair, while a trigger pair has a fixed order, the trigger first.
    bool operator==(const PairKey& other) const { return first == other.first && second == other.second; }
};
struct PairKeyHash
{
    size_t operator()(const PairKey& key) const
    {
        // Treats the two addresses differently, so that a pair and its mirror image do not collide
        // by design, as a plain exclusive or of both would make them.
        const size_t a = reinterpret_cast<size_t>(key.first), b = reinterpret_cast<size_t>(key.second);
        return a * 0x9E3779B97F4A7C15ull ^ (b + (a << 6) + (a >> 2));
    }
};
} // namespace

// The scene's group matrix decides which broad-phase pairs go on to contact tests.
struct GroupFilter : btOverlapFilterCallback
{
    explicit GroupFilter(const Scene& owner) : scene(owner) {}
    // Only pairs with a body in them, never an actor with itself, never two triggers; a body's
    // object passes when any of its solid shapes may touch the other side.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        // Handled first, because a cloth's user pointer is neither a shape nor an actor:
        // OwnerActorOf would give null for it and the pair would be refused below.
        if (object0->getUserIndex() == kClothObject || object1->getUserIndex() == kClothObject)
            return ClothPairCollides(object0, object1);
        const Actor* actor0 = OwnerActorOf(object0);
        const Actor* actor1 = OwnerActorOf(object1);
        // Two static actors cannot push each other, and shapes of one actor are meant to overlap,
        // so neither pair is worth a contact test.
        if (actor0 == nullptr || actor1 == nullptr || actor0 == actor1 || (!actor0->IsDynamic() && !actor1->IsDynamic()))
            return false;
        const Shape* shape0 = ShapeOf(object0);
        const Shape* shape1 = ShapeOf(object1);
        if (shape0 != nullptr && shape1 != nullptr && shape0->IsTrigger() && shape1->IsTrigger())
            return false;
        // One allowed combination lets the whole body through. Contact tests then run for the body
        // as a unit, so the matrix works per Bullet object, not per child shape.
        bool pass = false;
        ForEachShapeOf(object0, [&](const Shape* a) {
            ForEachShapeOf(object1, [&](const Shape* b) {
                pass = pass || scene.GetGroupCollisionFlag(a->GetGroup(), b->GetGroup());
            });
        });
        return pass;
    }
    // A cloth meets every other cloth and the solid shapes whose group collides with its own, unless
    // its collision is off.
    bool ClothPairCollides(const btCollisionObject* object0, const btCollisionObject* object1) const
    {
        // The pair may hold the cloth on either side. When both are cloths the first object counts
        // as the cloth and the second as the other, and each one's flag is checked.
        const btCollisionObject* clothObject = object0->getUserIndex() == kClothObject ? object0 : object1;
        const btCollisionObject* other = clothObject == object0 ? object1 : object0;
        const auto* cloth = static_cast<const Cloth*>(clothObject->getUserPointer());
        if ((cloth->GetFlags() & kClothDisableCollision) != 0)
            return false;
        if (other->getUserIndex() == kClothObject)
            return (static_cast<const Cloth*>(other->getUserPointer())->GetFlags() & kClothDisableCollision) == 0;
        bool pass = false;
        ForEachShapeOf(other, [&](const Shape* shape) {
            pass = pass || (shape->IsSolid() && scene.GetGroupCollisionFlag(cloth->GetGroup(), shape->GetGroup()));
        });
        return pass;
    }
    const Scene& scene;
};

// Bullet's default pools hold 4,096 contact manifolds and as many pair algorithms: over 4 MB
// reserved and written whenever a scene is made, and a level unload makes the main scene anew.
// The kit's actors are static, which meet in no contact pair; past a full pool Bullet allocates
// from the heap.
namespace
{
btDefaultCollisionConstructionInfo CollisionPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}
}

struct Scene::Internal
{
    explicit Internal(const Scene& scene)
        : configuration(CollisionPools()), dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration), filter(scene)
    {
        // The filter stands in for Bullet's own group and mask test, so the filter values given to
        // addCollisionObject and addRigidBody no longer decide about pairs.
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.getWorldInfo().m_sparsesdf.Initialize();
    }
    // The soft-body configuration and world: rigid bodies behave as in the plain ones, and cloths
    // (soft bodies) collide with them.
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    // These members are passed to the world by pointer. They are declared before it so that they
    // are built earlier and destroyed later than the world that uses them.
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world;
    GroupFilter filter;
    // The other side of a joint tied to the world: the scene's own, never in the world. Bullet's
    // process-wide fixed body would keep constraint references that it frees at exit, through the
    // kit's allocator, after the SDK has gone.
    btRigidBody fixedBody{btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr)};
    float maxTimestep = 1.0f / 60.0f;
    uint32_t maxIter = 8;
    uint32_t timeStepMethod = 0;
    // Recursive because a RaycastReport is called while RaycastAllShapes holds the lock, and such
    // a callback may start another query on the same thread.
    std::recursive_mutex queryMutex;

    // The last step's touching pairs, in the order they were found, with each one's position.
    struct TrackedContact
    {
        ContactPair pair;
        // One kNotifyOn value for the step's state: start, touch or end. FetchResults masks it
        // with what the two actor groups asked for.
        uint32_t events = 0;
    };
    struct TrackedTrigger
    {
        Shape* trigger;
        Shape* other;
        uint32_t status;
    };
    // contacts and triggers describe the last step and are rebuilt by GatherReports. The ended and
    // left lists collect over steps until FetchResults has reported and cleared them.
    std::vector<TrackedContact> contacts, previousContacts, endedContacts;
    std::vector<TrackedTrigger> triggers, previousTriggers, leftTriggers;
    // From a pair to its place in contacts or triggers, so that several manifolds of one pair
    // gather in one record. Positions are used rather than pointers because the vectors grow.
    std::unordered_map<PairKey, size_t, PairKeyHash> contactIndex, triggerIndex;
    void GatherReports(const Scene& scene, float elapsedTime);
    void ForgetActor(const Actor& actor);
    void ForgetShape(const Shape& shape);
};


// ---- Material descriptions ----

bool MaterialDesc::IsValid() const
{
    // Friction has no upper bound, while restitution is held to 0..1. The combine modes are
    // bounded from above because CombineMaterialValues treats unknown values as averaging.
    return IsFinite(dynamicFriction) && dynamicFriction >= 0.0f && IsFinite(staticFriction) && staticFriction >= 0.0f &&
           IsFinite(restitution) && restitution >= 0.0f && restitution <= 1.0f && IsFinite(dynamicFrictionV) &&
           dynamicFrictionV >= 0.0f && IsFinite(staticFrictionV) && staticFrictionV >= 0.0f &&
           IsFinite(dirOfAnisotropy) && frictionCombineMode <= kCombineMax && restitutionCombineMode <= kCombineMax;
}

float CombineMaterialValues(float a, uint32_t modeA, float b, uint32_t modeB)
{
    // Both materials may ask for a different rule and the numerically larger mode wins, so the
    // result does not depend on their order. With 0.2 in minimum mode and 0.8 in maximum mode the
    // maximum rule applies and gives 0.8; two averaging materials would give 0.5.
    switch (std::max(modeA, modeB))
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    default:
        return (a + b) * 0.5f;
    }
}

bool Material::LoadFromDesc(const MaterialDesc& desc)
{
    if (!desc.IsValid())
    {
        KIT_ERROR(kErrorInvalidParameter, "material description is invalid");
        return false;
    }
    // Copied only after the check, so a refused description leaves the material as it was.
    m_Desc = desc;
    return true;
}

void Material::SetDirOfAnisotropy(const Vec3& direction)
{
    if (KIT_CHECK_FINITE(direction, "direction of anisotropy is not finite"))
        m_Desc.dirOfAnisotropy = direction;
}

// ---- Shape descriptions ----

bool ShapeDesc::IsValid() const
{
    // A skin width of -1 passes as a special value; other negative ones are refused. Density and
    // mass only have to be finite here, because what they mean together is judged where mass is
    // computed.
    return IsFinite(localPose) && group < kGroupCount && materialIndex != kInvalidMaterialIndex &&
           (skinWidth == -1.0f || skinWidth >= 0.0f) && !std::isnan(skinWidth) && IsFinite(density) &&
           IsFinite(mass);
}

bool BoxShapeDesc::IsValid() const
{
    // A dimension of 0 is allowed, so a box may be flat. Spheres and capsules have no such case:
    // their sizes must be above 0.
    return ShapeDesc::IsValid() && IsFinite(dimensions) && dimensions.x >= 0.0f && dimensions.y >= 0.0f &&
           dimensions.z >= 0.0f;
}

bool SphereShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && IsFinite(radius) && radius > 0.0f;
}

bool CapsuleShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && IsFinite(radius) && radius > 0.0f && IsFinite(height) && height > 0.0f;
}

bool HeightFieldShapeDesc::IsValid() const
{
    // A height field has an Internal only after it was loaded, and MakeBulletShape reads its
    // heights. Row and column scales may be negative but not 0, while a height scale of 0 is
    // accepted.
    return ShapeDesc::IsValid() && heightField != nullptr && heightField->GetInternal() != nullptr &&
           IsFinite(heightScale) && IsFinite(rowScale) && IsFinite(columnScale) && rowScale != 0.0f &&
           columnScale != 0.0f;
}

bool ConvexShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && mesh != nullptr;
}

bool TriangleMeshShapeDesc::IsValid() const
{
    return ShapeDesc::IsValid() && mesh != nullptr;
}

// ---- Shapes ----

Shape::Shape(Actor& actor, const ShapeDesc& desc)
    : userData(desc.userData), m_Actor(actor), m_Type(desc.type), m_Group(desc.group),
      m_MaterialIndex(desc.materialIndex), m_Flags(desc.shapeFlags), m_LocalPose(desc.localPose),
      m_Skeleton(desc.ccdSkeleton), m_Internal(new Internal)
{
    switch (desc.type)
    {
    case kShapeBox:
        m_Internal->halfExtents = static_cast<const BoxShapeDesc&>(desc).dimensions;
        break;
    case kShapeSphere:
        m_Internal->radius = static_cast<const SphereShapeDesc&>(desc).radius;
        break;
    case kShapeCapsule:
        m_Internal->radius = static_cast<const CapsuleShapeDesc&>(desc).radius;
        m_Internal->height = static_cast<const CapsuleShapeDesc&>(desc).height;
        m_Internal->capsuleFlags = static_cast<const CapsuleShapeDesc&>(desc).flags;
        break;
    case kShapeConvex:
        m_Internal->convex = static_cast<const ConvexShapeDesc&>(desc).mesh;
        m_Internal->meshFlags = static_cast<const ConvexShapeDesc&>(desc).meshFlags;
        break;
    case kShapeMesh:
        m_Internal->mesh = static_cast<const TriangleMeshShapeDesc&>(desc).mesh;
        m_Internal->meshFlags = static_cast<const TriangleMeshShapeDesc&>(desc).meshFlags;
        break;
    case kShapeWheel: {
        const auto& wheel = static_cast<const WheelShapeDesc&>(desc);
        // A private copy, since the setters for motor, brake, steering and suspension change these
        // values while the shape lives. A shape counts as a wheel exactly when this pointer is
        // set.
        m_Internal->wheel = new WheelShapeDesc(wheel);
        m_Internal->radius = wheel.radius;
        break;
    }
    case kShapeHeightField: {
        const auto& field = static_cast<const HeightFieldShapeDesc&>(desc);
        m_Internal->heightField = field.heightField;
        // Rows run along x, heights along y and columns along z, which is why the three scales are
        // stored in that order.
        m_Internal->fieldScale = Vec3{field.rowScale, field.heightScale, field.columnScale};
        m_Internal->materialIndexHighBits = field.materialIndexHighBits;
        m_Internal->holeMaterial = field.holeMaterial;
        m_Internal->meshFlags = field.meshFlags;
        break;
    }
    }
    // Comes after the switch because it reads the sizes stored there. Putting the object into the
    // world is kept for last: adding it makes the broad phase look for pairs, and the group filter
    // then reads the user pointer, flags and group set up before.
    m_Internal->shape = MakeBulletShape(m_Type, *m_Internal);
    m_Internal->shape->setUserPointer(this);
    btCollisionObject& object = m_Internal->object;
    object.setCollisionShape(m_Internal->shape);
    object.setUserPointer(this);
    object.setUserIndex(kShapeObject);
    object.setCollisionFlags(object.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT |
                             btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    SetObjectInWorld(!actor.IsDynamic() || IsTrigger());
}

uint16_t Shape::GetMaterialIndexHighBits() const
{
    return m_Internal->materialIndexHighBits;
}

Shape::~Shape()
{
    // The object leaves the world before the Bullet shape it refers to is deleted. For a solid
    // shape of a body nothing is in the world and the call does nothing.
    SetObjectInWorld(false);
    delete m_Internal->shape;
    delete m_Internal->field;
    delete m_Internal->wheel;
    delete m_Internal;
}

void Shape::SetObjectInWorld(bool inWorld)
{
    btCollisionObject& object = m_Internal->object;
    btCollisionWorld& world = m_Actor.GetScene().GetInternal()->world;
    // Asking for the state that already holds changes nothing, so callers such as the destructor
    // need not know it.
    if (m_Internal->inWorld == inWorld)
        return;
    // Set before the world is touched. While pairs are being found, ForEachShapeOf reads it to
    // leave this shape out of its body's solid shapes.
    m_Internal->inWorld = inWorld;
    if (!inWorld)
    {
        world.removeCollisionObject(&object);
        return;
    }
    // A trigger never pushes back.
    const int response = btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(IsTrigger() ? object.getCollisionFlags() | response
                                         : object.getCollisionFlags() & ~response);
    // The place is computed freshly at each entry, so moves made while the object was out of the
    // world are not lost.
    object.setWorldTransform(ToBullet(m_Actor.GetGlobalPose()) * ToBullet(m_LocalPose));
    world.addCollisionObject(&object, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
}

void Shape::SetGroup(uint16_t group)
{
    if (group >= kGroupCount)
    {
        KIT_ERROR(kErrorInvalidParameter, "group must be below 32");
        return;
    }
    m_Group = group;
    // Pairs the matrix now allows or forbids are found again.
    btCollisionWorld& world = m_Actor.GetScene().GetInternal()->world;
    if (btBroadphaseProxy* proxy = m_Internal->object.getBroadphaseHandle())
        world.getPairCache()->cleanProxyFromPairs(proxy, world.getDispatcher());
}

void Shape::SetCCDSkeleton(CcdSkeleton* skeleton)
{
    m_Skeleton = skeleton;
    m_Actor.UpdateContinuousCollision();
}

void Shape::SetFlag(uint32_t flag, bool value)
{
    const bool wasTrigger = IsTrigger();
    // Flags other than the trigger state are only read when queries and reports run, so changing
    // them needs no work on the Bullet side and the method ends just below.
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag);
    if (wasTrigger == IsTrigger()) // always so for a wheel
        return;
    if (!m_Actor.IsDynamic())
    {
        // Out and in again: the pairs are found anew with the new response.
        SetObjectInWorld(false);
        SetObjectInWorld(true);
        return;
    }
    // On a body the shape changes place: a new trigger gets its own object in the world and leaves
    // the body's collision shape, a former trigger does the reverse. The rebuild comes second
    // because it sorts the shapes by their new flags.
    SetObjectInWorld(IsTrigger());
    m_Actor.RebuildBodyShape();
}

void Shape::SetLocalPose(const Pose& pose)
{
    if (!KIT_CHECK_FINITE(pose, "local pose is not finite"))
        return;
    m_LocalPose = pose;
    // A shape with its own object is simply moved. A solid shape of a body has its offset baked
    // into the body's compound, which must be rebuilt to take the new pose.
    if (m_Internal->inWorld)
        m_Actor.PlaceShapes();
    else if (IsSolid())
        m_Actor.RebuildBodyShape();
}

void Shape::SetGlobalPose(const Pose& pose)
{
    if (!KIT_CHECK_FINITE(pose, "global pose is not finite"))
        return;
    // Kept relative to the actor, as a shape's pose always is.
    m_LocalPose = FromBullet(ToBullet(m_Actor.GetGlobalPose()).inverse() * ToBullet(pose));
    m_Actor.PlaceShapes();
}

Pose Shape::GetGlobalPose() const
{
    return FromBullet(WorldTransformOf(*this));
}

void Shape::GetWorldBounds(Bounds& bounds) const
{
    btVector3 min, max;
    // Bullet's tight box for the shape at its present place. The boxes in the broad phase are
    // enlarged, which is why overlap tests ask here instead.
    m_Internal->shape->getAabb(WorldTransformOf(*this), min, max);
    bounds = Bounds{FromBullet(min), FromBullet(max)};
}

namespace
{
// Puts a new Bullet shape of the kit dimensions in place of the old one.
void ReplaceBulletShape(Shape& shape, Shape::Internal& internal)
{
    // The old shape is deleted at the very end, because the body's compound or the object may
    // still point at it until the lines in between have replaced it.
    btCollisionShape* replaced = internal.shape;
    internal.shape = MakeBulletShape(shape.GetType(), internal);
    internal.shape->setUserPointer(&shape);
    internal.object.setCollisionShape(internal.shape);
    if (internal.inWorld)
    {
        btCollisionWorld& world = shape.GetActor().GetScene().GetInternal()->world;
        // Bullet's cached contact algorithms for the object were chosen and built for the old
        // shape. Dropping its pairs forces new ones to be made for the new shape.
        if (btBroadphaseProxy* proxy = internal.object.getBroadphaseHandle())
            world.getPairCache()->cleanProxyFromPairs(proxy, world.getDispatcher());
        world.updateSingleAabb(&internal.object);
    }
    else if (shape.IsSolid())
    {
        shape.GetActor().RebuildBodyShape();
    }
    delete replaced;
}
}

void Shape::SetDimensions(const Vec3& halfExtents)
{
    if (m_Type != kShapeBox || !KIT_CHECK_FINITE(halfExtents, "box dimensions are not finite"))
        return;
    if (halfExtents.x < 0.0f || halfExtents.y < 0.0f || halfExtents.z < 0.0f)
    {
        KIT_ERROR(kErrorInvalidParameter, "box dimensions must not be negative");
        return;
    }
    m_Internal->halfExtents = halfExtents;
    ReplaceBulletShape(*this, *m_Internal);
}

Vec3 Shape::GetDimensions() const
{
    return m_Internal->halfExtents;
}

void Shape::SetRadius(float radius)
{
    if (m_Type == kShapeBox || !KIT_CHECK_FINITE(radius, "radius is not finite"))
        return;
    if (!(radius > 0.0f))
    {
        KIT_ERROR(kErrorInvalidParameter, "radius must be greater than 0");
        return;
    }
    m_Internal->radius = radius;
    // A wheel keeps its radius twice, in its description copy and in Internal, where the ray and
    // inertia code reads it. Both have to change together.
    if (m_Internal->wheel != nullptr)
        m_Internal->wheel->radius = radius;
    ReplaceBulletShape(*this, *m_Internal);
}

float Shape::GetRadius() const
{
    return m_Internal->radius;
}

void Shape::SetHeight(float height)
{
    if (m_Type != kShapeCapsule || !KIT_CHECK_FINITE(height, "height is not finite"))
        return;
    if (!(height > 0.0f))
    {
        KIT_ERROR(kErrorInvalidParameter, "height must be greater than 0");
        return;
    }
    m_Internal->height = height;
    ReplaceBulletShape(*this, *m_Internal);
}

float Shape::GetHeight() const
{
    return m_Internal->height;
}

uint32_t Shape::GetCapsuleFlags() const
{
    return m_Internal->capsuleFlags;
}

ConvexMesh* Shape::GetConvexMesh() const
{
    return m_Internal->convex;
}

TriangleMesh* Shape::GetTriangleMesh() const
{
    return m_Internal->mesh;
}

uint32_t Shape::GetMeshFlags() const
{
    return m_Internal->meshFlags;
}

bool Shape::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t hintFlags,
                    RaycastHit& hit) const
{
    (void)hintFlags;
    if (!KIT_CHECK_FINITE(origin, "ray origin is not finite") ||
        !KIT_CHECK_FINITE(direction, "ray direction is not finite") || std::isnan(maxDistance))
        return false;
    const btVector3 o = ToBullet(origin), d = ToBullet(direction);
    ShapeRayHit found;
    // Tests just this shape at its present place. Flags, groups and the query mutex play no part,
    // which sets it apart from the scene's ray queries.
    if (!RayShape(*this, o, d, maxDistance, found))
        return false;
    FillHit(this, o, d, found, hit);
    return true;
}

// ---- Body descriptions ----

bool BodyDesc::IsValid() const
{
    // The velocity limit, the sleep velocities and the motion threshold may be negative, which
    // stands for using a default, so only NaN is refused for them. Inertia may be 0 but mass may
    // not.
    return IsFinite(massLocalPose) && IsFinite(massSpaceInertia) && massSpaceInertia.x >= 0.0f &&
           massSpaceInertia.y >= 0.0f && massSpaceInertia.z >= 0.0f && IsFinite(mass) && mass > 0.0f &&
           IsFinite(linearVelocity) && IsFinite(angularVelocity) && IsFinite(wakeUpCounter) &&
           wakeUpCounter >= 0.0f && IsFinite(linearDamping) && linearDamping >= 0.0f && IsFinite(angularDamping) &&
           angularDamping >= 0.0f && !std::isnan(maxAngularVelocity) && !std::isnan(sleepLinearVelocity) &&
           !std::isnan(sleepAngularVelocity) && !std::isnan(ccdMotionThreshold);
}

namespace
{
// The kit's damping is a rate (velocity decays as exp(-damping t)); Bullet's is the fraction lost
// per second, which it clamps to [0, 1].
float BulletDamping(float damping)
{
    // Bullet multiplies velocity by (1 - d)^t. With d = 1 - exp(-damping) that becomes
    // exp(-damping * t), the kit's law. A damping of 0.5 gives d of about 0.393, and 0 gives 0.
    return 1.0f - std::exp(-damping);
}

btVector3 LinearFactor(uint32_t flags)
{
    // A frozen axis gets factor 0, which makes Bullet drop forces and impulses along it.
    return btVector3((flags & kBodyFrozenPosX) ? 0.0f : 1.0f, (flags & kBodyFrozenPosY) ? 0.0f : 1.0f,
                     (flags & kBodyFrozenPosZ) ? 0.0f : 1.0f);
}

btVector3 AngularFactor(uint32_t flags)
{
    return btVector3((flags & kBodyFrozenRotX) ? 0.0f : 1.0f, (flags & kBodyFrozenRotY) ? 0.0f : 1.0f,
                     (flags & kBodyFrozenRotZ) ? 0.0f : 1.0f);
}

float SleepVelocity(float given, int squaredParameter)
{
    // A negative velocity asks for the SDK's default. The parameter is stored squared, so 0.0225
    // comes back as 0.15. Without an SDK the answer is 0.
    if (given >= 0.0f)
        return given;
    const Sdk* sdk = GetSdk();
    return sdk != nullptr ? std::sqrt(std::max(0.0f, sdk->GetParameter(squaredParameter))) : 0.0f;
}

bool CheckForceMode(ForceMode mode)
{
    if (mode >= kForce && mode <= kAcceleration)
        return true;
    KIT_ERROR(kErrorInvalidParameter, "unknown force mode");
    return false;
}
} // namespace

// ---- Actors ----

Actor::Actor(Scene& scene, const ActorDesc& desc)
    : userData(desc.userData), m_Scene(scene), m_Pose(desc.globalPose), m_Group(desc.group)
{
    if (desc.body != nullptr)
    {
        const BodyDesc& body = *desc.body;
        m_Body = new Internal;
        m_Body->state = body;
        btRigidBody::btRigidBodyConstructionInfo info(body.mass, nullptr, &m_Body->empty, ToBullet(body.massSpaceInertia));
        info.m_startWorldTransform = ToBullet(desc.globalPose);
        info.m_linearDamping = BulletDamping(body.linearDamping);
        info.m_angularDamping = BulletDamping(body.angularDamping);
        info.m_linearSleepingThreshold = SleepVelocity(body.sleepLinearVelocity, kParamDefaultSleepLinearVelocitySquared);
        info.m_angularSleepingThreshold =
            SleepVelocity(body.sleepAngularVelocity, kParamDefaultSleepAngularVelocitySquared);
        // The body is complete, with its pose, before the shapes below are created: a trigger's
        // object is placed by asking the actor for its global pose, which reads this body.
        m_Body->body = new btRigidBody(info);
        btRigidBody& rigid = *m_Body->body;
        rigid.setUserPointer(this);
        rigid.setUserIndex(kBodyObject);
        rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        // Starting velocities are given directly to Bullet. The copy in state is not updated by
        // later motion; SaveBodyToDesc reads the live values.
        rigid.setLinearVelocity(ToBullet(body.linearVelocity));
        rigid.setAngularVelocity(ToBullet(body.angularVelocity));
    }
    for (const ShapeDesc* shape : desc.shapes)
        m_Shapes.push_back(new Shape(*this, *shape));
    if (m_Body == nullptr)
        return;
    // Tells Scene::Simulate whether the body has trigger objects that must be moved after it in
    // each step.
    m_Body->triggerCount = static_cast<uint32_t>(
        std::count_if(m_Shapes.begin(), m_Shapes.end(), [](const Shape* shape) { return shape->IsTrigger(); }));
    RebuildBodyShape();
    ApplyMassToBullet();
    // Last, because the rebuild adds the body to the world and sets its mass. Falling asleep also
    // zeroes the velocities given in the description.
    if (desc.body->sleeping)
        PutToSleep();
}

Actor::~Actor()
{
    // The body leaves the world while its collision shape is still whole; the kit shapes that make
    // it up are deleted only afterwards.
    if (m_Body != nullptr)
        m_Scene.GetInternal()->world.removeRigidBody(m_Body->body);
    for (Shape* shape : m_Shapes)
        delete shape;
    if (m_Body == nullptr)
        return;
    // The compound is deleted after the body that uses it. It does not own its children, which
    // went with the kit shapes above.
    delete m_Body->body;
    delete m_Body->compound;
    delete m_Body;
}

Shape* Actor::CreateShape(const ShapeDesc& desc)
{
    if (!desc.IsValid())
    {
        KIT_ERROR(kErrorInvalidParameter, "shape description is invalid");
        return nullptr;
    }
    auto* shape = new Shape(*this, desc);
    m_Shapes.push_back(shape);
    if (m_Body != nullptr)
    {
        // A trigger has already put its own object into the world in its constructor, so only the
        // count changes. A solid shape must be taken into the body's collision shape.
        m_Body->triggerCount += shape->IsTrigger() ? 1 : 0;
        if (shape->IsSolid())
            RebuildBodyShape();
    }
    return shape;
}

void Actor::ReleaseShape(Shape& shape)
{
    auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
    {
        KIT_ERROR(kErrorInvalidOperation, "the shape is not on this actor");
        return;
    }
    // Removed from the list first, so that the rebuild at the end no longer finds the shape.
    m_Shapes.erase(found);
    m_Scene.GetInternal()->ForgetShape(shape);
    // Read now, because after the delete the shape can no longer be asked.
    const bool solid = shape.IsSolid();
    if (m_Body != nullptr)
        m_Body->triggerCount -= shape.IsTrigger() ? 1 : 0;
    delete &shape;
    if (m_Body != nullptr && solid)
        RebuildBodyShape();
}

void Actor::RebuildBodyShape()
{
    if (m_Body == nullptr)
        return;
    btRigidBody& body = *m_Body->body;
    btDiscreteDynamicsWorld& world = m_Scene.GetInternal()->world;
    // The world keeps the body's box and pairs, found for the old collision shape. Taking the body
    // out discards them, and adding it back below finds them for the new one. A body not yet in
    // the world has no broad-phase handle.
    if (body.getBroadphaseHandle() != nullptr)
        world.removeRigidBody(&body);
    std::vector<Shape*> solid;
    uint32_t triggers = 0;
    for (Shape* shape : m_Shapes)
    {
        if (shape->IsTrigger())
            ++triggers;
        else if (shape->IsSolid())
            solid.push_back(shape);
    }
    m_Body->triggerCount = triggers;
    // Only the container goes. The children are the kit shapes' own Bullet shapes and stay alive.
    delete m_Body->compound;
    m_Body->compound = nullptr;
    const btTransform identity = btTransform::getIdentity();
    // Three cases: no solid shape, one solid shape exactly at the body's origin, or everything
    // else. The middle case avoids a compound, so contacts then name the shape itself instead of a
    // child; ShapeAt handles both forms.
    if (solid.empty())
        body.setCollisionShape(&m_Body->empty);
    else if (solid.size() == 1 && ToBullet(solid[0]->GetLocalPose()) == identity)
        body.setCollisionShape(solid[0]->GetInternal()->shape);
    else
    {
        m_Body->compound = new btCompoundShape(false);
        for (Shape* shape : solid)
            m_Body->compound->addChildShape(ToBullet(shape->GetLocalPose()), shape->GetInternal()->shape);
        body.setCollisionShape(m_Body->compound);
    }
    world.addRigidBody(&body);
    // After the body is added, since adding it resets its gravity to the world's and the body's
    // flags may say otherwise.
    ApplyMassToBullet();
    UpdateContinuousCollision();
}

void Actor::UpdateContinuousCollision()
{
    if (m_Body == nullptr)
        return;
    // The smallest sphere among the solid shapes that have a skeleton. With radii of 0.3 and 0.1
    // the body is swept with 0.1; with none it stays 0, which switches the sweep off.
    float radius = 0.0f;
    const Sdk* sdk = GetSdk();
    if (sdk != nullptr && sdk->GetParameter(kParamContinuousCollision) != 0.0f)
        for (const Shape* shape : m_Shapes)
        {
            const CcdSkeleton* skeleton = shape->GetCCDSkeleton();
            if (!shape->IsSolid() || skeleton == nullptr || !(skeleton->GetSweptSphereRadius() > 0.0f))
                continue;
            radius = radius > 0.0f ? std::min(radius, skeleton->GetSweptSphereRadius()) : skeleton->GetSweptSphereRadius();
        }
    // Bullet sweeps a body only while its threshold is above 0; a step shorter than the sphere's
    // radius cannot carry the sphere past anything it would touch.
    btRigidBody& body = *m_Body->body;
    const float threshold = m_Body->state.ccdMotionThreshold > 0.0f ? m_Body->state.ccdMotionThreshold : radius;
    // Called again whenever a shape's skeleton or the set of shapes changes. A change of the SDK
    // parameter alone takes effect at the next such call.
    body.setCcdSweptSphereRadius(radius);
    body.setCcdMotionThreshold(radius > 0.0f ? threshold : 0.0f);
}

void Actor::ApplyMassToBullet()
{
    if (m_Body == nullptr)
        return;
    btRigidBody& body = *m_Body->body;
    // The stored description is the truth and Bullet's mass, factors, flags and gravity are
    // derived from it. Setters change state first and then call this, which also makes the call
    // repeatable.
    const BodyDesc& state = m_Body->state;
    const bool kinematic = (state.flags & kBodyKinematic) != 0;
    const int kinematicFlag = btCollisionObject::CF_KINEMATIC_OBJECT;
    const bool wasKinematic = (body.getCollisionFlags() & kinematicFlag) != 0;
    btDiscreteDynamicsWorld& world = m_Scene.GetInternal()->world;
    // The world sorts bodies by kind when they are added: a change of kind adds the body again.
    const bool readd = wasKinematic != kinematic && body.getBroadphaseHandle() != nullptr;
    if (readd)
        world.removeRigidBody(&body);
    body.setLinearFactor(LinearFactor(state.flags));
    body.setAngularFactor(AngularFactor(state.flags));
    if (kinematic)
    {
        // Bullet's kinematic bodies have no mass: nothing pushes them.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        // Setting a mass of 0 makes Bullet mark the body as static. That mark is cleared again,
        // because a body marked static would not be treated as moving.
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | kinematicFlag);
        body.setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        body.setCollisionFlags(body.getCollisionFlags() & ~kinematicFlag);
        body.setMassProps(state.mass, ToBullet(state.massSpaceInertia));
        // Bullet ignores an ordinary state change on a body whose sleeping is disabled, so leaving
        // the kinematic state needs the forced call.
        if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
    }
    // The world-space inverse inertia is derived from the local one and the body's rotation.
    // Without a refresh it would keep the old mass values, and torque pushes read it.
    body.updateInertiaTensor();
    if (readd)
        world.addRigidBody(&body);
    // Gravity last: adding a body gives it the world's.
    if ((state.flags & kBodyDisableGravity) != 0 || kinematic)
    {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    else
    {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world.getGravity());
    }
}

void Actor::PlaceShapes()
{
    btCollisionWorld& world = m_Scene.GetInternal()->world;
    // Bullet's transform is the live pose of a body, whereas m_Pose only records the last pose
    // that was set.
    const btTransform pose = m_Body != nullptr ? m_Body->body->getWorldTransform() : ToBullet(m_Pose);
    for (Shape* shape : m_Shapes)
    {
        // Shapes without an object of their own are placed through their body, so there is nothing
        // to move.
        if (!shape->GetInternal()->inWorld)
            continue;
        btCollisionObject& object = shape->GetInternal()->object;
        object.setWorldTransform(pose * ToBullet(shape->GetLocalPose()));
        world.updateSingleAabb(&object);
    }
}

Pose Actor::GetGlobalPose() const
{
    return m_Body != nullptr ? FromBullet(m_Body->body->getWorldTransform()) : m_Pose;
}

void Actor::SetGlobalPose(const Pose& pose)
{
    if (!KIT_CHECK_FINITE(pose, "actor pose is not finite"))
        return;
    m_Pose = pose;
    if (m_Body != nullptr)
    {
        btRigidBody& body = *m_Body->body;
        body.setWorldTransform(ToBullet(pose));
        // Bullet works out a moving object's path from its interpolation transform. Setting it to
        // the new pose too makes this a jump, not a fast motion from the old place.
        body.setInterpolationWorldTransform(body.getWorldTransform());
        if (body.getBroadphaseHandle() != nullptr)
            m_Scene.GetInternal()->world.updateSingleAabb(&body);
    }
    // The actor's own objects, static shapes and triggers, follow at once, so a query right after
    // the call finds them at the new pose.
    PlaceShapes();
}

void Actor::SetGlobalPosition(const Vec3& position)
{
    if (!KIT_CHECK_FINITE(position, "actor position is not finite"))
        return;
    Pose pose = GetGlobalPose();
    pose.position = position;
    SetGlobalPose(pose);
}

void Actor::SetGlobalOrientationQuat(const Quat& rotation)
{
    if (!KIT_CHECK_FINITE(rotation, "actor rotation is not finite"))
        return;
    Pose pose = GetGlobalPose();
    pose.rotation = rotation;
    SetGlobalPose(pose);
}

void Actor::MoveGlobalPose(const Pose& pose)
{
    if (!KIT_CHECK_FINITE(pose, "actor pose is not finite"))
        return;
    if (m_Body == nullptr || (m_Body->state.flags & kBodyKinematic) == 0)
    {
        KIT_ERROR(kErrorInvalidOperation, "a move needs a kinematic body");
        return;
    }
    // Only recorded here; the next Scene::Simulate carries it out. A second call before that step
    // replaces the first.
    m_Body->target = pose;
    m_Body->hasTarget = true;
}

void Actor::MoveGlobalPosition(const Vec3& position)
{
    // Starts from the pending target if there is one, so moving the position and then the rotation
    // within one step adds up to a single move with both parts.
    Pose pose = m_Body != nullptr && m_Body->hasTarget ? m_Body->target : GetGlobalPose();
    pose.position = position;
    MoveGlobalPose(pose);
}

void Actor::MoveGlobalOrientationQuat(const Quat& rotation)
{
    Pose pose = m_Body != nullptr && m_Body->hasTarget ? m_Body->target : GetGlobalPose();
    pose.rotation = rotation;
    MoveGlobalPose(pose);
}

void Actor::SetLinearVelocity(const Vec3& velocity)
{
    if (m_Body != nullptr && KIT_CHECK_FINITE(velocity, "velocity is not finite"))
        m_Body->body->setLinearVelocity(ToBullet(velocity));
}

Vec3 Actor::GetLinearVelocity() const
{
    return m_Body != nullptr ? FromBullet(m_Body->body->getLinearVelocity()) : Vec3{0, 0, 0};
}

void Actor::SetAngularVelocity(const Vec3& velocity)
{
    if (m_Body != nullptr && KIT_CHECK_FINITE(velocity, "angular velocity is not finite"))
        m_Body->body->setAngularVelocity(ToBullet(velocity));
}

Vec3 Actor::GetAngularVelocity() const
{
    return m_Body != nullptr ? FromBullet(m_Body->body->getAngularVelocity()) : Vec3{0, 0, 0};
}

namespace
{
bool CanPush(const Actor::Internal* body, const Vec3& value, ForceMode mode)
{
    // Kinematic bodies and static actors ignore pushes without a report, while bad values and
    // unknown modes are reported. The order keeps the reports for pushes that could have had an
    // effect.
    return body != nullptr && (body->state.flags & kBodyKinematic) == 0 && KIT_CHECK_FINITE(value, "force is not finite") &&
           CheckForceMode(mode);
}

void PushLinear(btRigidBody& body, const btVector3& force, ForceMode mode)
{
    switch (mode)
    {
    case kForce:
        body.applyCentralForce(force);
        break;
    case kAcceleration:
        // Turns an acceleration into a force by multiplying with the mass: an inverse mass of 0.5
        // and an acceleration of 3 give a force of 6. The lower bound keeps a body of no inverse
        // mass from dividing by 0.
        body.applyCentralForce(force / std::max(body.getInvMass(), SIMD_EPSILON));
        break;
    case kImpulse:
    case kSmoothImpulse:
        body.applyCentralImpulse(force);
        break;
    case kVelocityChange:
    case kSmoothVelocityChange:
        // Bullet applies the frozen-axis factor to forces and impulses itself but not to a
        // velocity that is set, so it is multiplied in here.
        body.setLinearVelocity(body.getLinearVelocity() + force * body.getLinearFactor());
        break;
    }
}

void PushAngular(btRigidBody& body, const btVector3& torque, ForceMode mode)
{
    switch (mode)
    {
    case kForce:
        body.applyTorque(torque);
        break;
    case kAcceleration: {
        // The torque that gives this angular acceleration: the world inertia times it.
        const btMatrix3x3& inverse = body.getInvInertiaTensorWorld();
        btVector3 applied = torque;
        // A body with an axis of zero inertia has a singular inverse tensor, which cannot be
        // inverted; the torque is then passed on as given.
        if (inverse.determinant() != 0.0f)
            applied = inverse.inverse() * torque;
        body.applyTorque(applied);
        break;
    }
    case kImpulse:
    case kSmoothImpulse:
        body.applyTorqueImpulse(torque);
        break;
    case kVelocityChange:
    case kSmoothVelocityChange:
        body.setAngularVelocity(body.getAngularVelocity() + torque * body.getAngularFactor());
        break;
    }
}
} // namespace

void Actor::AddForce(const Vec3& force, ForceMode mode, bool wakeUp)
{
    if (!CanPush(m_Body, force, mode))
        return;
    PushLinear(*m_Body->body, ToBullet(force), mode);
    if (wakeUp)
        m_Body->body->activate(true);
}

void Actor::AddLocalForce(const Vec3& force, ForceMode mode, bool wakeUp)
{
    if (!CanPush(m_Body, force, mode))
        return;
    // The force is given in the body's axes and turned into world axes first. It still acts at the
    // centre of mass, so it causes no spin.
    PushLinear(*m_Body->body, m_Body->body->getWorldTransform().getBasis() * ToBullet(force), mode);
    if (wakeUp)
        m_Body->body->activate(true);
}

void Actor::AddTorque(const Vec3& torque, ForceMode mode, bool wakeUp)
{
    if (!CanPush(m_Body, torque, mode))
        return;
    PushAngular(*m_Body->body, ToBullet(torque), mode);
    if (wakeUp)
        m_Body->body->activate(true);
}

void Actor::AddLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp)
{
    if (!CanPush(m_Body, torque, mode))
        return;
    PushAngular(*m_Body->body, m_Body->body->getWorldTransform().getBasis() * ToBullet(torque), mode);
    if (wakeUp)
        m_Body->body->activate(true);
}

void Actor::SetMass(float mass)
{
    if (m_Body == nullptr || !KIT_CHECK_FINITE(mass, "mass is not finite"))
        return;
    if (!(mass > 0.0f))
    {
        KIT_ERROR(kErrorInvalidParameter, "mass must be greater than 0");
        return;
    }
    // Stored before it is applied, since ApplyMassToBullet reads state. For a kinematic body the
    // value waits there and comes into force when the body stops being kinematic.
    m_Body->state.mass = mass;
    ApplyMassToBullet();
}

float Actor::GetMass() const
{
    return m_Body != nullptr ? m_Body->state.mass : 0.0f;
}

void Actor::SetMassSpaceInertiaTensor(const Vec3& inertia)
{
    if (m_Body == nullptr || !KIT_CHECK_FINITE(inertia, "inertia is not finite"))
        return;
    if (inertia.x < 0.0f || inertia.y < 0.0f || inertia.z < 0.0f)
    {
        KIT_ERROR(kErrorInvalidParameter, "inertia must not be negative");
        return;
    }
    m_Body->state.massSpaceInertia = inertia;
    ApplyMassToBullet();
}

Vec3 Actor::GetMassSpaceInertiaTensor() const
{
    return m_Body != nullptr ? m_Body->state.massSpaceInertia : Vec3{0, 0, 0};
}

void Actor::SetCMassOffsetLocalPosition(const Vec3& position)
{
    if (m_Body != nullptr && KIT_CHECK_FINITE(position, "centre of mass is not finite"))
        m_Body->state.massLocalPose.position = position;
}

bool Actor::UpdateMassFromShapes(float density, float totalMass)
{
    if (m_Body == nullptr || !KIT_CHECK_FINITE(density, "density is not finite") ||
        !KIT_CHECK_FINITE(totalMass, "mass is not finite"))
        return false;
    std::vector<const Shape*> solid;
    float volume = 0.0f;
    for (const Shape* shape : m_Shapes)
    {
        // Triggers, wheels and swept capsules do not count as substance, so they receive no share
        // of the mass.
        if (!shape->IsSolid() || (shape->GetCapsuleFlags() & kCapsuleSweptShape) != 0)
            continue;
        solid.push_back(shape);
        volume += ShapeVolume(*shape);
    }
    if (solid.empty() || !(density > 0.0f || totalMass > 0.0f))
    {
        KIT_ERROR(kErrorInvalidParameter, "no solid shape or no mass to spread");
        return false;
    }
    // A total mass wins over a density. Boxes with half extents of 1 and 0.5 have volumes 8 and 1,
    // so a density of 2 gives a mass of 18.
    const float mass = totalMass > 0.0f ? totalMass : density * volume;
    if (!(mass > 0.0f) || !IsFinite(mass))
    {
        KIT_ERROR(kErrorInvalidParameter, "the shapes have no volume to spread the mass over");
        return false;
    }
    // Each shape's share by volume (equal shares when none has any), its own inertia shifted to the
    // actor's origin along the axes (the parallel-axis terms).
    btVector3 inertia(0, 0, 0);
    for (const Shape* shape : solid)
    {
        // With 18 to spread over volumes 8 and 1 the shares are 16 and 2. ShapeVolume gives 0 for
        // surfaces, and a body made of those alone gets equal shares instead of a division by 0.
        const float share = volume > 0.0f ? mass * ShapeVolume(*shape) / volume : mass / solid.size();
        btVector3 own;
        shape->GetInternal()->shape->calculateLocalInertia(share, own);
        const btTransform local = ToBullet(shape->GetLocalPose());
        // Rotates the shape's diagonal inertia into the actor's axes as R * diag(own) * R^T. Only
        // the diagonal of the result is used, because the body's inertia is stored as three
        // values.
        const btMatrix3x3 rotated = local.getBasis().scaled(own) * local.getBasis().transpose();
        const btVector3 d = local.getOrigin();
        // Shifting a share of 2 by (3, 0, 0) adds nothing about x and 2 * 9 = 18 about both y and
        // z.
        inertia += btVector3(std::fabs(rotated[0][0]) + share * (d.y() * d.y() + d.z() * d.z()),
                             std::fabs(rotated[1][1]) + share * (d.x() * d.x() + d.z() * d.z()),
                             std::fabs(rotated[2][2]) + share * (d.x() * d.x() + d.y() * d.y()));
    }
    m_Body->state.mass = mass;
    m_Body->state.massSpaceInertia = FromBullet(inertia);
    ApplyMassToBullet();
    return true;
}

void Actor::SetLinearDamping(float damping)
{
    if (m_Body == nullptr || !KIT_CHECK_FINITE(damping, "damping is not finite"))
        return;
    // A negative rate would make the body speed up by itself, so it is raised to 0. Bullet takes
    // both dampings in one call, which is why the unchanged angular one is passed along.
    m_Body->state.linearDamping = std::max(0.0f, damping);
    m_Body->body->setDamping(BulletDamping(m_Body->state.linearDamping), BulletDamping(m_Body->state.angularDamping));
}

float Actor::GetLinearDamping() const
{
    return m_Body != nullptr ? m_Body->state.linearDamping : 0.0f;
}

void Actor::SetAngularDamping(float damping)
{
    if (m_Body == nullptr || !KIT_CHECK_FINITE(damping, "damping is not finite"))
        return;
    m_Body->state.angularDamping = std::max(0.0f, damping);
    m_Body->body->setDamping(BulletDamping(m_Body->state.linearDamping), BulletDamping(m_Body->state.angularDamping));
}

float Actor::GetAngularDamping() const
{
    return m_Body != nullptr ? m_Body->state.angularDamping : 0.0f;
}

void Actor::RaiseBodyFlag(uint32_t flag)
{
    // Leaves early only if all the given bits are already up. ApplyMassToBullet may take the body
    // out of the world and add it again, which is worth avoiding when nothing changes.
    if (m_Body == nullptr || (m_Body->state.flags & flag) == flag)
        return;
    m_Body->state.flags |= flag;
    ApplyMassToBullet();
}

void Actor::ClearBodyFlag(uint32_t flag)
{
    // Here one raised bit is enough to go on, unlike in RaiseBodyFlag: clearing two flags of which
    // one is up still changes something.
    if (m_Body == nullptr || (m_Body->state.flags & flag) == 0)
        return;
    m_Body->state.flags &= ~flag;
    ApplyMassToBullet();
}

bool Actor::ReadBodyFlag(uint32_t flag) const
{
    return m_Body != nullptr && (m_Body->state.flags & flag) != 0;
}

uint32_t Actor::GetBodyFlags() const
{
    return m_Body != nullptr ? m_Body->state.flags : 0u;
}

void Actor::SetSolverIterationCount(uint32_t count)
{
    if (m_Body != nullptr)
        m_Body->state.solverIterationCount = std::max(1u, count);
}

void Actor::WakeUp(float wakeCounter)
{
    if (m_Body == nullptr || !KIT_CHECK_FINITE(wakeCounter, "wake counter is not finite"))
        return;
    m_Body->body->activate(true);
}

void Actor::PutToSleep()
{
    // Kinematic bodies run with sleeping disabled, which ApplyMassToBullet sets, so there is no
    // sleep state to enter.
    if (m_Body == nullptr || (m_Body->state.flags & kBodyKinematic) != 0)
        return;
    btRigidBody& body = *m_Body->body;
    // Velocities are zeroed so that the body does not carry on with its old motion once it is
    // woken.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

bool Actor::IsSleeping() const
{
    return m_Body != nullptr && m_Body->body->getActivationState() == ISLAND_SLEEPING;
}

void Actor::SaveBodyToDesc(BodyDesc& desc) const
{
    if (m_Body == nullptr)
        return;
    // The stored description holds the values as given. Velocities and the sleep state live in
    // Bullet and are written over the stale copies afterwards.
    desc = m_Body->state;
    desc.linearVelocity = GetLinearVelocity();
    desc.angularVelocity = GetAngularVelocity();
    desc.sleeping = IsSleeping();
}

// ---- Scenes ----

Scene::Scene(const SceneDesc& desc) : m_Internal(nullptr)
{
    // The group filter inside keeps a reference to this scene while it is still being built. That
    // is fine as long as no object is added before the group matrix is filled below.
    m_Internal = new Internal(*this);
    // All groups collide with each other at first, whereas the pair flags start at 0: no contact
    // is reported until an actor group pair asks for it.
    std::fill(std::begin(m_GroupCollision), std::end(m_GroupCollision), 0xFFFFFFFFu);
    std::memset(m_ActorGroupPairFlags, 0, sizeof(m_ActorGroupPairFlags));
    SetGravity(desc.gravity);
    SetTiming(desc.maxTimestep, desc.maxIter, desc.timeStepMethod);
    // The default material, index 0: the kit's defaults.
    MaterialDesc defaults;
    defaults.dynamicFriction = defaults.staticFriction = 0.5f;
    m_Materials.push_back(new Material(*this, 0, defaults));
}

Scene::~Scene()
{
    // The order follows who refers to whom. Cloths hold pins on bodies and joints hold constraints
    // on them, so both go before the actors. Controllers do not delete their actors, which are in
    // the actor list too. Internal goes last because the destructors above take their objects out
    // of its world.
    for (Cloth* cloth : m_Cloths)
        delete cloth;
    for (Joint* joint : m_Joints)
        delete joint;
    for (Controller* controller : m_Controllers)
        delete controller;
    for (Actor* actor : m_Actors)
        delete actor;
    for (Material* material : m_Materials)
        delete material;
    delete m_Internal;
}

void Scene::SetGravity(const Vec3& gravity)
{
    if (KIT_CHECK_FINITE(gravity, "gravity is not finite"))
        m_Internal->world.setGravity(ToBullet(gravity));
}

Vec3 Scene::GetGravity() const
{
    return FromBullet(m_Internal->world.getGravity());
}

void Scene::SetTiming(float maxTimestep, uint32_t maxIter, uint32_t method)
{
    // A step length that is not above 0 leaves all three values as they were.
    if (!KIT_CHECK_FINITE(maxTimestep, "time step is not finite") || !(maxTimestep > 0.0f))
        return;
    m_Internal->maxTimestep = maxTimestep;
    m_Internal->maxIter = std::max(1u, maxIter);
    m_Internal->timeStepMethod = method;
}

void Scene::SetGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable)
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
    {
        KIT_ERROR(kErrorInvalidParameter, "group must be below 32");
        return;
    }
    // Each row is one group's mask, and both rows are changed to keep the matrix symmetric. For
    // groups 1 and 3, bit 3 changes in row 1 and bit 1 in row 3, so a lookup gives the same answer
    // either way round.
    const uint32_t bit1 = 1u << group1, bit2 = 1u << group2;
    m_GroupCollision[group1] = enable ? (m_GroupCollision[group1] | bit2) : (m_GroupCollision[group1] & ~bit2);
    m_GroupCollision[group2] = enable ? (m_GroupCollision[group2] | bit1) : (m_GroupCollision[group2] & ~bit1);
}

bool Scene::GetGroupCollisionFlag(uint16_t group1, uint16_t group2) const
{
    return group1 < kGroupCount && group2 < kGroupCount && ((m_GroupCollision[group1] >> group2) & 1u) != 0;
}

void Scene::SetActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
    {
        KIT_ERROR(kErrorInvalidParameter, "actor group must be below 32");
        return;
    }
    // Written both ways round, since reports look the flags up in whichever order the two actors
    // come.
    m_ActorGroupPairFlags[group1][group2] = m_ActorGroupPairFlags[group2][group1] = flags;
}

uint32_t Scene::GetActorGroupPairFlags(uint16_t group1, uint16_t group2) const
{
    return group1 < kGroupCount && group2 < kGroupCount ? m_ActorGroupPairFlags[group1][group2] : 0u;
}

Material* Scene::CreateMaterial(const MaterialDesc& desc)
{
    if (!desc.IsValid())
    {
        KIT_ERROR(kErrorInvalidParameter, "material description is invalid");
        return nullptr;
    }
    // Index 0 is the default material and is never given out. Freed slots are used again: with
    // slots 1 and 3 taken and 2 released, the next material gets 2.
    size_t index = 1;
    while (index < m_Materials.size() && m_Materials[index] != nullptr)
        ++index;
    if (index >= kInvalidMaterialIndex)
    {
        KIT_ERROR(kErrorOutOfMemory, "no material index is free");
        return nullptr;
    }
    if (index == m_Materials.size())
        m_Materials.push_back(nullptr);
    m_Materials[index] = new Material(*this, static_cast<uint16_t>(index), desc);
    return m_Materials[index];
}

void Scene::ReleaseMaterial(Material& material)
{
    if (&material.m_Scene != this || material.m_Index == 0)
    {
        KIT_ERROR(kErrorInvalidOperation, "the default material cannot be released");
        return;
    }
    // The slot is emptied but not removed, because shapes refer to materials by index and the
    // later ones must keep theirs.
    m_Materials[material.m_Index] = nullptr;
    delete &material;
}

Material* Scene::GetMaterialFromIndex(uint16_t index) const
{
    // Falls back to the default material, so the result is never null. Shapes that still carry a
    // released index behave as default until the slot is filled again.
    return index < m_Materials.size() && m_Materials[index] != nullptr ? m_Materials[index] : m_Materials[0];
}

uint32_t Scene::GetNbMaterials() const
{
    return static_cast<uint32_t>(std::count_if(m_Materials.begin(), m_Materials.end(),
                                               [](const Material* material) { return material != nullptr; }));
}

Actor* Scene::CreateActor(const ActorDesc& desc)
{
    if (!KIT_CHECK_FINITE(desc.globalPose, "actor pose is not finite") || desc.group >= kGroupCount)
        return nullptr;
    if (desc.body != nullptr && !desc.body->IsValid())
    {
        if (g_AbortOnNonFinite)
            std::abort();
        KIT_ERROR(kErrorInvalidParameter, "body description is invalid");
        return nullptr;
    }
    for (const ShapeDesc* shape : desc.shapes)
    {
        // All shapes are checked before the actor is built, so a bad one never leaves a half-made
        // actor in the world.
        if (shape == nullptr || !shape->IsValid())
        {
            if (g_AbortOnNonFinite)
                std::abort();
            KIT_ERROR(kErrorInvalidParameter, "shape description is invalid");
            return nullptr;
        }
    }
    auto* actor = new Actor(*this, desc);
    m_Actors.push_back(actor);
    return actor;
}

void Scene::ReleaseActor(Actor& actor)
{
    if (!TakeOutOfSceneList(m_Actors, actor, "the actor is not in this scene"))
        return;
    // The order matters: constraints and cloth pins point at the actor's Bullet body, and report
    // records point at the actor and its shapes. All of them are cut before the delete frees what
    // they point to.
    UnbindJoints(actor);
    DetachCloths(actor);
    m_Internal->ForgetActor(actor);
    delete &actor;
}

uint32_t Scene::GetNbStaticShapes() const
{
    uint32_t count = 0;
    for (const Actor* actor : m_Actors)
        if (!actor->IsDynamic())
            count += actor->GetNbShapes();
    return count;
}

void Scene::Simulate(float elapsedTime)
{
    if (!KIT_CHECK_FINITE(elapsedTime, "elapsed time is not finite"))
        return;
    if (elapsedTime < 0.0f)
    {
        KIT_ERROR(kErrorInvalidParameter, "elapsed time must not be negative");
        return;
    }
    // One whole step of the given length (the engine steps at its fixed rate itself).
    Internal& internal = *m_Internal;
    // Held for the whole step, so a query from another thread sees the world before or after it
    // but not in between.
    std::lock_guard<std::recursive_mutex> hold(internal.queryMutex);
    // Kinematic bodies reach their targets with the velocity that takes them there.
    for (Actor* actor : m_Actors)
    {
        Actor::Internal* body = actor->GetBodyInternal();
        if (body == nullptr || (body->state.flags & kBodyKinematic) == 0)
            continue;
        btRigidBody& rigid = *body->body;
        // Without a target the body stands still. Its velocity is zeroed, or bodies resting on it
        // would still be carried by the speed of the last move.
        if (!body->hasTarget)
        {
            rigid.setLinearVelocity(btVector3(0, 0, 0));
            rigid.setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        const btTransform target = ToBullet(body->target);
        if (elapsedTime > 0.0f)
        {
            btVector3 linear, angular;
            // Worked out from the old pose to the target, so it has to come before SetGlobalPose,
            // which puts the body on the target.
            btTransformUtil::calculateVelocity(rigid.getWorldTransform(), target, elapsedTime, linear, angular);
            rigid.setLinearVelocity(linear);
            rigid.setAngularVelocity(angular);
        }
        // A target serves one step. With an elapsed time of 0 the body still jumps to it, only
        // without a velocity.
        body->hasTarget = false;
        actor->SetGlobalPose(body->target);
    }
    if (elapsedTime > 0.0f)
    {
        StepWheels(elapsedTime);
        PrepareJoints(elapsedTime);
        PrepareCloths(elapsedTime);
        // With 0 as the number of substeps Bullet makes one step of exactly the given length and
        // keeps no remainder for later. Wheels, joints and cloths add their forces before it,
        // because Bullet clears the force totals at the end of a step.
        internal.world.stepSimulation(elapsedTime, 0, elapsedTime);
        // Broken joints are collected right after the step, while the solver's feedback for it is
        // still there, and their constraints leave the world before the next one.
        CollectBrokenJoints();
        FinishCloths(elapsedTime);
    }
    else
        internal.world.performDiscreteCollisionDetection();
    // A body's triggers follow it.
    for (Actor* actor : m_Actors)
        if (actor->GetBodyInternal() != nullptr && actor->GetBodyInternal()->triggerCount != 0)
            actor->PlaceShapes();
    // Comes after the triggers were moved and compares with the lists of the step before, so it
    // has to run exactly once per step.
    internal.GatherReports(*this, elapsedTime);
    ++m_SimulationCount;
}

// ---- Reports ----

void Scene::Internal::GatherReports(const Scene& scene, float elapsedTime)
{
    // The last step's records become the previous ones and the older vectors are emptied for
    // reuse, which keeps their storage.
    std::swap(contacts, previousContacts);
    std::swap(triggers, previousTriggers);
    contacts.clear();
    triggers.clear();
    contactIndex.clear();
    triggerIndex.clear();
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        // Bullet keeps a manifold while two boxes overlap, even if the shapes do not touch.
        // Without points there is no contact to report.
        const int pointCount = manifold->getNumContacts();
        if (pointCount == 0)
            continue;
        const btCollisionObject* object0 = manifold->getBody0();
        const btCollisionObject* object1 = manifold->getBody1();
        const Shape* shape0 = ShapeOf(object0);
        const Shape* shape1 = ShapeOf(object1);
        const bool trigger0 = shape0 != nullptr && shape0->IsTrigger();
        const bool trigger1 = shape1 != nullptr && shape1->IsTrigger();
        if (trigger0 || trigger1)
        {
            // For a trigger it matters only that the two touch, so the first point is enough to
            // name the shapes on both sides. The pair is stored trigger first, whichever side
            // Bullet put it on.
            const btManifoldPoint& point = manifold->getContactPoint(0);
            Shape* trigger = trigger0 ? ShapeAt(object0, point.m_index0) : ShapeAt(object1, point.m_index1);
            Shape* other = trigger0 ? ShapeAt(object1, point.m_index1) : ShapeAt(object0, point.m_index0);
            if (trigger == nullptr || other == nullptr)
                continue;
            const PairKey key{trigger, other};
            // Several manifolds may belong to one trigger pair; only the first insertion adds a
            // record. The status is a first guess, turned into a stay below if the pair was there
            // in the last step.
            if (triggerIndex.emplace(key, triggers.size()).second)
                triggers.push_back(TrackedTrigger{trigger, other, kShapeTriggerOnEnter});
            continue;
        }
        auto* actor0 = const_cast<Actor*>(OwnerActorOf(object0));
        auto* actor1 = const_cast<Actor*>(OwnerActorOf(object1));
        // Pairs of groups with no report flags are dropped here, which saves collecting their
        // points. They also do not become previous contacts, so a pair whose flags are raised
        // later starts with a start event.
        if (actor0 == nullptr || actor1 == nullptr ||
            scene.GetActorGroupPairFlags(actor0->GetGroup(), actor1->GetGroup()) == 0)
            continue;
        // One record per actor pair, whichever way round its manifolds hold the two.
        const bool swapped = contactIndex.count(PairKey{actor1, actor0}) != 0;
        // If an earlier manifold already recorded the pair the other way round, that record's
        // order is kept and this manifold's sides and normals are turned to match.
        const PairKey key = swapped ? PairKey{actor1, actor0} : PairKey{actor0, actor1};
        auto [entry, added] = contactIndex.emplace(key, contacts.size());
        if (added)
        {
            // The position stored in the index is the size before this insertion, so it names the
            // record being added.
            contacts.emplace_back();
            contacts.back().pair.actors[0] = swapped ? actor1 : actor0;
            contacts.back().pair.actors[1] = swapped ? actor0 : actor1;
        }
        ContactPair& pair = contacts[entry->second].pair;
        const float sign = swapped ? -1.0f : 1.0f;
        for (int p = 0; p < pointCount; ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ContactPoint contact;
            Shape* first = ShapeAt(object0, point.m_index0);
            Shape* second = ShapeAt(object1, point.m_index1);
            // The shape at index 0 has to belong to the actor at index 0 of the record, hence the
            // exchange for a swapped manifold.
            contact.shapes[0] = swapped ? second : first;
            contact.shapes[1] = swapped ? first : second;
            contact.point = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from B to A, as the record's does from the second to the first.
            contact.normal = FromBullet(point.m_normalWorldOnB * sign);
            // Negative when the shapes overlap, as Bullet's distance is.
            contact.separation = point.getDistance();
            pair.points.push_back(contact);
            if (elapsedTime > 0.0f)
            {
                // An impulse divided by the step's length is the mean force: 2 over 1/60 of a
                // second is 120. A step of length 0 has no force and would divide by 0, so the
                // sums stay 0 there.
                const btVector3 normalForce = point.m_normalWorldOnB * (sign * point.getAppliedImpulse() / elapsedTime);
                const btVector3 friction = (point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                            point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2) *
                                           (sign / elapsedTime);
                pair.sumNormalForce = FromBullet(ToBullet(pair.sumNormalForce) + normalForce);
                pair.sumFrictionForce = FromBullet(ToBullet(pair.sumFrictionForce) + friction);
            }
        }
    }
    // Events against the last step: new pairs start, kept ones touch, missing ones end.
    std::unordered_map<PairKey, size_t, PairKeyHash> previous;
    for (size_t i = 0; i < previousContacts.size(); ++i)
        previous.emplace(PairKey{previousContacts[i].pair.actors[0], previousContacts[i].pair.actors[1]}, i);
    for (TrackedContact& contact : contacts)
    {
        // Erasing does two jobs: its count tells whether the pair existed before, and what is left
        // in the map afterwards are the pairs that ended.
        const bool kept = previous.erase(PairKey{contact.pair.actors[0], contact.pair.actors[1]}) != 0;
        contact.events = kept ? kNotifyOnTouch : kNotifyOnStartTouch;
    }
    for (TrackedContact& ended : previousContacts)
    {
        if (previous.count(PairKey{ended.pair.actors[0], ended.pair.actors[1]}) == 0)
            continue;
        // An ended contact has no points or forces in this step, so those of the last step are
        // cleared before the record is queued.
        ended.pair.points.clear();
        ended.pair.sumNormalForce = ended.pair.sumFrictionForce = Vec3{0, 0, 0};
        ended.events = kNotifyOnEndTouch;
        // The record is moved out of the previous list, which is emptied at the next step anyway.
        // It waits in endedContacts until FetchResults, even over several steps.
        endedContacts.push_back(std::move(ended));
    }
    std::unordered_map<PairKey, size_t, PairKeyHash> previousTrigger;
    for (size_t i = 0; i < previousTriggers.size(); ++i)
        previousTrigger.emplace(PairKey{previousTriggers[i].trigger, previousTriggers[i].other}, i);
    // Pairs present in both steps become a stay and leave the map; the ones that remain in it are
    // reported as left by the loop below.
    for (TrackedTrigger& trigger : triggers)
        if (previousTrigger.erase(PairKey{trigger.trigger, trigger.other}) != 0)
            trigger.status = kShapeTriggerOnStay;
    for (const TrackedTrigger& left : previousTriggers)
        if (previousTrigger.count(PairKey{left.trigger, left.other}) != 0)
            leftTriggers.push_back(TrackedTrigger{left.trigger, left.other, kShapeTriggerOnLeave});
}

void Scene::Internal::ForgetActor(const Actor& actor)
{
    // Records that name the actor are removed whole, from the ended list too, since FetchResults
    // reads the groups of both actors without a null test. No end event follows for a released
    // actor.
    auto mentions = [&](const TrackedContact& contact) {
        return contact.pair.actors[0] == &actor || contact.pair.actors[1] == &actor;
    };
    for (auto* list : {&contacts, &previousContacts, &endedContacts})
        list->erase(std::remove_if(list->begin(), list->end(), mentions), list->end());
    for (uint32_t i = 0; i < actor.GetNbShapes(); ++i)
        ForgetShape(*actor.GetShapes()[i]);
}

void Scene::Internal::ForgetShape(const Shape& shape)
{
    auto mentions = [&](const TrackedTrigger& trigger) { return trigger.trigger == &shape || trigger.other == &shape; };
    for (auto* list : {&triggers, &previousTriggers, &leftTriggers})
        list->erase(std::remove_if(list->begin(), list->end(), mentions), list->end());
    // The contact between the actors goes on existing, so only the points' references to the shape
    // are nulled. endedContacts needs no pass, because its points were cleared when the contact
    // ended.
    for (auto* list : {&contacts, &previousContacts})
        for (TrackedContact& contact : *list)
            for (ContactPoint& point : contact.pair.points)
                for (Shape*& side : point.shapes)
                    if (side == &shape)
                        side = nullptr;
}

std::recursive_mutex& Scene::GetQueryMutex() const
{
    return m_Internal->queryMutex;
}

bool Scene::FetchResults(bool block)
{
    (void)block;
    Internal& internal = *m_Internal;
    // Triggers first, then contacts; each filtered by what the shapes and actor groups ask for.
    if (m_TriggerReport != nullptr)
    {
        auto report = [&](const Internal::TrackedTrigger& trigger) {
            // Each status value is also the shape flag that asks for it, so a trigger that wants
            // only enter events lets the others pass in silence.
            if (trigger.trigger->GetFlag(trigger.status))
                m_TriggerReport->OnTrigger(*trigger.trigger, *trigger.other, trigger.status);
        };
        for (const Internal::TrackedTrigger& trigger : internal.triggers)
            report(trigger);
        for (const Internal::TrackedTrigger& trigger : internal.leftTriggers)
            report(trigger);
    }
    // Cleared even when no report is set, so old events do not pile up or reach a report installed
    // later.
    internal.leftTriggers.clear();
    if (m_ContactReport != nullptr)
    {
        auto report = [&](const Internal::TrackedContact& contact) {
            // Looked up again at this point, so flags changed since the step already apply. With
            // start and end requested, a touch event gives 0 and is not sent.
            const uint32_t flags =
                GetActorGroupPairFlags(contact.pair.actors[0]->GetGroup(), contact.pair.actors[1]->GetGroup());
            if ((contact.events & flags) != 0)
                m_ContactReport->OnContactNotify(contact.pair, contact.events & flags);
        };
        for (const Internal::TrackedContact& contact : internal.contacts)
            report(contact);
        for (const Internal::TrackedContact& contact : internal.endedContacts)
            report(contact);
    }
    internal.endedContacts.clear();
    // The broken joints are the kit's to release, after their report.
    std::vector<Joint*> broken = std::move(m_BrokenJoints);
    std::vector<float> impulses = std::move(m_BreakImpulses);
    m_BrokenJoints.clear();
    m_BreakImpulses.clear();
    for (size_t i = 0; i < broken.size(); ++i)
    {
        if (m_JointBreakReport != nullptr)
            m_JointBreakReport->OnJointBreak(impulses[i], *broken[i]);
        // The joint is deleted after its report, so the reference given to OnJointBreak ends with
        // that call.
        ReleaseJoint(*broken[i]);
    }
    return true;
}

Shape* Scene::RaycastClosestShape(const Vec3& origin, const Vec3& direction, ShapesType shapesType, RaycastHit& hit,
                                  uint32_t groups, float maxDistance, uint32_t hintFlags) const
{
    (void)hintFlags;
    std::lock_guard<std::recursive_mutex> hold(m_Internal->queryMutex);
    btVector3 min, max, from, to;
    m_Internal->broadphase.getBroadphaseAabb(min, max);
    // An empty world has no meaningful extent to clip to, so it is answered first.
    if (m_Internal->world.getNumCollisionObjects() == 0 || !ClipRay(origin, direction, maxDistance, min, max, from, to))
        return nullptr;
    const btVector3 o = ToBullet(origin), d = ToBullet(direction);
    ClosestWalk walk(from, to, o, d, maxDistance, shapesType, groups);
    // The clipped segment only steers the walk through the tree. The walk itself was given the
    // whole ray, and distances are measured from its real origin.
    m_Internal->broadphase.rayTest(from, to, walk);
    if (walk.best == nullptr)
        return nullptr;
    FillHit(walk.best, o, d, walk.bestHit, hit);
    return hit.shape;
}

uint32_t Scene::RaycastAllShapes(const Vec3& origin, const Vec3& direction, RaycastReport& report,
                                 ShapesType shapesType, uint32_t groups, float maxDistance, uint32_t hintFlags) const
{
    (void)hintFlags;
    std::lock_guard<std::recursive_mutex> hold(m_Internal->queryMutex);
    btVector3 min, max, from, to;
    m_Internal->broadphase.getBroadphaseAabb(min, max);
    // No hit and a ray that was refused both give 0; only the latter has been reported, and only
    // if a vector was not finite.
    if (m_Internal->world.getNumCollisionObjects() == 0 || !ClipRay(origin, direction, maxDistance, min, max, from, to))
        return 0;
    AllWalk walk(from, to, ToBullet(origin), ToBullet(direction), maxDistance, shapesType, groups, report);
    m_Internal->broadphase.rayTest(from, to, walk);
    return walk.count;
}

uint32_t Scene::OverlapAABBShapes(const Bounds& box, ShapesType shapesType, uint32_t maxShapes, Shape** shapes,
                                  uint32_t groups) const
{
    if (!KIT_CHECK_FINITE(box.min, "box is not finite") || !KIT_CHECK_FINITE(box.max, "box is not finite"))
        return 0;
    std::lock_guard<std::recursive_mutex> hold(m_Internal->queryMutex);
    OverlapCallback callback;
    callback.box = box;
    callback.shapesType = shapesType;
    callback.groups = groups;
    // Without an array the capacity becomes 0, so the query only counts and the null pointer is
    // never written through.
    callback.maxShapes = shapes != nullptr ? maxShapes : 0;
    callback.shapes = shapes;
    m_Internal->broadphase.aabbTest(ToBullet(box.min), ToBullet(box.max), callback);
    return callback.count;
}

// ---- The SDK ----

Sdk::Sdk(Allocator& allocator, OutputStream& stream)
{
    // The allocator has to be set before the hooks are installed, as Bullet may call them from
    // then on. Memory obtained through the hooks must also be freed before ~Sdk removes them.
    g_Allocator = &allocator;
    g_Stream = &stream;
    btAlignedAllocSetCustom(&AllocateForBullet, &FreeForBullet);
    btAlignedAllocSetCustomAligned(&AllocateAlignedForBullet, &FreeForBullet);
    gDeactivationTime = kSleepDelay;
    // Bullet calls this global for contact points of objects that carry the custom material flag,
    // which shapes and bodies set when they are made.
    gContactAddedCallback = &ContactAdded;
    gContactProcessedCallback = nullptr;
    std::fill(std::begin(m_Parameters), std::end(m_Parameters), 0.0f);
    m_Parameters[kParamSkinWidth] = kDefaultSkinWidth;
    // Stored as a square because the parameter is one; SleepVelocity takes the root again.
    m_Parameters[kParamDefaultSleepLinearVelocitySquared] = kDefaultSleepLinearVelocity * kDefaultSleepLinearVelocity;
    m_Parameters[kParamDefaultSleepAngularVelocitySquared] =
        kDefaultSleepAngularVelocity * kDefaultSleepAngularVelocity;
    m_Parameters[kParamBounceThreshold] = kDefaultBounceThreshold;
    m_Parameters[kParamMaxAngularVelocity] = kDefaultMaxAngularVelocity;
}

Sdk::~Sdk()
{
    // Scenes free their Bullet memory through the kit's allocator, so they go before the hooks and
    // the allocator pointer are reset.
    for (Scene* scene : m_Scenes)
        delete scene;
    gContactAddedCallback = nullptr;
    gContactProcessedCallback = nullptr;
    gDeactivationTime = kBulletSleepDelay;
    // Bullet's own defaults again, so nothing reaches an allocator that is gone.
    btAlignedAllocSetCustom(nullptr, nullptr);
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    g_Allocator = nullptr;
    g_Stream = nullptr;
}

Sdk* Sdk::Create(Allocator& allocator, OutputStream& stream, const SdkDesc& desc)
{
    (void)desc;
    // Only one kit may exist, since the hooks and pointers it installs are process-wide. The error
    // goes to the stream just passed in, the one this caller is watching.
    if (g_Sdk != nullptr)
    {
        stream.ReportError(kErrorInvalidOperation, "the physics kit exists already", __FILE__, __LINE__);
        return nullptr;
    }
    g_Sdk = new Sdk(allocator, stream);
    return g_Sdk;
}

void Sdk::Release()
{
    // Cleared before the destructor runs, so GetSdk answers null while scenes are torn down;
    // SleepVelocity and UpdateContinuousCollision are written for that case.
    g_Sdk = nullptr;
    delete this;
}

void Sdk::SetParameter(int parameter, float value)
{
    // Index 0 is not a parameter. Reading one out of range quietly gives 0, while writing one is
    // reported.
    if (parameter <= 0 || parameter >= kParamCount)
    {
        KIT_ERROR(kErrorInvalidParameter, "unknown parameter");
        return;
    }
    if (KIT_CHECK_FINITE(value, "parameter value is not finite"))
        m_Parameters[parameter] = value;
}

float Sdk::GetParameter(int parameter) const
{
    return parameter > 0 && parameter < kParamCount ? m_Parameters[parameter] : 0.0f;
}

Scene* Sdk::CreateScene(const SceneDesc& desc)
{
    // Checked here because the Scene constructor has no way to fail: its setters would only skip
    // the bad value.
    if (!IsFinite(desc.gravity) || !IsFinite(desc.maxTimestep))
    {
        KIT_ERROR(kErrorInvalidParameter, "scene description is invalid");
        return nullptr;
    }
    auto* scene = new Scene(desc);
    m_Scenes.push_back(scene);
    return scene;
}

void Sdk::ReleaseScene(Scene& scene)
{
    auto found = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
    // A scene that is not in the list is ignored without a report.
    if (found == m_Scenes.end())
        return;
    m_Scenes.erase(found);
    delete &scene;
}

CcdSkeleton* Sdk::CreateCCDSkeleton(const SimpleTriangleMesh& mesh)
{
    // A stride below 12 bytes could not hold three 32-bit values, and neighbouring entries would
    // overlap.
    if (mesh.points == nullptr || mesh.triangles == nullptr || mesh.numVertices == 0 || mesh.numTriangles == 0 ||
        mesh.pointStrideBytes < 12 || mesh.triangleStrideBytes < 12)
    {
        KIT_ERROR(kErrorInvalidParameter, "skeleton mesh is invalid");
        return nullptr;
    }
    auto* skeleton = new CcdSkeleton;
    for (uint32_t i = 0; i < mesh.numVertices; ++i)
    {
        const auto* point = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(mesh.points) +
                                                           static_cast<size_t>(i) * mesh.pointStrideBytes);
        if (!KIT_CHECK_FINITE((Vec3{point[0], point[1], point[2]}), "skeleton point is not finite"))
        {
            delete skeleton;
            return nullptr;
        }
        skeleton->m_Points.insert(skeleton->m_Points.end(), point, point + 3);
    }
    for (uint32_t i = 0; i < mesh.numTriangles; ++i)
    {
        const auto* triangle = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(mesh.triangles) +
                                                                 static_cast<size_t>(i) * mesh.triangleStrideBytes);
        for (int corner = 0; corner < 3; ++corner)
        {
            // Checked before the index is stored, so a finished skeleton names existing points
            // only. A failure deletes the half-built skeleton.
            if (triangle[corner] >= mesh.numVertices)
            {
                delete skeleton;
                KIT_ERROR(kErrorInvalidParameter, "skeleton triangle names a missing point");
                return nullptr;
            }
            skeleton->m_Triangles.push_back(triangle[corner]);
        }
    }
    float extent[3] = {0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < skeleton->m_Points.size(); ++i)
        extent[i % 3] = std::max(extent[i % 3], std::fabs(skeleton->m_Points[i]));
    // The largest distance from the origin along each axis, and of these the smallest, is taken as
    // the radius. Points spanning 0.5, 0.2 and 1 from the origin give 0.2. A flat skeleton gives
    // 0, which UpdateContinuousCollision passes over.
    skeleton->m_SweptSphereRadius = std::min({extent[0], extent[1], extent[2]});
    ++m_SkeletonCount;
    return skeleton;
}

void Sdk::ReleaseCCDSkeleton(CcdSkeleton& skeleton)
{
    --m_SkeletonCount;
    delete &skeleton;
}

// ---- Cooking ----

namespace
{
constexpr uint32_t kConvexMagic = 0x31585643;   // "CVX1"
constexpr uint32_t kTrianglesMagic = 0x31495254; // "TRI1"
// Cooked data no larger than this many vertices or triangles: more is not a mesh of ours.
constexpr uint32_t kMaxCookedElements = 1u << 24;

bool ReadPoints(const void* points, uint32_t count, uint32_t stride, std::vector<float>& out)
{
    if (points == nullptr || stride < 12)
        return false;
    out.resize(size_t(count) * 3);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Copied byte by byte, so the source may have any stride from 12 up and need not be
        // aligned for floats.
        std::memcpy(&out[size_t(i) * 3], static_cast<const uint8_t*>(points) + size_t(i) * stride, 12);
        if (!IsFinite(Vec3{out[size_t(i) * 3], out[size_t(i) * 3 + 1], out[size_t(i) * 3 + 2]}))
            return false;
    }
    return true;
}

void StoreFloats(Stream& stream, const float* values, size_t count)
{
    // The stream takes its size in 32 bits; the cap on cooked elements keeps the byte counts
    // within that.
    stream.StoreBuffer(values, uint32_t(count * sizeof(float)));
}
} // namespace

bool CookConvexMesh(const ConvexMeshDesc& desc, Stream& stream)
{
    std::vector<float> points;
    // Four points are the least that can enclose a volume. The count is capped before the points
    // are read, so no huge buffer is reserved for a bad description.
    if (desc.numVertices < 4 || desc.numVertices > kMaxCookedElements ||
        !ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
    {
        KIT_ERROR(kErrorInvalidParameter, "convex mesh description is invalid");
        return false;
    }
    btConvexHullComputer hull;
    hull.compute(points.data(), 3 * sizeof(float), int(desc.numVertices), 0.0f, 0.0f);
    // The hull computer works on rounded integer coordinates: its vertices are the given points.
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        // original_vertex_index leads from a hull vertex to the input point it came from, so the
        // rounding does not reach the cooked data.
        const float* given = &points[size_t(hull.original_vertex_index[i]) * 3];
        hull.vertices[i] = btVector3(given[0], given[1], given[2]);
    }
    // Face planes by Newell's method over each face's loop, and the volume as tetrahedra from the
    // first vertex.
    std::vector<float> planes;
    double volume = 0.0;
    const btVector3 apex = hull.vertices.size() > 0 ? hull.vertices[0] : btVector3(0, 0, 0);
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // hull.faces holds one starting edge per face. Following the next edge of the face
        // collects its corners until the start comes round again; the size limit stops the walk if
        // it never does.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        std::vector<btVector3> loop;
        const btConvexHullComputer::Edge* edge = first;
        do
        {
            loop.push_back(hull.vertices[edge->getTargetVertex()]);
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && loop.size() <= size_t(hull.vertices.size()));
        btVector3 normal(0, 0, 0), centre(0, 0, 0);
        for (size_t i = 0; i < loop.size(); ++i)
        {
            const btVector3& a = loop[i];
            const btVector3& b = loop[(i + 1) % loop.size()];
            normal += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                                (a.x() - b.x()) * (a.y() + b.y()));
            centre += a;
            // Cuts the face into triangles fanned out from its first corner and adds the signed
            // volume of each with the apex. For the corner tetrahedron (1, 0, 0), (0, 1, 0), (0,
            // 0, 1) with the apex at the origin the term is 1/6. Faces that contain the apex add
            // 0.
            if (i >= 1 && i + 1 < loop.size())
                volume += double((loop[i] - loop[0]).cross(loop[i + 1] - loop[0]).dot(loop[0] - apex)) / 6.0;
        }
        // A face whose corners fall on one line has no normal to scale to length 1, and is left
        // out of the planes.
        if (normal.length2() <= 0.0f)
            continue;
        normal.normalize();
        centre /= float(loop.size());
        // The offset is taken at the middle of the corners, which spreads the error of a slightly
        // uneven face over all of them.
        planes.insert(planes.end(), {normal.x(), normal.y(), normal.z(), normal.dot(centre)});
    }
    btVector3 min(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), max = -min;
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        min.setMin(hull.vertices[i]);
        max.setMax(hull.vertices[i]);
    }
    const btVector3 extent = max - min;
    const double scale = double(extent.x()) * extent.y() * extent.z();
    // The hull's own winding may run either way: its volume's size is what tells it has one.
    volume = std::fabs(volume);
    // A solid needs at least four vertices and four planes, 16 floats. The volume is compared with
    // that of the bounding box, so the test works at any scale: points within a box of volume 1
    // need a hull of more than one millionth.
    if (hull.vertices.size() < 4 || planes.size() < 16 || !(volume > 1e-6 * scale) || !(volume > 0.0))
    {
        KIT_ERROR(kErrorInvalidParameter, "the points have no convex hull with a volume");
        return false;
    }
    // Planes facing out: the hull's centre must lie inside each.
    btVector3 middle(0, 0, 0);
    for (int i = 0; i < hull.vertices.size(); ++i)
        middle += hull.vertices[i];
    // The mean of the corners lies inside a convex hull, so it can tell which side of a face is
    // the inner one.
    middle /= float(hull.vertices.size());
    // A plane with the centre on its outer side is turned round by negating all four numbers,
    // which describes the same plane with the opposite normal. RayConvexLocal depends on normals
    // that point out.
    for (size_t p = 0; p < planes.size(); p += 4)
        if (planes[p] * middle.x() + planes[p + 1] * middle.y() + planes[p + 2] * middle.z() > planes[p + 3])
            for (size_t k = 0; k < 4; ++k)
                planes[p + k] = -planes[p + k];
    // The layout is the magic, two counts, the vertices, the planes and the volume.
    // Sdk::CreateConvexMesh reads in the same order, so both must change together.
    stream.StoreDword(kConvexMagic).StoreDword(uint32_t(hull.vertices.size())).StoreDword(uint32_t(planes.size() / 4));
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        const float v[3] = {hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z()};
        StoreFloats(stream, v, 3);
    }
    StoreFloats(stream, planes.data(), planes.size());
    const float storedVolume = float(volume);
    StoreFloats(stream, &storedVolume, 1);
    return true;
}

// A description's triangles as 32-bit corners; false, with an error, for one naming a vertex
// beyond the count.
bool ReadTriangles(const void* source, uint32_t count, uint32_t stride, bool sixteen, uint32_t vertexCount,
                   std::vector<uint32_t>& out)
{
    // Entries of either width end up as 32-bit corners, three per triangle, so later code deals
    // with one format.
    out.resize(size_t(count) * 3);
    for (uint32_t t = 0; t < count; ++t)
    {
        const uint8_t* at = static_cast<const uint8_t*>(source) + size_t(t) * stride;
        for (int k = 0; k < 3; ++k)
        {
            uint32_t corner;
            if (sixteen)
            {
                uint16_t index;
                std::memcpy(&index, at + 2 * k, 2);
                corner = index;
            }
            else
                std::memcpy(&corner, at + 4 * k, 4);
            // An index equal to the count is already out of range: with 4 vertices, 0 to 3 are
            // allowed.
            if (corner >= vertexCount)
            {
                KIT_ERROR(kErrorInvalidParameter, "a triangle names a vertex beyond the vertex count");
                return false;
            }
            out[size_t(t) * 3 + k] = corner;
        }
    }
    return true;
}

// The points and triangles of a triangle or cloth mesh description, checked as cooking needs them;
// an invalid description is reported as the named kind.
template <class MeshDesc>
bool ReadMeshDesc(const MeshDesc& desc, bool sixteen, const char* invalid, std::vector<float>& points,
                  std::vector<uint32_t>& triangles)
{
    // Three indices need 6 bytes at 16 bits and 12 bytes at 32 bits. All sizes are checked before
    // the points or triangles are read.
    if (desc.numVertices == 0 || desc.numTriangles == 0 || desc.numVertices > kMaxCookedElements ||
        desc.numTriangles > kMaxCookedElements || desc.triangles == nullptr ||
        desc.triangleStrideBytes < (sixteen ? 6u : 12u) ||
        !ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
    {
        KIT_ERROR(kErrorInvalidParameter, invalid);
        return false;
    }
    return ReadTriangles(desc.triangles, desc.numTriangles, desc.triangleStrideBytes, sixteen, desc.numVertices,
                         triangles);
}

bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream)
{
    std::vector<float> points;
    std::vector<uint32_t> triangles;
    const bool sixteen = (desc.flags & kMesh16BitIndices) != 0;
    if (!ReadMeshDesc(desc, sixteen, "triangle mesh description is invalid", points, triangles))
        return false;
    // Exchanging two corners reverses the winding and with it the normal: (0, 1, 2) becomes (0, 2,
    // 1). It is done while cooking, so nothing later needs to know of the flag.
    if ((desc.flags & kMeshFlipNormals) != 0)
        for (size_t t = 0; t < triangles.size(); t += 3)
            std::swap(triangles[t + 1], triangles[t + 2]);
    stream.StoreDword(kTrianglesMagic).StoreDword(desc.numVertices).StoreDword(desc.numTriangles);
    StoreFloats(stream, points.data(), points.size());
    // Indices are stored as 32 bits whatever the input's width was; CreateTriangleMesh relies on
    // this.
    stream.StoreBuffer(triangles.data(), uint32_t(triangles.size() * sizeof(uint32_t)));
    return true;
}

ConvexMesh* Sdk::CreateConvexMesh(Stream& stream)
{
    const uint32_t magic = stream.ReadDword();
    const uint32_t vertices = stream.ReadDword();
    const uint32_t planes = stream.ReadDword();
    // The counts come from the stream and decide how much memory is reserved, so they are bounded
    // before the vectors are resized.
    if (magic != kConvexMagic || vertices < 4 || vertices > kMaxCookedElements || planes < 4 ||
        planes > kMaxCookedElements)
    {
        KIT_ERROR(kErrorInvalidParameter, "the stream holds no cooked convex mesh");
        return nullptr;
    }
    auto* mesh = new ConvexMesh;
    // Filled with NaN first: whatever a short stream leaves unwritten stays NaN and fails the
    // finiteness test below.
    mesh->m_Points.resize(size_t(vertices) * 3, NAN);
    mesh->m_Planes.resize(size_t(planes) * 4, NAN);
    mesh->m_Volume = NAN;
    stream.ReadBuffer(mesh->m_Points.data(), uint32_t(mesh->m_Points.size() * sizeof(float)));
    stream.ReadBuffer(mesh->m_Planes.data(), uint32_t(mesh->m_Planes.size() * sizeof(float)));
    stream.ReadBuffer(&mesh->m_Volume, sizeof(float));
    bool sound = IsFinite(mesh->m_Volume) && mesh->m_Volume > 0.0f &&
                 std::all_of(mesh->m_Points.begin(), mesh->m_Points.end(), [](float v) { return IsFinite(v); }) &&
                 std::all_of(mesh->m_Planes.begin(), mesh->m_Planes.end(), [](float v) { return IsFinite(v); });
    // Unit normals, as cooking writes them.
    for (size_t p = 0; sound && p < mesh->m_Planes.size(); p += 4)
    {
        // Ray tests use the normals as they are, so a length far from 1 would give false
        // distances. The tolerance is on the squared length, so 0.9995 to 1.0005 passes easily.
        const float* n = &mesh->m_Planes[p];
        sound = std::fabs(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] - 1.0f) < 1e-3f;
    }
    if (!sound)
    {
        delete mesh;
        KIT_ERROR(kErrorInvalidParameter, "the stream's cooked convex mesh is cut short or damaged");
        return nullptr;
    }
    // Counted only when the mesh is complete; ReleaseConvexMesh counts down again.
    ++m_ConvexMeshCount;
    return mesh;
}

void Sdk::ReleaseConvexMesh(ConvexMesh& mesh)
{
    --m_ConvexMeshCount;
    delete &mesh;
}

TriangleMesh* Sdk::CreateTriangleMesh(Stream& stream)
{
    const uint32_t magic = stream.ReadDword();
    const uint32_t vertices = stream.ReadDword();
    const uint32_t triangles = stream.ReadDword();
    if (magic != kTrianglesMagic || vertices == 0 || vertices > kMaxCookedElements || triangles == 0 ||
        triangles > kMaxCookedElements)
    {
        KIT_ERROR(kErrorInvalidParameter, "the stream holds no cooked triangle mesh");
        return nullptr;
    }
    auto* mesh = new TriangleMesh;
    mesh->m_Points.resize(size_t(vertices) * 3, NAN);
    // Filled with the vertex count, which is one past the last valid index, so triangles missing
    // from a short stream fail the range test as NaN does for the points.
    mesh->m_Triangles.resize(size_t(triangles) * 3, vertices);
    stream.ReadBuffer(mesh->m_Points.data(), uint32_t(mesh->m_Points.size() * sizeof(float)));
    stream.ReadBuffer(mesh->m_Triangles.data(), uint32_t(mesh->m_Triangles.size() * sizeof(uint32_t)));
    const bool sound =
        std::all_of(mesh->m_Points.begin(), mesh->m_Points.end(), [](float v) { return IsFinite(v); }) &&
        std::all_of(mesh->m_Triangles.begin(), mesh->m_Triangles.end(), [&](uint32_t i) { return i < vertices; });
    if (!sound)
    {
        delete mesh;
        KIT_ERROR(kErrorInvalidParameter, "the stream's cooked triangle mesh is cut short or damaged");
        return nullptr;
    }
    mesh->m_Internal = new TriangleMesh::Internal;
    btIndexedMesh part;
    part.m_numTriangles = int(triangles);
    // Bullet reads these buffers in place during collision. The vectors therefore keep their size
    // from here on, and the mesh has to outlive the shapes that wrap it.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->m_Triangles.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = int(vertices);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->m_Points.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    mesh->m_Internal->array.addIndexedMesh(part, PHY_INTEGER);
    // Builds the bounding tree at once, so loading pays for it. Kit shapes wrap this one shape
    // instead of building trees of their own.
    mesh->m_Internal->shape = new btBvhTriangleMeshShape(&mesh->m_Internal->array, true, true);
    mesh->m_Internal->shape->setMargin(0.0f);
    ++m_TriangleMeshCount;
    return mesh;
}

void Sdk::ReleaseTriangleMesh(TriangleMesh& mesh)
{
    --m_TriangleMeshCount;
    delete &mesh;
}

// ---- Height fields ----


HeightField::~HeightField()
{
    if (m_Internal != nullptr)
        delete m_Internal->shape;
    delete m_Internal;
}

namespace
{
// Grids beyond this many samples a side are refused before their samples are read.
constexpr uint32_t kMaxHeightFieldSide = 1u << 16;

bool IsValidHeightFieldDesc(const HeightFieldDesc& desc)
{
    // A cell needs two samples each way. A sample is 4 bytes, so a smaller stride would make
    // samples overlap.
    return desc.nbRows >= 2 && desc.nbColumns >= 2 && desc.nbRows <= kMaxHeightFieldSide &&
           desc.nbColumns <= kMaxHeightFieldSide && desc.samples != nullptr && desc.sampleStride >= 4 &&
           desc.format == kHeightFieldS16TessellatedMaterials && IsFinite(desc.convexEdgeThreshold) &&
           IsFinite(desc.verticalExtent) && IsFinite(desc.thickness);
}
} // namespace

bool HeightField::LoadFromDesc(const HeightFieldDesc& desc)
{
    if (!IsValidHeightFieldDesc(desc))
    {
        KIT_ERROR(kErrorInvalidParameter, "height field description is invalid");
        return false;
    }
    m_Rows = desc.nbRows;
    m_Columns = desc.nbColumns;
    m_Format = desc.format;
    m_ConvexEdgeThreshold = desc.convexEdgeThreshold;
    m_VerticalExtent = desc.verticalExtent;
    m_Thickness = desc.thickness;
    m_Flags = desc.flags;
    // Each sample is copied as one 32-bit word holding the height and the cell's material data
    // together; the stride may be larger than that.
    m_Samples.resize(size_t(m_Rows) * m_Columns);
    const auto* bytes = static_cast<const unsigned char*>(desc.samples);
    for (size_t i = 0; i < m_Samples.size(); ++i)
        std::memcpy(&m_Samples[i], bytes + i * desc.sampleStride, sizeof(uint32_t));
    RebuildShape();
    return true;
}

void HeightField::RebuildShape()
{
    if (m_Internal == nullptr)
        m_Internal = new Internal;
    // The old shape points into heights, so it is deleted before the vector is resized and
    // refilled.
    delete m_Internal->shape;
    std::vector<short>& heights = m_Internal->heights;
    heights.resize(m_Samples.size());
    short lowest = std::numeric_limits<short>::max();
    short highest = std::numeric_limits<short>::min();
    for (uint32_t row = 0; row < m_Rows; ++row)
        for (uint32_t column = 0; column < m_Columns; ++column)
        {
            const short height = GetHeight(row, column);
            // Turns the samples, stored by row, into Bullet's order where the row runs fastest.
            // With 3 rows, row 1 of column 2 goes to 1 + 2 * 3 = 7.
            heights[size_t(row) + size_t(column) * m_Rows] = height;
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
        }
    // Bullet's quad flip splits each cell on the (x, z)-(x + 1, z + 1) diagonal.
    m_Internal->shape =
        new btHeightfieldTerrainShape(int(m_Rows), int(m_Columns), heights.data(), 1.0f, float(lowest),
                                      float(highest), 1, SplitsOnRisingDiagonal());
    m_Internal->lowest = float(lowest);
    m_Internal->highest = float(highest);
    m_Internal->placement.setIdentity();
    // Bullet puts the middle of the field's bounds at its origin, so the placement adds that
    // middle back. A grid of 3 rows and 5 columns with heights from 0 to 10 gives (1, 5, 2).
    m_Internal->placement.setOrigin(btVector3(
        float(m_Rows - 1) * 0.5f, (float(lowest) + float(highest)) * 0.5f, float(m_Columns - 1) * 0.5f));
}

bool HeightField::RaycastDown(float row, float column, float& height) const
{
    if (m_Internal == nullptr ||
        !(row >= 0.0f && column >= 0.0f && row <= float(m_Rows - 1) && column <= float(m_Columns - 1)))
        return false;
    // A ray just through the field's height range keeps the hit fraction's rounding small.
    const btVector3 from(row, m_Internal->highest + 1.0f, column);
    // Starts 1 above the highest sample and ends 1 below the lowest, so a flat field is still
    // crossed by a ray of length 2. Positions are in grid units, as the field has no scale here.
    const btVector3 to(row, m_Internal->lowest - 1.0f, column);
    // A temporary object, in no world: rayTestSingle needs one to report against, and this lets a
    // bare height field be probed without an actor or a scene.
    btCollisionObject object;
    object.setCollisionShape(m_Internal->shape);
    object.setWorldTransform(m_Internal->placement);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    btTransform fromTransform;
    fromTransform.setIdentity();
    fromTransform.setOrigin(from);
    btTransform toTransform;
    toTransform.setIdentity();
    toTransform.setOrigin(to);
    btCollisionWorld::rayTestSingle(fromTransform, toTransform, &object, m_Internal->shape,
                                    m_Internal->placement, result);
    if (!result.hasHit())
        return false;
    height = result.m_hitPointWorld.y();
    return true;
}

HeightField* Sdk::CreateHeightField(const HeightFieldDesc& desc)
{
    // Checked here too, so that the load below cannot fail and no empty height field is handed
    // out.
    if (!IsValidHeightFieldDesc(desc))
    {
        KIT_ERROR(kErrorInvalidParameter, "height field description is invalid");
        return nullptr;
    }
    auto* field = new HeightField;
    field->LoadFromDesc(desc);
    ++m_HeightFieldCount;
    return field;
}

void Sdk::ReleaseHeightField(HeightField& field)
{
    --m_HeightFieldCount;
    delete &field;
}


// ---- Capsule controllers ----

namespace
{
// Passes of one move; a slide stops after this many contacts.
constexpr int kMaxSlideIterations = 8;
// Motions shorter than this are not swept.
constexpr float kMinSweepLength = 1e-5f;
// A step is taken back when it ends this much above where the move started, on a steep surface.
constexpr float kStepTolerance = 1e-4f;
// Sweep normals are not exact: a flat floor is walkable under a slope limit of 0 degrees.
constexpr float kSlopeTolerance = 1e-4f;
// A contact whose normal is further than this (cosine) from the face under it touches an edge.
constexpr float kEdgeCosine = 0.999f;

struct SweepHit
{
    const Shape* shape = nullptr;
    float distance = 0.0f; // along the sweep, to the first contact
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

// The closest contact of one shape's convex cast.
struct SingleSweepResult : btCollisionWorld::ConvexResultCallback
{
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // Keeps the closest contact, and the returned fraction tells Bullet how far the search
        // still has to go. Bullet may give the normal in the object's frame, in which case it is
        // turned into world axes.
        if (result.m_hitFraction < m_closestHitFraction)
        {
            m_closestHitFraction = result.m_hitFraction;
            normal = normalInWorldSpace
                         ? result.m_hitNormalLocal
                         : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            point = result.m_hitPointLocal;
            hit = true;
        }
        return m_closestHitFraction;
    }
    bool hit = false;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
};

// The solid shapes of the scene whose boxes meet the swept box.
struct SweepCandidates : btBroadphaseAabbCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        ForEachShapeOf(static_cast<const btCollisionObject*>(proxy->m_clientObject), [this](const Shape* shape) {
            // self keeps the capsule from hitting its own shape, which it overlaps from the start.
            if (shape != self && !shape->IsTrigger() && ((groups >> shape->GetGroup()) & 1u) != 0)
                shapes.push_back(shape);
        });
        return true;
    }
    const Shape* self = nullptr;
    uint32_t groups = 0;
    std::vector<const Shape*> shapes;
};
} // namespace

struct Controller::Internal
{
    // The capsule swept from the centre along a unit direction for length plus the skin; the
    // distance it may go keeps the skin from the first contact.
    static float Sweep(const Controller& controller, const btVector3& from, const btVector3& direction, float length,
                       uint32_t groups, SweepHit& hit)
    {
        hit = SweepHit{};
        const float skin = controller.m_SkinWidth;
        // The sweep looks one skin width past the motion, so that a wall just beyond its end still
        // holds the capsule off by the skin.
        const float reach = length + skin;
        btCapsuleShape capsule(controller.m_Radius, controller.m_Height);
        const btTransform start(btQuaternion::getIdentity(), from);
        const btTransform end(btQuaternion::getIdentity(), from + direction * reach);
        btVector3 min0, max0, min1, max1;
        capsule.getAabb(start, min0, max0);
        capsule.getAabb(end, min1, max1);
        min0.setMin(min1);
        max0.setMax(max1);
        // The two end boxes are joined into one that covers the sweep, since the capsule does not
        // turn on the way. It is widened by the skin, so shapes grazed at the edge are candidates
        // as well.
        const btVector3 grow(skin, skin, skin);
        SweepCandidates candidates;
        candidates.self = controller.m_Actor->GetShapes()[0];
        candidates.groups = groups;
        Scene::Internal& scene = *controller.m_Scene.GetInternal();
        scene.broadphase.aabbTest(min0 - grow, max0 + grow, candidates);
        float best = reach;
        for (const Shape* shape : candidates.shapes)
        {
            SingleSweepResult result;
            const Shape::Internal& internal = *shape->GetInternal();
            // Each shape is tested alone with its own Bullet shape at its own pose, children of a
            // body's compound included, so the hit names the kit shape directly.
            btCollisionObject object;
            object.setCollisionShape(internal.shape);
            object.setWorldTransform(ToBullet(shape->GetGlobalPose()));
            btCollisionWorld::objectQuerySingle(&capsule, start, end, &object, internal.shape,
                                                object.getWorldTransform(), result, 0.0f);
            if (!result.hit)
                continue;
            const float distance = result.m_closestHitFraction * reach;
            if (hit.shape != nullptr && !(distance < best))
                continue;
            btVector3 normal = result.normal;
            // Such a contact gives no direction to slide along, so it is passed over.
            if (normal.length2() < 1e-12f)
                continue;
            normal.normalize();
            // Facing the capsule: a mesh's back face may give the other side.
            if (normal.dot(direction) > 0.0f)
                normal = -normal;
            best = distance;
            hit.shape = shape;
            hit.distance = distance;
            hit.point = result.point;
            hit.normal = normal;
        }
        if (hit.shape == nullptr)
            return length;
        // The skin is kept along the surface's normal, not along the motion.
        const float approach = std::max(-direction.dot(hit.normal), 1e-3f);
        // A skin of 0.1 costs 0.1 of the way against a wall met head on, but 0.2 when the motion
        // meets it at a cosine of 0.5. With a length of 1 and a contact at 0.5 the latter leaves
        // 0.3. The lower bound on approach keeps a grazing contact from dividing by nearly 0.
        return std::max(0.0f, std::min(length, hit.distance - std::min(hit.distance, skin / approach)));
    }

    static bool Walkable(const Controller& controller, const btVector3& normal)
    {
        // The slope limit is the cosine of the steepest angle, compared with the height of a unit
        // normal: 0.707 allows slopes up to about 45 degrees. The second test keeps vertical walls
        // out when the limit is 0.
        return normal.y() >= controller.m_SlopeLimit - kSlopeTolerance && normal.y() > kSlopeTolerance;
    }

    // The normal of the face under a contact: where the rounded bottom meets an edge the contact
    // normal is slanted, while the face just past the edge is what one stands on or climbs. A ray
    // straight down just inside the contact finds it; the contact normal where none is found.
    static btVector3 FaceBelow(const SweepHit& hit)
    {
        // The horizontal part of the normal, reversed, points from the contact into the obstacle.
        // If it is nearly 0 the contact is on level ground or a ceiling and there is no edge to
        // look past.
        btVector3 inward(-hit.normal.x(), 0.0f, -hit.normal.z());
        if (inward.length2() < 1e-12f)
            return hit.normal;
        inward.normalize();
        constexpr float kProbeInset = 1e-3f, kProbeRise = 1e-2f;
        // The probe starts 0.01 above the contact and is 0.02 long, so it finds a top face up to
        // 0.01 higher or lower than the contact. Only the touched shape is tested, not the rest of
        // the scene.
        const btVector3 origin = hit.point + inward * kProbeInset + btVector3(0, kProbeRise, 0);
        ShapeRayHit below;
        if (RayShape(*hit.shape, origin, btVector3(0, -1, 0), 2.0f * kProbeRise, below))
            return below.normal;
        return hit.normal;
    }

    struct MoveState
    {
        Controller* controller;
        uint32_t groups;
        float footY;  // the capsule's lowest point where the move started
        // 0 turns stepping off: no lift is made and no ledge above the feet counts as a step.
        // Controller::Move uses that for its second try.
        float stepOffset;
        uint32_t flags = 0;
        // Raised when the down pass meets an upward surface that is too steep to stand on. It
        // tells Controller::Move to consider taking the step back.
        bool steepBelow = false;
        std::vector<ControllerShapeHit> hits;
    };

    static void Touch(MoveState& state, const SweepHit& hit, const btVector3& direction, float length)
    {
        // A shape is reported once per move, with its first contact, although several passes may
        // meet it.
        for (const ControllerShapeHit& seen : state.hits)
            if (seen.shape == hit.shape)
                return;
        ControllerShapeHit record;
        record.controller = state.controller;
        record.shape = const_cast<Shape*>(hit.shape);
        record.worldPosition = FromBullet(hit.point);
        record.worldNormal = FromBullet(hit.normal);
        record.direction = FromBullet(direction);
        record.length = length;
        state.hits.push_back(record);
    }

    enum class Pass
    {
        Up,
        Side,
        Down
    };

    // Collide-and-slide of the motion from p; answers the length moved along the first direction
    // (what the up pass needs to know of its lift).
    static float Slide(MoveState& state, btVector3& p, btVector3 motion, Pass pass)
    {
        const Controller& controller = *state.controller;
        float firstMoved = 0.0f;
        for (int iteration = 0; iteration < kMaxSlideIterations; ++iteration)
        {
            const float length = motion.length();
            if (length < kMinSweepLength)
                break;
            const btVector3 direction = motion / length;
            SweepHit hit;
            const float moved = Sweep(controller, p, direction, length, state.groups, hit);
            // The position moves only by what the sweep allowed, so the capsule stays outside
            // obstacles after each pass.
            p += direction * moved;
            if (iteration == 0)
                firstMoved = moved;
            if (hit.shape == nullptr)
                break;
            Touch(state, hit, direction, length);
            btVector3 normal = hit.normal;
            const bool walkable = Walkable(controller, normal);
            const btVector3 face = FaceBelow(hit);
            const bool edge = face.dot(normal) < kEdgeCosine;
            // How high the contact is above the feet decides whether an edge can be stepped on.
            // The measure is taken from where the move began, not from the lifted capsule, or the
            // step height would count twice.
            const bool withinStep = hit.point.y() - state.footY <= state.stepOffset + kStepTolerance;
            if (pass == Pass::Up)
            {
                // A ceiling ends the lift. There is no sliding along it, because that would move
                // the capsule sideways where no sideways motion was asked for.
                state.flags |= kControllerCollisionUp;
                break;
            }
            if (pass == Pass::Down)
            {
                // Standing ends the fall: either the surface itself is walkable, or the rounded
                // bottom rests on an edge within step height whose top face is. Otherwise the
                // capsule goes on sliding down the steep surface.
                if (walkable || (edge && withinStep && Walkable(controller, face)))
                {
                    state.flags |= kControllerCollisionDown;
                    break;
                }
                if (normal.y() > 0.0f)
                    state.steepBelow = true;
                state.flags |= kControllerCollisionSides;
            }
            else if (!walkable || (edge && !withinStep))
            {
                // A wall: slide along it without climbing.
                normal.setY(0.0f);
                // A surface facing straight up or down has no horizontal part to slide along.
                if (normal.length2() < 1e-12f)
                    break;
                normal.normalize();
                state.flags |= kControllerCollisionSides;
            }
            motion = direction * (length - moved);
            // Takes out the part of the remaining motion that runs into the surface. A motion of
            // (1, 0, 0) against a slope with normal (-0.6, 0.8, 0) becomes (0.64, 0.48, 0), so a
            // walkable slope is climbed in the side pass.
            motion -= normal * motion.dot(normal);
            // The down pass must not gain height, whatever the surface's angle.
            if (pass == Pass::Down && motion.y() > 0.0f)
                motion.setY(0.0f);
        }
        return firstMoved;
    }

    static uint32_t Run(MoveState& state, btVector3& p, const btVector3& displacement)
    {
        const btVector3 horizontal(displacement.x(), 0.0f, displacement.z());
        const float rise = std::max(0.0f, displacement.y());
        const float fall = std::max(0.0f, -displacement.y());
        // The capsule is lifted only when it also moves sideways; a pure fall or jump needs no
        // step height.
        const float lift = horizontal.length2() > kMinSweepLength * kMinSweepLength ? state.stepOffset : 0.0f;
        float lifted = 0.0f;
        if (lift + rise > 0.0f)
        {
            const float up = Slide(state, p, btVector3(0, lift + rise, 0), Pass::Up);
            // The lift actually gained, which the down pass has to take back. With a step of 0.3
            // under a ceiling that allows 0.2 it is 0.2. In a jump of 0.5 the first 0.5 belong to
            // the jump, so a full way of 0.8 leaves 0.3.
            lifted = std::max(0.0f, std::min(lift, up - rise));
        }
        Slide(state, p, horizontal, Pass::Side);
        // The lift and the fall are done as one sweep down. After a lift of 0.2 with a fall of 0.1
        // it is 0.3, and the first walkable surface on the way stops it, which is how the capsule
        // ends up on a step.
        if (lifted + fall > 0.0f)
            Slide(state, p, btVector3(0, -(lifted + fall), 0), Pass::Down);
        return state.flags;
    }
};

bool CapsuleControllerDesc::IsValid() const
{
    // Positions are doubles but become floats for Bullet. A value such as 1e300 is finite as a
    // double and overflows as a float, so both forms are tested.
    for (double coordinate : position)
        if (!std::isfinite(coordinate) || !IsFinite(static_cast<float>(coordinate)))
            return false;
    return IsFinite(radius) && radius > 0.0f && IsFinite(height) && height > 0.0f && IsFinite(slopeLimit) &&
           slopeLimit >= 0.0f && slopeLimit <= 1.0f && IsFinite(skinWidth) && skinWidth >= 0.0f &&
           IsFinite(stepOffset) && stepOffset >= 0.0f;
}

Controller::Controller(Scene& scene, Actor& actor, const CapsuleControllerDesc& desc)
    : userData(desc.userData), m_Scene(scene), m_Actor(&actor), m_Radius(desc.radius), m_Height(desc.height),
      m_SlopeLimit(desc.slopeLimit), m_SkinWidth(desc.skinWidth), m_StepOffset(desc.stepOffset),
      m_Callback(desc.callback), m_Interaction(desc.interactionFlag)
{
    // Kept in double precision and updated by differences in Move, while the actor gets the float
    // version.
    std::copy(std::begin(desc.position), std::end(desc.position), m_Position);
}

Controller* Scene::CreateCapsuleController(const CapsuleControllerDesc& desc)
{
    if (!desc.IsValid())
    {
        KIT_ERROR(kErrorInvalidParameter, "the capsule controller description is not valid");
        return nullptr;
    }
    CapsuleShapeDesc capsule;
    capsule.radius = desc.radius;
    capsule.height = desc.height;
    ActorDesc actorDesc;
    actorDesc.globalPose.position = Vec3{static_cast<float>(desc.position[0]), static_cast<float>(desc.position[1]),
                                         static_cast<float>(desc.position[2])};
    // The actor has no body and this single shape. Sweep, SetRadius and SetHeight reach the
    // capsule as shape 0, so it must stay the actor's first shape.
    actorDesc.shapes.push_back(&capsule);
    Actor* actor = CreateActor(actorDesc);
    if (actor == nullptr)
        return nullptr;
    auto* controller = new Controller(*this, *actor, desc);
    m_Controllers.push_back(controller);
    return controller;
}

void Scene::ReleaseController(Controller& controller)
{
    if (!TakeOutOfSceneList(m_Controllers, controller, "the controller is not in this scene"))
        return;
    // The actor goes through the scene's normal release, which drops its reports and ties. The
    // controller is deleted after it, because the actor is reached through the controller.
    ReleaseActor(*controller.GetActor());
    delete &controller;
}

Controller* Scene::ControllerOfActor(const Actor& actor) const
{
    // A linear search, called once per hit of a move to tell another controller from an ordinary
    // shape.
    for (Controller* controller : m_Controllers)
        if (controller->GetActor() == &actor)
            return controller;
    return nullptr;
}

void Controller::GetPosition(double position[3]) const
{
    std::copy(std::begin(m_Position), std::end(m_Position), position);
}

bool Controller::SetPosition(const double position[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (!KIT_CHECK_FINITE(static_cast<float>(position[axis]), "controller position is not finite"))
            return false;
    // Nothing is swept here: the capsule is put at the position even if something is there. All
    // three coordinates were checked first, so a bad one does not leave a half-changed position.
    std::copy(position, position + 3, m_Position);
    m_Actor->SetGlobalPosition(Vec3{static_cast<float>(position[0]), static_cast<float>(position[1]),
                                    static_cast<float>(position[2])});
    return true;
}

void Controller::SetRadius(float radius)
{
    if (!KIT_CHECK_FINITE(radius, "controller radius is not finite"))
        return;
    if (!(radius > 0.0f))
    {
        KIT_ERROR(kErrorInvalidParameter, "controller radius must be positive");
        return;
    }
    // The controller's copy drives the sweeps and the shape's copy drives collisions of others
    // with it, so both are set.
    m_Radius = radius;
    m_Actor->GetShapes()[0]->SetRadius(radius);
}

void Controller::SetHeight(float height)
{
    if (!KIT_CHECK_FINITE(height, "controller height is not finite"))
        return;
    if (!(height > 0.0f))
    {
        KIT_ERROR(kErrorInvalidParameter, "controller height must be positive");
        return;
    }
    m_Height = height;
    m_Actor->GetShapes()[0]->SetHeight(height);
}

void Controller::SetStepOffset(float offset)
{
    if (!KIT_CHECK_FINITE(offset, "controller step offset is not finite"))
        return;
    if (offset < 0.0f)
    {
        KIT_ERROR(kErrorInvalidParameter, "controller step offset must not be negative");
        return;
    }
    m_StepOffset = offset;
}

uint32_t Controller::Move(const Vec3& displacement, uint32_t activeGroups, float minDistance, float sharpness)
{
    (void)sharpness; // positions are not smoothed: the filtered position is the position
    if (!KIT_CHECK_FINITE(displacement, "controller displacement is not finite"))
        return 0;
    const btVector3 d = ToBullet(displacement);
    // Motions below the caller's minimum are skipped whole, with no flags and no callbacks. A
    // minimum that is not finite is ignored.
    if (IsFinite(minDistance) && d.length() < minDistance)
        return 0;
    // Sweeps run in floats, starting from the rounded position.
    const btVector3 start(static_cast<float>(m_Position[0]), static_cast<float>(m_Position[1]),
                          static_cast<float>(m_Position[2]));
    btVector3 p = start;
    uint32_t flags = 0;
    std::vector<ControllerShapeHit> hits;
    if (!m_Collision)
        p += d;
    else
    {
        std::lock_guard<std::recursive_mutex> hold(m_Scene.GetQueryMutex());
        // The ground the feet stand on, the skin below them: steps are measured from it.
        const float footY = start.y() - 0.5f * m_Height - m_Radius - m_SkinWidth;
        Internal::MoveState stepping{this, activeGroups, footY, m_StepOffset, 0, false, {}};
        Internal::Run(stepping, p, d);
        // Tried again without the step when three things hold: a steep surface was met below,
        // stepping was on, and the capsule ended higher than it began. Flags, hits and position of
        // the first try are then replaced by those of the second.
        if (stepping.steepBelow && m_StepOffset > 0.0f && p.y() > start.y() + kStepTolerance)
        {
            // The lift carried the capsule onto a slope it may not climb: the move without it.
            p = start;
            Internal::MoveState flat{this, activeGroups, footY, 0.0f, 0, false, {}};
            Internal::Run(flat, p, d);
            stepping = std::move(flat);
        }
        flags = stepping.flags;
        hits = std::move(stepping.hits);
    }
    // A result that is not finite puts the capsule back where it was, so neither the stored
    // position nor the actor receives it.
    if (!IsFinite(FromBullet(p)))
        p = start;
    // Adds the float difference to the double position instead of overwriting it, so the part lost
    // in rounding to float is kept over many moves.
    m_Position[0] += static_cast<double>(p.x() - start.x());
    m_Position[1] += static_cast<double>(p.y() - start.y());
    m_Position[2] += static_cast<double>(p.z() - start.z());
    m_Actor->SetGlobalPosition(FromBullet(p));
    // Called after the lock is released and the actor is in its new place, so a callback sees the
    // finished move.
    if (m_Callback != nullptr)
        for (const ControllerShapeHit& hit : hits)
        {
            if (Controller* other = m_Scene.ControllerOfActor(hit.shape->GetActor()))
                m_Callback->OnControllerHit(*this, *other);
            else
                m_Callback->OnShapeHit(hit);
        }
    return flags;
}

Sdk* GetSdk()
{
    return g_Sdk;
}

void SetAbortOnNonFinite(bool abort)
{
    g_AbortOnNonFinite = abort;
}

// ---- Wheels ----

bool TireFunctionDesc::IsValid() const
{
    // The asymptote must lie beyond the extremum, otherwise ForceAt would divide by 0 between the
    // two.
    return IsFinite(extremumSlip) && IsFinite(extremumValue) && IsFinite(asymptoteSlip) && IsFinite(asymptoteValue) &&
           IsFinite(stiffnessFactor) && extremumSlip > 0.0f && extremumValue > 0.0f && asymptoteValue > 0.0f &&
           asymptoteSlip > extremumSlip && stiffnessFactor >= 0.0f;
}

float TireFunctionDesc::ForceAt(float slip) const
{
    // Works on the size of the slip and puts the sign back at the end, so the curve is symmetric.
    // With an extremum of 2 at slip 1, an asymptote of 1 at slip 3 and a stiffness of 100, slips
    // of 0.5, 2 and 5 give 137.5, 150 and 100, and -5 gives -100.
    const float magnitude = std::fabs(slip);
    float value = asymptoteValue;
    if (magnitude < extremumSlip)
    {
        // A cubic with its peak at the extremum.
        const float t = magnitude / extremumSlip;
        value = extremumValue * (1.5f * t - 0.5f * t * t * t);
    }
    else if (magnitude < asymptoteSlip)
    {
        // Falls from the peak to the asymptote with a level tangent at both ends, so the force has
        // no kink where the pieces meet.
        const float t = (magnitude - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
    }
    const float force = value * stiffnessFactor;
    // An overflowing curve pushes as hard as a float can; the step's speed limit bounds it anyway.
    if (std::isnan(force))
        return 0.0f;
    return std::copysign(std::min(std::fabs(force), std::numeric_limits<float>::max()), slip);
}

bool WheelShapeDesc::IsValid() const
{
    // The inverse mass must be above 0, since WheelInertia divides by it. Spring and damper may be
    // 0, and both tire curves have to be usable.
    return ShapeDesc::IsValid() && IsFinite(radius) && radius > 0.0f && IsFinite(suspensionTravel) &&
           suspensionTravel >= 0.0f && IsFinite(suspension.spring) && suspension.spring >= 0.0f &&
           IsFinite(suspension.damper) && suspension.damper >= 0.0f && IsFinite(suspension.targetValue) &&
           IsFinite(inverseWheelMass) && inverseWheelMass > 0.0f && IsFinite(motorTorque) && IsFinite(brakeTorque) &&
           IsFinite(steerAngle) && longitudalTireForceFunction.IsValid() && lateralTireForceFunction.IsValid();
}

namespace
{
WheelShapeDesc* WheelOf(const Shape& shape)
{
    return shape.GetInternal()->wheel;
}

template <class Apply>
void SetWheelValue(Shape& shape, float value, const char* what, Apply&& apply)
{
    // A shape that is not a wheel ignores the call silently. The value is checked before the
    // setter's lambda sees it, so the lambdas only have to deal with ranges.
    if (WheelShapeDesc* wheel = WheelOf(shape))
        if (CheckFinite(value, what, __FILE__, __LINE__))
            apply(*wheel, value);
}

bool CheckFiniteTireFunction(const TireFunctionDesc& f)
{
    const char* const what = "tire force function is not finite";
    return KIT_CHECK_FINITE(f.extremumSlip, what) && KIT_CHECK_FINITE(f.extremumValue, what) &&
           KIT_CHECK_FINITE(f.asymptoteSlip, what) && KIT_CHECK_FINITE(f.asymptoteValue, what) &&
           KIT_CHECK_FINITE(f.stiffnessFactor, what);
}

// The mass a push along direction at offset from the centre of mass meets.
float EffectiveMass(const btRigidBody& body, const btVector3& offset, const btVector3& direction)
{
    // The velocity gained per unit of impulse has a linear part and one from turning: an offset
    // push also spins the body and so meets less mass. A push through the centre has no arm and
    // meets the full mass. A body that cannot be moved gives 0, which callers treat as no mass to
    // push.
    const btVector3 arm = offset.cross(direction);
    const float inverse = body.getInvMass() + arm.dot(body.getInvInertiaTensorWorld() * arm);
    return inverse > SIMD_EPSILON ? 1.0f / inverse : 0.0f;
}

// The ground under a wheel: the nearest solid shape of another actor that the wheel's group meets.
struct WheelGroundWalk : RayWalk
{
    WheelGroundWalk(const btVector3& rayFrom, const btVector3& rayTo, const btVector3& rayOrigin,
                    const btVector3& rayDirection, float distance, uint32_t mask, const Actor& self)
        : RayWalk(rayFrom, rayTo, rayOrigin, rayDirection, distance, kAllShapes, mask), own(self)
    {
    }
    void OnShapeHit(const Shape* shape, const ShapeRayHit& found) override
    {
        // The vehicle's own shapes would otherwise be the nearest hit, since the ray starts inside
        // or close to them. Triggers are no ground to stand on.
        if (&shape->GetActor() == &own || shape->IsTrigger() || (best != nullptr && !(found.t < bestHit.t)))
            return;
        best = shape;
        bestHit = found;
    }
    const Actor& own;
    const Shape* best = nullptr;
    ShapeRayHit bestHit;
};
} // namespace

void Shape::SetSuspensionTravel(float travel)
{
    SetWheelValue(*this, travel, "suspension travel is not finite",
                  [](WheelShapeDesc& wheel, float value) { wheel.suspensionTravel = std::max(0.0f, value); });
}

float Shape::GetSuspensionTravel() const
{
    // Shapes that are not wheels answer with 0 here and in the getters that follow, so callers
    // need no test of the kind.
    return WheelOf(*this) != nullptr ? WheelOf(*this)->suspensionTravel : 0.0f;
}

void Shape::SetSuspension(const SpringDesc& suspension)
{
    WheelShapeDesc* wheel = WheelOf(*this);
    const char* const what = "suspension is not finite";
    if (wheel != nullptr && KIT_CHECK_FINITE(suspension.spring, what) && KIT_CHECK_FINITE(suspension.damper, what) &&
        KIT_CHECK_FINITE(suspension.targetValue, what))
        wheel->suspension = suspension;
}

SpringDesc Shape::GetSuspension() const
{
    return WheelOf(*this) != nullptr ? WheelOf(*this)->suspension : SpringDesc{};
}

void Shape::SetInverseWheelMass(float inverseMass)
{
    SetWheelValue(*this, inverseMass, "inverse wheel mass is not finite", [](WheelShapeDesc& wheel, float value) {
        if (value > 0.0f)
            wheel.inverseWheelMass = value;
        else
            KIT_ERROR(kErrorInvalidParameter, "inverse wheel mass must be greater than 0");
    });
}

float Shape::GetInverseWheelMass() const
{
    return WheelOf(*this) != nullptr ? WheelOf(*this)->inverseWheelMass : 0.0f;
}

void Shape::SetLongitudalTireForceFunction(const TireFunctionDesc& function)
{
    if (WheelOf(*this) != nullptr && CheckFiniteTireFunction(function))
        WheelOf(*this)->longitudalTireForceFunction = function;
}

TireFunctionDesc Shape::GetLongitudalTireForceFunction() const
{
    return WheelOf(*this) != nullptr ? WheelOf(*this)->longitudalTireForceFunction : TireFunctionDesc{};
}

void Shape::SetLateralTireForceFunction(const TireFunctionDesc& function)
{
    if (WheelOf(*this) != nullptr && CheckFiniteTireFunction(function))
        WheelOf(*this)->lateralTireForceFunction = function;
}

TireFunctionDesc Shape::GetLateralTireForceFunction() const
{
    return WheelOf(*this) != nullptr ? WheelOf(*this)->lateralTireForceFunction : TireFunctionDesc{};
}

void Shape::SetMotorTorque(float torque)
{
    SetWheelValue(*this, torque, "motor torque is not finite",
                  [](WheelShapeDesc& wheel, float value) { wheel.motorTorque = value; });
}

float Shape::GetMotorTorque() const
{
    return WheelOf(*this) != nullptr ? WheelOf(*this)->motorTorque : 0.0f;
}

void Shape::SetBrakeTorque(float torque)
{
    SetWheelValue(*this, torque, "brake torque is not finite",
                  [](WheelShapeDesc& wheel, float value) { wheel.brakeTorque = std::max(0.0f, value); });
}

float Shape::GetBrakeTorque() const
{
    return WheelOf(*this) != nullptr ? WheelOf(*this)->brakeTorque : 0.0f;
}

void Shape::SetSteerAngle(float angle)
{
    SetWheelValue(*this, angle, "steer angle is not finite",
                  [](WheelShapeDesc& wheel, float value) { wheel.steerAngle = value; });
}

float Shape::GetSteerAngle() const
{
    return WheelOf(*this) != nullptr ? WheelOf(*this)->steerAngle : 0.0f;
}

uint32_t Shape::GetWheelFlags() const
{
    return WheelOf(*this) != nullptr ? WheelOf(*this)->wheelFlags : 0u;
}

float Shape::GetAxleSpeed() const
{
    return m_Internal->axleSpeed;
}

bool Shape::GetContact(WheelContactData& contact) const
{
    // The data is written in both cases; the result tells whether the wheel touched ground in the
    // last step that processed it. A wheel in the air has the empty contact.
    contact = m_Internal->contact;
    return m_Internal->grounded;
}

namespace
{
// Passes over a body's grounded tires: each one's impulses depend on what the others did.
constexpr int kTireIterations = 4;

// One grounded wheel of a step: where it touches, its directions, and what its tire may give.
struct WheelWork
{
    // The pointers are good for the one step: the records are rebuilt for each body and nothing is
    // released in between.
    Shape* shape;
    const Shape* ground;
    btRigidBody* other;
    btVector3 point, up, forward, sideways, normal;
    // Index 0 is the rolling direction and 1 the sideways one in grip, impulse and slip. grip is
    // the largest impulse of the step and impulse what has been applied so far.
    float inertia, grip[2], impulse[2], slip[2], push, extension;
    // tire is false if the wheel's axes give no directions on the ground; it then gets suspension
    // but no grip. held means the brake has locked the wheel.
    bool tire, held;
};

// A disc of the wheel's mass about its axle.
float WheelInertia(const Shape::Internal& state)
{
    // Half the mass times the radius squared. A radius of 0.5 and an inverse mass of 0.05 give 0.5
    // * 0.25 / 0.05 = 2.5.
    return 0.5f * state.radius * state.radius / state.wheel->inverseWheelMass;
}

// The spin left once the brake's angular impulse of the step has worked against it.
float BrakeSpin(float spin, float braking, float inertia)
{
    // The brake can stop the wheel but not turn it backwards. With a spin of 10, an inertia of 2.5
    // and an impulse of 5 the spin drops to 8; an impulse of 25 or more leaves 0.
    return std::fabs(spin) * inertia <= braking ? 0.0f : spin - std::copysign(braking / inertia, spin);
}

btVector3 ContactVelocity(const btRigidBody& body, const WheelWork& work)
{
    // Relative to the ground if the ground is a body, so a wheel standing on a moving platform
    // does not count as slipping.
    btVector3 velocity = body.getVelocityInLocalPoint(work.point - body.getCenterOfMassPosition());
    if (work.other != nullptr)
        velocity -= work.other->getVelocityInLocalPoint(work.point - work.other->getCenterOfMassPosition());
    return velocity;
}

void ApplyWheelImpulse(btRigidBody& body, const WheelWork& work, const btVector3& impulse)
{
    body.applyImpulse(impulse, work.point - body.getCenterOfMassPosition());
    if (work.other != nullptr)
    {
        // The ground body gets the opposite impulse at the same point and is woken, or a sleeping
        // one would not react to the weight on it.
        work.other->applyImpulse(-impulse, work.point - work.other->getCenterOfMassPosition());
        work.other->activate(true);
    }
}
} // namespace

void Scene::StepWheels(float elapsedTime)
{
    Internal& internal = *m_Internal;
    btVector3 worldMin, worldMax;
    internal.broadphase.getBroadphaseAabb(worldMin, worldMax);
    const btVector3 gravity = internal.world.getGravity();
    std::vector<WheelWork> works;
    for (Actor* actor : m_Actors)
    {
        // Kinematic and sleeping bodies are skipped whole. Their wheels keep the spin and contact
        // data of the last step that processed them.
        Actor::Internal* bodyInternal = actor->GetBodyInternal();
        if (bodyInternal == nullptr || (bodyInternal->state.flags & kBodyKinematic) != 0 ||
            !bodyInternal->body->isActive())
            continue;
        btRigidBody& body = *bodyInternal->body;
        // The rays first: the weight is shared over the wheels that touch.
        works.clear();
        for (uint32_t i = 0; i < actor->GetNbShapes(); ++i)
        {
            Shape& shape = *actor->GetShapes()[i];
            Shape::Internal& state = *shape.GetInternal();
            if (state.wheel == nullptr)
                continue;
            // Cleared for each wheel before the ray, and set again at the end only for those that
            // found ground.
            state.grounded = false;
            state.contact = WheelContactData{};
            const WheelShapeDesc& wheel = *state.wheel;
            const float inertia = WheelInertia(state);
            // The motor acts on the spin first; the tire then passes it to the ground through the
            // slip that results.
            state.axleSpeed += wheel.motorTorque * elapsedTime / inertia;
            const btTransform pose = WorldTransformOf(shape);
            const btVector3 up = pose.getBasis().getColumn(1);
            // The ray starts at the shape's origin, the top of the travel, and reaches to the
            // lowest point of a fully extended wheel.
            const float reach = wheel.suspensionTravel + state.radius;
            // Builds the ray's group mask from the scene's matrix, so a wheel rolls only on groups
            // it would also collide with.
            uint32_t groups = 0;
            for (uint16_t group = 0; group < kGroupCount; ++group)
                groups |= GetGroupCollisionFlag(shape.GetGroup(), group) ? 1u << group : 0u;
            btVector3 from, to;
            const Shape* ground = nullptr;
            ShapeRayHit groundHit;
            if (internal.world.getNumCollisionObjects() != 0 &&
                ClipRay(FromBullet(pose.getOrigin()), FromBullet(-up), reach, worldMin, worldMax, from, to))
            {
                WheelGroundWalk walk(from, to, pose.getOrigin(), -up, reach, groups, *actor);
                internal.broadphase.rayTest(from, to, walk);
                ground = walk.best;
                groundHit = walk.bestHit;
            }
            if (ground == nullptr)
            {
                // In the air only the brake holds the spin.
                state.axleSpeed = BrakeSpin(state.axleSpeed, wheel.brakeTorque * elapsedTime, inertia);
                continue;
            }
            WheelWork work{};
            work.shape = &shape;
            work.ground = ground;
            work.other = ground->GetActor().IsDynamic() ? &BodyOf(ground->GetActor()) : nullptr;
            work.point = pose.getOrigin() - up * groundHit.t;
            work.up = up;
            work.normal = groundHit.normal;
            work.inertia = inertia;
            // How far the wheel hangs below the top of its travel. With a radius of 0.3, a travel
            // of 0.2 and ground at 0.4 it is 0.1, half the travel.
            work.extension = std::clamp(groundHit.t - state.radius, 0.0f, wheel.suspensionTravel);
            btVector3 forward = pose.getBasis().getColumn(2).rotate(up, wheel.steerAngle);
            // Steering turns the wheel's z axis about its up axis; the part along the ground's
            // normal is then removed so that the tire pushes along the surface.
            forward -= work.normal * forward.dot(work.normal);
            const btVector3 sideways = work.normal.cross(forward);
            // Both vanish if the rolling direction points straight into the ground. Normalising
            // them would then give NaN.
            work.tire = forward.length2() > SIMD_EPSILON && sideways.length2() > SIMD_EPSILON;
            work.forward = work.tire ? forward.normalized() : btVector3(0, 0, 0);
            work.sideways = work.tire ? sideways.normalized() : btVector3(0, 0, 0);
            // Ground nearer than the radius: the wheel is pressed past the top of its travel.
            work.push = groundHit.t < state.radius ? -1.0f : 0.0f;
            works.push_back(work);
        }
        if (works.empty())
            continue;
        const float mass = body.getInvMass() > 0.0f ? 1.0f / body.getInvMass() : 0.0f;
        // The suspensions, all from the velocities before any of them pushes: preloaded with the
        // weight's share, the spring and damper about the rest position.
        for (WheelWork& work : works)
        {
            const Shape::Internal& state = *work.shape->GetInternal();
            const WheelShapeDesc& wheel = *state.wheel;
            const btVector3 velocity = ContactVelocity(body, work);
            // Negative while the wheel approaches the ground, that is, while the suspension is
            // being compressed.
            const float along = velocity.dot(work.up);
            // The target value is a fraction of the travel: 0.5 with a travel of 0.2 rests at 0.1.
            const float rest = std::clamp(wheel.suspension.targetValue, 0.0f, 1.0f) * wheel.suspensionTravel;
            // The part of the weight along the wheel's up axis, divided evenly: a mass of 1200
            // under gravity 10 on 4 wheels gives 3000 each. At the rest position the spring term
            // is 0 and this alone carries the body.
            const float share = mass * std::max(0.0f, -gravity.dot(work.up)) / float(works.size());
            // The damper never more than stops the approach (its share of it): a strong one on a
            // light body would otherwise throw it back.
            const float stopping =
                std::fabs(along) * EffectiveMass(body, work.point - body.getCenterOfMassPosition(), work.up);
            const float damping =
                std::clamp(-wheel.suspension.damper * along * elapsedTime, -stopping, stopping) / float(works.size());
            const float spring = (share + wheel.suspension.spring * (rest - work.extension)) * elapsedTime;
            // Ground can push but not pull, so a fast rebound ends in no force instead of sucking
            // the wheel down.
            float impulse = std::max(0.0f, spring + damping);
            // Until here push is only a marker, -1 for a wheel pressed past the top of its travel.
            // Such a wheel gets at least the impulse that stops the approach; below, push takes
            // its real meaning, the impulse of the suspension.
            if (work.push < 0.0f && along < 0.0f)
                impulse = std::max(impulse, stopping);
            work.push = IsFinite(impulse) ? impulse : 0.0f;
            // What each tire may give in this step, from its slip now.
            if (!work.tire)
                continue;
            const float speedForward = velocity.dot(work.forward);
            const float speedSideways = velocity.dot(work.sideways);
            const float slipSpeed = state.axleSpeed * state.radius - speedForward;
            // Slip as a share of the forward speed: a rim speed of 10.5 at 10 forward gives 0.05.
            // The lower bound on the speed avoids a division by 0 at standstill, and the flag asks
            // for the plain speed difference instead.
            work.slip[0] = (wheel.wheelFlags & kWheelInputLongitudalSlipVelocity) != 0
                               ? slipSpeed
                               : slipSpeed / std::max(std::fabs(speedForward), 1e-3f);
            work.slip[1] = (wheel.wheelFlags & kWheelInputLateralSlipVelocity) != 0
                               ? -speedSideways
                               : std::atan2(-speedSideways, std::fabs(speedForward));
            // The curve's force times the step is the most the tire may push. The value comes from
            // the slip before any tire acts and stays fixed for all passes.
            work.grip[0] = std::fabs(wheel.longitudalTireForceFunction.ForceAt(work.slip[0])) * elapsedTime;
            work.grip[1] = std::fabs(wheel.lateralTireForceFunction.ForceAt(work.slip[1])) * elapsedTime;
            // A brake that can take the spin and all the tire may give holds the wheel still.
            const float braking = wheel.brakeTorque * elapsedTime;
            // The brake has to overcome the wheel's spin and also what the ground could feed back
            // through the tire. An inertia of 2.5 at spin 10 with a grip of 30 and a radius of 0.3
            // needs 25 + 9 = 34.
            work.held = braking > 0.0f &&
                        braking >= work.inertia * std::fabs(state.axleSpeed) + work.grip[0] * state.radius;
            Shape::Internal& spinning = *work.shape->GetInternal();
            spinning.axleSpeed = work.held ? 0.0f : BrakeSpin(spinning.axleSpeed, braking, work.inertia);
        }
        // Applied only after every wheel has been measured. Pushing inside the loop above would
        // let the first wheels change the velocities the later ones see.
        for (const WheelWork& work : works)
            ApplyWheelImpulse(body, work, work.up * work.push);
        // The tires, a few passes: each takes its contact towards the ground's speed, never past
        // what its curve gives in the step.
        for (int pass = 0; pass < kTireIterations; ++pass)
            for (WheelWork& work : works)
            {
                // Velocities are read afresh for each wheel and pass, because the impulses of the
                // others have changed them since.
                if (!work.tire)
                    continue;
                Shape::Internal& state = *work.shape->GetInternal();
                const float radius = state.radius;
                const btVector3 offset = work.point - body.getCenterOfMassPosition();
                const btVector3 velocity = ContactVelocity(body, work);
                const float sidewaysMass = EffectiveMass(body, offset, work.sideways);
                const float forwardMass = EffectiveMass(body, offset, work.forward);
                // How much faster the rim moves than the ground under it. A held wheel has a rim
                // speed of 0, so its tire resists whatever forward motion there is.
                const float turning = (work.held ? 0.0f : state.axleSpeed * radius) - velocity.dot(work.forward);
                const float denominator =
                    (work.held ? 0.0f : radius * radius / work.inertia) + (forwardMass > 0.0f ? 1.0f / forwardMass : 0.0f);
                // The impulse that would remove the speed difference in one go. It speeds up the
                // body by 1 / mass and slows the rim by r * r / inertia per unit: a difference of
                // 1 with a radius of 0.3, an inertia of 2.5 and a mass of 250 needs 1 / (0.036 +
                // 0.004) = 25.
                const float wanted[2] = {denominator > 0.0f ? turning / denominator : 0.0f,
                                         -velocity.dot(work.sideways) * sidewaysMass};
                float change[2];
                for (int axis = 0; axis < 2; ++axis)
                {
                    // The running total is limited, not the single change. A later pass can thus
                    // take back part of an earlier impulse while the sum stays within the grip.
                    const float total = std::clamp(work.impulse[axis] + wanted[axis], -work.grip[axis], work.grip[axis]);
                    change[axis] = IsFinite(total) ? total - work.impulse[axis] : 0.0f;
                    work.impulse[axis] += change[axis];
                }
                // The reaction on the wheel: pushing the body forward slows the spin, being
                // dragged along speeds it up. A held wheel keeps its spin of 0.
                if (!work.held)
                    state.axleSpeed -= change[0] * radius / work.inertia;
                ApplyWheelImpulse(body, work, work.forward * change[0] + work.sideways * change[1]);
            }
        for (const WheelWork& work : works)
        {
            Shape::Internal& state = *work.shape->GetInternal();
            // An extreme torque or a tiny inertia may overflow the spin. It is reset to 0 so that
            // the error does not carry into the next step.
            if (!IsFinite(state.axleSpeed))
                state.axleSpeed = 0.0f;
            state.grounded = true;
            WheelContactData& contact = state.contact;
            contact.otherShape = const_cast<Shape*>(work.ground);
            contact.contactPoint = FromBullet(work.point);
            contact.contactNormal = FromBullet(work.normal);
            contact.longitudalDirection = FromBullet(work.forward);
            contact.lateralDirection = FromBullet(work.sideways);
            // The suspension's impulse as a mean force over the step. elapsedTime is above 0 here,
            // since Scene::Simulate calls this only then.
            contact.contactForce = work.push / elapsedTime;
            contact.longitudalSlip = work.slip[0];
            contact.lateralSlip = work.slip[1];
            contact.longitudalImpulse = work.impulse[0];
            contact.lateralImpulse = work.impulse[1];
            // The contact position runs from 0 at the top of the travel to 1 fully extended. A
            // wheel without travel has just one position, given as 0.
            const float travel = state.wheel->suspensionTravel;
            contact.contactPosition = travel > 0.0f ? work.extension / travel : 0.0f;
        }
    }
}

// ---- Joints ----

namespace
{
bool IsUnit(const Vec3& v)
{
    // The tolerance is on the squared length, so lengths within about 0.0005 of 1 pass.
    return std::fabs(v.x * v.x + v.y * v.y + v.z * v.z - 1.0f) < 1e-3f;
}

// A frame whose Z is the axis and X the normal: Bullet's hinge turns about Z from X.
btTransform JointFrame(const Vec3& anchor, const Vec3& axis, const Vec3& normal)
{
    const btVector3 z = ToBullet(axis);
    const btVector3 x = ToBullet(normal);
    // z cross x completes a right-handed frame. The matrix is written row by row, so each axis
    // ends up in a column.
    const btVector3 y = z.cross(x);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, ToBullet(anchor));
}

float ImpulseLimit(float limit, float elapsedTime)
{
    // A force held over the step gives the impulse Bullet compares with: 600 at 1/60 of a second
    // is 10. The largest float stands for unbreakable and becomes Bullet's infinity.
    return limit >= std::numeric_limits<float>::max() ? SIMD_INFINITY : limit * elapsedTime;
}
} // namespace

bool JointDesc::IsValid() const
{
    // On each side the axis and the normal must be unit vectors at right angles, since JointFrame
    // and D6Frame build rotation matrices from them without correcting anything.
    for (int side = 0; side < 2; ++side)
        if (!IsFinite(localNormal[side]) || !IsFinite(localAxis[side]) || !IsFinite(localAnchor[side]) ||
            !IsUnit(localAxis[side]) || !IsUnit(localNormal[side]) ||
            std::fabs(ToBullet(localAxis[side]).dot(ToBullet(localNormal[side]))) > 1e-3f)
            return false;
    // Break limits may be the largest float (never breaking).
    if (!std::isfinite(maxForce) || !std::isfinite(maxTorque) || maxForce < 0.0f || maxTorque < 0.0f ||
        !IsFinite(solverExtrapolationFactor))
        return false;
    // The first actor must have a body, while the second may be null or static; BindJoint then
    // ties the joint to the scene's fixed body. Joining an actor to itself is refused.
    return actor[0] != nullptr && actor[0]->IsDynamic() && actor[0] != actor[1];
}

namespace
{
bool IsFiniteLimit(const JointLimitDesc& side)
{
    return IsFinite(side.value) && IsFinite(side.restitution) && IsFinite(side.hardness);
}

bool IsFiniteLimit(const JointLimitSoftDesc& side)
{
    return IsFinite(side.value) && IsFinite(side.restitution) && IsFinite(side.spring) && IsFinite(side.damping);
}

bool IsValidDrive(const JointDriveDesc& drive)
{
    return IsFinite(drive.spring) && IsFinite(drive.damping) && std::isfinite(drive.forceLimit) &&
           drive.forceLimit >= 0.0f;
}
} // namespace

bool RevoluteJointDesc::IsValid() const
{
    // The motor's target may be the largest float (no target set).
    return JointDesc::IsValid() && IsFiniteLimit(limit.low) && IsFiniteLimit(limit.high) &&
           limit.low.value <= limit.high.value && IsFinite(spring.spring) && IsFinite(spring.damper) &&
           IsFinite(spring.targetValue) && std::isfinite(motor.velTarget) && IsFinite(motor.maxForce) &&
           motor.maxForce >= 0.0f && IsFinite(projectionDistance) && IsFinite(projectionAngle);
}

bool D6JointDesc::IsValid() const
{
    // A motion above the free value is unknown. D6Range would read it as limited, so it is refused
    // here.
    for (uint32_t motion : {xMotion, yMotion, zMotion, swing1Motion, swing2Motion, twistMotion})
        if (motion > kD6MotionFree)
            return false;
    for (const JointDriveDesc* drive : {&xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive})
        if (!IsValidDrive(*drive))
            return false;
    return JointDesc::IsValid() && IsFiniteLimit(linearLimit) && IsFiniteLimit(swing1Limit) &&
           IsFiniteLimit(swing2Limit) && IsFiniteLimit(twistLimit.low) && IsFiniteLimit(twistLimit.high) &&
           IsFinite(drivePosition) && IsFinite(driveOrientation) && IsFinite(driveLinearVelocity) &&
           IsFinite(driveAngularVelocity) && IsFinite(projectionDistance) && IsFinite(projectionAngle) &&
           IsFinite(gearRatio);
}

bool DistanceJointDesc::IsValid() const
{
    // The maximum has to be at or above the minimum only if both bounds are switched on; with one
    // of them off the unused value does not matter.
    return JointDesc::IsValid() && IsFinite(maxDistance) && IsFinite(minDistance) && maxDistance >= 0.0f &&
           minDistance >= 0.0f && IsFinite(spring.spring) && IsFinite(spring.damper) && IsFinite(spring.targetValue) &&
           spring.spring >= 0.0f && spring.damper >= 0.0f &&
           ((flags & kDistanceMaxEnabled) == 0 || (flags & kDistanceMinEnabled) == 0 || minDistance <= maxDistance);
}

namespace
{
// The distance joint over Bullet: a solver row along the line between the anchors for each bound
// that holds hard; a joint whose spring holds has no rows, the spring pulling instead
// (Scene::PrepareJoints).
class DistanceRangeConstraint final : public btTypedConstraint
{
public:
    DistanceRangeConstraint(btRigidBody& a, btRigidBody& b, const btVector3& anchorA, const btVector3& anchorB,
                            const DistanceJointDesc& desc)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), m_AnchorA(anchorA), m_AnchorB(anchorB), m_Desc(desc)
    {
    }

    // The world anchors, the distance, the unit line from A's anchor to B's and the anchors from
    // the bodies' centres, as the bodies stand.
    struct Measure
    {
        btVector3 fromA, fromB, line;
        float distance;
    };
    Measure Measured() const
    {
        const btTransform& a = getRigidBodyA().getCenterOfMassTransform();
        const btTransform& b = getRigidBodyB().getCenterOfMassTransform();
        Measure measure;
        // The anchors are stored in each body's frame and rotated into world axes, giving the
        // lever arms from the centres that the solver rows and the spring need.
        measure.fromA = a.getBasis() * m_AnchorA;
        measure.fromB = b.getBasis() * m_AnchorB;
        const btVector3 between = (b.getOrigin() + measure.fromB) - (a.getOrigin() + measure.fromA);
        measure.distance = between.length();
        // Anchors at one point have no line: A's own x axis stands in.
        measure.line = measure.distance > SIMD_EPSILON ? between / measure.distance : a.getBasis().getColumn(0);
        return measure;
    }
    // How far the distance is past its range: positive beyond the maximum, negative short of the
    // minimum, 0 within.
    float Excess(float distance) const
    {
        // With a range from 1 to 2, a distance of 2.5 gives 0.5, a distance of 0.8 gives -0.2 and
        // 1.5 gives 0. A bound that is switched off has no part in it.
        if ((m_Desc.flags & kDistanceMaxEnabled) != 0 && distance > m_Desc.maxDistance)
            return distance - m_Desc.maxDistance;
        if ((m_Desc.flags & kDistanceMinEnabled) != 0 && distance < m_Desc.minDistance)
            return distance - m_Desc.minDistance;
        return 0.0f;
    }
    // A spring of no strength and no damping holds nothing: the bounds then hold hard.
    bool SpringHolds() const
    {
        return (m_Desc.flags & kDistanceSpringEnabled) != 0 && (m_Desc.spring.spring != 0.0f || m_Desc.spring.damper != 0.0f);
    }

    // A row for each bound that holds hard, speculative: within the range it lets the anchors move
    // at most to the bound in the step, past it it brings them back.
    void getInfo1(btConstraintInfo1* info) override
    {
        // Bullet asks for the number of rows first and for their content afterwards. The measure
        // and the chosen bounds are kept from this call for getInfo2, so both work on the same
        // pose.
        m_Measure = Measured();
        m_Rows = 0;
        if (!SpringHolds())
            for (uint32_t bound : {kDistanceMaxEnabled, kDistanceMinEnabled})
                if ((m_Desc.flags & bound) != 0)
                    m_Bounds[m_Rows++] = bound;
        info->m_numConstraintRows = m_Rows;
        info->nub = 0;
    }
    void getInfo2(btConstraintInfo2* info) override
    {
        for (int row = 0; row < m_Rows; ++row)
        {
            // The maximum's row measures the anchors' closing speed, the minimum's their separating
            // speed; a positive impulse drives either.
            const bool maximum = m_Bounds[row] == kDistanceMaxEnabled;
            const btVector3 n = maximum ? m_Measure.line : -m_Measure.line;
            // The turning part of each row, lever arm cross direction; the second body's has the
            // opposite sign because its linear part is -n.
            const btVector3 angularA = m_Measure.fromA.cross(n), angularB = -m_Measure.fromB.cross(n);
            const int at = row * info->rowskip;
            for (int i = 0; i < 3; ++i)
            {
                info->m_J1linearAxis[at + i] = n[i];
                info->m_J1angularAxis[at + i] = angularA[i];
                info->m_J2linearAxis[at + i] = -n[i];
                info->m_J2angularAxis[at + i] = angularB[i];
            }
            // The room left before the bound (negative past it).
            const float room = maximum ? m_Desc.maxDistance - m_Measure.distance : m_Measure.distance - m_Desc.minDistance;
            // The speed the row demands. With a maximum of 2, a distance of 1.5 and 60 steps per
            // second the anchors may separate at up to 30, which uses up the 0.5 left in one step.
            // At a distance of 2.3 with an error factor of 0.2 they must close at 3.6 or more.
            info->m_constraintError[at] = -room * info->fps * (room >= 0.0f ? 1.0f : info->erp);
            // Only positive impulses: a bound can pull the anchors back into the range but never
            // hold them at it.
            info->m_lowerLimit[at] = 0.0f;
            info->m_upperLimit[at] = SIMD_INFINITY;
        }
    }
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

    // The spring's force on the anchors while the distance is past its range, along the line
    // between them, with the damper on their separating speed.
    void ApplySpring()
    {
        if (!SpringHolds())
            return;
        const float spring = m_Desc.spring.spring, damper = m_Desc.spring.damper;
        const Measure measure = Measured();
        const float excess = Excess(measure.distance);
        if (excess == 0.0f)
            return;
        btRigidBody& a = getRigidBodyA();
        btRigidBody& b = getRigidBodyB();
        // Positive when the anchors move apart, so the damper then adds to the pull and works
        // against the motion.
        const float separating = (b.getVelocityInLocalPoint(measure.fromB) - a.getVelocityInLocalPoint(measure.fromA)).dot(measure.line);
        const float pull = spring * excess + damper * separating;
        if (!std::isfinite(pull))
            return; // a spring too stiff for its stretch pushes nothing rather than NaN
        // With a spring of 100 and a maximum of 2, a distance of 2.5 pulls the bodies together
        // with 50. Below the minimum the excess is negative and the same lines push them apart.
        // Both get equal and opposite forces, so the pair's total momentum stays the same.
        a.applyForce(measure.line * pull, measure.fromA);
        b.applyForce(-measure.line * pull, measure.fromB);
        a.activate();
        b.activate();
    }

private:
    btVector3 m_AnchorA, m_AnchorB; // in each body's frame; B's in world space for the world
    DistanceJointDesc m_Desc;
    Measure m_Measure{};
    uint32_t m_Bounds[2]{};
    int m_Rows = 0;
};

// A copy of the description of its own kind.
JointDesc* CopyJointDesc(const JointDesc& desc)
{
    // The type field decides the cast, so a description must carry the type that fits its class.
    // The copy belongs to the joint, which deletes it.
    switch (desc.type)
    {
    case kJointRevolute:
        return new RevoluteJointDesc(static_cast<const RevoluteJointDesc&>(desc));
    case kJointDistance:
        return new DistanceJointDesc(static_cast<const DistanceJointDesc&>(desc));
    default:
        return new D6JointDesc(static_cast<const D6JointDesc&>(desc));
    }
}
} // namespace

struct Joint::Internal
{
    btTypedConstraint* constraint = nullptr;
    // hinge and distance are the same object as constraint, seen through its own class. At most
    // one of them is set, and only constraint is deleted.
    btHingeConstraint* hinge = nullptr; // the constraint of a revolute joint
    DistanceRangeConstraint* distance = nullptr; // the constraint of a distance joint
    btDiscreteDynamicsWorld* world = nullptr;
    btJointFeedback feedback; // what the last step's solver pushed on the own body
    float stepLength = 0.0f;

    void Remove()
    {
        if (constraint == nullptr)
            return;
        // The world drops the constraint before it is deleted. The pointers are cleared
        // afterwards, which makes a second call harmless; binding, unbinding, breaking and
        // destruction all come through here.
        world->removeConstraint(constraint);
        delete constraint;
        constraint = nullptr;
        hinge = nullptr;
        distance = nullptr;
    }
};

Joint::~Joint()
{
    // The constraint has to leave the world while that world exists, which is why Scene deletes
    // its joints before its Internal.
    if (m_Internal != nullptr)
        m_Internal->Remove();
    delete m_Internal;
    delete m_Desc;
}

void Joint::SaveToDesc(RevoluteJointDesc& desc) const
{
    // A description of another kind is left untouched, so the caller should know the joint's type
    // beforehand.
    if (m_Desc->type == kJointRevolute)
        desc = static_cast<const RevoluteJointDesc&>(*m_Desc);
}

void Joint::SaveToDesc(D6JointDesc& desc) const
{
    if (m_Desc->type == kJointD6)
        desc = static_cast<const D6JointDesc&>(*m_Desc);
}

void Joint::SaveToDesc(DistanceJointDesc& desc) const
{
    if (m_Desc->type == kJointDistance)
        desc = static_cast<const DistanceJointDesc&>(*m_Desc);
}

bool Joint::LoadFromDesc(const RevoluteJointDesc& desc)
{
    return LoadFromDesc(static_cast<const JointDesc&>(desc));
}

bool Joint::LoadFromDesc(const D6JointDesc& desc)
{
    return LoadFromDesc(static_cast<const JointDesc&>(desc));
}

bool Joint::LoadFromDesc(const DistanceJointDesc& desc)
{
    return LoadFromDesc(static_cast<const JointDesc&>(desc));
}

bool Joint::LoadFromDesc(const JointDesc& desc)
{
    // A joint keeps its kind for life: the constraint is rebuilt from the copy, and the type casts
    // elsewhere depend on it. A refused description leaves the joint running as it was.
    if (m_Desc->type != desc.type || !desc.IsValid())
    {
        KIT_ERROR(kErrorInvalidParameter, "the joint description is not valid");
        return false;
    }
    delete m_Desc;
    m_Desc = CopyJointDesc(desc);
    m_Scene.BindJoint(*this);
    return true;
}

void Joint::SetDriveOrientation(const Quat& orientation)
{
    if (m_Desc->type == kJointD6 && IsFinite(orientation))
        static_cast<D6JointDesc&>(*m_Desc).driveOrientation = orientation;
}

float Joint::GetAngle() const
{
    return m_Internal->hinge != nullptr ? m_Internal->hinge->getHingeAngle() : 0.0f;
}

float Joint::GetVelocity() const
{
    const btHingeConstraint* hinge = m_Internal->hinge;
    if (hinge == nullptr)
        return 0.0f;
    // The hinge turns about the z axis of its frame on the first body. The result is that body's
    // spin relative to the second, the same sense as GetAngle.
    const btVector3 axis = hinge->getRigidBodyA().getWorldTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
    return (hinge->getRigidBodyA().getAngularVelocity() - hinge->getRigidBodyB().getAngularVelocity()).dot(axis);
}

Joint* Scene::CreateJoint(const JointDesc& desc)
{
    if (!desc.IsValid())
    {
        KIT_ERROR(kErrorInvalidParameter, "the joint description is not valid");
        return nullptr;
    }
    // A constraint between bodies of two Bullet worlds would be stepped by only one of them, so
    // actors of another scene are refused.
    for (int side = 0; side < 2; ++side)
        if (desc.actor[side] != nullptr && &desc.actor[side]->GetScene() != this)
        {
            KIT_ERROR(kErrorInvalidOperation, "the joint's actor is not in this scene");
            return nullptr;
        }
    Joint* joint = new Joint(*this);
    joint->m_Desc = CopyJointDesc(desc);
    joint->m_Internal = new Joint::Internal;
    joint->m_Internal->world = &m_Internal->world;
    // Entered in the list before it is bound, and kept there even if binding leaves it without a
    // constraint, so the scene releases it either way.
    m_Joints.push_back(joint);
    BindJoint(*joint);
    return joint;
}

namespace
{
// Bullet's six-axis frames turn about X first: the axis is X and the normal Y there.
btTransform D6Frame(const Vec3& anchor, const Vec3& axis, const Vec3& normal)
{
    const btVector3 x = ToBullet(axis);
    const btVector3 y = ToBullet(normal);
    // x cross y completes the frame. Here x is the axis, unlike in JointFrame where z is, because
    // the twist must be the first angle of the six-axis joint.
    const btVector3 z = x.cross(y);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, ToBullet(anchor));
}

// Locked holds at 0, free has no bounds (lower above upper), limited keeps [low, high].
void D6Range(uint32_t motion, float low, float high, float& lower, float& upper)
{
    // Bullet reads lower above upper as no limit, which is why a free motion gets the pair 1 and
    // -1 instead of two huge numbers.
    lower = motion == kD6MotionLocked ? 0.0f : motion == kD6MotionFree ? 1.0f : low;
    upper = motion == kD6MotionLocked ? 0.0f : motion == kD6MotionFree ? -1.0f : high;
}

btTypedConstraint* MakeD6(btRigidBody& a, btRigidBody& b, const D6JointDesc& desc, const btTransform& frameA,
                          const btTransform& frameB)
{
    auto* d6 = new btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ);
    // One linear limit serves all three directions, as the same distance to either side: a value
    // of 0.5 keeps a limited axis within -0.5 to 0.5.
    const float reach = desc.linearLimit.value;
    btVector3 lowerLinear, upperLinear, lowerAngular, upperAngular;
    D6Range(desc.xMotion, -reach, reach, lowerLinear[0], upperLinear[0]);
    D6Range(desc.yMotion, -reach, reach, lowerLinear[1], upperLinear[1]);
    D6Range(desc.zMotion, -reach, reach, lowerLinear[2], upperLinear[2]);
    // Angle 0 is the twist, with separate low and high bounds. The two swings are symmetric about
    // 0.
    D6Range(desc.twistMotion, desc.twistLimit.low.value, desc.twistLimit.high.value, lowerAngular[0],
            upperAngular[0]);
    D6Range(desc.swing1Motion, -desc.swing1Limit.value, desc.swing1Limit.value, lowerAngular[1], upperAngular[1]);
    D6Range(desc.swing2Motion, -desc.swing2Limit.value, desc.swing2Limit.value, lowerAngular[2], upperAngular[2]);
    d6->setLinearLowerLimit(lowerLinear);
    d6->setLinearUpperLimit(upperLinear);
    d6->setAngularLowerLimit(lowerAngular);
    d6->setAngularUpperLimit(upperAngular);
    return d6;
}
} // namespace

void Scene::BindJoint(Joint& joint)
{
    Joint::Internal& internal = *joint.m_Internal;
    // A joint that is loaded again first loses its old constraint, so it never has two in the
    // world.
    internal.Remove();
    const JointDesc& desc = *joint.m_Desc;
    joint.userData = desc.userData;
    if (desc.actor[0] == nullptr || !desc.actor[0]->IsDynamic())
    {
        joint.m_State = kJointUnbound;
        return;
    }
    btRigidBody& bodyA = *desc.actor[0]->GetBodyInternal()->body;
    const Actor* other = desc.actor[1];
    btRigidBody* bodyB = other != nullptr && other->IsDynamic() ? other->GetBodyInternal()->body : nullptr;
    // The fixed body stands at the origin without rotation. Anchors for the world or a static
    // actor can therefore be given to it directly in world space: an anchor of (0, 1, 0) on a
    // static actor at (5, 0, 0) becomes (5, 1, 0). That pose is taken once, at binding.
    btRigidBody& sideB = bodyB != nullptr ? *bodyB : m_Internal->fixedBody;
    // A static actor's frame, and the world's, in world space.
    const btTransform placeB = other != nullptr && bodyB == nullptr ? ToBullet(other->GetGlobalPose()) : btTransform::getIdentity();
    if (desc.type == kJointRevolute)
    {
        const RevoluteJointDesc& revolute = static_cast<const RevoluteJointDesc&>(desc);
        btTransform frameA = JointFrame(desc.localAnchor[0], desc.localAxis[0], desc.localNormal[0]);
        btTransform frameB = placeB * JointFrame(desc.localAnchor[1], desc.localAxis[1], desc.localNormal[1]);
        btHingeConstraint* hinge = new btHingeConstraint(bodyA, sideB, frameA, frameB, false);
        if ((revolute.flags & kRevoluteLimitEnabled) != 0)
            hinge->setLimit(revolute.limit.low.value, revolute.limit.high.value, 0.9f, 0.3f,
                            1.0f - 0.5f * std::clamp(revolute.limit.high.restitution, 0.0f, 1.0f));
        internal.hinge = hinge;
        internal.constraint = hinge;
    }
    else if (desc.type == kJointDistance)
    {
        // Bullet reads the description's copy held inside the constraint, so later changes to the
        // joint need a new binding.
        internal.distance = new DistanceRangeConstraint(bodyA, sideB, ToBullet(desc.localAnchor[0]),
                                                        placeB * ToBullet(desc.localAnchor[1]),
                                                        static_cast<const DistanceJointDesc&>(desc));
        internal.constraint = internal.distance;
    }
    else
    {
        const btTransform frameB = placeB * D6Frame(desc.localAnchor[1], desc.localAxis[1], desc.localNormal[1]);
        const btTransform frameA = D6Frame(desc.localAnchor[0], desc.localAxis[0], desc.localNormal[0]);
        internal.constraint = MakeD6(bodyA, sideB, static_cast<const D6JointDesc&>(desc), frameA, frameB);
    }
    // Makes Bullet write the force and torque of each step into Internal, from which
    // CollectBrokenJoints takes the break impulse.
    internal.constraint->setJointFeedback(&internal.feedback);
    // The second argument switches off collisions between the two bodies unless the joint's flag
    // asks to keep them.
    m_Internal->world.addConstraint(internal.constraint, (desc.jointFlags & kJointCollisionEnabled) == 0);
    // Sleeping bodies would not react to the new joint until something else woke them.
    bodyA.activate(true);
    if (bodyB != nullptr)
        bodyB->activate(true);
    joint.m_State = kJointSimulating;
}

void Scene::ReleaseJoint(Joint& joint)
{
    if (!TakeOutOfSceneList(m_Joints, joint, "the joint is not in this scene"))
        return;
    delete &joint;
}

void Scene::UnbindJoints(const Actor& actor)
{
    // The joint object survives without a constraint, since its user may still hold it; it can be
    // bound again with a new description. The side is nulled so that the stored description no
    // longer names an actor about to be deleted.
    for (Joint* joint : m_Joints)
        for (Actor*& side : joint->m_Desc->actor)
            if (side == &actor)
            {
                joint->m_Internal->Remove();
                joint->m_State = kJointUnbound;
                side = nullptr;
            }
}

// Break limits become impulses of the step; motors and springs push with what it allows.
void Scene::PrepareJoints(float elapsedTime)
{
    for (Joint* joint : m_Joints)
    {
        btTypedConstraint* constraint = joint->m_Internal->constraint;
        if (constraint == nullptr)
            continue;
        const JointDesc& common = *joint->m_Desc;
        // Emptied before the step, so what is read afterwards belongs to this step alone.
        joint->m_Internal->feedback = btJointFeedback();
        joint->m_Internal->stepLength = elapsedTime;
        // Bullet has a single threshold per constraint, so the stricter of the two limits counts.
        // A force of 600 with an unbreakable torque gives 10 at 1/60 of a second.
        constraint->setBreakingImpulseThreshold(
            std::min(ImpulseLimit(common.maxForce, elapsedTime), ImpulseLimit(common.maxTorque, elapsedTime)));
        // The spring acts as an ordinary force added before the step; the constraint itself has no
        // rows as long as the spring holds.
        if (DistanceRangeConstraint* distance = joint->m_Internal->distance)
            distance->ApplySpring();
        btHingeConstraint* hinge = joint->m_Internal->hinge;
        if (hinge == nullptr)
            continue;
        const RevoluteJointDesc& desc = static_cast<const RevoluteJointDesc&>(common);
        // A target speed near the largest float means that none is set, and the motor stays off
        // instead of chasing it.
        const bool motor = (desc.flags & kRevoluteMotorEnabled) != 0 && desc.motor.velTarget < 1e30f;
        // Bullet's hinge angle and motor are those of A (the own body) against B, as the kit's are.
        hinge->enableAngularMotor(motor, desc.motor.velTarget, desc.motor.maxForce * elapsedTime);
        if ((desc.flags & kRevoluteSpringEnabled) != 0 && (desc.spring.spring != 0.0f || desc.spring.damper != 0.0f))
        {
            // Pulls the angle towards the target and works against the turning speed. A spring of
            // 10 at 0.5 short of the target gives a torque of 5, applied to the first body and
            // reversed on the second.
            const float torque = desc.spring.spring * (desc.spring.targetValue - joint->GetAngle()) -
                                 desc.spring.damper * joint->GetVelocity();
            if (!IsFinite(torque))
                continue; // a spring too stiff for its angle pushes nothing rather than NaN
            btRigidBody& a = hinge->getRigidBodyA();
            btRigidBody& b = hinge->getRigidBodyB();
            const btVector3 axis = a.getWorldTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
            a.applyTorque(axis * torque);
            b.applyTorque(-axis * torque);
            a.activate();
            b.activate();
        }
    }
}

void Scene::CollectBrokenJoints()
{
    for (Joint* joint : m_Joints)
    {
        btTypedConstraint* constraint = joint->m_Internal->constraint;
        // Bullet disables a constraint when its impulse passes the threshold, so a disabled one is
        // a broken one.
        if (constraint == nullptr || constraint->isEnabled())
            continue;
        // The larger of the linear and angular impulses the joint gave its own body in the step.
        const btJointFeedback& feedback = joint->m_Internal->feedback;
        const float step = joint->m_Internal->stepLength;
        // The feedback is a force, so it is multiplied by the step's length to give an impulse
        // again. The two lists grow together and FetchResults pairs them by position.
        m_BreakImpulses.push_back(
            std::max(feedback.m_appliedForceBodyA.length(), feedback.m_appliedTorqueBodyA.length()) * step);
        m_BrokenJoints.push_back(joint);
        // The constraint goes now, so the bodies are free from the next step on. The joint itself
        // waits for FetchResults.
        joint->m_Internal->Remove();
        joint->m_State = kJointBroken;
    }
}
// ---- Cloth ----

namespace
{
constexpr uint32_t kClothMagic = 0x314F4C43; // "CLO1"
// Bullet's soft-body collision hashes particle positions into integer voxels, which overflow far
// out: a cloth is made and simulated only within this distance of the origin.
constexpr float kClothExtent = 1e6f;

bool WithinClothExtent(const btVector3& point)
{
    // Comparisons with NaN are false, so a position that is not a number counts as outside.
    return std::abs(point.x()) <= kClothExtent && std::abs(point.y()) <= kClothExtent &&
           std::abs(point.z()) <= kClothExtent;
}

bool InUnitRange(float value)
{
    return IsFinite(value) && value >= 0.0f && value <= 1.0f;
}

bool NotNegative(float value)
{
    return IsFinite(value) && value >= 0.0f;
}

// A tear factor of 1 tears at the rest length.
bool TearFactorIsValid(float value)
{
    return IsFinite(value) && value >= 1.0f;
}

// A pin that moves its particle with a body without pushing the body back.
// A particle pinned to a body: one-way pins move it with the body without pushing back, two-way
// ones are Bullet anchors. A tearable pin lets go once a link of its particle stretches beyond
// the attachment tear factor.
struct ClothPin
{
    // An index, not a pointer, because tearing a cloth adds particles and may move Bullet's array
    // of them.
    int node;
    const btRigidBody* body;
    btVector3 local;
    bool twoWay;
    bool tearable;
};
} // namespace

bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream)
{
    std::vector<float> points;
    std::vector<uint32_t> triangles;
    const bool sixteen = (desc.flags & kClothMesh16BitIndices) != 0;
    if (!ReadMeshDesc(desc, sixteen, "cloth mesh description is invalid", points, triangles))
        return false;
    // The layout has a fourth header word, the flags, ahead of the points and triangles.
    // CreateClothMesh reads it in the same order.
    stream.StoreDword(kClothMagic).StoreDword(desc.numVertices).StoreDword(desc.numTriangles).StoreDword(desc.flags);
    StoreFloats(stream, points.data(), points.size());
    stream.StoreBuffer(triangles.data(), uint32_t(triangles.size() * sizeof(uint32_t)));
    return true;
}

ClothMesh* Sdk::CreateClothMesh(Stream& stream)
{
    const uint32_t magic = stream.ReadDword();
    const uint32_t vertices = stream.ReadDword();
    const uint32_t triangles = stream.ReadDword();
    const uint32_t flags = stream.ReadDword();
    if (magic != kClothMagic || vertices == 0 || vertices > kMaxCookedElements || triangles == 0 ||
        triangles > kMaxCookedElements)
    {
        KIT_ERROR(kErrorInvalidParameter, "the stream holds no cooked cloth mesh");
        return nullptr;
    }
    auto* mesh = new ClothMesh;
    mesh->m_Flags = flags;
    // The same way of spotting a short stream as for the other meshes: unread points stay NaN and
    // unread corners stay one past the last vertex.
    mesh->m_Points.resize(size_t(vertices) * 3, NAN);
    mesh->m_Triangles.resize(size_t(triangles) * 3, vertices);
    stream.ReadBuffer(mesh->m_Points.data(), uint32_t(mesh->m_Points.size() * sizeof(float)));
    stream.ReadBuffer(mesh->m_Triangles.data(), uint32_t(mesh->m_Triangles.size() * sizeof(uint32_t)));
    const bool sound =
        std::all_of(mesh->m_Points.begin(), mesh->m_Points.end(), [](float v) { return IsFinite(v); }) &&
        std::all_of(mesh->m_Triangles.begin(), mesh->m_Triangles.end(), [&](uint32_t i) { return i < vertices; });
    if (!sound)
    {
        delete mesh;
        KIT_ERROR(kErrorInvalidParameter, "the stream's cooked cloth mesh is cut short or damaged");
        return nullptr;
    }
    ++m_ClothMeshCount;
    return mesh;
}

void Sdk::ReleaseClothMesh(ClothMesh& mesh)
{
    // Cloths read their mesh's points and triangles and count themselves on it, so a mesh in use
    // is kept and the call is refused.
    if (mesh.m_References != 0)
    {
        KIT_ERROR(kErrorInvalidOperation, "the cloth mesh is still used by a cloth");
        return;
    }
    --m_ClothMeshCount;
    delete &mesh;
}

bool ClothDesc::IsValid() const
{
    if (clothMesh == nullptr || !IsFinite(globalPose) || !NotNegative(thickness) ||
        !NotNegative(selfCollisionThickness) ||
        !NotNegative(density) || !InUnitRange(bendingStiffness) || !InUnitRange(stretchingStiffness) ||
        !InUnitRange(dampingCoefficient) || !InUnitRange(friction) || !NotNegative(pressure) ||
        !TearFactorIsValid(tearFactor) || !NotNegative(collisionResponseCoefficient) ||
        !InUnitRange(attachmentResponseCoefficient) || !TearFactorIsValid(attachmentTearFactor) ||
        solverIterations == 0 || !IsFinite(externalAcceleration) || collisionGroup >= kGroupCount)
        return false;
    // Each vertex is tested at the place where the cloth will start, since a small mesh may still
    // be put too far out by its pose.
    const uint32_t vertices = clothMesh->GetNbVertices();
    const uint32_t indices = clothMesh->GetNbTriangles() * 3;
    const btTransform pose = ToBullet(globalPose);
    for (uint32_t i = 0; i < vertices; ++i)
    {
        const float* p = clothMesh->GetVertices() + 3 * size_t(i);
        if (!WithinClothExtent(pose * btVector3(p[0], p[1], p[2])))
            return false;
    }
    const bool sixteen = (meshData.flags & kMeshData16BitIndices) != 0;
    // The caller's buffers must hold at least the untorn cloth, because the Cloth constructor
    // writes to them straight away. Room beyond that is what tearing may use. Normals and parent
    // indices may be left out.
    return meshData.verticesPosBegin != nullptr && meshData.verticesPosByteStride >= sizeof(Vec3) &&
           meshData.maxVertices >= vertices && (meshData.verticesNormalBegin == nullptr ||
                                                meshData.verticesNormalByteStride >= sizeof(Vec3)) &&
           meshData.indicesBegin != nullptr && meshData.maxIndices >= indices &&
           meshData.indicesByteStride >= (sixteen ? 2u : 4u) &&
           (meshData.parentIndicesBegin == nullptr || meshData.parentIndicesByteStride >= 2u);
}

struct Cloth::Internal
{
    // The cloth's own copy of the world's soft-body settings: its gravity is the scene's (when the
    // flag is up) plus its acceleration.
    btSoftBodyWorldInfo info;
    btSoftBody* body = nullptr;
    btSoftBody::Material* stretching = nullptr;
    btSoftBody::Material* bending = nullptr;
    // Halved along with a split, so releasing a pin after a tear gives the particle its present
    // mass and not the original one.
    std::vector<float> masses; // as made, for particles a pin no longer holds
    std::vector<ClothPin> pins;
    // Each particle's place in the rest pose and the particle it was split from (its own index for
    // the mesh's particles): links rebuilt after a tear keep their rest lengths.
    std::vector<btVector3> rest;
    std::vector<uint16_t> parents;
    // A skinned cloth's targets and limits (empty: the particles move freely).
    std::vector<btVector3> targets;
    std::vector<btVector3> targetNormals;
    std::vector<ClothConstrainCoefficients> coefficients;
    // Where a particle array is read before it replaces the one it stands for: swapped with it, so
    // that the targets a skinned cloth is handed every frame take no allocation.
    std::vector<btVector3> readArea;
    std::vector<ClothConstrainCoefficients> coefficientsReadArea;

    void RebuildLinks();
    // Lets go of the pins the test picks: an anchor is dropped, a one-way pin's particle gets its
    // mass back (through setMass, so that Bullet recomputes its link constants).
    template <class Test>
    void ReleasePins(Test&& test)
    {
        std::erase_if(pins, [&](const ClothPin& pin) {
            if (!test(pin))
                return false;
            // Bullet's anchors hold a pointer to the particle, so the address is taken from the
            // index for the comparison below.
            btSoftBody::Node* node = &body->m_nodes[pin.node];
            if (!pin.twoWay)
            {
                body->setMass(pin.node, masses[size_t(pin.node)]);
                return true;
            }
            btAlignedObjectArray<btSoftBody::Anchor>& anchors = body->m_anchors;
            // Runs backwards because a removed anchor is overwritten by the last one, which has
            // then been looked at already.
            for (int i = anchors.size() - 1; i >= 0; --i)
                if (anchors[i].m_node == node && anchors[i].m_body == pin.body)
                {
                    node->m_battach = 0;
                    anchors.swap(i, anchors.size() - 1);
                    anchors.pop_back();
                }
            return true;
        });
    }
    // The largest length over rest length of the particle's stretching links.
    btScalar Stretch(int node) const
    {
        btScalar largest = 0;
        const btSoftBody::Node* particle = &body->m_nodes[node];
        for (int i = 0; i < body->m_links.size(); ++i)
        {
            const btSoftBody::Link& link = body->m_links[i];
            // Bending links are left out, as are links with no rest length, which have no ratio. A
            // link of rest length 2 stretched to 3 counts as 1.5.
            if (link.m_material == stretching && link.m_rl > 0 && (link.m_n[0] == particle || link.m_n[1] == particle))
                largest = std::max(largest, (link.m_n[0]->m_x - link.m_n[1]->m_x).length() / link.m_rl);
        }
        return largest;
    }
    bool Tear(float tearFactor, uint32_t maxParticles, uint32_t maxIndices);
    // Brings each particle back within its limits around its target, its velocity following.
    void Constrain(float elapsedTime);
};

void Cloth::Internal::Constrain(float elapsedTime)
{
    // The arrays are set apart from each other and may be shorter than the particle list after a
    // tear; particles beyond the shortest move freely.
    const size_t count =
        std::min({size_t(body->m_nodes.size()), targets.size(), coefficients.size()});
    for (size_t i = 0; i < count; ++i)
    {
        btSoftBody::Node& node = body->m_nodes[int(i)];
        const ClothConstrainCoefficients& limit = coefficients[i];
        // A missing or zero normal becomes the zero vector. The collision sphere is then skipped,
        // and the distance limit is centred on the target itself.
        const btVector3 normal = i < targetNormals.size() && targetNormals[i].length2() > SIMD_EPSILON
                                     ? targetNormals[i].normalized()
                                     : btVector3(0, 0, 0);
        btVector3 x = node.m_x;
        // Limits beyond the simulated space are that space: no sum below may overflow.
        const btScalar radius = std::clamp(limit.collisionSphereRadius, 0.0f, kClothExtent);
        if (radius > 0 && normal.length2() > 0)
        {
            const btVector3 centre =
                targets[i] - normal * (radius + std::clamp(limit.collisionSphereDistance, 0.0f, kClothExtent));
            // The sphere lies behind the target, and a particle inside it is moved out to its
            // surface. With target 0, normal +y, radius 1 and distance 0 the centre is (0, -1, 0),
            // so a particle at (0, -0.5, 0) moves to (0, 0, 0).
            const btVector3 out = x - centre;
            if (out.length2() < radius * radius)
                x = centre + (out.length2() > SIMD_EPSILON ? out.normalized() : normal) * radius;
        }
        const btScalar reach = std::clamp(limit.maxDistance, 0.0f, kClothExtent);
        const btVector3 centre = targets[i] + normal * (std::clamp(limit.maxDistanceBias, -1.0f, 1.0f) * reach);
        // Applied after the collision sphere, so where the two disagree the distance limit wins. A
        // reach of 0 puts the particle exactly on its target; with a reach of 2 and a bias of 0.5
        // the limit's centre lies 1 along the normal.
        const btVector3 away = x - centre;
        if (away.length2() > reach * reach)
            x = centre + (reach > 0 ? away.normalized() * reach : btVector3(0, 0, 0));
        if (x != node.m_x)
        {
            node.m_x = x;
            // Taken from where the particle was before the step, so its speed fits the corrected
            // path. Without this it would keep pushing against the limit.
            if (elapsedTime > 0)
                node.m_v = (x - node.m_q) / elapsedTime;
        }
    }
}

// Stretching links along every face edge and bending links across every shared edge, at their
// rest lengths.
void Cloth::Internal::RebuildLinks()
{
    btSoftBody& cloth = *body;
    // All links are made anew from the faces, so after a tear none is left between parts that no
    // longer share a particle.
    cloth.m_links.resize(0);
    const btSoftBody::Node* first = &cloth.m_nodes[0];
    auto add = [&](int a, int b, btSoftBody::Material* material) {
        cloth.appendLink(a, b, material);
        // appendLink measures the particles' present distance, which may be stretched; the length
        // in the rest pose is written in its place.
        cloth.m_links[cloth.m_links.size() - 1].m_rl = (rest[size_t(a)] - rest[size_t(b)]).length();
    };
    std::unordered_map<uint64_t, int> opposite; // edge (low, high) -> the vertex across it
    for (int f = 0; f < cloth.m_faces.size(); ++f)
    {
        int corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = int(cloth.m_faces[f].m_n[k] - first);
        for (int k = 0; k < 3; ++k)
        {
            const int a = std::min(corner[k], corner[(k + 1) % 3]), b = std::max(corner[k], corner[(k + 1) % 3]);
            const int across = corner[(k + 2) % 3];
            // The lower index goes into the upper half, so both faces of an edge form the same key
            // whichever way they run along it.
            const uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
            // The first face of an edge makes the stretching link and leaves its far corner. Faces
            // (0, 1, 2) and (2, 1, 3) share edge 1-2, so the second adds a bending link from 0 to
            // 3. Two faces with the same three corners add none.
            auto [found, fresh] = opposite.emplace(key, across);
            if (fresh)
                add(a, b, stretching);
            else if (found->second != across)
                add(found->second, across, bending);
        }
    }
}

// Splits the particle at one end of the most stretched link beyond the tear factor: the faces on
// the far side of the plane through it across the link take a copy, so the cloth parts there. One
// tear a step, and none once the caller's buffers are full.
bool Cloth::Internal::Tear(float tearFactor, uint32_t maxParticles, uint32_t maxIndices)
{
    btSoftBody& cloth = *body;
    // The count is also held below what 16 bits can address, because parents and possibly the
    // caller's indices are stored in that width.
    if (uint32_t(cloth.m_nodes.size()) >= maxParticles || uint32_t(cloth.m_faces.size()) * 3 > maxIndices ||
        cloth.m_nodes.size() >= 65536)
        return false;
    const btSoftBody::Link* worst = nullptr;
    btScalar worstRatio = tearFactor;
    for (int i = 0; i < cloth.m_links.size(); ++i)
    {
        const btSoftBody::Link& link = cloth.m_links[i];
        if (link.m_material != stretching || link.m_rl <= 0)
            continue;
        const btScalar ratio = (link.m_n[0]->m_x - link.m_n[1]->m_x).length() / link.m_rl;
        // Starting from the tear factor, only links beyond it qualify: with a factor of 1.5 a
        // ratio of 1.6 tears and 1.5 does not.
        if (ratio > worstRatio)
        {
            worstRatio = ratio;
            worst = &link;
        }
    }
    if (worst == nullptr)
        return false;
    const btSoftBody::Node* first = &cloth.m_nodes[0];
    // Turned into indices at once, since the link and the particles may move in memory when a
    // particle is added.
    const int ends[2] = {int(worst->m_n[0] - first), int(worst->m_n[1] - first)};
    for (int e = 0; e < 2; ++e)
    {
        const int split = ends[e];
        // The cut runs through the particle at a right angle to the stretched link. Faces whose
        // centre lies towards the other end count as far, the rest as near.
        const btVector3 toward = (cloth.m_nodes[ends[1 - e]].m_x - cloth.m_nodes[split].m_x);
        std::vector<int> far, near;
        for (int f = 0; f < cloth.m_faces.size(); ++f)
        {
            const btSoftBody::Face& face = cloth.m_faces[f];
            if (face.m_n[0] - first != split && face.m_n[1] - first != split && face.m_n[2] - first != split)
                continue;
            const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3;
            (toward.dot(centre - cloth.m_nodes[split].m_x) > 0 ? far : near).push_back(f);
        }
        // With all its faces on one side, a split would part nothing from the cloth. The link's
        // other end is tried next.
        if (far.empty() || near.empty())
            continue;
        // Copied by value, because adding a particle may move the array and leave a reference
        // pointing at old memory.
        const btSoftBody::Node original = cloth.m_nodes[split];
        const btScalar mass = masses[size_t(split)] * 0.5f;
        cloth.appendNode(original.m_x, mass);
        const int copy = cloth.m_nodes.size() - 1;
        // The new particle starts with the same motion as the old one, so the tear itself causes
        // no jerk.
        cloth.m_nodes[copy].m_v = original.m_v;
        cloth.m_nodes[copy].m_q = original.m_q;
        // A pinned particle has an inverse mass of 0 and must stay that way. Its copy is free, and
        // the halved mass waits in masses until the pin lets go.
        if (original.m_im > 0)
            cloth.setMass(split, mass);
        masses[size_t(split)] = mass;
        masses.push_back(mass);
        rest.push_back(rest[size_t(split)]);
        // The particle it was split from, which may itself be the copy of an earlier split.
        // WriteMeshData passes this on so that the caller can carry over vertex data.
        parents.push_back(uint16_t(split));
        // Taken again because the array may have moved; Bullet keeps the faces' pointers up to
        // date itself.
        first = &cloth.m_nodes[0];
        for (int f : far)
            for (btSoftBody::Node*& corner : cloth.m_faces[f].m_n)
                if (corner - first == split)
                    corner = &cloth.m_nodes[copy];
        RebuildLinks();
        return true;
    }
    return false;
}

Cloth::Cloth(Scene& scene, const ClothDesc& desc) : m_Scene(scene), m_Mesh(desc.clothMesh), m_Desc(desc)
{
    userData = desc.userData;
    m_Internal = new Internal;
    btSoftRigidDynamicsWorld& world = scene.GetInternal()->world;
    // Its own distance-field cache too: a copy would share the world's cells.
    m_Internal->info.m_broadphase = world.getWorldInfo().m_broadphase;
    m_Internal->info.m_dispatcher = world.getWorldInfo().m_dispatcher;
    m_Internal->info.m_sparsesdf.Initialize();
    const btTransform pose = ToBullet(desc.globalPose);
    const uint32_t count = m_Mesh->GetNbVertices();
    btAlignedObjectArray<btVector3> points;
    points.resize(int(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        const float* p = m_Mesh->GetVertices() + 3 * size_t(i);
        // Particles live in world space, so the pose is applied once here and the cloth has no
        // transform of its own afterwards.
        points[int(i)] = pose * btVector3(p[0], p[1], p[2]);
    }
    btSoftBody* body = new btSoftBody(&m_Internal->info, int(count), &points[0], nullptr);
    m_Internal->body = body;
    // A soft body comes with one material, used here for stretching; a second one is added so that
    // bending can have its own stiffness. Links are told apart by these pointers.
    m_Internal->stretching = body->m_materials[0];
    m_Internal->bending = body->appendMaterial();
    const uint32_t* triangles = m_Mesh->GetTriangles();
    for (uint32_t t = 0; t < m_Mesh->GetNbTriangles(); ++t)
    {
        const int a = int(triangles[3 * t]), b = int(triangles[3 * t + 1]), c = int(triangles[3 * t + 2]);
        // A triangle that uses a corner twice has no area and would give links from a particle to
        // itself. Skipping it means the cloth may have fewer faces than its mesh.
        if (a != b && b != c && c != a)
            body->appendFace(a, b, c, m_Internal->stretching);
    }
    m_Internal->rest.assign(points.size() > 0 ? &points[0] : nullptr, points.size() > 0 ? &points[0] + count : nullptr);
    m_Internal->parents.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Internal->parents[i] = uint16_t(i);
    // Needs the faces and the rest positions, both of which are in place by now.
    m_Internal->RebuildLinks();
    // Mass from the faces' area: the density is per square unit.
    btScalar area = 0;
    for (int f = 0; f < body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = body->m_faces[f];
        area += 0.5f * (face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x).length();
    }
    // An area of 2 at a density of 0.5 weighs 1. A cloth without area or density gets a tiny mass,
    // because particles with a mass of 0 would be fixed in place. The second argument spreads the
    // mass by face area.
    body->setTotalMass(std::max<btScalar>(area * desc.density, SIMD_EPSILON), area > 0);
    // Recorded before anything is pinned, as pinning overwrites the particle's mass with 0.
    m_Internal->masses.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Internal->masses[i] = body->getMass(int(i));
    body->m_cfg.piterations = int(desc.solverIterations);
    body->setUserPointer(this);
    body->setUserIndex(kClothObject);
    ApplyMaterial();
    ++m_Mesh->m_References;
    // The user pointer and index are set before this, because the group filter reads them as soon
    // as pairs are looked for.
    world.addSoftBody(body);
    // The caller's buffers hold a drawable cloth even before the first step.
    WriteMeshData();
}

Cloth::~Cloth()
{
    // The soft body leaves the world before it is deleted, and Internal goes after it because the
    // body refers to the world info stored there.
    m_Scene.GetInternal()->world.removeSoftBody(m_Internal->body);
    delete m_Internal->body;
    delete m_Internal;
    --m_Mesh->m_References;
}

// The description's values as Bullet's soft-body settings.
void Cloth::ApplyMaterial()
{
    btSoftBody& body = *m_Internal->body;
    const uint32_t flags = m_Desc.flags;
    // Written again in full from the description after each setter, so there is one place that
    // maps the kit's values to Bullet's. Switched-off features are written as 0, which also undoes
    // an earlier value.
    m_Internal->stretching->m_kLST = m_Desc.stretchingStiffness;
    m_Internal->bending->m_kLST = (flags & kClothBending) != 0 ? m_Desc.bendingStiffness : 0.0f;
    body.m_cfg.kDP = (flags & kClothDamping) != 0 ? m_Desc.dampingCoefficient : 0.0f;
    body.m_cfg.kDF = m_Desc.friction;
    body.m_cfg.kPR = PressureNow();
    body.m_cfg.kAHR = std::max(m_Desc.attachmentResponseCoefficient, 0.01f);
    body.m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
    if ((flags & kClothSelfCollision) != 0)
        body.m_cfg.collisions |= btSoftBody::fCollision::VF_SS;
    body.getCollisionShape()->setMargin(m_Desc.thickness);
    const bool still = m_Sleeping || (flags & kClothStatic) != 0;
    // The forced call is needed because Bullet ignores an ordinary change from either of these two
    // states. The cloth is either left out of the simulation or kept from falling asleep.
    body.forceActivationState(still ? DISABLE_SIMULATION : DISABLE_DEACTIVATION);
}

// Bullet divides the pressure by the enclosed volume: an open or flat cloth encloses none and is
// not inflated while it does not.
float Cloth::PressureNow() const
{
    if ((m_Desc.flags & kClothPressure) == 0 || m_Desc.pressure == 0.0f)
        return 0.0f;
    // The volume changes as the cloth moves, so PrepareCloths asks again before each step instead
    // of trusting the value from the last setter.
    const btScalar volume = m_Internal->body->getVolume();
    return std::isfinite(volume) && std::abs(volume) > 1e-4f ? m_Desc.pressure : 0.0f;
}

// Each setter checks its value, stores it in the description and applies the whole description to
// Bullet. A refused value is reported and the old one stays. The check is passed as a function
// name, so the ranges are the same ones ClothDesc::IsValid uses.
#define KIT_CLOTH_SETTER(Name, field, check, message)                                                                  \
    void Cloth::Name(float value)                                                                                      \
    {                                                                                                                  \
        if (!check(value))                                                                                             \
        {                                                                                                              \
            KIT_ERROR(kErrorInvalidParameter, message);                                                                \
            return;                                                                                                    \
        }                                                                                                              \
        m_Desc.field = value;                                                                                          \
        ApplyMaterial();                                                                                               \
    }

KIT_CLOTH_SETTER(SetThickness, thickness, NotNegative, "cloth thickness must not be negative")
KIT_CLOTH_SETTER(SetSelfCollisionThickness, selfCollisionThickness, NotNegative,
                 "cloth self-collision thickness must not be negative")
KIT_CLOTH_SETTER(SetBendingStiffness, bendingStiffness, InUnitRange, "cloth bending stiffness must be in 0..1")
KIT_CLOTH_SETTER(SetStretchingStiffness, stretchingStiffness, InUnitRange, "cloth stretching stiffness must be in 0..1")
KIT_CLOTH_SETTER(SetDampingCoefficient, dampingCoefficient, InUnitRange, "cloth damping must be in 0..1")
KIT_CLOTH_SETTER(SetFriction, friction, InUnitRange, "cloth friction must be in 0..1")
KIT_CLOTH_SETTER(SetPressure, pressure, NotNegative, "cloth pressure must not be negative")
KIT_CLOTH_SETTER(SetTearFactor, tearFactor, TearFactorIsValid, "cloth tear factor must be at least 1")
KIT_CLOTH_SETTER(SetCollisionResponseCoefficient, collisionResponseCoefficient, NotNegative,
                 "cloth collision response must not be negative")
KIT_CLOTH_SETTER(SetAttachmentResponseCoefficient, attachmentResponseCoefficient, InUnitRange,
                 "cloth attachment response must be in 0..1")
KIT_CLOTH_SETTER(SetAttachmentTearFactor, attachmentTearFactor, TearFactorIsValid,
                 "cloth attachment tear factor must be at least 1")
#undef KIT_CLOTH_SETTER

void Cloth::SetFlags(uint32_t flags)
{
    // Taken over without a check; ApplyMaterial passes on the ones that become Bullet settings,
    // and gravity and tearing are read at each step.
    m_Desc.flags = flags;
    ApplyMaterial();
}

void Cloth::SetExternalAcceleration(const Vec3& acceleration)
{
    if (KIT_CHECK_FINITE(acceleration, "cloth acceleration is not finite"))
        m_Desc.externalAcceleration = acceleration;
}

void Cloth::WakeUp(float wakeCounter)
{
    (void)wakeCounter; // a kit cloth never falls asleep by itself
    // A cloth with the static flag stays still even so, since ApplyMaterial looks at both.
    m_Sleeping = false;
    ApplyMaterial();
}

void Cloth::PutToSleep()
{
    // Kept apart from Bullet's state, as FinishCloths reads it to leave out limits and tearing for
    // a sleeping cloth.
    m_Sleeping = true;
    ApplyMaterial();
}

namespace
{
// The count particles of an array at a byte stride into out, read through readArea (which then holds
// out's old contents). A value that is not finite or, for points, lies outside the simulated space
// leaves out as it was: false (reported). The check runs over the whole array without a branch, as
// skinned cloth reads two arrays per cloth per frame.
bool ReadClothParticleVectors(const void* data, uint32_t byteStride, int count, const char* what,
                              std::vector<btVector3>& out, std::vector<btVector3>& readArea,
                              bool points = true)
{
    if (data == nullptr || byteStride < sizeof(Vec3))
    {
        KIT_ERROR(kErrorInvalidParameter, what);
        return false;
    }
    // Within the cloth extent is finite as well. Each vector is read as (x, y, z, 0), the particle's
    // form, and a lane beyond the limit (or NaN) marks the array unusable.
    const __m128 limit = _mm_set1_ps(points ? kClothExtent : kLargestUsableValue);
    // Clears the sign bit, which gives the absolute value of all four lanes at once.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 beyond = _mm_setzero_ps();
    readArea.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* at = static_cast<const uint8_t*>(data) + size_t(i) * byteStride;
        // Reads x and y as one 8-byte block and z as a single float, 12 bytes in all, so the last
        // entry of a tightly packed array is not read past its end. The fourth lane becomes 0.
        const __m128 v = _mm_movelh_ps(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(at))),
                                       _mm_load_ss(reinterpret_cast<const float*>(at + 8)));
        // The comparison is "not less or equal", which is also true for NaN. A plain "greater
        // than" would let NaN pass.
        beyond = _mm_or_ps(beyond, _mm_cmpnle_ps(_mm_and_ps(v, magnitude), limit));
        _mm_storeu_ps(readArea[size_t(i)].m_floats, v);
    }
    if (_mm_movemask_ps(beyond) != 0)
    {
        KIT_ERROR(kErrorInvalidParameter, what);
        return false;
    }
    // Only a fully checked array is exchanged with out. Both vectors keep their storage, so the
    // next call of the same size reserves nothing.
    out.swap(readArea);
    return true;
}
} // namespace

void Cloth::SetPositions(const void* positions, uint32_t byteStride)
{
    std::vector<btVector3> loaded;
    btSoftBody& body = *m_Internal->body;
    if (!ReadClothParticleVectors(positions, byteStride, body.m_nodes.size(),
                                  "cloth positions are not finite or out of the simulated space", loaded,
                                  m_Internal->readArea))
        return;
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = body.m_nodes[i];
        // Present and previous position are set alike and the velocity is zeroed, so the jump is
        // not taken for motion.
        node.m_x = node.m_q = loaded[size_t(i)];
        node.m_v = btVector3(0, 0, 0);
    }
}

void Cloth::SetConstrainPositions(const void* positions, uint32_t byteStride)
{
    // Expects one entry per present particle, so after a tear the array has to be longer. On a bad
    // array the earlier targets stay in force.
    ReadClothParticleVectors(positions, byteStride, m_Internal->body->m_nodes.size(),
                             "cloth constrain positions are not finite or out of the simulated space",
                             m_Internal->targets, m_Internal->readArea);
}

void Cloth::SetConstrainNormals(const void* normals, uint32_t byteStride)
{
    // The last argument lifts the limit of the simulated space, as normals are directions; they
    // only have to be finite.
    ReadClothParticleVectors(normals, byteStride, m_Internal->body->m_nodes.size(),
                             "cloth constrain normals are not finite", m_Internal->targetNormals,
                             m_Internal->readArea, false);
}

void Cloth::SetConstrainCoefficients(const void* coefficients, uint32_t byteStride)
{
    const size_t count = size_t(m_Internal->body->m_nodes.size());
    if (coefficients == nullptr || byteStride < sizeof(ClothConstrainCoefficients))
    {
        KIT_ERROR(kErrorInvalidParameter, "cloth constrain coefficients are missing");
        return;
    }
    // Read through the read area and swapped in, as the particle arrays are: a fading skinned cloth
    // sets its coefficients every frame.
    std::vector<ClothConstrainCoefficients>& loaded = m_Internal->coefficientsReadArea;
    loaded.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        ClothConstrainCoefficients& c = loaded[i];
        std::memcpy(&c, static_cast<const uint8_t*>(coefficients) + i * byteStride, sizeof(c));
        if (!IsFinite(c.maxDistance) || !IsFinite(c.maxDistanceBias) || !IsFinite(c.collisionSphereRadius) ||
            !IsFinite(c.collisionSphereDistance))
        {
            KIT_ERROR(kErrorInvalidParameter, "cloth constrain coefficients are not finite");
            return;
        }
    }
    // Reached only if all entries were finite. On an early return the old limits are still in
    // place and the read area holds leftovers, which the next call overwrites.
    m_Internal->coefficients.swap(loaded);
}

const std::vector<ClothConstrainCoefficients>& Cloth::GetConstrainCoefficients() const
{
    return m_Internal->coefficients;
}

uint32_t Cloth::GetNbParticles() const
{
    return uint32_t(m_Internal->body->m_nodes.size());
}

uint32_t Cloth::GetNbTriangles() const
{
    return uint32_t(m_Internal->body->m_faces.size());
}

Vec3 Cloth::GetPosition(uint32_t particle) const
{
    // An index past the end gives the origin rather than reading outside the particle array.
    if (particle >= GetNbParticles())
        return Vec3{0, 0, 0};
    return FromBullet(m_Internal->body->m_nodes[int(particle)].m_x);
}

namespace
{
// Whether the point lies within margin of the shape: exactly for convex shapes, by the world box
// for the others.
bool ClothShapeHolds(const Shape& shape, const btVector3& point, float margin)
{
    const btCollisionShape* bulletShape = shape.GetInternal()->shape;
    if (bulletShape != nullptr && bulletShape->isConvex())
    {
        btGjkEpaSolver2::sResults results;
        // The point is treated as a ball of the given margin, and a distance of 0 or less means
        // that it touches or lies inside the shape.
        return btGjkEpaSolver2::SignedDistance(point, margin, static_cast<const btConvexShape*>(bulletShape),
                                               WorldTransformOf(shape), results) <= 0.0f;
    }
    Bounds bounds;
    shape.GetWorldBounds(bounds);
    const btVector3 low = ToBullet(bounds.min) - btVector3(margin, margin, margin);
    const btVector3 high = ToBullet(bounds.max) + btVector3(margin, margin, margin);
    return point.x() >= low.x() && point.y() >= low.y() && point.z() >= low.z() && point.x() <= high.x() &&
           point.y() <= high.y() && point.z() <= high.z();
}
} // namespace

bool Cloth::AttachToShape(const Shape& shape, uint32_t attachmentFlags)
{
    Actor& actor = shape.GetActor();
    if (&actor.GetScene() != &m_Scene || !shape.IsSolid())
    {
        KIT_ERROR(kErrorInvalidOperation, "a cloth attaches only to a solid shape of its own scene");
        return false;
    }
    // Static shapes are pinned to the scene's fixed body at the origin, so the stored local
    // position is simply the world position. Two-way pins need a body that can move, and a static
    // actor turns them into one-way ones.
    btRigidBody* body = actor.IsDynamic() ? &BodyOf(actor) : &m_Scene.GetInternal()->fixedBody;
    const bool twoWay = (attachmentFlags & kClothAttachmentTwoWay) != 0 && actor.IsDynamic();
    btSoftBody& cloth = *m_Internal->body;
    bool attached = false;
    for (int i = 0; i < cloth.m_nodes.size(); ++i)
    {
        // The cloth's thickness widens the shape, so particles resting on its surface are caught
        // as well.
        if (!ClothShapeHolds(shape, cloth.m_nodes[i].m_x, m_Desc.thickness))
            continue;
        attached = true;
        if (twoWay)
            cloth.appendAnchor(i, body, true, 1.0f);
        else
            cloth.setMass(i, 0.0f);
        // A one-way pin's particle has just been given a mass of 0, so neither links nor gravity
        // move it; PrepareCloths supplies its velocity. A two-way pin leaves the work to Bullet's
        // anchor, and the entry here serves to release it.
        m_Internal->pins.push_back(ClothPin{i, body, body->getWorldTransform().inverse() * cloth.m_nodes[i].m_x, twoWay,
                                            (attachmentFlags & kClothAttachmentTearable) != 0});
    }
    if (!attached)
    {
        KIT_ERROR(kErrorInvalidOperation, "no cloth particle lies in the shape to attach to");
        return false;
    }
    ++m_AttachmentCount;
    return true;
}

void Cloth::WriteMeshData() const
{
    const MeshData& data = m_Desc.meshData;
    const btSoftBody& body = *m_Internal->body;
    // Never more than the buffer holds, although tearing already stops when the particles reach
    // that number.
    const uint32_t vertices = std::min<uint32_t>(uint32_t(body.m_nodes.size()), data.maxVertices);
    for (uint32_t i = 0; i < vertices; ++i)
    {
        const btSoftBody::Node& node = body.m_nodes[int(i)];
        const Vec3 position = FromBullet(node.m_x);
        std::memcpy(static_cast<uint8_t*>(data.verticesPosBegin) + size_t(i) * data.verticesPosByteStride, &position,
                    sizeof(position));
        if (data.verticesNormalBegin != nullptr)
        {
            const Vec3 normal = FromBullet(node.m_n);
            std::memcpy(static_cast<uint8_t*>(data.verticesNormalBegin) + size_t(i) * data.verticesNormalByteStride,
                        &normal, sizeof(normal));
        }
        if (data.parentIndicesBegin != nullptr && i < data.maxParentIndices)
        {
            const uint16_t parent = m_Internal->parents[i];
            std::memcpy(static_cast<uint8_t*>(data.parentIndicesBegin) + size_t(i) * data.parentIndicesByteStride,
                        &parent, sizeof(parent));
        }
    }
    const bool sixteen = (data.flags & kMeshData16BitIndices) != 0;
    // Rounded down to whole triangles: room for 10 indices takes 3 triangles, and the count
    // written below is 9.
    const uint32_t triangles = std::min<uint32_t>(uint32_t(body.m_faces.size()), data.maxIndices / 3);
    const btSoftBody::Node* first = &body.m_nodes[0];
    for (uint32_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
        {
            // Faces hold pointers into the particle array, so the index is the distance from its
            // start.
            const uint32_t index = uint32_t(body.m_faces[int(t)].m_n[k] - first);
            uint8_t* at = static_cast<uint8_t*>(data.indicesBegin) + size_t(3 * t + k) * data.indicesByteStride;
            if (sixteen)
            {
                const uint16_t narrow = uint16_t(index);
                std::memcpy(at, &narrow, sizeof(narrow));
            }
            else
                std::memcpy(at, &index, sizeof(index));
        }
    if (data.numVerticesPtr != nullptr)
        *data.numVerticesPtr = vertices;
    if (data.numIndicesPtr != nullptr)
        *data.numIndicesPtr = triangles * 3;
    // Without a parent buffer the count is 0, which tells the caller that nothing was written.
    if (data.numParentIndicesPtr != nullptr)
        *data.numParentIndicesPtr = data.parentIndicesBegin != nullptr ? std::min(vertices, data.maxParentIndices) : 0;
}

Cloth* Scene::CreateCloth(const ClothDesc& desc)
{
    if (!desc.IsValid())
    {
        KIT_ERROR(kErrorInvalidParameter, "cloth description is invalid");
        return nullptr;
    }
    auto* cloth = new Cloth(*this, desc);
    m_Cloths.push_back(cloth);
    return cloth;
}

void Scene::ReleaseCloth(Cloth& cloth)
{
    if (!TakeOutOfSceneList(m_Cloths, cloth, "the cloth is not in this scene"))
        return;
    delete &cloth;
}

void Scene::PrepareCloths(float elapsedTime)
{
    const btVector3 gravity = m_Internal->world.getGravity();
    for (Cloth* cloth : m_Cloths)
    {
        Cloth::Internal& internal = *cloth->m_Internal;
        const bool falls = (cloth->GetFlags() & kClothGravity) != 0;
        // Set on the cloth's own world info, so cloths in one scene can have different
        // accelerations and one without the gravity flag feels only its own.
        internal.info.m_gravity = (falls ? gravity : btVector3(0, 0, 0)) + ToBullet(cloth->GetExternalAcceleration());
        internal.body->m_cfg.kPR = cloth->PressureNow();
        // A pinned particle moves with its body through the step.
        for (const ClothPin& pin : internal.pins)
        {
            if (pin.twoWay)
                continue;
            btSoftBody::Node& node = internal.body->m_nodes[pin.node];
            const btVector3 target = pin.body->getWorldTransform() * pin.local;
            // The speed that takes the particle to its place on the body in exactly one step: 0.1
            // away at 1/60 of a second needs 6. The particle's mass of 0 keeps the solver from
            // changing it. elapsedTime is above 0, as Scene::Simulate makes sure.
            node.m_v = (target - node.m_x) / elapsedTime;
        }
    }
}

void Scene::FinishCloths(float elapsedTime)
{
    for (Cloth* cloth : m_Cloths)
    {
        // The order in the loop matters: the limits come first because they move particles, then
        // the distance check, then pins and tears, which judge the resulting stretch.
        if (!cloth->IsSleeping())
            cloth->m_Internal->Constrain(elapsedTime);
        const btAlignedObjectArray<btSoftBody::Node>& nodes = cloth->m_Internal->body->m_nodes;
        // One particle too far out puts the whole cloth to sleep, before its position reaches
        // Bullet's integer cells in another step. The loop ends there, so the error is reported
        // once.
        for (int i = 0; i < nodes.size() && !cloth->IsSleeping(); ++i)
            if (!WithinClothExtent(nodes[i].m_x))
            {
                KIT_ERROR(kErrorInvalidOperation, "a cloth left the simulated space and was put to sleep");
                cloth->PutToSleep();
                break;
            }
        Cloth::Internal& internal = *cloth->m_Internal;
        const float holds = cloth->GetAttachmentTearFactor();
        internal.ReleasePins([&](const ClothPin& pin) { return pin.tearable && internal.Stretch(pin.node) > holds; });
        const MeshData& data = cloth->m_Desc.meshData;
        // Runs after the pins were released, so a link held only by a tearable pin may relax
        // instead of tearing the cloth in a later step.
        if ((cloth->GetFlags() & kClothTearable) != 0 && !cloth->IsSleeping())
            cloth->m_Internal->Tear(cloth->GetTearFactor(), data.maxVertices, data.maxIndices);
        // Last, so the caller's buffers show the positions and triangles after limits and tears.
        // It runs for sleeping cloths too.
        cloth->WriteMeshData();
    }
}

void Scene::DetachCloths(const Actor& actor)
{
    // Pins on static shapes refer to the scene's fixed body, which outlives its actors, so they
    // need no release and the cloth stays where it was pinned.
    if (!actor.IsDynamic())
        return;
    const btRigidBody* body = &BodyOf(actor);
    for (Cloth* cloth : m_Cloths)
        cloth->m_Internal->ReleasePins([&](const ClothPin& pin) { return pin.body == body; });
}
} // namespace PhysicsKit
