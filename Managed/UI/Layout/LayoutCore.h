#pragma once
// LayoutRebuilder's bodies (a value type's, inline), from LayoutCore.tav; the passes are out of
// line in LayoutCore.cpp.

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Math/ManagedFloat.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/UI/Layout/LayoutCore.tav.h"

namespace ovrinengine::ui
{
// A vector's component on a layout axis: 0 horizontal, 1 vertical.
inline float AxisOf(const Vector2& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

inline void LayoutRebuilder::CtorBody(tavrec::vm::Ref<RectTransform> controller)
{
    m_ToRebuild = controller;
}

inline void LayoutRebuilder::RebuildBody(CanvasUpdate executing)
{
    if (executing != CanvasUpdate::Layout)
        return;
    // Each pass reads the root again: a callback may have destroyed it.
    PerformLayoutCalculation(m_ToRebuild, 0);
    PerformLayoutControl(m_ToRebuild, 0);
    PerformLayoutCalculation(m_ToRebuild, 1);
    PerformLayoutControl(m_ToRebuild, 1);
}

inline tavrec::vm::Ref<Transform> LayoutRebuilder::get_transformBody()
{
    return tavrec::vm::Ref<Transform>(m_ToRebuild.Get());
}

inline bool LayoutRebuilder::IsDestroyedBody()
{
    return !Object::op_Implicit(m_ToRebuild);
}

inline bool LayoutRebuilder::EqualsBody(TavrecObjectHeader* other)
{
    // The other root read in place in its box, which other keeps alive.
    return Unboxed<LayoutRebuilder>(other) != nullptr && Unboxed<LayoutRebuilder>(other)->m_ToRebuild.Get() == m_ToRebuild.Get();
}

inline int32_t LayoutRebuilder::GetHashCodeBody()
{
    return m_ToRebuild.Get() == nullptr ? 0 : m_ToRebuild->GetHashCode();
}

inline TavrecString* LayoutRebuilder::ToStringBody()
{
    tavrec::vm::StringRef root = m_ToRebuild.Get() == nullptr ? nullptr : m_ToRebuild->ToString();
    return tavrec::vm::corlib::Concat({u"(Layout Rebuilder for) "_managed, root.Get()});
}
}
