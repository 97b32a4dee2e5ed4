/*
 * Holds the constructors of the engine's attributes and the queries that read them back from
 * script classes. AttributeHelperEngine answers its questions by walking a class and its parents
 * up to MonoBehaviour and looking at what each level itself declares. The order of that walk
 * decides which class or which list comes out. The remaining attributes store their arguments,
 * apart from DefaultValueAttribute, which compares and hashes by its value, and
 * TypeInferenceRuleAttribute, which turns a rule into text.
 */
#include "Managed/Engine/Attributes/Attributes.h"
#include "Managed/Engine/Attributes/DefaultValueAttribute.h"
#include "Managed/Engine/Attributes/FormerlySerializedAsAttribute.h"
#include "Managed/Engine/Attributes/TypeInferenceRuleAttribute.h"
#include "Managed/Engine/EngineAssembly.h"

#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/CustomAttributes.h"
#include "libtavrec/vm/String.h"

#include <string>
#include <vector>

namespace ovrinengine
{
namespace
{
using tavrec::vm::Ref;
using SystemType = tavrec::vm::corlib::SystemType;

// The attributes of class A that the class itself declares, in the order the runtime lists them.
template <class A> tavrec::gc::ScannedVector<A*> DeclaredAttributes(TavrecClass* klass)
{
    tavrec::gc::ScannedVector<A*> found;
    TavrecCustomAttributeInfo* info = tavrec::vm::CustomAttributes::ForClass(klass);
    if (info == nullptr)
        return found;
    TavrecObjectHeader* const* objects = tavrec::vm::CustomAttributes::Objects(info);
    // The runtime's list mixes attributes of different classes; the cast gives null for those that
    // are not an A, and they are left out.
    for (int32_t i = 0; i < info->count; ++i)
        if (A* attribute = tavrec::vm::As<A>(objects[i]).Get())
            found.push_back(attribute);
    return found;
}

// The classes from klass towards MonoBehaviour, MonoBehaviour itself excluded.
std::vector<TavrecClass*> ChainBelowMonoBehaviour(SystemType* type)
{
    // The chain runs from the class itself upwards: for B derived from A derived from
    // MonoBehaviour it is B, A. A null type and MonoBehaviour itself give an empty chain, and a
    // class outside that family is followed until there is no parent left.
    std::vector<TavrecClass*> chain;
    TavrecClass* stop = tavrec::vm::ClassOf<MonoBehaviour>();
    for (TavrecClass* klass = type != nullptr ? tavrec::api::ClassFromSystemType(type) : nullptr;
         klass != nullptr && klass != stop; klass = tavrec::api::ClassParent(klass))
        chain.push_back(klass);
    return chain;
}

SystemType* TypeOfClass(TavrecClass* klass)
{
    return tavrec::api::TypeGetObject(tavrec::api::ClassType(klass));
}
}

void RequireComponent::CtorBody(Ref<SystemType> requiredComponent)
{
    m_Type0 = requiredComponent;
}
void AddComponentMenu::CtorBody(StringRef menuName)
{
    m_AddComponentMenu = menuName;
    m_Ordering = 0;
}
void AddComponentMenu::CtorBody(StringRef menuName, int32_t order)
{
    m_AddComponentMenu = menuName;
    m_Ordering = order;
}
void ContextMenu::CtorBody(StringRef name)
{
    m_ItemName = name;
}
void TooltipAttribute::CtorBody(StringRef text)
{
    tooltip = text;
}
void SpaceAttribute::CtorBody(float value)
{
    height = value;
}
void RangeAttribute::CtorBody(float low, float high)
{
    min = low;
    max = high;
}
void MultilineAttribute::CtorBody(int32_t count)
{
    lines = count;
}
void TextAreaAttribute::CtorBody(int32_t fewest, int32_t most)
{
    minLines = fewest;
    maxLines = most;
}

// Walks the chain from its far end, so the class closest to MonoBehaviour wins: if both A and its
// subclass B carry the attribute, the answer for B is A. Without the attribute on any level the
// result is null.
Ref<SystemType> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusionBody(Ref<SystemType> type)
{
    const std::vector<TavrecClass*> chain = ChainBelowMonoBehaviour(type);
    for (auto level = chain.rbegin(); level != chain.rend(); ++level)
        if (!DeclaredAttributes<DisallowMultipleComponent>(*level).empty())
            return TypeOfClass(*level);
    return nullptr;
}

// The result has three shapes: null if no level declares the attribute, a fixed array of three in
// the simple case below, and otherwise a list without nulls. The list starts with the class's own
// requirements, then its parents', and keeps duplicates.
tavrec::vm::ArrayRef<SystemType> AttributeHelperEngine::GetRequiredComponentsBody(Ref<SystemType> klass)
{
    bool listed = false;
    tavrec::gc::ScannedVector<SystemType*> required;
    TavrecClass* monoBehaviour = tavrec::vm::ClassOf<MonoBehaviour>();
    for (TavrecClass* level : ChainBelowMonoBehaviour(klass))
    {
        const tavrec::gc::ScannedVector<RequireComponent*> attributes = DeclaredAttributes<RequireComponent>(level);
        for (Ref<RequireComponent> attribute : attributes)
        {
            // The shortcut holds only for the first attribute found, if it is alone on its class
            // and that class derives directly from MonoBehaviour: no level above could add more.
            // Its three slots are copied as they are, so an attribute with just m_Type0 set gives
            // that type and two nulls, which callers must expect.
            if (!listed && attributes.size() == 1 && tavrec::api::ClassParent(level) == monoBehaviour)
            {
                auto three = tavrec::vm::ArrayOf<Ref<SystemType>>::New(3);
                three->Set(0, attribute->m_Type0);
                three->Set(1, attribute->m_Type1);
                three->Set(2, attribute->m_Type2);
                return three;
            }
            // Set even if all three types are null, so the caller then gets an empty array rather
            // than null.
            listed = true;
            for (Ref<SystemType> type : {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2})
                if (type != nullptr)
                    required.push_back(type);
        }
    }
    if (!listed)
        return nullptr;
    auto result = tavrec::vm::ArrayOf<Ref<SystemType>>::New(static_cast<int32_t>(required.size()));
    for (size_t i = 0; i < required.size(); ++i)
        result->Set(static_cast<int32_t>(i), required[i]);
    return result;
}

// One level with the attribute is enough, so a subclass of a class marked ExecuteInEditMode counts
// too.
bool AttributeHelperEngine::CheckIsEditorScriptBody(Ref<SystemType> klass)
{
    for (TavrecClass* level : ChainBelowMonoBehaviour(klass))
        if (!DeclaredAttributes<ExecuteInEditMode>(level).empty())
            return true;
    return false;
}
}

namespace ovrinengine::serialization
{
void FormerlySerializedAsAttribute::CtorBody(StringRef oldName)
{
    m_oldName = oldName;
}
}

namespace ovrinengine::internal
{
void DefaultValueAttribute::CtorBody(StringRef value)
{
    DefaultValue = value;
}
ObjectRef DefaultValueAttribute::get_Value()
{
    return DefaultValue;
}
// Two attributes are equal if their values are. Null or an object of another class fails the cast
// and gives false, and a null value is handled before the call, as it matches only another null.
bool DefaultValueAttribute::EqualsBody(TavrecObjectHeader* obj)
{
    auto other = tavrec::vm::As<DefaultValueAttribute>(obj);
    if (other.Get() == nullptr)
        return false;
    if (DefaultValue.Get() == nullptr)
        return other->get_Value().Get() == nullptr;
    return static_cast<tavrec::vm::ManagedObject*>(DefaultValue.Get())->Equals(other->get_Value());
}
// Hashing goes through the value just as Equals does, so attributes with equal values land in the
// same bucket; with no value to ask, the base object's hash is used.
int32_t DefaultValueAttribute::GetHashCodeBody()
{
    if (DefaultValue.Get() == nullptr)
        return tavrec::vm::ManagedObject::GetHashCodeBody();
    return static_cast<tavrec::vm::ManagedObject*>(DefaultValue.Get())->GetHashCode();
}
}

namespace ovrinengineinternal
{
void TypeInferenceRuleAttribute::CtorBody(TypeInferenceRules rule)
{
    // The rule's number is the index into this table, so the order of the names matters: 0 gives
    // TypeReferencedByFirstArgument. A number outside 0 to 3 is stored as its decimal text, 7 as
    // "7".
    static const char* const kNames[] = {"TypeReferencedByFirstArgument", "TypeReferencedBySecondArgument",
                                         "ArrayOfTypeReferencedByFirstArgument", "TypeOfFirstArgument"};
    const auto index = static_cast<int32_t>(rule);
    _rule = index >= 0 && index < 4 ? tavrec::vm::String::New(kNames[index])
                                    : tavrec::vm::String::New(std::to_string(index).c_str());
}
void TypeInferenceRuleAttribute::CtorBody(StringRef rule)
{
    _rule = rule;
}
// The text form is the stored rule itself, whichever constructor set it, so a reader can compare
// it with a rule name.
TavrecString* TypeInferenceRuleAttribute::ToStringBody()
{
    return _rule;
}
}
