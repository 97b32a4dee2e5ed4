#pragma once
// What script field serialization needs from the scripting bridge: the managed classes it
// recognises by identity, the images of the script assemblies, and the two lookups between engine
// objects and their managed wrappers. The bridge fills them once the script assemblies are open;
// tests fill them with classes of their own.

#include <cstdint>
#include <vector>

struct TavrecClass;
struct TavrecImage;
struct TavrecMethod;
struct TavrecObjectHeader;

struct ScriptSerializationClasses
{
    // Engine math types, serialized as their plain fields (namespace OvrinEngine).
    TavrecClass* vector2 = nullptr;
    TavrecClass* vector3 = nullptr;
    TavrecClass* vector4 = nullptr;
    TavrecClass* rect = nullptr;
    TavrecClass* quaternion = nullptr;
    TavrecClass* matrix4x4 = nullptr;
    TavrecClass* bounds = nullptr;
    TavrecClass* color = nullptr;
    TavrecClass* color32 = nullptr;
    TavrecClass* layerMask = nullptr;
    // Engine value types whose data lives in a native object behind the wrapper.
    TavrecClass* animationCurve = nullptr;
    TavrecClass* gradient = nullptr;
    TavrecClass* rectOffset = nullptr;
    TavrecClass* guiStyle = nullptr;
    // The engine's Object (fields of classes derived from it are object references) and the two
    // bases where a script class's own fields begin.
    TavrecClass* engineObject = nullptr;
    TavrecClass* monoBehaviour = nullptr;
    TavrecClass* scriptableObject = nullptr;
    // Attributes and the callback interface.
    TavrecClass* serializeField = nullptr;
    TavrecClass* serializePrivateVariables = nullptr;
    TavrecClass* serializationCallbackReceiver = nullptr;
    const TavrecMethod* onBeforeSerialize = nullptr;
    const TavrecMethod* onAfterDeserialize = nullptr;
    // Only classes of these images nest as serializable classes.
    std::vector<const TavrecImage*> scriptImages;
};

struct ScriptWrapperLookups
{
    // The wrapper of the engine object with this instance ID, loading the object when needed; null
    // for 0 and for an object that can be neither found nor loaded.
    TavrecObjectHeader* (*instanceIDToWrapper)(int32_t instanceID, uint32_t transferOptions) = nullptr;
    // The instance ID a wrapper stands for (also after its object was destroyed); 0 for null.
    int32_t (*wrapperInstanceID)(TavrecObjectHeader* wrapper) = nullptr;
};

// Set at scripting start-up, before any script instance is transferred; command lists built
// before keep the classes they saw.
void SetScriptSerializationClasses(const ScriptSerializationClasses& classes);
const ScriptSerializationClasses& GetScriptSerializationClasses();
void SetScriptWrapperLookups(const ScriptWrapperLookups& lookups);
const ScriptWrapperLookups& GetScriptWrapperLookups();
