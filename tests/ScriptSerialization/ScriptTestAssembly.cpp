#include "tests/ScriptSerialization/ScriptTestAssembly.h"

#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/CustomAttributes.h"

#include <cstring>
#include <initializer_list>

namespace scripttest
{
ManagedAssembly& ScriptTestAssembly()
{
    static ManagedAssembly* assembly = new ManagedAssembly("ScriptTest");
    return *assembly;
}

namespace
{
AssemblyRegistration<&ScriptTestAssembly> s_Registration;

tavrec::gc::ScannedMap<int32_t, EngineObject*>& Wrappers()
{
    static tavrec::gc::ScannedMap<int32_t, EngineObject*> wrappers;
    return wrappers;
}

TavrecObjectHeader* LookUpWrapper(int32_t instanceID, uint32_t)
{
    auto found = Wrappers().find(instanceID);
    return found != Wrappers().end() ? found->second : nullptr;
}

int32_t WrapperInstanceID(TavrecObjectHeader* wrapper)
{
    return static_cast<EngineObject*>(wrapper)->instanceID;
}

void GenerateSerializeField(TavrecCustomAttributeInfo* info)
{
    info->objects = CustomAttributes::AllocateObjects(info->count);
    info->objects[0] = New<SerializeField>();
}
TavrecCustomAttributeInfo s_MarkedAttributes{1, nullptr, &GenerateSerializeField};

// Every field of the list public except the named ones, which stay private.
template <class T>
struct PublicFieldsExcept
{
    ClassBuilder<T>& builder;
    std::initializer_list<const char*> privateNames;
    template <class M, size_t Offset>
    void Field(const char* name)
    {
        for (const char* privateName : privateNames)
            if (std::strcmp(privateName, name) == 0)
            {
                builder.FieldAttributes(name, kFieldAttrPrivate);
                return;
            }
        builder.FieldAttributes(name, kFieldAttrPublic);
    }
};
template <class T>
void DeclarePublicExcept(ClassBuilder<T>& builder, std::initializer_list<const char*> privateNames = {})
{
    PublicFieldsExcept<T> sink{builder, privateNames};
    T::TavrecDescribeFields(sink);
}

void DescribeEverything(ClassBuilder<Everything>& c)
{
    DeclarePublicExcept(c, {"hidden", "marked"});
    c.FieldAttributes("marked", 0, &s_MarkedAttributes);
    c.FieldAttributes("instances", kFieldAttrPublic);
    c.FieldAttributes("initOnly", kFieldAttrInitOnly);
    c.FieldAttributes("notSerialized", kFieldAttrNotSerialized);
    c.FieldAttributes("beforeCount", kFieldAttrNotSerialized);
    c.FieldAttributes("afterCount", kFieldAttrNotSerialized);
}
}

void Stats::Ctor()
{
    speed = 1.5f;
    level = 3;
}

void NewLayout::Ctor()
{
    added = 42;
}

void Everything::OnBeforeSerializeBody()
{
    ++beforeCount;
}
void Everything::OnAfterDeserializeBody()
{
    ++afterCount;
}

template <int N>
void DescribeLink(ClassBuilder<Link<N>>& c)
{
    c.Serializable();
    DeclarePublicExcept(c);
}

ManagedClass<EngineObject> s_EngineObject(ScriptTestAssembly(), "OvrinEngine", "Object");
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", MonoBehaviour);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", ScriptableObject);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Texture2D);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Material);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", SerializeField);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", SerializePrivateVariables);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", ISerializationCallbackReceiver);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Vector2);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Vector3);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Vector4);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Rect);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Quaternion);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Matrix4x4);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Bounds);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Color);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", Color32);
TAVREC_CLASS(ScriptTestAssembly, "OvrinEngine", LayerMask);

TAVREC_CLASS(ScriptTestAssembly, "", ByteKind, [](ClassBuilder<ByteKind>& c) { c.ValueField("value__"); });
TAVREC_CLASS(ScriptTestAssembly, "", IntKind, [](ClassBuilder<IntKind>& c) { c.ValueField("value__"); });
TAVREC_CLASS(ScriptTestAssembly, "", LongKind, [](ClassBuilder<LongKind>& c) { c.ValueField("value__"); });
TAVREC_CLASS(ScriptTestAssembly, "", Stats, [](ClassBuilder<Stats>& c) {
    c.Serializable();
    DeclarePublicExcept(c);
});
TAVREC_CLASS(ScriptTestAssembly, "", Spot, [](ClassBuilder<Spot>& c) {
    c.Serializable();
    DeclarePublicExcept(c);
});
TAVREC_CLASS(ScriptTestAssembly, "", Plain, [](ClassBuilder<Plain>& c) { DeclarePublicExcept(c); });
TAVREC_CLASS(ScriptTestAssembly, "", Notify);
TAVREC_CLASS(ScriptTestAssembly, "", Everything, &DescribeEverything);
TAVREC_CLASS(ScriptTestAssembly, "", BaseScript, [](ClassBuilder<BaseScript>& c) { DeclarePublicExcept(c); });
TAVREC_CLASS(ScriptTestAssembly, "", DerivedScript, [](ClassBuilder<DerivedScript>& c) { DeclarePublicExcept(c); });
ManagedClass<Link<0>> s_Link0(ScriptTestAssembly(), "", "Link0", &DescribeLink<0>);
ManagedClass<Link<1>> s_Link1(ScriptTestAssembly(), "", "Link1", &DescribeLink<1>);
ManagedClass<Link<2>> s_Link2(ScriptTestAssembly(), "", "Link2", &DescribeLink<2>);
ManagedClass<Link<3>> s_Link3(ScriptTestAssembly(), "", "Link3", &DescribeLink<3>);
ManagedClass<Link<4>> s_Link4(ScriptTestAssembly(), "", "Link4", &DescribeLink<4>);
ManagedClass<Link<5>> s_Link5(ScriptTestAssembly(), "", "Link5", &DescribeLink<5>);
ManagedClass<Link<6>> s_Link6(ScriptTestAssembly(), "", "Link6", &DescribeLink<6>);
ManagedClass<Link<7>> s_Link7(ScriptTestAssembly(), "", "Link7", &DescribeLink<7>);
ManagedClass<Link<8>> s_Link8(ScriptTestAssembly(), "", "Link8", &DescribeLink<8>);
TAVREC_CLASS(ScriptTestAssembly, "", Chain, [](ClassBuilder<Chain>& c) { DeclarePublicExcept(c); });
TAVREC_CLASS(ScriptTestAssembly, "", Holder, [](ClassBuilder<Holder>& c) { DeclarePublicExcept(c); });
TAVREC_CLASS(ScriptTestAssembly, "", Curves, [](ClassBuilder<Curves>& c) { DeclarePublicExcept(c); });
ManagedClass<List<Ref<ovrinengine::Gradient>>> s_GradientList(ScriptTestAssembly(), "System.Collections.Generic", "List`1",
                                                            &List<Ref<ovrinengine::Gradient>>::DescribeInstance);
TAVREC_CLASS(ScriptTestAssembly, "", Styles, [](ClassBuilder<Styles>& c) { DeclarePublicExcept(c); });
ManagedClass<List<Ref<ovrinengine::GUIStyle>>> s_StyleList(ScriptTestAssembly(), "System.Collections.Generic", "List`1",
                                                          &List<Ref<ovrinengine::GUIStyle>>::DescribeInstance);
ManagedClass<List<Ref<ovrinengine::RectOffset>>> s_RectOffsetList(ScriptTestAssembly(), "System.Collections.Generic", "List`1",
                                                                &List<Ref<ovrinengine::RectOffset>>::DescribeInstance);
TAVREC_CLASS(ScriptTestAssembly, "", OldLayout, [](ClassBuilder<OldLayout>& c) { DeclarePublicExcept(c); });
TAVREC_CLASS(ScriptTestAssembly, "", NewLayout, [](ClassBuilder<NewLayout>& c) { DeclarePublicExcept(c); });
const char* const kLongClassName = "AnEngineObjectClassWhoseNameRunsOnAndOnPastEveryFixedBufferThatAReferenceTypeNameMightHaveBeen"
                                   "WrittenIntoOnceUponATimeAndThenSomeMoreJustToBeSure";
ManagedClass<LongNamed> s_LongNamed(ScriptTestAssembly(), "", kLongClassName);
TAVREC_CLASS(ScriptTestAssembly, "", LongNameHolder, [](ClassBuilder<LongNameHolder>& c) { DeclarePublicExcept(c); });
TAVREC_CLASS(ScriptTestAssembly, "", FloatHolder, [](ClassBuilder<FloatHolder>& c) { DeclarePublicExcept(c); });

// The generic instances the fields use.
ManagedClass<List<int32_t>> s_IntList(ScriptTestAssembly(), "System.Collections.Generic", "List`1", &List<int32_t>::DescribeInstance);
ManagedClass<List<int16_t>> s_ShortList(ScriptTestAssembly(), "System.Collections.Generic", "List`1", &List<int16_t>::DescribeInstance);
ManagedClass<List<uint16_t>> s_UShortList(ScriptTestAssembly(), "System.Collections.Generic", "List`1", &List<uint16_t>::DescribeInstance);
ManagedClass<List<Ref<TavrecString>>> s_TextList(ScriptTestAssembly(), "System.Collections.Generic", "List`1",
                                                 &List<Ref<TavrecString>>::DescribeInstance);
ManagedClass<List<Ref<Texture2D>>> s_TextureList(ScriptTestAssembly(), "System.Collections.Generic", "List`1",
                                                 &List<Ref<Texture2D>>::DescribeInstance);
ManagedClass<List<Ref<Stats>>> s_StatsList(ScriptTestAssembly(), "System.Collections.Generic", "List`1", &List<Ref<Stats>>::DescribeInstance);

ScriptSerializationClasses TestSerializationClasses()
{
    ScriptSerializationClasses classes;
    classes.vector2 = ClassOf<Vector2>();
    classes.vector3 = ClassOf<Vector3>();
    classes.vector4 = ClassOf<Vector4>();
    classes.rect = ClassOf<Rect>();
    classes.quaternion = ClassOf<Quaternion>();
    classes.matrix4x4 = ClassOf<Matrix4x4>();
    classes.bounds = ClassOf<Bounds>();
    classes.color = ClassOf<Color>();
    classes.color32 = ClassOf<Color32>();
    classes.layerMask = ClassOf<LayerMask>();
    classes.animationCurve = ClassOf<ovrinengine::AnimationCurve>();
    classes.gradient = ClassOf<ovrinengine::Gradient>();
    classes.rectOffset = ClassOf<ovrinengine::RectOffset>();
    classes.guiStyle = ClassOf<ovrinengine::GUIStyle>();
    classes.engineObject = ClassOf<EngineObject>();
    classes.monoBehaviour = ClassOf<MonoBehaviour>();
    classes.scriptableObject = ClassOf<ScriptableObject>();
    classes.serializeField = ClassOf<SerializeField>();
    classes.serializePrivateVariables = ClassOf<SerializePrivateVariables>();
    classes.serializationCallbackReceiver = ClassOf<ISerializationCallbackReceiver>();
    classes.onBeforeSerialize = &MethodRecord<&ISerializationCallbackReceiver::OnBeforeSerializeBody>::record;
    classes.onAfterDeserialize = &MethodRecord<&ISerializationCallbackReceiver::OnAfterDeserializeBody>::record;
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

EngineObject* RegisterTestWrapper(TavrecClass* klass, int32_t instanceID)
{
    auto* wrapper = static_cast<EngineObject*>(tavrec::vm::Object::New(klass));
    wrapper->instanceID = instanceID;
    Wrappers()[instanceID] = wrapper;
    return wrapper;
}

void ForgetTestWrapper(int32_t instanceID)
{
    Wrappers().erase(instanceID);
}

void ForgetAllTestWrappers()
{
    Wrappers().clear();
}
}
