// The member queries of System.MonoType by binding flags over a small hierarchy of class records
// written out here (the managed-code form declares neither properties, events nor private
// members), and the custom-attribute calls over the test assemblies.

#include "libtavrec/icalls/MemberLookupCalls.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/String.h"
#include "tests/Tavrec/AtlasAssembly.h"
#include "tests/Tavrec/RecordClasses.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/TypeObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tavrec::vm;
using namespace tavrec::icalls;
using namespace tavrec::icalls::MemberLookupCalls;
using corlib::SystemType;

namespace
{
// Access is a number in the low three bits, not a set of flags: public is 6 and family 4, so 6 & 4
// is not zero. A filter has to mask and compare the whole value. The same numbers serve fields and
// methods.
constexpr uint16_t kPrivate = 1;
constexpr uint16_t kFamily = 4;
constexpr uint16_t kPublic = 6;
constexpr uint16_t kStatic = kMethodAttrStatic;
constexpr uint16_t kVirtual = kMethodAttrVirtual;
// Metadata marks constructors with these two bits; the static constructor below carries kStatic as
// well.
constexpr uint16_t kConstructor = kMethodAttrSpecialName | kMethodAttrRtSpecialName;

constexpr int32_t kAllInstance = kBindingPublic | kBindingNonPublic | kBindingInstance;

// Base and Derived : Base, with the members every rule of the filter needs, and two classes
// nested in Derived. Built once: reflection objects are cached by record address for the process.
struct Hierarchy
{
    // The records hold pointers to one another inside this object, so a Hierarchy must stay where
    // it was built: a copy's fields, methods and arrays would still lead into the first one.
    TavrecClass base{};
    TavrecClass derived{};
    TavrecClass publicNested{};
    TavrecClass privateNested{};

    // A field's access and static bit are kept in its type record, not in TavrecField, so each
    // combination needs a type of its own even though all are 32-bit integers.
    TavrecType publicInt{nullptr, kPublic, kTypeI4, 0, 0, 0};
    TavrecType privateInt{nullptr, kPrivate, kTypeI4, 0, 0, 0};
    TavrecType familyInt{nullptr, kFamily, kTypeI4, 0, 0, 0};
    TavrecType publicStaticInt{nullptr, kPublic | kStatic, kTypeI4, 0, 0, 0};
    TavrecType int32{nullptr, 0, kTypeI4, 0, 0, 0};
    TavrecType stringType{nullptr, 0, kTypeString, 0, 0, 0};

    TavrecField publicField{"publicField", &publicInt, &base, 16, nullptr};
    TavrecField privateField{"privateField", &privateInt, &base, 20, nullptr};
    TavrecField familyField{"familyField", &familyInt, &base, 24, nullptr};
    TavrecField staticField{"staticField", &publicStaticInt, &base, 0, nullptr};
    // Offsets go up by the four bytes of an integer, 16, 20 and 24 in Base, so Derived's own field
    // starts at 28, behind the inherited ones. The static field takes no place in the instance.
    TavrecField ownField{"ownField", &publicInt, &derived, 28, nullptr};
    // Expected results list members in the order of these arrays, the searched class before its
    // parent, so reordering an array changes what the tests must expect.
    const TavrecField* baseFields[4] = {&publicField, &privateField, &familyField, &staticField};
    const TavrecField* derivedFields[1] = {&ownField};

    TavrecParameter intIndex[1] = {{"index", 0, 0, nullptr, &int32}};
    TavrecParameter stringIndex[1] = {{"key", 0, 0, nullptr, &stringType}};

    // The slot 0 is a placeholder that the constructor replaces. What matters is that both Speak
    // methods end up with one slot, since that makes the derived one an override.
    TavrecMethod baseSpeak = Method("Speak", &base, kPublic | kVirtual, 0);
    TavrecMethod baseHidden = Method("Hidden", &base, kPrivate, kNoSlot);
    TavrecMethod baseHelper = Method("Helper", &base, kPublic | kStatic, kNoSlot);
    TavrecMethod baseCtor = Method(".ctor", &base, kPublic | kConstructor, kNoSlot);
    // No access value is set, so the static constructor is not public and shows up only when
    // NonPublic is asked for.
    TavrecMethod baseCctor = Method(".cctor", &base, kStatic | kConstructor, kNoSlot);
    TavrecMethod baseItemInt = Method("get_Item", &base, kPublic, kNoSlot, intIndex, 1);
    TavrecMethod baseItemString = Method("get_Item", &base, kPublic, kNoSlot, stringIndex, 1);
    // A property has no access of its own: Secret counts as private because its getter is, and
    // Quiet likewise through its add method.
    TavrecMethod baseSecret = Method("get_Secret", &base, kPrivate, kNoSlot);
    TavrecMethod baseAdd = Method("add_Changed", &base, kPublic, kNoSlot);
    TavrecMethod baseQuietAdd = Method("add_Quiet", &base, kPrivate, kNoSlot);
    const TavrecMethod* baseMethods[10] = {&baseSpeak, &baseHidden, &baseHelper, &baseCtor, &baseCctor,
                                           &baseItemInt, &baseItemString, &baseSecret, &baseAdd, &baseQuietAdd};

    TavrecMethod derivedSpeak = Method("Speak", &derived, kPublic | kVirtual, 0);
    TavrecMethod derivedCtor = Method(".ctor", &derived, kPublic | kConstructor, kNoSlot);
    // Same name and parameter as Base's getter but no slot, so it hides nothing as a method,
    // though the property built on it hides the parent's Item(int).
    TavrecMethod derivedItemInt = Method("get_Item", &derived, kPublic, kNoSlot, intIndex, 1);
    TavrecMethod derivedName = Method("get_Name", &derived, kPublic, kNoSlot);
    TavrecMethod derivedAdd = Method("add_Changed", &derived, kPublic, kNoSlot);
    const TavrecMethod* derivedMethods[5] = {&derivedSpeak, &derivedCtor, &derivedItemInt, &derivedName, &derivedAdd};

    TavrecProperty baseItemIntProperty{&base, "Item", &baseItemInt, nullptr, 0, nullptr};
    TavrecProperty baseItemStringProperty{&base, "Item", &baseItemString, nullptr, 0, nullptr};
    TavrecProperty baseSecretProperty{&base, "Secret", &baseSecret, nullptr, 0, nullptr};
    const TavrecProperty* baseProperties[3] = {&baseItemIntProperty, &baseItemStringProperty, &baseSecretProperty};
    TavrecProperty derivedItemIntProperty{&derived, "Item", &derivedItemInt, nullptr, 0, nullptr};
    TavrecProperty derivedNameProperty{&derived, "Name", &derivedName, nullptr, 0, nullptr};
    const TavrecProperty* derivedProperties[2] = {&derivedItemIntProperty, &derivedNameProperty};

    TavrecEvent baseChanged{"Changed", &int32, &base, &baseAdd, nullptr, nullptr, nullptr};
    TavrecEvent baseQuiet{"Quiet", &int32, &base, &baseQuietAdd, nullptr, nullptr, nullptr};
    const TavrecEvent* baseEvents[2] = {&baseChanged, &baseQuiet};
    TavrecEvent derivedChanged{"Changed", &int32, &derived, &derivedAdd, nullptr, nullptr, nullptr};
    const TavrecEvent* derivedEvents[1] = {&derivedChanged};

    TavrecClass* nested[2] = {&publicNested, &privateNested};

    // g_CoreClasses must be filled before a Hierarchy is built, since the slot and the parent
    // classes are read from it.
    Hierarchy()
    {
        // Speak takes the first slot after System.Object's.
        baseSpeak.slot = derivedSpeak.slot = g_CoreClasses.objectClass->vtableCount;
        // Base is described first because Derived takes it as its parent.
        ovrintest::DescribeRecordClass(base, "Lookup", "Base", g_CoreClasses.objectClass, 32);
        SetMembers(base, baseFields, baseMethods, baseProperties, baseEvents);
        ovrintest::DescribeRecordClass(derived, "Lookup", "Derived", &base, 32);
        SetMembers(derived, derivedFields, derivedMethods, derivedProperties, derivedEvents);
        derived.nestedTypes = nested;
        derived.nestedTypeCount = 2;

        ovrintest::DescribeRecordClass(publicNested, "", "PublicNested", g_CoreClasses.objectClass, 16);
        publicNested.flags = 2; // nested public
        ovrintest::DescribeRecordClass(privateNested, "", "PrivateNested", g_CoreClasses.objectClass, 16);
        privateNested.flags = 3; // nested private
    }

    // The record starts zeroed, so what is not set here is null or 0. Only the pointer to the
    // parameters is kept, and the arrays must therefore live as long as the method.
    static TavrecMethod Method(const char* name, TavrecClass* owner, uint16_t flags, uint16_t slot,
                               const TavrecParameter* parameters = nullptr, uint8_t count = 0)
    {
        TavrecMethod method{};
        method.name = name;
        method.declaringClass = owner;
        method.parameters = parameters;
        method.parameterCount = count;
        method.flags = flags;
        method.slot = slot;
        return method;
    }

    // Arrays are taken by reference so that their lengths are deduced: four fields give fieldCount
    // 4, and a count cannot drift from its array. The class keeps only the pointers, so the arrays
    // must outlive it, as members of Hierarchy do.
    template <size_t Fields, size_t Methods, size_t Properties, size_t Events>
    static void SetMembers(TavrecClass& klass, const TavrecField* (&fields)[Fields], const TavrecMethod* (&methods)[Methods],
                           const TavrecProperty* (&properties)[Properties], const TavrecEvent* (&events)[Events])
    {
        klass.fields = fields;
        klass.fieldCount = Fields;
        klass.methods = methods;
        klass.methodCount = Methods;
        klass.properties = properties;
        klass.propertyCount = Properties;
        klass.events = events;
        klass.eventCount = Events;
    }
};

Hierarchy& Records()
{
    static Hierarchy* hierarchy = new Hierarchy; // outlives every cached reflection object
    return *hierarchy;
}

using ovrintest::TypeOfClass;

TavrecObjectHeader* Element(TavrecArray* array, int32_t index)
{
    return reinterpret_cast<ArrayOf<TavrecObjectHeader*>*>(array)->Get(index);
}

using Names = std::vector<std::string>;

// One description per element of a reflection-object array, in order.
template <class Object, class Describer>
Names Describe(TavrecArray* array, Describer describe)
{
    // Object must match what the array holds, as each element is cast without a look at its class.
    // An empty array gives an empty list; a null array is not accepted.
    Names names;
    for (int32_t i = 0; i < array->maxLength; ++i)
        names.push_back(describe(reinterpret_cast<Object*>(Element(array, i))));
    return names;
}

// "name@class": a field's name and the class it is seen from.
Names Fields(TavrecArray* array)
{
    // klass is the class the query was made on, not the one that declares the field, so Base's
    // publicField found through Derived reads publicField@Derived. Methods below prints the
    // declaring class instead, and the expected lists differ for that reason.
    return Describe<corlib::MonoField>(array, [](corlib::MonoField* field) {
        return std::string(field->fhandle.Get()->name) + "@" + field->klass.Get()->name;
    });
}

// "name@class": a method's name and its declaring class.
Names Methods(TavrecArray* array)
{
    return Describe<corlib::MonoMethod>(array, [](corlib::MonoMethod* method) {
        return std::string(method->mhandle.Get()->name) + "@" + method->mhandle.Get()->declaringClass->name;
    });
}

// "name(index)@class": a property's name, its index parameter's kind and its declaring class.
Names Properties(TavrecArray* array)
{
    return Describe<corlib::MonoProperty>(array, [](corlib::MonoProperty* property) {
        const TavrecProperty* record = property->prop.Get();
        // The getter is read without a null test, so each property in these records needs one. An
        // index that is not a 32-bit integer is printed as string, which covers the two kinds used
        // here.
        const std::string index = record->get->parameterCount > 0 ? (record->get->parameters[0].type->kind == kTypeI4 ? "(int)" : "(string)") : "";
        return std::string(record->name) + index + "@" + record->parent->name;
    });
}

}

TEST(MemberLookupCalls, FieldsByBindingFlags)
{
    Hierarchy& h = Records();
    struct Case
    {
        int32_t flags;
        Names expected;
    };
    // A query needs a choice from two groups, Public or NonPublic and Instance or Static; the last
    // row gives only access and finds nothing. Own fields come first, then the parent's.
    const Case cases[] = {
        // A parent's private field is never listed; its protected one is.
        {kAllInstance, {"ownField@Derived", "publicField@Derived", "familyField@Derived"}},
        {kBindingPublic | kBindingInstance, {"ownField@Derived", "publicField@Derived"}},
        {kAllInstance | kBindingDeclaredOnly, {"ownField@Derived"}},
        // An inherited static field needs FlattenHierarchy.
        {kBindingPublic | kBindingStatic, {}},
        {kBindingPublic | kBindingStatic | kBindingFlattenHierarchy, {"staticField@Derived"}},
        {kBindingPublic | kBindingNonPublic, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fields(GetFields(TypeOfClass(&h.derived), c.flags, TypeOfClass(&h.derived))), c.expected) << "flags " << c.flags;
    // Asked on Base itself, the private field is listed, so it is inheritance that hides it and
    // not its access.
    EXPECT_EQ(Fields(GetFields(TypeOfClass(&h.base), kAllInstance, TypeOfClass(&h.base))),
              (Names{"publicField@Base", "privateField@Base", "familyField@Base"}));

    TavrecObjectHeader* found = GetField(TypeOfClass(&h.derived), String::New("PUBLICFIELD"), kAllInstance | kBindingIgnoreCase);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, Reflection::FieldObject(&h.derived, &h.publicField)) << "the cached object of the queried class";
    // Without IgnoreCase the same spelling finds nothing, and with the right spelling the parent's
    // private field stays out, just as in the lists.
    EXPECT_EQ(GetField(TypeOfClass(&h.derived), String::New("PUBLICFIELD"), kAllInstance), nullptr);
    EXPECT_EQ(GetField(TypeOfClass(&h.derived), String::New("privateField"), kAllInstance), nullptr);
}

TEST(MemberLookupCalls, MethodsHideOverriddenSlotsAndLeaveOutConstructors)
{
    Hierarchy& h = Records();
    SystemType* derived = TypeOfClass(&h.derived);
    // The override once, not the parent's Speak; then System.Object's public methods.
    Names all = Methods(GetMethodsByName(derived, nullptr, kBindingPublic | kBindingInstance, false, derived));
    // Overrides are hidden by slot, and the getters and add methods have none. So Base's
    // get_Item(int) and add_Changed are listed beside Derived's, and get_Item@Base stands twice,
    // once for each index type. Looked up as properties and events, the parent's are hidden.
    const Names own{"Speak@Derived", "get_Item@Derived", "get_Name@Derived", "add_Changed@Derived", "get_Item@Base", "get_Item@Base",
                    "add_Changed@Base"};
    // At least one method of System.Object has to follow, and the check also keeps begin() +
    // own.size() inside the list.
    ASSERT_GT(all.size(), own.size());
    EXPECT_EQ(Names(all.begin(), all.begin() + own.size()), own);
    // Only the class is checked for the rest, since the methods that System.Object brings depend
    // on the class library.
    for (size_t i = own.size(); i < all.size(); ++i)
        EXPECT_NE(all[i].find("@Object"), std::string::npos) << all[i];
    // Here ignoring case is an argument of its own, while GetField and the event and nested-type
    // calls take it as a binding flag.
    EXPECT_EQ(Methods(GetMethodsByName(derived, String::New("speak"), kBindingPublic | kBindingInstance, true, derived)),
              (Names{"Speak@Derived"}));
    EXPECT_EQ(Methods(GetMethodsByName(derived, String::New("speak"), kBindingPublic | kBindingInstance, false, derived)), Names{});
    // A parent's private method stays hidden; its static one needs FlattenHierarchy.
    EXPECT_EQ(Methods(GetMethodsByName(derived, String::New("Hidden"), kAllInstance, false, derived)), Names{});
    EXPECT_EQ(Methods(GetMethodsByName(TypeOfClass(&h.base), String::New("Hidden"), kAllInstance, false, TypeOfClass(&h.base))), (Names{"Hidden@Base"}));
    EXPECT_EQ(Methods(GetMethodsByName(derived, String::New("Helper"), kBindingPublic | kBindingStatic, false, derived)), Names{});
    EXPECT_EQ(Methods(GetMethodsByName(derived, String::New("Helper"), kBindingPublic | kBindingStatic | kBindingFlattenHierarchy, false, derived)),
              (Names{"Helper@Base"}));

    TavrecArray* methods = GetMethodsByName(derived, String::New("Speak"), kBindingPublic | kBindingInstance, false, derived);
    EXPECT_EQ(methods->klass->elementClass, ClassOf<corlib::MethodInfo>());
    // Comparing pointers shows that the array holds the cached object for this method and searched
    // class, not an equal copy.
    EXPECT_EQ(Element(methods, 0), Reflection::MethodObject(&h.derivedSpeak, &h.derived));
}

TEST(MemberLookupCalls, ConstructorsAreTheClassOwnByStaticBit)
{
    Hierarchy& h = Records();
    SystemType* base = TypeOfClass(&h.base);
    struct Case
    {
        int32_t flags;
        Names expected;
    };
    const Case cases[] = {
        {kBindingPublic | kBindingInstance, {".ctor@Base"}},
        {kBindingPublic | kBindingNonPublic | kBindingStatic, {".cctor@Base"}},
        {kBindingPublic | kBindingStatic, {}}, // the static constructor is not public
        {kBindingPublic | kBindingNonPublic, {}},
    };
    // Methods reads these objects as MonoMethod although constructors are MonoCMethod, as checked
    // below, so both must keep mhandle in the same place.
    for (const Case& c : cases)
        EXPECT_EQ(Methods(GetConstructors(base, c.flags, base)), c.expected) << "flags " << c.flags;
    EXPECT_EQ(Methods(GetConstructors(TypeOfClass(&h.derived), kAllInstance, TypeOfClass(&h.derived))), (Names{".ctor@Derived"}))
        << "a parent's constructors are not the class's";
    TavrecArray* constructors = GetConstructors(base, kBindingPublic | kBindingInstance, base);
    EXPECT_EQ(constructors->klass->elementClass, ClassOf<corlib::ConstructorInfo>());
    EXPECT_EQ(Element(constructors, 0)->klass, ClassOf<corlib::MonoCMethod>());
}

TEST(MemberLookupCalls, PropertiesOfTheSameSignatureAreHidden)
{
    Hierarchy& h = Records();
    SystemType* derived = TypeOfClass(&h.derived);
    // The parent's Item(int) is hidden by the class's; its Item(string) is another indexer; its
    // private Secret is never listed.
    EXPECT_EQ(Properties(GetPropertiesByName(derived, nullptr, kAllInstance, false, derived)),
              (Names{"Item(int)@Derived", "Name@Derived", "Item(string)@Base"}));
    EXPECT_EQ(Properties(GetPropertiesByName(TypeOfClass(&h.base), nullptr, kAllInstance, false, TypeOfClass(&h.base))),
              (Names{"Item(int)@Base", "Item(string)@Base", "Secret@Base"}));
    EXPECT_EQ(Properties(GetPropertiesByName(derived, String::New("NAME"), kBindingPublic | kBindingInstance, true, derived)),
              (Names{"Name@Derived"}));
    // For Item the list is the class's int indexer, then the parent's string one, so index 1 picks
    // an inherited property. Its klass must nevertheless be Derived.
    auto* item = reinterpret_cast<corlib::MonoProperty*>(Element(GetPropertiesByName(derived, String::New("Item"), kAllInstance, false, derived), 1));
    EXPECT_EQ(item->klass.Get(), &h.derived) << "seen from the searched class";
}

TEST(MemberLookupCalls, EventsOnePerNameFromTheClassFoundIn)
{
    Hierarchy& h = Records();
    SystemType* derived = TypeOfClass(&h.derived);
    TavrecArray* events = GetEvents(derived, kAllInstance, derived);
    ASSERT_EQ(events->maxLength, 1) << "the parent's Changed is hidden, its private Quiet never listed";
    EXPECT_EQ(Element(events, 0), Reflection::EventObject(&h.derived, &h.derivedChanged));
    // Base lists both of its events, Quiet included, so the single event above results from the
    // inheritance rules.
    EXPECT_EQ(GetEvents(TypeOfClass(&h.base), kAllInstance, TypeOfClass(&h.base))->maxLength, 2);
    EXPECT_EQ(InternalGetEvent(derived, String::New("changed"), kAllInstance | kBindingIgnoreCase),
              Reflection::EventObject(&h.derived, &h.derivedChanged));
    EXPECT_EQ(InternalGetEvent(derived, String::New("Quiet"), kAllInstance), nullptr);
    EXPECT_EQ(InternalGetEvent(TypeOfClass(&h.base), String::New("Quiet"), kAllInstance), Reflection::EventObject(&h.base, &h.baseQuiet));
}

TEST(MemberLookupCalls, NestedTypesByVisibility)
{
    Hierarchy& h = Records();
    SystemType* derived = TypeOfClass(&h.derived);
    auto nestedNames = [](TavrecArray* array) {
        return Describe<SystemType>(array, [](SystemType* type) { return std::string(Reflection::ClassFromSystemType(type)->name); });
    };
    EXPECT_EQ(nestedNames(GetNestedTypes(derived, kBindingPublic)), (Names{"PublicNested"}));
    EXPECT_EQ(nestedNames(GetNestedTypes(derived, kBindingPublic | kBindingNonPublic)), (Names{"PublicNested", "PrivateNested"}));
    EXPECT_EQ(nestedNames(GetNestedTypes(derived, kBindingInstance)), Names{}) << "nested types ask for visibility only";
    // NonPublic alone is enough for a private nested type; Public need not be given with it.
    EXPECT_EQ(GetNestedType(derived, String::New("privatenested"), kBindingNonPublic | kBindingIgnoreCase), TypeOfClass(&h.privateNested));
    EXPECT_EQ(GetNestedType(derived, String::New("PrivateNested"), kBindingPublic), nullptr);
    EXPECT_EQ(GetNestedType(TypeOfClass(&h.base), String::New("PublicNested"), kBindingPublic), nullptr) << "parents are not searched";
    // The text is put together from parts because one literal with a NUL inside would be cut there
    // by the constructor. It is 12 + 1 + 4 = 17 units, and passing the size keeps the tail.
    static const std::u16string kWithNul = std::u16string(u"PublicNested") + u'\0' + u"Evil";
    // Exact and case-ignoring comparison are both tried, as either could stop at the NUL and match
    // PublicNested.
    for (int32_t ignoreCase : {0, int32_t{kBindingIgnoreCase}})
        EXPECT_EQ(GetNestedType(derived, String::NewFromUtf16(kWithNul.data(), int32_t(kWithNul.size())), kBindingPublic | ignoreCase), nullptr)
            << "a name holding a NUL names nothing, not the name before it";
}

TEST(MemberLookupCalls, ByReferenceTypesHaveNoMembers)
{
    Hierarchy& h = Records();
    // thisType is the by-reference form of Derived's type: it leads to the same class record, with
    // all its members, and still has to list none.
    SystemType* byRef = Reflection::TypeObjectForType(&h.derived.thisType);
    // These flags cover public, non-public, instance, static and inherited members, so an empty
    // answer cannot come from a narrow filter.
    constexpr int32_t kEverything = kAllInstance | kBindingStatic | kBindingFlattenHierarchy;
    EXPECT_EQ(GetField(byRef, String::New("ownField"), kEverything), nullptr);
    EXPECT_EQ(GetFields(byRef, kEverything, byRef)->maxLength, 0);
    EXPECT_EQ(GetMethodsByName(byRef, nullptr, kEverything, false, byRef)->maxLength, 0);
    TavrecArray* constructors = GetConstructors(byRef, kEverything, byRef);
    EXPECT_EQ(constructors->maxLength, 0);
    // The empty answer is an array of MethodInfo here, not of ConstructorInfo as for an ordinary
    // class.
    EXPECT_EQ(constructors->klass->elementClass, ClassOf<corlib::MethodInfo>());
    EXPECT_EQ(GetPropertiesByName(byRef, nullptr, kEverything, false, byRef)->maxLength, 0);
    EXPECT_EQ(GetEvents(byRef, kEverything, byRef)->maxLength, 0);
    EXPECT_EQ(GetNestedTypes(byRef, kEverything)->maxLength, 0);
}

TEST(MemberLookupCalls, CustomAttributesFilteredByAssignableClass)
{
    SystemType* tagged = TypeOfClass(ClassOf<atlas::Tagged>());
    SystemType* marker = TypeOfClass(ClassOf<atlas::MarkerAttribute>());
    SystemType* animal = TypeOfClass(ClassOf<zoo::Animal>());
    // Without a filter both attributes of Tagged are returned; the marker filter below keeps the
    // one whose class derives from it, so the test is assignability and not equality.
    EXPECT_EQ(GetCustomAttributesInternal(tagged, nullptr, false)->maxLength, 2);
    TavrecArray* markers = GetCustomAttributesInternal(tagged, marker, true);
    ASSERT_EQ(markers->maxLength, 1);
    EXPECT_EQ(Element(markers, 0)->klass, ClassOf<atlas::DerivedMarkerAttribute>());
    EXPECT_EQ(GetCustomAttributesInternal(animal, nullptr, false)->maxLength, 0) << "no list: an empty array";
    EXPECT_TRUE(IsDefinedInternal(tagged, marker)) << "a derived attribute counts, as in the filter above";
    EXPECT_FALSE(IsDefinedInternal(tagged, animal));
    EXPECT_FALSE(IsDefinedInternal(animal, marker));
    const std::string noProvider = ovrintest::ManagedExceptionOf([&] { GetCustomAttributesInternal(nullptr, marker, false); });
    EXPECT_EQ(noProvider.rfind("ArgumentNullException", 0), 0u) << noProvider;
}

TEST(MemberLookupCalls, TheTestAssemblysClassesAnswerWithCachedObjects)
{
    SystemType* dog = TypeOfClass(ClassOf<zoo::Dog>());
    const Names methods = Methods(GetMethodsByName(dog, nullptr, kBindingPublic | kBindingInstance, false, dog));
    // Whole descriptions are counted, so 0 shows that the member is absent and 1 that it is listed
    // once, whatever else the class has.
    auto count = [&](const char* name) { return std::count(methods.begin(), methods.end(), std::string(name)); };
    EXPECT_EQ(count("Speak@Dog"), 1) << "the override";
    EXPECT_EQ(count("Speak@Animal"), 0) << "hidden by the override";
    EXPECT_EQ(count("GetLegs@Animal"), 1);
    EXPECT_EQ(count(".ctor@Animal"), 0);

    TavrecArray* first = GetMethodsByName(dog, String::New("GetLegs"), kBindingPublic | kBindingInstance, false, dog);
    TavrecArray* again = GetMethodsByName(dog, String::New("GetLegs"), kBindingPublic | kBindingInstance, false, dog);
    ASSERT_EQ(first->maxLength, 1);
    EXPECT_NE(first, again) << "a new array per call";
    EXPECT_EQ(Element(first, 0), Element(again, 0)) << "the same method object";
    // Fields of the managed-code form without FieldAttributes are not public.
    EXPECT_EQ(Fields(GetFields(dog, kBindingNonPublic | kBindingInstance, dog)),
              (Names{"bones@Dog", "tricks@Dog", "legs@Dog", "name@Dog", "companion@Dog"}));
    // The five fields above are all found through NonPublic, and asking for Public alone gives an
    // empty array.
    EXPECT_EQ(GetFields(dog, kBindingPublic | kBindingInstance, dog)->maxLength, 0);
}
