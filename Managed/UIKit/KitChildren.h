#pragma once
// The children a grid or a table lays out: active ones only when asked, in child order or in the
// ordinal order of their names.

#include "Managed/ClassLibrary/CollectionAliases.h"
#include "libtavrec/vm/GeneratedClass.h"
#include "Managed/Engine/EngineAssembly.tav.h"

namespace uikit
{
tavrec::vm::Ref<tavrec::vm::corlib::List<tavrec::vm::Ref<ovrinengine::Transform>>>
ChildrenInOrder(tavrec::vm::Ref<ovrinengine::Transform> parent, bool activeOnly, bool byName);
}
