#include "Platform/PhysicsKit/PhysicsKit.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

static_assert(sizeof(btScalar) == 4, "the physics kit is single precision: pkg-config bullet, never bullet-float64");

namespace PhysicsKit
{
struct Shape::Internal
{
    btCollisionShape* shape = nullptr;
    btCollisionObject object;
    Vec3 halfExtents{0, 0, 0};
    float radius = 0.0f;
    float height = 0.0f;
};

namespace
{
Sdk* g_Sdk = nullptr;
Allocator* g_Allocator = nullptr;
OutputStream* g_Stream = nullptr;
bool g_AbortOnNonFinite = false;

// Defaults of the kit's parameters after start-up.
constexpr float kDefaultSkinWidth = 0.025f;
constexpr float kDefaultSleepLinearVelocity = 0.15f;
constexpr float kDefaultSleepAngularVelocity = 0.14f;
constexpr float kDefaultBounceThreshold = -2.0f;
constexpr float kDefaultMaxAngularVelocity = 7.0f;
constexpr uint16_t kInvalidMaterialIndex = 0xFFFF;
constexpr uint16_t kGroupCount = 32;
// Added around the scene's extent when a ray is clipped to it.
constexpr float kClipMargin = 1.0f;

#define KIT_ERROR(code, message) ReportKitError(code, message, __FILE__, __LINE__)

void ReportKitError(int code, const char* message, const char* file, int line)
{
    if (g_Stream != nullptr)
        g_Stream->ReportError(code, message, file, line);
}

bool IsFinite(float value)
{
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

const Shape* ShapeOf(const btCollisionObject* object)
{
    return static_cast<const Shape*>(object->getUserPointer());
}

// Which of the two surfaces' modes rules: the higher.
bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                  const btCollisionObjectWrapper* wrap1, int, int)
{
    const Shape* shape0 = ShapeOf(wrap0->getCollisionObject());
    const Shape* shape1 = ShapeOf(wrap1->getCollisionObject());
    if (shape0 == nullptr || shape1 == nullptr)
        return false;
    const Scene& scene = shape0->GetActor().GetScene();
    const MaterialDesc& a = scene.GetMaterialFromIndex(shape0->GetMaterial())->GetDesc();
    const MaterialDesc& b = scene.GetMaterialFromIndex(shape1->GetMaterial())->GetDesc();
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
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = direction[axis];
        if (std::fabs(d) < 1e-20f)
        {
            if (origin[axis] < boxMin[axis] || origin[axis] > boxMax[axis])
                return false;
            continue;
        }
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
    float t0 = 0.0f, t1 = maxDistance;
    int axis0 = -1;
    float sign0 = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (d[axis] == 0.0f)
        {
            if (o[axis] < -e[axis] || o[axis] > e[axis])
                return false;
            continue;
        }
        const float inverse = 1.0f / d[axis];
        float ta = (-e[axis] - o[axis]) * inverse, tb = (e[axis] - o[axis]) * inverse;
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
    const btVector3 m = o - c;
    const float b = m.dot(d);
    const float cc = m.length2() - r * r;
    if (cc <= 0.0f)
    {
        t = 0.0f;
        normal = -d;
        return true;
    }
    if (b > 0.0f)
        return false;
    const float discriminant = b * b - cc;
    if (discriminant < 0.0f)
        return false;
    t = -b - std::sqrt(discriminant);
    if (t > maxDistance)
        return false;
    t = std::max(t, 0.0f);
    normal = (m + d * t) / r;
    return true;
}

// The capsule around the local Y segment from -h to +h: the cylinder between the caps, then the caps.
bool RayCapsuleLocal(const btVector3& o, const btVector3& d, float maxDistance, float r, float h, float& t,
                     btVector3& normal)
{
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
            if (tc >= 0.0f && tc <= best && std::fabs(y) <= h)
            {
                best = tc;
                normal = btVector3(o.x() + d.x() * tc, 0, o.z() + d.z() * tc) / r;
                found = true;
            }
        }
    }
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

// The exact test of one shape against the world ray.
bool RayShape(const Shape& shape, const btVector3& origin, const btVector3& direction, float maxDistance, float& t,
              btVector3& worldNormal)
{
    const Shape::Internal& internal = *shape.GetInternal();
    const btTransform& pose = internal.object.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    // Into the shape's frame: the basis is a rotation, so its transpose inverts it.
    const btVector3 o = (origin - pose.getOrigin()) * basis;
    const btVector3 d = direction * basis;
    btVector3 normal;
    bool hit = false;
    switch (shape.GetType())
    {
    case kShapeBox:
        hit = RayBoxLocal(o, d, maxDistance, ToBullet(internal.halfExtents), t, normal);
        break;
    case kShapeSphere:
        hit = RaySphereLocal(o, d, maxDistance, btVector3(0, 0, 0), internal.radius, t, normal);
        break;
    case kShapeCapsule:
        hit = RayCapsuleLocal(o, d, maxDistance, internal.radius, internal.height * 0.5f, t, normal);
        break;
    }
    if (hit)
        worldNormal = (basis * normal).normalized();
    return hit;
}

// The segment of the ray the broad phase walks: the ray clipped to the scene's extent, so that no
// infinite or huge distance reaches Bullet. Distances stay measured on the whole ray.
bool ClipRay(const Vec3& origin, const Vec3& direction, float maxDistance, const btVector3& boxMin,
             const btVector3& boxMax, btVector3& from, btVector3& to)
{
    if (!KIT_CHECK_FINITE(origin, "ray origin is not finite") ||
        !KIT_CHECK_FINITE(direction, "ray direction is not finite") || std::isnan(maxDistance) ||
        !(maxDistance > 0.0f))
        return false;
    const btVector3 o = ToBullet(origin), d = ToBullet(direction);
    const btVector3 margin(kClipMargin, kClipMargin, kClipMargin);
    float t0 = 0.0f, t1 = std::min(maxDistance, kMaxDistance);
    if (!ClipRayToBox(o, d, boxMin - margin, boxMax + margin, t0, t1))
        return false;
    from = o + d * t0;
    to = o + d * t1;
    return true;
}

void FillHit(const Shape* shape, const btVector3& origin, const btVector3& direction, float t,
             const btVector3& normal, RaycastHit& hit)
{
    hit.shape = const_cast<Shape*>(shape);
    hit.worldImpact = FromBullet(origin + direction * t);
    hit.worldNormal = FromBullet(normal);
    hit.faceID = 0;
    hit.distance = t;
    hit.u = hit.v = 0.0f;
}

// Walks the broad phase along the ray and tests each matching shape exactly.
struct RayWalk : btBroadphaseRayCallback
{
    RayWalk(const btVector3& rayFrom, const btVector3& rayTo, const btVector3& rayOrigin,
            const btVector3& rayDirection, float distance, ShapesType type, uint32_t mask)
        : origin(rayOrigin), direction(rayDirection), maxDistance(distance), shapesType(type), groups(mask)
    {
        const btVector3 along = (rayTo - rayFrom).normalized();
        for (int axis = 0; axis < 3; ++axis)
        {
            m_rayDirectionInverse[axis] = along[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / along[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = along.dot(rayTo - rayFrom);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (stopped)
            return false;
        const Shape* shape = ShapeOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        float t;
        btVector3 normal;
        if (ShapeMatches(shape, shapesType, groups) && RayShape(*shape, origin, direction, maxDistance, t, normal))
            OnShapeHit(shape, t, normal);
        return true;
    }
    virtual void OnShapeHit(const Shape* shape, float t, const btVector3& normal) = 0;

    btVector3 origin, direction;
    float maxDistance;
    ShapesType shapesType;
    uint32_t groups;
    bool stopped = false;
};

struct ClosestWalk : RayWalk
{
    using RayWalk::RayWalk;
    void OnShapeHit(const Shape* shape, float t, const btVector3& normal) override
    {
        if (best != nullptr && !(t < bestDistance))
            return;
        best = shape;
        bestDistance = t;
        bestNormal = normal;
    }
    const Shape* best = nullptr;
    float bestDistance = 0.0f;
    btVector3 bestNormal{0, 0, 0};
};

struct AllWalk : RayWalk
{
    AllWalk(const btVector3& rayFrom, const btVector3& rayTo, const btVector3& rayOrigin,
            const btVector3& rayDirection, float distance, ShapesType type, uint32_t mask, RaycastReport& hitReport)
        : RayWalk(rayFrom, rayTo, rayOrigin, rayDirection, distance, type, mask), report(hitReport)
    {
    }
    void OnShapeHit(const Shape* shape, float t, const btVector3& normal) override
    {
        RaycastHit hit;
        FillHit(shape, origin, direction, t, normal, hit);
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
        const Shape* shape = ShapeOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (shape == nullptr || ((groups >> shape->GetGroup()) & 1u) == 0)
            return true;
        const uint32_t kind = shape->GetActor().IsDynamic() ? kDynamicShapes : kStaticShapes;
        if ((shapesType & kind) == 0)
            return true;
        // The broad phase boxes are fattened: test the shape's own box.
        Bounds bounds;
        shape->GetWorldBounds(bounds);
        if (bounds.min.x > box.max.x || bounds.max.x < box.min.x || bounds.min.y > box.max.y ||
            bounds.max.y < box.min.y || bounds.min.z > box.max.z || bounds.max.z < box.min.z)
            return true;
        if (count < maxShapes)
            shapes[count] = const_cast<Shape*>(shape);
        ++count;
        return true;
    }
    Bounds box;
    ShapesType shapesType = kAllShapes;
    uint32_t groups = 0;
    uint32_t maxShapes = 0;
    Shape** shapes = nullptr;
    uint32_t count = 0;
};

btCollisionShape* MakeBulletShape(ShapeType type, const Vec3& halfExtents, float radius, float height)
{
    switch (type)
    {
    case kShapeBox: {
        auto* box = new btBoxShape(ToBullet(halfExtents));
        // The box is exactly its half extents: no rounded margin outside them.
        box->setMargin(0.0f);
        return box;
    }
    case kShapeSphere:
        return new btSphereShape(radius);
    case kShapeCapsule:
        return new btCapsuleShape(radius, height);
    }
    return nullptr;
}
} // namespace

// The scene's group matrix decides which broad-phase pairs go on to contact tests.
struct GroupFilter : btOverlapFilterCallback
{
    explicit GroupFilter(const Scene& owner) : scene(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const Shape* a = ShapeOf(static_cast<btCollisionObject*>(proxy0->m_clientObject));
        const Shape* b = ShapeOf(static_cast<btCollisionObject*>(proxy1->m_clientObject));
        return a != nullptr && b != nullptr && scene.GetGroupCollisionFlag(a->GetGroup(), b->GetGroup());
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
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    GroupFilter filter;
    float maxTimestep = 1.0f / 60.0f;
    uint32_t maxIter = 8;
    uint32_t timeStepMethod = 0;
};


// ---- Material descriptions ----

bool MaterialDesc::IsValid() const
{
    return IsFinite(dynamicFriction) && dynamicFriction >= 0.0f && IsFinite(staticFriction) && staticFriction >= 0.0f &&
           IsFinite(restitution) && restitution >= 0.0f && restitution <= 1.0f && IsFinite(dynamicFrictionV) &&
           dynamicFrictionV >= 0.0f && IsFinite(staticFrictionV) && staticFrictionV >= 0.0f &&
           IsFinite(dirOfAnisotropy) && frictionCombineMode <= kCombineMax && restitutionCombineMode <= kCombineMax;
}

float CombineMaterialValues(float a, uint32_t modeA, float b, uint32_t modeB)
{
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
    return IsFinite(localPose) && group < kGroupCount && materialIndex != kInvalidMaterialIndex &&
           (skinWidth == -1.0f || skinWidth >= 0.0f) && !std::isnan(skinWidth) && IsFinite(density) &&
           IsFinite(mass);
}

bool BoxShapeDesc::IsValid() const
{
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
        break;
    }
    m_Internal->shape = MakeBulletShape(m_Type, m_Internal->halfExtents, m_Internal->radius, m_Internal->height);
    btCollisionObject& object = m_Internal->object;
    object.setCollisionShape(m_Internal->shape);
    object.setUserPointer(this);
    object.setCollisionFlags(object.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT |
                             btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    object.setWorldTransform(ToBullet(actor.GetGlobalPose()) * ToBullet(m_LocalPose));
    actor.GetScene().GetInternal()->world.addCollisionObject(&object, btBroadphaseProxy::StaticFilter,
                                                              btBroadphaseProxy::AllFilter);
}

Shape::~Shape()
{
    m_Actor.GetScene().GetInternal()->world.removeCollisionObject(&m_Internal->object);
    delete m_Internal->shape;
    delete m_Internal;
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

void Shape::SetFlag(uint32_t flag, bool value)
{
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag);
}

void Shape::SetLocalPose(const Pose& pose)
{
    if (!KIT_CHECK_FINITE(pose, "local pose is not finite"))
        return;
    m_LocalPose = pose;
    m_Actor.PlaceShapes();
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
    return FromBullet(m_Internal->object.getWorldTransform());
}

void Shape::GetWorldBounds(Bounds& bounds) const
{
    btVector3 min, max;
    m_Internal->shape->getAabb(m_Internal->object.getWorldTransform(), min, max);
    bounds = Bounds{FromBullet(min), FromBullet(max)};
}

namespace
{
// Puts a new Bullet shape of the kit dimensions in place of the old one.
void ReplaceBulletShape(Shape& shape, Shape::Internal& internal)
{
    btCollisionShape* replaced = internal.shape;
    internal.shape = MakeBulletShape(shape.GetType(), internal.halfExtents, internal.radius, internal.height);
    internal.object.setCollisionShape(internal.shape);
    btCollisionWorld& world = shape.GetActor().GetScene().GetInternal()->world;
    if (btBroadphaseProxy* proxy = internal.object.getBroadphaseHandle())
        world.getPairCache()->cleanProxyFromPairs(proxy, world.getDispatcher());
    world.updateSingleAabb(&internal.object);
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

bool Shape::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t hintFlags,
                    RaycastHit& hit) const
{
    (void)hintFlags;
    if (!KIT_CHECK_FINITE(origin, "ray origin is not finite") ||
        !KIT_CHECK_FINITE(direction, "ray direction is not finite") || std::isnan(maxDistance))
        return false;
    const btVector3 o = ToBullet(origin), d = ToBullet(direction);
    float t;
    btVector3 normal;
    if (!RayShape(*this, o, d, maxDistance, t, normal))
        return false;
    FillHit(this, o, d, t, normal, hit);
    return true;
}

// ---- Actors ----

Actor::Actor(Scene& scene, const ActorDesc& desc)
    : userData(desc.userData), m_Scene(scene), m_Pose(desc.globalPose), m_Group(desc.group)
{
    for (const ShapeDesc* shape : desc.shapes)
        m_Shapes.push_back(new Shape(*this, *shape));
}

Actor::~Actor()
{
    for (Shape* shape : m_Shapes)
        delete shape;
}

void Actor::PlaceShapes()
{
    btCollisionWorld& world = m_Scene.GetInternal()->world;
    const btTransform pose = ToBullet(m_Pose);
    for (Shape* shape : m_Shapes)
    {
        btCollisionObject& object = shape->GetInternal()->object;
        object.setWorldTransform(pose * ToBullet(shape->GetLocalPose()));
        world.updateSingleAabb(&object);
    }
}

void Actor::SetGlobalPose(const Pose& pose)
{
    if (!KIT_CHECK_FINITE(pose, "actor pose is not finite"))
        return;
    m_Pose = pose;
    PlaceShapes();
}

void Actor::SetGlobalPosition(const Vec3& position)
{
    if (!KIT_CHECK_FINITE(position, "actor position is not finite"))
        return;
    m_Pose.position = position;
    PlaceShapes();
}

void Actor::SetGlobalOrientationQuat(const Quat& rotation)
{
    if (!KIT_CHECK_FINITE(rotation, "actor rotation is not finite"))
        return;
    m_Pose.rotation = rotation;
    PlaceShapes();
}

// ---- Scenes ----

Scene::Scene(const SceneDesc& desc) : m_Internal(nullptr)
{
    m_Internal = new Internal(*this);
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
    m_Materials[material.m_Index] = nullptr;
    delete &material;
}

Material* Scene::GetMaterialFromIndex(uint16_t index) const
{
    return index < m_Materials.size() && m_Materials[index] != nullptr ? m_Materials[index] : m_Materials[0];
}

uint32_t Scene::GetNbMaterials() const
{
    return static_cast<uint32_t>(std::count_if(m_Materials.begin(), m_Materials.end(),
                                               [](const Material* material) { return material != nullptr; }));
}

Actor* Scene::CreateActor(const ActorDesc& desc)
{
    if (desc.hasBody)
    {
        KIT_ERROR(kErrorInvalidOperation, "actors with a body are not made by this kit yet");
        return nullptr;
    }
    if (!KIT_CHECK_FINITE(desc.globalPose, "actor pose is not finite") || desc.group >= kGroupCount)
        return nullptr;
    for (const ShapeDesc* shape : desc.shapes)
    {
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
    auto found = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (found == m_Actors.end())
    {
        KIT_ERROR(kErrorInvalidOperation, "the actor is not in this scene");
        return;
    }
    m_Actors.erase(found);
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
    if (elapsedTime > 0.0f)
        internal.world.stepSimulation(elapsedTime, 0, elapsedTime);
    else
        internal.world.performDiscreteCollisionDetection();
    ++m_SimulationCount;
}

bool Scene::FetchResults(bool block)
{
    (void)block;
    return true;
}

Shape* Scene::RaycastClosestShape(const Vec3& origin, const Vec3& direction, ShapesType shapesType, RaycastHit& hit,
                                  uint32_t groups, float maxDistance, uint32_t hintFlags) const
{
    (void)hintFlags;
    btVector3 min, max, from, to;
    m_Internal->broadphase.getBroadphaseAabb(min, max);
    if (m_Internal->world.getNumCollisionObjects() == 0 || !ClipRay(origin, direction, maxDistance, min, max, from, to))
        return nullptr;
    const btVector3 o = ToBullet(origin), d = ToBullet(direction);
    ClosestWalk walk(from, to, o, d, maxDistance, shapesType, groups);
    m_Internal->broadphase.rayTest(from, to, walk);
    if (walk.best == nullptr)
        return nullptr;
    FillHit(walk.best, o, d, walk.bestDistance, walk.bestNormal, hit);
    return hit.shape;
}

uint32_t Scene::RaycastAllShapes(const Vec3& origin, const Vec3& direction, RaycastReport& report,
                                 ShapesType shapesType, uint32_t groups, float maxDistance, uint32_t hintFlags) const
{
    (void)hintFlags;
    btVector3 min, max, from, to;
    m_Internal->broadphase.getBroadphaseAabb(min, max);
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
    OverlapCallback callback;
    callback.box = box;
    callback.shapesType = shapesType;
    callback.groups = groups;
    callback.maxShapes = shapes != nullptr ? maxShapes : 0;
    callback.shapes = shapes;
    m_Internal->broadphase.aabbTest(ToBullet(box.min), ToBullet(box.max), callback);
    return callback.count;
}

// ---- The SDK ----

Sdk::Sdk(Allocator& allocator, OutputStream& stream)
{
    g_Allocator = &allocator;
    g_Stream = &stream;
    btAlignedAllocSetCustom(&AllocateForBullet, &FreeForBullet);
    btAlignedAllocSetCustomAligned(&AllocateAlignedForBullet, &FreeForBullet);
    gContactAddedCallback = &ContactAdded;
    gContactProcessedCallback = nullptr;
    std::fill(std::begin(m_Parameters), std::end(m_Parameters), 0.0f);
    m_Parameters[kParamSkinWidth] = kDefaultSkinWidth;
    m_Parameters[kParamDefaultSleepLinearVelocitySquared] = kDefaultSleepLinearVelocity * kDefaultSleepLinearVelocity;
    m_Parameters[kParamDefaultSleepAngularVelocitySquared] =
        kDefaultSleepAngularVelocity * kDefaultSleepAngularVelocity;
    m_Parameters[kParamBounceThreshold] = kDefaultBounceThreshold;
    m_Parameters[kParamMaxAngularVelocity] = kDefaultMaxAngularVelocity;
}

Sdk::~Sdk()
{
    for (Scene* scene : m_Scenes)
        delete scene;
    gContactAddedCallback = nullptr;
    gContactProcessedCallback = nullptr;
    // Bullet's own defaults again, so nothing reaches an allocator that is gone.
    btAlignedAllocSetCustom(nullptr, nullptr);
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    g_Allocator = nullptr;
    g_Stream = nullptr;
}

Sdk* Sdk::Create(Allocator& allocator, OutputStream& stream, const SdkDesc& desc)
{
    (void)desc;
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
    g_Sdk = nullptr;
    delete this;
}

void Sdk::SetParameter(int parameter, float value)
{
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
    if (found == m_Scenes.end())
        return;
    m_Scenes.erase(found);
    delete &scene;
}

CcdSkeleton* Sdk::CreateCCDSkeleton(const SimpleTriangleMesh& mesh)
{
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
            if (triangle[corner] >= mesh.numVertices)
            {
                delete skeleton;
                KIT_ERROR(kErrorInvalidParameter, "skeleton triangle names a missing point");
                return nullptr;
            }
            skeleton->m_Triangles.push_back(triangle[corner]);
        }
    }
    ++m_SkeletonCount;
    return skeleton;
}

void Sdk::ReleaseCCDSkeleton(CcdSkeleton& skeleton)
{
    --m_SkeletonCount;
    delete &skeleton;
}

Sdk* GetSdk()
{
    return g_Sdk;
}

void SetAbortOnNonFinite(bool abort)
{
    g_AbortOnNonFinite = abort;
}
} // namespace PhysicsKit
