// The native halves the managed math types read, and the layouts they share with the engine's math.

#include "Managed/Engine/Mathf.h"
#include "Managed/Engine/Vector2.h"
#include "Managed/Engine/Vector3.h"
#include "Managed/Engine/Vector4.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cstddef>

// Value types cross to the engine by pointer: each managed vector is laid out as its engine twin.
template <class Managed, class Native> constexpr bool kSameVectorLayout =
    sizeof(Managed) == sizeof(Native) && alignof(Managed) == alignof(Native);
static_assert(kSameVectorLayout<ovrinengine::Vector2, Vector2f> && offsetof(ovrinengine::Vector2, y) == offsetof(Vector2f, y));
static_assert(kSameVectorLayout<ovrinengine::Vector3, Vector3f> && offsetof(ovrinengine::Vector3, y) == offsetof(Vector3f, y) &&
              offsetof(ovrinengine::Vector3, z) == offsetof(Vector3f, z));
static_assert(kSameVectorLayout<ovrinengine::Vector4, Vector4f> && offsetof(ovrinengine::Vector4, z) == offsetof(Vector4f, z) &&
              offsetof(ovrinengine::Vector4, w) == offsetof(Vector4f, w));

namespace MathBindings
{
// No time manager (a program that never started the player's managers): no time has passed.
float GetDeltaTime()
{
    const TimeManager* time = PeekTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Mathf::Calls::get_deltaTime>(&GetDeltaTime),
};
}
