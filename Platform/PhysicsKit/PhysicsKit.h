#pragma once
// The physics kit: our small layer over Bullet, the only code that includes it. It offers what the
// engine's physics layer calls (an SDK with numbered parameters, scenes with group and actor-group
// pair flags, static actors and dynamic or kinematic actors with bodies, 16-bit material indices,
// ray casts with a group mask, box overlaps, CCD skeletons, contact and trigger reports), with
// descriptions that start from the kit's defaults. Nothing
// non-finite reaches Bullet: every description is tested first and every live setter checks its
// values. One SDK at a time (Bullet's allocator and contact callbacks are process globals, owned
// here). Main thread, except that queries may run on any thread one at a time.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace PhysicsKit
{
struct Vec3
{
    float x, y, z;
};

struct Quat
{
    float x, y, z, w;
};

// A rotation-translation pose (no scale).
struct Pose
{
    Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 position{0.0f, 0.0f, 0.0f};
};

struct Bounds
{
    Vec3 min, max;
};

// Where the kit's memory comes from: 16-byte aligned blocks.
class Allocator
{
public:
    virtual void* Allocate(size_t size, const char* file, int line) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~Allocator() = default;
};

// Where the kit's messages go.
class OutputStream
{
public:
    virtual void ReportError(int code, const char* message, const char* file, int line) = 0;
    // Answers whether the kit should stop (0 goes on).
    virtual int ReportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void Print(const char* message) = 0;

protected:
    ~OutputStream() = default;
};

// Error codes the kit reports.
enum ErrorCode
{
    kErrorInvalidParameter = 1,
    kErrorInvalidOperation = 2,
    kErrorOutOfMemory = 3,
    kErrorInternal = 4,
    kErrorDebugWarning = 206, // the kit's debug chatter
};

// SDK parameters, numbered as the engine sets them; the rest keep their number with no meaning here.
enum Parameter
{
    kParamSkinWidth = 1,
    kParamDefaultSleepLinearVelocitySquared = 2,
    kParamDefaultSleepAngularVelocitySquared = 3,
    kParamBounceThreshold = 4, // kept negative
    kParamMaxAngularVelocity = 7,
    kParamContinuousCollision = 8,
    kParamCount = 128,
};

// The seven 32-bit words of the SDK description, kept as given (Bullet has no such settings).
struct SdkDesc
{
    uint32_t words[7]{65536, 256, 2048, 0, 0x80000000u, 128, 0xFFFFFFFFu};
};

struct SceneDesc
{
    Vec3 gravity{0.0f, 0.0f, 0.0f};
    float maxTimestep = 1.0f / 60.0f;
    uint32_t maxIter = 8;
    uint32_t timeStepMethod = 0; // 0 fixed, 1 variable
    uint32_t flags = 0;
    uint32_t upAxis = 0;
    uint32_t subdivisionLevel = 5;
    uint32_t staticStructure = 4;
    uint32_t dynamicStructure = 0;
    uint32_t dynamicTreeRebuildRateHint = 100;
    uint32_t solverBatchSize = 32;
};

enum MaterialFlags : uint32_t
{
    kMaterialAnisotropic = 1,
    kMaterialDisableFriction = 0x10,
};

enum CombineMode : uint32_t
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

struct MaterialDesc
{
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f; // along the direction of anisotropy
    float staticFrictionV = 0.0f;
    Vec3 dirOfAnisotropy{1.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    uint32_t frictionCombineMode = kCombineAverage;
    uint32_t restitutionCombineMode = kCombineAverage;

    bool IsValid() const;
};

// The value two touching surfaces use: the mode of higher rank (average < min < multiply < max) wins.
float CombineMaterialValues(float a, uint32_t modeA, float b, uint32_t modeB);

enum ShapeType
{
    kShapeSphere = 1,
    kShapeBox = 2,
    kShapeCapsule = 3,
    kShapeConvex = 5,
    kShapeMesh = 6,
    kShapeHeightField = 7,
    kShapeWheel = 8, // a ray-cast wheel on a body (see WheelShapeDesc): neither solid nor hit by queries
};

enum ShapeFlags : uint32_t
{
    kShapeTriggerOnEnter = 1,
    kShapeTriggerOnLeave = 2,
    kShapeTriggerOnStay = 4,
    kShapeTriggerEnable = 7,
    kShapeVisualization = 8,
    kShapeDisableRaycasting = 0x40,
    kShapeDynamicDynamicCcd = 0x2000,
    kShapeDefaultFlags = 0x120008,
};

// Which shapes a query looks at.
enum ShapesType
{
    kStaticShapes = 1,
    kDynamicShapes = 2,
    kAllShapes = 3,
};

// Which parts of a ray hit to compute (all are computed here; kept for the callers' sake).
enum RaycastBit : uint32_t
{
    kRaycastShape = 1,
    kRaycastImpact = 2,
    kRaycastNormal = 4,
    kRaycastFaceIndex = 8,
    kRaycastDistance = 16,
    kRaycastUV = 32,
    kRaycastAll = 0xFFFFFFFFu,
};

// What the kit takes for a coordinate, a size or a pose entry: finite and within +-1e18 (beyond it
// Bullet's box arithmetic overflows). Values that fail are refused like non-finite ones.
constexpr float kLargestUsableValue = 1e18f;
inline bool IsUsableValue(float value)
{
    return value >= -kLargestUsableValue && value <= kLargestUsableValue;
}

// The largest finite float: what an unbounded query is given.
constexpr float kMaxDistance = 3.4028235e38f;

class CcdSkeleton;
struct SpringDesc;
struct TireFunctionDesc;
struct WheelContactData;
class Stream;
class ConvexMesh;
class TriangleMesh;
class HeightField;
struct HeightFieldDesc;
class Shape;
class Actor;
class Scene;

// A closed triangle mesh in a shape's local frame.
struct SimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const float* points = nullptr;
    const uint32_t* triangles = nullptr;
    uint32_t flags = 0;
};

struct ShapeDesc
{
    explicit ShapeDesc(ShapeType shapeType) : type(shapeType) {}
    virtual ~ShapeDesc() = default;
    // The common rules: finite pose, group below 32, material not 0xFFFF, skin width -1 or not
    // negative; then the type's own.
    virtual bool IsValid() const;

    ShapeType type;
    Pose localPose;
    uint32_t shapeFlags = kShapeDefaultFlags;
    uint16_t group = 0;
    uint16_t materialIndex = 0;
    CcdSkeleton* ccdSkeleton = nullptr;
    float density = 1.0f;
    float mass = -1.0f;
    float skinWidth = -1.0f;
    void* userData = nullptr;
    const char* name = nullptr;
};

struct BoxShapeDesc : ShapeDesc
{
    BoxShapeDesc() : ShapeDesc(kShapeBox) {}
    bool IsValid() const override; // dimensions finite and not negative (zero passes)
    Vec3 dimensions{0.0f, 0.0f, 0.0f}; // half extents
};

struct SphereShapeDesc : ShapeDesc
{
    SphereShapeDesc() : ShapeDesc(kShapeSphere) {}
    bool IsValid() const override; // radius finite and positive
    float radius = 1.0f;
};

// Capsule flags: a swept capsule stands for a moving segment and carries none of its body's mass.
enum CapsuleFlags : uint32_t
{
    kCapsuleSweptShape = 1,
};

// Along the local Y axis; height is the length between the two cap centres.
struct CapsuleShapeDesc : ShapeDesc
{
    CapsuleShapeDesc() : ShapeDesc(kShapeCapsule) {}
    bool IsValid() const override; // radius and height finite and positive
    float radius = 1.0f;
    float height = 1.0f;
    uint32_t flags = 0; // CapsuleFlags
};

// Body flags, with the values the engine stores for its constraints.
enum BodyFlags : uint32_t
{
    kBodyDisableGravity = 1,
    kBodyFrozenPosX = 2,
    kBodyFrozenPosY = 4,
    kBodyFrozenPosZ = 8,
    kBodyFrozenRotX = 16,
    kBodyFrozenRotY = 32,
    kBodyFrozenRotZ = 64,
    kBodyFrozen = 0x7E,
    kBodyKinematic = 0x80,
    kBodyVisualization = 0x100,
    kBodyEnergySleepTest = 0x800,
};

enum ForceMode : int
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kSmoothImpulse = 3,        // taken as an impulse
    kSmoothVelocityChange = 4, // taken as a velocity change
    kAcceleration = 5,
};

// A body's state. Negative sleep velocities and maximum angular velocity mean the SDK's defaults.
// The centre of mass stays at the actor's origin: Bullet bodies rotate about their origin.
struct BodyDesc
{
    Pose massLocalPose;
    Vec3 massSpaceInertia{1.0f, 1.0f, 1.0f};
    float mass = 1.0f;
    Vec3 linearVelocity{0.0f, 0.0f, 0.0f};
    Vec3 angularVelocity{0.0f, 0.0f, 0.0f};
    float wakeUpCounter = 0.4f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float maxAngularVelocity = -1.0f;
    float ccdMotionThreshold = 0.0f;
    float sleepLinearVelocity = -1.0f;
    float sleepAngularVelocity = -1.0f;
    float sleepEnergyThreshold = -1.0f;
    float sleepDamping = 0.0f;
    float contactReportThreshold = 3.4028235e38f;
    uint32_t solverIterationCount = 4;
    uint32_t flags = kBodyVisualization | kBodyEnergySleepTest;
    bool sleeping = false;

    // Finite values, a positive mass, dampings not negative.
    bool IsValid() const;
};

// Mesh flags of the convex and triangle-mesh shapes.
enum MeshShapeFlags : uint32_t
{
    kMeshSmoothSphereCollisions = 1,
};

// A convex hull of a cooked point set (see CookConvexMesh).
struct ConvexShapeDesc : ShapeDesc
{
    ConvexShapeDesc() : ShapeDesc(kShapeConvex) {}
    bool IsValid() const override; // a mesh
    ConvexMesh* mesh = nullptr;
    uint32_t meshFlags = 0;
};

// The triangles of a cooked mesh (see CookTriangleMesh), both faces solid.
struct TriangleMeshShapeDesc : ShapeDesc
{
    TriangleMeshShapeDesc() : ShapeDesc(kShapeMesh) {}
    bool IsValid() const override; // a mesh
    TriangleMesh* mesh = nullptr;
    uint32_t meshFlags = 0;
    uint32_t meshPagingMode = 0;
};

// A height field's grid on a static actor: sample (row, column) stands at (row * rowScale,
// raw height * heightScale, column * columnScale) of the shape's frame. Static actors only.
struct HeightFieldShapeDesc : ShapeDesc
{
    HeightFieldShapeDesc() : ShapeDesc(kShapeHeightField) {}
    bool IsValid() const override; // a field; scales finite, row and column scales not zero
    HeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    // The material index bits above the seven each sample carries.
    uint16_t materialIndexHighBits = 0;
    uint16_t holeMaterial = 0;
    uint32_t meshFlags = 0;
};

struct ActorDesc
{
    Pose globalPose;
    const BodyDesc* body = nullptr; // null: a static actor
    float density = 0.0f;
    uint32_t flags = 0;
    uint16_t group = 0;
    void* userData = nullptr;
    const char* name = nullptr;
    std::vector<const ShapeDesc*> shapes;
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Vec3 worldImpact{0.0f, 0.0f, 0.0f};
    Vec3 worldNormal{0.0f, 0.0f, 0.0f};
    // On a triangle mesh: the index of the hit triangle in the cooked mesh, and the impact's
    // barycentric coordinates, impact = (1 - u - v) A + u B + v C; 0 on other shapes.
    uint32_t faceID = 0;
    float distance = 0.0f;
    float u = 0.0f, v = 0.0f;
};

// Gets every hit of an all-hits ray cast; answering false stops the query.
class RaycastReport
{
public:
    virtual bool OnHit(const RaycastHit& hit) = 0;

protected:
    ~RaycastReport() = default;
};

class Material
{
public:
    uint16_t GetMaterialIndex() const { return m_Index; }
    // A description that fails its test is refused (false) and changes nothing.
    bool LoadFromDesc(const MaterialDesc& desc);
    void SaveToDesc(MaterialDesc& desc) const { desc = m_Desc; }
    void SetDirOfAnisotropy(const Vec3& direction);
    void SetFlags(uint32_t flags) { m_Desc.flags = flags; }
    uint32_t GetFlags() const { return m_Desc.flags; }
    const MaterialDesc& GetDesc() const { return m_Desc; }

private:
    friend class Scene;
    Material(Scene& scene, uint16_t index, const MaterialDesc& desc) : m_Scene(scene), m_Index(index), m_Desc(desc)
    {
    }
    Scene& m_Scene;
    uint16_t m_Index;
    MaterialDesc m_Desc;
};

class Shape
{
public:
    ShapeType GetType() const { return m_Type; }
    // A height-field shape's material index bits above the seven its samples carry; 0 on others.
    uint16_t GetMaterialIndexHighBits() const;
    Actor& GetActor() const { return m_Actor; }
    void* userData = nullptr;

    void SetGroup(uint16_t group);
    uint16_t GetGroup() const { return m_Group; }
    // A trigger flag that comes or goes takes the shape out of (or into) its body's contacts.
    void SetFlag(uint32_t flag, bool value);
    bool GetFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    // A wheel is never a trigger, whatever its flags.
    bool IsTrigger() const { return m_Type != kShapeWheel && (m_Flags & kShapeTriggerEnable) != 0; }
    // Part of its body's collision shape (and mass): neither a trigger nor a wheel.
    bool IsSolid() const { return !IsTrigger() && m_Type != kShapeWheel; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetMaterial(uint16_t materialIndex) { m_MaterialIndex = materialIndex; }
    uint16_t GetMaterial() const { return m_MaterialIndex; }

    // Poses with a non-finite entry are refused with an error.
    void SetLocalPose(const Pose& pose);
    Pose GetLocalPose() const { return m_LocalPose; }
    void SetGlobalPose(const Pose& pose);
    Pose GetGlobalPose() const;
    // The world box of the shape as it stands.
    void GetWorldBounds(Bounds& bounds) const;

    // The body's continuous collision follows (see CcdSkeleton).
    void SetCCDSkeleton(CcdSkeleton* skeleton);
    CcdSkeleton* GetCCDSkeleton() const { return m_Skeleton; }

    // Box half extents; sphere and capsule radius; capsule height. A value that fails the type's
    // description test is refused with an error and the shape keeps its size.
    void SetDimensions(const Vec3& halfExtents);
    Vec3 GetDimensions() const;
    void SetRadius(float radius);
    float GetRadius() const;
    void SetHeight(float height);
    float GetHeight() const;
    // A capsule's CapsuleFlags as created; 0 on other shapes.
    uint32_t GetCapsuleFlags() const;
    // The cooked mesh of a convex or triangle-mesh shape, else null.
    ConvexMesh* GetConvexMesh() const;
    TriangleMesh* GetTriangleMesh() const;
    uint32_t GetMeshFlags() const;

    // A wheel's settings (see WheelShapeDesc); the setters do nothing on other shapes, refuse
    // values that are not finite with an error, and take finite ones as they are.
    void SetSuspensionTravel(float travel);
    float GetSuspensionTravel() const;
    void SetSuspension(const SpringDesc& suspension);
    SpringDesc GetSuspension() const;
    void SetInverseWheelMass(float inverseMass);
    float GetInverseWheelMass() const;
    void SetLongitudalTireForceFunction(const TireFunctionDesc& function);
    TireFunctionDesc GetLongitudalTireForceFunction() const;
    void SetLateralTireForceFunction(const TireFunctionDesc& function);
    TireFunctionDesc GetLateralTireForceFunction() const;
    void SetMotorTorque(float torque);
    float GetMotorTorque() const;
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const;
    void SetSteerAngle(float angle);
    float GetSteerAngle() const;
    uint32_t GetWheelFlags() const;
    // The wheel's spin (radians per second about its axle).
    float GetAxleSpeed() const;
    // The last step's ground contact; false (and contact cleared) while the wheel is in the air.
    bool GetContact(WheelContactData& contact) const;

    // This one shape against the ray (unit direction) up to maxDistance.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t hintFlags,
                 RaycastHit& hit) const;

    struct Internal;
    Internal* GetInternal() const { return m_Internal; }

private:
    friend class Actor;
    friend class Scene;
    Shape(Actor& actor, const ShapeDesc& desc);
    ~Shape();
    // Adds the shape's own object to the world or takes it out.
    void SetObjectInWorld(bool inWorld);
    Actor& m_Actor;
    ShapeType m_Type;
    uint16_t m_Group;
    uint16_t m_MaterialIndex;
    uint32_t m_Flags;
    Pose m_LocalPose;
    CcdSkeleton* m_Skeleton;
    Internal* m_Internal;
};

// A static actor or, with a body, a dynamic (or kinematic) one. The body operations do nothing on a
// static actor; every value is checked before it reaches Bullet.
class Actor
{
public:
    Scene& GetScene() const { return m_Scene; }
    void* userData = nullptr;
    bool IsDynamic() const { return m_Body != nullptr; }
    uint32_t GetNbShapes() const { return static_cast<uint32_t>(m_Shapes.size()); }
    Shape* const* GetShapes() const { return m_Shapes.data(); }
    // Null (with an error) when the description is refused.
    Shape* CreateShape(const ShapeDesc& desc);
    void ReleaseShape(Shape& shape);

    void SetGlobalPose(const Pose& pose);
    void SetGlobalPosition(const Vec3& position);
    void SetGlobalOrientationQuat(const Quat& rotation);
    Pose GetGlobalPose() const;
    void SetGroup(uint16_t group) { m_Group = group; }
    uint16_t GetGroup() const { return m_Group; }

    // Kinematic moves: the pose the body reaches by the end of the next step. An error on a body
    // that is not kinematic.
    void MoveGlobalPose(const Pose& pose);
    void MoveGlobalPosition(const Vec3& position);
    void MoveGlobalOrientationQuat(const Quat& rotation);

    void SetLinearVelocity(const Vec3& velocity);
    Vec3 GetLinearVelocity() const;
    void SetAngularVelocity(const Vec3& velocity);
    Vec3 GetAngularVelocity() const;
    // World-space (AddForce, AddTorque) or actor-space (the local ones) pushes; nothing on a
    // kinematic body.
    void AddForce(const Vec3& force, ForceMode mode, bool wakeUp);
    void AddLocalForce(const Vec3& force, ForceMode mode, bool wakeUp);
    void AddTorque(const Vec3& torque, ForceMode mode, bool wakeUp);
    void AddLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp);

    void SetMass(float mass);
    float GetMass() const;
    void SetMassSpaceInertiaTensor(const Vec3& inertia);
    Vec3 GetMassSpaceInertiaTensor() const;
    // Kept for the callers; the centre of mass stays at the actor's origin (see BodyDesc).
    void SetCMassOffsetLocalPosition(const Vec3& position);
    // The total mass spread over the solid shapes by their volumes (density 0), or each shape's
    // volume times the density; false with no solid shape.
    bool UpdateMassFromShapes(float density, float totalMass);
    void SetLinearDamping(float damping);
    float GetLinearDamping() const;
    void SetAngularDamping(float damping);
    float GetAngularDamping() const;
    void RaiseBodyFlag(uint32_t flag);
    void ClearBodyFlag(uint32_t flag);
    bool ReadBodyFlag(uint32_t flag) const;
    uint32_t GetBodyFlags() const;
    void SetSolverIterationCount(uint32_t count);

    void WakeUp(float wakeCounter);
    void PutToSleep();
    bool IsSleeping() const;
    // The whole body state, to make the body again elsewhere (a static actor leaves it as it is).
    void SaveBodyToDesc(BodyDesc& desc) const;

    // Kit-internal: the shapes' own objects placed where the actor is, and the body's collision
    // shape made again from its solid shapes after shapes or their sizes or trigger flags change.
    void PlaceShapes();
    void RebuildBodyShape();
    // The body's continuous collision from its solid shapes' skeletons (see CcdSkeleton).
    void UpdateContinuousCollision();
    struct Internal;
    Internal* GetBodyInternal() const { return m_Body; }

private:
    friend class Scene;
    friend class Shape;
    Actor(Scene& scene, const ActorDesc& desc);
    ~Actor();
    void ApplyMassToBullet();
    Scene& m_Scene;
    Pose m_Pose;
    uint16_t m_Group;
    std::vector<Shape*> m_Shapes;
    Internal* m_Body = nullptr;
};

// What the contact report hands over, once per touching actor pair and step.
enum ContactPairFlags : uint32_t
{
    kNotifyOnStartTouch = 2,
    kNotifyOnEndTouch = 4,
    kNotifyOnTouch = 8,
};

struct ContactPoint
{
    Shape* shapes[2]{nullptr, nullptr}; // null for a shape released since
    Vec3 point{0.0f, 0.0f, 0.0f};
    Vec3 normal{0.0f, 0.0f, 0.0f}; // from the second shape towards the first
    float separation = 0.0f;
};

struct ContactPair
{
    Actor* actors[2]{nullptr, nullptr};
    Vec3 sumNormalForce{0.0f, 0.0f, 0.0f};
    Vec3 sumFrictionForce{0.0f, 0.0f, 0.0f};
    std::vector<ContactPoint> points; // empty on an end touch
};

class ContactReport
{
public:
    virtual void OnContactNotify(const ContactPair& pair, uint32_t events) = 0;

protected:
    ~ContactReport() = default;
};

// Trigger statuses: the shape flags' values.
class TriggerReport
{
public:
    virtual void OnTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) = 0;

protected:
    ~TriggerReport() = default;
};


class Controller;

// The collision flags of a controller's move.
enum ControllerCollisionFlags : uint32_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

// A shape a controller touched during a move: once per shape and move, at its first contact.
struct ControllerShapeHit
{
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    Vec3 worldPosition{0.0f, 0.0f, 0.0f};
    Vec3 worldNormal{0.0f, 0.0f, 0.0f}; // from the shape towards the capsule
    Vec3 direction{0.0f, 0.0f, 0.0f};   // of the motion being swept when it touched
    float length = 0.0f;                // of that motion
};

// Called from inside Controller::Move; answers are the kit's no-action value, 0.
class ControllerHitReport
{
public:
    virtual uint32_t OnShapeHit(const ControllerShapeHit& hit) = 0;
    virtual uint32_t OnControllerHit(Controller& controller, Controller& other) = 0;

protected:
    ~ControllerHitReport() = default;
};

// An upright capsule moved by collide-and-slide: position is its centre, height the length
// between the cap centres, slope limit the cosine of the steepest walkable slope.
struct CapsuleControllerDesc
{
    bool IsValid() const; // finite; radius and height positive; slope limit in [0, 1]; skin and step not negative
    double position[3]{0.0, 0.0, 0.0};
    float radius = 0.5f;
    float height = 1.0f;
    float slopeLimit = 0.707f;
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    ControllerHitReport* callback = nullptr;
    uint32_t interactionFlag = 0;
    void* userData = nullptr;
};

// Moves only through Move: convex sweeps of its capsule against the scene's solid shapes (its own
// and triggers left out). A move lifts the capsule by the step offset, slides it sideways (a
// surface steeper than the slope limit, or touched higher than the step offset above the feet,
// is a wall), then lowers it by the lift plus the downward part; a step that would end on a
// surface too steep is taken back and the move made again without lifting. The capsule keeps the
// skin width from every surface. Its actor is a static actor of the scene with one capsule shape.
class Controller
{
public:
    // The collision flags; 0, with an error, for a non-finite displacement (the controller stays).
    uint32_t Move(const Vec3& displacement, uint32_t activeGroups, float minDistance, float sharpness = 1.0f);
    void GetPosition(double position[3]) const;
    void GetFilteredPosition(double position[3]) const { GetPosition(position); }
    // False, with an error, for a non-finite position.
    bool SetPosition(const double position[3]);
    Actor* GetActor() const { return m_Actor; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetStepOffset(float offset);
    float GetStepOffset() const { return m_StepOffset; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetSkinWidth() const { return m_SkinWidth; }
    // Off: moves pass through everything.
    void SetCollision(bool enable) { m_Collision = enable; }
    bool GetCollision() const { return m_Collision; }
    void ReportSceneChanged() {}
    uint32_t GetInteraction() const { return m_Interaction; }
    void* userData = nullptr;

    struct Internal;

private:
    friend class Scene;
    Controller(Scene& scene, Actor& actor, const CapsuleControllerDesc& desc);
    Scene& m_Scene;
    Actor* m_Actor;
    double m_Position[3];
    float m_Radius, m_Height, m_SlopeLimit, m_SkinWidth, m_StepOffset;
    ControllerHitReport* m_Callback;
    uint32_t m_Interaction;
    bool m_Collision = true;
};

// ---- Joints ----

class Joint;

enum JointType : uint32_t
{
    kJointRevolute = 0,
    kJointD6 = 1,
    kJointDistance = 2,
};

// What a joint is doing: not yet or no longer bound to its actors (one was released), simulating,
// or broken (the kit releases a broken joint itself after reporting it).
enum JointState : uint32_t
{
    kJointUnbound = 0,
    kJointSimulating = 1,
    kJointBroken = 2,
};

enum JointFlags : uint32_t
{
    kJointCollisionEnabled = 1,
    kJointVisualization = 2,
};

// One side of a limit: its angle (radians), restitution and hardness.
struct JointLimitDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float hardness = 1.0f;
};

struct JointLimitPairDesc
{
    JointLimitDesc low, high;
};

// A six-axis joint's limit: its value (radians for the angular ones), restitution, and the spring
// and damping that make it soft (kept as given).
struct JointLimitSoftDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct JointLimitSoftPairDesc
{
    JointLimitSoftDesc low, high;
};

struct SpringDesc
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;
};

struct MotorDesc
{
    float velTarget = 3.4028235e38f;
    float maxForce = 0.0f;
    uint32_t freeSpin = 0;
};

// What every joint has. Slot 1 without an actor ties slot 0 to the world, slot 1's frame then in
// world space. Each frame is an anchor, an axis and a normal orthogonal to it.
struct JointDesc
{
    explicit JointDesc(JointType jointType) : type(jointType) {}
    virtual ~JointDesc() = default;
    // Finite values, unit axes and normals orthogonal to them, break limits not negative, slot 0 a
    // dynamic actor, two different actors.
    virtual bool IsValid() const;

    JointType type;
    Actor* actor[2]{nullptr, nullptr};
    Vec3 localNormal[2]{{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    Vec3 localAxis[2]{{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
    Vec3 localAnchor[2]{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    float maxForce = 3.4028235e38f;  // the largest float never breaks
    float maxTorque = 3.4028235e38f;
    float solverExtrapolationFactor = 1.0f;
    uint32_t useAccelerationSpring = 0;
    void* userData = nullptr;
    const char* name = nullptr;
    uint32_t jointFlags = kJointVisualization;
};

enum RevoluteJointFlags : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4,
};

// A hinge about the axis through the anchor; its angle is zero where the normals agree.
struct RevoluteJointDesc : JointDesc
{
    RevoluteJointDesc() : JointDesc(kJointRevolute) {}
    bool IsValid() const override; // and finite limits, spring and motor, low not above high
    JointLimitPairDesc limit;
    MotorDesc motor;
    SpringDesc spring;
    float projectionDistance = 1.0f;
    float projectionAngle = 0.0872f;
    uint32_t flags = 0; // RevoluteJointFlags
    uint32_t projectionMode = 0;
};

// How a six-axis joint lets each of its motions move.
enum D6JointMotion : uint32_t
{
    kD6MotionLocked = 0,
    kD6MotionLimited = 1,
    kD6MotionFree = 2,
};

struct JointDriveDesc
{
    uint32_t driveType = 0;
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = 3.4028235e38f;
};

// Three linear and three angular motions between the two frames (X along the axis, Y along the
// normal). Bullet runs the motions and their limits; the drives are kept as given.
struct D6JointDesc : JointDesc
{
    D6JointDesc() : JointDesc(kJointD6) {}
    bool IsValid() const override; // and motions in 0..2, finite limits and drives
    uint32_t xMotion = kD6MotionFree, yMotion = kD6MotionFree, zMotion = kD6MotionFree;
    uint32_t swing1Motion = kD6MotionFree, swing2Motion = kD6MotionFree, twistMotion = kD6MotionFree;
    JointLimitSoftDesc linearLimit;
    JointLimitSoftDesc swing1Limit;
    JointLimitSoftDesc swing2Limit;
    JointLimitSoftPairDesc twistLimit;
    JointDriveDesc xDrive, yDrive, zDrive, swingDrive, twistDrive, slerpDrive;
    Vec3 drivePosition{0.0f, 0.0f, 0.0f};
    Quat driveOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 driveLinearVelocity{0.0f, 0.0f, 0.0f};
    Vec3 driveAngularVelocity{0.0f, 0.0f, 0.0f};
    uint32_t projectionMode = 0;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872f;
    float gearRatio = 1.0f;
    uint32_t flags = 0;
};

enum DistanceJointFlags : uint32_t
{
    kDistanceMaxEnabled = 1,
    kDistanceMinEnabled = 2,
    kDistanceSpringEnabled = 4,
};

// Keeps the distance between the two anchors within [minDistance, maxDistance] (each bound only
// when its flag is set): as hard limits, or with the spring enabled (and a strength or damping) as
// a spring and damper that pull the anchors back once the distance leaves the range. The spring's
// target is kept as given.
struct DistanceJointDesc : JointDesc
{
    DistanceJointDesc() : JointDesc(kJointDistance) {}
    bool IsValid() const override; // and finite, not negative distances and spring, min not above max
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    SpringDesc spring;
    uint32_t flags = 0; // DistanceJointFlags
};

// Called at FetchResults for each joint that broke in the last step, with the impulse that broke
// it; the joint is released right after.
class JointBreakReport
{
public:
    virtual void OnJointBreak(float breakingImpulse, Joint& brokenJoint) = 0;

protected:
    ~JointBreakReport() = default;
};

// ---- Wheels ----

// A tire's force against its slip: rising from 0 to the extremum (slip, value), falling to the
// asymptote, flat beyond it; odd in the slip and scaled by the stiffness factor.
struct TireFunctionDesc
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    // Finite; the extremum slip and both values above 0, the asymptote slip above the extremum
    // slip, the stiffness not negative.
    bool IsValid() const;
    // The force at the slip; finite for any finite curve, valid or not.
    float ForceAt(float slip) const;
};

enum WheelShapeFlags : uint32_t
{
    kWheelInputLateralSlipVelocity = 2,      // the sideways slip is the contact's sideways speed
    kWheelInputLongitudalSlipVelocity = 4,   // the forward slip is the tire's speed over the ground
};

// A wheel on a body: each step a ray from the shape's origin down its local -Y, suspension travel
// plus radius long, finds the ground (solid shapes of other actors whose group collides with the
// wheel's). The suspension is a spring and damper about its rest position (the spring's target
// value along the travel: 0 the top, 1 the bottom), preloaded to carry the body's weight shared
// over its grounded wheels, so a body at rest stands there; it only pushes, and a wheel pressed
// past the top stops the body's approach. The tire pushes along the ground's forward (local +Z,
// turned by the steer angle) and sideways directions by its two force functions, never more in a
// step than brings the tire and the ground to the same speed. The wheel spins about its local X
// with the inertia of a disc of its mass, driven by the motor torque and held by the brake.
struct WheelShapeDesc : ShapeDesc
{
    WheelShapeDesc() : ShapeDesc(kShapeWheel) {}
    // And finite wheel values, radius above 0, travel, spring and damper not negative, inverse
    // mass above 0, both tire functions valid.
    bool IsValid() const override;
    float radius = 1.0f;
    float suspensionTravel = 1.0f;
    SpringDesc suspension;
    float inverseWheelMass = 1.0f;
    uint32_t wheelFlags = 0; // WheelShapeFlags
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f; // radians about the local Y
    TireFunctionDesc longitudalTireForceFunction;
    TireFunctionDesc lateralTireForceFunction;
};

struct WheelContactData
{
    Shape* otherShape = nullptr;
    Vec3 contactPoint{0.0f, 0.0f, 0.0f};
    Vec3 contactNormal{0.0f, 0.0f, 0.0f};
    Vec3 longitudalDirection{0.0f, 0.0f, 0.0f};
    Vec3 lateralDirection{0.0f, 0.0f, 0.0f};
    float contactForce = 0.0f;        // the suspension's push
    float longitudalSlip = 0.0f;
    float lateralSlip = 0.0f;
    float longitudalImpulse = 0.0f;
    float lateralImpulse = 0.0f;
    float contactPosition = 0.0f;     // the wheel's place along the travel: 0 the top, 1 the bottom
};

// A joint of the scene. Break limits are tested as impulses: limit times the step's length.
class Joint
{
public:
    JointType GetType() const { return m_Desc->type; }
    JointState GetState() const { return m_State; }
    // The description the joint runs with; one of another kind is left as it is.
    void SaveToDesc(RevoluteJointDesc& desc) const;
    void SaveToDesc(D6JointDesc& desc) const;
    void SaveToDesc(DistanceJointDesc& desc) const;
    // Applies a new description of the same kind in place; false, with an error, when refused.
    bool LoadFromDesc(const RevoluteJointDesc& desc);
    bool LoadFromDesc(const D6JointDesc& desc);
    bool LoadFromDesc(const DistanceJointDesc& desc);
    bool LoadFromDesc(const JointDesc& desc);
    // A six-axis joint's drive orientation, kept as given; nothing for another kind.
    void SetDriveOrientation(const Quat& orientation);
    // The hinge angle (radians) and its rate; 0 when not simulating.
    float GetAngle() const;
    float GetVelocity() const;
    void* userData = nullptr;

    struct Internal;

private:
    friend class Scene;
    explicit Joint(Scene& scene) : m_Scene(scene) {}
    ~Joint();
    Scene& m_Scene;
    JointDesc* m_Desc = nullptr;
    Internal* m_Internal = nullptr;
    JointState m_State = kJointUnbound;
};

// ---- Cloth ----
// A cloth is a Bullet soft body made of a cooked cloth mesh's triangles, living in its scene and
// colliding with the scene's shapes. After every step it writes its particles, normals and
// triangles into the caller's mesh data (no allocation there) and the counts it wrote. A tearable
// cloth whose link stretches beyond the tear factor times its rest length splits a particle there
// (one a step, while the caller's buffers have room): the copy is appended and its parent written.

enum ClothFlags : uint32_t
{
    kClothPressure = 0x1,
    kClothStatic = 0x2,
    kClothDisableCollision = 0x4,
    kClothSelfCollision = 0x8,
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    kClothCollisionTwoWay = 0x200,
    kClothTearable = 0x1000,
};

enum ClothMeshFlags : uint32_t
{
    kClothMesh16BitIndices = 0x2,
    kClothMeshTearable = 0x100,
};

enum ClothAttachmentFlags : uint32_t
{
    kClothAttachmentTwoWay = 0x1,
    kClothAttachmentTearable = 0x2,
};

enum MeshDataFlags : uint32_t
{
    kMeshData16BitIndices = 0x1,
};

struct ClothMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

// Cooked as "CLO1", vertex count, triangle count, flags, the vertices (x, y, z floats), the
// triangles (three 32-bit indices each). Fails with an error, writing nothing, for no triangles,
// a non-finite point or an index beyond the vertex count.
bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream);

class ClothMesh
{
public:
    uint32_t GetNbVertices() const { return uint32_t(m_Points.size() / 3); }
    uint32_t GetNbTriangles() const { return uint32_t(m_Triangles.size() / 3); }
    const float* GetVertices() const { return m_Points.data(); }
    const uint32_t* GetTriangles() const { return m_Triangles.data(); }
    uint32_t GetFlags() const { return m_Flags; }
    // Cloths made of it and not yet released.
    uint32_t GetReferenceCount() const { return m_References; }

private:
    friend class Sdk;
    friend class Cloth;
    ClothMesh() = default;
    std::vector<float> m_Points;
    std::vector<uint32_t> m_Triangles;
    uint32_t m_Flags = 0;
    uint32_t m_References = 0;
};

// Where a cloth writes its results: positions and normals (Vec3 at the given strides), indices
// (16-bit with kMeshData16BitIndices, else 32-bit) and, when given, each vertex's parent (the
// vertex a torn vertex was split from, 16-bit). Every count pointer may be null.
struct MeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    uint32_t verticesPosByteStride = 0;
    uint32_t verticesNormalByteStride = 0;
    uint32_t maxVertices = 0;
    uint32_t* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    uint32_t indicesByteStride = 0;
    uint32_t maxIndices = 0;
    uint32_t* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    uint32_t parentIndicesByteStride = 0;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndicesPtr = nullptr;
    uint32_t flags = 0;
};

// How far a skinned cloth's particle may leave its target: the maximum distance (a sphere around
// the target moved by bias × distance along its normal, bias in −1..1), and the radius and the depth
// below the target of the sphere it stays out of (radius 0: none). Four floats, as stored.
struct ClothConstrainCoefficients
{
    float maxDistance = 0.0f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.0f;
    float collisionSphereDistance = 0.0f;
};

struct ClothDesc
{
    ClothMesh* clothMesh = nullptr;
    Pose globalPose;
    float thickness = 0.01f;
    float selfCollisionThickness = 0.0f;
    float density = 1.0f;
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    float dampingCoefficient = 0.5f;
    float friction = 0.5f;
    float pressure = 1.0f;
    float tearFactor = 1.5f;
    float collisionResponseCoefficient = 0.2f;
    float attachmentResponseCoefficient = 0.2f;
    float attachmentTearFactor = 1.5f;
    uint32_t solverIterations = 5;
    Vec3 externalAcceleration{0.0f, 0.0f, 0.0f};
    uint32_t flags = kClothGravity;
    uint16_t collisionGroup = 0;
    MeshData meshData;
    void* userData = nullptr;

    // A cloth mesh, finite values in range (stiffnesses, damping, friction and attachment response
    // in 0..1, tear factors at least 1, the rest not negative; a density of 0 gives the lightest
    // cloth), a posed mesh within 1e6 of the origin (a cloth that leaves that space is put to
    // sleep) and buffers that hold the mesh.
    bool IsValid() const;
};

class Cloth
{
public:
    static constexpr float kDefaultWakeCounter = 0.4f;

    ClothMesh* GetClothMesh() const { return m_Mesh; }
    Scene& GetScene() const { return m_Scene; }
    void* userData = nullptr;

    // Live setters refuse non-finite and out-of-range values with an error (keeping the old one).
    void SetThickness(float value);
    float GetThickness() const { return m_Desc.thickness; }
    void SetSelfCollisionThickness(float value);
    float GetSelfCollisionThickness() const { return m_Desc.selfCollisionThickness; }
    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_Desc.bendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_Desc.stretchingStiffness; }
    void SetDampingCoefficient(float value);
    float GetDampingCoefficient() const { return m_Desc.dampingCoefficient; }
    void SetFriction(float value);
    float GetFriction() const { return m_Desc.friction; }
    void SetPressure(float value);
    float GetPressure() const { return m_Desc.pressure; }
    void SetTearFactor(float value);
    float GetTearFactor() const { return m_Desc.tearFactor; }
    void SetCollisionResponseCoefficient(float value);
    float GetCollisionResponseCoefficient() const { return m_Desc.collisionResponseCoefficient; }
    void SetAttachmentResponseCoefficient(float value);
    float GetAttachmentResponseCoefficient() const { return m_Desc.attachmentResponseCoefficient; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_Desc.attachmentTearFactor; }
    float GetDensity() const { return m_Desc.density; }
    void SetFlags(uint32_t flags);
    uint32_t GetFlags() const { return m_Desc.flags; }
    uint16_t GetGroup() const { return m_Desc.collisionGroup; }
    // Added to gravity (when the gravity flag is up) on every step until set again.
    void SetExternalAcceleration(const Vec3& acceleration);
    Vec3 GetExternalAcceleration() const { return m_Desc.externalAcceleration; }

    // A sleeping cloth is not simulated and keeps its particles. A kit cloth never falls asleep by
    // itself, so the wake counter is taken and not kept.
    void WakeUp(float wakeCounter = kDefaultWakeCounter);
    void PutToSleep();
    bool IsSleeping() const { return m_Sleeping; }

    // Pins the particles inside the shape (a body's or a static one) to it. Two-way lets the cloth
    // pull the body; a tearable pin lets go once a link of its particle stretches beyond the
    // attachment tear factor. False, with an error, for a shape of another scene or one with no
    // particle in it.
    bool AttachToShape(const Shape& shape, uint32_t attachmentFlags);
    uint32_t GetNbAttachments() const { return m_AttachmentCount; }

    // Skinned cloth: each particle of the cooked mesh has a target (position and normal) that it
    // may leave by at most its coefficients' maximum distance, and a sphere behind the target that it
    // stays out of; enforced after every step. The arrays hold one entry per particle at the given
    // byte stride; one with a non-finite value (or a point beyond 1e6 of the origin) is refused with
    // an error and the last one is kept.
    // SetPositions moves the particles there at rest.
    void SetPositions(const void* positions, uint32_t byteStride);
    void SetConstrainPositions(const void* positions, uint32_t byteStride);
    void SetConstrainNormals(const void* normals, uint32_t byteStride);
    void SetConstrainCoefficients(const void* coefficients, uint32_t byteStride);
    const std::vector<ClothConstrainCoefficients>& GetConstrainCoefficients() const;

    // Particles and triangles now, tearing included.
    uint32_t GetNbParticles() const;
    uint32_t GetNbTriangles() const;
    Vec3 GetPosition(uint32_t particle) const;

    struct Internal;
    Internal* GetInternal() const { return m_Internal; }

private:
    friend class Scene;
    Cloth(Scene& scene, const ClothDesc& desc);
    ~Cloth();
    void ApplyMaterial();
    float PressureNow() const;
    void WriteMeshData() const;
    Scene& m_Scene;
    ClothMesh* m_Mesh;
    ClothDesc m_Desc;
    bool m_Sleeping = false;
    uint32_t m_AttachmentCount = 0;
    Internal* m_Internal = nullptr;
};

class Scene
{
public:
    void SetGravity(const Vec3& gravity);
    Vec3 GetGravity() const;
    void SetTiming(float maxTimestep, uint32_t maxIter, uint32_t method);

    // Whether shapes of the two groups (0..31) collide; symmetric.
    void SetGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable);
    bool GetGroupCollisionFlag(uint16_t group1, uint16_t group2) const;
    // Contact report flags of two actor groups (0..31); symmetric.
    void SetActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags);
    uint32_t GetActorGroupPairFlags(uint16_t group1, uint16_t group2) const;

    // Index 0 is the default material, always there. A refused description gives null.
    Material* CreateMaterial(const MaterialDesc& desc);
    void ReleaseMaterial(Material& material);
    // The material of the index, the default one for an index that names none.
    Material* GetMaterialFromIndex(uint16_t index) const;
    uint32_t GetNbMaterials() const;

    // Null, with an error, when the description (or one of its shapes) is refused.
    Actor* CreateActor(const ActorDesc& desc);
    void ReleaseActor(Actor& actor);
    uint32_t GetNbActors() const { return static_cast<uint32_t>(m_Actors.size()); }
    uint32_t GetNbStaticShapes() const;
    uint32_t GetNbJoints() const { return static_cast<uint32_t>(m_Joints.size()); }
    // Null, with an error, when the description is refused. Releasing an actor unbinds its joints.
    Joint* CreateJoint(const JointDesc& desc);
    void ReleaseJoint(Joint& joint);
    void SetUserNotify(JointBreakReport* report) { m_JointBreakReport = report; }

    // A negative or non-finite step is refused with an error; 0 runs a step that moves nothing
    // (contacts are still found and reported).
    void Simulate(float elapsedTime);
    void FlushStream() {}
    // A step against queries from other threads: the step and each query take it; a caller that
    // makes several queries and reads the shapes they found holds it across them. Other changes to
    // the scene are the main thread's, made while no other thread queries.
    std::recursive_mutex& GetQueryMutex() const;
    // Hands the step's trigger, then contact reports to the installed callbacks, on this thread.
    bool FetchResults(bool block);
    void SetUserContactReport(ContactReport* report) { m_ContactReport = report; }
    void SetUserTriggerReport(TriggerReport* report) { m_TriggerReport = report; }
    void FlushCaches() {}
    int GetSimulationCount() const { return m_SimulationCount; }

    // The ray (unit direction) against the shapes whose group bit is set in groups and that do not
    // have raycasting disabled. An infinite or huge distance is clipped to the scene's extent.
    Shape* RaycastClosestShape(const Vec3& origin, const Vec3& direction, ShapesType shapesType, RaycastHit& hit,
                               uint32_t groups, float maxDistance, uint32_t hintFlags) const;
    uint32_t RaycastAllShapes(const Vec3& origin, const Vec3& direction, RaycastReport& report,
                              ShapesType shapesType, uint32_t groups, float maxDistance, uint32_t hintFlags) const;
    // The shapes whose world box overlaps the box, at most maxShapes written into shapes; answers how
    // many overlap in all (which may be more than were written).
    uint32_t OverlapAABBShapes(const Bounds& box, ShapesType shapesType, uint32_t maxShapes, Shape** shapes,
                               uint32_t groups) const;

    // Null, with an error, when the description is refused.
    Controller* CreateCapsuleController(const CapsuleControllerDesc& desc);
    void ReleaseController(Controller& controller);
    uint32_t GetNbControllers() const { return static_cast<uint32_t>(m_Controllers.size()); }
    // The controller whose actor this is, else null.
    Controller* ControllerOfActor(const Actor& actor) const;

    // Null, with an error, when the description is refused.
    Cloth* CreateCloth(const ClothDesc& desc);
    void ReleaseCloth(Cloth& cloth);
    uint32_t GetNbCloths() const { return static_cast<uint32_t>(m_Cloths.size()); }
    const std::vector<Cloth*>& GetCloths() const { return m_Cloths; }

    struct Internal;
    Internal* GetInternal() const { return m_Internal; }

private:
    friend class Sdk;
    friend class Actor;
    friend class Shape;
    explicit Scene(const SceneDesc& desc);
    ~Scene();
    Internal* m_Internal;
    std::vector<Actor*> m_Actors;
    std::vector<Controller*> m_Controllers;
    std::vector<Joint*> m_Joints;
    std::vector<Cloth*> m_Cloths;
    std::vector<Joint*> m_BrokenJoints; // since the last fetch
    std::vector<float> m_BreakImpulses;
    std::vector<Material*> m_Materials; // by index; null for a free index
    uint32_t m_GroupCollision[32];
    uint32_t m_ActorGroupPairFlags[32][32];
    int m_SimulationCount = 0;
    ContactReport* m_ContactReport = nullptr;
    TriggerReport* m_TriggerReport = nullptr;
    JointBreakReport* m_JointBreakReport = nullptr;
    friend class Joint;
    // Makes the joint's Bullet constraint from its description again (none without a dynamic actor 0).
    void BindJoint(Joint& joint);
    void UnbindJoints(const Actor& actor);
    void PrepareJoints(float elapsedTime);
    // The wheels' suspension and tire impulses on their awake bodies, before the step.
    void StepWheels(float elapsedTime);
    void CollectBrokenJoints();
    // Each cloth's gravity and acceleration before the step, its results after it.
    void PrepareCloths(float elapsedTime);
    void FinishCloths(float elapsedTime);
    // Drops every cloth's pins to the actor's body before it goes.
    void DetachCloths(const Actor& actor);
};

class Sdk
{
public:
    // The one SDK; null (with an error on the stream) when one exists already.
    static Sdk* Create(Allocator& allocator, OutputStream& stream, const SdkDesc& desc);
    void Release();

    // A non-finite value or an unknown number is refused with an error.
    void SetParameter(int parameter, float value);
    float GetParameter(int parameter) const;

    Scene* CreateScene(const SceneDesc& desc);
    void ReleaseScene(Scene& scene);
    uint32_t GetNbScenes() const { return static_cast<uint32_t>(m_Scenes.size()); }

    // Null, with an error, for a stream that does not hold cooked data of the kind.
    ConvexMesh* CreateConvexMesh(Stream& stream);
    void ReleaseConvexMesh(ConvexMesh& mesh);
    TriangleMesh* CreateTriangleMesh(Stream& stream);
    void ReleaseTriangleMesh(TriangleMesh& mesh);
    uint32_t GetNbConvexMeshes() const { return m_ConvexMeshCount; }
    uint32_t GetNbTriangleMeshes() const { return m_TriangleMeshCount; }

    // Null, with an error, for an invalid description (see HeightField::LoadFromDesc).
    HeightField* CreateHeightField(const HeightFieldDesc& desc);
    void ReleaseHeightField(HeightField& field);
    uint32_t GetNbHeightFields() const { return m_HeightFieldCount; }

    // Null, with an error, for a stream that does not hold a cooked cloth mesh. A mesh still used
    // by a cloth is not released (an error says so).
    ClothMesh* CreateClothMesh(Stream& stream);
    void ReleaseClothMesh(ClothMesh& mesh);
    uint32_t GetNbClothMeshes() const { return m_ClothMeshCount; }

    CcdSkeleton* CreateCCDSkeleton(const SimpleTriangleMesh& mesh);
    void ReleaseCCDSkeleton(CcdSkeleton& skeleton);
    uint32_t GetNbCCDSkeletons() const { return m_SkeletonCount; }

private:
    Sdk(Allocator& allocator, OutputStream& stream);
    ~Sdk();
    float m_Parameters[kParamCount];
    std::vector<Scene*> m_Scenes;
    uint32_t m_SkeletonCount = 0;
    uint32_t m_ConvexMeshCount = 0;
    uint32_t m_TriangleMeshCount = 0;
    uint32_t m_HeightFieldCount = 0;
    uint32_t m_ClothMeshCount = 0;
};

// The SDK that exists, or null.
Sdk* GetSdk();

// The byte stream cooked meshes travel through: cooking stores, mesh creation reads. A read past
// the end leaves the destination as it was.
class Stream
{
public:
    virtual void ReadBuffer(void* buffer, uint32_t size) = 0;
    virtual Stream& StoreBuffer(const void* buffer, uint32_t size) = 0;
    uint32_t ReadDword()
    {
        uint32_t value = 0;
        ReadBuffer(&value, sizeof(value));
        return value;
    }
    Stream& StoreDword(uint32_t value) { return StoreBuffer(&value, sizeof(value)); }

protected:
    ~Stream() = default;
};

enum ConvexFlags : uint32_t
{
    kConvexComputeConvex = 4, // the points are any cloud: the hull is computed
};

struct ConvexMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t pointStrideBytes = 12;
    const void* points = nullptr;
    uint32_t flags = kConvexComputeConvex;
};

enum TriangleMeshFlags : uint32_t
{
    kMeshFlipNormals = 1,
    kMesh16BitIndices = 2,
};

struct TriangleMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
    float convexEdgeThreshold = 0.001f;
};

// Cooking writes our own format, read only by the mesh creation below (little-endian words):
//   convex: "CVX1", vertex count, plane count, the hull's vertices (x, y, z floats), its face
//           planes (nx, ny, nz, d floats with n . p <= d inside), its volume (float);
//   triangles: "TRI1", vertex count, triangle count, the vertices, the triangles (three 32-bit
//           vertex indices each, in the order Bullet numbers them: a hit's face index is the
//           triangle's position here).
// Hulls come from Bullet's btConvexHullComputer; a point set whose hull has no volume (all points
// equal, collinear or coplanar), a non-finite point, an index beyond the vertex count or a mesh
// without triangles fails with an error and writes nothing.
bool CookConvexMesh(const ConvexMeshDesc& desc, Stream& stream);
bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream);

// Cooked meshes, shared by the shapes made of them; made and released through the SDK.
class ConvexMesh
{
public:
    uint32_t GetNbVertices() const { return uint32_t(m_Points.size() / 3); }
    const float* GetVertices() const { return m_Points.data(); }
    uint32_t GetNbPlanes() const { return uint32_t(m_Planes.size() / 4); }
    const float* GetPlanes() const { return m_Planes.data(); }
    float GetVolume() const { return m_Volume; }

private:
    friend class Sdk;
    ConvexMesh() = default;
    std::vector<float> m_Points;
    std::vector<float> m_Planes;
    float m_Volume = 0.0f;
};

class TriangleMesh
{
public:
    uint32_t GetNbVertices() const { return uint32_t(m_Points.size() / 3); }
    uint32_t GetNbTriangles() const { return uint32_t(m_Triangles.size() / 3); }
    const float* GetVertices() const { return m_Points.data(); }
    const uint32_t* GetTriangles() const { return m_Triangles.data(); }
    struct Internal;
    Internal* GetInternal() const { return m_Internal; }

private:
    friend class Sdk;
    TriangleMesh() = default;
    ~TriangleMesh();
    std::vector<float> m_Points;
    std::vector<uint32_t> m_Triangles;
    Internal* m_Internal = nullptr;
};

// A skeleton's points and triangles as given. A body's solid shape that has one makes the body
// continuous: while the SDK's continuous-collision parameter is on, a step that moves it further
// than its motion threshold (the sphere's radius when the body's threshold is 0) is swept with a
// sphere of the skeleton's smallest half extent, so that it stops at a thin wall instead of
// passing it.
class CcdSkeleton
{
public:
    const std::vector<float>& GetPoints() const { return m_Points; }
    const std::vector<uint32_t>& GetTriangles() const { return m_Triangles; }
    // The smallest of the largest |x|, |y|, |z| of the points: the radius of the swept sphere.
    float GetSweptSphereRadius() const { return m_SweptSphereRadius; }

private:
    friend class Sdk;
    CcdSkeleton() = default;
    std::vector<float> m_Points;
    std::vector<uint32_t> m_Triangles;
    float m_SweptSphereRadius = 0.0f;
};

// Height fields: a grid of 16-bit heights that terrain shapes stand on. Sample (row, column) is the
// 32-bit word at column + row * columns of the description's samples (sampleStride bytes apart):
// the raw height in the low 16 bits, the materials of the cell's two triangles in bits 16-22 and
// 24-30, and the tessellation flag (bit 23). Rows run along x and columns along z; a cell whose
// corner sample carries the flag is split on its (row, column)-(row + 1, column + 1) diagonal.
enum HeightFieldFormat : uint32_t
{
    kHeightFieldS16TessellatedMaterials = 1,
};

struct HeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    uint32_t format = kHeightFieldS16TessellatedMaterials;
    uint32_t sampleStride = 4;
    const void* samples = nullptr;
    float convexEdgeThreshold = 0.0f;
    float verticalExtent = 0.0f;
    float thickness = 0.0f;
    uint32_t flags = 0;
};

class HeightField
{
public:
    static constexpr uint32_t kTessellationFlag = 0x800000u;

    // Reloads the samples in place: the object stays the same. An invalid description (fewer than
    // two rows or columns, no samples, a stride below 4, an unknown format, non-finite values) is
    // refused with an error and the samples before it are kept.
    bool LoadFromDesc(const HeightFieldDesc& desc);

    uint32_t GetNbRows() const { return m_Rows; }
    uint32_t GetNbColumns() const { return m_Columns; }
    uint32_t GetFormat() const { return m_Format; }
    float GetConvexEdgeThreshold() const { return m_ConvexEdgeThreshold; }
    float GetVerticalExtent() const { return m_VerticalExtent; }
    float GetThickness() const { return m_Thickness; }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetSample(uint32_t row, uint32_t column) const
    {
        return m_Samples[size_t(column) + size_t(row) * m_Columns];
    }
    int16_t GetHeight(uint32_t row, uint32_t column) const
    {
        return int16_t(GetSample(row, column) & 0xFFFFu);
    }
    // The material of the cell's first (bits 16-22) or second (bits 24-30) triangle.
    uint32_t GetTriangleMaterial(uint32_t row, uint32_t column, int triangle) const
    {
        return (GetSample(row, column) >> (triangle == 0 ? 16 : 24)) & 0x7Fu;
    }
    // Whether the cells are split on the (row, column)-(row + 1, column + 1) diagonal: the flag of
    // the first sample, which the terrain sets on every one.
    bool SplitsOnRisingDiagonal() const { return (m_Samples[0] & kTessellationFlag) != 0; }
    // Casts a ray straight down at grid coordinates (row, column as floats) and gives the raw height
    // of the surface hit; false outside the grid.
    bool RaycastDown(float row, float column, float& height) const;

    struct Internal;
    Internal* GetInternal() const { return m_Internal; }

private:
    friend class Sdk;
    HeightField() = default;
    ~HeightField();
    void RebuildShape();
    std::vector<uint32_t> m_Samples;
    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
    uint32_t m_Format = kHeightFieldS16TessellatedMaterials;
    float m_ConvexEdgeThreshold = 0.0f;
    float m_VerticalExtent = 0.0f;
    float m_Thickness = 0.0f;
    uint32_t m_Flags = 0;
    Internal* m_Internal = nullptr;
};

// Fuzz targets set this: a non-finite value that would have reached Bullet aborts the process
// instead of being refused, so a run proves none gets there.
void SetAbortOnNonFinite(bool abort);
} // namespace PhysicsKit
