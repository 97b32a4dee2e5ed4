// The native halves the managed math types read, and the layouts they share with the engine's math.

#include "Managed/Engine/Math/Bounds.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Color32.h"
#include "Managed/Engine/Math/LayerMask.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Plane.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Math/Vector4.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Ray.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/LookRotation.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <string>

// Value types cross to the engine by pointer: each managed vector is laid out as its engine twin.
template <class Managed, class Native> constexpr bool kSameVectorLayout =
    sizeof(Managed) == sizeof(Native) && alignof(Managed) == alignof(Native);
static_assert(kSameVectorLayout<ovrinengine::Vector2, Vector2f> && offsetof(ovrinengine::Vector2, y) == offsetof(Vector2f, y));
static_assert(kSameVectorLayout<ovrinengine::Vector3, Vector3f> && offsetof(ovrinengine::Vector3, y) == offsetof(Vector3f, y) &&
              offsetof(ovrinengine::Vector3, z) == offsetof(Vector3f, z));
static_assert(kSameVectorLayout<ovrinengine::Vector4, Vector4f> && offsetof(ovrinengine::Vector4, z) == offsetof(Vector4f, z) &&
              offsetof(ovrinengine::Vector4, w) == offsetof(Vector4f, w));
static_assert(kSameVectorLayout<ovrinengine::Color, ColorRGBAf> && offsetof(ovrinengine::Color, g) == offsetof(ColorRGBAf, g) &&
              offsetof(ovrinengine::Color, b) == offsetof(ColorRGBAf, b) && offsetof(ovrinengine::Color, a) == offsetof(ColorRGBAf, a));
static_assert(kSameVectorLayout<ovrinengine::Color32, ColorRGBA32> && offsetof(ovrinengine::Color32, g) == offsetof(ColorRGBA32, g) &&
              offsetof(ovrinengine::Color32, b) == offsetof(ColorRGBA32, b) &&
              offsetof(ovrinengine::Color32, a) == offsetof(ColorRGBA32, a));
static_assert(kSameVectorLayout<ovrinengine::Quaternion, Quaternionf> && offsetof(ovrinengine::Quaternion, y) == offsetof(Quaternionf, y) &&
              offsetof(ovrinengine::Quaternion, z) == offsetof(Quaternionf, z) &&
              offsetof(ovrinengine::Quaternion, w) == offsetof(Quaternionf, w));
static_assert(kSameVectorLayout<ovrinengine::Rect, Rectf> && offsetof(ovrinengine::Rect, m_YMin) == offsetof(Rectf, y) &&
              offsetof(ovrinengine::Rect, m_Width) == offsetof(Rectf, width) &&
              offsetof(ovrinengine::Rect, m_Height) == offsetof(Rectf, height));
// Column after column, as the engine's matrix stores its sixteen floats.
static_assert(sizeof(ovrinengine::Matrix4x4) == sizeof(Matrix4x4f) && alignof(ovrinengine::Matrix4x4) == alignof(Matrix4x4f) &&
              offsetof(ovrinengine::Matrix4x4, m10) == sizeof(float) * 1 && offsetof(ovrinengine::Matrix4x4, m01) == sizeof(float) * 4 &&
              offsetof(ovrinengine::Matrix4x4, m13) == sizeof(float) * 13 && offsetof(ovrinengine::Matrix4x4, m33) == sizeof(float) * 15);
// Centre, then extents; origin, then direction; normal, then distance.
static_assert(kSameVectorLayout<ovrinengine::Bounds, AABB> && offsetof(ovrinengine::Bounds, m_Center) == offsetof(AABB, m_Center) &&
              offsetof(ovrinengine::Bounds, m_Extents) == offsetof(AABB, m_Extent));
static_assert(kSameVectorLayout<ovrinengine::Ray, Ray> && offsetof(ovrinengine::Ray, m_Origin) == offsetof(Ray, origin) &&
              offsetof(ovrinengine::Ray, m_Direction) == offsetof(Ray, direction));
static_assert(kSameVectorLayout<ovrinengine::Plane, Plane> && offsetof(ovrinengine::Plane, m_Normal) == offsetof(Plane, normal) &&
              offsetof(ovrinengine::Plane, m_Distance) == offsetof(Plane, distance));
// The mask crosses as the engine's 32-bit layer bits.
static_assert(sizeof(ovrinengine::LayerMask) == sizeof(uint32_t) && offsetof(ovrinengine::LayerMask, m_Mask) == 0);

namespace MathBindings
{
using ManagedQuaternion = ovrinengine::Quaternion;

ManagedQuaternion ToManaged(const Quaternionf& q)
{
    return std::bit_cast<ManagedQuaternion>(q);
}

ManagedQuaternion Slerp(ManagedQuaternion* from, ManagedQuaternion* to, float t)
{
    // Below 0 takes 0, else the smaller of 1 and t: a NaN t takes 1.
    t = t < 0.0f ? 0.0f : (t < 1.0f ? t : 1.0f);
    return ToManaged(QuaternionSlerp(std::bit_cast<Quaternionf>(*from), std::bit_cast<Quaternionf>(*to), t));
}
ManagedQuaternion Inverse(ManagedQuaternion* rotation)
{
    return {-rotation->x, -rotation->y, -rotation->z, rotation->w};
}
ManagedQuaternion FromEulerRad(ovrinengine::Vector3* euler)
{
    return ToManaged(QuaternionFromEuler(std::bit_cast<Vector3f>(*euler)));
}

// The frame of forward and upwards (an up along forward is ignored); a zero forward is logged and
// leaves the identity.
ManagedQuaternion LookRotation(ovrinengine::Vector3* forward, ovrinengine::Vector3* upwards)
{
    Quaternionf result = Quaternionf::identity;
    if (!LookRotationOrShortestArc(std::bit_cast<Vector3f>(*forward), std::bit_cast<Vector3f>(*upwards), result))
        LogString("Look rotation viewing vector is zero");
    return ToManaged(result);
}

// Normalised first; a rotation shorter than 1e-5 counts as the identity.
ovrinengine::Vector3 ToEulerRad(ManagedQuaternion* rotation)
{
    const Quaternionf q = std::bit_cast<Quaternionf>(*rotation);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    Vector3f euler;
    QuaternionToEuler(length < 1e-5f ? Quaternionf::identity : q / length, euler);
    return std::bit_cast<ovrinengine::Vector3>(euler);
}

using ManagedMatrix = ovrinengine::Matrix4x4;

const Matrix4x4f& ToEngine(const ManagedMatrix* m)
{
    return *reinterpret_cast<const Matrix4x4f*>(m);
}
Matrix4x4f& ToEngine(ManagedMatrix* m)
{
    return *reinterpret_cast<Matrix4x4f*>(m);
}
ManagedMatrix ToManaged(const Matrix4x4f& m)
{
    return std::bit_cast<ManagedMatrix>(m);
}

// Its success is not reported: a singular matrix inverts to zeros. The inverse is written straight
// into the returned matrix (the inversion reads all of m before it writes), with no copies between.
ManagedMatrix MatrixInverse(ManagedMatrix* m)
{
    ManagedMatrix result;
    ToEngine(m).InvertGeneral(ToEngine(&result));
    return result;
}
ManagedMatrix MatrixTranspose(ManagedMatrix* m)
{
    Matrix4x4f result = ToEngine(m);
    return ToManaged(result.Transpose());
}
// dest may be inMatrix: the inversion reads all of it before it writes.
bool MatrixInvert(ManagedMatrix* inMatrix, ManagedMatrix* dest)
{
    return ToEngine(inMatrix).InvertGeneral(ToEngine(dest));
}
bool MatrixIsIdentity(ManagedMatrix* self)
{
    return ToEngine(self).IsIdentity(1e-5f);
}
ManagedMatrix MatrixTRS(ovrinengine::Vector3* pos, ManagedQuaternion* q, ovrinengine::Vector3* s)
{
    Matrix4x4f result;
    result.SetTRS(std::bit_cast<Vector3f>(*pos), std::bit_cast<Quaternionf>(*q), std::bit_cast<Vector3f>(*s));
    return ToManaged(result);
}
ManagedMatrix MatrixOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    return ToManaged(result.SetOrtho(left, right, bottom, top, zNear, zFar));
}
ManagedMatrix MatrixPerspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    return ToManaged(result.SetPerspective(fov, aspect, zNear, zFar));
}

const AABB& ToEngine(const ovrinengine::Bounds* bounds)
{
    return *reinterpret_cast<const AABB*>(bounds);
}
bool BoundsContains(ovrinengine::Bounds* m, ovrinengine::Vector3* point)
{
    return ToEngine(m).Contains(std::bit_cast<Vector3f>(*point));
}
float BoundsSqrDistance(ovrinengine::Bounds* m, ovrinengine::Vector3* point)
{
    return SqrDistancePointAABB(std::bit_cast<Vector3f>(*point), ToEngine(m));
}
// distance is written only for a hit.
bool BoundsIntersectRay(ovrinengine::Ray* ray, ovrinengine::Bounds* bounds, float* distance)
{
    return IntersectRayAABB(std::bit_cast<Ray>(*ray), ToEngine(bounds), *distance);
}

// Outside 0 to 31 (negative numbers too, compared unsigned) the table logs and answers "".
TavrecString* LayerToName(int32_t layer)
{
    return ScriptingStringNew(std::string(TagManager::LayerToName(static_cast<uint32_t>(layer))).c_str());
}
// A null name is the empty name.
int32_t NameToLayer(TavrecString* layerName)
{
    return TagManager::NameToLayer(ScriptingStringToUtf8(layerName));
}

const ScriptBindingList s_Bindings{
    Bind<ManagedQuaternion::Calls::INTERNAL_CALL_Slerp>(&Slerp),
    Bind<ManagedQuaternion::Calls::INTERNAL_CALL_Inverse>(&Inverse),
    Bind<ManagedQuaternion::Calls::INTERNAL_CALL_Internal_FromEulerRad>(&FromEulerRad),
    Bind<ManagedQuaternion::Calls::INTERNAL_CALL_LookRotation>(&LookRotation),
    Bind<ManagedQuaternion::Calls::INTERNAL_CALL_Internal_ToEulerRad>(&ToEulerRad),
    Bind<ManagedMatrix::Calls::INTERNAL_CALL_Inverse>(&MatrixInverse),
    Bind<ManagedMatrix::Calls::INTERNAL_CALL_Transpose>(&MatrixTranspose),
    Bind<ManagedMatrix::Calls::INTERNAL_CALL_Invert>(&MatrixInvert),
    Bind<ManagedMatrix::Calls::get_isIdentity>(&MatrixIsIdentity),
    Bind<ManagedMatrix::Calls::INTERNAL_CALL_TRS>(&MatrixTRS),
    Bind<ManagedMatrix::Calls::Ortho>(&MatrixOrtho),
    Bind<ManagedMatrix::Calls::Perspective>(&MatrixPerspective),
    Bind<ovrinengine::Bounds::Calls::INTERNAL_CALL_Internal_Contains>(&BoundsContains),
    Bind<ovrinengine::Bounds::Calls::INTERNAL_CALL_Internal_SqrDistance>(&BoundsSqrDistance),
    Bind<ovrinengine::Bounds::Calls::INTERNAL_CALL_Internal_IntersectRay>(&BoundsIntersectRay),
    Bind<ovrinengine::LayerMask::Calls::LayerToName>(&LayerToName),
    Bind<ovrinengine::LayerMask::Calls::NameToLayer>(&NameToLayer),
};
}
