// The native halves the managed math types read, and the layouts they share with the engine's math.

#include "Managed/Engine/Color.h"
#include "Managed/Engine/Color32.h"
#include "Managed/Engine/Mathf.h"
#include "Managed/Engine/Rect.h"
#include "Managed/Engine/Vector2.h"
#include "Managed/Engine/Vector3.h"
#include "Managed/Engine/Vector4.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Rect.h"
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
static_assert(kSameVectorLayout<ovrinengine::Color, ColorRGBAf> && offsetof(ovrinengine::Color, g) == offsetof(ColorRGBAf, g) &&
              offsetof(ovrinengine::Color, b) == offsetof(ColorRGBAf, b) && offsetof(ovrinengine::Color, a) == offsetof(ColorRGBAf, a));
static_assert(kSameVectorLayout<ovrinengine::Color32, ColorRGBA32> && offsetof(ovrinengine::Color32, g) == offsetof(ColorRGBA32, g) &&
              offsetof(ovrinengine::Color32, b) == offsetof(ColorRGBA32, b) &&
              offsetof(ovrinengine::Color32, a) == offsetof(ColorRGBA32, a));
static_assert(kSameVectorLayout<ovrinengine::Rect, Rectf> && offsetof(ovrinengine::Rect, m_YMin) == offsetof(Rectf, y) &&
              offsetof(ovrinengine::Rect, m_Width) == offsetof(Rectf, width) &&
              offsetof(ovrinengine::Rect, m_Height) == offsetof(Rectf, height));

namespace MathBindings
{
float GetDeltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::Mathf::Calls::get_deltaTime>(&GetDeltaTime),
};
}
