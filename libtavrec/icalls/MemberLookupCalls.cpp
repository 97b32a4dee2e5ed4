#include "libtavrec/icalls/MemberLookupCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/utils/StringUtils.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/String.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;
using namespace MemberLookupCalls;
using corlib::SystemType;

constexpr uint32_t kAccessMask = 7;
constexpr uint32_t kAccessPrivate = 1;
constexpr uint32_t kAccessPublic = 6;
constexpr uint32_t kNestedPublic = 2;

// What the filter needs of a member: its access and whether it is static.
struct MemberTraits
{
    bool isPublic;
    bool isPrivate; // an inherited private member is never seen
    bool isStatic;
};

MemberTraits TraitsOfFlags(uint32_t flags)
{
    return {(flags & kAccessMask) == kAccessPublic, (flags & kAccessMask) == kAccessPrivate, (flags & kMethodAttrStatic) != 0};
}

bool IsPublicAccessor(const TavrecMethod* method)
{
    return method != nullptr && (method->flags & kAccessMask) == kAccessPublic;
}

bool IsMissingOrPrivate(const TavrecMethod* method)
{
    return method == nullptr || (method->flags & kAccessMask) == kAccessPrivate;
}

// A property is public when its getter is, else when its setter is; static as its getter, else its setter.
MemberTraits TraitsOf(const TavrecProperty* property)
{
    const TavrecMethod* first = property->get != nullptr ? property->get : property->set;
    return {IsPublicAccessor(property->get) || IsPublicAccessor(property->set),
            IsMissingOrPrivate(property->get) && IsMissingOrPrivate(property->set),
            first != nullptr && (first->flags & kMethodAttrStatic) != 0};
}

// An event takes access and the static bit from its first accessor among add, remove and raise.
MemberTraits TraitsOf(const TavrecEvent* event)
{
    const TavrecMethod* first = event->add != nullptr ? event->add : event->remove != nullptr ? event->remove : event->raise;
    return {IsPublicAccessor(first), IsMissingOrPrivate(event->add) && IsMissingOrPrivate(event->remove) && IsMissingOrPrivate(event->raise),
            first != nullptr && (first->flags & kMethodAttrStatic) != 0};
}

class MemberQuery
{
public:
    MemberQuery(int32_t flags, TavrecString* name, bool ignoreCase)
        : m_Flags(flags), m_IgnoreCase(ignoreCase || (flags & kBindingIgnoreCase) != 0)
    {
        if (name != nullptr)
        {
            std::string text;
            m_NamesNothing = !String::ToUtf8Name(name, text);
            m_Name = std::move(text);
        }
    }

    // Neither Instance nor Static asks for no member at all.
    bool AsksForMembers() const { return (m_Flags & (kBindingInstance | kBindingStatic)) != 0; }
    bool SearchesParents() const { return (m_Flags & kBindingDeclaredOnly) == 0; }
    int32_t Flags() const { return m_Flags; }

    bool NameMatches(const char* name) const
    {
        if (!m_Name)
            return true;
        if (m_NamesNothing)
            return false;
        return m_IgnoreCase ? utils::StringUtils::CaseInsensitiveEquals(name, m_Name->c_str()) : std::strcmp(name, m_Name->c_str()) == 0;
    }

    bool AccessPasses(const MemberTraits& traits) const { return (m_Flags & (traits.isPublic ? kBindingPublic : kBindingNonPublic)) != 0; }

    bool StaticPasses(const MemberTraits& traits, bool inherited) const
    {
        if (!traits.isStatic)
            return (m_Flags & kBindingInstance) != 0;
        return (m_Flags & kBindingStatic) != 0 && (!inherited || (m_Flags & kBindingFlattenHierarchy) != 0);
    }

    bool Passes(const MemberTraits& traits, bool inherited, const char* name) const
    {
        return AccessPasses(traits) && !(inherited && traits.isPrivate) && StaticPasses(traits, inherited) && NameMatches(name);
    }

private:
    int32_t m_Flags;
    bool m_IgnoreCase;
    std::optional<std::string> m_Name;
    bool m_NamesNothing = false;
};

// The class searched, or null for a type without members (by reference, or without a class).
TavrecClass* SearchedClass(SystemType* type)
{
    if (type == nullptr || type->_impl.Get() == nullptr || type->_impl.Get()->byReference)
        return nullptr;
    return Reflection::ClassFromSystemType(type);
}

// Calls visit(klass, inherited) for the class and, unless the query says otherwise, each parent;
// each class is initialised before its members are read.
template <class Visit>
void ForEachSearchedClass(TavrecClass* searched, const MemberQuery& query, Visit visit)
{
    for (TavrecClass* klass = searched; klass != nullptr; klass = klass->parent)
    {
        Class::EnsureInitialized(klass);
        visit(klass, klass != searched);
        if (!query.SearchesParents())
            break;
    }
}

template <class Element, class Item, class MakeObject>
TavrecArray* ObjectArray(const std::vector<Item>& items, MakeObject make)
{
    auto array = ArrayOf<Element*>::New(int32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        array->Set(int32_t(i), reinterpret_cast<Element*>(make(items[i])));
    return array;
}

std::vector<const TavrecField*> MatchingFields(TavrecClass* searched, const MemberQuery& query, bool firstOnly)
{
    std::vector<const TavrecField*> found;
    if (searched == nullptr || !query.AsksForMembers())
        return found;
    ForEachSearchedClass(searched, query, [&](TavrecClass* klass, bool inherited) {
        for (uint16_t i = 0; i < klass->fieldCount && !(firstOnly && !found.empty()); ++i)
        {
            const TavrecField* field = klass->fields[i];
            if (query.Passes(TraitsOfFlags(field->type->attributes), inherited, field->name))
                found.push_back(field);
        }
    });
    return found;
}

std::vector<std::pair<const TavrecEvent*, TavrecClass*>> MatchingEvents(TavrecClass* searched, const MemberQuery& query, bool firstOnly)
{
    std::vector<std::pair<const TavrecEvent*, TavrecClass*>> found;
    if (searched == nullptr || !query.AsksForMembers())
        return found;
    ForEachSearchedClass(searched, query, [&](TavrecClass* klass, bool inherited) {
        for (uint16_t i = 0; i < klass->eventCount && !(firstOnly && !found.empty()); ++i)
        {
            const TavrecEvent* event = klass->events[i];
            if (!query.Passes(TraitsOf(event), inherited, event->name))
                continue;
            bool taken = false;
            for (const auto& earlier : found)
                taken = taken || std::strcmp(earlier.first->name, event->name) == 0;
            if (!taken)
                found.emplace_back(event, klass);
        }
    });
    return found;
}

bool IsConstructorName(const char* name)
{
    return std::strcmp(name, ".ctor") == 0 || std::strcmp(name, ".cctor") == 0;
}

// The parameter count and the by-reference flag and class of each parameter; a property's are
// its getter's, else its setter's less the value.
bool SameSignature(const TavrecProperty* a, const TavrecProperty* b)
{
    auto parameters = [](const TavrecProperty* property, int32_t& count) -> const TavrecParameter* {
        if (property->get != nullptr)
        {
            count = property->get->parameterCount;
            return property->get->parameters;
        }
        count = property->set != nullptr && property->set->parameterCount > 0 ? property->set->parameterCount - 1 : 0;
        return property->set != nullptr ? property->set->parameters : nullptr;
    };
    int32_t countA = 0;
    int32_t countB = 0;
    const TavrecParameter* ofA = parameters(a, countA);
    const TavrecParameter* ofB = parameters(b, countB);
    if (countA != countB)
        return false;
    for (int32_t i = 0; i < countA; ++i)
        if (ofA[i].type->byReference != ofB[i].type->byReference || Class::FromTypeRecord(ofA[i].type) != Class::FromTypeRecord(ofB[i].type))
            return false;
    return true;
}

SystemType* TypeObjectOf(TavrecClass* klass)
{
    return Reflection::TypeObjectForType(Class::GetType(klass));
}

std::vector<TavrecClass*> MatchingNestedTypes(SystemType* self, TavrecString* name, int32_t flags, bool firstOnly)
{
    std::vector<TavrecClass*> found;
    TavrecClass* klass = SearchedClass(self);
    if (klass == nullptr || (flags & (kBindingPublic | kBindingNonPublic)) == 0)
        return found;
    Class::EnsureInitialized(klass);
    const MemberQuery query(flags, name, false);
    for (uint16_t i = 0; i < klass->nestedTypeCount && !(firstOnly && !found.empty()); ++i)
    {
        TavrecClass* nested = klass->nestedTypes[i];
        const bool isPublic = (nested->flags & kAccessMask) == kNestedPublic;
        if ((flags & (isPublic ? kBindingPublic : kBindingNonPublic)) != 0 && query.NameMatches(nested->name))
            found.push_back(nested);
    }
    return found;
}

TavrecObjectHeader* CheckedProvider(TavrecObjectHeader* provider)
{
    if (provider == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("obj"));
    return provider;
}

TavrecClass* AttributeClass(SystemType* attributeType)
{
    return attributeType != nullptr ? Reflection::ClassFromSystemType(attributeType) : nullptr;
}
}

TavrecObjectHeader* MemberLookupCalls::GetField(SystemType* self, TavrecString* name, int32_t flags)
{
    TavrecClass* searched = SearchedClass(self);
    const std::vector<const TavrecField*> found = MatchingFields(searched, MemberQuery(flags, name, false), true);
    return found.empty() ? nullptr : Reflection::FieldObject(searched, found[0]);
}

TavrecArray* MemberLookupCalls::GetFields(SystemType* self, int32_t flags, SystemType* reflectedType)
{
    TavrecClass* searched = SearchedClass(reflectedType != nullptr ? reflectedType : self);
    const std::vector<const TavrecField*> found = MatchingFields(searched, MemberQuery(flags, nullptr, false), false);
    return ObjectArray<corlib::FieldInfo>(found, [&](const TavrecField* field) { return Reflection::FieldObject(searched, field); });
}

TavrecArray* MemberLookupCalls::GetMethodsByName(SystemType* self, TavrecString* name, int32_t flags, bool ignoreCase,
                                                 SystemType* reflectedType)
{
    TavrecClass* searched = SearchedClass(reflectedType != nullptr ? reflectedType : self);
    const MemberQuery query(flags, name, ignoreCase);
    std::vector<const TavrecMethod*> found;
    if (searched != nullptr && query.AsksForMembers())
    {
        std::vector<bool> slotTaken(65535, false); // the first method found for a slot hides the rest
        ForEachSearchedClass(searched, query, [&](TavrecClass* klass, bool inherited) {
            for (uint16_t i = 0; i < klass->methodCount; ++i)
            {
                const TavrecMethod* method = klass->methods[i];
                if ((method->flags & kMethodAttrRtSpecialName) != 0 && IsConstructorName(method->name))
                    continue;
                if (!query.Passes(TraitsOfFlags(method->flags), inherited, method->name))
                    continue;
                if ((method->flags & kMethodAttrVirtual) != 0)
                {
                    if (slotTaken[method->slot])
                        continue;
                    slotTaken[method->slot] = true;
                }
                found.push_back(method);
            }
        });
    }
    return ObjectArray<corlib::MethodInfo>(found, [&](const TavrecMethod* method) { return Reflection::MethodObject(method, searched); });
}

TavrecArray* MemberLookupCalls::GetConstructors(SystemType* self, int32_t flags, SystemType* reflectedType)
{
    TavrecClass* klass = SearchedClass(self);
    if (klass == nullptr)
        return ArrayOf<corlib::MethodInfo*>::New(0);
    TavrecClass* reflected = SearchedClass(reflectedType);
    if (reflected == nullptr)
        reflected = klass;
    const MemberQuery query(flags, nullptr, false);
    std::vector<const TavrecMethod*> found;
    if (query.AsksForMembers())
    {
        Class::EnsureInitialized(klass);
        for (uint16_t i = 0; i < klass->methodCount; ++i)
        {
            const TavrecMethod* method = klass->methods[i];
            const MemberTraits traits = TraitsOfFlags(method->flags);
            if (IsConstructorName(method->name) && query.AccessPasses(traits) && query.StaticPasses(traits, false))
                found.push_back(method);
        }
    }
    return ObjectArray<corlib::ConstructorInfo>(found, [&](const TavrecMethod* method) { return Reflection::MethodObject(method, reflected); });
}

TavrecArray* MemberLookupCalls::GetPropertiesByName(SystemType* self, TavrecString* name, int32_t flags, bool ignoreCase,
                                                    SystemType* reflectedType)
{
    TavrecClass* searched = SearchedClass(reflectedType != nullptr ? reflectedType : self);
    const MemberQuery query(flags, name, ignoreCase);
    std::vector<const TavrecProperty*> found;
    if (searched != nullptr && query.AsksForMembers())
        ForEachSearchedClass(searched, query, [&](TavrecClass* klass, bool inherited) {
            for (uint16_t i = 0; i < klass->propertyCount; ++i)
            {
                const TavrecProperty* property = klass->properties[i];
                if (!query.Passes(TraitsOf(property), inherited, property->name))
                    continue;
                bool hidden = false;
                for (const TavrecProperty* earlier : found)
                    hidden = hidden || (std::strcmp(earlier->name, property->name) == 0 && SameSignature(earlier, property));
                if (!hidden)
                    found.push_back(property);
            }
        });
    return ObjectArray<corlib::PropertyInfo>(found, [&](const TavrecProperty* property) { return Reflection::PropertyObject(searched, property); });
}

TavrecObjectHeader* MemberLookupCalls::InternalGetEvent(SystemType* self, TavrecString* name, int32_t flags)
{
    TavrecClass* searched = SearchedClass(self);
    const auto found = MatchingEvents(searched, MemberQuery(flags, name, false), true);
    return found.empty() ? nullptr : Reflection::EventObject(searched, found[0].first);
}

TavrecArray* MemberLookupCalls::GetEvents(SystemType* self, int32_t flags, SystemType* reflectedType)
{
    TavrecClass* searched = SearchedClass(reflectedType != nullptr ? reflectedType : self);
    const auto found = MatchingEvents(searched, MemberQuery(flags, nullptr, false), false);
    return ObjectArray<corlib::EventInfo>(found, [](const std::pair<const TavrecEvent*, TavrecClass*>& event) {
        return Reflection::EventObject(event.second, event.first);
    });
}

SystemType* MemberLookupCalls::GetNestedType(SystemType* self, TavrecString* name, int32_t flags)
{
    const std::vector<TavrecClass*> found = MatchingNestedTypes(self, name, flags, true);
    return found.empty() ? nullptr : TypeObjectOf(found[0]);
}

TavrecArray* MemberLookupCalls::GetNestedTypes(SystemType* self, int32_t flags)
{
    return ObjectArray<corlib::MonoType>(MatchingNestedTypes(self, nullptr, flags, false), &TypeObjectOf);
}

TavrecArray* MemberLookupCalls::GetCustomAttributesInternal(TavrecObjectHeader* provider, SystemType* attributeType, bool)
{
    return Reflection::GetCustomAttributes(CheckedProvider(provider), AttributeClass(attributeType));
}

bool MemberLookupCalls::IsDefinedInternal(TavrecObjectHeader* provider, SystemType* attributeType)
{
    TavrecClass* attributeClass = AttributeClass(attributeType);
    return attributeClass != nullptr && Reflection::AttributeListHas(Reflection::CustomAttributesOf(CheckedProvider(provider)), attributeClass);
}

// The class library's attribute data needs the attributes' constructor arguments, which the
// compiled metadata does not keep: refused by name.
[[noreturn]] static void GetCustomAttributesDataInternal(TavrecObjectHeader*)
{
    InternalCalls::RaiseUnsupported("libtavrec/icalls/mscorlib/System/MonoCustomAttrs", 80, "MonoCustomAttrs::GetCustomAttributesDataInternal",
                                    "This icall is not supported by tavrec.");
}

static const ImplementedCalls s_MemberLookupCalls{
    {"System.MonoType::GetField(System.String,System.Reflection.BindingFlags)", Call(&MemberLookupCalls::GetField)},
    {"System.MonoType::GetFields_internal(System.Reflection.BindingFlags,System.Type)", Call(&MemberLookupCalls::GetFields)},
    {"System.MonoType::GetMethodsByName(System.String,System.Reflection.BindingFlags,System.Boolean,System.Type)", Call(&MemberLookupCalls::GetMethodsByName)},
    {"System.MonoType::GetConstructors_internal(System.Reflection.BindingFlags,System.Type)", Call(&MemberLookupCalls::GetConstructors)},
    {"System.MonoType::GetPropertiesByName(System.String,System.Reflection.BindingFlags,System.Boolean,System.Type)", Call(&MemberLookupCalls::GetPropertiesByName)},
    {"System.MonoType::InternalGetEvent(System.String,System.Reflection.BindingFlags)", Call(&MemberLookupCalls::InternalGetEvent)},
    {"System.MonoType::GetEvents_internal(System.Reflection.BindingFlags,System.Type)", Call(&MemberLookupCalls::GetEvents)},
    {"System.MonoType::GetNestedType(System.String,System.Reflection.BindingFlags)", Call(&MemberLookupCalls::GetNestedType)},
    {"System.MonoType::GetNestedTypes(System.Reflection.BindingFlags)", Call(&MemberLookupCalls::GetNestedTypes)},
    {"System.MonoCustomAttrs::GetCustomAttributesInternal(System.Reflection.ICustomAttributeProvider,System.Type,System.Boolean)", Call(&MemberLookupCalls::GetCustomAttributesInternal)},
    {"System.MonoCustomAttrs::IsDefinedInternal(System.Reflection.ICustomAttributeProvider,System.Type)", Call(&MemberLookupCalls::IsDefinedInternal)},
    {"System.MonoCustomAttrs::GetCustomAttributesDataInternal(System.Reflection.ICustomAttributeProvider)", Call(&GetCustomAttributesDataInternal)},
};
}
