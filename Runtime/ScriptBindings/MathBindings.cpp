// The native halves the managed math types read, and the layouts they share with the engine's math.

#include "Managed/Engine/Color.h"
#include "Managed/Engine/Color32.h"
#include "Managed/Engine/Mathf.h"
#include "Managed/Engine/Quaternion.h"
#include "Managed/Engine/Rect.h"
#include "Managed/Engine/Vector2.h"
#include "Managed/Engine/Vector3.h"
#include "Managed/Engine/Vector4.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <bit>
#include <cstddef>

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

namespace MathBindings
{
// No time manager (a program that never started the player's managers): no time has passed.
float GetDeltaTime()
{
    const TimeManager* time = PeekTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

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

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Mathf::Calls::get_deltaTime>(&GetDeltaTime),
    Bind<ManagedQuaternion::Calls::INTERNAL_CALL_Slerp>(&Slerp),
    Bind<ManagedQuaternion::Calls::INTERNAL_CALL_Inverse>(&Inverse),
    Bind<ManagedQuaternion::Calls::INTERNAL_CALL_Internal_FromEulerRad>(&FromEulerRad),
};
}
