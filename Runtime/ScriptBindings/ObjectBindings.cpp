// The native halves of OvrinEngine.Object and OvrinEngine.Resources.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/Mono/ScriptableObjects.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace ObjectBindings
{
using ovrinengine::Object;
using tavrec::vm::corlib::SystemType;

void Destroy(Object* target, float delay)
{
    DestroyObjectFromScript(ScriptingObjectGetInstanceID(Wrapper(target)), delay);
}

void DestroyImmediate(Object* target)
{
    DestroyObjectNow(ScriptingWrapperTo<::Object>(Wrapper(target)));
}

tavrec::vm::ArrayOf<tavrec::vm::Ref<Object>>* FindObjectsOfType(SystemType* type)
{
    return ManagedArrayOf<Object>(FindObjectsOfTypeFromScript(type, kFindActiveSceneObjects));
}

const ScriptBindingList s_Bindings{
    Bind<Object::Calls::Destroy>(&Destroy),
    Bind<Object::Calls::DestroyImmediate>(&DestroyImmediate),
    Bind<Object::Calls::FindObjectsOfType>(&FindObjectsOfType),
};
}

namespace ResourcesBindings
{
using ovrinengine::Resources;

tavrec::vm::ArrayOf<tavrec::vm::Ref<ovrinengine::Object>>*
FindObjectsOfTypeAll(tavrec::vm::corlib::SystemType* type)
{
    return ManagedArrayOf<ovrinengine::Object>(FindObjectsOfTypeFromScript(type, kFindAllObjects));
}

const ScriptBindingList s_Bindings{Bind<Resources::Calls::FindObjectsOfTypeAll>(&FindObjectsOfTypeAll)};
}
