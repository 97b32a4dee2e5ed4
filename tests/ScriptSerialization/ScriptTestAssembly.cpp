/*
 * Connects the script serializer to the test assembly. It hands over the classes the serializer
 * has to recognise, and two functions that translate between instance IDs and wrappers through one
 * table. Installing them has to come before any pass; afterwards, registering or forgetting a
 * wrapper changes what a stored ID resolves to. The table is shared by all tests in the process,
 * so an entry stays until it is replaced or forgotten.
 */
#include "tests/ScriptSerialization/ScriptTestAssembly.h"

#include "libtavrec/gc/ScannedContainers.h"

namespace scripttest
{
namespace
{
tavrec::gc::ScannedMap<int32_t, Object*>& Wrappers()
{
    // A container the collector scans, because the table may hold the only reference to a wrapper:
    // tests often drop the pointer that registration returns.
    static tavrec::gc::ScannedMap<int32_t, Object*> wrappers;
    return wrappers;
}

TavrecObjectHeader* LookUpWrapper(int32_t instanceID, uint32_t)
{
    // Uses find, since indexing would add a null entry for each unknown ID.
    auto found = Wrappers().find(instanceID);
    return found != Wrappers().end() ? found->second : nullptr;
}

int32_t WrapperInstanceID(TavrecObjectHeader* wrapper)
{
    return static_cast<Object*>(wrapper)->instanceID;
}
}

// The callbacks only count, which lets a test see whether and how often a pass ran them.
void Everything::OnBeforeSerializeBody()
{
    ++beforeCount;
}
void Everything::OnAfterDeserializeBody()
{
    ++afterCount;
}

const char* const kLongClassName = "AnEngineObjectClassWhoseNameRunsOnAndOnPastEveryFixedBufferThatAReferenceTypeNameMightHaveBeen"
                                   "WrittenIntoOnceUponATimeAndThenSomeMoreJustToBeSure";

ScriptSerializationClasses TestSerializationClasses()
{
    ScriptSerializationClasses classes;
    classes.vector2 = ClassOf<ovrinengine::Vector2>();
    classes.vector3 = ClassOf<ovrinengine::Vector3>();
    classes.vector4 = ClassOf<ovrinengine::Vector4>();
    classes.rect = ClassOf<ovrinengine::Rect>();
    classes.quaternion = ClassOf<ovrinengine::Quaternion>();
    classes.matrix4x4 = ClassOf<ovrinengine::Matrix4x4>();
    classes.bounds = ClassOf<ovrinengine::Bounds>();
    classes.color = ClassOf<ovrinengine::Color>();
    classes.color32 = ClassOf<ovrinengine::Color32>();
    classes.layerMask = ClassOf<ovrinengine::LayerMask>();
    classes.animationCurve = ClassOf<ovrinengine::AnimationCurve>();
    classes.gradient = ClassOf<ovrinengine::Gradient>();
    classes.rectOffset = ClassOf<ovrinengine::RectOffset>();
    classes.guiStyle = ClassOf<ovrinengine::GUIStyle>();
    classes.engineObject = ClassOf<Object>();
    classes.monoBehaviour = ClassOf<MonoBehaviour>();
    classes.scriptableObject = ClassOf<ScriptableObject>();
    classes.serializeField = ClassOf<SerializeField>();
    classes.serializePrivateVariables = ClassOf<SerializePrivateVariables>();
    classes.serializationCallbackReceiver = ClassOf<ISerializationCallbackReceiver>();
    classes.onBeforeSerialize = &MethodRecord<&ISerializationCallbackReceiver::OnBeforeSerializeBody>::record;
    classes.onAfterDeserialize = &MethodRecord<&ISerializationCallbackReceiver::OnAfterDeserializeBody>::record;
    // The test assembly's image is the only one listed as holding scripts.
    classes.scriptImages = {ScriptTestAssembly().GetImage()};
    return classes;
}

void InstallTestScriptSerialization()
{
    SetScriptSerializationClasses(TestSerializationClasses());
    ScriptWrapperLookups lookups;
    lookups.instanceIDToWrapper = &LookUpWrapper;
    lookups.wrapperInstanceID = &WrapperInstanceID;
    SetScriptWrapperLookups(lookups);
}

Object* RegisterTestWrapper(TavrecClass* klass, int32_t instanceID)
{
    auto* wrapper = static_cast<Object*>(tavrec::vm::Object::New(klass));
    wrapper->instanceID = instanceID;
    Wrappers()[instanceID] = wrapper;
    return wrapper;
}

void ForgetTestWrapper(int32_t instanceID)
{
    // Drops only the table entry; fields that hold the wrapper still point to it. An ID that is
    // not registered is ignored.
    Wrappers().erase(instanceID);
}

void ForgetAllTestWrappers()
{
    Wrappers().clear();
}
}
