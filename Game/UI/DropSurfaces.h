#pragma once
// The tags by which the draggable cards tell what they were dropped on: a card, or a surface a
// card can be laid on directly.

#include "Game/UI/Common/TipText.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/vm/Exception.h"

#include <string>

namespace gameui
{
inline constexpr const char* kDropRootTag = "Drag and Drop Root";
inline constexpr const char* kDropItemTag = "Drag and Drop Item";

// The surface's tag name; empty for no surface or a tag without a name.
inline std::string DropSurfaceTag(tavrec::vm::Ref<ovrinengine::GameObject> surface)
{
    if (!ovrinengine::Object::op_Implicit(surface))
        return std::string();
    try
    {
        return Utf8Of(surface->get_tag());
    }
    catch (const TavrecExceptionWrapper&)
    {
        return std::string();
    }
}
}
