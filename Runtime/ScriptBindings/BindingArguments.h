#pragma once
// What every binding does with its managed arguments and results: the engine object behind a
// receiver (raising NullReferenceException for none), an engine string from a managed one, and the
// bridge's untyped results as the managed classes the bridge made them of.

#include "Managed/Engine/InternalCall.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Managed.h"

#include <string>
#include <vector>

// A managed Boolean argument (any byte but 0 is true), read as a bool.
using ManagedBoolean = ovrinengine::ManagedBoolean;

inline ScriptingObject* Wrapper(TavrecObjectHeader* managed)
{
    return ToScriptingObject(managed);
}

template <class T> [[gnu::always_inline]] inline T& Self(TavrecObjectHeader* managed)
{
    return *ScriptingWrapperToOrThrow<T>(Wrapper(managed));
}

// A by-address value is the caller's local, never null from managed code; refused when it is.
template <class T> T& Value(T* value)
{
    if (value == nullptr)
        ScriptingThrowNullReference(nullptr);
    return *value;
}

inline std::string Text(TavrecString* string)
{
    return ScriptingStringToUtf8(string);
}

// A wrapper the bridge made of managed class T (or of a class derived from it), or null.
template <class T> T* ManagedAs(ScriptingObject* wrapper)
{
    return static_cast<T*>(ToManagedObject(wrapper));
}

// The managed wrapper of an engine object as managed class T (made when missing), or null.
template <class T> T* WrapperOf(Object* object)
{
    return ManagedAs<T>(ObjectToScriptingWrapper(object));
}

// An array the bridge made of element class T.
template <class T> tavrec::vm::ArrayOf<tavrec::vm::Ref<T>>* ManagedArrayOf(TavrecArray* array)
{
    return static_cast<tavrec::vm::ArrayOf<tavrec::vm::Ref<T>>*>(array);
}

// A new managed string of an engine text, all its bytes (a zero byte included).
TavrecString* ManagedText(const std::string& text);

// The class of a type argument that must not be null: a null type raises NullReferenceException
// "(null)" before anything else is looked at.
inline TavrecClass* ClassOfRequiredType(tavrec::vm::corlib::SystemType* type)
{
    if (type == nullptr)
        ScriptingThrowNullReferenceFormat("(null)");
    return tavrec::api::ClassFromSystemType(type);
}

// A new array of the engine API's Object class holding the objects' wrappers in order (null for an
// object without one).
inline tavrec::vm::ArrayOf<tavrec::vm::Ref<ovrinengine::Object>>* ObjectsAsManagedArray(const std::vector<Object*>& objects)
{
    std::vector<ScriptingObject*> wrappers;
    wrappers.reserve(objects.size());
    for (Object* object : objects)
        wrappers.push_back(ObjectToScriptingWrapper(object));
    return ManagedArrayOf<ovrinengine::Object>(ScriptingArrayFromWrappers(
        wrappers.data(), static_cast<int32_t>(wrappers.size()), GetCommonScriptingClasses().engineObject));
}
