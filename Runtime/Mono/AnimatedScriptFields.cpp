/*
 * Gives the animation binding cache four functions for animating object references held in script
 * fields. ManagedInstance yields the instance and its class, ObjectField turns a field name into
 * an offset and a native class ID, and ReadReference and WriteReference then work on the address
 * of such a field. No state is kept here.
 */
#include "Runtime/Mono/AnimatedScriptFields.h"

#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/Serialization/ScriptArrayConversion.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "libtavrec/api/RuntimeApi.h"

static_assert(MonoScript::kClassID == kMonoScriptClassID);

namespace
{
// The two outputs are written only on success; null means no behaviour, no bound instance or no
// managed class.
char* ManagedInstance(Object& behaviour, const void*& scriptClass, size_t& instanceSize)
{
    auto* script = ObjectCast<MonoBehaviour>(&behaviour);
    const ScriptingClass* record = script != nullptr && script->IsInstanceBound() ? script->GetInstanceClass() : nullptr;
    if (record == nullptr || record->managed == nullptr)
        return nullptr;
    scriptClass = record->managed;
    instanceSize = size_t(tavrec::api::ClassInstanceSize(record->managed));
    return reinterpret_cast<char*>(ToManagedObject(script->GetInstance()));
}

// Searches from the instance's own class up through its parents, and the first field of that name
// decides. If it has an unsuitable type the answer is false, even when a parent declares a
// suitable field of the same name.
bool ObjectField(const void* scriptClass, const char* name, int32_t& offset, int32_t& classID)
{
    for (auto* klass = static_cast<const TavrecClass*>(scriptClass); klass != nullptr; klass = tavrec::api::ClassParent(klass))
        if (const TavrecField* field = tavrec::api::ClassFieldByName(klass, name))
        {
            TavrecClass* fieldClass = tavrec::api::ClassFromType(tavrec::api::FieldType(field));
            const int fieldClassID = fieldClass != nullptr ? ScriptingClassToNativeClassID(fieldClass) : -1;
            // Behaviours' references are no engine objects an animation can pick by instance ID.
            if (fieldClassID == 0 || fieldClassID == -1 || fieldClassID == kMonoBehaviourClassID)
                return false;
            offset = tavrec::api::FieldOffset(field);
            classID = fieldClassID;
            return true;
        }
    return false;
}

int32_t ReadReference(const void* field)
{
    return ScriptingWrapperInstanceID(*static_cast<TavrecObjectHeader* const*>(field));
}

// True only when the stored reference changes, so writing the same wrapper twice gives true, then
// false. ID 0 skips the lookup and stores null.
bool WriteReference(void* field, int32_t instanceID, int32_t classID)
{
    TavrecObjectHeader* wrapper = nullptr;
    if (instanceID != 0)
    {
        // A key naming an object of another class leaves the field as it was.
        Object* object = Object::FindOrLoadByInstanceID(instanceID);
        if (object == nullptr || !IsDerivedFromClassID(object->GetClassID(), classID))
            return false;
        wrapper = InstanceIDToScriptingWrapper(instanceID, 0, nullptr, "");
        if (wrapper == nullptr)
            return false;
    }
    TavrecObjectHeader*& stored = *static_cast<TavrecObjectHeader**>(field);
    const bool changed = stored != wrapper;
    stored = wrapper;
    return changed;
}
}

void InstallAnimatedScriptFieldHooks()
{
    // The hooks are filled by position, so this order must match the members of the hook
    // structure.
    GetScriptFieldHooks() = {&ManagedInstance, &ObjectField, &ReadReference, &WriteReference};
}
