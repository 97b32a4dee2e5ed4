// The native halves of OvrinEngine.Object (DontDestroyOnLoad aside: its engine half is the player's
// level loading, PlatformBindings) and OvrinEngine.Resources, and the loader of the built-in
// resources the bindings read.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptableObjects.h"
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "libtavrec/api/RuntimeApi.h"

#include <bit>

namespace ObjectBindings
{
using ovrinengine::Object;
using tavrec::vm::corlib::SystemType;

// Both operands go in as wrappers, not as native objects resolved by Self, so the rule for null
// and destroyed references is left to ScriptReferencesEqual.
bool CompareBaseObjectsInternal(Object* lhs, Object* rhs)
{
    return ::Object::ScriptReferencesEqual(Wrapper(lhs), Wrapper(rhs));
}

Object* Internal_CloneSingle(Object* data)
{
    // Self resolves the source before CloneObject runs, so a null or destroyed one raises with
    // nothing cloned.
    return ManagedAs<Object>(ObjectToScriptingWrapper(CloneObject(Self<::Object>(data))));
}

Object* INTERNAL_CALL_Internal_InstantiateSingle(Object* data, ovrinengine::Vector3* position,
                                                 ovrinengine::Quaternion* rotation)
{
    ::Object& source = Self<::Object>(data);
    // bit_cast compiles when both types have the same size and are trivially copyable. It does not
    // check field order, so the managed and native vectors and quaternions must list their
    // components in the same order.
    return ManagedAs<Object>(ObjectToScriptingWrapper(
        InstantiateObjectAt(source, std::bit_cast<Vector3f>(*position), std::bit_cast<Quaternionf>(*rotation))));
}

void Destroy(Object* target, float delay)
{
    // The object is named by its instance ID, so the delayed request is not handed a native
    // pointer.
    DestroyObjectFromScript(ScriptingObjectGetInstanceID(Wrapper(target)), delay);
}

// The engine destroys assets only when asked from its own tools: the flag is not used here.
void DestroyImmediate(Object* target, ManagedBoolean)
{
    DestroyObjectNow(ScriptingWrapperTo<::Object>(Wrapper(target)));
}

TavrecString* get_name(Object* self)
{
    return ScriptingStringNew(Self<::Object>(self).GetName());
}

void set_name(Object* self, TavrecString* value)
{
    ::Object& object = Self<::Object>(self);
    // The temporary string made by Text lives to the end of this statement, so the pointer is
    // valid for the length of the SetName call and no longer.
    object.SetName(Text(value).c_str());
}

void set_hideFlags(Object* self, ovrinengine::HideFlags value)
{
    Self<::Object>(self).SetHideFlags(static_cast<unsigned>(value));
}

TavrecString* ToString(Object* self)
{
    std::string text;
    // Unlike get_name this does not go through Self, which leaves a null or destroyed object for
    // ToDisplayString to describe.
    ToDisplayString(text, ScriptingWrapperTo<::Object>(Wrapper(self)));
    return ScriptingStringNew(text.c_str());
}

tavrec::vm::ArrayOf<tavrec::vm::Ref<Object>>* FindObjectsOfType(SystemType* type)
{
    return ManagedArrayOf<Object>(FindObjectsOfTypeFromScript(type, kFindActiveSceneObjects));
}

// A new native half needs a row here as well as its definition.
const ScriptBindingList s_Bindings{
    Bind<Object::Calls::CompareBaseObjectsInternal>(&CompareBaseObjectsInternal),
    Bind<Object::Calls::Internal_CloneSingle>(&Internal_CloneSingle),
    Bind<Object::Calls::INTERNAL_CALL_Internal_InstantiateSingle>(&INTERNAL_CALL_Internal_InstantiateSingle),
    Bind<Object::Calls::Destroy>(&Destroy),
    Bind<Object::Calls::DestroyImmediate>(&DestroyImmediate),
    Bind<Object::Calls::FindObjectsOfType>(&FindObjectsOfType),
    Bind<Object::Calls::get_name>(&get_name),
    Bind<Object::Calls::set_name>(&set_name),
    Bind<Object::Calls::set_hideFlags>(&set_hideFlags),
    Bind<Object::Calls::ToString>(&ToString),
};
}
